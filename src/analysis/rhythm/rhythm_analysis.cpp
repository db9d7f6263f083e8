// The rhythm analysis of one ECG and its RR statistics.
//
// AnalyzeRhythm runs its stages in a fixed order (rhythm_analysis.h).  The
// RR statistics look at the intervals between normal cycles: how many pairs
// of normal cycles there are, how far consecutive intervals differ, the
// shortest and longest qualifying intervals, and from them the mean RR, the
// heart rate, the arrhythmia mark ArrhythmiaMark and RrIrregular.  A
// premature cycle whose intervals fit the spread of the rhythm is taken back
// as normal, and the statistics start again without it.
//
// Notation below: RR(g, i) is the interval from the QRS onset of cycle i to
// that of cycle i + 1 of group g, so RR(g, c - 1) ends at cycle c and
// RR(g, c) starts at it.  Cycle statuses: 0 normal, 1 supraventricular
// premature, 3 excluded, 4 ventricular premature, 5 aberrant, 7..9 episode
// classes, 10 ventricular kind.  Rhythm codes: 1, 5, 7 an early cycle, 6, 8
// a cycle after a long interval.
#include <algorithm>
#include <cstdint>

#include "analysis/pwave/pwave.h"
#include "analysis/rhythm/captured_wide_rhythm.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/rhythm/scattered_p_waves.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;

namespace {

using rhythm::kAberrant;
using rhythm::kExcluded;
using rhythm::kNormal;
using rhythm::kSupraventricular;
using rhythm::kVentricular;

int RR(int g, int i) { return WA().beatpass.CycleRrIntervals[g][i]; }
uint8_t St(int g, int c) { return WA().cycles.CycleStatus[g][c]; }
uint8_t Rc(int g, int c) { return WA().beatpass.CycleRhythmCode[g][c]; }
bool EarlyCode(uint8_t rc) { return rc == 1 || rc == 5 || rc == 7; }
bool LateCode(uint8_t rc) { return rc == 6 || rc == 8; }
// Extended-precision product of a decimal factor and an interval.
long double Times(double factor, long long value) { return Extended(factor) * value; }

// Working values of one pass of the RR statistics.
struct PassValues {
    int ar = 0;  // the arrhythmia count, reduced to 0 or 1 at the end
    int ek = 0, ek1 = 0, ci0 = 0;
    int shortest = 0, longest = 0;
    int normal_pairs = 0;
    uint8_t irregular = 0;
};

// One Wenckebach-like run ending at cycle c: intervals that shorten from
// cycle to cycle up to an early cycle, followed by a long one.
bool ShorteningRunEndsAt(int g, int c) {
    if (!(St(g, c) < 2 && WA().migration.MigrationMark[g][c] <= 0 && EarlyCode(Rc(g, c)) && LateCode(Rc(g, c + 1))))
        return false;
    int k = c;
    while ((k > 1 && RR(g, k - 1) + 15 < RR(g, k - 2)) ||
           (k > 2 && RR(g, k - 1) + 30 < RR(g, k - 3) && RR(g, k - 1) + 10 < RR(g, k - 2)))
        --k;
    return k < c - 2 && Times(1.45, RR(g, c - 1)) < RR(g, k - 1) && Times(1.9, RR(g, c - 1)) < RR(g, c) &&
           Times(1.1, RR(g, c - 2)) < RR(g, c - 3);
}

// Census of premature cycles and the qualifying extremes.
void CountPrematureAndExtremes(PassValues& v) {
    WorkArea& wa = WA();
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            const uint8_t st = St(g, c);
            if (st == kSupraventricular || st == kVentricular) ++v.ek;
            if (st == kSupraventricular) ++v.ek1;
            if (c == 1) continue;
            const uint8_t prev = St(g, c - 1);
            if (prev == kNormal || prev == kExcluded) v.longest = std::max(v.longest, RR(g, c - 1));
            const bool counted = st == kNormal || st == 7 || st == 8 || st == 9;
            const bool after_ectopic =
                prev == kSupraventricular || prev == kExcluded || prev == kVentricular || prev == kAberrant;
            if (counted && !after_ectopic && (v.shortest == 0 || RR(g, c - 1) < v.shortest))
                v.shortest = RR(g, c - 1);
        }
    }
}

