// Rhythm irregularity tests of one lead group, once its beats and their
// statuses are settled (missed complexes aside):
//   1. the irregular-rhythm flag from neighbouring intervals of normal beats;
//   2. the patient's age raised to at least 1 year;
//   3. the mid-point of the shortest and longest usable interval;
//   4. the typical RR as the mean of the intervals near that mid-point, the
//      band narrowed from 30 % in steps of 5 % while enough intervals stay;
//   5. the agreement factor for that typical RR;
//   6. the interval with which most others agree, when more than half do;
//   7. a typical RR of half the rhythm (every other complex missed) replaced
//      by the long interval that enough others repeat;
//   8. codes of the edge intervals;
//   9. the rhythm code of every interval, given to the beat it leads into:
//      1 short, 5 short then longer, 6 a pause, 7 two intervals short
//      together, 8 long; two intervals together implausibly short exclude
//      both beats;
//  10. the longest and shortest RR of the recording, over the groups;
//  11. codes at those extremes when the rhythm is markedly uneven;
//  12. the extremes corrected for alternating normal and ventricular beats;
//  13. the group mean RR from the intervals within 20 % of the typical RR.
// Intervals are samples at 250 per second.  Ratios of intervals are formed in
// double precision and kept in single precision where stated; products of an
// interval with a decimal factor are compared in extended precision.
#include <cmath>
#include <cstdlib>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/beatpass/interval_on_peaks.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

// Rhythm codes, stored on the beat that the interval leads into.
constexpr uint8_t kRhythmShort = 1;
constexpr uint8_t kRhythmShortThenLonger = 5;
constexpr uint8_t kRhythmPause = 6;
constexpr uint8_t kRhythmPairShort = 7;
constexpr uint8_t kRhythmLong = 8;

// Differences of neighbouring intervals that mark the rhythm irregular,
// samples.
constexpr int kIrregularStep = 62;
constexpr int kIrregularRise = 45;

// The extended-precision product of an interval with a decimal factor.
long double Times(double factor, int value) { return static_cast<long double>(value) * factor; }

// A ratio of two integers formed in double precision and kept in single
// precision.
float Ratio(int numerator, int denominator) {
    return static_cast<float>(static_cast<double>(numerator) / static_cast<double>(denominator));
}

class RhythmTests {
public:
    explicit RhythmTests(int16_t group)
        : wa_(WA()),
          g_(group),
          n_(WA().cycles.CycleCount[group]),
          rr_(WA().beatpass.CycleRrIntervals[group]),
          s_(WA().cycles.CycleStatus[group]),
          code_(WA().beatpass.CycleRhythmCode[group]),
          mean_(WA().cycles.MeanRrInterval),
          rlf_(WA().time.RecordLengthFactor) {}

    void Run() {
        FlagIrregularRhythm();
        if (wa_.patient.PatientAge < 1) wa_.patient.PatientAge = 1;
        MeanOfRegularIntervals();
        MostAgreedInterval();
        TwoToOneCheck();
        const int start = EdgeCodes();
        ClassifyIntervals(start);
        RecordExtremes();
        CorrectExtremesForAlternation();
        SetGroupMean();
    }

private:
    int RR(int k) const { return rr_[k]; }
    int S(int k) const { return s_[k]; }
    void Code(int k, uint8_t code) { code_[k] = code; }

    // Step 1.
    void FlagIrregularRhythm() {
        if (n_ < 3) return;
        for (int k = 2; k <= n_ - 1; ++k) {
            if (S(k - 1) != 0 || S(k) != 0 || S(k + 1) != 0) continue;
            const int a = RR(k - 1), b = RR(k);
            if (b + kIrregularStep < a || a + kIrregularStep < b ||
                (a + kIrregularRise < b && b > Times(1.4, a)))
                wa_.beatresults.RrIrregular = 1;
        }
    }

    // Usable for the typical RR: an interval that neither opens at nor closes
    // on an excluded or deviating beat (the stretch after the last beat
    // included).
    bool Usable(int k) const { return S(k) < 3 && RR(k) != 0 && (k == n_ || S(k + 1) <= 2); }

