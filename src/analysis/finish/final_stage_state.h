// The share of the analysis work area that the final analysis stage owns
// with the rhythm and ectopy analyses that it runs: rhythm and episode
// flags, the group tables of extra waves and humps, the cycle form tables
// and the beat labels.
//
// Units: positions are samples at 250 per second from 1 (0 = none); heights
// signal units of 10 microvolts unless a field says millimetres; durations
// of the QRS tables seconds.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"
#include "analysis/delineation/delineation_state.h"
#include "base/checked.h"

namespace ecg {

// ---------------------------------------------------------------------------
// Flags, group tables and cycle tables of the final stage.  FinishAnalysis
// clears the ones marked "cleared" at its start; the rest start from the
// per-ECG reset of the work area (0) until a step writes them.
struct FinalStageState {
    // Cleared.  [lead][cycle]: T-P segment swing and length of the interbeat
    // segment (global measurements).
    LeadRecordCycleTable<int16_t> SegmentSwing;
    LeadRecordCycleTable<int16_t> InterbeatSegmentLength;
    // Cleared.  [group][cycle]: extra atrial-like wave and T hump agreed
    // across the cycle's leads.
    GroupCycleTable<int32_t> GroupExtraWavePosition;
    GroupCycleTable<float> GroupExtraWaveHeight;
    GroupCycleTable<int32_t> GroupTHumpEnd;
    GroupCycleTable<float> GroupTHumpHeight;
    // Cleared.  Rhythm flags 0..15 and episode flags 1..9.
    CheckedArray<uint8_t, 0, 15> RhythmFlags;
    CheckedArray<uint8_t, 1, 9> EpisodeFlags;
    uint8_t SeriesRhythmFlag1 = 0;
    uint8_t SeriesRhythmFlag2 = 0;
    int16_t PVoteTotal = 0;  // cleared
    uint8_t AtrialEctopyCode = 0;    // cleared
    uint8_t AberrantEctopyCode = 0;  // cleared
    uint8_t AberrantReturnFlag = 0;  // cleared

    int16_t PVoteStrongCount = 0;
    // Mean complex height of a single-channel recording less 20 units, each
    // limited to 0..80 (signal units); set for such recordings only.
    int32_t SingleLeadBeatHeight = 0;
    // P-wave energy of the ECG and the leads whose P waves stand clear.
    float P_energ = 0.0f;
    float PEnergyClearLeads = 0.0f;
    // Cleared.  [group][cycle]: polarity agreement of the cycle's QRS with
    // the group's form and the morphology grades of the ectopy analysis.
    GroupCycleTable<int16_t> CycleFormMatch;
    GroupCycleTable<int16_t> CycleMorphologyTotal;
    GroupCycleTable<int16_t> CycleDeviatingLeads;
    GroupCycleTable<int16_t> CycleSimilarLeads;
    // [group][cycle]: QRS duration in seconds; mean over the normal cycles.
    GroupCycleTable<float> CycleQrsSeconds;
    float MeanNormalQrsSeconds = 0.0f;
    // Beat labels of every cycle and their sub-labels.
    GroupCycleTable<uint8_t> BeatLabels;
    GroupCycleTable<uint8_t> BeatSubLabels;
};

}  // namespace ecg
