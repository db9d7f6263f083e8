// The two cycles of each lead group whose P waves agree best with each other
// and with the PQ of the ECG, and the averaged cycle of every lead rebuilt
// from them for the pacemaker-migration analysis.
//
// SelectSimilarCyclesForMigration runs, for each group:
//   1. the candidate pairs: the first cycle with its PQ within 0.02 s of
//      dpq0, the second within 0.07 s of dpq0 and of the first; a pair is
//      kept when its score is strictly the best so far and its amplitude
//      agreement outweighs 1.5 times its disagreement;
//   2. the score of a pair: the agreement of the P phases of the two cycles
//      lead by lead, less their disagreement (weighted by the agreement of
//      the lead's PQ with the cycle PQ), plus half the cross-lead agreement
//      of the P waves of each cycle;
//   3. for every lead, the characteristic P phases as the means over the
//      delineated cycles of the pair, and the averaged cycle as the mean of
//      the two 200-sample windows, each levelled before its alignment sample.
// A lead without two usable windows, or whose levelled mean leaves the
// 16-bit signal range, gets a zero averaged cycle marked failed, which the
// delineation of the averaged cycles passes over.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <climits>
#include <optional>
#include <vector>

#include "analysis/delineation/typical_cycles.h"
#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/pwave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

using Real = long double;

constexpr int16_t kFirstInnerChestLead = 8, kLastInnerChestLead = 11;  // V2..V5
constexpr int kChestRuleChannels = 6;
constexpr float kNoScore = -1000.0f;

struct CyclePair {
    int c1 = 0, c2 = 0;
};

float Measure(int16_t lead, int c, int field) { return WA().points.CycleMeasures[lead][c][field]; }
bool Delineated(int16_t lead, int c) { return WA().points.DelineationFailed[lead][c] == kDelineated; }

// Chest-lead rule: V2..V5 in groups of six or more leads count only where
// the cycle's P wave lies clear of the preceding T wave.
bool ChestLeadUsable(int g, int16_t lead, int c) {
    const WorkArea& wa = WA();
    if (!(wa.layout.ChannelsPerGroup >= kChestRuleChannels && lead >= kFirstInnerChestLead &&
          lead <= kLastInnerChestLead))
        return true;
    if (c <= 1) return false;
    const float bound = static_cast<float>(wa.beatpass.CycleRrIntervals[g][c - 1]) -
                        static_cast<float>(wa.qtnorms.ExpectedQtSamples) - 60.0f;
    return 250.0f * wa.pwave.CyclePq[g][c] < bound;
}

// Baseline slope of the lead between the QRS onsets of cycles c - 1 and c,
// signal units per sample; 0 when it is not measured.
float BaselineSlope(int g, int16_t lead, int c) {
    const WorkArea& wa = WA();
    const int32_t from = wa.points.CycleReference[g][c - 1], to = wa.points.CycleReference[g][c];
    const auto& as = wa.sig.AnalysisSignal[lead];
    return static_cast<float>(static_cast<double>(as[to] - as[from]) / (to - from));
}

// Sums A (agreement) and D (disagreement) of the P phases of the pair.
void AmplitudeAgreement(int g, const CyclePair& p, float& a, float& d) {
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    a = 0.0f;
    d = 0.0f;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t l = LeadOfSlot(g, k);
        if (l == kLeadAVR || !Delineated(l, p.c1) || !Delineated(l, p.c2)) continue;
        const float d1 = Measure(l, p.c1, cycle_field::kPPositive) - Measure(l, p.c2, cycle_field::kPPositive);
        const float d2 = Measure(l, p.c1, cycle_field::kPNegative) - Measure(l, p.c2, cycle_field::kPNegative);
        float dl = std::fabs(d1) + std::fabs(d2);
        float al = std::min(Measure(l, p.c1, cycle_field::kPPositive), Measure(l, p.c2, cycle_field::kPPositive)) +
                   std::min(Measure(l, p.c1, cycle_field::kPNegative), Measure(l, p.c2, cycle_field::kPNegative));
        const float q1 = Measure(l, p.c1, cycle_field::kPq), q2 = Measure(l, p.c2, cycle_field::kPq);
        if (q1 > 0.0f && q2 > 0.0f) {
            float s = std::fabs(q1 - q2) + std::fabs(q1 - pw.CyclePq[g][p.c1]) + std::fabs(q2 - pw.CyclePq[g][p.c2]);
            dl = dl + 10.0f * s;
            if (s > Extended(0.45)) s = static_cast<float>(0.45);
            al = (1.0f - 2.0f * s) * al;
        } else {
            al = static_cast<float>(Extended(0.1) * al);
            dl = 2.0f * dl;
        }
        a += al;
        d += dl;
    }
}

