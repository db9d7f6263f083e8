// The walk of the P-wave stage over the vertex candidates left of the QRS
// onset, placing points 1 to 5.  Its parts:
//   entry: from the candidate where the QRS onset was placed, the apex walk
//     when the chord leaving it is a steep wave flank, else the P-end walk;
//   P-end walk: the first chord steep enough to be the P wave's falling
//     flank (point 5, refined);
//   apex walk: left along the flank to the apex (point 4), marking two humps
//     on the way, with the tests for a long flat chord that is no P wave;
//   onset walk: left of the apex to the onset (point 1, by the angle-based
//     choice), or a turn into an earlier phase (point 3);
//   hump check: a further, larger hump left of the onset;
//   flat walk: left of point 3 or 4 to the onset or to an earlier phase;
//   second-hump onset walk: the onset of the earlier hump.
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/cycle_points.h"
#include "analysis/delineation/delineation.h"
#include "analysis/delineation/pwave_stage.h"
#include "analysis/delineation/pwave_steps.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kSteepPEnd = 7;         // degrees: a chord this steep ends the P wave
constexpr int kLevelClose = 3;        // units: two ends this close lie on one level
constexpr int32_t kQrsOnsetGap = 10;  // a P end exactly this far before the QRS onset is skipped
constexpr int kFlatChord = 25;        // samples: a chord this long and flat is no P flank
constexpr int kHumpTurn = 20;         // degrees of turn against the polarity that mark a hump
constexpr int32_t kHumpDistance = 15; // samples of P apex before the QRS onset for a two-hump mark
constexpr int32_t kOverlapReach = 30; // samples after the previous T-region end of a P on the T wave
constexpr int32_t kOnsetReach = 40;   // samples: the last candidate this far left of the apex is no onset
constexpr int kSteepHumpChord = 10;   // degrees: a hump's flank
constexpr int kFlatHumpChord = 5;     // degrees: the flat chord before a hump
constexpr int32_t kHumpReach = 35;    // samples from a hump's flank to its apex
constexpr int32_t kSeparateWave = 30; // samples: a larger hump this far left is a wave of its own

int Abs(int x) { return std::abs(x); }

}  // namespace

// Entry.
PWavePart PWaveCycle::Entry() {
    const int n = v.N();
    if (k == n || v.pos(k + 1) < w.WindowLeft) return PWavePart::kJunction;
    if (v.len(k) >= 4 && v.ang(k) > 8) {
        pol = 1;
        return PWavePart::kApexWalk;
    }
    const int g = Abs(v.ang(k)), l = v.len(k);
    if ((g < kPSearchParam2 && l < 7) || (g < kPSearchParam1 && l <= 12) || (g < kPSearchParam3 && l <= 25) || g < 3)
        return PWavePart::kPEndWalk;
    pol = SignOf(static_cast<float>(v.ang(k)));
    const int next = pol * v.ang(k + 1);
    if (next <= -5 || (next <= -3 && v.len(k + 1) <= 12)) return PWavePart::kApexWalk;
    return PWavePart::kPEndWalk;
}

// P-end walk.
PWavePart PWaveCycle::PEndWalk() {
    const int n = v.N();
    for (;;) {
        ++k;
        if (k > n) return PWavePart::kJunction;
        bool take = false;
        if (k < n - 1) {
            if (Abs(v.ang(k)) >= kSteepPEnd)
                take = !(Abs(v.h(k + 1) - v.h(k)) < kLevelClose && Abs(s[v.pos(k + 1)] - s[v.pos(k)]) < kLevelClose &&
                         v.len(k) < 7);
            if (!take) {
                const bool skip = Abs(v.ang(k + 1)) > Abs(v.ang(k)) ||
                                  (k < n - 2 && Abs(v.ang(k + 2)) > Abs(v.ang(k))) ||
                                  p[6] - v.pos(k) == kQrsOnsetGap;
                if (skip) continue;
            }
        }
        SetPointFromRefinedCandidate(5, k);
        pol = SignOf(static_cast<float>(v.ang(k)));
        if (pol == 0) continue;
        if (k < n && v.pos(k + 1) > 0) return PWavePart::kApexWalk;
        // No candidate left of the P end: a P wave on the previous T wave
        // gets its apex half-way to the expected onset.
        if (w.ExpectedPoint1 > 0 && OverlapsPreviousT() && cycle > 1 && p[5] - PreviousPoint20() < kOverlapReach) {
            p[4] = Nvs(RoundHalfEven((static_cast<double>(p[5]) + w.ExpectedPoint1) / 2.0));
        } else {
            p[4] = 0;
            p[5] = 0;
        }
        return PWavePart::kJunction;
    }
}

