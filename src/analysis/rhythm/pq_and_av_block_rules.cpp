// PQ, atrial interval and AV-block rules of the rhythm analysis, run after
// the fibrillation and flutter decision and before the rhythm class is
// formed.  Steps:
//   1. the PQ and P duration of the whole-ECG row from the averaged PQ and
//      the characteristic P duration;
//   2. the PQ estimated from extra atrial waves before the P waves (in the
//      previous T wave or just before the P wave), none over a dissociated
//      atrial lattice; an implausible estimate clears flags 0..11 and ends
//      the rules; before it, an averaged PQ too long to lead a complex is
//      left out of the row;
//   3. the long cycles: blocked P waves (global code 20) and transient AV
//      block (flag 5); fibrillation withdrawn in favour of an AV block;
//      the pauses of a Mobitz type 2 block conducted 3:2;
//   4. at slow rates a P-wave vote over all cycles for complete AV block
//      and the Mobitz blocks;
//   5. the atrial interval and, with regular P-P intervals and a varying
//      PQ, transient AV block and possible migration;
//   6. the last flutter rule (none beside a complete block whose atria beat
//      at the lattice their averaged P wave holds) and the bradycardia rule.
// Intervals are samples at 250 per second, PQ seconds.
#include <cmath>
#include <cstdlib>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/pwave/atrial_lattice.h"
#include "analysis/rhythm/blocked_pwave_vote.h"
#include "analysis/rhythm/grouped_beating_block.h"
#include "analysis/rhythm/midway_p_wave.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace rhythm;
using namespace tpar;
using namespace tpar::rhythm_flag;

