// The spikes left in the signal are found lead by lead at the input rate,
// as the stimulus artefacts are, but with no condition on the steps that
// enter and leave them: only their width, their return to the level they
// left and the quiet signal around them tell them from waves.  A ventricular
// rate above 300 per minute is no heart's, so a group whose spikes stand
// more densely is taken as a train of artefacts, however each one is shaped.
#include "analysis/prepare/spike_trains.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "analysis/prepare/stimulus_artefacts.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

// Widest spike left in, seconds: half of the narrowest QRS complex (40 ms).
constexpr long double kLeftInSpikeSeconds = 0.020;
// Spikes of a group per second of record above which they stand faster than
// any ventricular rate (300 per minute).
constexpr int32_t kLeftInSpikesPerSecond = 5;
// Least spikes left in per second of record that make a train of them.
constexpr int32_t kLeftInLeastPerSecond = 1;

// Largest less smallest sample of x over from..to.
int32_t Range(const OneLeadSignal& x, int32_t from, int32_t to) {
    int32_t lo = x[from], hi = x[from];
    for (int32_t k = from + 1; k <= to; ++k) {
        lo = std::min<int32_t>(lo, x[k]);
        hi = std::max<int32_t>(hi, x[k]);
    }
    return hi - lo;
}

// Whether samples a + 1..b - 1 are a spike between a and b with `margin`
// quiet samples on either side.
bool IsLeftInSpike(const OneLeadSignal& x, int32_t a, int32_t b, int32_t margin) {
    const int32_t xa = x[a], xb = x[b];
    int32_t largest = 0, sign = 0;
    for (int32_t k = a + 1; k < b; ++k) {
        const int32_t line = xa + RoundHalfEven(static_cast<double>(xb - xa) * (k - a) / (b - a));
        const int32_t d = x[k] - line;
        const int32_t s = d > 0 ? 1 : (d < 0 ? -1 : 0);
        if (s == 0 || (sign != 0 && s != sign)) return false;
        sign = s;
        largest = std::max(largest, std::abs(d));
    }
    if (largest < kArtefactSpikeLeast || 2 * std::abs(xb - xa) > largest) return false;
    return 4 * Range(x, a - margin, a) <= largest && 4 * Range(x, b, b + margin) <= largest;
}

// Marks the spikes of one lead, at most `widest` samples each with `quiet`
// samples on either side, in the count of `cover`.
void MarkLeadSpikes(const OneLeadSignal& x, OneLeadSignal& cover, int32_t n, int32_t widest, int32_t quiet) {
    const int32_t first = quiet + 1, last = n - widest - quiet - 1;
    for (int32_t a = first; a <= last; ++a) {
        // A spike leaves the level of a by a step of some size.
        if (4 * std::abs(x[a + 1] - x[a]) < kArtefactSpikeLeast) continue;
        // No sample of a spike departs from the line of its ends by more
        // than its farthest from x[a] plus the end's own step, and the ends
        // lie within half its height of each other: widths whose bound falls
        // short of the height a spike needs, or of the quiet before it, or
        // whose end steps farther than any sample inside, make none.
        const int32_t before = Range(x, a - quiet, a);
        int32_t reach = 0;
        for (int32_t w = 1; w <= widest; ++w) {
            reach = std::max(reach, std::abs(x[a + w] - x[a]));
            const int32_t end = std::abs(x[a + w + 1] - x[a]);
            if (end > reach || reach + end < kArtefactSpikeLeast || reach + end < 4 * before) continue;
            if (!IsLeftInSpike(x, a, a + w + 1, quiet)) continue;
            for (int32_t k = a + 1; k <= a + w; ++k) cover[k] = ToInt16(cover[k] + 1);
            a += w;
            break;
        }
    }
}

// Spikes of the group: stretches of marked samples no wider than a spike
// that more than half of the group's leads mark somewhere.
int32_t CountGroupSpikes(const OneLeadSignal& cover, int32_t n, int channels, int32_t widest) {
    const int32_t quorum = channels / 2 + 1;
    int32_t spikes = 0, k = 1;
    while (k <= n) {
        if (cover[k] == 0) {
            ++k;
            continue;
        }
        const int32_t from = k;
        int32_t most = 0;
        for (; k <= n && cover[k] > 0; ++k) most = std::max<int32_t>(most, cover[k]);
        if (most >= quorum && k - from <= widest) ++spikes;
    }
    return spikes;
}

}  // namespace

void FindSpikeTrainsLeftIn() {
    WorkArea& wa = WA();
    PreparationState& prep = wa.prep;
    prep.SpikesLeftInCount = 0;
    prep.SpikeTrainLeftIn = false;
    LeadSignals& input = InputAtRate();
    OneLeadSignal& cover = wa.sig.OneLeadBuffer;
    const int32_t n = std::min<int32_t>(wa.time.LoadedSampleCount, kMaxSamples);
    const int32_t widest = SamplesAtInputRate(kLeftInSpikeSeconds);
    const int32_t quiet = SamplesAtInputRate(kArtefactQuietSeconds);
    const int channels = wa.layout.ChannelsPerGroup;
    if (n < 2 * widest + 2 * quiet + 4 || channels < 1) return;
    std::fill(cover.begin(), cover.begin() + n, int16_t{0});  // samples 1..n
    int32_t most = 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int k = 1; k <= channels; ++k) MarkLeadSpikes(input[LeadOfSlot(g, k)], cover, n, widest, quiet);
        most = std::max(most, CountGroupSpikes(cover, n, channels, widest));
        std::fill(cover.begin(), cover.begin() + n, int16_t{0});  // samples 1..n
    }
    prep.SpikesLeftInCount = ToInt16(std::min<int32_t>(most, INT16_MAX));
    // A train whose spikes the bridging took in part keeps the others: the
    // spikes left in, one a second or more, with those bridged (a group's
    // share of them) stand more densely than kLeftInSpikesPerSecond.
    const int64_t rate = wa.time.InputSampleRate;
    const int64_t train = most + prep.ArtefactSpikeCount / std::max<int32_t>(1, wa.layout.GroupCount);
    prep.SpikeTrainLeftIn = static_cast<int64_t>(most) * rate >= static_cast<int64_t>(kLeftInLeastPerSecond) * n &&
                            train * rate > static_cast<int64_t>(kLeftInSpikesPerSecond) * n;
}

}  // namespace ecg
