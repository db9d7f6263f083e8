#include "analysis/prepare/moving_average.h"

#include "base/rounding.h"

namespace ecg {

void RoundedMovingAverage(const OneLeadSignal& in, OneLeadSignal& out, int32_t n, int32_t first, int32_t last,
                          int left, int right) {
    const int width = left + right + 1;
    for (int32_t q = first; q <= last; ++q) {
        long long s = 0;
        for (int32_t t = q - left; t <= q + right; ++t) s += in[t];
        out[q] = ToInt16(RoundHalfEven(static_cast<double>(s) / width));
    }
    for (int32_t q = 1; q < first; ++q) out[q] = out[first];
    for (int32_t q = last + 1; q <= n; ++q) out[q] = out[last];
}

}  // namespace ecg