namespace {

bool FlagSet(int f) { return WA().final_stage.RhythmFlags[f] > 0; }
void SetFlag(int f, uint8_t v = 1) { WA().final_stage.RhythmFlags[f] = v; }

int16_t Rr(int g, int i) { return WA().beatpass.CycleRrIntervals[g][i]; }

// Row-0 PQ from the averaged PQ (rounded down by a millisecond to the
// hundredth), the P duration from the characteristic P and never longer
// than the PQ, and a short PQ lengthened by 2 ms.
void CompleteRowPq() {
    WorkArea& wa = WA();
    auto& row0 = wa.meas.Measurements.Values[0];
    if (row0[ecg_field::kPq] == 0.0f)
        row0[ecg_field::kPq] = static_cast<float>(
            RoundHalfEven(static_cast<double>((static_cast<long double>(wa.pwave.dpq0) - Extended(0.001)) * 100)) /
            100.0);
    if (wa.pwave.CharacteristicP > 0.0f) row0[ecg_field::kPDuration] = wa.pwave.CharacteristicP;
    if (row0[ecg_field::kPDuration] > row0[ecg_field::kPq] && row0[ecg_field::kPq] > 0.0f)
        row0[ecg_field::kPDuration] = row0[ecg_field::kPq];
    if (row0[ecg_field::kPq] > 0.0f && row0[ecg_field::kPq] <= Extended(0.11))
        row0[ecg_field::kPq] = static_cast<float>(static_cast<double>(row0[ecg_field::kPq]) + 0.002);
}

// Under muscle noise over the complexes (MuscleNoiseOverComplexes) the
// waves in the T-P stretch and the humps on the T waves are the noise's as
// often as the atria's: a PQ over 0.5 s and half the RR from them stands
// on the T wave of the beat before, no P wave conducted at it.
bool WavesOfTheNoise() { return MuscleNoiseOverComplexes() && !FastWideRhythm(); }

// PQ from the extra atrial waves of each group: the mean distance from the
// wave (or the previous cycle's T hump, when far enough) to the QRS onset,
// plus 10 samples.  Returns false when the estimate is implausible for the
// rate: then flags 0..11 are cleared and the rules end.
bool EstimatePqFromExtraWaves() {
    WorkArea& wa = WA();
    if (!(wa.pwave.wespq < Extended(0.4) && wa.rhythm.Amerc == 0 && !FlagSet(kFibrillation))) return true;
    const float rlf = wa.time.RecordLengthFactor;
    int32_t& sum = wa.rhythm.AtrialWaveInterval;  // the atrial interval holds the running sum
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int n = wa.cycles.CycleCount[g];
        if (n < 2) continue;
        // The waves before the cycles of atria that beat on their own, at
        // the lattice that walks through the RR intervals, are no P waves
        // conducted at one PQ.
        if (FindAtrialLattice(g).dissociated) continue;
        sum = 0;
        int32_t count = 0;
        for (int c = 2; c <= n; ++c) {
            const int32_t ref = wa.points.CycleReference[g][c];
            const int32_t extra = wa.final_stage.GroupExtraWavePosition[g][c];
            const int32_t hump = wa.selection.GroupTHump[g][c - 1];
            if (extra > 0) {
                // An extra wave no higher than the noise of the leads that
                // carry it is a noise excursion in the T-P stretch, no
                // atrial wave whose distance to the QRS is a PQ.
                const auto& p = wa.migration.PPosition[g];
                const float noise = ExtraWaveLeadsNoise(g, c);
                if (p[c - 1] == 0 && p[c] == 0 && noise > 0.0f && wa.final_stage.GroupExtraWaveHeight[g][c] <= noise)
                    continue;
                ++count;
                sum = AddInt32(sum, ref - extra);
            } else if (hump > 0 && ref - hump > 80) {
                // So is a hump on the T wave no higher than the noise of
                // the group's leads together, between cycles without a P
                // wave.
                const auto& p = wa.migration.PPosition[g];
                const float noise = GroupNoiseSum(ToInt16(g));
                if (p[c - 1] == 0 && p[c] == 0 && noise > 0.0f && wa.final_stage.GroupTHumpHeight[g][c - 1] <= noise)
                    continue;
                ++count;
                sum = AddInt32(sum, ref - hump);
            }
        }
        if (!(count > 2.0f * rlf && count > n / 5.0)) continue;
        sum = AddInt32(RoundHalfEven(static_cast<double>(sum) / count), 10);
        float& dpq0 = wa.pwave.dpq0;
        dpq0 = static_cast<float>(sum / 250.0);
        const double mean_rr = wa.cycles.MeanRrInterval;
        // A PQ longer than half the RR that leaves less than a quarter
        // second to the next QRS cannot be conducted.
        if (mean_rr / 2 < 250.0 * dpq0 && dpq0 > Extended(0.5) &&
            (static_cast<long double>(mean_rr / 250) - dpq0 < Extended(0.25) || WavesOfTheNoise()))
            dpq0 = 0.0f;
        wa.meas.Measurements.Values[0][ecg_field::kPq] = static_cast<float>(RoundHalfEven(100.0 * dpq0) / 100.0);
        if (dpq0 == 0.0f) {
            for (int f = 0; f <= 11; ++f) SetFlag(f, 0);
            return false;
        }
    }
    return true;
}

// P wave of a long cycle far from the averaged PQ with a strong weight.
bool LongPqWithStrongP(int g, int c, double weight_factor) {
    WorkArea& wa = WA();
    return wa.pwave.CyclePq[g][c] > static_cast<long double>(wa.pwave.dpq0) + Extended(0.2) &&
           wa.pwave.PWaveWeight[g][c] > static_cast<long double>(weight_factor) * wa.params.LeadShareFactor;
}

// The mean a cycle of the group is long against.  Under muscle noise over
// the complexes the noise peaks taken for beats split the heart's
// intervals and shorten the group's mean RR to half the heart's interval
// and less: an interval that no peak split reads as a long cycle, and a
// noise excursion on its T wave as a blocked P wave.  There the heart's
// interval joined over the noise peaks (HeartIntervalOverNoisePeaks)
// stands for the mean where it is longer.
long double LongCycleMean(int g, int32_t heart_interval) {
    const long double mean = WA().beatpass.GroupMeanRrInterval[g];
    return heart_interval > mean ? static_cast<long double>(heart_interval) : mean;
}