// Pairs of normal cycles: irregularity marks, group means and the mean RR.
void CountNormalPairs(PassValues& v) {
    WorkArea& wa = WA();
    const float rlf = wa.time.RecordLengthFactor;
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    int32_t total_sum = 0;
    int32_t total_count = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        int count = 0;
        int32_t sum = 0;
        const int cycles = wa.cycles.CycleCount[g];
        for (int c = 2; c <= cycles - 1; ++c) {
            if (St(g, c) != kNormal) continue;
            ++v.ci0;
            const int before = RR(g, c - 1);
            const int after = RR(g, c);
            if (St(g, c - 1) == kNormal) {
                ++v.normal_pairs;
                if (before + 62 < after) v.irregular = 1;
                if (before + 40 < after || (Times(0.9, after) > before && before + 35 < after) || EarlyCode(Rc(g, c)))
                    ++v.ar;
                if (St(g, c + 1) == kNormal) {
                    if (before > after + 62) v.irregular = 1;
                    if (before > after + 40 || (Times(0.9, before) > after && after + 35 < before) ||
                        LateCode(Rc(g, c)))
                        ++v.ar;
                }
                if (Rc(g, c) != 6) {
                    ++count;
                    sum = AddInt32(sum, before);
                }
            } else if (c > 2 && Times(2.2, mean_rr) < RR(g, c - 2) + RR(g, c - 1)) {
                ++v.ar;
            }
        }
        // Premature cycles outnumber the normal ones two to one.
        if (2 * v.ci0 < v.ek) {
            v.ar = 1;
            v.irregular = 1;
        }
        if (v.ek > 0 && static_cast<float>(count) > rlf) {
            wa.beatpass.GroupMeanRrInterval[g] = ToInt16(RoundHalfEven(static_cast<double>(sum) / count));
            total_sum = AddInt32(total_sum, sum);
            total_count += count;
        }
    }
    // Cycles of the first two groups; a one-group recording has no second.
    const int reference = wa.cycles.CycleCount[1] + (wa.layout.GroupCount >= 2 ? wa.cycles.CycleCount[2] : 0);
    if (static_cast<float>(total_count) > 2.0f * rlf &&
        static_cast<float>(total_count) > 0.25f * static_cast<float>(reference)) {
        wa.cycles.MeanRrInterval = ToInt16(RoundHalfEven(static_cast<double>(total_sum) / total_count));
        wa.beatresults.HeartRate = ToInt16(RoundHalfEven(15000.0 / wa.cycles.MeanRrInterval));
    }
}

// The extremes decide the arrhythmia mark and RrIrregular.
void JudgeExtremes(PassValues& v) {
    const float rlf = WA().time.RecordLengthFactor;
    if (v.irregular == 0 && static_cast<float>(v.ar) <= rlf && static_cast<float>(v.normal_pairs) > 4.0f * rlf)
        v.ar = 0;
    const int s = v.shortest;
    const int l = v.longest;
    // A 10-second record is judged on a narrower spread.
    const bool spread = (s + 30 < l && Times(0.84, l) > s && rlf == 1.0f) ||
                        (s + 60 < l && static_cast<float>(s) < 0.75f * static_cast<float>(l));
    if (spread && v.ar == 0) v.ar = 1;
    if (s + 30 < l && Times(0.7, l) > s) v.irregular = 1;
}

// Extremes that cannot be used: the normal cycles' own intervals and codes.
void FallBackOnNormalCycles(PassValues& v) {
    WorkArea& wa = WA();
    const float rlf = wa.time.RecordLengthFactor;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        int count = 0;
        int32_t sum = 0;
        for (int c = 2; c <= wa.cycles.CycleCount[g] - 1; ++c) {
            if (St(g, c) != kNormal) continue;
            const int before = RR(g, c - 1);
            if (St(g, c - 1) == kNormal) {
                ++count;
                sum = AddInt32(sum, before);
            }
            if (EarlyCode(Rc(g, c))) v.ar = 1;
            v.longest = std::max(v.longest, before);
            if (before < v.shortest) v.shortest = before;
            if (LateCode(Rc(g, c))) v.ar = 1;
        }
        if (static_cast<float>(v.ek) > rlf && static_cast<float>(count) > rlf)
            wa.beatpass.GroupMeanRrInterval[g] = ToInt16(RoundHalfEven(static_cast<double>(sum) / count));
    }
}

