// The fused QRS onsets placed on their complexes under muscle noise
// (onsets_placed_on_complexes.h).
#include "analysis/pwave/onsets_placed_on_complexes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

// The window a complex is matched over: from kLeadIn samples before its
// fused onset to kOverrun samples past the group's median fused width.
constexpr int kLeadIn = 8;
constexpr int kOverrun = 8;
// The farthest a cycle is placed from its fused onset, samples (0.08 s):
// the onsets walk up to some 0.07 s under 0.2 mV, and a mean complex of
// 0.12 s and more matches no neighbouring wave within that reach.
constexpr int kMostShift = 20;
constexpr int kPlacementPasses = 3;
// Fewer cycles make no mean complex to place them on.
constexpr int kFewestPlacedCycles = 5;

using Window = std::vector<double>;

// Lead `lead`'s window of `length` samples from `start`, less its mean;
// false where a sample is missing.
bool WindowLessMean(int16_t lead, int32_t start, int length, Window& out) {
    const auto& signal = WA().sig.AnalysisSignal[lead];
    out.assign(static_cast<std::size_t>(length), 0.0);
    double sum = 0.0;
    for (int i = 0; i < length; ++i) {
        const int16_t v = signal[start + i];
        if (v == kNoSample) return false;
        out[static_cast<std::size_t>(i)] = v;
        sum += v;
    }
    for (double& v : out) v -= sum / length;
    return true;
}

// Places the cycles of lead group `g` (their fused onsets `onset`, moved in
// place) on the group's mean complex.
void PlaceGroup(int g, CheckedArray<int32_t, 1, kMaxCycles>& onset) {
    const WorkArea& wa = WA();
    const int width = MedianFusedQrsWidth(ToInt16(g));
    if (width <= 0) return;
    const int length = kLeadIn + width + kOverrun;
    const int channels = wa.layout.ChannelsPerGroup;
    // The cycles placed, and among them those the mean complex is made of:
    // the beat pass's regular ones (a complex it set apart is placed on the
    // mean, not made part of it).
    std::vector<int> cycles;
    std::vector<bool> in_mean;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        const int32_t first = onset[c] - kLeadIn - kMostShift;
        if (onset[c] <= 0 || first < 1 || first + length + 2 * kMostShift > wa.time.SampleCount) continue;
        cycles.push_back(c);
        in_mean.push_back(wa.cycles.CycleStatus[g][c] < kExcludedCycle);
    }
    if (std::count(in_mean.begin(), in_mean.end(), true) < kFewestPlacedCycles) return;

    std::vector<int> shift(cycles.size(), 0);
    std::vector<Window> templ(static_cast<std::size_t>(channels) + 1);
    Window w;
    for (int pass = 0; pass < kPlacementPasses; ++pass) {
        for (int slot = 1; slot <= channels; ++slot) {
            Window& t = templ[static_cast<std::size_t>(slot)];
            t.assign(static_cast<std::size_t>(length), 0.0);
            int counted = 0;
            for (std::size_t m = 0; m < cycles.size(); ++m) {
                if (!in_mean[m]) continue;
                const int32_t start = onset[cycles[m]] + shift[m] - kLeadIn;
                if (!WindowLessMean(LeadOfSlot(g, slot), start, length, w)) continue;
                for (int i = 0; i < length; ++i) t[static_cast<std::size_t>(i)] += w[static_cast<std::size_t>(i)];
                ++counted;
            }
            if (counted == 0) {
                t.clear();
                continue;
            }
            for (double& v : t) v /= counted;
        }
        for (std::size_t m = 0; m < cycles.size(); ++m) {
            double best = -1.0;
            int best_shift = 0;
            for (int s = -kMostShift; s <= kMostShift; ++s) {
                double d = 0.0;
                for (int slot = 1; slot <= channels; ++slot) {
                    const Window& t = templ[static_cast<std::size_t>(slot)];
                    if (t.empty() || !WindowLessMean(LeadOfSlot(g, slot), onset[cycles[m]] + s - kLeadIn, length, w))
                        continue;
                    for (int i = 0; i < length; ++i) {
                        const double e = w[static_cast<std::size_t>(i)] - t[static_cast<std::size_t>(i)];
                        d += e * e;
                    }
                }
                if (best < 0.0 || d < best || (d == best && std::abs(s) < std::abs(best_shift))) {
                    best = d;
                    best_shift = s;
                }
            }
            shift[m] = best_shift;
        }
    }
    std::vector<int> sorted = shift;
    const auto mid = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), mid, sorted.end());
    const int median = *mid;
    for (std::size_t m = 0; m < cycles.size(); ++m) onset[cycles[m]] += shift[m] - median;
}

}  // namespace

bool WideComplexesUnderMuscleNoise() {
    return MuscleNoiseOverComplexes() && AveragedComplexesWide() && WideComplexesUpToMeanRr(kLongestRrAt100);
}

OnsetsPlacedOnComplexes::OnsetsPlacedOnComplexes() {
    WorkArea& wa = WA();
    if (!WideComplexesUnderMuscleNoise()) return;
    fused_ = wa.beatpass.FusedQrsOnset;
    placed_ = true;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) PlaceGroup(g, wa.beatpass.FusedQrsOnset[g]);
}

void OnsetsPlacedOnComplexes::Restore() {
    if (!placed_) return;
    WA().beatpass.FusedQrsOnset = fused_;
    placed_ = false;
}

}  // namespace ecg
