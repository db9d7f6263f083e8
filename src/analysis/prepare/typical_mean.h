// Robust estimate of a periodic interference from five samples of one phase,
// shared by the mains filters, the paced-lead restoration and the
// 500-per-second processing; and the span of the estimates beside a complex.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

// Mean of the three most typical of five values: the rounded mean m of all
// five, then the two values farthest from m are left out and the other
// three averaged (rounded half to even).  Scanning in order, a value whose
// distance from m is at least the largest so far becomes the largest and
// the former largest the second; otherwise a distance at least the second
// makes it the second.  On equal distances the later value is left out.
inline int32_t MeanOfThreeMostTypical(const std::array<int32_t, 5>& v) {
    long long sum = 0;
    for (int32_t x : v) sum += x;
    const int32_t m = RoundHalfEven(static_cast<double>(sum) / 5.0);
    // Both distances start at 0, so the first two values always take the
    // two places.
    int largest = -1, second = -1;
    long long largest_dev = 0, second_dev = 0;
    for (int k = 0; k < 5; ++k) {
        const long long dev = std::llabs(static_cast<long long>(v[static_cast<std::size_t>(k)]) - m);
        if (dev >= largest_dev) {
            second = largest;
            second_dev = largest_dev;
            largest = k;
            largest_dev = dev;
        } else if (dev >= second_dev) {
            second = k;
            second_dev = dev;
        }
    }
    long long kept = 0;
    for (int k = 0; k < 5; ++k)
        if (k != largest && k != second) kept += v[static_cast<std::size_t>(k)];
    return RoundHalfEven(static_cast<double>(kept) / 3.0);
}

// The span of 0 and the per-phase interference estimates before and after a
// complex (phases 1..N - 1), raising the lead's width limit to the largest
// estimate.
template <std::size_t N>
int32_t EstimateSpan(const std::array<int32_t, N>& before, const std::array<int32_t, N>& after,
                     int16_t& width_limit) {
    int32_t hi = 0, lo = 0;
    for (std::size_t phase = 1; phase < N; ++phase)
        for (int32_t v : {before[phase], after[phase]}) {
            hi = std::max(hi, v);
            lo = std::min(lo, v);
            if (v > width_limit) width_limit = ToInt16(v);
        }
    return hi - lo;
}

}  // namespace ecg
