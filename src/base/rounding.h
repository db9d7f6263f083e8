// Real-to-integer conversion of the whole library, and the trace points of
// the analysis.
#pragma once

#include <cstdint>
#include <string>

namespace ecg {

// Values outside the open interval (-2^31, 2^31 - 1), and NaN, rounded
// half to even with the range check of RoundHalfEven.
int32_t RoundHalfEvenWide(double x);

// x rounded to the nearest integer, an exact half to the even neighbour.
// Truncates first and decides by the fraction, so the result does not
// depend on the processor's rounding mode.  NaN gives 0; a result outside the
// signed 32-bit range (infinities included) is a RangeError.  Inline: the
// analysis converts every sample it scales or averages.
inline int32_t RoundHalfEven(double x) {
    // Inside the interval the truncation fits 32 bits, x - t is exact, and
    // the neighbour chosen stays inside the range.  NaN fails both tests.
    if (x > -2147483648.0 && x < 2147483647.0) {
        const auto t = static_cast<int32_t>(x);
        const double f = x - static_cast<double>(t);
        if (f > 0.5 || (f == 0.5 && (t & 1) != 0)) return t + 1;
        if (f < -0.5 || (f == -0.5 && (t & 1) != 0)) return t - 1;
        return t;
    }
    return RoundHalfEvenWide(x);
}

// As RoundHalfEven, but an exact half goes away from zero.  No caller.
int32_t RoundHalfAway(double x);

// Trace points of the analysis stages: traces are never kept.
inline void DebugTrace(const std::string&) {}
inline void DebugBreakpoint() {}

}  // namespace ecg