// m(x) of the cross-lead agreement: the P phases weighted to the positive
// one, less the noise allowance.
double PMeasure(int16_t lead, int c) {
    return 2.0f * Measure(lead, c, cycle_field::kPPositive) + Measure(lead, c, cycle_field::kPNegative) -
           NoiseAllowance(lead);
}

// The terms of the cross-lead agreement of the P waves of cycle c, in the
// order of summing: they depend on the cycle alone, not on its partner.
std::vector<float> CrossLeadTerms(int g, int c) {
    const WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    std::vector<float> terms;
    const int32_t here = wa.points.CycleReference[g][c];
    const bool slope_test = c > 1 && 0 < wa.points.CycleReference[g][c - 1] &&
                            wa.points.CycleReference[g][c - 1] < here;
    for (int k = 1; k <= channels; ++k) {
        const int16_t l = LeadOfSlot(g, k);
        if (!ChestLeadUsable(g, l, c) || l == kLeadAVR || !Delineated(l, c)) continue;
        if (!(Measure(l, c, cycle_field::kP) > NoiseAllowance(l) + Extended(0.3) &&
              Measure(l, c, cycle_field::kPq) > Extended(0.05) &&
              Measure(l, c, cycle_field::kPDuration) > Extended(0.04)))
            continue;
        if (slope_test && std::fabs(BaselineSlope(g, l, c)) > Extended(0.35)) continue;
        for (int k2 = 1; k2 <= channels; ++k2) {
            const int16_t l2 = LeadOfSlot(g, k2);
            if (!ChestLeadUsable(g, l2, c) || !Delineated(l2, c)) continue;
            const float p2 = Measure(l2, c, cycle_field::kP);
            if (!(Measure(l2, c, cycle_field::kPq) > Extended(0.05) && p2 > Extended(0.3) &&
                  p2 > NoiseAllowance(l2) && Measure(l2, c, cycle_field::kPDuration) > Extended(0.04)))
                continue;
            if (slope_test && std::fabs(BaselineSlope(g, l2, c)) > Extended(0.35)) continue;
            const float delta = std::fabs(Measure(l, c, cycle_field::kPq) - Measure(l2, c, cycle_field::kPq));
            if (!(delta <= Extended(0.04))) continue;
            const float share = 1.0f - 10.0f * delta;
            terms.push_back(static_cast<float>(share * PMeasure(l, c) * PMeasure(l2, c)));
        }
    }
    return terms;
}

// Agreement W of the P waves of the pair across the leads of the group: the
// terms of the first cycle, then those of the second, summed in turn.  Each
// cycle's terms are worked out once per group and kept.
class CrossLeadAgreement {
public:
    CrossLeadAgreement(int g, int cycles) : g_(g), terms_(static_cast<std::size_t>(cycles) + 1) {}
    float operator()(const CyclePair& p) {
        float w = 0.0f;
        for (const int c : {p.c1, p.c2}) {
            std::optional<std::vector<float>>& kept = terms_.at(static_cast<std::size_t>(c));
            if (!kept) kept = CrossLeadTerms(g_, c);
            for (const float term : *kept) w += term;
        }
        return w / static_cast<float>(WA().layout.ChannelsPerGroup);
    }

private:
    int g_;
    std::vector<std::optional<std::vector<float>>> terms_;
};

bool PqNear(float a, float b, double tolerance) { return std::fabs(a - b) <= Extended(tolerance); }

