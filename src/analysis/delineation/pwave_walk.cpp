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
    const int n = candidates.N();
    if (cursor == n || candidates.pos(cursor + 1) < work.WindowLeft) return PWavePart::kJunction;
    if (candidates.len(cursor) >= 4 && candidates.ang(cursor) > 8) {
        polarity = 1;
        return PWavePart::kApexWalk;
    }
    const int g = Abs(candidates.ang(cursor)), l = candidates.len(cursor);
    if ((g < kPShortChordAngle && l < 7) || (g < kPMidChordAngle && l <= 12) || (g < kPLongChordAngle && l <= 25) ||
        g < 3)
        return PWavePart::kPEndWalk;
    polarity = SignOf(static_cast<float>(candidates.ang(cursor)));
    const int next = polarity * candidates.ang(cursor + 1);
    if (next <= -5 || (next <= -3 && candidates.len(cursor + 1) <= 12)) return PWavePart::kApexWalk;
    return PWavePart::kPEndWalk;
}

// P-end walk.
PWavePart PWaveCycle::PEndWalk() {
    const int n = candidates.N();
    for (;;) {
        ++cursor;
        if (cursor > n) return PWavePart::kJunction;
        bool take = false;
        if (cursor < n - 1) {
            if (Abs(candidates.ang(cursor)) >= kSteepPEnd)
                take = !(Abs(candidates.h(cursor + 1) - candidates.h(cursor)) < kLevelClose &&
                         Abs(delineation[candidates.pos(cursor + 1)] - delineation[candidates.pos(cursor)]) <
                             kLevelClose &&
                         candidates.len(cursor) < 7);
            if (!take) {
                const bool skip = Abs(candidates.ang(cursor + 1)) > Abs(candidates.ang(cursor)) ||
                                  (cursor < n - 2 && Abs(candidates.ang(cursor + 2)) > Abs(candidates.ang(cursor))) ||
                                  points[6] - candidates.pos(cursor) == kQrsOnsetGap;
                if (skip) continue;
            }
        }
        SetPointFromRefinedCandidate(5, cursor);
        polarity = SignOf(static_cast<float>(candidates.ang(cursor)));
        if (polarity == 0) continue;
        if (cursor < n && candidates.pos(cursor + 1) > 0) return PWavePart::kApexWalk;
        // No candidate left of the P end: a P wave on the previous T wave
        // gets its apex half-way to the expected onset.
        if (work.ExpectedPoint1 > 0 && OverlapsPreviousT() && cycle > 1 &&
            points[5] - PreviousPoint20() < kOverlapReach) {
            points[4] = NearestValued(RoundHalfEven((static_cast<double>(points[5]) + work.ExpectedPoint1) / 2.0));
        } else {
            points[4] = 0;
            points[5] = 0;
        }
        return PWavePart::kJunction;
    }
}

// Apex walk.
PWavePart PWaveCycle::ApexWalk() {
    const int n = candidates.N();
    for (;;) {
        ++cursor;
        if (cursor > n) return PWavePart::kReject;
        SetPointFromCandidate(4, cursor);
        const int g = Abs(candidates.ang(cursor)), l = candidates.len(cursor);

        // A long flat chord from the apex candidate: no P flank.
        if ((l >= kFlatChord && g < 5 && wa.layout.ChannelsPerGroup > 1) || (l >= kFlatChord && g < 4) ||
            (l >= 10 && g < 4 && points[6] - points[4] <= 10)) {
            if (points[4] >= points[6]) {
                points[4] = points[5] = 0;
                return PWavePart::kPEndWalk;
            }
            const int d46 = delineation[points[4]] - delineation[points[6]];
            if (points[6] - points[4] < 20 && Abs(d46) > 10) {
                // The QRS onset lies at the candidate.
                if (d46 > 0 && points[7] == 0 &&
                    static_cast<double>(d46) / static_cast<double>(points[6] - points[4]) >= 1.0 &&
                    points[9] > points[6])
                    points[7] = points[6];
                points[6] = points[4];
                points[4] = points[5] = 0;
                return PWavePart::kPEndWalk;
            }
            if (points[5] != 0 && Abs(delineation[points[4]] - delineation[points[5]]) >= 3 &&
                !(polarity * candidates.ang(cursor) > -3 && l > 10)) {
                if (points[6] - points[4] > 20) return PWavePart::kJunction;
                if (points[6] - points[4] > 10 && l >= kFlatChord) return PWavePart::kJunction;
                points[4] = points[5] = 0;
                return PWavePart::kPEndWalk;
            }
            if (points[5] > 0 && Abs(delineation[points[4]] - delineation[points[5]]) > 5 &&
                points[6] - points[5] < 20) {
                // The found end was the apex of an inverted P wave.
                points[1] = points[4];
                points[4] = points[5];
                points[5] = 0;
                polarity = static_cast<int16_t>(-polarity);
                return PWavePart::kValidation;
            }
            points[4] = points[5] = 0;
            return PWavePart::kPEndWalk;
        }

        if (cursor == n || candidates.pos(cursor + 1) <= 0) {
            if (OverlapsPreviousT() && cycle > 1 && points[4] - PreviousPoint20() < kOverlapReach)
                return PWavePart::kJunction;
            if (polarity * candidates.ang(cursor) >= 0 && points[5] > 0) points[4] = points[5] = 0;
            return PWavePart::kJunction;
        }

        // Two-hump marks: a turn against the polarity, twice.
        if ((candidates.ang(cursor - 1) - candidates.ang(cursor)) * polarity > kHumpTurn) {
            if (first_break == 0) {
                first_break = cursor;
            } else if (candidates.pos(first_break) - candidates.pos(cursor) >= 10 &&
                       points[6] - points[4] >= kHumpDistance) {
                shape_codes[7] = kTwoHumpedP;
            }
        }
        if (first_apex == 0) first_apex = cursor;

        if (polarity * candidates.ang(cursor) <= 0) return PWavePart::kOnsetWalk;

        // The trace still climbs.
        if (polarity * candidates.ang(cursor - 1) < polarity * candidates.ang(cursor)) {
            if (cursor == first_apex) {
                const int32_t fa = candidates.pos(first_apex);
                long double slope = 0.0;
                if (fa < points[5])
                    slope = static_cast<long double>(delineation[fa] - delineation[points[5]]) /
                            static_cast<long double>(points[5] - fa);
                if (std::fabs(slope) <= Extended(0.3)) SetPointFromRefinedCandidate(5, cursor);
            } else if (polarity * candidates.ang(cursor - 1) < polarity * candidates.ang(first_apex) &&
                       points[6] - points[4] >= kHumpDistance) {
                shape_codes[7] = kTwoHumpedP;
            }
        } else if (l >= 10 && g < 3 && cursor < n && Abs(candidates.ang(cursor + 1)) > 13 &&
                   points[6] - points[4] >= kHumpDistance) {
            shape_codes[7] = kTwoHumpedP;
        }
    }
}

