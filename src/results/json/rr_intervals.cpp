// The RR text of one lead group: the position of the first fused QRS onset,
// then the interval from each onset to the next, all in milliseconds,
// separated by "," without blanks.  Onsets are samples at 250 per second, so
// a millisecond value is samples x 1000 / 250, which rounds exactly (x 4).
#include <string>
#include <utility>

#include "base/rounding.h"
#include "results/json/json_answer.h"

namespace ecg {
namespace {

inline constexpr double kMillisecondsPerSecond = 1000.0;
inline constexpr double kSamplesPerSecond = 250.0;

int32_t SamplesToMilliseconds(int64_t samples) {
    return RoundHalfEven(static_cast<double>(samples) * kMillisecondsPerSecond / kSamplesPerSecond);
}

}  // namespace

void FormatRRIntervals(const CheckedArray<int32_t, 1, kMaxCycles>& fusedOnsets, int16_t cycleCount,
                       std::string& out) {
    std::string text;
    for (int c = 1; c <= cycleCount; ++c) {
        // The first number is where the first cycle starts, the others are
        // the intervals that end at each later cycle.
        const int64_t samples = c == 1 ? static_cast<int64_t>(fusedOnsets[c])
                                       : static_cast<int64_t>(fusedOnsets[c]) - fusedOnsets[c - 1];
        if (c > 1) text += ',';
        text += std::to_string(SamplesToMilliseconds(samples));
    }
    out = std::move(text);
}

}  // namespace ecg
