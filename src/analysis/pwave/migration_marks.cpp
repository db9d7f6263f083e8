// Pacemaker migration, per lead group after the classes of its leads: the
// vote of the leads whose P wave stays stable (Amig, Amig2), the deviation
// weight and amplitude weight of every cycle with its migration mark, the
// highest mark of the normal cycles and the marks of ectopic cycles, and the
// PQ change of the ECG (MigrationState: 1 the PQ varies, 2 it lengthens over
// three consecutive cycles, 3 it varies strongly).
//
// Marks: 3, 2, 1 migration evidence of decreasing strength, 0 none, -1
// some leads deviate and the cycle's deviation weight is noticeable, but no
// rule for a mark holds.  While the lead pass runs, MigrationMark holds the
// count of strongly deviating leads of the cycle; the mark replaces it.
//
// Amig, Amig2 and MigrationMarkMax collect over the groups; a PQ change
// found in one group stops the variability test in the later ones.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/pwave/atrial_lattice.h"
#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/migration_steps.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;

namespace {

using Real = long double;

constexpr int16_t kFirstLateChestLead = 9, kLastLateChestLead = 11;  // V3..V5
constexpr int kChestRuleChannels = 6;
constexpr int16_t kLastLimbLead = 6;                                  // aVF
constexpr int kFewCycles = 11;  // a group with fewer cycles tolerates fewer deviating ones

float Cm(int16_t lead, int c, int field) { return WA().points.CycleMeasures[lead][c][field]; }
float Row(int16_t lead, int field) { return WA().meas.Measurements.Values[lead][field]; }

int32_t Rrp(int g, int c) { return WA().beatpass.CycleRrIntervals[g][c - 1]; }

// A cycle that follows its predecessor closely enough for a regular rhythm.
bool RegularEnough(int g, int c) {
    const long double mean = WA().cycles.MeanRrInterval;
    const int32_t rr = Rrp(g, c);
    return rr > Extended(0.8) * mean || (rr > Extended(0.6) * mean && rr > 180);
}

// An early cycle after an abnormal one.
bool EarlyAfterAbnormal(int g, int c) {
    const WorkArea& wa = WA();
    return wa.cycles.CycleStatus[g][c - 1] != kStatusNormal &&
           Rrp(g, c) <= Extended(0.8) * static_cast<long double>(wa.cycles.MeanRrInterval);
}

int MigrationClassOf(int16_t lead, int c) { return WA().migration.MigrationClass[lead][c]; }

// Whether the lead's P wave counts as deviating in the stability vote.
bool DeviatesInVote(int16_t lead, int c) {
    const int cls = MigrationClassOf(lead, c);
    if (IsDeviationClass(cls)) return true;
    const float p1 = Cm(lead, c, cycle_field::kPPositive), pql = Cm(lead, c, cycle_field::kPq);
    return p1 < Extended(0.3) || (p1 <= Extended(0.4) && pql == 0.0f) ||
           (pql > 0.0f && std::fabs(pql - Row(lead, lead_field::kPq)) > Extended(0.04));
}

bool StrongPCycle(int g, int c) {
    const WorkArea& wa = WA();
    return wa.cycles.CycleStatus[g][c] < 2 && wa.pwave.PWaveWeight[g][c] > 3.0f * wa.params.LeadShareFactor;
}

// A wave taken for a cycle's P wave this close to halfway between two P
// waves conducted at the averaged PQ stands where 2:1 conduction leaves
// its unconducted P wave, samples (0.08 s).
constexpr Real kMidwayReach = 20.0;

// Whether the cycle's P wave was taken, under noise, from an earlier wave
// that stands halfway between the P wave conducted at the averaged PQ
// `d0` (s) and the one conducted to the cycle before: the P wave that 2:1
// conduction leaves unconducted, where the noise flattened the conducted
// one.  Its distance to the QRS is no PQ.
bool UnconductedMidwayWave(int g, int c, float d0) {
    const WorkArea& wa = WA();
    if (!(c > 1 && wa.pwave.CyclePFromHump[g][c] == kPFromEarlierWave && GroupNoiseSum(ToInt16(g)) > 0.0f))
        return false;
    const Real before = Extended(250.0) * (static_cast<Real>(wa.pwave.CyclePq[g][c]) - static_cast<Real>(d0));
    return std::fabs(before - static_cast<Real>(Rrp(g, c)) / 2.0) <= kMidwayReach;
}

// A PQ this close to the cycle's places a lead's P wave with it, s.
constexpr double kPlacingPqDistance = 0.02;

// Whether most of the group's leads carry broadband noise between the beats.
bool NoisyGroup(int g) {
    const WorkArea& wa = WA();
    int noisy = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
        if (wa.noise.NoiseLevel[LeadOfSlot(g, k)] >= kBroadbandNoiseLevel) ++noisy;
    return 2 * noisy > wa.layout.ChannelsPerGroup;
}

// Under muscle noise the P weight of a single cycle stays below the strong
// bound even where its P wave is plain: each lead's P has lost its own
// interbeat swing, the weight takes the lead's noise allowance off again,
// and small chest-lead P waves drop out.  What the noise does not do is
// place the P wave at one PQ in many leads at once: the cycle shows its P
// wave when enough leads find it within 0.02 s of the cycle's PQ, limb and
// chest leads both (the limb leads share their three electrodes, so that
// one electrode's excursion shows in several of them; the chest electrodes
// carry noise of their own), and their P waves stand higher together than
// the noise those leads carry.
bool PlacedUnderNoise(int g, int c) {
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    if (wa.cycles.CycleStatus[g][c] >= 2 || pw.CyclePFromHump[g][c] == kPFromEarlierWave) return false;
    int leads = 0;
    bool limb = false, chest = false;
    float height = 0.0f, noise = 0.0f;  // mm
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t l = LeadOfSlot(g, k);
        if (l == kLeadAVR || wa.points.DelineationFailed[l][c] != kDelineated) continue;
        const float pq = Cm(l, c, cycle_field::kPq), p = Cm(l, c, cycle_field::kP);
        if (!(static_cast<long double>(pq) > Extended(0.05)) || !(p > 0.0f) ||
            !(static_cast<Real>(std::fabs(pq - pw.CyclePq[g][c])) <= Extended(kPlacingPqDistance)))
            continue;
        ++leads;
        height += p;
        noise += static_cast<float>(wa.noise.NoiseLevel[l]) / 10.0f;
        (l <= kLastLimbLead ? limb : chest) = true;
    }
    return leads >= wa.params.LeadQuorum5 && limb && chest && height > noise;
}

}  // namespace

