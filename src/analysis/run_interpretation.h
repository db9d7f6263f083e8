// The analysis driver: the interpretation of one prepared ECG.
#pragma once

#include <cstdint>

#include "records/tpar.h"

namespace ecg {

// Layout mode under which a refusal writes no refusal lines (no loader sets it).
inline constexpr uint8_t kLayoutModeWithoutRefusalText = 4;

// Marks a new conclusion in channel 0, clears the measurement record,
// refuses an ECG whose stimulus artefacts the preparation left in the
// signal (the few-normal-complexes line in channel 0), runs the four stages
// in order while none refuses, and after a refusal writes
// the refusal lines into channel 0.  The conclusion's state of the ECG is
// reset by the caller (ResetConclusionForEcg).  On return
// AbortFlag tells whether the ECG was refused.  Range failures inside the
// stages propagate unchanged.
void RunInterpretation();

// The record as the driver leaves it before the stages: every value and
// per-lead code 0, the whole-ECG codes 7, 9, 11..14 and 17..34 set to 1 and
// the others 0; the ECG number stays.
void ClearMeasurementRecord(Tpar& record);

}  // namespace ecg
