// Blocked P waves and the pauses they leave.
//
// FindBlockedPWave looks at one cycle of a lead group: does an atrial wave
// that was not conducted to a QRS complex lie in the RR interval before it,
// and what kind of pause precedes the cycle?  Mode 1 counts such cycles for
// the AV-block votes of the callers; mode 0 classes the pause before a
// single cycle as AV block of the second degree (Mobitz type I or II),
// sinoatrial block or a blocked atrial extrasystole.  The steps, in order:
//   1. a short interval after an excluded cycle says nothing;
//   2. with atrial fibrillation flagged, the cycle's leads vote whether
//      they see P waves at all;
//   3. a PQ that lengthens over three consecutive cycles before a dropped
//      beat (Mobitz type I), or one already found, ends the call;
//   4. the candidate blocked wave from the hump on the preceding T wave,
//      kept when it stands in step with the P waves around it;
//   5. else an extra atrial-like wave of the cycle, or a P wave so far
//      before its QRS that it cannot have been conducted to it (strong, or
//      on the lattice of a dissociated atrial rhythm);
//   6. mode 0 with a candidate: an early wave is a blocked atrial
//      extrasystole, any other one Mobitz type II; none under muscle noise
//      over the complexes where the ECG keeps no PQ (the P waves not
//      measured), off the lattice of atria that beat on their own, nor
//      where the cycle is a detection set aside under that noise;
//   7. mode 0 without one: a pause much longer than its neighbouring
//      intervals is sinoatrial block;
//   8. mode 1 with a candidate: the cycle is counted unless an extra wave
//      or far P wave taken as the candidate stands no higher than the
//      group's summed noise (an extra wave in step with the P waves around
//      it and above the noise of its own leads, and a wave on the lattice
//      of an atrial rhythm dissociated from the ventricles, excepted), a
//      hump does while the cycle's own strong P wave stands at the ECG's
//      PQ or, the PQ not varying strongly, while neither the cycle nor the
//      one before has a P wave, or its own strong P wave stands apart from
//      the candidate;
//   9. mode 1 with no cycle counted: the P wave halfway between two
//      conducted ones that the averaged cycles show (midway_p_wave.h),
//      else the point of a dissociated atrial lattice in the T-P stretch
//      that the averaged P wave holds.
// RR[k] is the interval from the QRS onset of cycle k to that of cycle
// k + 1 (samples at 250 per second), so RR[c - 1] ends at cycle c.  PQ
// values are seconds, heights signal units of 10 microvolts.
#include <cmath>
#include <cstdlib>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/pwave/atrial_lattice.h"
#include "analysis/rhythm/beat_repetition.h"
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

constexpr uint8_t kMigrationPqLengthening = 2;  // MigrationState of a PQ-lengthening run
constexpr uint8_t kMigrationPqVariesStrongly = 3;  // MigrationState of a strongly varying PQ
// Two positions closer than this are the same wave, samples (0.1 s).
constexpr int kSameWave = 25;
// Two waves of two leads closer than this are one wave, samples (as the
// extra waves are agreed on across the leads).
constexpr int kCoincidence = 17;
constexpr int16_t kLastLimbLead = 6;  // aVF
// An interval longer by this than its neighbour is a pause, samples.
constexpr int kLongerInterval = 50;

int16_t Rr(int g, int k) { return WA().beatpass.CycleRrIntervals[g][k]; }
float Weight(int g, int c) { return WA().pwave.PWaveWeight[g][c]; }
float Pq(int g, int c) { return WA().pwave.CyclePq[g][c]; }
int32_t Hump(int g, int c) { return WA().selection.GroupTHump[g][c]; }
int32_t PPos(int g, int c) { return WA().migration.PPosition[g][c]; }