int16_t MigrationMarkOf(int k, float m, float s) {
    const WorkArea& wa = WA();
    const AnalysisParameters& p = wa.params;
    const float e = wa.final_stage.P_energ;
    const int q1 = p.LeadQuorum1, q2 = p.LeadQuorum2, q4 = p.LeadQuorum4, q5 = p.LeadQuorum5;
    const Real mx = m;
    if (k > 0 && mx > e / Extended(1.2) && m > 5.0f * s && m > static_cast<float>(q2 + q1) + s + 1.0f && k > q4)
        return 3;
    if (k > 0 && m > q4 && m > 2.0f && m > e / 5.0f && mx > Extended(0.7) * s) return 2;
    if (k > 0 && mx > Extended(0.87) * q4 && m > 2.0f && m > e / 3.0f && m > 3.0f * s) return 2;
    if (k > 1 && (m > e / 2.5f || m > q4) && m > 2.0f && mx > Extended(0.1) * q5 + s) return 2;
    if (k > 0 && mx > Extended(0.7) + s && m > 2.5f * s && mx > Extended(0.4) + Extended(0.4) * q5) return 1;
    if (k > 0 && (mx > Extended(0.4) + s || mx > Extended(1.2) * s) && mx > Extended(0.42) * q5) return 1;
    if (k > q2) {
        const Real upper = static_cast<Real>(s) - Extended(0.4);
        if (mx > upper && mx > Extended(0.6) + Extended(0.4) * q5) return 1;
        const Real lower = static_cast<Real>(s - 0.5f) - Extended(0.2) * q1;
        if (lower < mx && mx <= upper && mx > Extended(0.8) + static_cast<Real>(0.5f * static_cast<float>(q5)))
            return 1;
    }
    if (k > 0 && m > e / 6.0f && (mx > Extended(0.2) + s || m > static_cast<float>(q2) + 0.5f)) return -1;
    return 0;
}

