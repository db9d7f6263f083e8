// The choice of the characteristic P cycles: which cycles of each lead group
// carry a usable P wave, the PQ and P duration of every group cycle, and
// lead by lead the characteristic P wave and the P values of the lead.
// This file holds the procedure and its first steps: the T-bound P waves,
// the clearing of the results and the cycles in work.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "analysis/analysis_refusal.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/pwave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"

namespace ecg {
namespace {

using Real = long double;

// Cycles of rhythm codes 5 and 7 count for the P energy only after an RR
// longer than this (samples).
constexpr int kLongRr = 200;
// The first cycle's anchor must lie at least this far into the record.
constexpr int32_t kFirstAnchorMin = 60;
// A wave whose start lies this close after the preceding T end, or closer,
// may be bound to the T wave (samples).
constexpr int kTBoundDistance = 30;
// RR intervals that differ by more than this make a pair (samples) ...
constexpr int kTBoundRrChange = 35;
// ... in which the wave keeps its distance to the T end within this.
constexpr int kTBoundAgreement = 20;
// Flutter waves measured between the complexes: their summed typical height
// above this (signal units), at a flutter rate (per minute), at least this
// many of them to a beat.
constexpr int16_t kMeasuredFlutterWaves = 2;
constexpr int16_t kSlowestFlutterRate = 250;
constexpr int16_t kFastestFlutterRate = 350;
constexpr double kFlutterWavesPerBeat = 1.5;
constexpr double kSamplesPerMinute = 60.0 * kAnalysisRate;

// The atrial-wave search measured flutter waves, several to a beat, between
// the complexes.
bool FlutterWavesMeasured() {
    const WorkArea& wa = WA();
    const int16_t rate = wa.atrial.AtrialRate;
    const int16_t mean_rr = wa.cycles.MeanRrInterval;
    return wa.atrial.AtrialAmplitudeSum > kMeasuredFlutterWaves && rate >= kSlowestFlutterRate &&
           rate <= kFastestFlutterRate && mean_rr > 0 &&
           static_cast<double>(rate) * mean_rr >= kFlutterWavesPerBeat * kSamplesPerMinute;
}

// RR admission of a cycle whose previous cycle is excluded: its own RR above
// 0.8 of the mean.
bool RrAboveShareOfMean(int g, int c) {
    const WorkArea& wa = WA();
    return static_cast<Real>(wa.beatpass.CycleRrIntervals[g][c - 1]) >
           Extended(0.8) * static_cast<Real>(wa.cycles.MeanRrInterval);
}

// Distances of the P onset (point 1) and of point 4 of the lead's wave in
// cycle c from the previous cycle's T end.
struct TDistance {
    int32_t onset = 0, point4 = 0;
};
TDistance DistanceFromTEnd(int g, int16_t lead, int c) {
    const WorkArea& wa = WA();
    const int32_t t_end = wa.twave.TEnd[g][c - 1];
    const auto& pts = wa.points.LeadCyclePoints[lead][c];
    return {SubInt32(pts[1], t_end), SubInt32(pts[4], t_end)};
}

// Visits every pair (c, c2) of the lead in which the wave keeps its
// distance to the T end while the RR interval changes.
template <typename Visit>
void ForEachTBoundPair(int g, int16_t lead, Visit visit) {
    const WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[g];
    const auto& status = wa.cycles.CycleStatus[g];
    const auto& rr = wa.beatpass.CycleRrIntervals[g];
    const auto& failed = wa.points.DelineationFailed[lead];
    for (int c = 2; c <= n; ++c) {
        if (status[c] >= kExcludedCycle || failed[c] != 0) continue;
        if (status[c - 1] >= kExcludedCycle && !RrAboveShareOfMean(g, c)) continue;
        const TDistance d = DistanceFromTEnd(g, lead, c);
        if (!(d.onset < kTBoundDistance)) continue;
        if (n < 3) continue;
        for (int c2 = c + 1; c2 <= n; ++c2) {
            if (!(std::abs(rr[c - 1] - rr[c2 - 1]) > kTBoundRrChange)) continue;
            if (status[c2] >= kExcludedCycle || failed[c2] != 0) continue;
            const TDistance e = DistanceFromTEnd(g, lead, c2);
            if (!(e.onset < kTBoundDistance)) continue;
            if (std::llabs(static_cast<long long>(e.onset) - d.onset) < kTBoundAgreement &&
                std::llabs(static_cast<long long>(e.point4) - d.point4) < kTBoundAgreement)
                visit(c, c2);
        }
    }
}

void ClearPFields(int16_t lead, int c) {
    auto& f = WA().points.CycleMeasures[lead][c];
    f[cycle_field::kPPositive] = 0.0f;
    f[cycle_field::kPNegative] = 0.0f;
    f[cycle_field::kP] = 0.0f;
    f[cycle_field::kPq] = 0.0f;
}

// Per-cycle working values of the cycles-in-work step: the number of leads
// that take part, the P energy (sum of their total P amplitudes) and the
// number of leads a cycle needs to count.
struct CycleEnergy {
    CheckedArray<int16_t, 1, kMaxCycles> leads;
    CheckedArray<float, 1, kMaxCycles> energy;
    CheckedArray<int16_t, 1, kMaxCycles> quorum;
};

// Whether the precordial gate lets a lead of the group show the P wave of
// cycle c: V2..V5 only where the P wave stands clear of the expected QT of
// the beat before.
bool LeadOpenForEnergy(int g, int16_t lead, int c) {
    return WA().layout.LayoutLeadCount < 6 || ChestLeadShowsP(g, lead, c);
}

// Whether a lead of the group takes part in the P energy of cycle c: open
// at the precordial gate, and a delineated cycle.
bool LeadCountsForEnergy(int g, int16_t lead, int c) {
    return LeadOpenForEnergy(g, lead, c) && WA().points.DelineationFailed[lead][c] == 0;
}

// The leads cycle c needs to count: LeadQuorum6, but never more than the
// group's leads the gate leaves open (at least one).  Of twelve leads the
// gate closes at most four and eight stay open; of a group of six or seven
// leads that holds V2..V5 it may leave two or three, and a quorum above
// them would refuse every fast or long-PQ rhythm for the layout alone.
int16_t CycleQuorum(int g, int c) {
    const WorkArea& wa = WA();
    int16_t open = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
        if (LeadOpenForEnergy(g, LeadOfSlot(g, k), c)) open = ToInt16(open + 1);
    return std::max<int16_t>(1, std::min(wa.params.LeadQuorum6, open));
}

// Whether cycle c has the leads to count.
bool EnoughLeads(int g, int c, const CycleEnergy& e) {
    const WorkArea& wa = WA();
    return e.leads[c] >= e.quorum[c] || (g == 2 && wa.layout.GroupCount == 2 && e.leads[c] >= 2);
}

// P energy of the group's examined cycles; returns the number of cycles with
// enough leads.  With rhythm_rule, cycles of rhythm codes 5 and 7 need a
// long RR.
int16_t CountEnergy(int g, bool rhythm_rule, CycleEnergy& e) {
    WorkArea& wa = WA();
    e.leads.Fill(0);
    e.energy.Fill(0.0f);
    e.quorum.Fill(0);
    int16_t counted = 0;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        e.quorum[c] = CycleQuorum(g, c);
        if (wa.cycles.CycleStatus[g][c] >= kExcludedCycle || wa.points.CycleReference[g][c] <= 0 ||
            wa.selection.AveragingCandidate[g][c] == 0)
            continue;
        const uint8_t code = wa.beatpass.CycleRhythmCode[g][c];
        if (rhythm_rule && (code == 5 || code == 7) && !(wa.beatpass.CycleRrIntervals[g][c - 1] > kLongRr)) continue;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int16_t l = LeadOfSlot(g, k);
            if (!LeadCountsForEnergy(g, l, c)) continue;
            e.leads[c] = ToInt16(e.leads[c] + 1);
            e.energy[c] += wa.points.CycleMeasures[l][c][cycle_field::kP];
        }
        if (EnoughLeads(g, c, e)) counted = ToInt16(counted + 1);
    }
    return counted;
}

