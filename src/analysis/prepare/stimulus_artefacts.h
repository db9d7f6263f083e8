// Stimulus artefacts in a recording not marked as paced: spikes far
// narrower than any QRS complex, standing alike in most leads of a group,
// that a stimulator leaves in the signal without starting a beat of their
// own (or that a pacemaker leaves in the ECG of a patient sent without the
// pacemaker flag).
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"

namespace ecg {

// Widest artefact spike, seconds: a QRS complex lasts 40 ms or more.
inline constexpr long double kArtefactSpikeSeconds = 0.012;
// The quiet signal on either side of a spike, seconds.
inline constexpr long double kArtefactQuietSeconds = 0.008;
// Least departure of a spike from the straight line over it, signal units
// (0.3 mV).
inline constexpr int32_t kArtefactSpikeLeast = 30;

// Finds the artefact spikes of every lead group in the input signal at its
// own rate (InputSignal250, InputSignal500 or InputSignal1000) and bridges
// each with a straight line in every lead of its group, before the signal
// is reduced to 250 per second and the beats are found.  A spike of one
// lead is a run of at most 12 ms whose every sample departs on one side
// from the line joining the samples around it by a third of the largest
// departure or more, the largest departure at least 0.3 mV, entered and
// left by steps of half of it or more, the samples around it within half
// of it of each other (a spike standing on a gentle QRS slope is taken),
// and no one-sample step of the 8 ms on either side above a quarter of it
// (a spike against a steep QRS slope, or a notch, is not: the artefact
// stands on a quiet signal).  An artefact is a spike that more than half
// of the group's leads hold at the same samples.  Writes
// PreparationState::ArtefactSpikeCount (spikes bridged over all groups) and
// ArtefactSpikesLeftIn (artefacts too dense to bridge: the lines would take
// more than a quarter of the group's record, which is left as it is).  Uses
// samples 1..LoadedSampleCount of OneLeadBuffer as its scratch (cleared
// before the first group and after each) and leaves them 0.
void RemoveStimulusArtefacts();

// The input signals at the rate of the recording (250, 500 or 1000 per
// second), which the artefact stages work on.
LeadSignals& InputAtRate();
// Samples of `seconds` at the input rate, at least one.
int32_t SamplesAtInputRate(long double seconds);

}  // namespace ecg