// Onset walk.
PWavePart PWaveCycle::OnsetWalk() {
    const int n = candidates.N();
    for (;;) {
        ++cursor;
        if (cursor > n) return PWavePart::kReject;
        ChooseCandidateByAngle(cursor, lead);
        if (points[1] > 0) return PWavePart::kHumpCheck;
        if (cursor == n && points[4] - candidates.pos(cursor) > kOnsetReach) return PWavePart::kReject;
        if (polarity * candidates.ang(cursor) <= 0) {
            if (cursor < n && candidates.pos(cursor + 1) > 0) {
                if (points[4] - candidates.pos(cursor) >= 10 && Abs(candidates.ang(cursor - 1)) < 3 &&
                    polarity * candidates.ang(cursor) < -13 && polarity * candidates.h(cursor) > 3 &&
                    points[6] - points[4] >= kHumpDistance)
                    shape_codes[7] = kTwoHumpedP;
                continue;
            }
            return PWavePart::kJunction;
        }
        // The trace rises again left of the apex: an earlier phase.
        if (cursor == n) {
            points[1] = candidates.pos(cursor);
            return PWavePart::kValidation;
        }
        SetPointFromCandidate(3, cursor);
        stage_values.POnsetFallbackBend = 0;
        onset_bend = static_cast<float>(candidates.ang(cursor) - candidates.ang(cursor - 1));
        onset_drop = delineation[points[3]] - delineation[points[4]];
        if (cursor >= n || candidates.pos(cursor + 1) == 0) return PWavePart::kJunction;
        return PWavePart::kFlatWalk;
    }
}

