// Restoration of the QRS complexes of one lead group to the unsmoothed
// signal with the mains interference removed, and the noise level of every
// lead.
#pragma once

#include <cstdint>

namespace ecg {

// Runs after the group's analysis signal and load-time R peaks stand.
//   With a pacemaker: GroupSignalCopy of every lead of the group over
//   3..SampleCount - 3 := InputSignal250 minus a running estimate of the
//   5-sample mains interference, taken from the residual of the smoothing
//   outside pacing spikes and QRS complexes.
//   Without: per lead and cycle, the interference before and after the
//   complex is estimated per phase, the disturbance classified, and the
//   unsmoothed input minus the interpolated interference put back into the
//   complex (GroupSignalCopy unless the input was at 500 per second, and
//   AnalysisSignal); moderately disturbed complexes lose 5 samples at each
//   end of their QRS bounds; LeadWidthLimit and CycleJumpAmplitude are
//   raised; then InterbeatSegmentLength, InterbeatSwing and NoiseLevel are
//   measured and, outside the verification mode, a noisy lead's analysis
//   signal is smoothed by a 3-point weighted mean.
void RestoreGroupComplexes(int16_t group);

}  // namespace ecg
