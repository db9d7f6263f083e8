// Removal of 50 Hz mains interference from one lead, without smoothing the
// ECG itself.
//
// The interference at a sample is estimated from the residual of the signal
// against its moving average over exactly one mains period, taken at five
// samples one period apart (the two least typical left out), and subtracted
// from the input sample.  One period is 10 samples at 500 and 5 samples at
// 250 samples per second.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"

namespace ecg {


inline constexpr int kMainsPeriod500 = 10;  // samples per 20 ms at 500 per second
inline constexpr int kMainsPeriod250 = 5;   // samples per 20 ms at 250 per second

// InputSignal500[lead] 1..LoadedSampleCount into GroupSignalCopy[lead];
// writes positions 5..N - 6 only.
void MainsFilter10(int16_t lead);

// InputSignal250[lead] 1..SampleCount into SmoothedSignal[lead]; writes
// positions 3..N - 4 only.
void MainsFilter5(int16_t lead);

// The filter of period `period` (10 or 5) over input[1..n] into output; the
// positions it does not write keep their values.  OneLeadBuffer receives the
// moving average.  A record too short to hold one average (fewer than 10
// samples for period 10, fewer than 6 for period 5) is left unfiltered.
void FilterMainsPeriod(const OneLeadSignal& input, OneLeadSignal& output, int32_t n, int period);

}  // namespace ecg