CyclePair ChoosePair(int g) {
    const WorkArea& wa = WA();
    const PWaveState& pw = wa.pwave;
    const int n = wa.cycles.CycleCount[g];
    CyclePair chosen;
    if (pw.SelectedCycleCount[g] < 3.0f * wa.time.RecordLengthFactor || n < 2) return chosen;
    float best = kNoScore;
    CrossLeadAgreement cross(g, n);
    for (int c1 = 1; c1 <= n - 1; ++c1) {
        if (!(pw.CycleInWork[g][c1] > 0 && PqNear(pw.CyclePq[g][c1], pw.dpq0, 0.02))) continue;
        for (int c2 = c1 + 1; c2 <= n; ++c2) {
            if (!(pw.CycleInWork[g][c2] > 0 && PqNear(pw.CyclePq[g][c2], pw.dpq0, 0.07) &&
                  PqNear(pw.CyclePq[g][c2], pw.CyclePq[g][c1], 0.07)))
                continue;
            const CyclePair p{c1, c2};
            float a = 0.0f, d = 0.0f;
            AmplitudeAgreement(g, p, a, d);
            const float score = 0.5f * cross(p) + (a - d);
            if (best < score && 1.5f * d < a) {
                chosen = p;
                best = score;
            }
        }
    }
    return chosen;
}

void AverageLeadOverPair(int g, int16_t lead, const CyclePair& p) {
    WorkArea& wa = WA();
    PWaveState& pw = wa.pwave;
    const auto& as = wa.sig.AnalysisSignal[lead];
    const int32_t anchor = wa.selection.AveragedCycleAnchor;
    CheckedArray<int32_t, 1, kAveragedCycleLength> sums;
    sums.Fill(0);
    pw.SimilarCycleCount[lead] = 0;
    int n = 0;
    float s1 = 0.0f, s2 = 0.0f;
    if (p.c1 > 0 && p.c2 > 0) {
        for (const int c : {p.c1, p.c2}) {
            if (Delineated(lead, c)) {
                ++n;
                s1 += Measure(lead, c, cycle_field::kPPositive);
                s2 += Measure(lead, c, cycle_field::kPNegative);
            }
            const long long a = AlignedPosition(static_cast<int16_t>(g), static_cast<int16_t>(c));
            const long long start = a - anchor;
            if (start < 1 || start + kAveragedCycleLength > wa.time.SampleCount) continue;
            ++pw.SimilarCycleCount[lead];
            // The straight line from the window start to the alignment sample
            // levels the start of the window to the height at the alignment.
            const float sigma = anchor > 0 ? static_cast<float>(static_cast<double>(as[start] - as[a]) / anchor) : 0.0f;
            for (int j = 1; j <= kAveragedCycleLength; ++j) {
                int32_t v = as[start + j];
                if (j < anchor) v -= RoundHalfEven(static_cast<float>(anchor - j) * sigma);
                sums[j] = AddInt32(sums[j], v);
            }
        }
    }
    if (n > 0) {
        pw.Ap1_har[lead] = s1 / static_cast<float>(n);
        pw.Ap2_har[lead] = s2 / static_cast<float>(n);
    }
    auto& averaged = wa.averaging.AveragedCycle[lead];
    bool representable = pw.SimilarCycleCount[lead] > 1;
    for (int j = 1; j <= kAveragedCycleLength && representable; ++j) {
        const int32_t v = RoundHalfEven(static_cast<double>(sums[j]) / pw.SimilarCycleCount[lead]);
        // Levelling a window whose start lies far from its alignment level
        // can carry a sample beyond the 16-bit signal range; such a cycle
        // is no averaged cycle.
        representable = v >= INT16_MIN && v <= INT16_MAX;
        if (representable) averaged[j] = static_cast<int16_t>(v);
    }
    if (!representable) {
        averaged.Fill(int16_t{0});
        wa.points.DelineationFailed[lead][0] = kDelineationFailedFlag;
    }
}

}  // namespace

void SelectSimilarCyclesForMigration() {
    const WorkArea& wa = WA();
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const CyclePair pair = ChoosePair(g);
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) AverageLeadOverPair(g, LeadOfSlot(g, k), pair);
    }
}

}  // namespace ecg