// The P-wave shape codes, humps and extra waves of the cycle's leads vote
// for P waves (B) against fibrillation waves (A) and weak humps (C);
// false when the fibrillation waves win.
bool PWavesOutvoteFibrillation(int g, int c) {
    WorkArea& wa = WA();
    int16_t a = 0, b = 0, weak = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        const uint8_t s = wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kPShape];
        const int noise = wa.noise.NoiseLevel[lead];
        if (s > 0) {
            switch (s) {
                case 1: b = ToInt16(b + 2); break;
                case 2: a = ToInt16(a + 1); break;
                case 3: a = ToInt16(a + 2); break;
                case 5: a = ToInt16(a + 3); break;
                default: break;
            }
        } else if (c > 1 && wa.points.THumpHeight[lead][c - 1] > noise + 4) {
            const int h = wa.points.THumpHeight[lead][c - 1];
            if (h > noise + 10)
                b = ToInt16(b + 3);
            else if (h > noise + 7)
                b = ToInt16(b + 2);
            else
                weak = ToInt16(weak + 1);
        } else if (wa.points.ExtraWaveHeight[lead][c] > 4) {
            const int h = wa.points.ExtraWaveHeight[lead][c];
            b = ToInt16(b + (h > 10 ? 3 : h > 7 ? 2 : 1));
        }
    }
    return !(0.5f * b <= a && 0.5f * weak < a);
}

// Three consecutive cycles from `first` with strong P waves whose PQ grows,
// from above 0.2 s on the middle one, by more than 0.07 s in all.
bool PqLengthens(int g, int first) {
    const float limit = 2.5f * WA().params.LeadShareFactor;
    for (int k = first; k <= first + 2; ++k)
        if (!(Weight(g, k) > limit)) return false;
    const float p0 = Pq(g, first), p1 = Pq(g, first + 1), p2 = Pq(g, first + 2);
    return p1 > Extended(0.2) && p2 > p1 && p2 > static_cast<long double>(p0) + Extended(0.07) && p1 > p0;
}

void ClearPreExcitationCodes(int g, int c) {
    WorkArea& wa = WA();
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
        wa.points.LeadCycleShapeCodes[LeadOfSlot(g, k)][c][cycle_code::kPreExcitation] = 0;
}

// The PQ values of a PQ-lengthening run into the measurement record: the
// run's first PQ and the extremes of the ECG.
void RecordPqRun(float first_pq) {
    WorkArea& wa = WA();
    auto& row = wa.meas.Measurements.Values[0];
    row[ecg_field::kPq] = first_pq;
    row[ecg_field::kSmallestPq] = wa.pwave.SmallestCyclePq;
    row[ecg_field::kLargestPq] = wa.pwave.LargestCyclePq;
}

// Mobitz type I: true when a PQ-lengthening run ends at or starts from the
// cycle, or one is already known; the call ends then.
bool MobitzOneRun(int g, int c) {
    WorkArea& wa = WA();
    bool found = false;
    if (c > 3 && PqLengthens(g, c - 3)) {
        found = true;
        RecordPqRun(Pq(g, c - 3));
    }
    if (c < wa.cycles.CycleCount[g] - 1 && PqLengthens(g, c)) {
        found = true;
        RecordPqRun(Pq(g, c));
    }
    if (!found && wa.migration.MigrationState != kMigrationPqLengthening) return false;
    wa.migration.MigrationState = kMigrationPqLengthening;
    wa.final_stage.RhythmFlags[kMobitz1] = 1;
    ClearPreExcitationCodes(g, c);
    return true;
}

// The hump on the T wave of cycle c - 1 as the blocked wave: in mode 0 when
// a lead shows it beside a hump of cycle c in the same place; else when it
// lies as far from the P wave (or hump) before it as from the one after it.
int32_t HumpCandidate(int g, int c, uint8_t mode) {
    WorkArea& wa = WA();
    if (!(c > 1 && Hump(g, c - 1) > 0)) return 0;
    const int32_t t = Hump(g, c - 1);
    if (mode == 0) {
        const bool skip_middle_chest = wa.layout.ChannelsPerGroup >= 6;
        int32_t h = 0;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int16_t lead = LeadOfSlot(g, k);
            if (skip_middle_chest && lead >= 8 && lead <= 11) continue;
            if (wa.points.THumpHeight[lead][c - 1] != 0 &&
                std::llabs(static_cast<long long>(wa.points.THumpPosition[lead][c]) - Hump(g, c)) < kSameWave)
                h = t;
        }
        if (h != 0) return h;
    }
    int16_t d_prev = 0, d_cur = 0;
    const bool longer_than_before = c > 2 && Rr(g, c - 1) - kLongerInterval > Rr(g, c - 2);
    if (PPos(g, c - 1) > 0)
        d_prev = ToInt16(static_cast<long long>(t) - PPos(g, c - 1));
    else if (longer_than_before && Hump(g, c - 2) > 0)
        d_prev = ToInt16(static_cast<long long>(t) - Hump(g, c - 2));
    if (PPos(g, c) > 0)
        d_cur = ToInt16(static_cast<long long>(PPos(g, c)) - t);
    else if (Rr(g, c - 1) > Rr(g, c) + kLongerInterval && Hump(g, c) > 0)
        d_cur = ToInt16(static_cast<long long>(Hump(g, c)) - t);
    if (std::abs(d_prev - d_cur) < kSameWave) return t;
    if (d_prev < d_cur && longer_than_before && Hump(g, c - 2) > 0 &&
        std::llabs(static_cast<long long>(t) - Hump(g, c - 2) - d_cur) < kSameWave)
        return t;
    if (d_prev > d_cur && Rr(g, c - 1) < Rr(g, c) - kLongerInterval && Hump(g, c) > 0 &&
        std::llabs(static_cast<long long>(Hump(g, c)) - t - d_prev) < kSameWave)
        return t;
    return 0;
}