// Long cycles after the RR irregularity tests: a blocked P wave in a cycle
// well above the group mean (global code 20), and transient AV block when
// the cycle's own P wave stands far before its QRS.
void ExamineLongCycles() {
    WorkArea& wa = WA();
    const RhythmContext& ctx = wa.rhythm_ctx;
    const bool scoring_against_fibrillation =
        (static_cast<long double>(ctx.MercTotal) <= Extended(0.9) * ctx.MercNTotal && ctx.Me <= ctx.MeN) ||
        ctx.MeN / 3.0 > ctx.Voln || !FlagSet(kFibrillation);
    if (!FlagSet(kFlutterRegular) && !FlagSet(kFlutterIrregular) && scoring_against_fibrillation) {
        const int16_t age = wa.patient.PatientAge;
        int16_t votes = 0;
        const int32_t heart_interval =
            MuscleNoiseOverComplexes() && !FastWideRhythm() ? HeartIntervalOverNoisePeaks() : 0;
        for (int g = 1; g <= wa.layout.GroupCount; ++g) {
            const long double mean = LongCycleMean(g, heart_interval);
            for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
                if (!IsLateCode(wa.beatpass.CycleRhythmCode[g][c])) continue;
                const int16_t rr = Rr(g, c - 1);
                const bool very_long = rr > Extended(1.7) * mean;
                if ((age > 15 && rr > Extended(1.4) * mean) || very_long) {
                    VoteBlockedPWave(static_cast<int16_t>(g), static_cast<int16_t>(c), kPVoteSettingFlags, votes);
                    if (wa.cycles.CycleStatus[g][c] == kNormal && !LongPqWithStrongP(g, c, 4.0) &&
                        wa.migration.MigrationMark[g][c] > wa.params.LeadQuorum2)
                        wa.meas.Measurements.EcgCodes[ecg_code::kSupraventricularEscape] = very_long ? 4 : 2;
                }
                if (age > 15 && rr > Extended(1.1) * mean && !FlagSet(kWanderingPacemaker) &&
                    LongPqWithStrongP(g, c, 6.0)) {
                    SetFlag(kTransientAvBlock);
                    if (rr > 350)
                        VoteBlockedPWave(static_cast<int16_t>(g), static_cast<int16_t>(c), kPVoteSettingFlags, votes);
                }
            }
        }
        if (FlagSet(kCompleteAvBlock) || FlagSet(kMobitz1) ||
            (FlagSet(kMobitz2) && static_cast<long double>(ctx.MercTotal) < Extended(1.1) * ctx.MercNTotal))
            SetFlag(kFibrillation, 0);
    }
    if (wa.final_stage.AtrialEctopyCode > 0) SetFlag(kArrhythmia);
}

int HighestSetFlag() {
    int hi = 0;
    for (int f = 0; f <= 15; ++f)
        if (FlagSet(f)) hi = f;
    return hi;
}

// Slow rates: P waves found before most cycles with a PQ that fits into the
// RR interval mean the atria beat faster than the ventricles.
void VoteSlowRate() {
    WorkArea& wa = WA();
    const uint8_t migration = wa.migration.MigrationState;
    if (!(wa.beatresults.HeartRate < 50 &&
          (HighestSetFlag() < kTransientAvBlock || (wa.rhythm.ArrhythmiaMark == 0 && migration > 0))))
        return;
    int16_t votes = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c)
            VoteBlockedPWave(static_cast<int16_t>(g), static_cast<int16_t>(c), kPVoteCounting, votes);
    const float dpq0 = wa.pwave.dpq0;
    if (!((votes > 2.0f * wa.time.RecordLengthFactor || dpq0 > Extended(0.5)) &&
          250.0 * dpq0 < Extended(0.65) * wa.cycles.MeanRrInterval))
        return;
    if (wa.beatresults.RrIrregular == 0) {
        SetFlag(migration > 1 ? kCompleteAvBlock : kMobitz2);
        return;
    }
    switch (migration) {
        case 0:
        case 1:
            if (dpq0 == 0.0f)
                SetFlag(kCompleteAvBlock, 2);
            else
                SetFlag(kMobitz2);
            break;
        case 2: SetFlag(kMobitz1); break;
        case 3: SetFlag(kCompleteAvBlock, 2); break;
        default: break;
    }
}