    // Steps 3 and 4.
    void MeanOfRegularIntervals() {
        int shortest = 1000, longest = 0;
        bool any = false;
        for (int k = 1; k <= n_; ++k) {
            if (!Usable(k)) continue;
            any = true;
            if (RR(k) < shortest) shortest = RR(k);
            if (RR(k) > longest) longest = RR(k);
        }
        if (!any) return;
        const float mid = static_cast<float>(RoundHalfEven(static_cast<float>(longest + shortest) * 0.5f));
        float t = 0.3f;
        int mean = 0;
        for (;;) {
            const float lo = (1.0f - t) * mid, hi = (1.0f + t) * mid;
            int32_t sum = 0;
            int count = 0;
            for (int k = 1; k <= n_; ++k) {
                if (!Usable(k)) continue;
                const float v = static_cast<float>(RR(k));
                if (lo <= v && v <= hi) {
                    sum += RR(k);
                    ++count;
                }
            }
            if (count < 2.0 * static_cast<double>(rlf_)) break;
            mean = RoundHalfEven(static_cast<double>(sum) / count);
            if (count < 4 || static_cast<double>(t) <= 0.1) break;
            t = static_cast<float>(t - 0.05);
        }
        if (mean > 0) mean_ = ToInt16(mean);
    }

    // Both beats of interval k normal, and the interval measured.
    bool NormalPair(int k) const { return RR(k) > 0 && S(k) == 0 && S(k + 1) == 0; }

    // Intervals j (j <> k, a normal pair) within the factor f of interval k
    // both ways.
    int Agreement(int k, double f) const {
        int agree = 0;
        for (int j = 1; j <= n_ - 1; ++j) {
            if (j == k || !NormalPair(j)) continue;
            if (static_cast<double>(RR(j)) / RR(k) < f && static_cast<double>(RR(k)) / RR(j) < f) ++agree;
        }
        return agree;
    }

    // Step 5.
    float ToleranceFactor() const {
        if (mean_ < 166) return 1.15f;
        if (mean_ < 300) return 1.1f;
        return 1.05f;
    }

    // Step 6.
    void MostAgreedInterval() {
        const double f = ToleranceFactor();
        int best = 0, best_agree = 0, m = 0;
        for (int k = 1; k <= n_ - 1; ++k) {
            if (!NormalPair(k)) continue;
            ++m;
            const int agree = Agreement(k, f);
            if (agree > best_agree) {
                best = k;
                best_agree = agree;
            } else if (agree == best_agree && std::abs(RR(k) - mean_) < std::abs(RR(best) - mean_)) {
                best = k;
            }
        }
        if (best_agree > m / 2.0) mean_ = ToInt16(RR(best));
    }

    // Step 7: a typical RR below 0.6 s and well below the group mean may be
    // half the true one; long intervals that enough others repeat replace it.
    void TwoToOneCheck() {
        if (!(mean_ < Times(0.9, wa_.beatpass.GroupMeanRrInterval[g_]) && mean_ < 150)) return;
        const int twice = 2 * mean_;
        int best = 0, best_agree = 0;
        for (int k = 1; k <= n_ - 1; ++k) {
            if (!(RR(k) > Times(1.6, mean_) && S(k) == 0 && S(k + 1) == 0)) continue;
            const int agree = Agreement(k, 1.1);
            if (agree > best_agree) {
                best = k;
                best_agree = agree;
            } else if (agree == best_agree && std::abs(RR(k) - twice) < std::abs(RR(best) - twice)) {
                best = k;
            }
        }
        if (static_cast<float>(best_agree) >= 3.0f * rlf_) mean_ = ToInt16(RR(best));
    }

    // Step 8; returns the first interval that step 9 classifies.
    int EdgeCodes() {
        if (RR(0) > Times(1.11, RR(1)) && RR(0) > mean_) Code(1, kRhythmLong);
        if (n_ >= 2 && RR(n_ - 1) > Times(1.11, mean_)) Code(n_, kRhythmLong);
        if (S(1) == kStatusExcluded) {
            if (RR(1) > Times(1.11, RR(2)) && RR(1) > mean_) Code(2, kRhythmLong);
            return 2;
        }
        return 1;
    }

    // The ratios of interval k: A against the next interval, B of the two
    // together and C of the interval alone against the typical RR.
    struct Ratios {
        float A, B, C;
    };
    Ratios RatiosOf(int k) const {
        Ratios r{1.0f, 2.0f, Ratio(RR(k), mean_)};
        if (RR(k + 1) >= 1) {
            r.A = Ratio(RR(k), RR(k + 1));
            r.B = Ratio(RR(k) + RR(k + 1), mean_);
        }
        return r;
    }

    static bool AtLeast(float ratio, double limit) { return static_cast<double>(ratio) >= limit; }
    static bool Below(float ratio, double limit) { return static_cast<double>(ratio) < limit; }

