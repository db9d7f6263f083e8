#include "analysis/prepare/extremum_walker.h"

#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int32_t kMinStretch = 30;      // shorter stretches are not searched
constexpr int kHoldSamples = 3;          // an extreme holds after more than this many valued samples
constexpr int kTurnBack = 3;             // units the signal must turn back to end a search
constexpr int kFlatBottomReach = 6;      // a flat bottom this near the start moves the minimum
constexpr int32_t kWalkEndMargin = 6;    // the walk stops at a minimum beyond to - 6
constexpr long double kMinSwingDensity = 0.04;  // kept swings (plus one) per sample

struct WidthLimits {
    int32_t drop;   // a side this wide or wider does not count
    int32_t halve;  // a side wider than this counts half
};
constexpr WidthLimits kBetweenComplexes{20, 15};  // mode 0
constexpr WidthLimits kTpSegment{40, 30};         // any other mode

using PositionList = CheckedArray<int32_t, 0, kMaxWalkExtrema>;
using SwingList = CheckedArray<int16_t, 0, kMaxWalkExtrema>;

struct Walk {
    PositionList maxima;  // M
    PositionList minima;  // N
    SwingList rises;      // R: x[M[k]] - x[N[k - 1]]
    SwingList falls;      // F: x[M[k]] - x[N[k]]
    int n = 0;            // steps taken
};

// The walk: minimum, maximum, minimum ... until a search finds nothing new,
// 60 maxima, or a minimum past to - 6.
void Trace(Walk& w, int32_t p, int32_t to, int16_t lead) {
    const OneLeadSignal& x = WA().sig.AnalysisSignal[lead];
    w.minima[0] = NextLocalMin(p, to, lead);
    w.n = 0;
    for (;;) {
        const int k = ++w.n;
        w.maxima[k] = NextLocalMax(w.minima[k - 1], to, lead);
        if (w.maxima[k] == w.minima[k - 1]) return;
        w.minima[k] = NextLocalMin(w.maxima[k], to, lead);
        if (w.minima[k] == w.maxima[k]) return;
        w.rises[k] = ToInt16(x[w.maxima[k]] - x[w.minima[k - 1]]);
        w.falls[k] = ToInt16(x[w.maxima[k]] - x[w.minima[k]]);
        if (k == kMaxWalkExtrema || w.minima[k] > to - kWalkEndMargin) return;
    }
}

// The largest swing dropped: the single largest rise or fall takes its whole extremum out.
void DropLargestSwing(Walk& w) {
    int16_t largest = 0;
    int at = 0;
    for (int k = 1; k <= w.n; ++k) {
        if (w.rises[k] > largest) {
            largest = w.rises[k];
            at = k;
        }
        if (w.falls[k] > largest) {
            largest = w.falls[k];
            at = k;
        }
    }
    if (at == 0) return;
    w.maxima[at] = 0;
    w.rises[at] = 0;
    w.falls[at] = 0;
}

int16_t ApplyWidthRule(int16_t swing, int32_t width, const WidthLimits& lim) {
    if (width >= lim.drop) return 0;
    if (width > lim.halve) return ToInt16(RoundHalfEven(swing / 2.0));
    return swing;
}

// The width rules: wide sides count half or not at all; an extremum left with no
// swing on either side is dropped.  Returns the number kept.
int KeepShortSwings(Walk& w, const WidthLimits& lim) {
    int kept = 0;
    for (int k = 1; k <= w.n; ++k) {
        w.falls[k] = ApplyWidthRule(w.falls[k], w.minima[k] - w.maxima[k], lim);
        w.rises[k] = ApplyWidthRule(w.rises[k], w.maxima[k] - w.minima[k - 1], lim);
        const int16_t r = w.rises[k], f = w.falls[k];
        if ((r < 1 && f <= 1) || (r <= 1 && f < 1))
            w.maxima[k] = 0;
        else
            ++kept;
    }
    return kept;
}

}  // namespace

int32_t NextLocalMax(int32_t start, int32_t to, int16_t lead) {
    const OneLeadSignal& x = WA().sig.AnalysisSignal[lead];
    int32_t best = start, pos = start;
    int16_t v = x[start];
    int since = 0;
    for (;;) {
        if (pos >= to - 2) return best;
        if (best != start && (since > kHoldSamples || x[pos] <= v - kTurnBack)) return best;
        ++pos;
        if (x[pos] > kNoSample) {
            ++since;
            if (x[pos] > v) {
                best = pos;
                v = x[pos];
                since = 0;
            }
        }
    }
}

int32_t NextLocalMin(int32_t start, int32_t to, int16_t lead) {
    const OneLeadSignal& x = WA().sig.AnalysisSignal[lead];
    int32_t best = start, pos = start;
    int16_t v = x[start];
    int since = 0;
    for (;;) {
        if (pos >= to - 2) return best;
        if (best != start && (since > kHoldSamples || x[pos] >= v + kTurnBack)) return best;
        ++pos;
        if (x[pos] > kNoSample) {
            ++since;
            if (x[pos] < v || (x[pos] == v && pos - start < kFlatBottomReach)) {
                best = pos;
                v = x[pos];
                since = 0;
            }
        }
    }
}

void WalkExtrema(int32_t from, int32_t to, int16_t lead, int16_t mode) {
    WorkArea& wa = WA();
    wa.detect.ExtremaSwing = 0;
    if (to - from < kMinStretch) return;

    const OneLeadSignal& x = wa.sig.AnalysisSignal[lead];
    int32_t p = from;
    while (x[p] == kNoSample && p < to) ++p;

    Walk w;
    Trace(w, p, to, lead);
    if (w.n < 3) return;
    DropLargestSwing(w);
    const int kept = KeepShortSwings(w, mode == 0 ? kBetweenComplexes : kTpSegment);

    if (kept < 2) return;
    if (static_cast<long double>(kept + 1) / static_cast<long double>(to - from) < kMinSwingDensity) return;
    long long sum = 0;
    for (int k = 1; k <= w.n; ++k)
        if (w.maxima[k] > 0) sum += w.rises[k] + w.falls[k];
    wa.detect.ExtremaSwing = ToInt16(RoundHalfEven(static_cast<double>(sum) / (2.0 * kept)));
}

}  // namespace ecg
