// The share of the analysis work area that the final analysis stage, the
// rhythm analysis and the ectopy analyses own: rhythm and episode flags,
// the group tables of extra waves and humps, the cycle form tables, the
// rate values of the rhythm analysis, the beat labels and the whole-ECG
// values of the measurement of the averaged cycles.
//
// Units: positions are samples at 250 per second from 1 (0 = none); heights
// signal units of 10 microvolts unless a field says millimetres; durations
// of the QRS tables seconds.
#pragma once

#include <cstdint>

#include "analysis/beats/beat_state.h"
#include "analysis/delineation/delineation_state.h"
#include "base/checked.h"

namespace ecg {

// ---------------------------------------------------------------------------
// Flags, group tables and cycle tables of the final stage.  FinishAnalysis
// clears the ones marked "cleared" at its start; the rest keep what the
// previous ECG of the process left until a step rewrites them.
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

// ---------------------------------------------------------------------------
// Results of the rhythm analysis.
struct RhythmState {
    // Longest RR interval of the record in samples (0 = none), set by the
    // final stage before the global measurements, which take the lowest
    // rate of row 1 from it.
    int16_t MaxRR = 0;
    int16_t RhythmShortestRr = 0;
    int16_t RhythmLongestRr = 0;
    int16_t NormalPairCount = 0;
    uint8_t ArrhythmiaMark = 0;  // 1 when the RR intervals make an arrhythmia
    int32_t AtrialWaveInterval = 0;
    // Leads with a distinct P wave and the sum of their P sizes.
    uint8_t Amerc = 0;
    float AmercPSum = 0.0f;
};

// Working values of one run of the rhythm analysis that its later steps
// (PQ rules, rhythm class) read.
struct RhythmContext {
    // Cycle counts over all groups: cycles of status 1 or 4 (premature
    // supraventricular or ventricular), cycles of status 1, and normal
    // cycles (status 0) from the second to the last but one; where premature
    // cycles were tested against the rhythm's extreme intervals, ci0 holds
    // the number of RR intervals of all groups instead.
    int16_t ek_ = 0;
    int16_t ek1 = 0;
    int16_t ci0 = 0;
    // Totals of the P-wave scoring over the scored cycles, all 0 when the
    // scoring was skipped: fibrillation evidence and P-wave evidence, the
    // weighted counts of cycles that lean to either side, and the cycles with
    // flat runs of similar P-like waves.  The long-cycle rule of the PQ and
    // AV-block steps weighs them.
    float MercTotal = 0.0f;
    float MercNTotal = 0.0f;
    int32_t Me = 0;
    int32_t MeN = 0;
    int32_t Voln = 0;
};

// ---------------------------------------------------------------------------
// Whole-ECG values of the measurement of the averaged cycles.  MeasureQt
// sets MeasuredQt at each of its two calls; the global measurements limit
// the first value by the RR interval and set ReportedQtLimit, the QT limit
// that the result documents report.
struct MeasurementValues {
    float MeasuredQt = 0.0f;       // seconds, 0 = not measured
    float ReportedQtLimit = 0.0f;  // seconds, 0 = none
    PerLead<int16_t> ReferenceDeflection;
    int16_t SegmentDeflectionValue = 0;
};

}  // namespace ecg