// Apex walk.
PWavePart PWaveCycle::ApexWalk() {
    const int n = v.N();
    for (;;) {
        ++k;
        if (k > n) return PWavePart::kReject;
        SetPointFromCandidate(4, k);
        const int g = Abs(v.ang(k)), l = v.len(k);

        // A long flat chord from the apex candidate: no P flank.
        if ((l >= kFlatChord && g < 5 && wa.layout.ChannelsPerGroup > 1) || (l >= kFlatChord && g < 4) ||
            (l >= 10 && g < 4 && p[6] - p[4] <= 10)) {
            if (p[4] >= p[6]) {
                p[4] = p[5] = 0;
                return PWavePart::kPEndWalk;
            }
            const int d46 = s[p[4]] - s[p[6]];
            if (p[6] - p[4] < 20 && Abs(d46) > 10) {
                // The QRS onset lies at the candidate.
                if (d46 > 0 && p[7] == 0 &&
                    static_cast<double>(d46) / static_cast<double>(p[6] - p[4]) >= 1.0 && p[9] > p[6])
                    p[7] = p[6];
                p[6] = p[4];
                p[4] = p[5] = 0;
                return PWavePart::kPEndWalk;
            }
            if (p[5] != 0 && Abs(s[p[4]] - s[p[5]]) >= 3 && !(pol * v.ang(k) > -3 && l > 10)) {
                if (p[6] - p[4] > 20) return PWavePart::kJunction;
                if (p[6] - p[4] > 10 && l >= kFlatChord) return PWavePart::kJunction;
                p[4] = p[5] = 0;
                return PWavePart::kPEndWalk;
            }
            if (p[5] > 0 && Abs(s[p[4]] - s[p[5]]) > 5 && p[6] - p[5] < 20) {
                // The found end was the apex of an inverted P wave.
                p[1] = p[4];
                p[4] = p[5];
                p[5] = 0;
                pol = static_cast<int16_t>(-pol);
                return PWavePart::kValidation;
            }
            p[4] = p[5] = 0;
            return PWavePart::kPEndWalk;
        }

        if (k == n || v.pos(k + 1) <= 0) {
            if (OverlapsPreviousT() && cycle > 1 && p[4] - PreviousPoint20() < kOverlapReach)
                return PWavePart::kJunction;
            if (pol * v.ang(k) >= 0 && p[5] > 0) p[4] = p[5] = 0;
            return PWavePart::kJunction;
        }

        // Two-hump marks: a turn against the polarity, twice.
        if ((v.ang(k - 1) - v.ang(k)) * pol > kHumpTurn) {
            if (first_break == 0) {
                first_break = k;
            } else if (v.pos(first_break) - v.pos(k) >= 10 && p[6] - p[4] >= kHumpDistance) {
                code[7] = kTwoHumpedP;
            }
        }
        if (first_apex == 0) first_apex = k;

        if (pol * v.ang(k) <= 0) return PWavePart::kOnsetWalk;

        // The trace still climbs.
        if (pol * v.ang(k - 1) < pol * v.ang(k)) {
            if (k == first_apex) {
                const int32_t fa = v.pos(first_apex);
                long double slope = 0.0;
                if (fa < p[5])
                    slope = static_cast<long double>(s[fa] - s[p[5]]) / static_cast<long double>(p[5] - fa);
                if (std::fabs(slope) <= Extended(0.3)) SetPointFromRefinedCandidate(5, k);
            } else if (pol * v.ang(k - 1) < pol * v.ang(first_apex) && p[6] - p[4] >= kHumpDistance) {
                code[7] = kTwoHumpedP;
            }
        } else if (l >= 10 && g < 3 && k < n && Abs(v.ang(k + 1)) > 13 && p[6] - p[4] >= kHumpDistance) {
            code[7] = kTwoHumpedP;
        }
    }
}