// Whether wave h lies on the lattice of an atrial rhythm whose P waves walk
// through the RR intervals (within 0.06 s of a lattice point, as an extra
// wave's peak stands after the P onsets the lattice is fitted on; on a
// lattice its averaged P wave holds, up to 0.12 s after the point, where
// the peak of a P wave the noise widens may stand).
bool OnDissociatedAtrialLattice(int g, int32_t h) {
    constexpr long double kNearLatticePoint = 15.0;  // samples
    const AtrialLattice lattice = FindAtrialLattice(g);
    return lattice.dissociated &&
           (OnAtrialLattice(lattice, h, kNearLatticePoint) ||
            (lattice.averaged && OnAtrialLattice(lattice, h - kNearLatticePoint, kNearLatticePoint)));
}

// An extra atrial-like wave of the cycle, else a P wave more than 0.6 s
// before its QRS, strong or on the lattice of an atrial rhythm whose P
// waves walk through the RR intervals; `height` is the wave's summed
// height over the group's leads, mm.
int32_t OtherCandidate(int g, int c, float& height) {
    WorkArea& wa = WA();
    const int32_t extra = wa.final_stage.GroupExtraWavePosition[g][c];
    if (extra > 0) {
        height = wa.final_stage.GroupExtraWaveHeight[g][c];
        return extra;
    }
    const int32_t reference = wa.points.CycleReference[g][c];
    if (!(Pq(g, c) > Extended(0.6) && reference > 0)) return 0;
    const float samples = Pq(g, c) * 250.0f;
    const int32_t far = SubInt32(reference, RoundHalfEven(samples));
    if (Weight(g, c) > 3.0f * wa.params.LeadShareFactor || OnDissociatedAtrialLattice(g, far)) {
        height = Weight(g, c);
        return far;
    }
    return 0;
}

// The first point, in the T-P stretch before cycle c, of the lattice of
// atria that beat on their own behind a slow ventricular rhythm under
// noise: where the ventricular rate keeps within a tenth of its mean, as an
// escape rhythm does, the P wave averaged at the lattice's points holds it,
// its P waves walk through the RR intervals, and their averaged hump stands
// at the points at least kRepeatingHump times as high as a quarter, a half
// or three quarters of the interval on.  The waves of a fibrillation give
// the averaged P wave a lattice as well, over RR intervals that vary.  The
// noise may hide that P wave in every single cycle; 0 without such a
// point.
int32_t DissociatedLatticePointBefore(int g, int c) {
    constexpr long double kRepeatingHump = 2.0;
    const WorkArea& wa = WA();
    if (c < 2 || !SteadyVentricularRate()) return 0;
    const int32_t from = wa.twave.TEnd[g][c - 1];
    const int32_t to = wa.beatpass.FusedQrsOnset[g][c];
    if (from <= 0 || to <= from) return 0;
    const AtrialLattice lattice = FindAtrialLattice(g);
    if (!(lattice.averaged && lattice.dissociated)) return 0;
    const long double point =
        lattice.anchor + std::ceil((from - lattice.anchor) / lattice.interval) * lattice.interval;
    if (!(point < to && AtrialHumpContrast(g, lattice) >= kRepeatingHump)) return 0;
    return RoundHalfEven(static_cast<double>(point));
}