// A cycle that counts for the mean P energy.
bool CountedCycle(int g, int c, const CycleEnergy& e) {
    const WorkArea& wa = WA();
    if (wa.cycles.CycleStatus[g][c] == kExcludedCycle) return false;
    return EnoughLeads(g, c, e);
}

// The one cycle whose P energy stands 1.25 times above every other counted
// cycle's (groups of more than 8 cycles), 0 when there is none.
int DominantCycle(int g, const CycleEnergy& e) {
    const int n = WA().cycles.CycleCount[g];
    if (n <= 8) return 0;
    int m = 0;
    float e_max = 0.0f;
    for (int c = 1; c <= n; ++c)
        if (CountedCycle(g, c, e) && e.energy[c] > e_max) {
            m = c;
            e_max = e.energy[c];
        }
    for (int c = 1; c <= n; ++c)
        if (c != m && CountedCycle(g, c, e) &&
            static_cast<Real>(e.energy[c]) > Extended(0.8) * static_cast<Real>(e_max))
            return 0;
    return m;
}

// RR admission of a cycle to the P analysis.
bool RrAdmitted(int g, int c) {
    const WorkArea& wa = WA();
    if (c == 1) return wa.beatpass.FusedQrsOnset[g][1] > 50;
    return wa.cycles.CycleStatus[g][c - 1] < kExcludedCycle || wa.beatpass.CycleRrIntervals[g][c - 1] > kLongRr ||
           RrAboveShareOfMean(g, c);
}

