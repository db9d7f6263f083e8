// Stimulus artefacts are found lead by lead at the input rate, where a
// spike two samples wide at 500 per second still has its full height (the
// reduction to 250 per second would halve it and the moving average spread
// it into a complex-like bump).  The leads' spikes are counted sample by
// sample; the stretches that most leads of the group mark together are the
// artefacts, and each is bridged in every lead of the group by the straight
// line from the sample before it to the sample after it, as the pacing
// spikes of a paced recording are.
#include "analysis/prepare/stimulus_artefacts.h"

#include <algorithm>
#include <cstdlib>

#include "analysis/prepare/unflagged_pacing.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {

LeadSignals& InputAtRate() {
    WorkArea& wa = WA();
    if (wa.time.InputSampleRate == 1000) return wa.sig.InputSignal1000;
    if (wa.time.InputSampleRate == 500) return wa.sig.InputSignal500;
    return wa.sig.InputSignal250;
}

int32_t SamplesAtInputRate(long double seconds) {
    return std::max(1, RoundHalfEven(static_cast<double>(seconds * WA().time.InputSampleRate)));
}

namespace {

// Bridged samples above this share of the record leave the artefacts in.
constexpr int32_t kLeftInShareDivisor = 4;

// Largest one-sample step of x over from..to (both steps' samples inside).
int32_t LargestStep(const OneLeadSignal& x, int32_t from, int32_t to) {
    int32_t m = 0;
    for (int32_t k = from + 1; k <= to; ++k) m = std::max(m, std::abs(x[k] - x[k - 1]));
    return m;
}

// The spike test of samples i..i + w - 1 between a = i - 1 and b = i + w;
// `margin` samples on either side must stay quiet.
bool IsSpike(const OneLeadSignal& x, int32_t i, int32_t w, int32_t margin) {
    const int32_t a = i - 1, b = i + w;
    const int32_t xa = x[a], xb = x[b];
    int32_t largest = 0, least = 0, sign = 0;
    for (int32_t k = i; k < b; ++k) {
        const int32_t line = xa + RoundHalfEven(static_cast<double>(xb - xa) * (k - a) / (b - a));
        const int32_t d = x[k] - line;
        const int32_t s = d > 0 ? 1 : (d < 0 ? -1 : 0);
        if (s == 0 || (sign != 0 && s != sign)) return false;
        sign = s;
        largest = std::max(largest, std::abs(d));
        least = k == i ? std::abs(d) : std::min(least, std::abs(d));
    }
    if (largest < kArtefactSpikeLeast || 3 * least < largest) return false;
    if (2 * std::abs(x[i] - xa) < largest || 2 * std::abs(x[b - 1] - xb) < largest) return false;
    if (2 * std::abs(xb - xa) > largest) return false;
    return 4 * LargestStep(x, a - margin, a) <= largest && 4 * LargestStep(x, b, b + margin) <= largest;
}

// Marks the spikes of one lead, at most `widest` samples each with
// `quiet` samples on either side, in the count of `cover`.
void MarkLeadSpikes(const OneLeadSignal& x, OneLeadSignal& cover, int32_t n, int32_t widest, int32_t quiet) {
    const int32_t first = quiet + 2, last = n - widest - quiet - 1;
    for (int32_t i = first; i <= last; ++i) {
        if (2 * std::abs(x[i] - x[i - 1]) < kArtefactSpikeLeast) continue;
        for (int32_t w = 1; w <= widest; ++w) {
            if (!IsSpike(x, i, w, quiet)) continue;
            for (int32_t k = i; k < i + w; ++k) cover[k] = ToInt16(cover[k] + 1);
            i += w;
            break;
        }
    }
}

// Calls `stretch(from, to)` for every stretch of marked samples that more
// than half of the group's leads mark somewhere.
template <typename F>
void ForEachArtefact(const OneLeadSignal& cover, int32_t n, int channels, F&& stretch) {
    const int32_t quorum = channels / 2 + 1;
    int32_t k = 1;
    while (k <= n) {
        if (cover[k] == 0) {
            ++k;
            continue;
        }
        const int32_t from = k;
        int32_t most = 0;
        for (; k <= n && cover[k] > 0; ++k) most = std::max<int32_t>(most, cover[k]);
        if (most >= quorum) stretch(from, k - 1);
    }
}

// The straight line from the sample before `from` to the one after `to`.
void Bridge(OneLeadSignal& x, int32_t from, int32_t to) {
    const int32_t a = from - 1, b = to + 1;
    const int32_t xa = x[a], xb = x[b];
    for (int32_t k = from; k <= to; ++k)
        x[k] = ToInt16(xa + RoundHalfEven(static_cast<double>(xb - xa) * (k - a) / (b - a)));
}

}  // namespace

void RemoveStimulusArtefacts() {
    WorkArea& wa = WA();
    PreparationState& prep = wa.prep;
    prep.ArtefactSpikeCount = 0;
    prep.ArtefactSpikesLeftIn = false;
    LeadSignals& input = InputAtRate();
    OneLeadSignal& cover = wa.sig.OneLeadBuffer;
    const int32_t n = std::min<int32_t>(wa.time.LoadedSampleCount, kMaxSamples);
    const int32_t widest = SamplesAtInputRate(kArtefactSpikeSeconds);
    const int32_t quiet = SamplesAtInputRate(kArtefactQuietSeconds);
    const int channels = wa.layout.ChannelsPerGroup;
    if (n < 2 * widest + 2 * quiet + 4 || channels < 1) return;
    std::fill(cover.begin(), cover.begin() + n, int16_t{0});  // samples 1..n
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int k = 1; k <= channels; ++k) MarkLeadSpikes(input[LeadOfSlot(g, k)], cover, n, widest, quiet);
        int32_t spikes = 0, bridged = 0;
        ForEachArtefact(cover, n, channels, [&](int32_t from, int32_t to) {
            ++spikes;
            bridged += to - from + 1;
        });
        if (kLeftInShareDivisor * bridged > n) {
            prep.ArtefactSpikesLeftIn = true;
        } else if (spikes > 0) {
            ForEachArtefact(cover, n, channels, [&](int32_t from, int32_t to) {
                for (int k = 1; k <= channels; ++k) Bridge(input[LeadOfSlot(g, k)], from, to);
                ListArtefactSpike(g, from);
            });
            prep.ArtefactSpikeCount = ToInt16(prep.ArtefactSpikeCount + spikes);
        }
        std::fill(cover.begin(), cover.begin() + n, int16_t{0});  // samples 1..n
    }
}

}  // namespace ecg