bool MigrationChestLeadTakesPart(int g, int16_t lead, int c) {
    const WorkArea& wa = WA();
    if (!(wa.layout.ChannelsPerGroup >= kChestRuleChannels && lead >= kFirstLateChestLead &&
          lead <= kLastLateChestLead))
        return true;
    const float bound = static_cast<float>(Rrp(g, c)) - static_cast<float>(wa.qtnorms.ExpectedQtSamples) - 60.0f;
    return wa.pwave.CyclePq[g][c] * 250.0f < bound && Cm(lead, c, cycle_field::kPq) * 250.0f < bound;
}

void VoteStableLeads(int g) {
    WorkArea& wa = WA();
    PacemakerMigration& mig = wa.migration;
    const PWaveState& pw = wa.pwave;
    const float f = wa.time.RecordLengthFactor;
    const int n = wa.cycles.CycleCount[g];
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t l = LeadOfSlot(g, k);
        if (!(Row(l, lead_field::kPPositive) > Extended(0.4) && pw.CharCycleCount[l] >= 0.5 * pw.SelectedCycleCount[g]))
            continue;
        int bad = 0, small = 0;
        for (int c = 2; c <= n; ++c) {
            if (wa.cycles.CycleStatus[g][c] != kStatusNormal || wa.points.DelineationFailed[l][c] != kDelineated ||
                !RegularEnough(g, c) || !MigrationChestLeadTakesPart(g, l, c) || EarlyAfterAbnormal(g, c))
                continue;
            if (DeviatesInVote(l, c)) ++bad;
            if (Cm(l, c, cycle_field::kPPositive) < Extended(0.6)) ++small;
        }
        const bool unstable = bad > 2.0f * f || (bad > f && n < kFewCycles) ||
                              (bad > 0 && pw.CharCycleCount[l] < pw.SelectedCycleCount[g]);
        if (unstable) continue;
        mig.Amig = ToByte(mig.Amig + 1);
        if (small < 2.0f * f && Row(l, lead_field::kP) >= Extended(1.2)) mig.Amig2 = ToByte(mig.Amig2 + 1);
    }
}

void MarkMigrationCycles(int g) {
    WorkArea& wa = WA();
    PacemakerMigration& mig = wa.migration;
    const PWaveState& pw = wa.pwave;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        if (wa.cycles.CycleStatus[g][c] == kExcludedCycle) continue;
        float& m = mig.MigrationMeasure[g][c];
        float& s = mig.MigrationFieldSum[g][c];
        int16_t& count = mig.MigrationMark[g][c];
        const float cpq = pw.CyclePq[g][c];
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int16_t l = LeadOfSlot(g, k);
            int32_t& cls = mig.MigrationClass[l][c];
            if (!MigrationChestLeadTakesPart(g, l, c) || wa.points.DelineationFailed[l][c] != kDelineated ||
                cls == kMigrationPqDeparts)
                continue;
            const float p1 = Cm(l, c, cycle_field::kPPositive), p2 = Cm(l, c, cycle_field::kPNegative);
            const float r1 = Row(l, lead_field::kPPositive), r2 = Row(l, lead_field::kPNegative);
            const double allowance = (2.0 * wa.noise.NoiseLevel[l]) / 10.0;
            if (IsDeviationClass(cls)) {
                const float own = std::fabs(p1 - pw.Ap1_har[l]) + std::fabs(p2 - pw.Ap2_har[l]);
                const float row = std::fabs(p1 - r1) + std::fabs(p2 - r2);
                const float w = static_cast<float>(std::max(own, row) - allowance);
                if (w <= 0.0f) {
                    cls = kMigrationUnusable;
                    continue;
                }
                m += w;
                if (w > Extended(0.5)) count = ToInt16(count + 1);
            } else {
                const float pql = Cm(l, c, cycle_field::kPq);
                if (!(Cm(l, c, cycle_field::kP) > Extended(0.4) && pql > 0.0f && cpq > 0.0f &&
                      std::fabs(pql - cpq) * 10.0f < Extended(0.4)))
                    continue;
                s += std::min(p1, r1) + std::min(p2, r2);
                const float w = static_cast<float>((std::fabs(p1 - r1) + std::fabs(p2 - r2)) - allowance);
                if (w > 0.0f) m += w;
            }
        }
        count = MigrationMarkOf(count, m, s);
    }
}

