#include "analysis/beatpass/fast_wide_rhythm.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/work_area.h"

namespace ecg {
namespace {

constexpr int16_t kLongestFastRr = 100;  // samples: 150 per minute at 250 samples per second
constexpr int32_t kWideQrs = 30;         // samples: 0.12 s

// The fused QRS widths of the group's beats that have both points, samples.
std::vector<int32_t> FusedWidths(int16_t group) {
    const WorkArea& wa = WA();
    std::vector<int32_t> widths;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        const int32_t onset = wa.beatpass.FusedQrsOnset[group][c];
        const int32_t end = wa.beatpass.FusedQrsEnd[group][c];
        if (onset > 0 && end > onset) widths.push_back(end - onset);
    }
    return widths;
}

bool GroupIsFastAndWide(int16_t group) {
    const WorkArea& wa = WA();
    const int16_t mean_rr = wa.beatpass.GroupMeanRrInterval[group];
    if (mean_rr <= 0 || mean_rr > kLongestFastRr) return false;
    std::vector<int32_t> widths = FusedWidths(group);
    // Half the beats or more measured: counts compared as 2n >= count.
    if (widths.empty() || 2 * static_cast<int32_t>(widths.size()) < wa.cycles.CycleCount[group]) return false;
    const auto n = static_cast<std::ptrdiff_t>(widths.size());
    // Nine in ten widths or more wide: noise gives narrow ones among them.
    const auto wide = std::count_if(widths.begin(), widths.end(), [](int32_t w) { return w >= kWideQrs; });
    if (10 * wide < 9 * n) return false;
    std::sort(widths.begin(), widths.end());
    const int32_t median = widths[widths.size() / 2];
    if (median < kWideQrs) return false;
    // Within a fifth below the median to a half above it, in integers
    // 5w >= 4m and 2w <= 3m: a P wave or the preceding T wave fused onto
    // the edge of a complex lengthens its width, never shortens it.
    const auto close = std::count_if(widths.begin(), widths.end(), [median](int32_t w) {
        return 5 * w >= 4 * median && 2 * w <= 3 * median;
    });
    return 4 * close >= 3 * n;
}

}  // namespace

void MarkFastWideRhythm() {
    WorkArea& wa = WA();
    bool all = wa.layout.GroupCount > 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount && all; ++g) all = GroupIsFastAndWide(g);
    wa.beatresults.FastWideRhythm = all ? 1 : 0;
}

bool FastWideRhythm() { return WA().beatresults.FastWideRhythm != 0; }

}  // namespace ecg