// Whether a wave of `height` (mm, summed over the group's leads) stands no
// higher than the noise the group's leads carry together: under muscle
// noise over the complexes such a wave in the T-P stretch is a noise
// excursion the leads agree on, not an atrial wave left unconducted.  Leads
// that carry no noise make no wave a noise excursion.
bool WithinGroupNoise(int g, float height) {
    const float noise = GroupNoiseSum(ToInt16(g));
    return noise > 0.0f && height <= noise;
}

// Whether wave h stands in step with the P waves of the cycles around it:
// as far after the previous cycle's P wave as before the cycle's own, where
// a regular atrial rhythm puts a wave left unconducted between them.
bool InStepWithPWaves(int g, int c, int32_t h) {
    if (!(c > 1 && PPos(g, c - 1) > 0 && PPos(g, c) > 0)) return false;
    const long long after = static_cast<long long>(h) - PPos(g, c - 1);
    const long long before = static_cast<long long>(PPos(g, c)) - h;
    return after > 0 && before > 0 && std::llabs(after - before) < kSameWave;
}

// Whether the candidate h of `height` (mm, summed over the leads that carry
// it) taken from an extra wave or a far P wave is a noise excursion: no
// higher than the noise of the group's leads together.  Under noise spread
// over many leads an unconducted atrial wave of a few leads stands no
// higher than that either; an extra wave that stands in step with the P
// waves around it (noise excursions fall anywhere in the T-P stretch) and
// above the noise of the leads that carry it is kept, and so is any wave on
// the lattice of an atrial rhythm whose P waves walk through the RR
// intervals.
bool NoiseCandidate(int g, int c, int32_t h, float height) {
    if (!WithinGroupNoise(g, height)) return false;
    const bool extra = WA().final_stage.GroupExtraWavePosition[g][c] > 0;
    if (OnDissociatedAtrialLattice(g, h)) return false;
    return !(extra && InStepWithPWaves(g, c, h) && height > ExtraWaveLeadsNoise(g, c));
}

// The heights of the humps on the T wave of cycle c - 1 summed over the
// group's leads, signal units.
int16_t HumpHeightSum(int g, int c) {
    WorkArea& wa = WA();
    int16_t sum = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
        sum = ToInt16(sum + wa.points.THumpHeight[LeadOfSlot(g, k)][c - 1]);
    return sum;
}

// Whether the hump on the T wave before cycle c, summed over the group's
// leads, stands no higher than the noise they carry together while the
// cycle keeps a strong P wave of its own at the ECG's PQ: under muscle
// noise a hump raised on the T wave halfway between two conducted P waves
// reads as a blocked P wave at a fixed PQ.
bool NoiseHumpBesideConductedP(int g, int c) {
    WorkArea& wa = WA();
    const float pq = wa.pwave.dpq0;
    const bool conducted = PPos(g, c) > 0 && Weight(g, c) > 3.0f * wa.params.LeadShareFactor && pq > 0.0f &&
                           static_cast<long double>(std::fabs(Pq(g, c) - pq)) <= Extended(0.02);
    return conducted && WithinGroupNoise(g, 0.1f * static_cast<float>(HumpHeightSum(g, c)));
}

// Whether the hump h on the T wave before cycle c, summed over the group's
// leads, stands no higher than the noise they carry together where neither
// the cycle nor the one before has a P wave: with no P wave to stand in
// step with, such a hump is as likely a noise excursion on the T wave (of
// a junctional rhythm, say) as an atrial wave.  Where the PQ varies
// strongly, or the hump lies on the lattice of an atrial rhythm whose P
// waves walk through the RR intervals, the atria beat on their own and the
// hump is kept.
bool NoiseHumpWithoutPWaves(int g, int c, int32_t h) {
    if (WA().migration.MigrationState == kMigrationPqVariesStrongly) return false;
    if (!(c > 1 && PPos(g, c - 1) <= 0 && PPos(g, c) <= 0)) return false;
    if (!WithinGroupNoise(g, 0.1f * static_cast<float>(HumpHeightSum(g, c)))) return false;
    return !OnDissociatedAtrialLattice(g, h);
}

// Whether the candidate h names no blocked wave because the P waves are not
// measured: under muscle noise over the complexes (no fast rhythm of wide
// complexes) where the ECG keeps no PQ, the hump or wave before a long
// cycle is as likely the noise's as the atria's, and no P wave conducted
// at a PQ stands beside it to leave it unconducted.  A wave on the lattice
// of atria that beat on their own is kept: their P waves are measured
// there.
bool WaveBesideUnmeasuredPWaves(int g, int32_t h) {
    const WorkArea& wa = WA();
    return MuscleNoiseOverComplexes() && !FastWideRhythm() && wa.pwave.dpq0 == 0.0f &&
           !OnDissociatedAtrialLattice(g, h);
}