// Whether the P-P interval lies within 10 % of one, two or three atrial
// intervals.
bool NearMultiple(int16_t pp, int32_t a) {
    for (int m = 1; m <= 3; ++m) {
        const long double lo = Extended(0.9) * a * m;
        const long double hi = Extended(1.1) * a * m;
        if (pp > lo && pp < hi) return true;
    }
    return false;
}

// The P waves marked before the cycles of a complete block stand two or
// three atrial intervals apart where the P waves between them hide in the
// QRS and T waves: the shortest P-P interval is then a whole multiple of
// the atrial interval.  It is divided by the least of 1, 2 and 3 that
// leaves every P-P interval, and the distance of every extra atrial wave
// from the P wave before it, within a tenth of the quotient of a whole
// multiple of it (at least three intervals); the atrial interval is then
// the P-P intervals' sum over the atrial intervals they span.  0 where no
// divisor fits.
bool NearWholeMultiple(long double distance, long double d) {
    const long double k = std::round(distance / d);
    return k >= 1 && std::fabs(distance - k * d) < Extended(0.1) * d;
}

int32_t DividedDownAtrialInterval(int32_t shortest) {
    const WorkArea& wa = WA();
    if (shortest <= 0) return 0;
    for (int m = 1; m <= 3; ++m) {
        const long double d = static_cast<long double>(shortest) / m;
        int32_t intervals = 0, spanned = 0, sum = 0;
        bool all = true;
        for (int g = 1; g <= wa.layout.GroupCount; ++g) {
            const auto& p = wa.migration.PPosition[g];
            for (int c = 1; c < wa.cycles.CycleCount[g]; ++c) {
                const int16_t pp = wa.migration.PPInterval[g][c];
                if (pp <= 0) continue;
                ++intervals;
                if (!NearWholeMultiple(pp, d)) all = false;
                spanned = AddInt32(spanned, RoundHalfEven(static_cast<double>(pp / d)));
                sum = AddInt32(sum, pp);
                const int32_t extra = wa.final_stage.GroupExtraWavePosition[g][c + 1];
                if (extra > p[c] && extra < p[c + 1] && !NearWholeMultiple(extra - p[c], d)) all = false;
            }
        }
        if (intervals < 3) return 0;
        if (all) return RoundHalfEven(static_cast<double>(sum) / spanned);
    }
    return 0;
}

// The atrial interval of a second-degree block at regular RR intervals
// whose P waves stand below the strong weight: the waves left unconducted
// (a cycle's extra wave, else the hump on the T wave before it) that stand
// in step with the P waves around them, as far after the one before as
// before the next within a tenth of their distance, give the mean distance
// to the next P wave.  The P-P intervals alone are then those of the
// conducted P waves, one RR interval, and read the ventricular rate as the
// atrial one.  0 where fewer than two cycles show such a wave.
int32_t InStepWaveAtrialInterval() {
    constexpr double kStepShare = 0.1;
    WorkArea& wa = WA();
    const long double lsf = wa.params.LeadShareFactor;
    int32_t sum = 0, count = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
            const auto& p = wa.migration.PPosition[g];
            if (!(p[c - 1] > 0 && p[c] > p[c - 1] && wa.pwave.PWaveWeight[g][c - 1] > 3.0 * lsf &&
                  wa.pwave.PWaveWeight[g][c] > 3.0 * lsf))
                continue;
            const int32_t extra = wa.final_stage.GroupExtraWavePosition[g][c];
            const int32_t h = extra > 0 ? extra : wa.selection.GroupTHump[g][c - 1];
            if (!(h > p[c - 1] && h < p[c])) continue;
            const int32_t after = SubInt32(h, p[c - 1]), before = SubInt32(p[c], h);
            if (std::abs(after - before) > kStepShare * SubInt32(p[c], p[c - 1])) continue;
            ++count;
            sum = AddInt32(sum, before);
        }
    return count >= 2 ? RoundHalfEven(static_cast<double>(sum) / count) : 0;
}