    // Step 9.
    void ClassifyIntervals(int k) {
        while (k < n_) {
            if (RR(k) == 0) {
                ++k;
                continue;
            }
            if (S(k) != 0) {
                k += DeviatingBeat(k) ? 2 : 1;
                continue;
            }
            ClassifyAfterNormalBeat(k, RatiosOf(k));
            ++k;
        }
    }

    // A ventricular beat k between a measured interval and a normal beat:
    // the intervals around it short together give code 7, also to the next
    // pair.  True when interval k + 1 was coded and is passed over.
    bool DeviatingBeat(int k) {
        if (!(S(k) == kStatusVentricular && S(k + 1) == 0 && k > 1 && RR(k - 1) > 0)) return false;
        if (!(static_cast<double>(RR(k - 1) + RR(k)) / mean_ < 0.9)) return false;
        Code(k + 1, kRhythmPairShort);
        if (k < n_ - 1 && static_cast<double>(RR(k) + RR(k + 1)) / mean_ < 0.9) {
            Code(k + 2, kRhythmPairShort);
            return true;
        }
        return false;
    }

    // The rules for an interval that opens at a normal beat, as a walk over
    // four labelled rules (entry, R, D, F, P).
    enum class Rule { R, D, F, P, End };

    void ClassifyAfterNormalBeat(int k, const Ratios& x) {
        Rule rule = Entry(k, x);
        while (rule != Rule::End) {
            switch (rule) {
                case Rule::R: rule = ShortPair(k, x); break;
                case Rule::D: rule = ShortInterval(k, x); break;
                case Rule::F: rule = ShortAgainstNeighbours(k, x); break;
                case Rule::P: rule = LongInterval(k, x); break;
                case Rule::End: break;
            }
        }
    }

    Rule Entry(int k, const Ratios& x) {
        if (S(k + 1) != 0) return Rule::P;
        if (AtLeast(x.C, 0.89)) return Rule::F;
        if (Below(x.B, 0.6)) {
            if (RR(k) >= 60 && RR(k + 1) >= 60) return Rule::R;
            // Two intervals together under 0.6 typical RR, one under 240 ms:
            // neither beat is a heart beat to analyse.
            s_[k] = kStatusExcluded;
            s_[k + 1] = kStatusExcluded;
            return Rule::End;
        }
        return Rule::R;
    }

    // R: the interval and the next one together.
    Rule ShortPair(int k, const Ratios& x) {
        if (Below(x.B, 1.3)) {
            Code(k + 1, kRhythmPairShort);
            return Rule::End;
        }
        if (AtLeast(x.B, 2.3) || AtLeast(x.A, 0.8)) return Rule::D;
        if (RR(k + 1) <= Times(1.1, mean_) && (RR(k + 1) <= mean_ || AtLeast(x.C, 0.8))) return Rule::D;
        if (k < n_ - 2 && RR(k + 1) <= Times(1.05, RR(k + 2))) return Rule::D;
        if (RR(k - 1) != 0 && RR(k) >= Times(0.89, RR(k - 1))) return Rule::D;
        Code(k + 1, kRhythmShortThenLonger);
        return Rule::End;
    }

    // D: the interval against the typical RR.
    Rule ShortInterval(int k, const Ratios& x) {
        if (mean_ - RR(k) > 25) Code(k + 1, kRhythmShort);
        if (mean_ - RR(k) > 50 && Below(x.C, 0.8)) {
            if (AtLeast(x.A, 0.89) && RR(k) >= Times(0.89, RR(k - 1))) return Rule::F;
            Code(k + 1, kRhythmShortThenLonger);
            return Rule::End;
        }
        return Rule::F;
    }

    // F: the interval against its neighbours.
    Rule ShortAgainstNeighbours(int k, const Ratios& x) {
        if (AtLeast(x.A, 0.89) || AtLeast(x.C, 0.94)) return Rule::P;
        if (RR(k - 1) != 0 && RR(k - 1) <= Times(1.05, RR(k))) return Rule::P;
        if (RR(k + 1) - RR(k) > 25) Code(k + 1, kRhythmShort);
        if (RR(k - 1) - RR(k) > 25) Code(k + 1, kRhythmShort);
        if (RR(k - 1) - RR(k) > 30 && RR(k + 1) > Times(1.09, mean_) && Below(x.B, 2.15) &&
            !(k < n_ - 2 && RR(k + 1) <= Times(1.05, RR(k + 2))))
            Code(k + 1, kRhythmShortThenLonger);
        return Rule::End;
    }

