// The characteristic P of every lead and the lead's P values.
//
// ChooseCharacteristicCyclePairs scores, in each lead group, every ordered
// pair of candidate cycles (in work, within the first 10 s, with a PQ and a
// weight): lead by lead, how well the two P waves agree with each other (the
// amplitude similarity of both phases, scaled by the PQ factor of the leads'
// PQ against the cycles' PQ and against each other), and how well the other
// cycles' P waves agree with the pair's mean; the sum is scaled down by the
// distance of the two cycle PQ values and multiplied by both cycle weights.
// The best pair gives each lead its similarity wes_har and, where that is
// above 0.1, its characteristic P phases and PQ.
//
// SetLeadPValues marks the cycles whose P wave matches the lead's
// characteristic P and averages their P values into the lead's values and
// its row of Measurements; a lead with too few such cycles takes plain
// averages of its P phases.  Last, the phase classification of the lead.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/measurement/measurement_operations.h"
#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;

namespace {

using Real = long double;

// Candidates for the characteristic pair lie within the first 10 s.
constexpr int32_t kCandidateRegion = 2500;
// Per-lead code 7 value of a P wave of the P-wave stage's code 5.
constexpr uint8_t kPStageCode5 = 5;
// Plain averages take P phases below this (mm) and drop means below 0.151.
constexpr float kPlainPhaseLimit = 4.0f;

bool PairCandidate(int g, int c) {
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    return pw.CycleInWork[g][c] > 0 && wa.points.CycleReference[g][c] < kCandidateRegion &&
           pw.CyclePq[g][c] > 0.0f && pw.PWaveWeight[g][c] > 0.0f;
}

// A lead has data in a cycle when it is delineated there with a PQ.
bool HasPData(int16_t lead, int c) {
    const DelineationTables& t = WA().points;
    return t.DelineationFailed[lead][c] == 0 && t.CycleMeasures[lead][c][cycle_field::kPq] > 0.0f;
}

// Lead similarity and pair means of one lead in the pair being scored.
struct LeadPair {
    bool data = false;
    float s = 0.0f;
    float m1 = 0.0f, m2 = 0.0f, mq = 0.0f;
};

float PairScore(int g, int c, int c2, CheckedArray<LeadPair, 1, 12>& leads) {
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    const DelineationTables& t = wa.points;
    const int cpg = wa.layout.ChannelsPerGroup;
    float score = 0.0f;
    for (int k = 1; k <= cpg; ++k) {
        const int16_t l = LeadOfSlot(g, k);
        LeadPair& lp = leads[k];
        lp = LeadPair{};
        if (!HasPData(l, c) || !HasPData(l, c2)) continue;
        lp.data = true;
        const auto& a = t.CycleMeasures[l][c];
        const auto& b = t.CycleMeasures[l][c2];
        const float s1 = AmplitudeSimilarity(a[cycle_field::kPPositive], b[cycle_field::kPPositive]);
        const float s2 = AmplitudeSimilarity(a[cycle_field::kPNegative], b[cycle_field::kPNegative]);
        lp.s = s2 > s1 ? s2 : s1;
        float sum = s1 + s2;
        if (sum < 0.0f) sum = 0.0f;
        lp.m1 = (a[cycle_field::kPPositive] + b[cycle_field::kPPositive]) / 2.0f;
        lp.m2 = (a[cycle_field::kPNegative] + b[cycle_field::kPNegative]) / 2.0f;
        lp.mq = (a[cycle_field::kPq] + b[cycle_field::kPq]) / 2.0f;
        const float own =
            std::fabs(a[cycle_field::kPq] - pw.CyclePq[g][c]) + std::fabs(b[cycle_field::kPq] - pw.CyclePq[g][c2]);
        sum = ApplyPqFactor(sum, own);
        lp.s = ApplyPqFactor(lp.s, own);
        sum = ApplyPqFactor(sum, std::fabs(a[cycle_field::kPq] - b[cycle_field::kPq]));
        score += sum;
    }

    const int16_t last_lead = LeadOfSlot(g, cpg);
    for (int c3 = 1; c3 <= wa.cycles.CycleCount[g]; ++c3) {
        if (c3 == c || c3 == c2 || pw.CycleInWork[g][c3] <= 0 || t.CycleReference[g][c3] >= kCandidateRegion ||
            t.DelineationFailed[last_lead][c3] != 0)
            continue;
        for (int k = 1; k <= cpg; ++k) {
            const int16_t l = LeadOfSlot(g, k);
            const LeadPair& lp = leads[k];
            if (!lp.data || !HasPData(l, c3)) continue;
            const auto& f = t.CycleMeasures[l][c3];
            float sum = AmplitudeSimilarity(f[cycle_field::kPPositive], lp.m1) +
                        AmplitudeSimilarity(f[cycle_field::kPNegative], lp.m2);
            if (sum < 0.0f) sum = 0.0f;
            const float x = std::fabs(2.0f * f[cycle_field::kPq] - pw.CyclePq[g][c] - pw.CyclePq[g][c2]) +
                            std::fabs(lp.mq - f[cycle_field::kPq]);
            score += ApplyPqFactor(sum, x);
        }
    }

    float x = std::fabs(pw.CyclePq[g][c] - pw.CyclePq[g][c2]);
    if (x > 0.03f) x = 0.03f;
    score = (1.0f - 30.0f * x) * score * pw.PWaveWeight[g][c] * pw.PWaveWeight[g][c2];
    return score;
}

// Whether the lead's P wave in cycle c matches its characteristic P.
bool MatchesCharacteristicP(int g, int16_t lead, int c) {
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    const auto& f = wa.points.CycleMeasures[lead][c];
    const float da1 = f[cycle_field::kPPositive] - pw.Ap1_har[lead];
    const float da2 = f[cycle_field::kPNegative] - pw.Ap2_har[lead];
    const float dq = std::fabs(f[cycle_field::kPq] - pw.CyclePq[g][c]);
    const float dh = std::fabs(pw.PQ_har[lead] - f[cycle_field::kPq]);
    const float s = std::fabs(da1) + std::fabs(da2);
    const Real h = static_cast<Real>(pw.Ap1_har[lead] + pw.Ap2_har[lead]);
    if (!(static_cast<Real>(dq) <= Extended(0.02)) || !(static_cast<Real>(std::fabs(da1)) < Extended(0.4)) ||
        !(static_cast<Real>(std::fabs(da2)) < Extended(0.4)))
        return false;
    return (static_cast<Real>(s) < Extended(0.4) * h && static_cast<Real>(dh) <= Extended(0.02)) ||
           (static_cast<Real>(s) < Extended(0.6) * h && static_cast<Real>(dh) <= Extended(0.01));
}

// The lead's P values from its characteristic cycles, into its row.
void AverageCharacteristicCycles(int g, int16_t lead) {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    const DelineationTables& t = wa.points;
    auto& row = wa.meas.Measurements.Values[lead];
    // Noise that moves the single cycles' P onsets and ends lengthens their
    // P durations, and the averaged cycle's own may take in a noise swing
    // too: under such noise the row keeps the shorter of the two.
    const bool averaged_duration = PDurationOfAveragedCycle(lead);
    int n = 0, n_pq = 0, n_duration = 0, n_slope = 0, code5 = 0;
    float s1 = 0.0f, s2 = 0.0f, s_pq = 0.0f, s_duration = 0.0f, s_slope = 0.0f;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        if (pw.CharCycle[lead][c] == 0) continue;
        const auto& f = t.CycleMeasures[lead][c];
        ++n;
        s1 += f[cycle_field::kPPositive];
        s2 += f[cycle_field::kPNegative];
        if (f[cycle_field::kPq] > 0.0f) {
            ++n_pq;
            s_pq += f[cycle_field::kPq];
        }
        if (f[cycle_field::kPDuration] > 0.0f) {
            ++n_duration;
            s_duration += f[cycle_field::kPDuration];
        }
        if (f[cycle_field::kPAngle] > 0.0f) {
            ++n_slope;
            s_slope += f[cycle_field::kPAngle];
        }
        if (t.LeadCycleShapeCodes[lead][c][cycle_code::kPStage] == kPStageCode5) ++code5;
    }
    pw.Ap1[lead] = s1 / static_cast<float>(n);
    pw.Ap2[lead] = s2 / static_cast<float>(n);
    if (n_pq > 0) pw.LeadPq[lead] = s_pq / static_cast<float>(n_pq);
    if (n_duration > 0) pw.PDuration[lead] = s_duration / static_cast<float>(n_duration);
    if (n_slope > 0) pw.PSlopeAngle[lead] = static_cast<float>(RoundHalfEven(s_slope / static_cast<float>(n_slope)));

