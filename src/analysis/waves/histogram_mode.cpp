// Histogram mode of a wave list: the typical entry is the one with the most
// other entries within a tolerance of it.  The tolerance starts small and
// grows by one sample or unit until some entry has a neighbour.
//
// Only waves of a plausible span take part (Low < span < High; a wave next
// to a blanked stretch may be up to 5 samples shorter, since the blanking
// cut it), and a filter by the list's kind leaves out the waves whose
// measure the blanking may have cut:
//
//   kind  list              left out when
//   1     WaveSpan          a blanked stretch lies before or after the wave
//   2, 6  right width/ht    the blanked stretch after the peak begins less than
//                           0.7 typical spans after it, or the one before ends
//                           less than 10 samples before it
//   3, 5  left width/ht     the mirror image of kinds 2 and 6
//   4     WavePeakInterval  the interval itself lies outside Low..High
//   7, 8  slopes            the slope was not measured (-100)
//   9     WaveCoreHeight    never (a core height of -100 is no positive value)
#include "analysis/waves/atrial_waves.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

bool KindExcludes(const AtrialWaveLists& w, const AtrialWaveList& values, int16_t kind, int16_t low, int16_t high,
                  int32_t i) {
    const int32_t peak = w.WavePeak[i];
    const int32_t before = w.WaveGapBefore[i];
    const int32_t after = w.WaveGapAfter[i];
    // 0.7 typical spans, formed in extended precision.
    const long double reach = static_cast<long double>(w.TypicalWaveSpan) * 0.7;
    switch (kind) {
        case kModeSpan:
            return before > 0 || after > 0;
        case kModeRightWidth:
        case kModeRightHeight:
            return (after > 0 && after < peak + reach) || before > peak - 10;
        case kModeLeftWidth:
        case kModeLeftHeight:
            return (before > 0 && before > peak - reach) || (after > 0 && after < peak + 10);
        case kModePeakInterval:
            return values[i] < low || values[i] > high;
        case kModeLeftSlope:
        case kModeRightSlope:
            return values[i] == kUnsetWaveMeasure;
        default:
            return false;
    }
}

// Rounds of the neighbour mean at most (it settles in two or three).
inline constexpr int kNeighbourMeanRounds = 5;

// The waves 1..n that take part in the mode of `values` (span filter, value
// above 0, kind filter).
std::vector<int32_t> EligibleWaves(const AtrialWaveList& values, int16_t kind, int16_t low, int16_t high, int16_t n) {
    const AtrialWaveLists& w = WA().atrial_lists;
    std::vector<int32_t> eligible;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t span = w.WaveSpan[i];
        const bool next_to_gap = w.WaveGapBefore[i] > 0 || w.WaveGapAfter[i] > 0;
        const bool span_ok = span > low || (low - 5 < span && next_to_gap);
        if (!span_ok || span >= high) continue;
        if (values[i] <= 0) continue;
        if (KindExcludes(w, values, kind, low, high, i)) continue;
        eligible.push_back(i);
    }
    return eligible;
}

// The sorted values of the eligible waves and the tolerance at which the
// first of them gains a neighbour (0 when there is none by tol_to).
int64_t ModeTolerance(const AtrialWaveList& values, const std::vector<int32_t>& eligible, int16_t tol_from,
                      int16_t tol_to, std::vector<int64_t>& sorted) {
    sorted.clear();
    sorted.reserve(eligible.size());
    for (const int32_t i : eligible) sorted.push_back(values[i]);
    std::sort(sorted.begin(), sorted.end());
    if (sorted.size() < 2) return 0;
    int64_t closest = sorted[1] - sorted[0];
    for (std::size_t k = 2; k < sorted.size(); ++k) closest = std::min(closest, sorted[k] - sorted[k - 1]);
    const int64_t tol = std::max<int64_t>(tol_from, closest + 1);
    return tol > tol_to ? 0 : tol;
}

}  // namespace

int16_t HistogramMode(const AtrialWaveList& values, int16_t kind, int16_t tol_from, int16_t tol_to, int16_t low,
                      int16_t high, int16_t n) {
    const std::vector<int32_t> eligible = EligibleWaves(values, kind, low, high, n);

    // Counts are 0 at every tolerance up to the smallest distance between
    // two eligible values, so the first tolerance that gives an entry a
    // neighbour is that distance + 1 (never below tol_from); at it, the
    // first entry with the most neighbours is the mode.  The neighbours of
    // an entry are counted on the sorted values: those within tol - 1 of it,
    // itself excluded.
    std::vector<int64_t> sorted;
    const int64_t tol = ModeTolerance(values, eligible, tol_from, tol_to, sorted);
    if (tol == 0) return 0;

    int16_t best = 0;
    int64_t best_count = 0;
    for (const int32_t i : eligible) {
        const int64_t v = values[i];
        const auto lo = std::lower_bound(sorted.begin(), sorted.end(), v - tol + 1);
        const auto hi = std::upper_bound(sorted.begin(), sorted.end(), v + tol - 1);
        const int64_t count = (hi - lo) - 1;
        if (count > best_count) {
            best = ToInt16(i);
            best_count = count;
        }
    }
    return best;
}

int32_t HistogramModeNeighbourMean(const AtrialWaveList& values, int16_t kind, int16_t tol_from, int16_t tol_to,
                                   int16_t low, int16_t high, int16_t n, int32_t typical) {
    const std::vector<int32_t> eligible = EligibleWaves(values, kind, low, high, n);
    std::vector<int64_t> sorted;
    const int64_t tol = ModeTolerance(values, eligible, tol_from, tol_to, sorted);
    if (tol == 0) return 0;
    // The mean of the values within tol - 1 of the centre, the centre moved
    // to it, until the values counted stay the same: a typical value at the
    // edge of its cluster is drawn to the cluster's middle.
    double centre = typical;
    int64_t last_count = -1;
    int64_t last_sum = 0;
    for (int round = 0; round < kNeighbourMeanRounds; ++round) {
        int64_t sum = 0;
        int64_t count = 0;
        for (const int64_t v : sorted) {
            if (static_cast<double>(v) > centre - static_cast<double>(tol) &&
                static_cast<double>(v) < centre + static_cast<double>(tol)) {
                sum += v;
                ++count;
            }
        }
        if (count == 0) return 0;
        if (count == last_count && sum == last_sum) break;
        last_count = count;
        last_sum = sum;
        centre = static_cast<double>(sum) / static_cast<double>(count);
    }
    return RoundHalfEven(centre);
}

}  // namespace ecg
