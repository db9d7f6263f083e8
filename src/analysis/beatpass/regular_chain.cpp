// The regular chain of a series of detections (see regular_chain.h).
#include "analysis/beatpass/regular_chain.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ecg {
namespace {

// The step of a regular rhythm among extra detections: the interval at
// three quarters of the sorted series (the extra detections split intervals
// into shorter ones), and its tolerance, a tenth of it: the noise moves a
// fused onset by some tens of milliseconds.
constexpr int kStepQuantileNum = 3;
constexpr int kStepQuantileDen = 4;
constexpr int kStepTolerancePercent = 10;

// The detections' times, from 0 at the series' first: a detection at or
// before the one ahead of it is the same complex detected twice (its main
// peak the same, or a sample or two earlier in a noisy lead); it stands at
// that time, never on a chain beside it.
std::vector<int> DetectionTimes(const std::vector<int>& intervals) {
    std::vector<int> times{0};
    for (int rr : intervals) times.push_back(times.back() + std::max(rr, 0));
    return times;
}

// The longest chain over `times` at `step` (see ChainAtStep), with the
// count of its detections; empty where none starts and ends within
// `edge_steps` steps of the series' edges.
std::vector<int> LongestChain(const std::vector<int>& times, int step, int edge_steps = 1) {
    const int n = static_cast<int>(times.size()) - 1;
    const int tolerance = step * kStepTolerancePercent / 100;
    const int edge = edge_steps * step + tolerance;
    // beats[j]: the most detections of a chain that starts within the edge
    // reach of the first detection and ends at detection j (0 where none does),
    // before[j] the detection ahead of j on that chain (-1 for its first).
    std::vector<int> beats(times.size(), 0), before(times.size(), -1);
    for (int j = 0; j <= n; ++j) {
        if (times[j] - times[0] <= edge) beats[j] = 1;
        for (int i = 0; i < j; ++i) {
            const int gap = times[j] - times[i];
            if (beats[i] > 0 && gap >= step - tolerance && gap <= step + tolerance && beats[i] + 1 > beats[j]) {
                beats[j] = beats[i] + 1;
                before[j] = i;
            }
        }
    }
    int best = 0, last = -1;
    for (int j = 0; j <= n; ++j)
        if (times[n] - times[j] <= edge && beats[j] > best) {
            best = beats[j];
            last = j;
        }
    std::vector<int> chain;
    for (int j = last; j >= 0; j = before[j]) chain.push_back(j);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

}  // namespace

std::vector<int> RegularChainAmongExtras(const std::vector<int>& intervals) {
    return RegularChainReaching(intervals, 1);
}

std::vector<int> RegularChainReaching(const std::vector<int>& intervals, int edge_steps) {
    const std::vector<int> times = DetectionTimes(intervals);
    const int n = static_cast<int>(times.size()) - 1;
    if (n < kMinRepeatIntervals) return {};
    std::vector<int> rr;
    for (int i = 1; i <= n; ++i) rr.push_back(times[i] - times[i - 1]);
    std::sort(rr.begin(), rr.end());
    const int step = rr[static_cast<std::size_t>(n * kStepQuantileNum / kStepQuantileDen)];
    const std::vector<int> chain = LongestChain(times, step, edge_steps);
    const int best = static_cast<int>(chain.size());
    if (!(best - 1 >= kMinRepeatIntervals && 2 * best >= n + 1 && best < n + 1)) return {};
    return chain;
}

std::vector<int> ChainAtStep(const std::vector<int>& intervals, int step) {
    const std::vector<int> times = DetectionTimes(intervals);
    const int n = static_cast<int>(times.size()) - 1;
    if (n < kMinRepeatIntervals || step <= 0) return {};
    const std::vector<int> chain = LongestChain(times, step);
    const int best = static_cast<int>(chain.size());
    if (!(best - 1 >= kMinRepeatIntervals && best < n + 1)) return {};
    return chain;
}

}  // namespace ecg