void MarkHighestAndEctopicCycles(int g) {
    WorkArea& wa = WA();
    PacemakerMigration& mig = wa.migration;
    const int n = wa.cycles.CycleCount[g];
    for (int c = 2; c <= n; ++c) {
        if (wa.cycles.CycleStatus[g][c] != kStatusNormal || EarlyAfterAbnormal(g, c)) continue;
        if (mig.MigrationMark[g][c] > mig.MigrationMarkMax) mig.MigrationMarkMax = ToByte(mig.MigrationMark[g][c]);
    }
    const float e = wa.final_stage.P_energ;
    const int q1 = wa.params.LeadQuorum1, q2 = wa.params.LeadQuorum2;
    for (int c = 1; c <= n; ++c) {
        if (!(wa.cycles.CycleStatus[g][c] > kExcludedCycle)) continue;
        const float m = mig.MigrationMeasure[g][c], s = mig.MigrationFieldSum[g][c];
        int16_t& mark = mig.MigrationMark[g][c];
        const bool weighty = m > s + 0.5f ||
                             (m > Extended(0.6) * q2 + Extended(0.6) + s && s < static_cast<float>(q1) + 0.5f);
        const bool keep = m > e / 3.0f && mark > 1 && weighty;
        mark = keep ? 1 : 0;
    }
}

namespace {

// Whether the PQ of cycles c, c + 1, c + 2 lengthens: by more than 0.04 s
// at one step and at all at the other, from above 0.2 s on the middle
// cycle, by 0.07 to 0.4 s in all.
bool PqStepsLengthen(int g, int c) {
    const PWaveState& pw = WA().pwave;
    const float q0 = pw.CyclePq[g][c], q1 = pw.CyclePq[g][c + 1], q2 = pw.CyclePq[g][c + 2];
    if (!(q1 > Extended(0.2))) return false;
    const float d1 = q1 - q0, d2 = q2 - q1, total = q2 - q0;
    const bool steps =
        (d1 > Extended(0.04) && d2 > Extended(0.003)) || (d1 > Extended(0.003) && d2 > Extended(0.04));
    return steps && Extended(0.07) < total && total < Extended(0.4);
}

// An interval this many times the one before it is the pause a dropped
// beat leaves.
constexpr Real kDroppedBeatPause = 1.4;

// Whether cycle k of group g, a normal one, holds a P wave of its own (none
// taken from an earlier wave), of some weight, at a PQ.
bool OwnPWaveAtPq(int g, int k) {
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    return wa.cycles.CycleStatus[g][k] < 2 && pw.PWaveWeight[g][k] > 0.0f && pw.CyclePq[g][k] > 0.0f &&
           pw.CyclePFromHump[g][k] != kPFromEarlierWave;
}

// Under broadband noise the P wave of each single cycle loses the noise
// allowance of every lead that carries it, and the P waves of a
// lengthening PQ, the latest ones close to the T wave before them, stand
// below the strong weight even where every lead still places them at
// their PQ.  A group of conducted beats is then read by its own course: in
// cycles c, c + 1, c + 2, each with a P wave of its own (none taken from an
// earlier wave) that some lead shows at the cycle's PQ, the PQ lengthens;
// the interval after the group is a pause; and after the pause the PQ of
// the next cycle, where that cycle's P wave is its own too, is short again.
// A P wave the noise moves keeps no such course over a group closed by a
// pause, and a regular rhythm has no pause.
bool WeakPGroupLengthens(int g, int c) {
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    auto placed = [g](int k) { return OwnPWaveAtPq(g, k); };
    if (!(placed(c) && placed(c + 1) && placed(c + 2) && PqStepsLengthen(g, c))) return false;
    const BeatPassTables& b = wa.beatpass;
    return b.CycleRrIntervals[g][c + 2] > kDroppedBeatPause * b.CycleRrIntervals[g][c + 1] &&
           (!placed(c + 3) ||
            static_cast<Real>(pw.CyclePq[g][c + 3]) < static_cast<Real>(pw.CyclePq[g][c + 2]) - Extended(0.07));
}

// The interval after a pair of conducted beats is this many times the one
// within it where the beat after the pair is dropped.
constexpr Real kPairPause = 1.2;

// The P-P interval across a dropped beat lies within this share of twice
// the P-P interval before it.
constexpr Real kDroppedPTolerance = 0.1;

// A block that conducts two beats of every three P waves has no three
// cycles in a row whose PQ lengthens.  Its course is read from the pair of
// cycles c, c + 1: each with a P wave of its own (none taken from an
// earlier wave), the second PQ above 0.2 s and longer than the first by
// 0.07 to 0.4 s; the interval after the pair longer than the one within
// it; the P wave of cycle c + 2 two P-P intervals after that of cycle
// c + 1, on the atrial lattice of the pair (the P wave between them
// blocked); and the PQ of cycle c + 2 short again.  Ventricles beating on
// their own keep no pause after a lengthening PQ, nor their atria a P wave
// dropped on the lattice before it.
bool PairLengthensBeforeDroppedBeat(int g, int c) {
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    auto placed = [&](int k) { return OwnPWaveAtPq(g, k) && wa.migration.PPosition[g][k] > 0; };
    if (!(placed(c) && placed(c + 1) && placed(c + 2))) return false;
    const Real q0 = pw.CyclePq[g][c], q1 = pw.CyclePq[g][c + 1], q2 = pw.CyclePq[g][c + 2];
    const Real rise = q1 - q0;
    if (!(q1 > Extended(0.2) && Extended(0.07) < rise && rise < Extended(0.4) && q2 < q1 - Extended(0.07)))
        return false;
    const BeatPassTables& b = wa.beatpass;
    if (!(b.CycleRrIntervals[g][c + 1] > kPairPause * b.CycleRrIntervals[g][c])) return false;
    const Real pp = static_cast<Real>(wa.migration.PPosition[g][c + 1] - wa.migration.PPosition[g][c]);
    const Real across = static_cast<Real>(wa.migration.PPosition[g][c + 2] - wa.migration.PPosition[g][c + 1]);
    return pp > 0 && std::fabs(across - 2 * pp) < kDroppedPTolerance * 2 * pp;
}

// Whether pairs of that course close two groups of beats or more.
bool PairsLengthenBeforeDroppedBeats(int g) {
    int pairs = 0;
    for (int c = 1; c <= WA().cycles.CycleCount[g] - 2; ++c)
        if (PairLengthensBeforeDroppedBeat(g, c)) ++pairs;
    return pairs >= 2;
}

}  // namespace