// Puts in work the eligible cycles whose energy passes the threshold;
// returns how many are marked (earlier marks stay).
int16_t MarkCyclesInWork(int g, const CycleEnergy& e, Real threshold) {
    WorkArea& wa = WA();
    int16_t count = 0;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        if (wa.cycles.CycleStatus[g][c] == kExcludedCycle || !(e.leads[c] > wa.params.LeadQuorum2) ||
            !RrAdmitted(g, c))
            continue;
        if (static_cast<Real>(e.energy[c]) > threshold) {
            wa.pwave.CycleInWork[g][c] = 1;
            count = ToInt16(count + 1);
        }
    }
    return count;
}

void Refuse(int16_t group) {
    ConclWriteLn(ONEECG, Phrase(kPhraseFewNormalComplexes));
    RefuseAnalysis(RefusalCheck::kNoPWaveCycles, group);
}

}  // namespace

double NoiseAllowance(int16_t lead) { return static_cast<double>(WA().noise.NoiseLevel[lead]) / 20.0; }

float ReducedPAmplitude(float p, double noise, uint8_t shape_code) {
    float a = static_cast<float>(static_cast<double>(p) - noise);
    if (shape_code == 2) a = static_cast<float>(static_cast<Real>(a) - Extended(0.3));
    if (shape_code == 3) a = static_cast<float>(static_cast<Real>(a) - Extended(0.7));
    return a;
}

bool ChestLeadShowsP(int g, int16_t lead, int c) {
    const WorkArea& wa = WA();
    if (wa.layout.ChannelsPerGroup < 6 || lead < 8 || lead > 11) return true;
    if (c <= 1) return false;
    const float onset = wa.points.CycleMeasures[lead][c][cycle_field::kPq] * 250.0f;
    return onset < static_cast<float>(wa.beatpass.CycleRrIntervals[g][c - 1] - wa.qtnorms.ExpectedQtSamples - 60);
}

void RemoveTBoundPWaves() {
    WorkArea& wa = WA();
    if (wa.beatresults.RrIrregular == 0) return;
    const float limit = 5.0f * wa.time.RecordLengthFactor;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        if (wa.cycles.CycleCount[g] < 2) continue;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int16_t l = LeadOfSlot(g, k);
            int pairs = 0;
            ForEachTBoundPair(g, l, [&](int, int) { ++pairs; });
            if (!(static_cast<float>(pairs) > limit)) continue;
            ForEachTBoundPair(g, l, [&](int c, int c2) {
                ClearPFields(l, c);
                ClearPFields(l, c2);
            });
        }
    }
}

