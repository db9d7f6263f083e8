// The PQ and the P weight of every cycle, revised from the leads chosen for
// the PQ and from the characteristic P of each lead.
//
// For each anchored cycle that is not excluded:
//   - the cycle PQ: the mean of the chosen leads' PQ, each weighted by its
//     reduced P amplitude, corrected by the agreement of its P phases with
//     the lead's characteristic P and raised near dpq0 and near the lead's
//     own PQ; it replaces the cycle's PQ when closer to dpq0;
//   - the P weight from every lead of the group, as the P-wave weights form
//     it, with the agreement with the characteristic P;
//   - for a PQ above 0.24 s, extra atrial waves and humps of the previous T
//     wave that lie where that PQ puts the P wave add their heights;
//   - a weak P wave gives way to a clearly stronger wave further before the
//     QRS complex: the cycle's extra atrial wave, or a hump on the previous
//     T wave, each with its own height.
#include <cmath>
#include <cstdint>

#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace tpar;

namespace {

using Real = long double;

// The PQ of a wave known by its apex is counted from this many samples
// after the apex.
constexpr int32_t kApexOffset = 10;

// The lead gate of the revision and its amplitude term W (0 when the gate
// is closed): PQ above 0.05 s, total P above 0.2 mm and above the noise
// allowance.
bool RevisionGate(int16_t lead, int c, float& w) {
    const DelineationTables& t = WA().points;
    const auto& f = t.CycleMeasures[lead][c];
    const double noise = NoiseAllowance(lead);
    if (!(static_cast<Real>(f[cycle_field::kPq]) > Extended(0.05)) ||
        !(static_cast<Real>(f[cycle_field::kP]) > Extended(0.2)) || !(static_cast<double>(f[cycle_field::kP]) > noise))
        return false;
    w = ReducedPAmplitude(f[cycle_field::kP], noise, t.LeadCycleShapeCodes[lead][c][cycle_code::kPShape]);
    return true;
}

// Agreement of the lead's P phases in cycle c with its characteristic P.
float Agreement(int16_t lead, int c) {
    const WorkArea& wa = WA();
    const auto& f = wa.points.CycleMeasures[lead][c];
    const float ap1 = wa.pwave.Ap1[lead], ap2 = wa.pwave.Ap2[lead];
    const float p1 = f[cycle_field::kPPositive], p2 = f[cycle_field::kPNegative];
    return (p1 < ap1 ? p1 : ap1) + (p2 < ap2 ? p2 : ap2) - std::fabs(p1 - ap1) - std::fabs(p2 - ap2);
}

// W times (1.2 - 10 |pq - centre|) when pq lies in (centre - 0.02, centre + 0.02].
float RaiseNear(float w, float pq, float centre) {
    const Real q = pq;
    if (q > static_cast<Real>(centre) - Extended(0.02) && q <= static_cast<Real>(centre) + Extended(0.02))
        return static_cast<float>(static_cast<Real>(w) * (Extended(1.2) - 10 * static_cast<Real>(std::fabs(pq - centre))));
    return w;
}

void RevisePq(int g, int c, const PqLeadMarks& marks) {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    float y = 0.0f, total = 0.0f;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t l = LeadOfSlot(g, k);
        float w = 0.0f;
        if (marks[l] == 0 || !RevisionGate(l, c, w)) continue;
        if (w < 0.0f) w = 0.0f;
        if (pw.CharCycleCount[l] > 0) {
            const float v = Agreement(l, c);
            if (v > 0.0f)
                w += v;
            else if (static_cast<Real>(-v) > Extended(0.2) * static_cast<Real>(w))
                w += v;
            else
                w = static_cast<float>(Extended(0.2) * static_cast<Real>(w));
        }
        const float pq = wa.points.CycleMeasures[l][c][cycle_field::kPq];
        if (pw.wespq > 0.0f) w = RaiseNear(w, pq, pw.dpq0);
        const float lead_pq = wa.meas.Measurements.Values[l][lead_field::kPq];
        if (lead_pq > 0.0f) w = RaiseNear(w, pq, lead_pq);
        if (w > 0.0f) {
            y += pq * w;
            total += w;
        }
    }
    if (!(total > 0.0f)) return;
    y = y / total;
    if (std::fabs(pw.dpq0 - y) < std::fabs(pw.dpq0 - pw.CyclePq[g][c])) pw.CyclePq[g][c] = y;
}