bool PqLengthensOverWeakPWaves(int g) {
    if (!(GroupNoiseSum(ToInt16(g)) > 0.0f)) return false;
    for (int c = 1; c <= WA().cycles.CycleCount[g] - 3; ++c)
        if (WeakPGroupLengthens(g, c)) return true;
    return false;
}

void FindLengtheningPq(int g) {
    WorkArea& wa = WA();
    PacemakerMigration& mig = wa.migration;
    const PWaveState& pw = wa.pwave;
    // A cycle whose P wave the noise raised in the T-P stretch, no higher
    // than the noise of the group's leads, has no PQ of its own: a run of
    // such cycles is no lengthening conduction.
    auto own_p = [&](int c) { return StrongPCycle(g, c) && !EarlierWaveWithinNoise(g, c); };
    const bool weak_course = PqLengthensOverWeakPWaves(g);
    const bool pair_course = PairsLengthenBeforeDroppedBeats(g);
    for (int c = 1; c <= wa.cycles.CycleCount[g] - 2; ++c) {
        if (mig.MigrationState == kPqLengthens) return;
        const bool strong_run = own_p(c) && own_p(c + 1) && own_p(c + 2) && PqStepsLengthen(g, c);
        if (!strong_run && !(weak_course && c <= wa.cycles.CycleCount[g] - 3 && WeakPGroupLengthens(g, c)) &&
            !(pair_course && PairLengthensBeforeDroppedBeat(g, c)))
            continue;
        const float q0 = pw.CyclePq[g][c];
        mig.MigrationState = kPqLengthens;
        auto& row0 = wa.meas.Measurements.Values[0];
        row0[ecg_field::kSmallestPq] = pw.SmallestCyclePq;
        row0[ecg_field::kLargestPq] = pw.LargestCyclePq;
        if (pw.SmallestCyclePq <= q0 && q0 <= pw.LargestCyclePq) row0[ecg_field::kPq] = q0;
    }
}

