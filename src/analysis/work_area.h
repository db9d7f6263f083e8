// The process-wide work area of the analysis of one ECG.
//
// The analysis works on statically sized state that lives for the whole
// process.  Each subsystem keeps its share in plainly named structs; they are
// gathered in `WorkArea`, reached through `WA()`.  Values that are not
// rewritten for an ECG keep what the previous ECG of the process left.
#pragma once

#include <cstdint>

#include "analysis/measurement/tpar.h"
#include "base/checked.h"
#include "conclusion/conclusion_state.h"

namespace ecg {

// Lead layout of the ECG being analysed.  Set by the item loaders, the
// analysis runner and the lead-layout setup; read by every stage.
struct LeadLayoutState {
    // 0 by channel count, 1 one group in channel order, 2 three groups of
    // four, other values (5) one group in the order as loaded.
    uint8_t LeadLayoutMode = 0;
    int16_t ChannelsPerGroup = 0;  // leads recorded simultaneously (1..12)
    int16_t GroupCount = 0;        // lead groups, 1..3
    // Lead number of each channel slot; slot (g-1) x ChannelsPerGroup + k is
    // lead k of group g.
    CheckedArray<int16_t, 1, 12> LeadOrder;
};

// Run flags of the analysis.
struct RunFlags {
    uint8_t AbortFlag = 0;         // the analysis of this ECG is refused
    uint8_t PacemakerMode = 0;     // artificial pacemaker ("ivr" "1")
    uint8_t VerificationMode = 0;  // verification run with test signals ("Poverka")
    uint8_t SpikeBlankingEnabled = 0;
    int32_t EcgNumber = 0;
};

// Measurement records: the ECG being analysed and the earlier ECG of a
// comparison.  Cleared by the analysis driver (values and codes, not the ECG
// number), filled by the final stage.
struct MeasurementRecords {
    Tpar Measurements;
    Tpar PreviousMeasurements;
};

struct WorkArea {
    LeadLayoutState layout;
    RunFlags run;
    MeasurementRecords meas;
    ConclusionState concl;
};

WorkArea& WA();

}  // namespace ecg