void ReviseWeight(int g, int c) {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    pw.PWaveWeight[g][c] = 0.0f;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t l = LeadOfSlot(g, k);
        if (!ChestLeadShowsP(g, l, c) || l == kLeadAVR || wa.points.DelineationFailed[l][c] != 0) continue;
        float w = 0.0f;
        if (!RevisionGate(l, c, w) || !(w > 0.0f)) continue;
        if (pw.CharCycleCount[l] > 0) {
            const float v = Agreement(l, c);
            if (v > 0.0f) {
                w += v;
            } else {
                if (w > 1.5f) w = 1.5f;
                if (w > 1.0f && w > pw.Ap1[l] + pw.Ap2[l]) w = 1.0f;
            }
        }
        const float d = std::fabs(wa.points.CycleMeasures[l][c][cycle_field::kPq] - pw.CyclePq[g][c]);
        if (static_cast<Real>(d) <= Extended(0.05)) pw.PWaveWeight[g][c] += (1.0f - 20.0f * d) * w;
    }
}

// P-like distance of a position before the cycle's anchor, seconds.
float PqOf(int32_t anchor, long long position) {
    return static_cast<float>(static_cast<double>(anchor - position) / 250.0);
}

void AddExtraAtrialWaves(int g, int c) {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    const DelineationTables& t = wa.points;
    if (!(static_cast<Real>(pw.CyclePq[g][c]) > Extended(0.24))) return;
    const int32_t anchor = t.CycleReference[g][c];
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t l = LeadOfSlot(g, k);
        if (!ChestLeadShowsP(g, l, c) || l == kLeadAVR || t.DelineationFailed[l][c] != 0) continue;
        if (t.ExtraWaveHeight[l][c] > 0) {
            const float pq = PqOf(anchor, t.ExtraWavePosition[l][c]);
            if (static_cast<Real>(std::fabs(pq - pw.CyclePq[g][c])) < Extended(0.05))
                pw.PWaveWeight[g][c] += static_cast<float>(t.ExtraWaveHeight[l][c] / 10.0);
        }
        if (c > 1 && t.THumpHeight[l][c - 1] > 0) {
            const float pq = PqOf(anchor, t.THumpEnd[l][c - 1]);
            if (static_cast<Real>(std::fabs(pq - pw.CyclePq[g][c])) < Extended(0.05))
                pw.PWaveWeight[g][c] += static_cast<float>(t.THumpHeight[l][c - 1] / 10.0);
        }
    }
}

// Whether the cycle's P wave of weight w is weak against a wave of height h.
bool WeakAgainst(float w, float h) {
    const float share = WA().params.LeadShareFactor;
    return (3.0f * w < h && 2.0f * share > w) || (2.0f * w < h && w < share);
}

void ReplaceByEarlierWave(int g, int c, float pq, float h) {
    PWaveState& pw = WA().pwave;
    if (!(pq < 1.0f) || !(pq - pw.CyclePq[g][c] > 0.0f) || !WeakAgainst(pw.PWaveWeight[g][c], h)) return;
    pw.PWaveWeight[g][c] = h;
    pw.CyclePq[g][c] = pq;
    pw.CyclePFromHump[g][c] = kPFromEarlierWave;
}

void ReplaceWeakPWave(int g, int c) {
    WorkArea& wa = WA();
    const FinalStageState& fs = wa.final_stage;
    const int32_t anchor = wa.points.CycleReference[g][c];
    if (fs.GroupExtraWavePosition[g][c] > 0)
        ReplaceByEarlierWave(g, c, PqOf(anchor, static_cast<long long>(fs.GroupExtraWavePosition[g][c]) + kApexOffset),
                             fs.GroupExtraWaveHeight[g][c]);
    if (c > 1 && wa.selection.GroupTHump[g][c - 1] > 0 && wa.pwave.CyclePFromHump[g][c] == 0) {
        const int32_t end = fs.GroupTHumpEnd[g][c - 1];
        const float pq = end > 0 ? PqOf(anchor, end)
                                 : PqOf(anchor, static_cast<long long>(wa.selection.GroupTHump[g][c - 1]) + kApexOffset);
        ReplaceByEarlierWave(g, c, pq, fs.GroupTHumpHeight[g][c - 1]);
    }
}

}  // namespace

void RevisePqOfCycles(const PqLeadMarks& marks) {
    WorkArea& wa = WA();
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (wa.points.CycleReference[g][c] <= 0 || wa.cycles.CycleStatus[g][c] == kExcludedCycle) continue;
            RevisePq(g, c, marks);
            ReviseWeight(g, c);
            AddExtraAtrialWaves(g, c);
            ReplaceWeakPWave(g, c);
        }
    }
}

}  // namespace ecg
