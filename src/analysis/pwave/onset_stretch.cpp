// The averaged stretch before the QRS onsets of a regular rhythm and the T
// wave's lead vector in it (onset_stretch.h).
#include "analysis/pwave/onset_stretch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

constexpr int kBaseSamples = 3;   // samples before the QRS onset that give the zero line
constexpr int kVectorSteps = 50;  // power iterations for the T wave's lead vector
constexpr double kTailFall = 0.1;  // of the size at the stretch's earlier end that its tail falls below

// The stretch's size over the leads at instant k.
double SizeAt(const OnsetStretch& x, int k) {
    const auto at = static_cast<std::size_t>(k);
    double s = 0.0;
    for (int lead = 1; lead <= kStretchLeads; ++lead) s += x[lead][at] * x[lead][at];
    return std::sqrt(s);
}

}  // namespace

// Cycles are appended without clearing, so the vector must come in empty: with entries already in
// it, the first std::min would run against the stretch just set to 0.
void RegularCyclesOfGroup(int g, int margin, std::vector<int>& cycles, int& stretch) {
    const WorkArea& wa = WA();
    const int mean_rr = wa.cycles.MeanRrInterval;
    const int n = wa.cycles.CycleCount[g];
    const auto& onset = wa.beatpass.FusedQrsOnset[g];
    const auto& end = wa.beatpass.FusedQrsEnd[g];
    stretch = 0;
    for (int c = 2; c <= n; ++c) {
        // Cycle c is measured against c - 1, which is why the loop starts at 2; one bad complex
        // drops both pairs it belongs to.
        if (onset[c] <= 0 || onset[c - 1] <= 0 || end[c - 1] <= onset[c - 1] || end[c - 1] >= onset[c]) continue;
        if (wa.cycles.CycleStatus[g][c] >= kExcludedCycle || wa.cycles.CycleStatus[g][c - 1] >= kExcludedCycle)
            continue;
        // Integer division sets the tolerance: a mean RR of 150 samples gives 7, so intervals of
        // 143 to 157 pass.
        if (std::abs(SubInt32(onset[c], onset[c - 1]) - mean_rr) > mean_rr / 20) continue;
        // A margin wider than the gap makes this negative; the cycle is still kept and the
        // negative value becomes the stretch.
        const int room = SubInt32(onset[c], end[c - 1]) - margin;
        stretch = cycles.empty() ? room : std::min(stretch, room);
        cycles.push_back(c);
    }
}

OnsetStretch AveragedOnsetStretch(const std::vector<std::vector<int>>& cycles, int k_max, int reach) {
    const WorkArea& wa = WA();
    OnsetStretch x(kStretchLeads + 1, std::vector<double>(static_cast<std::size_t>(k_max + 2 * reach) + 1, 0.0));
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const auto& onset = wa.beatpass.FusedQrsOnset[g];
        const auto& group_cycles = cycles[static_cast<std::size_t>(g)];
        // A group without cycles never uses this share, as the loop over its cycles does not run,
        // and its leads stay at zero.
        const double share = 1.0 / static_cast<double>(group_cycles.size());
        for (int slot = 1; slot <= wa.layout.ChannelsPerGroup; ++slot) {
            const int lead = LeadOfSlot(g, slot);
            const auto& a = wa.sig.AnalysisSignal[lead];
            for (const int c : group_cycles) {
                // The zero is taken per cycle, so a cycle's constant offset drops out before
                // averaging.
                double base = 0.0;
                for (int k = 1; k <= kBaseSamples; ++k) base += a[onset[c] - k];
                base /= kBaseSamples;
                for (int k = 1 - reach; k <= k_max + reach; ++k) x[lead][k + reach] += (a[onset[c] - k] - base) * share;
            }
        }
    }
    return x;
}

std::vector<double> EarlierHalfDirection(const OnsetStretch& x, int k_max, int left_out, int half_width) {
    std::vector<double> v(kStretchLeads + 1, 1.0);
    v[0] = 0.0;
    for (int step = 0; step < kVectorSteps; ++step) {
        // One power step: w is the sum of x_k (x_k . v) over the samples, which applies the leads'
        // 12 x 12 product matrix without building it.
        std::vector<double> w(kStretchLeads + 1, 0.0);
        for (int k = k_max / 2; k <= k_max; ++k) {
            // With left_out 30 and half_width 4, samples 26 to 34 are skipped. These instants
            // index x directly, with no reach added.
            if (left_out > 0 && std::abs(k - left_out) <= half_width) continue;
            double d = 0.0;
            for (int lead = 1; lead <= kStretchLeads; ++lead) d += x[lead][k] * v[lead];
            for (int lead = 1; lead <= kStretchLeads; ++lead) w[lead] += d * x[lead][k];
        }
        double norm = 0.0;
        for (int lead = 1; lead <= kStretchLeads; ++lead) norm += w[lead] * w[lead];
        norm = std::sqrt(norm);
        // Written negated so that a NaN norm also returns empty instead of being divided by.
        if (!(norm > 0.0)) return {};
        for (int lead = 1; lead <= kStretchLeads; ++lead) v[lead] = w[lead] / norm;
    }
    return v;
}

int EndOfTailBefore(const OnsetStretch& x, int k_max) {
    int k = k_max;
    while (k > 1 && SizeAt(x, k - 1) <= SizeAt(x, k)) --k;
    // With size 10 at k_max = 50, falling to 0.8 at 42 and higher at 41, the walk stops at 42 and
    // returns it, since 0.8 is below 1.0. An all-zero stretch walks down to 1 but fails the strict
    // comparison and gives 0.
    return k < k_max && SizeAt(x, k) < kTailFall * SizeAt(x, k_max) ? k : 0;
}

}  // namespace ecg
