#include "analysis/measurement/sawtooth_free_qrs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "analysis/analysis_limits.h"
#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/work_area.h"

namespace ecg {

namespace {

// Atrial intervals of a flutter at 350 and 240 per minute, samples.
constexpr int32_t kShortestLag = 43;
constexpr int32_t kLongestLag = 62;
// A flutter conducted 2:1 or slower: the lag at most this share of the
// median interval between the beats (a ventricular rhythm repeats at its
// own interval, which no lag within this reach finds).
constexpr int32_t kLagPerIntervalNum = 2, kLagPerIntervalDen = 3;
// The stretch before the apex the sawtooth is sought in: from these shares
// of the median interval (twentieths, ascending) back to kComplexReach
// before the apex.  The stretch and its copy one lag earlier fall on the
// waves' steep limbs at one start and miss them at another, and the T wave
// of the beat before reaches into the copy of the longest: the start that
// leaves the least is taken.
constexpr std::array<int32_t, 3> kStretchShares{15, 16, 17};
constexpr int32_t kStretchShareDen = 20;
constexpr int32_t kComplexReach = 25;  // samples: the complex lies within 0.1 s of its apex
constexpr int32_t kLagMargin = 4;      // samples kept short of one lag past the onset
constexpr int32_t kShortestStretch = 12;
constexpr double kBeatInterval = 0.75;  // of the median interval: a beat's intervals to both neighbours
constexpr std::size_t kFewestBeats = 3;
// The residue of the stretch less its copy one lag earlier, of the stretch's
// energy: at or below it the waves repeat.
constexpr double kSawtoothResidue = 0.5;
// The stretch's mean square about its straight line, summed over the group's leads,
// signal units squared, below which it holds no waves (20 microvolts root
// mean square in each of three leads).
constexpr double kLeastWaveEnergy = 12.0;
// The share of the peak energy of the difference that counts as the complex.
constexpr double kComplexShare = 0.05;

struct GroupBeats {
    std::vector<int32_t> apexes;
    int32_t median_interval = 0;
};

GroupBeats ApartBeats(int16_t group) {
    const WorkArea& wa = WA();
    GroupBeats out;
    std::vector<int16_t> measured;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c)
        if (wa.beatpass.FusedQrsOnset[group][c] > 0 && wa.beatpass.FusedQrsEnd[group][c] > wa.beatpass.FusedQrsOnset[group][c])
            measured.push_back(c);
    if (measured.size() < kFewestBeats + 2) return out;
    std::vector<int32_t> intervals;
    for (std::size_t i = 1; i < measured.size(); ++i)
        intervals.push_back(wa.beatpass.FusedQrsOnset[group][measured[i]] - wa.beatpass.FusedQrsOnset[group][measured[i - 1]]);
    std::vector<int32_t> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    out.median_interval = sorted[sorted.size() / 2];
    const std::vector<double> median = MedianLeadVector(group, measured);
    if (median.empty()) return out;
    std::size_t dominant = 0;
    for (std::size_t k = 1; k < median.size(); ++k)
        if (std::abs(median[k]) > std::abs(median[dominant])) dominant = k;
    const int16_t lead = LeadOfSlot(group, static_cast<int>(dominant) + 1);
    const int sign = median[dominant] < 0 ? -1 : 1;
    const double least = kBeatInterval * out.median_interval;
    for (std::size_t i = 1; i + 1 < measured.size(); ++i) {
        if (intervals[i - 1] < least || intervals[i] < least) continue;
        const int32_t onset = wa.beatpass.FusedQrsOnset[group][measured[i]];
        const int32_t end = std::min(wa.beatpass.FusedQrsEnd[group][measured[i]], wa.time.SampleCount);
        const int16_t base = wa.sig.AnalysisSignal[lead][onset];
        if (base == kNoSample) continue;
        int32_t apex = onset, largest = 0;
        for (int32_t s = onset; s <= end; ++s) {
            const int16_t v = wa.sig.AnalysisSignal[lead][s];
            if (v != kNoSample && sign * (v - base) > largest) {
                largest = sign * (v - base);
                apex = s;
            }
        }
        out.apexes.push_back(apex);
    }
    return out;
}

// The group's width (samples), 0 without a sawtooth.
int32_t GroupWidth(int16_t group) {
    const WorkArea& wa = WA();
    const GroupBeats beats = ApartBeats(group);
    if (beats.apexes.size() < kFewestBeats) return 0;
    const int32_t longest_lag = std::min(kLongestLag, kLagPerIntervalNum * beats.median_interval / kLagPerIntervalDen);
    if (longest_lag < kShortestLag) return 0;
    const int32_t back = kStretchShares.back() * beats.median_interval / kStretchShareDen;
    const int32_t fwd = kComplexReach + longest_lag;
    const int leads = wa.layout.ChannelsPerGroup;
    const auto width = static_cast<std::size_t>(back + fwd + 1);
    std::vector<double> sum(static_cast<std::size_t>(leads) * width, 0.0);
    int count = 0;
    for (const int32_t apex : beats.apexes) {
        if (apex - back < 1 || apex + fwd > wa.time.SampleCount) continue;
        bool blanked = false;
        for (int k = 1; k <= leads && !blanked; ++k)
            for (int32_t d = -back; d <= fwd && !blanked; ++d)
                blanked = wa.sig.AnalysisSignal[LeadOfSlot(group, k)][apex + d] == kNoSample;
        if (blanked) continue;
        for (int k = 1; k <= leads; ++k)
            for (int32_t d = -back; d <= fwd; ++d)
                sum[static_cast<std::size_t>(k - 1) * width + static_cast<std::size_t>(d + back)] +=
                    wa.sig.AnalysisSignal[LeadOfSlot(group, k)][apex + d];
        ++count;
    }
    if (count < static_cast<int>(kFewestBeats)) return 0;
    const auto at = [&](int k, int32_t d) { return sum[static_cast<std::size_t>(k) * width + static_cast<std::size_t>(d + back)] / count; };

    // The lag that leaves the least of the stretch before the complex, the
    // stretch starting at each of its starts.
    double best = -1.0, best_energy = 0.0;
    int32_t lag = 0;
    for (const int32_t share : kStretchShares)
    for (int32_t l = kShortestLag; l <= longest_lag; ++l) {
        const int32_t first = -(share * beats.median_interval / kStretchShareDen) + l, last = -kComplexReach;
        if (last - first + 1 < kShortestStretch) continue;
        double residue = 0.0, energy = 0.0;
        const int32_t n = last - first + l + 1;
        for (int k = 0; k < leads; ++k) {
            // The straight line through the stretch and its copy one lag
            // earlier, least squares: the T wave of the beat before slopes
            // under the waves.
            double st = 0.0, sv = 0.0, stt = 0.0, stv = 0.0;
            for (int32_t d = first - l; d <= last; ++d) {
                st += d;
                sv += at(k, d);
                stt += static_cast<double>(d) * d;
                stv += d * at(k, d);
            }
            const double den = n * stt - st * st;
            const double slope = den > 0.0 ? (n * stv - st * sv) / den : 0.0;
            const double icpt = (sv - slope * st) / n;
            const auto flat = [&](int32_t d) { return at(k, d) - icpt - slope * d; };
            for (int32_t d = first; d <= last; ++d) {
                const double diff = flat(d) - flat(d - l);
                residue += diff * diff;
                energy += flat(d) * flat(d) + flat(d - l) * flat(d - l);
            }
        }
        energy /= 2.0 * static_cast<double>(last - first + 1);
        residue /= static_cast<double>(last - first + 1);
        if (energy <= 0.0) continue;
        if (best < 0.0 || residue / energy < best) {
            best = residue / energy;
            best_energy = energy;
            lag = l;
        }
    }
    if (lag == 0 || best > kSawtoothResidue || best_energy < kLeastWaveEnergy) return 0;

    // The complex in the averaged cycle less its copy one lag earlier (a lag
    // is taken only where its stretch holds kShortestStretch samples, which
    // keeps the copy of the complex's reach inside the window).
    // Each lead's difference weighed against its own largest, so that the
    // slow terminal part of a bundle-branch block's complex in the leads of
    // small swing counts beside the tall R waves of the others.
    std::vector<double> diff(static_cast<std::size_t>(2 * kComplexReach + 1), 0.0);
    for (int k = 0; k < leads; ++k) {
        double largest = 0.0;
        for (int32_t d = -kComplexReach; d <= kComplexReach; ++d)
            largest = std::max(largest, std::abs(at(k, d) - at(k, d - lag)));
        if (largest <= 0.0) continue;
        for (int32_t d = -kComplexReach; d <= kComplexReach; ++d) {
            const double v = (at(k, d) - at(k, d - lag)) / largest;
            diff[static_cast<std::size_t>(d + kComplexReach)] += v * v;
        }
    }
    double peak = 0.0;
    for (const double e : diff) peak = std::max(peak, e);
    if (peak <= 0.0) return 0;
    int32_t left = 0, right = 0;
    for (int32_t d = -kComplexReach; d <= kComplexReach; ++d)
        if (diff[static_cast<std::size_t>(d + kComplexReach)] >= kComplexShare * peak) {
            left = std::min(left, d);
            right = std::max(right, d);
        }
    right = std::min(right, left + lag - kLagMargin);
    return right - left + 1;
}

}  // namespace

int32_t SawtoothFreeQrsWidth() {
    const WorkArea& wa = WA();
    int32_t widest = 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const int32_t w = GroupWidth(g);
        if (w == 0) return 0;
        widest = std::max(widest, w);
    }
    return widest;
}

}  // namespace ecg
