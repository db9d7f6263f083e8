// The 500-per-second form of one lead group, for recordings loaded at 500 or
// 1000 samples per second.
#pragma once

#include <cstdint>

namespace ecg {

// Rebuilds GroupSignalCopy of the group's leads over 1..LoadedSampleCount
// from InputSignal500 with the 50 Hz mains interference removed:
//   without a pacemaker, the moving average over one mains period (10
//   samples; then 9 more for a strongly alternating lead) outside the QRS
//   complexes, and inside each complex the raw signal minus the interference
//   interpolated between the periods just before and just after it;
//   with a pacemaker, the raw signal minus a running per-phase estimate of
//   the interference taken outside pacing spikes and QRS complexes (the
//   first two and last three positions hold the moving average).
// Raises LeadWidthLimit; clears the LeadMainPeak entries that an adjusted
// complex no longer contains.  The QRS onsets and ends of pass 0 are the same
// after the call.  Positions of pass 0 are at 250 per second: p is 2p here.
void ProcessGroup500Hz(int16_t group);

}  // namespace ecg
