// The share of the analysis work area that the beat pass owns: the beat
// tables and the rates and rhythm values it leaves for the later stages.
//
// Units as in analysis_limits.h.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"
#include "base/checked.h"

namespace ecg {

// ---------------------------------------------------------------------------
// Constants of the beat pass.

inline constexpr float kNoSlope = -100.0f;        // LeadIsolineSlope of a pair of complexes without a slope

// ---------------------------------------------------------------------------
// Tables of the beat pass.  Reset at the start of the beat pass (the group
// tables for the ECG's groups, the per-lead tables for all twelve leads) and
// filled by it; read by its operations and by the later stages.  A beat is one
// index into all of them: removing or inserting a beat moves them together.
struct BeatPassTables {
    // [group][c]: QRS onset of cycle c + 1 minus that of cycle c; [g][0] the
    // stretch before the first cycle, [g][CycleCount] the stretch after the
    // last one less a 20-sample margin; 0 = none.
    CheckedArray<CheckedArray<int16_t, 0, kMaxCycles>, 1, kMaxGroups> CycleRrIntervals;
    PerGroup<int16_t> GroupMeanRrInterval;  // mean RR of each group
    // 1 when the lead's signal at the start of the cycle's QRS search lies
    // more than 25 units off the cycle's isoline line.
    LeadCycleTable<uint8_t> BeatBaselineDisturbed;
    uint8_t BeatReclassPass = 0;  // 0 first run of a classification loop, 1 its repetition
    uint8_t BeatPassStage = 0;    // 1 first classification loop, 2 from the slope comparison on
    uint8_t VentricularEctopyCode = 0;  // set to 1 by the morphology classification
    // Isoline slope of each lead and cycle, signal units per sample; kNoSlope
    // (-100) = none.
    LeadCycleTable<float> LeadIsolineSlope;
    // QRS onset and end of each beat fused across the group's leads, samples;
    // 0 = none.
    CheckedArray<CheckedArray<int32_t, 1, kMaxCycles>, 1, kMaxGroups> FusedQrsOnset;
    CheckedArray<CheckedArray<int32_t, 1, kMaxCycles>, 1, kMaxGroups> FusedQrsEnd;
    // Mean RR of each group as first computed from the consensus positions,
    // before the classification sweeps refresh GroupMeanRrInterval.
    PerGroup<int16_t> FirstGroupMeanRrInterval;
    // Code of the rhythm irregularity tests per group and beat: 0 none, 1 short
    // interval, 5 short then longer, 6 pause, 7 two intervals short together,
    // 8 long interval.  A finding about interval k is stored on beat k + 1.
    CheckedArray<CheckedArray<uint8_t, 1, kMaxCycles>, 1, kMaxGroups> CycleRhythmCode;
    // The isoline line of each lead and beat: the sample at the right end of a
    // flat stretch before the QRS (0 = none) and the stretch's length in
    // samples, a multiple of 5 (0 = none).
    LeadCycleTable<int32_t> LeadIsolineReference;
    LeadCycleTable<int16_t> LeadIsolineLength;
};

// ---------------------------------------------------------------------------
// Rates and rhythm values the beat pass leaves for the later stages and the
// measurement record.  Reset at the start of the beat pass.
struct BeatPassResults {
    int16_t HeartRate = 0;         // beats per minute from the final mean RR
    // While the beat pass runs: the longest and the shortest qualifying RR
    // interval in samples (1000 = none found yet); at its end the lowest and
    // highest rate per minute they give.
    int16_t MinHeartRate = 0;
    int16_t MaxHeartRate = 0;
    int16_t MeanRrHeartRate = 0;   // beats per minute from the early mean RR
    int16_t SavedMeanRrInterval = 0;  // the early mean RR, samples
    int32_t NormalMeanRrInterval = 0; // mean RR over pairs of normal beats, samples
    uint8_t RrIrregular = 0;       // the rhythm is irregular
    // 1: a fast rhythm of wide, repeating complexes (fast_wide_rhythm.h),
    // which the checks for too few normal complexes let through.
    uint8_t FastWideRhythm = 0;
    // 1: no complex repeats among the beats of any lead group: the
    // detected complexes are noise peaks (fast_wide_rhythm.h).
    uint8_t NoRepeatingComplex = 0;
    // 1: under the fast-wide mark, the complexes found keep one interval,
    // on their distinct peaks or on their waves at their best alignment
    // (set by the analysis driver once the beats are found; read by the
    // choice of the leading lead).
    uint8_t FastWideKeepsOneInterval = 0;
};

}  // namespace ecg
