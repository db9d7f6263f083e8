// PQ and P duration of every group cycle, the P-wave weights, the test for
// wide P waves that are T waves merged with P, the PQ similarity of the
// cycles with the averaged PQ dpq0, and the raise of the weights of the
// cycles whose PQ lies close to dpq0.
#include <cmath>
#include <cstdint>

#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/pwave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

using Real = long double;

// Two cycles share their PQ when the PQ values lie closer than this (s).
constexpr double kSharedPq = 0.03;
// Cycles within this of dpq0 have their weight raised (s).
constexpr double kNearPq = 0.01;

// The lead gate of the PQ step: a delineated lead with a PQ above 0.05 s and
// a total P above 0.2 mm and above its noise allowance; a = its reduced
// amplitude, which must be above 0.  aVR is admitted.
bool PassesGate(int16_t lead, int c, float& a) {
    const DelineationTables& t = WA().points;
    if (t.DelineationFailed[lead][c] != 0) return false;
    const auto& f = t.CycleMeasures[lead][c];
    const double noise = NoiseAllowance(lead);
    if (!(static_cast<Real>(f[cycle_field::kPq]) > Extended(0.05)) ||
        !(static_cast<Real>(f[cycle_field::kP]) > Extended(0.2)) || !(static_cast<double>(f[cycle_field::kP]) > noise))
        return false;
    a = ReducedPAmplitude(f[cycle_field::kP], noise, t.LeadCycleShapeCodes[lead][c][cycle_code::kPShape]);
    return a > 0.0f;
}

// Where the delineation left no group P onset: the onset of the lead whose
// PQ agrees best with the other leads' PQ, weighted by the amplitudes.
void RebuildGroupPOnset(int g, int c) {
    WorkArea& wa = WA();
    DelineationTables& t = wa.points;
    const int cpg = wa.layout.ChannelsPerGroup;
    float best = 0.0f;
    for (int k = 1; k <= cpg; ++k) {
        const int16_t l = LeadOfSlot(g, k);
        float a = 0.0f;
        if (!PassesGate(l, c, a)) continue;
        const float pq = t.CycleMeasures[l][c][cycle_field::kPq];
        float s = 0.0f;
        for (int k2 = 1; k2 <= cpg; ++k2) {
            if (k2 == k) continue;
            const int16_t l2 = LeadOfSlot(g, k2);
            float a2 = 0.0f;
            if (!PassesGate(l2, c, a2)) continue;
            const float d = std::fabs(pq - t.CycleMeasures[l2][c][cycle_field::kPq]);
            if (!(static_cast<Real>(d) <= Extended(0.05))) continue;
            s = s + (1.0f - 20.0f * d) * a2;
        }
        s = s * a;
        if (s > best) {
            best = s;
            t.GroupPoint1[g][c] = SubInt32(t.CycleReference[g][c], RoundHalfEven(static_cast<double>(pq) * 250.0));
        }
    }
}

// Largest, second largest, smallest and second smallest of a value (0 = not
// found).
struct Extremes {
    float& max;
    float& max2;
    float& min;
    float& min2;
    void Add(float q) {
        if (q > max) {
            max2 = max;
            max = q;
        } else if (q > max2) {
            max2 = q;
        }
        if (min == 0.0f || q < min) {
            min2 = min;
            min = q;
        } else if (min2 == 0.0f || q < min2) {
            min2 = q;
        }
    }
};

// Mean T-P intervals and P durations of the narrow and the wide P waves.
struct BandSums {
    int narrow = 0, wide = 0;
    float narrow_tp = 0.0f, wide_tp = 0.0f, narrow_duration = 0.0f;
};

// Whether a cycle is eligible for the PQ similarity.
bool EligibleForSimilarity(int g, int c) {
    const PWaveState& pw = WA().pwave;
    if (!(static_cast<Real>(pw.PWaveWeight[g][c]) > Extended(0.3)) || pw.CycleInWork[g][c] <= 0 ||
        !(static_cast<Real>(pw.CyclePq[g][c]) > Extended(0.05)))
        return false;
    if (pw.NarrowPDuration != 0.0f) {
        const float middle = (pw.PDurationMax2 - pw.PDurationMin2) / 2.0f + pw.PDurationMin2;
        if (!(pw.CyclePDuration[g][c] < middle)) return false;
    }
    return true;
}

}  // namespace

void ComputeCyclePqAndPDuration() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    DelineationTables& t = wa.points;
    pw.LargestCyclePq = pw.Pqma2 = pw.SmallestCyclePq = pw.Pqmi2 = 0.0f;
    pw.PDurationMax = pw.PDurationMax2 = pw.PDurationMin = pw.PDurationMin2 = 0.0f;
    Extremes pq_range{pw.LargestCyclePq, pw.Pqma2, pw.SmallestCyclePq, pw.Pqmi2};
    Extremes duration_range{pw.PDurationMax, pw.PDurationMax2, pw.PDurationMin, pw.PDurationMin2};
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            const int32_t ref = t.CycleReference[g][c];
            if (ref <= 0) continue;
            if (t.GroupPoint1[g][c] == 0) RebuildGroupPOnset(g, c);
            const int32_t onset = t.GroupPoint1[g][c];
            if (onset <= 0) continue;
            if (wa.layout.ChannelsPerGroup == 1)
                pw.CyclePq[g][c] = t.CycleMeasures[LeadOfSlot(g, 1)][c][cycle_field::kPq];
            else
                pw.CyclePq[g][c] = static_cast<float>(static_cast<double>(SubInt32(ref, onset)) / 250.0);
            const float q = pw.CyclePq[g][c];
            const bool in_range = wa.cycles.CycleStatus[g][c] < kExcludedCycle && pw.CycleInWork[g][c] > 0 &&
                                  static_cast<Real>(q) > Extended(0.06);
            if (in_range) pq_range.Add(q);
            const int32_t p_end = t.GroupPoint5[g][c];
            if (p_end > 0) {
                pw.CyclePDuration[g][c] = static_cast<float>(static_cast<double>(SubInt32(p_end, onset)) / 250.0);
                if (in_range) duration_range.Add(pw.CyclePDuration[g][c]);
            }
        }
    }
    ComputePWaveWeights();
}