// Onset walk.
PWavePart PWaveCycle::OnsetWalk() {
    const int n = v.N();
    for (;;) {
        ++k;
        if (k > n) return PWavePart::kReject;
        ChooseCandidateByAngle(k, lead);
        if (p[1] > 0) return PWavePart::kHumpCheck;
        if (k == n && p[4] - v.pos(k) > kOnsetReach) return PWavePart::kReject;
        if (pol * v.ang(k) <= 0) {
            if (k < n && v.pos(k + 1) > 0) {
                if (p[4] - v.pos(k) >= 10 && Abs(v.ang(k - 1)) < 3 && pol * v.ang(k) < -13 && pol * v.h(k) > 3 &&
                    p[6] - p[4] >= kHumpDistance)
                    code[7] = kTwoHumpedP;
                continue;
            }
            return PWavePart::kJunction;
        }
        // The trace rises again left of the apex: an earlier phase.
        if (k == n) {
            p[1] = v.pos(k);
            return PWavePart::kValidation;
        }
        SetPointFromCandidate(3, k);
        st.POnsetFallbackBend = 0;
        onset_bend = static_cast<float>(v.ang(k) - v.ang(k - 1));
        onset_drop = s[p[3]] - s[p[4]];
        if (k >= n || v.pos(k + 1) == 0) return PWavePart::kJunction;
        return PWavePart::kFlatWalk;
    }
}

// Hump check: point 1 is set; a further hump left of it?
PWavePart PWaveCycle::HumpCheck() {
    const int n = v.N();
    onset_bend = static_cast<float>(v.ang(k) - v.ang(k - 1));
    onset_drop = s[p[1]] - s[p[4]];

    // The first steep chord left of the onset.
    do {
        ++k;
        if (k >= n) return PWavePart::kJunction;
    } while (Abs(v.ang(k)) < kSteepHumpChord);
    const int c30 = k;
    const int sg = v.ang(k) > 0 ? 1 : -1;
    // The hump's apex: where the chord turns.
    do {
        ++k;
        if (k > n) return PWavePart::kJunction;
    } while (!(sg * v.ang(k) < 0));

    if ((p[3] > 0 && Abs(s[p[3]] - s[p[1]]) > 3) || Abs(s[p[4]] - s[p[1]]) > 3) {
        if (lead > 7 && cycle > 1 && v.pos(k) - wa.twave.TEnd[group][cycle - 1] <= 30) return PWavePart::kJunction;
    }
    if (v.pos(c30) - v.pos(k) > kHumpReach) return PWavePart::kJunction;

    const int c20 = k;
    const int c10 = (k + 1 <= n && Abs(v.ang(k + 1)) <= kFlatHumpChord) ? k + 1 : 0;
    const int32_t apex = s[v.pos(c20)];
    const int32_t h = c10 > 0 ? sg * RoundHalfEven(apex - (s[v.pos(c10)] + s[v.pos(c30)]) / 2.0)
                              : sg * RoundHalfEven(apex - (s[v.pos(c30)] + s[w.WindowLeft]) / 2.0);
    const int32_t end = p[5] > 0 ? p[5] : p[6];
    const int32_t g = std::abs(RoundHalfEven(s[p[4]] - (s[p[1]] + s[end]) / 2.0));
    a[1] = h;
    a[2] = g;
    const long double hx = h;
    if (!(hx > Extended(1.6) * g || (hx > Extended(1.4) * g && p[6] - v.pos(c20) <= 60))) return PWavePart::kJunction;

    if (p[4] - v.pos(c20) > kSeparateWave) {
        // The further hump is a separate, larger wave.
        p[4] = v.pos(c20);
        p[5] = rpos(c30) > 0 ? rpos(c30) : v.pos(c30);
        pol = static_cast<int16_t>(sg);
        if (c10 > 0) {
            p[1] = v.pos(c10);
            st.POnsetFallbackPos = 0;
            return PWavePart::kHumpCheck;
        }
        p[1] = 0;
        return PWavePart::kOnsetWalk;
    }
    if (sg == pol) {
        // A second hump of the same polarity.
        p[3] = p[1];
        p[2] = v.pos(c20);
        if (c10 > 0) {
            p[1] = v.pos(c10);
            st.POnsetFallbackPos = 0;
            window_onset = 1;
            return PWavePart::kHumpComparison;
        }
        p[1] = 0;
        return PWavePart::kSecondHumpOnsetWalk;
    }
    // Opposite polarity: a biphasic P wave.
    p[3] = v.pos(c20);
    if (c10 > 0) {
        p[1] = v.pos(c10);
        return PWavePart::kJunction;
    }
    if (k >= n) return PWavePart::kJunction;
    p[2] = v.pos(k + 1);
    window_onset = 0;
    p[1] = 0;
    return PWavePart::kSecondHumpOnsetWalk;
}

