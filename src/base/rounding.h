// Real-to-integer conversion of the whole library, and the trace points of
// the analysis.
#pragma once

#include <cstdint>
#include <string>

namespace ecg {

// x rounded to the nearest integer, an exact half to the even neighbour.
// Truncates first and decides by the 64-bit fraction, so the result does not
// depend on the processor's rounding mode.  NaN gives 0; a result outside the
// signed 32-bit range (infinities included) is a RangeError.
int32_t RoundHalfEven(double x);

// As RoundHalfEven, but an exact half goes away from zero.  No caller.
int32_t RoundHalfAway(double x);

// Trace points of the analysis stages: traces are never kept.
inline void DebugTrace(const std::string&) {}
inline void DebugBreakpoint() {}

}  // namespace ecg