// The atrial interval: half the RR where the averaged cycles show a P wave
// halfway between the conducted ones, else the mean distance from an extra
// atrial wave (or the previous T hump) to the P wave of cycles with a
// strong P, else the shortest P-P interval (beside a complete block the
// atrial interval it spans a whole number of).  A Mobitz type 2 block takes
// it from its pauses of two conducted intervals, or at regular RR intervals
// with no strong P wave from its unconducted waves in step with the P
// waves around them.  With regular P-P intervals and a PQ that wanders
// from the averaged PQ, long cycles with a late P wave mark transient AV
// block.
void MeasureAtrialInterval() {
    WorkArea& wa = WA();
    const long double lsf = wa.params.LeadShareFactor;
    int32_t& interval = wa.rhythm.AtrialWaveInterval;
    interval = 0;
    int32_t count = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!(wa.pwave.PWaveWeight[g][c] > 7.0 * lsf)) continue;
            const int32_t p = wa.migration.PPosition[g][c];
            const int32_t extra = wa.final_stage.GroupExtraWavePosition[g][c];
            const int32_t hump = wa.selection.GroupTHump[g][c - 1];
            if (extra > 0 && p - extra > 80) {
                ++count;
                interval = AddInt32(interval, p - extra);
            } else if (hump > 0 && p - hump > 80) {
                ++count;
                interval = AddInt32(interval, p - hump);
            }
        }
    // The unconducted P waves halfway between the conducted ones that the
    // averaged cycles show under noise set it before the waves of single
    // cycles, which the noise raises too.
    const int32_t midway = MidwayAtrialInterval();
    if (midway > 0)
        interval = midway;
    else
        interval = count > 0 ? RoundHalfEven(static_cast<double>(interval) / count) : wa.migration.MinPP;
    // A Mobitz type 2 block keeps its atrial interval in its pauses of two
    // conducted intervals, where the waves taken in single cycles may be
    // noise.
    const int32_t grouped = midway == 0 ? GroupedBeatingAtrialInterval() : 0;
    if (grouped > 0) interval = grouped;
    if (midway == 0 && grouped == 0 && count == 0 && FlagSet(kMobitz2) && !FlagSet(kCompleteAvBlock) &&
        wa.beatresults.RrIrregular == 0) {
        const int32_t in_step = InStepWaveAtrialInterval();
        if (in_step > 0) interval = in_step;
    }
    if (midway == 0 && grouped == 0 && count == 0 && FlagSet(kCompleteAvBlock)) {
        const int32_t divided = DividedDownAtrialInterval(interval);
        if (divided > 0) interval = divided;
    }
    // Under muscle noise the P waves of atria that beat on their own keep
    // their interval in the lattice their averaged P wave found, where the
    // shortest P-P interval is one between noise excursions.  Beside a
    // complete block the lattice the single positions found keeps it too.
    for (int g = 1; midway == 0 && grouped == 0 && g <= wa.layout.GroupCount; ++g) {
        const AtrialLattice lattice = FindAtrialLattice(g);
        if (lattice.dissociated && (lattice.found_by_average || FlagSet(kCompleteAvBlock))) {
            interval = RoundHalfEven(static_cast<double>(lattice.interval));
            break;
        }
    }

    int32_t pairs = 0, regular = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g] - 1; ++c) {
            if (!(wa.pwave.PWaveWeight[g][c] > 3.0 * lsf && wa.pwave.PWaveWeight[g][c + 1] > 3.0 * lsf)) continue;
            ++pairs;
            if (NearMultiple(wa.migration.PPInterval[g][c], interval)) ++regular;
        }
    if (!(wa.migration.MigrationState > 0 && regular >= Extended(0.6) * pairs)) return;

    int32_t near = 0, mid = 0, far = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!(wa.pwave.PWaveWeight[g][c] > 3.0 * lsf)) continue;
            const long double d = std::fabs(static_cast<long double>(wa.pwave.CyclePq[g][c]) - wa.pwave.dpq0);
            if (d > Extended(0.12))
                ++far;
            else if (d > Extended(0.07))
                ++mid;
            else
                ++near;
        }
    if (!(1.5 * (mid + far) >= near)) return;
    int16_t votes = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const long double mean = wa.beatpass.GroupMeanRrInterval[g];
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
            const int16_t rr = Rr(g, c - 1);
            if (!(IsLateCode(wa.beatpass.CycleRhythmCode[g][c]) && (rr > Extended(1.1) * mean || rr > 350))) continue;
            VoteBlockedPWave(static_cast<int16_t>(g), static_cast<int16_t>(c), kPVoteSettingFlags, votes);
            if (!FlagSet(kWanderingPacemaker) && LongPqWithStrongP(g, c, 7.0)) SetFlag(kTransientAvBlock);
        }
    }
    if (wa.rhythm.ArrhythmiaMark == 1) SetFlag(kPossibleMigration);
}

