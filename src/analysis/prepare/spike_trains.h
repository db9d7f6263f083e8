// Trains of narrow spikes that stay in a recording not marked as paced after
// the stimulus artefacts are bridged: spikes a little wider than the
// bridging takes, or with softer edges, standing alike in most leads of a
// group faster than any heart beats.  The beat detection would read them as
// complexes (a fibrillation of 300 per minute and more, ectopic runs), so
// such a recording is not read.
#pragma once

namespace ecg {

// Finds, in the input signal at its own rate after RemoveStimulusArtefacts,
// the narrow spikes of every lead group and marks the recording when one
// group holds more than a heart's fastest rate gives.  A spike of one lead
// is a run of at most 20 ms (half of the narrowest QRS complex) between two
// samples within half of its height of each other, every sample of it
// departing on one side from the line joining them, the largest departure
// at least 0.3 mV, with the signal over the 8 ms on either side staying
// within a quarter of that height (the spike stands on a quiet signal: the
// tip of a QRS complex rises from steep slopes); a spike of the group is one
// that more than half of its leads hold at the same samples.  Writes
// PreparationState::SpikesLeftInCount (the spikes of the group holding the
// most) and SpikeTrainLeftIn (one a second or more left in, which with the
// spikes the artefact stage bridged make more than 5 per second of record:
// faster than 300 per minute).  Uses samples 1..LoadedSampleCount of OneLeadBuffer as
// its scratch and leaves them 0.
void FindSpikeTrainsLeftIn();

}  // namespace ecg
