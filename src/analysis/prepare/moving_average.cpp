#include "analysis/prepare/moving_average.h"

#include "base/rounding.h"

namespace ecg {

void RoundedMovingAverage(const OneLeadSignal& in, OneLeadSignal& out, int32_t n, int32_t first, int32_t last,
                          int left, int right) {
    const int width = left + right + 1;
    if (first <= last) {
        // The window's ends are checked once here; the running sum then
        // reads only samples between them.  It is the exact integer sum of
        // the window, as a fresh sum would be.
        (void)in[first - left];
        (void)in[last + right];
        const int16_t* x = &in[first - left];
        long long s = 0;
        for (int t = 0; t < width; ++t) s += x[t];
        for (int32_t q = first;; ++q) {
            out[q] = ToInt16(RoundHalfEven(static_cast<double>(s) / width));
            if (q == last) break;
            s += x[q - first + width] - x[q - first];
        }
    }
    for (int32_t q = 1; q < first; ++q) out[q] = out[first];
    for (int32_t q = last + 1; q <= n; ++q) out[q] = out[last];
}

}  // namespace ecg
