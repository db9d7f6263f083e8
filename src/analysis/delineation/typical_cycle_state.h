// Work-area state of the typical-cycle choice that the steps after each
// delineation round share beyond the tables of delineation_state.h: the
// atypical-cycle marks and the cycles chosen for averaging, and the flag of
// regular point-19 waves.
#pragma once

#include <cstdint>

#include "analysis/delineation/delineation_state.h"

namespace ecg {

// Cycles of the averaging.  MarkAtypicalCycles writes AtypicalCycle in each
// delineation round and SelectCyclesForAveraging writes CycleInclusion after
// the second; the representative values, the minimum-cycle checks and the
// point-19 statistics read AtypicalCycle.  Kept from one ECG to the next
// until those steps rewrite them.
struct AveragingChoice {
    // [group][cycle]: non-zero for a cycle whose form or amplitudes stand
    // apart from the group's other cycles.
    GroupCycleTable<uint8_t> AtypicalCycle;
    // [lead][cycle]: 1 when the cycle enters the lead's averaged cycle.
    LeadRecordCycleTable<uint8_t> CycleInclusion;
    // [lead][sample 1..200]: the averaged cycle of each lead, signal units;
    // its sample AveragedCycleAnchor stands at the cycles' reference.  The
    // measurement stage pastes it after the record and delineates it.
    CheckedArray<CheckedArray<int16_t, 1, 200>, 1, 12> AveragedCycle;
};

// Late waves at point 19.  The last step of the delineation stage sets the
// flag; the point-19 wave review reads it.
struct Point19Waves {
    // 1 when some lead carries a wave of more than 3 signal units at point 19
    // of most of its typical cycles, with heights within half their mean.
    uint8_t RegularPoint19Waves = 0;
};

}  // namespace ecg