void TestMergedWidePWaves() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    const DelineationTables& t = wa.points;
    if (!(static_cast<Real>(pw.PDurationMax2 - pw.PDurationMin2) > Extended(0.03)) ||
        !(static_cast<Real>(pw.Pqma2) > Extended(0.2)))
        return;
    const float duration_band = static_cast<float>(Extended(0.35) * (pw.PDurationMax2 - pw.PDurationMin2));
    const float pq_band = static_cast<float>(Extended(0.35) * (pw.Pqma2 - pw.Pqmi2));
    BandSums b;
    pw.CharacteristicP = 0.0f;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
            if (wa.cycles.CycleStatus[g][c] == kExcludedCycle || t.CycleReference[g][c] <= 0 ||
                t.GroupPoint1[g][c] <= 0 || t.GroupPoint5[g][c] <= 0 || !(pw.CyclePDuration[g][c] > 0.0f) ||
                t.GroupPoint18[g][c - 1] <= 0)
                continue;
            const float tp = static_cast<float>(SubInt32(t.GroupPoint1[g][c], t.GroupPoint18[g][c - 1]));
            const float p = pw.CyclePDuration[g][c];
            const float q = pw.CyclePq[g][c];
            if (p < pw.PDurationMin2 + duration_band && q < pw.Pqmi2 + pq_band) {
                ++b.narrow;
                b.narrow_tp += tp;
                pw.CharacteristicP += p;
            }
            if (p > pw.PDurationMax2 - duration_band && q > pw.Pqma2 - pq_band) {
                ++b.wide;
                b.wide_tp += tp;
            }
        }
    }
    const float rlf = wa.time.RecordLengthFactor;
    if (!(static_cast<float>(b.narrow) > rlf) || !(static_cast<float>(b.wide) > rlf)) return;
    const float narrow_tp = b.narrow_tp / static_cast<float>(b.narrow);
    const float wide_tp = b.wide_tp / static_cast<float>(b.wide);
    // The wide waves begin right after the T wave, the narrow ones keep a
    // T-P interval: the wide ones are T waves merged with P.
    if (narrow_tp < 50.0f && ((wide_tp < 15.0f && narrow_tp - wide_tp > 7.0f) ||
                              (wide_tp <= 20.0f && narrow_tp - wide_tp > 15.0f)))
        pw.NarrowPDuration = pw.CharacteristicP / static_cast<float>(b.narrow);
}

void AveragePqOfSimilarCycles() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    int similar = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int n = wa.cycles.CycleCount[g];
        for (int c = 1; c <= n; ++c) {
            if (!EligibleForSimilarity(g, c)) continue;
            float s = 0.0f;
            for (int c2 = 1; c2 <= n; ++c2) {
                if (c2 == c || !EligibleForSimilarity(g, c2)) continue;
                const float d = std::fabs(pw.CyclePq[g][c] - pw.CyclePq[g][c2]);
                if (!(static_cast<Real>(d) < Extended(kSharedPq))) continue;
                s = s + (1.0f - 30.0f * d) * pw.PWaveWeight[g][c2];
            }
            pw.CyclePSimilarity[g][c] = s;
            if (s > 0.0f) ++similar;
        }
    }
    if (similar == 0) return;

    pw.wespq = 0.0f;
    pw.dpq0 = 0.0f;
    const int picks = RoundHalfEven(static_cast<double>(Extended(0.65) * similar));
    GroupCycleTable<uint8_t> picked;
    for (int i = 0; i < picks; ++i) {
        int best_g = 0, best_c = 0;
        float best = 0.0f;
        for (int g = 1; g <= wa.layout.GroupCount; ++g)
            for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
                if (picked[g][c] == 0 && pw.CyclePSimilarity[g][c] > best) {
                    best = pw.CyclePSimilarity[g][c];
                    best_g = g;
                    best_c = c;
                }
        if (best_g == 0) break;
        picked[best_g][best_c] = 1;
        pw.wespq += best;
        pw.dpq0 += pw.CyclePq[best_g][best_c] * best;
    }
    if (pw.wespq > 0.0f) pw.dpq0 = pw.dpq0 / pw.wespq;
}

void RaiseWeightsNearPq() {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    if (!(pw.dpq0 > 0.0f)) return;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!(pw.CyclePq[g][c] > 0.0f)) continue;
            const float d = std::fabs(pw.CyclePq[g][c] - pw.dpq0);
            if (!(static_cast<Real>(d) <= Extended(kNearPq))) continue;
            pw.PWaveWeight[g][c] =
                static_cast<float>((Extended(1.4) - 30 * static_cast<Real>(d)) * static_cast<Real>(pw.PWaveWeight[g][c]));
        }
    }
}

}  // namespace ecg
