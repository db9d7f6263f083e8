#include "analysis/prepare/mains_filters.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "analysis/prepare/moving_average.h"
#include "analysis/prepare/typical_mean.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int kTaps = 5;  // samples one period apart that estimate the interference

// The five taps of output position q, one period apart; near the
// start of the record they are shifted to the right so that all lie inside.
int32_t FirstTap(int32_t q, int period) {
    const int32_t before = std::min<int32_t>(3, (q - 1) / period);
    return q - before * period;
}

}  // namespace

void FilterMainsPeriod(const OneLeadSignal& input, OneLeadSignal& output, int32_t n, int period) {
    // Averages stand at first..last, symmetric in the record: 5..n - 5 for
    // 10 samples, 3..n - 3 for 5; outputs at first..last - 1.
    const int32_t first = (period - 1) / 2 + 1;
    const int32_t last = n - first;
    if (last < first) return;
    // OneLeadBuffer[q] := the rounded mean of the `period` input samples
    // around q (one more on the right for an even period); the positions
    // before and after take the nearest mean.
    OneLeadSignal& avg = WA().sig.OneLeadBuffer;
    RoundedMovingAverage(input, avg, n, first, last, (period - 1) / 2, period / 2);

    // Residual of each tap; a tap at n or beyond keeps the residual its slot
    // held for the previous output position.
    std::array<int32_t, kTaps> slot{};
    for (int32_t q = first; q <= last - 1; ++q) {
        const int32_t t0 = FirstTap(q, period);
        for (int k = 0; k < kTaps; ++k) {
            const int32_t t = t0 + k * period;
            if (t >= n) continue;
            slot[static_cast<std::size_t>(k)] = ToInt16(input[t] - avg[t]);
        }
        const int32_t estimate = MeanOfThreeMostTypical(slot);
        output[q] = ToInt16(input[q] - estimate);
    }
}

void MainsFilter10(int16_t lead) {
    WorkArea& wa = WA();
    wa.sig.OneLeadBuffer.Fill(int16_t{0});
    FilterMainsPeriod(wa.sig.InputSignal500[lead], wa.sig.GroupSignalCopy[lead], wa.time.LoadedSampleCount,
                      kMainsPeriod500);
}

void MainsFilter5(int16_t lead) {
    WorkArea& wa = WA();
    FilterMainsPeriod(wa.sig.InputSignal250[lead], wa.sig.SmoothedSignal[lead], wa.time.SampleCount,
                      kMainsPeriod250);
}

}  // namespace ecg