// Hump check: point 1 is set; a further hump left of it?
PWavePart PWaveCycle::HumpCheck() {
    const int n = candidates.N();
    onset_bend = static_cast<float>(candidates.ang(cursor) - candidates.ang(cursor - 1));
    onset_drop = delineation[points[1]] - delineation[points[4]];

    // The first steep chord left of the onset.
    do {
        ++cursor;
        if (cursor >= n) return PWavePart::kJunction;
    } while (Abs(candidates.ang(cursor)) < kSteepHumpChord);
    const int c30 = cursor;
    const int sg = candidates.ang(cursor) > 0 ? 1 : -1;
    // The hump's apex: where the chord turns.
    do {
        ++cursor;
        if (cursor > n) return PWavePart::kJunction;
    } while (!(sg * candidates.ang(cursor) < 0));

    if ((points[3] > 0 && Abs(delineation[points[3]] - delineation[points[1]]) > 3) ||
        Abs(delineation[points[4]] - delineation[points[1]]) > 3) {
        if (lead > 7 && cycle > 1 && candidates.pos(cursor) - wa.twave.TEnd[group][cycle - 1] <= 30)
            return PWavePart::kJunction;
    }
    if (candidates.pos(c30) - candidates.pos(cursor) > kHumpReach) return PWavePart::kJunction;

    const int c20 = cursor;
    const int c10 = (cursor + 1 <= n && Abs(candidates.ang(cursor + 1)) <= kFlatHumpChord) ? cursor + 1 : 0;
    const int32_t apex = delineation[candidates.pos(c20)];
    const int32_t h =
        c10 > 0 ? sg * RoundHalfEven(apex - (delineation[candidates.pos(c10)] + delineation[candidates.pos(c30)]) / 2.0)
                : sg * RoundHalfEven(apex - (delineation[candidates.pos(c30)] + delineation[work.WindowLeft]) / 2.0);
    const int32_t end = points[5] > 0 ? points[5] : points[6];
    const int32_t g =
        std::abs(RoundHalfEven(delineation[points[4]] - (delineation[points[1]] + delineation[end]) / 2.0));
    levels[1] = h;
    levels[2] = g;
    const long double hx = h;
    if (!(hx > Extended(1.6) * g || (hx > Extended(1.4) * g && points[6] - candidates.pos(c20) <= 60)))
        return PWavePart::kJunction;

    if (points[4] - candidates.pos(c20) > kSeparateWave) {
        // The further hump is a separate, larger wave.
        points[4] = candidates.pos(c20);
        points[5] = CandidateIsolinePoint(c30) > 0 ? CandidateIsolinePoint(c30) : candidates.pos(c30);
        polarity = static_cast<int16_t>(sg);
        if (c10 > 0) {
            points[1] = candidates.pos(c10);
            stage_values.POnsetFallbackPos = 0;
            return PWavePart::kHumpCheck;
        }
        points[1] = 0;
        return PWavePart::kOnsetWalk;
    }
    if (sg == polarity) {
        // A second hump of the same polarity.
        points[3] = points[1];
        points[2] = candidates.pos(c20);
        if (c10 > 0) {
            points[1] = candidates.pos(c10);
            stage_values.POnsetFallbackPos = 0;
            window_onset = 1;
            return PWavePart::kHumpComparison;
        }
        points[1] = 0;
        return PWavePart::kSecondHumpOnsetWalk;
    }
    // Opposite polarity: a biphasic P wave.
    points[3] = candidates.pos(c20);
    if (c10 > 0) {
        points[1] = candidates.pos(c10);
        return PWavePart::kJunction;
    }
    if (cursor >= n) return PWavePart::kJunction;
    points[2] = candidates.pos(cursor + 1);
    window_onset = 0;
    points[1] = 0;
    return PWavePart::kSecondHumpOnsetWalk;
}

// Flat walk.
PWavePart PWaveCycle::FlatWalk() {
    const int n = candidates.N();
    for (;;) {
        ++cursor;
        if (cursor > n) return PWavePart::kJunction;
        ChooseCandidateByAngle(cursor, lead);
        if (points[1] > 0 && (polarity > 0 || points[3] - points[1] > 5)) return PWavePart::kJunction;
        if (polarity * candidates.ang(cursor) <= -3) {
            points[1] = 0;
            SetPointFromCandidate(2, cursor);
            if (cursor < n && candidates.pos(cursor + 1) > 0) return PWavePart::kSecondHumpOnsetWalk;
            points[1] = work.WindowLeft;
            stage_values.POnsetFallbackPos = 0;
            window_onset = 1;
            return PWavePart::kHumpComparison;
        }
        if (polarity * candidates.ang(cursor) < 3 && stage_values.POnsetFallbackPos == 0) {
            stage_values.POnsetFallbackPos = candidates.pos(cursor);
            stage_values.POnsetFallbackBend = ToInt16(Abs(candidates.ang(cursor) - candidates.ang(cursor - 1)));
        }
        if (cursor >= n || candidates.pos(cursor + 1) <= 0) return PWavePart::kJunction;
        const int32_t from = points[3] > 0 ? points[3] : points[4];
        if (from - candidates.pos(cursor + 1) > 15) return PWavePart::kJunction;
    }
}

// Second-hump onset walk.
PWavePart PWaveCycle::SecondHumpOnsetWalk() {
    const int n = candidates.N();
    for (;;) {
        ++cursor;
        if (cursor > n) {
            if (points[1] == 0) {
                points[1] = Abs(candidates.ang(n)) < 5 ? candidates.pos(n) : work.WindowLeft;
                stage_values.POnsetFallbackPos = 0;
                if (points[1] >= points[2]) {
                    points[2] = 0;
                    return PWavePart::kJunction;
                }
            }
            window_onset = 1;
            return PWavePart::kHumpComparison;
        }
        ChooseCandidateByAngle(cursor, lead);
        if (points[1] > 0) {
            window_onset = points[6] - points[1] > 45 ? 1 : 0;
            return PWavePart::kHumpComparison;
        }
        if (polarity * candidates.ang(cursor) <= 0) {
            if (cursor < n && candidates.pos(cursor + 1) > 0) continue;
            points[1] = work.WindowLeft;
            stage_values.POnsetFallbackPos = 0;
            window_onset = 1;
            return PWavePart::kHumpComparison;
        }
        points[1] = candidates.pos(cursor);
        window_onset = 0;
        stage_values.POnsetFallbackPos = 0;
        return PWavePart::kHumpComparison;
    }
}

}  // namespace ecg
