// The regular chain of a series of detections: the detections that step at
// one interval from the series' first to its last, with others left out
// between them, as the beats of a regular rhythm do among peaks of noise
// detected between them.
#pragma once

#include <vector>

namespace ecg {

// Fewer intervals, or pairs of intervals, than this show no repetition (a
// record of three or four beats is regular by chance as often as not).
inline constexpr int kMinRepeatIntervals = 5;

// The detections of the regular chain among extra detections in one series
// of intervals between successive detections: the longest chain that steps
// at the interval standing at three quarters of the sorted series (within a
// tenth of it) from a detection within one step of the series' start to one
// within one step of its end, holding half the detections or more and at
// least five steps, and leaving detections out.  Their indices 0..n in time
// order (0 the detection the series starts from), empty where no such chain
// holds.
std::vector<int> RegularChainAmongExtras(const std::vector<int>& intervals);

// The same chain whose first and last detections may stand up to
// `edge_steps` steps and a tenth of a step from the series' first and last
// ones.
std::vector<int> RegularChainReaching(const std::vector<int>& intervals, int edge_steps);

// The longest chain of detections, in one series of intervals between
// successive detections, that steps at `step` samples (within a tenth of
// it) from a detection within one step of the series' start to one within
// one step of its end: its indices 0..n in time order, empty where it holds
// fewer than five steps or every detection.
std::vector<int> ChainAtStep(const std::vector<int>& intervals, int step);

}  // namespace ecg
