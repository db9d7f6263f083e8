// The share of the analysis work area that the signal preparation adds to the
// signal state: the input kind and lead setup of the ECG being
// prepared, the per-lead noise measures of the complex restoration, and the
// private working lists of the pacing-spike detection and the 500-per-second
// processing.
//
// Units as in analysis_limits.h: positions are samples at 250 per second from 1
// unless a comment says 500 per second, amplitudes are signal units of 10
// microvolts.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"
#include "base/checked.h"
#include "records/patient_info.h"

namespace ecg {

inline constexpr int kMaxLeadSpikes = 300;  // spikes one lead may list in one detection pass
// Artefact spikes listed per group: an atrial and a ventricular stimulus for
// each of the most cycles a group holds.
inline constexpr int kMaxListedArtefacts = 2 * kMaxCycles;

// ---------------------------------------------------------------------------
// Input kind and lead setup of the ECG being prepared.  Rewritten by every
// signal preparation; read by the preparation and the analysis runner.
struct PreparationState {
    // The 500-per-second recording is a 250-per-second one interpolated to
    // 500 (every even sample the rounded mean of its neighbours); false for
    // any other recording.
    bool InterpolatedInput = false;
    // Stimulus artefacts of a recording not marked as paced: true where
    // they stand too densely to be bridged and are left in the signal.
    bool ArtefactSpikesLeftIn = false;
    // Artefact spikes bridged before the beats were found.
    int16_t ArtefactSpikeCount = 0;
    // First sample (at 250 per second) of each artefact bridged in a group,
    // in time order, and how many are listed (at most kMaxListedArtefacts).
    CheckedArray<CheckedArray<int32_t, 1, kMaxListedArtefacts>, 1, kMaxGroups> ArtefactSpikeAt;
    PerGroup<int16_t> ArtefactSpikesListed;
    // The bridged artefacts of every group lead each of its QRS complexes
    // at one delay: pacing stimuli in a recording not marked as paced.
    bool PacingWithoutFlag = false;
    // Narrow spikes that stay in the signal after the bridging, in the lead
    // group holding the most, and whether they stand faster than any heart
    // beats (a recording that is then not read).
    int16_t SpikesLeftInCount = 0;
    bool SpikeTrainLeftIn = false;
    // The lead-layout record of the patient object being prepared.
    Otved CurrentLeadSetup;
};

// ---------------------------------------------------------------------------
// Noise measures of every lead.  The group-signal builder clears the group's
// leads (NoiseLevel excepted) at load time, the complex restoration raises or
// sets them; the T-wave stage rewrites NoiseLevel and the inter-beat entries
// of the cycles it measures; the later stages read them.
struct LeadNoiseMeasures {
    // Largest per-phase mains-interference estimate met in the lead's
    // complexes, never below 0: an amplitude level of the QRS stages.
    PerLead<int16_t> LeadWidthLimit;
    // Largest isolated one-sample step above 25 units near the complex of
    // each cycle, 0 = none: [lead 1..12][cycle 1..300] (the beat pass calls
    // it CycleSpikeSize).
    CheckedArray<CheckedArray<int16_t, 1, kMaxCycles>, 1, kLeadCount> CycleJumpAmplitude;
    // Length in samples of the stretch between the complex of cycle c - 1 and
    // that of cycle c (end minus start), and the mean half-swing between
    // alternating extrema over it (0 when not measured).
    CheckedArray<CheckedArray<int16_t, 1, kMaxCycles>, 1, kLeadCount> InterbeatSegmentLength;
    CheckedArray<CheckedArray<int16_t, 1, kMaxCycles>, 1, kLeadCount> InterbeatSwing;
    // Rounded mean inter-beat swing of the lead; 0 with too few stretches.
    PerLead<int16_t> NoiseLevel;
    // 1 where most of the lead's complexes kept their smoothed form because
    // broadband noise, not a mains wave, filled the residual before them
    // (the per-phase estimates show no consistent 5-sample wave); 2 where
    // most kept it so but the lead's noise level stays under
    // kBroadbandNoiseLevel; else 0.
    PerLead<uint8_t> ComplexesLeftSmoothed;
};

// The NoiseLevel (signal units: 30 microvolts) from which a lead carries
// broadband noise over its segments: the averaged cycles hold such noise
// down, while a single cycle's fall or rise within it is the noise's.
inline constexpr int16_t kBroadbandNoiseLevel = 3;

// ---------------------------------------------------------------------------
// Working lists of the pacing-spike detection (one lead group at a time) and
// of the 500-per-second processing.  Private to those routines, overwritten
// at every call.
struct PreparationWork {
    // Spikes of each lead of the group in the current detection pass: first
    // and last sample, amplitude (units) and the largest one-sample step at
    // the spike's extreme (units).
    CheckedArray<CheckedArray<int32_t, 1, kMaxLeadSpikes>, 1, kLeadCount> SpikeStart;
    CheckedArray<CheckedArray<int32_t, 1, kMaxLeadSpikes>, 1, kLeadCount> SpikeEnd;
    CheckedArray<CheckedArray<int32_t, 1, kMaxLeadSpikes>, 1, kLeadCount> SpikeAmplitude;
    CheckedArray<CheckedArray<int32_t, 1, kMaxLeadSpikes>, 1, kLeadCount> SpikeStep;
    PerLead<int16_t> SpikeCount;     // spikes listed per lead
    PerLead<int16_t> SpikeReadNext;  // next unread spike of the merge, from 1
    // One 500-per-second lead with its pacing spikes bridged by straight
    // lines: the input of the moving average of the 500-per-second path.
    OneLeadSignal BridgedInput500;
};

}  // namespace ecg
