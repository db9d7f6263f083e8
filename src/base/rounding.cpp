#include "base/rounding.h"

#include <cmath>

#include "base/checked.h"

namespace ecg {
namespace {

constexpr double kMaxInt32 = 2147483647.0;
constexpr double kMinInt32 = -2147483648.0;

[[noreturn]] void RoundRangeError(double x) {
    throw RangeError("Range check error: " + std::to_string(x) + " does not round into 32 bits");
}

int32_t Round(double x, bool half_even) {
    if (x > 0) {
        const double t = std::trunc(x);  // +inf stays +inf and fails below
        if (t > kMaxInt32) RoundRangeError(x);
        const double f = x - t;
        const auto ti = static_cast<long long>(t);
        long long r = ti;
        if (f == 0.5)
            r = (half_even && ti % 2 == 0) ? ti : ti + 1;
        else if (f > 0.5)
            r = ti + 1;
        // The tie branch can pass the range as well (2147483647.5).
        if (r > static_cast<long long>(kMaxInt32)) RoundRangeError(x);
        return static_cast<int32_t>(r);
    }
    if (x < 0) {
        const double t = std::trunc(x);
        if (t < kMinInt32) RoundRangeError(x);
        const double f = x - t;
        const auto ti = static_cast<long long>(t);
        long long r = ti;
        if (f == -0.5)
            r = (half_even && ti % 2 == 0) ? ti : ti - 1;
        else if (f < -0.5)
            r = ti - 1;
        if (r < static_cast<long long>(kMinInt32)) RoundRangeError(x);
        return static_cast<int32_t>(r);
    }
    return 0;  // zero or NaN
}

}  // namespace

int32_t RoundHalfEven(double x) { return Round(x, true); }
int32_t RoundHalfAway(double x) { return Round(x, false); }

}  // namespace ecg