void FindVaryingPq(int g) {
    WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    const float d0 = pw.dpq0;
    // An averaged PQ too long to lead a complex, 0.4 s or more, or one that
    // few of the cycles' own P waves stand at, settles no conduction: where
    // the cycles' P waves keep the lattice of atria that beat on their own,
    // they walk through the RR intervals.
    if (d0 > 0.0f && UnsettledAveragedPq(g) && FindAtrialLattice(g).dissociated) {
        wa.migration.MigrationState = kPqVariesStrongly;
        return;
    }
    // Under muscle noise over the complexes the P wave of a single cycle is
    // in some cycles a noise excursion anywhere in the T-P stretch: where
    // the averaged cycle keeps a P wave at one PQ, the spread of the cycles'
    // PQ is the noise's, no change of the AV conduction.
    if (d0 > 0.0f && MuscleNoiseOverComplexes()) return;
    int small = 0, mid = 0, big = 0;
    auto count = [&](float d) {
        if (d < Extended(0.022)) ++small;
        if (d > Extended(0.1)) ++big;
        if (Extended(0.04) < d && d <= Extended(0.1)) ++mid;
    };
    const int n = wa.cycles.CycleCount[g];
    if (d0 > 0.0f) {
        // Where no strong cycle keeps a P wave of its own, only waves taken
        // before the QRS in place of the P waves the noise flattened, the
        // P waves are not measured: their spread says nothing of the AV
        // conduction.
        bool own = false;
        for (int c = 1; c <= n; ++c)
            if (StrongPCycle(g, c) && pw.CyclePFromHump[g][c] != kPFromEarlierWave) own = true;
        if (!own && GroupNoiseSum(ToInt16(g)) > 0.0f) return;
        // Below that gate the noise may still raise a wave in the T-P
        // stretch over a cycle's P wave that it has flattened: where the
        // averaged PQ is measured, such a wave no higher than the noise
        // counts for no PQ of its own; nor does a wave that stands where
        // 2:1 conduction leaves its unconducted P wave.
        for (int c = 1; c <= n; ++c)
            if (StrongPCycle(g, c) && !EarlierWaveWithinNoise(g, c) && !UnconductedMidwayWave(g, c, d0))
                count(std::fabs(pw.CyclePq[g][c] - d0));
    } else {
        // Where the atrial lattice is looked for, a wave the noise raised
        // in the T-P stretch, no higher than the noise of the group's
        // leads, only proposes lattice points to the averaged P wave: such
        // waves of neighbouring cycles stand anywhere before their QRS, and
        // their spread alone is no walk of atrial waves through the RR
        // intervals.
        const bool noisy = NoisyGroup(g);
        const bool lattice = AtrialLatticeSearched(g);
        auto shows_p = [&](int c) {
            return (StrongPCycle(g, c) && !(lattice && EarlierWaveWithinNoise(g, c))) ||
                   (noisy && PlacedUnderNoise(g, c));
        };
        for (int c = 2; c <= n; ++c)
            if (shows_p(c) && shows_p(c - 1)) count(std::fabs(pw.CyclePq[g][c] - pw.CyclePq[g][c - 1]));
    }
    const float f = wa.time.RecordLengthFactor;
    if (big > f && big >= small)
        wa.migration.MigrationState = kPqVariesStrongly;
    else if (mid + big >= 3.0f * f)
        wa.migration.MigrationState = kPqVaries;
    // Under muscle noise over a slow regular rhythm whose averaged cycle
    // keeps no P wave at one PQ, the cycles' own P waves may each stand
    // within the noise and still keep one atrial interval that walks
    // through the RR intervals: the atria beat on their own.
    if (d0 == 0.0f && wa.migration.MigrationState != kPqVariesStrongly && FindAtrialLattice(g).dissociated)
        wa.migration.MigrationState = kPqVariesStrongly;
}

}  // namespace ecg