void ClearPWaveResults() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    pw.CharacteristicP = 0.0f;
    pw.NarrowPDuration = 0.0f;
    pw.dpq0 = 0.0f;
    wa.migration.MeanPP = 0;
    wa.migration.MinPP = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        pw.CyclePq[g].Fill(0.0f);
        pw.PWaveWeight[g].Fill(0.0f);
        pw.CyclePDuration[g].Fill(0.0f);
        pw.CyclePSimilarity[g].Fill(0.0f);
        pw.CyclePFromHump[g].Fill(0);
        wa.migration.PPInterval[g].Fill(0);
        wa.migration.PPosition[g].Fill(0);
    }
    pw.Ap1.Fill(0.0f);
    pw.Ap2.Fill(0.0f);
    pw.PSlopeAngle.Fill(0.0f);
    pw.CharCycleCount.Fill(0);
    pw.LeadPq.Fill(0.0f);
    pw.Ap1_har.Fill(0.0f);
    pw.Ap2_har.Fill(0.0f);
    pw.PQ_har.Fill(0.0f);
    pw.CharPFlag.Fill(0.0f);
    pw.wes_har.Fill(0.0f);
}

bool SelectCyclesInWork() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    const float minimum = 5.0f * wa.time.RecordLengthFactor;
    CycleEnergy e;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        pw.CycleInWork[g].Fill(0);
        // The first cycle too close to the start of the record loses its
        // anchor for every later stage.
        if (wa.points.CycleReference[g][1] < kFirstAnchorMin) wa.points.CycleReference[g][1] = 0;

        int16_t counted = CountEnergy(g, true, e);
        if (static_cast<float>(counted) < minimum) counted = CountEnergy(g, false, e);
        pw.SelectedCycleCount[g] = counted;
        if (counted == 0 || (counted == 1 && wa.run.PacemakerMode == 0 && wa.selection.CycleDeviationClass == 0)) {
            // A fast rhythm of wide complexes, or a flutter whose waves
            // were measured between the complexes or whose sawtooth the
            // stretch between them shows (tall waves among which the search
            // may find none), leaves no P wave to search: the group keeps
            // no cycle in work.
            if (FastWideRhythm() || FlutterWavesMeasured() || wa.atrial.SawtoothBetweenWideComplexes != 0) {
                pw.SelectedCycleCount[g] = 0;
                continue;
            }
            Refuse(static_cast<int16_t>(g));
            return false;
        }

        const int dominant = DominantCycle(g, e);
        pw.En_0 = 0.0f;
        if (counted > 1) {
            float sum = 0.0f;
            for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
                if (c != dominant && CountedCycle(g, c, e)) sum += e.energy[c];
            pw.En_0 = sum / static_cast<float>(dominant == 0 ? counted : counted - 1);
        }

        const Real en0 = pw.En_0;
        int16_t in_work = MarkCyclesInWork(g, e, Extended(0.7) * en0);
        if (static_cast<float>(in_work) < minimum)
            in_work = MarkCyclesInWork(g, e, static_cast<Real>(0.5f * pw.En_0));
        if (static_cast<float>(in_work) < minimum)
            in_work = MarkCyclesInWork(g, e, static_cast<Real>(0.25f * pw.En_0));
        pw.SelectedCycleCount[g] = in_work;
    }
    return true;
}

void SelectCharacteristicPCycles() {
    RemoveTBoundPWaves();
    ClearPWaveResults();
    if (!SelectCyclesInWork()) return;
    ComputeCyclePqAndPDuration();  // computes the P-wave weights too
    TestMergedWidePWaves();
    AveragePqOfSimilarCycles();
    RaiseWeightsNearPq();
    ChooseCharacteristicCyclePairs();
    SetLeadPValues();
}

}  // namespace ecg