// Whether the long cycle ends at a detection set aside (excluded) under
// muscle noise over the complexes (no fast rhythm of wide complexes): such
// a detection is a noise peak or a complex the noise cut, so the interval
// before it is no pause of the heart measured from beat to beat, and no
// wave in it was left unconducted.
bool PauseClosedByNoisePeak(int g, int c) {
    return MuscleNoiseOverComplexes() && !FastWideRhythm() && WA().cycles.CycleStatus[g][c] == kExcluded;
}

// Mode 0 with a candidate wave h: a wave that came early after the previous
// P wave is a blocked atrial extrasystole, any other Mobitz type II.
void ClassBlockedWave(int g, int c, int32_t h) {
    WorkArea& wa = WA();
    ClearPreExcitationCodes(g, c);
    const int32_t p = PPos(g, c - 1);
    if (p > 0) {
        const long long d = static_cast<long long>(h) - p;
        const int16_t mean_pp = wa.migration.MeanPP;
        if (d < Extended(0.85) * mean_pp && d < mean_pp - 25 &&
            h > static_cast<long long>(wa.points.CycleReference[g][c - 1]) + 60) {
            wa.final_stage.RhythmFlags[kBlockedAtrialExtrasystoles] = 1;
            return;
        }
    }
    wa.final_stage.RhythmFlags[kMobitz2] = 1;
}

// Mode 0 without a candidate: the pause before cycle c is sinoatrial block
// when it is not an ordinary interval beside a normal neighbour and is
// about twice as long as the intervals around it or as the mean.
void CheckSinoatrialBlock(int g, int c) {
    WorkArea& wa = WA();
    const auto& status = wa.cycles.CycleStatus[g];
    if (!(c > 1 && (status[c - 1] == kNormal || status[c - 1] == kExcluded))) return;
    const int n = wa.cycles.CycleCount[g];
    const long double m = wa.beatpass.GroupMeanRrInterval[g];
    const int16_t pause = Rr(g, c - 1);
    bool ordinary = false;
    if (status[c - 1] == kNormal && Rr(g, c - 2) > 0) {
        const int16_t before = Rr(g, c - 2);
        if (before < Extended(1.4) * m && pause < Extended(1.4) * before) ordinary = true;
        if (before < 1.5f * static_cast<float>(m) && pause < 1.5f * before && pause < 375) ordinary = true;
    }
    if (c < n && status[c + 1] == kNormal && Rr(g, c) > 0) {
        const int16_t after = Rr(g, c);
        if (after < Extended(1.4) * m && pause < Extended(1.4) * after) ordinary = true;
    }
    if (ordinary) return;
    const bool last = c == n;
    const int16_t before = Rr(g, c - 2), after = Rr(g, c);
    const bool block =
        (c > 2 && pause > Extended(1.98) * before && status[c - 1] == kNormal) || pause > Extended(1.98) * m ||
        (pause > Extended(1.87) * m && (c <= 2 || pause > Extended(1.85) * before) &&
         (last || pause > Extended(1.77) * after || after > Extended(1.85) * m)) ||
        (pause > Extended(1.85) * m && (c <= 2 || pause > Extended(1.95) * before) &&
         (last || pause > Extended(1.95) * after || after > Extended(1.85) * m));
    if (block) wa.final_stage.RhythmFlags[kSinoauricularBlock] = 1;
}

// Mode 1 with a candidate wave h: counts the cycle unless its own strong P
// wave stands apart from h; a strong hump on the preceding T wave also
// counts as a strong vote.
void CountBlockedWave(int g, int c, int32_t h, int16_t& counter) {
    WorkArea& wa = WA();
    const int32_t p = PPos(g, c);
    const long long d = static_cast<long long>(p) - h;
    if (p > 0 && Weight(g, c) > 3.0f * wa.params.LeadShareFactor && std::llabs(d) > 20 && d < 100) return;
    counter = ToInt16(counter + 1);
    if (HumpHeightSum(g, c) > 5 * wa.params.LeadQuorum2 + 10)
        wa.final_stage.PVoteStrongCount = ToInt16(wa.final_stage.PVoteStrongCount + 1);
}

}  // namespace

