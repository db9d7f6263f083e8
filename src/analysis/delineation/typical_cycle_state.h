// Work-area state of the typical-cycle choice that the steps after each
// delineation round share beyond the tables of delineation_state.h: the
// atypical-cycle marks and the cycles chosen for averaging, and the flag of
// regular point-19 waves.
#pragma once

#include <cstdint>

#include "analysis/delineation/delineation_state.h"

namespace ecg {

// [lead][sample 1..200]: one averaged cycle per lead.
using AveragedCycleTable = CheckedArray<CheckedArray<int16_t, 1, kAveragedCycleLength>, 1, kLeadCount>;

// Cycles of the averaging.  MarkAtypicalCycles writes AtypicalCycle and
// ShortPqLeadCount after each delineation round (the class of the marks is
// CycleDeviationClass of TypicalCycleSelection); SelectCyclesForAveraging
// writes CycleInclusion and AveragedCycle after the last round.  The
// representative values, the minimum-cycle checks and the point-19
// statistics read AtypicalCycle; the averaged-cycle delineation pastes
// AveragedCycle and the migration analysis rebuilds it.  DelineateCycles
// clears AtypicalCycle at its start; the rest starts from the per-ECG reset
// of the work area (0) until written.
struct AveragingChoice {
    // [group][cycle]: 0 typical; otherwise the deviation class (2..4) of the
    // wide QRS form the cycle was marked with, which keeps it out of the
    // average.
    GroupCycleTable<uint8_t> AtypicalCycle;
    // [cycle]: leads of the cycle's group that passed the short-PQ test
    // (onset shape code 2 with a PQ below 0.15 s) when the cycle was last
    // examined.
    CheckedArray<int16_t, 1, kMaxCycles> ShortPqLeadCount;
    // [lead][cycle]: 0 when the cycle enters the lead's averaged cycle, 1
    // when it does not.
    LeadRecordCycleTable<uint8_t> CycleInclusion;
    // [lead][sample]: the lead's averaged cycle in signal units, sample
    // AveragedCycleAnchor on the aligned position of every averaged cycle;
    // NoSample where no averaged cycle had a sample; all 0 for a lead without
    // any averaged cycle (its DelineationFailed[lead][0] is then 1).
    AveragedCycleTable AveragedCycle;
    // [lead]: where the lead's complexes kept their smoothed form under
    // broadband noise (ComplexesLeftSmoothed), the ratio of the QRS peak
    // above the baseline (Upward) and below it (Downward) in the average of
    // the unsmoothed input over the cycles of AveragedCycle to that in the
    // average of the in-complex samples (InComplexSample) the single
    // cycles' waves are read on; 0 where not measured (the amplitudes stand
    // as read).
    PerLead<float> UpwardPeakRatio;
    PerLead<float> DownwardPeakRatio;
};

// Late waves at point 19.  The last step of the delineation stage sets the
// flag; the point-19 wave review reads it.
struct Point19Waves {
    // 1 when some lead carries a wave of more than 3 signal units at point 19
    // of most of its typical cycles, with heights within half their mean.
    uint8_t RegularPoint19Waves = 0;
};

}  // namespace ecg
