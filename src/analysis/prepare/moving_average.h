// The rounded moving average of one lead, the smoothing step shared by the
// group signal, the mains filters and the 500-per-second path.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"

namespace ecg {

// out[q] := the mean of in[q - left .. q + right], rounded half to even, for
// q = first..last; then out[1..first - 1] := out[first] and
// out[last + 1..n] := out[last].  Needs left <= first - 1 and
// last + right <= n; `in` and `out` must be different arrays.  The window's
// sum is kept running (one sample in, one out per position): the same exact
// integer sums, so the same rounding, as summing each window afresh.
void RoundedMovingAverage(const OneLeadSignal& in, OneLeadSignal& out, int32_t n, int32_t first, int32_t last,
                          int left, int right);

}  // namespace ecg
