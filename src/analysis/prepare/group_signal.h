// The analysis signal of one lead group at 250 samples per second.
#pragma once

#include <cstdint>

namespace ecg {

// Builds AnalysisSignal (and its copy GroupSignalCopy) of the group's leads
// over 1..SampleCount and runs the load-time R-peak detection on it.
//   With a pacemaker: the mains-filtered SmoothedSignal, unsmoothed, with
//   every pacing spike of the group (found first) bridged by a straight line.
//   Without: InputSignal250 smoothed by a 5-point moving average, a lone
//   one-sample spike replaced by the mean of its four neighbours.
// A lead that alternates strongly with a period of 4 samples
// (LeadOscillation above 1000 per 10 s) is smoothed once more by a 4-point
// average.  Clears the group's leads' LeadWidthLimit and inter-beat and jump
// tables, sets AbortFlag to 0 before the detection (which may set it), and
// gives a lead whose complex of a cycle is incomplete the QRS onset and end
// of the first lead in LeadOrderByHS0 order that has all three points.
// Nothing is built when PacemakerMode and SpikeBlankingEnabled are both set.
void BuildGroupSignal(int16_t group);

}  // namespace ecg