// Supraventricular premature cycles whose intervals lie within the spread
// of the rhythm become normal.  Returns whether any did.
bool TakeBackFittingPrematureCycles(PassValues& v) {
    WorkArea& wa = WA();
    const int16_t age = wa.patient.PatientAge;
    const int s = v.shortest;
    const int l = v.longest;
    if (age <= 7 && s + 20 < l && Times(0.9, l) > s && v.ar == 0) v.ar = 1;
    bool changed = false;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 2; c <= wa.cycles.CycleCount[g] - 1; ++c) {
            if (St(g, c) != kSupraventricular || St(g, c + 1) != kNormal) continue;
            const int16_t mark = wa.migration.MigrationMark[g][c];
            if (!(mark == 0 || (age <= 18 && mark == -1))) continue;
            const int before = RR(g, c - 1);
            const int after = RR(g, c);
            const int next = RR(g, c + 1);
            const bool candidate =
                Times(0.7, wa.beatpass.GroupMeanRrInterval[g]) < after &&
                (Times(0.7, after) < before ||
                 (c > 2 && Times(0.95, RR(g, c - 2)) < before && St(g, c - 1) == kNormal));
            if (!candidate) continue;
            const bool fits = (age <= 18 && ((Times(0.8, after) < next && v.ar > 0) || Times(0.95, after) < next)) ||
                              (Times(0.95, after) < l && Times(1.05, before) > s) ||
                              (after < l && Times(1.15, before) > s) || (Times(0.9, after) < l && before > s);
            if (fits) {
                wa.cycles.CycleStatus[g][c] = kNormal;
                changed = true;
            }
        }
    }
    return changed;
}

}  // namespace

void MarkRrRegularity() {
    WorkArea& wa = WA();
    auto& codes = wa.meas.Measurements.EcgCodes;
    auto& flags = wa.final_stage.RhythmFlags;
    int ventricular = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
            if (St(g, c) == kVentricular) ++ventricular;

    // Runs are counted in 32 bits; the flag only needs to be above 0.
    int runs = flags[rhythm_flag::kWenckebachRuns];
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int cycles = wa.cycles.CycleCount[g];
        for (int c = 1; c <= cycles; ++c) {
            if (Rc(g, c) > 0 && (c > 1 || ventricular == 0)) {
                codes[ecg_code::kIrregularity] = 2;
                flags[rhythm_flag::kArrhythmia] = 1;
            }
        }
        if (wa.beatresults.RrIrregular) codes[ecg_code::kIrregularity] = 3;
        for (int c = 4; c <= cycles - 1; ++c) {
            if (!ShorteningRunEndsAt(g, c)) continue;
            ++runs;
            if (St(g, c) == kSupraventricular) wa.cycles.CycleStatus[g][c] = kNormal;
        }
    }
    flags[rhythm_flag::kWenckebachRuns] = static_cast<uint8_t>(std::min(runs, 255));
    if (runs > 0) {
        for (int g = 1; g <= wa.layout.GroupCount; ++g)
            for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
                if (St(g, c) == kSupraventricular && RR(g, c - 1) > RR(g, c) + 5)
                    wa.cycles.CycleStatus[g][c] = kNormal;
    }
}

void ComputeRrStatistics() {
    WorkArea& wa = WA();
    PassValues v;
    for (;;) {
        v = PassValues{};
        CountPrematureAndExtremes(v);
        CountNormalPairs(v);
        JudgeExtremes(v);
        if (v.longest < v.shortest || v.longest == 0 || v.shortest == 0) FallBackOnNormalCycles(v);
        // Each repetition takes back at least one premature cycle.
        if (v.ek1 > 0 && TakeBackFittingPrematureCycles(v)) continue;
        break;
    }

    const float rlf = wa.time.RecordLengthFactor;
    if (v.ar > 0 && v.irregular == 0 && v.ek1 > 0) {
        // Premature cycles whose intervals lie at the extremes of the
        // rhythm count with the arrhythmia mark against all cycles.
        int count = 0;
        v.ci0 = 0;
        for (int g = 1; g <= wa.layout.GroupCount; ++g) v.ci0 += wa.cycles.CycleCount[g] - 1;
        for (int g = 1; g <= wa.layout.GroupCount; ++g) {
            for (int c = 2; c <= wa.cycles.CycleCount[g] - 1; ++c) {
                if (St(g, c) != kSupraventricular) continue;
                if (Times(0.95, v.shortest) < RR(g, c - 1)) ++count;
                if (Times(1.05, v.longest) > RR(g, c)) ++count;
            }
        }
        if (static_cast<float>(v.ar + count) > 4.0f * rlf && Times(0.3, v.ci0) < v.ar + count) v.irregular = 1;
    }
    if (v.ar > 0) v.ar = 1;
    if (v.irregular && v.shortest > 0 && v.longest > 0 && v.longest > v.shortest)
        wa.meas.Measurements.EcgCodes[ecg_code::kIrregularity] = 3;

    RhythmState& r = wa.rhythm;
    r.ArrhythmiaMark = static_cast<uint8_t>(v.ar);
    r.RhythmShortestRr = ToInt16(v.shortest);
    r.RhythmLongestRr = ToInt16(v.longest);
    r.NormalPairCount = ToInt16(v.normal_pairs);
    wa.beatresults.RrIrregular = v.irregular;
    RhythmContext& ctx = wa.rhythm_ctx;
    ctx.ek_ = ToInt16(v.ek);
    ctx.ek1 = ToInt16(v.ek1);
    ctx.ci0 = ToInt16(v.ci0);
}