// Whether, beside a complete block, the atria of some group beat at the
// dissociated lattice whose averaged P wave stands at its points and at
// none of the quarter points between them, its hump there at least twice
// as high as at any of them: the waves of a flutter, three or four to
// the lattice's interval, would stand at those quarter points as well.
// Under light noise over few leads the atrial-wave search of the single
// cycles counts the P waves and the noise excursions between them as
// waves at 240 to 280 per minute.
bool AtriaBeatAtAveragedLattice() {
    constexpr long double kRepeatingHump = 2.0;
    if (!FlagSet(kCompleteAvBlock)) return false;
    for (int g = 1; g <= WA().layout.GroupCount; ++g) {
        const AtrialLattice lattice = FindAtrialLattice(g);
        if (lattice.averaged && lattice.dissociated && AtrialHumpContrast(g, lattice) >= kRepeatingHump)
            return true;
    }
    return false;
}

// Atrial waves stronger than the P waves: flutter beside an AV block, or a
// possible flutter at a slow rate; none where the atria of a complete block
// beat at the lattice their averaged P wave holds.
void ApplyLastFlutterRules() {
    WorkArea& wa = WA();
    if (AtriaBeatAtAveragedLattice()) {
        SetFlag(kFlutterRegular, 0);
        SetFlag(kFlutterIrregular, 0);
        SetFlag(kPossibleFlutter, 0);
        return;
    }
    const int32_t sum = wa.atrial.AtrialAmplitudeSum;
    // Products with the exact factors are single precision, as the energies.
    const float aas = static_cast<float>(sum);
    if (!(10.0f * wa.final_stage.P_energ < 7.0f * aas && 10.0f * wa.final_stage.PEnergyClearLeads < 6.0f * aas))
        return;
    // Under noise the atrial waves searched in the single cycles may stand
    // above the P waves; where the averaged cycles show an unconducted P
    // wave of the conducted one's form halfway between two conducted ones,
    // the atria beat with those P waves.
    if (MidwayAtrialInterval() > 0) return;
    if (sum > 6 && !FlagSet(kFibrillation) &&
        (FlagSet(kCompleteAvBlock) || FlagSet(kSinoauricularBlock) || FlagSet(kMobitz2)))
        SetFlag(kFlutterIrregular);
    else if (wa.beatresults.HeartRate <= 50 && sum > 4 && wa.rhythm.Amerc == 0)
        SetFlag(kPossibleFlutter);
}

}  // namespace

// An averaged PQ longer than half the mean RR and than 0.5 s, as the humps
// at the end of the T waves of a slow rhythm give it (humps the noise may
// raise where no P wave is), leads no complex: the row's PQ is left
// unmeasured.
void LeaveLongPqUnmeasured() {
    WorkArea& wa = WA();
    auto& row0 = wa.meas.Measurements.Values[0];
    const double pq = row0[ecg_field::kPq];
    if (250.0 * pq > wa.cycles.MeanRrInterval / 2.0 && pq > 0.5) row0[ecg_field::kPq] = 0.0f;
}

void ApplyPqAndAvBlockRules() {
    CompleteRowPq();
    LeaveLongPqUnmeasured();
    if (!EstimatePqFromExtraWaves()) return;
    ExamineLongCycles();
    MarkGroupedBeatingBlock();
    VoteSlowRate();
    MeasureAtrialInterval();
    ApplyLastFlutterRules();
}

}  // namespace ecg
