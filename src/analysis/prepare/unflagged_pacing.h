// Pacing found in a recording not marked as paced.  The artefact stage
// bridges every spike that most leads of a group share, whatever made it;
// once the load-time R peaks are found, the bridged spikes tell a
// pacemaker's stimuli (one standing at one delay before every QRS complex,
// or an atrial and a ventricular one before every complex) from a
// stimulator's train, which runs at its own pace through the beats.
#pragma once

#include <cstdint>

namespace ecg {

// Longest delay from a stimulus to the QRS onset it leads, seconds: the
// ventricular stimulus stands right before the complex, an atrial one before
// the P wave that a conducted complex follows.
inline constexpr long double kLongestStimulusDelaySeconds = 0.35;
// How far a QRS onset found on the smoothed signal may stand before the
// stimulus that starts it, seconds (the smoothing reaches back 2 samples,
// the bridge of the spike joins its edges with a line).
inline constexpr long double kStimulusAfterOnsetSeconds = 0.04;
// Widest spread of the delays of a group's complexes, seconds: one delay,
// within the jitter of the onsets found.
inline constexpr long double kStimulusDelaySpreadSeconds = 0.03;
// Least complexes of a group that a stimulus must lead.
inline constexpr int kLeastPacedComplexes = 3;

// Lists the first sample (an input-rate sample number) of an artefact the
// artefact stage bridged in `group`, as a sample at 250 per second in
// PreparationState::ArtefactSpikeAt; past kMaxListedArtefacts a spike is not
// listed.
void ListArtefactSpike(int16_t group, int32_t input_sample);

// Sets PreparationState::PacingWithoutFlag when every lead group holds
// bridged artefacts and, in each, a listed spike stands before the QRS onset
// of every cycle of the load-time detection (a cycle whose onset lies within
// the longest delay of the record's start apart) at delays that spread by
// no more than kStimulusDelaySpreadSeconds, with at most two spikes per
// cycle (and two more at the record's edges) in all; at least
// kLeastPacedComplexes cycles of a group must be led.  The QRS onset of a
// cycle is the median of the onsets of the group's leads that have one.
// Clears the flag otherwise.  Reads the candidate tables of the load-time
// detection, so it runs once every group is prepared.
void FindPacingWithoutFlag();

}  // namespace ecg