void RebaseFastRate() {
    WorkArea& wa = WA();
    if (wa.beatresults.HeartRate <= 90) return;
    const PacemakerMigration& mig = wa.migration;
    // A slower cycle follows a long interval; a clear one has an ordinary
    // interval and a P wave like the averaged one.  The stretch before a
    // group's first cycle (RR of cycle 0, 0 when short) is no interval: it
    // neither joins the mean nor makes cycle 1 premature.
    auto slower = [&](int g, int c) { return St(g, c) == kNormal && LateCode(Rc(g, c)); };
    auto clear = [&](int g, int c) {
        return slower(g, c) && RR(g, c - 1) > 0 && Times(2.2, wa.beatpass.GroupMeanRrInterval[g]) > RR(g, c - 1) &&
               RR(g, c - 1) < 450 &&
               mig.MigrationMeasure[g][c] < 1.0f && mig.MigrationFieldSum[g][c] - mig.MigrationMeasure[g][c] > 5.0f;
    };
    int slow = 0, clear_count = 0;
    int32_t clear_sum = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (slower(g, c)) ++slow;
            if (clear(g, c)) {
                ++clear_count;
                clear_sum = AddInt32(clear_sum, RR(g, c - 1));
            }
        }
    }
    if (!(clear_count >= 2 && slow / 2.0 < clear_count)) return;

    int other = 0, changed = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!(St(g, c) < kExcluded && !LateCode(Rc(g, c)))) continue;
            ++other;
            if (mig.MigrationMeasure[g][c] > 1.0f && mig.MigrationFieldSum[g][c] - mig.MigrationMeasure[g][c] < 2.0f)
                ++changed;
        }
    }
    if (!(Times(0.6, other) < changed)) return;

    const int16_t mean_rr = ToInt16(RoundHalfEven(static_cast<double>(clear_sum) / clear_count));
    // A mean of intervals that are not positive gives no rate.
    if (mean_rr <= 0) return;
    wa.cycles.MeanRrInterval = mean_rr;
    wa.beatresults.HeartRate = ToInt16(RoundHalfEven(15000.0 / mean_rr));
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (St(g, c) == kNormal && RR(g, c - 1) > 0 && Times(0.8, mean_rr) > RR(g, c - 1)) {
                wa.beatpass.CycleRhythmCode[g][c] = 1;
                wa.cycles.CycleStatus[g][c] = kSupraventricular;
            }
        }
    }
}

void AnalyzeRhythm() {
    LeaveOutFlutterWavesAfterTheLastComplex();
    ClearPqOfScatteredPWaves();
    ClearPqOfCapturedWideRhythm();
    ClearAtrialWavesOfFastWideComplexes();
    MarkRrRegularity();
    ComputeRrStatistics();
    if (WA().pwave.dpq0 > 0.0f) FindMigrationEpisodes();
    RebaseFastRate();
    DecideAtrialFibrillationAndFlutter();
    ReadFlutterFromAtrialWaveCount();
    ReadTwoToOneFlutterFromWaveRepeat();
    ReadTwoToOneFlutterThroughBlock();
    ReadThreeToOneFlutterFromSawtooth();
    ApplyPqAndAvBlockRules();
    WithholdAtrialRhythmsFromCapturedWideRhythm();
    SetRhythmClassAndAvRatio();
}

}  // namespace ecg
