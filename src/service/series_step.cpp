#include "service/series_step.h"

#include <cstddef>

#include "conclusion/dynamics/dynamics.h"
#include "service/processor.h"

namespace ecg {

void ProcessSeriesItem(int16_t n, TCGMProcessor& proc) {
    if (n < 0 || static_cast<std::size_t>(n) >= proc.Snapshots.size()) return;
    const auto i = static_cast<std::size_t>(n);
    const TDinamicParams* earlier = i > 0 ? &proc.Snapshots[i - 1] : nullptr;
    ConcludeSeriesItem(earlier, proc.Snapshots[i]);
}

}  // namespace ecg