// Flat walk.
PWavePart PWaveCycle::FlatWalk() {
    const int n = v.N();
    for (;;) {
        ++k;
        if (k > n) return PWavePart::kJunction;
        ChooseCandidateByAngle(k, lead);
        if (p[1] > 0 && (pol > 0 || p[3] - p[1] > 5)) return PWavePart::kJunction;
        if (pol * v.ang(k) <= -3) {
            p[1] = 0;
            SetPointFromCandidate(2, k);
            if (k < n && v.pos(k + 1) > 0) return PWavePart::kSecondHumpOnsetWalk;
            p[1] = w.WindowLeft;
            st.POnsetFallbackPos = 0;
            window_onset = 1;
            return PWavePart::kHumpComparison;
        }
        if (pol * v.ang(k) < 3 && st.POnsetFallbackPos == 0) {
            st.POnsetFallbackPos = v.pos(k);
            st.POnsetFallbackBend = ToInt16(Abs(v.ang(k) - v.ang(k - 1)));
        }
        if (k >= n || v.pos(k + 1) <= 0) return PWavePart::kJunction;
        const int32_t from = p[3] > 0 ? p[3] : p[4];
        if (from - v.pos(k + 1) > 15) return PWavePart::kJunction;
    }
}

// Second-hump onset walk.
PWavePart PWaveCycle::SecondHumpOnsetWalk() {
    const int n = v.N();
    for (;;) {
        ++k;
        if (k > n) {
            if (p[1] == 0) {
                p[1] = Abs(v.ang(n)) < 5 ? v.pos(n) : w.WindowLeft;
                st.POnsetFallbackPos = 0;
                if (p[1] >= p[2]) {
                    p[2] = 0;
                    return PWavePart::kJunction;
                }
            }
            window_onset = 1;
            return PWavePart::kHumpComparison;
        }
        ChooseCandidateByAngle(k, lead);
        if (p[1] > 0) {
            window_onset = p[6] - p[1] > 45 ? 1 : 0;
            return PWavePart::kHumpComparison;
        }
        if (pol * v.ang(k) <= 0) {
            if (k < n && v.pos(k + 1) > 0) continue;
            p[1] = w.WindowLeft;
            st.POnsetFallbackPos = 0;
            window_onset = 1;
            return PWavePart::kHumpComparison;
        }
        p[1] = v.pos(k);
        window_onset = 0;
        st.POnsetFallbackPos = 0;
        return PWavePart::kHumpComparison;
    }
}

}  // namespace ecg