    if (row[lead_field::kPPositive] < pw.Ap1[lead]) row[lead_field::kPPositive] = pw.Ap1[lead];
    const double p2 = static_cast<double>(pw.Ap2[lead]) - NoiseAllowance(lead);
    if (p2 > static_cast<double>(row[lead_field::kPNegative])) row[lead_field::kPNegative] = static_cast<float>(p2);
    if (n_pq > 0) row[lead_field::kPq] = pw.LeadPq[lead];
    if (n_duration > 0)
        row[lead_field::kPDuration] = averaged_duration && row[lead_field::kPDuration] > 0.0f
                                          ? std::min(row[lead_field::kPDuration], pw.PDuration[lead])
                                          : pw.PDuration[lead];
    if (row[lead_field::kPAngle] < pw.PSlopeAngle[lead]) row[lead_field::kPAngle] = pw.PSlopeAngle[lead];

    const bool stage_code = static_cast<Real>(code5) > Extended(0.4) * n && wa.noise.NoiseLevel[lead] < 3 &&
                            wa.atrial.AtrialWaveAmplitude[lead] == 0;
    wa.meas.Measurements.LeadCodes[lead][lead_code::kCharacteristicP] = stage_code ? kPStageCode5 : 0;
}

// Plain averages of the lead's P phases over its cycles in work.
void AveragePlainPPhases(int g, int16_t lead) {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    const DelineationTables& t = wa.points;
    auto& row = wa.meas.Measurements.Values[lead];
    wa.meas.Measurements.LeadCodes[lead][lead_code::kCharacteristicP] = 0;
    int n = 0;
    float s1 = 0.0f, s2 = 0.0f;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        if (pw.CycleInWork[g][c] <= 0 || t.DelineationFailed[lead][c] != 0) continue;
        const auto& f = t.CycleMeasures[lead][c];
        if (!(f[cycle_field::kPPositive] < kPlainPhaseLimit) || !(f[cycle_field::kPNegative] < kPlainPhaseLimit))
            continue;
        ++n;
        s1 += f[cycle_field::kPPositive];
        s2 += f[cycle_field::kPNegative];
    }
    if (n == 0) return;
    pw.Ap1[lead] = s1 / static_cast<float>(n);
    pw.Ap2[lead] = s2 / static_cast<float>(n);
    if (static_cast<Real>(pw.Ap1[lead]) < Extended(0.151)) pw.Ap1[lead] = 0.0f;
    if (static_cast<Real>(pw.Ap2[lead]) < Extended(0.151)) pw.Ap2[lead] = 0.0f;
    if (row[lead_field::kPPositive] < pw.Ap1[lead]) row[lead_field::kPPositive] = pw.Ap1[lead];
    const double p2 = static_cast<double>(pw.Ap2[lead]) - NoiseAllowance(lead);
    if (p2 > static_cast<double>(row[lead_field::kPNegative])) row[lead_field::kPNegative] = static_cast<float>(p2);
}

}  // namespace

