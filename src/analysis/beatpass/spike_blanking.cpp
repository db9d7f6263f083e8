// Blanking of marked pacing spikes in the leads of the first lead group.
//
// A marked spike starts at SpikePositions[s] and lasts the largest of its
// three widths.  The samples from its start up to (not including) the first
// sample after it are replaced by the straight line from the sample just
// before the spike to that first sample after it; both end samples keep
// their values.
#include <algorithm>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kMarkedSpikes = 20;  // capacity of the spike list

void BlankSpike(OneLeadSignal& x, int32_t p, int16_t width) {
    const int32_t a = p >= 2 ? p - 1 : 1;
    const int32_t b = AddInt32(p, width);
    const int32_t va = x[a], vb = x[b];
    for (int32_t t = p; t < b; ++t) {
        const long double share = static_cast<long double>(vb - va) * (t - a) / (b - a);
        x[t] = ToInt16(va + RoundHalfEven(static_cast<double>(share)));
    }
}

}  // namespace

void BlankMarkedSpikes() {
    WorkArea& wa = WA();
    const PersistentDetectionSettings& marks = wa.persistent_detection;
    for (int s = 1; s <= kMarkedSpikes; ++s) {
        const int32_t p = marks.SpikePositions[s];
        if (p <= 0) break;
        int16_t width = 0;
        for (int i = 1; i <= 3; ++i) width = std::max(width, marks.SpikeWidths[s][i]);
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k)
            BlankSpike(wa.sig.AnalysisSignal[wa.layout.LeadOrder[k]], p, width);
    }
}

}  // namespace ecg