// The noise of the leads that carry the cycle's extra wave (mm): those
// whose own extra wave, or hump on the T wave before, lies where the
// group's extra wave lies, as its summed height was taken.  The noise is
// added at the electrodes, and the limb leads share their three: one limb
// electrode's excursion shows in several limb leads at once (II, III and
// aVF share the left leg).  So a limb lead that carries the wave brings
// the noise of all the group's limb leads, and a wave that no chest lead
// carries, which may be one limb electrode's excursion, is held against
// the noise of the whole group.
float ExtraWaveLeadsNoise(int g, int c) {
    const WorkArea& wa = WA();
    const DelineationTables& t = wa.points;
    const int32_t pos = wa.final_stage.GroupExtraWavePosition[g][c];
    float limb = 0.0f, chest = 0.0f;
    bool limb_carries = false, chest_carries = false;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        const float noise = static_cast<float>(wa.noise.NoiseLevel[lead]) / 10.0f;
        const bool carries =
            (t.ExtraWavePosition[lead][c] > 0 &&
             std::llabs(static_cast<long long>(pos) - t.ExtraWavePosition[lead][c]) < kCoincidence) ||
            (c > 1 && t.THumpPosition[lead][c - 1] > 0 &&
             std::llabs(static_cast<long long>(pos) - t.THumpPosition[lead][c - 1]) < kCoincidence);
        if (lead <= kLastLimbLead) {
            limb += noise;
            limb_carries = limb_carries || carries;
        } else if (carries) {
            chest += noise;
            chest_carries = true;
        }
    }
    if (!chest_carries) return GroupNoiseSum(ToInt16(g));
    return (limb_carries ? limb : 0.0f) + chest;
}

void FindBlockedPWave(int16_t group, int16_t cycle, uint8_t mode, int16_t& counter) {
    WorkArea& wa = WA();
    const int g = group, c = cycle;
    const long double m = wa.beatpass.GroupMeanRrInterval[g];
    if (c > 1 && wa.cycles.CycleStatus[g][c - 1] == kExcluded && Rr(g, c - 1) < Extended(0.9) * m) return;
    if (wa.final_stage.RhythmFlags[kFibrillation] != 0 && !PWavesOutvoteFibrillation(g, c)) return;
    // A fast rhythm of wide complexes that keep one interval, on their
    // peaks or, where the complex turns from beat to beat, on their waves:
    // a long RR there is a complex the detection missed, no blocked wave.
    if (FastWideRhythm() && (OneIntervalOnDistinctPeaks() || OneIntervalOnAlignedWaves())) return;

    const bool run_test =
        mode == 0 || (Rr(g, c - 1) > Extended(1.4) * m && wa.migration.MigrationState == kMigrationPqLengthening);
    if (run_test && MobitzOneRun(g, c)) return;

    int32_t h = HumpCandidate(g, c, mode);
    float other_height = 0.0f;
    const bool other = h == 0;
    if (other) h = OtherCandidate(g, c, other_height);

    if (mode == 0) {
        if (h > 0) {
            if (!WaveBesideUnmeasuredPWaves(g, h) && !PauseClosedByNoisePeak(g, c)) ClassBlockedWave(g, c, h);
        } else {
            CheckSinoatrialBlock(g, c);
        }
    } else {
        const int16_t before = counter;
        if (h > 0) {
            const bool noise = other ? NoiseCandidate(g, c, h, other_height)
                                     : NoiseHumpBesideConductedP(g, c) || NoiseHumpWithoutPWaves(g, c, h);
            if (!noise) CountBlockedWave(g, c, h, counter);
        }
        // Under noise that hides it in the single cycles, the P wave left
        // unconducted halfway between two conducted ones, read off the
        // averaged cycles.
        if (counter == before) {
            const int32_t midway = MidwayPWaveBefore(g, c);
            if (midway > 0) CountBlockedWave(g, c, midway, counter);
        }
        // Under noise that hides them in every cycle, the P waves of atria
        // beating on their own at the lattice their averaged P wave holds.
        if (counter == before) {
            const int32_t point = DissociatedLatticePointBefore(g, c);
            if (point > 0) CountBlockedWave(g, c, point, counter);
        }
    }
}

}  // namespace ecg