float AmplitudeSimilarity(float a, float b) {
    const float m = a < b ? a : b;
    const float d = std::fabs(a - b);
    if (Extended(0.5) * d < Extended(0.8) * m) return static_cast<float>(m - Extended(0.5) * d);
    return static_cast<float>(Extended(0.2) * m);
}

float ApplyPqFactor(float t, float x) {
    if (static_cast<Real>(x) <= Extended(0.02)) return static_cast<float>(t * (Extended(1.4) - 20 * static_cast<Real>(x)));
    return t / (50.0f * x);
}

void ChooseCharacteristicCyclePairs() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    const DelineationTables& t = wa.points;
    const int cpg = wa.layout.ChannelsPerGroup;
    CheckedArray<LeadPair, 1, 12> leads;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int n = wa.cycles.CycleCount[g];
        float best = -10000.0f;
        int ci10 = 0, ci20 = 0;
        for (int c = 1; c <= n; ++c) {
            if (!PairCandidate(g, c)) continue;
            for (int c2 = 1; c2 <= n; ++c2) {
                if (c2 == c || !PairCandidate(g, c2)) continue;
                const float score = PairScore(g, c, c2, leads);
                if (!(score > best)) continue;
                best = score;
                ci10 = c;
                ci20 = c2;
                for (int k = 1; k <= cpg; ++k) pw.wes_har[LeadOfSlot(g, k)] = leads[k].s;
            }
        }
        if (ci10 == 0 || ci20 == 0) continue;
        for (int k = 1; k <= cpg; ++k) {
            const int16_t l = LeadOfSlot(g, k);
            if (!(static_cast<Real>(pw.wes_har[l]) > Extended(0.1))) continue;
            const auto& a = t.CycleMeasures[l][ci10];
            const auto& b = t.CycleMeasures[l][ci20];
            pw.CharPFlag[l] = 1.0f;
            pw.Ap1_har[l] = (a[cycle_field::kPPositive] + b[cycle_field::kPPositive]) / 2.0f;
            pw.Ap2_har[l] = (a[cycle_field::kPNegative] + b[cycle_field::kPNegative]) / 2.0f;
            pw.PQ_har[l] = (a[cycle_field::kPq] + b[cycle_field::kPq]) / 2.0f;
        }
    }
}

void SetLeadPValues() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int16_t l = LeadOfSlot(g, k);
            pw.CharCycle[l].Fill(0);
            for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
                if (pw.CycleInWork[g][c] <= 0 || wa.points.DelineationFailed[l][c] != 0) continue;
                if (!MatchesCharacteristicP(g, l, c)) continue;
                pw.CharCycle[l][c] = 1;
                pw.CharCycleCount[l] = ToInt16(pw.CharCycleCount[l] + 1);
            }
            pw.Ap1[l] = pw.Ap2[l] = pw.PDuration[l] = pw.PSlopeAngle[l] = pw.LeadPq[l] = 0.0f;
            if (static_cast<float>(pw.CharCycleCount[l]) > wa.time.RecordLengthFactor)
                AverageCharacteristicCycles(g, l);
            else
                AveragePlainPPhases(g, l);
            ClassifyWavePhases(l);
        }
    }
}

}  // namespace ecg
