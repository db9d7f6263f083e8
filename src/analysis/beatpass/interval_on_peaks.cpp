#include "analysis/beatpass/interval_on_peaks.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

// The main peaks of two complexes keep their interval in a lead within
// this of the median over the leads, samples (20 ms): a lead whose peak
// moves from one lobe of the complex to another, or to another wave, lies
// farther off.
constexpr int32_t kPeaksAgreeWithin = 5;

}  // namespace

int16_t IntervalTheComplexesMake(int16_t group, int16_t c, bool at_any_length) {
    const WorkArea& wa = WA();
    const int16_t onsets = wa.beatpass.CycleRrIntervals[group][c];
    if (onsets <= 0 || (onsets >= kShortestTwoBeatsOnOnsets && !at_any_length) || c < 1 ||
        c >= wa.cycles.CycleCount[group] || MedianFusedQrsWidth(group) < kWideGroupQrs)
        return onsets;
    const int channels = wa.layout.ChannelsPerGroup;
    std::vector<int32_t> spans;
    for (int k = 1; k <= channels; ++k) {
        const auto& peaks = wa.lead_complexes.LeadMainPeak[LeadOfSlot(group, k)];
        if (peaks[c] > 0 && peaks[c + 1] > peaks[c]) spans.push_back(peaks[c + 1] - peaks[c]);
    }
    if (spans.empty()) return onsets;
    const auto middle = spans.begin() + static_cast<std::ptrdiff_t>((spans.size() - 1) / 2);
    std::nth_element(spans.begin(), middle, spans.end());
    const int32_t span = *middle;
    const auto agreeing = std::count_if(spans.begin(), spans.end(),
                                        [span](int32_t s) { return std::abs(s - span) <= kPeaksAgreeWithin; });
    // More than half of the group's leads: 2n > channels.
    if (2 * static_cast<int>(agreeing) <= channels || span <= onsets) return onsets;
    return ToInt16(span);
}

}  // namespace ecg