    // P: long intervals and pauses.
    Rule LongInterval(int k, const Ratios& x) {
        if (x.C > 1.8) {
            Code(k + 1, kRhythmPause);
            return Rule::End;
        }
        if (code_[k] != kRhythmShortThenLonger && code_[k] != kRhythmPairShort) {
            if (x.C > 1.5f)
                Code(k + 1, kRhythmPause);
            else if (RR(k) - mean_ > 25)
                Code(k + 1, kRhythmLong);
        }
        return Rule::End;
    }

    // Steps 10 and 11: the extremes over the groups so far, and codes at this
    // group's extremes (positions 0 when the group holds neither).
    void RecordExtremes() {
        BeatPassResults& r = wa_.beatresults;
        for (int k = 1; k <= n_ - 1; ++k) {
            if (S(k) == kStatusExcluded || S(k + 1) == kStatusExcluded) continue;
            const bool both_ventricular = S(k) == kStatusVentricular && S(k + 1) == kStatusVentricular;
            if ((S(k) == 0 || both_ventricular) && RR(k) > r.MinHeartRate) {
                r.MinHeartRate = ToInt16(RR(k));
                longest_ = k;
            }
            // The shortest interval is the one two complexes make (an
            // interval under 0.2 s on the onsets read on the main peaks).
            const int shortest = IntervalTheComplexesMake(g_, ToInt16(k));
            if ((S(k + 1) == 0 || both_ventricular) && shortest > 0 && shortest < r.MaxHeartRate) {
                r.MaxHeartRate = ToInt16(shortest);
                shortest_ = k;
            }
        }
        const int longest = r.MinHeartRate, shortest = r.MaxHeartRate;
        if (!(shortest > 0 && static_cast<double>(longest) / shortest > 1.2 && longest - shortest > 35)) return;
        const int p = longest_, q = shortest_;
        if (p > 0 && code_[p + 1] == 0 && RR(p) > Times(1.1, mean_) && (S(p) == 0 || S(p) == 8))
            Code(p + 1, kRhythmLong);
        if (q > 0 && code_[q + 1] == 0 && RR(q) < Times(0.9, mean_) && (S(q) == 0 || S(q) == 8))
            Code(q + 1, kRhythmShort);
    }

    // Step 12: with normal and ventricular beats alternating, a coupling
    // interval and its pause count as two intervals of their mean length.
    void CorrectExtremesForAlternation() {
        int z = 0;
        for (int k = 1; k <= n_ - 1; ++k)
            if (S(k) == 0 && S(k + 1) == 0) ++z;
        if (!(z < (n_ - 1) / 2.0)) return;
        BeatPassResults& r = wa_.beatresults;
        for (int k = 1; k <= n_ - 2; ++k) {
            if (!(S(k) == 0 && S(k + 1) == kStatusVentricular && S(k + 2) == 0 && RR(k) < mean_ && mean_ < RR(k + 1)))
                continue;
            const int16_t v = ToInt16(RoundHalfEven((RR(k) + RR(k + 1)) / 2.0));
            if (v > r.MinHeartRate) r.MinHeartRate = v;
            if (v < r.MaxHeartRate) r.MaxHeartRate = v;
        }
    }

    // Step 13.
    void SetGroupMean() {
        int32_t sum = 0;
        int count = 0;
        for (int k = 1; k <= n_ - 1; ++k) {
            if (S(k) >= 3 || S(k + 1) >= 3 || RR(k) == 0) continue;
            if (code_[k] == kRhythmShortThenLonger || code_[k] == kRhythmPause) continue;
            if (!(Times(0.8, mean_) <= RR(k) && RR(k) <= Times(1.2, mean_))) continue;
            sum += RR(k);
            ++count;
        }
        if (static_cast<float>(count) > 3.0f * rlf_)
            wa_.beatpass.GroupMeanRrInterval[g_] = ToInt16(RoundHalfEven(static_cast<double>(sum) / count));
    }

    WorkArea& wa_;
    const int16_t g_;
    const int n_;
    CheckedArray<int16_t, 0, kMaxCycles>& rr_;
    CheckedArray<uint8_t, 1, kMaxCycles>& s_;
    CheckedArray<uint8_t, 1, kMaxCycles>& code_;
    int16_t& mean_;
    const float rlf_;
    int longest_ = 0, shortest_ = 0;
};

}  // namespace

void TestRhythmIrregularity(int16_t group) { RhythmTests(group).Run(); }

}  // namespace ecg
