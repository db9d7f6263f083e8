// Pacing-spike detection of one lead group: the short, steep deflections
// that the stimuli of an artificial pacemaker leave in the signal.
#pragma once

#include <cstdint>

namespace ecg {

// Scans SmoothedSignal of every lead of the group (1..SampleCount) with an
// adaptive step threshold until a pass yields fewer than 40 spikes per 10 s,
// then merges the leads' spikes in time into the group's list:
// GroupSpikeCount[group] (at most 300), GroupSpikeStart / GroupSpikeEnd
// (positions at 250 per second; entries past the count 0).  A lead number
// outside 1..12 ends the detection with an empty group list.  A threshold
// that would pass 32767 is a RangeError.
void DetectPacingSpikes(int16_t group);

// Merge weight a group spike must exceed (sum of the amplitudes of the
// leads' spikes that start together): 5 x round(ChannelsPerGroup x 0.2).
int32_t SpikeMergeWeightLimit(int channels_per_group);

}  // namespace ecg
