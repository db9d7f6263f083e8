// The final analysis stage (FinishAnalysis, analysis_stages.h): its constant
// tables and its test hook.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/checked.h"

namespace ecg {

// Limit columns of the lead rows, millimetres, by lead number (I, II, III,
// aVR, aVL, aVF, V1..V6): field 40 takes LeadLimitTable1, field 41 minus
// LeadLimitTable2.  The conclusion rules read them from there.
const CheckedArray<float, 1, 12>& LeadLimitTable1();
const CheckedArray<float, 1, 12>& LeadLimitTable2();

// Test hook: while set, FinishAnalysis offers every operation and step it
// calls to the function first, by its name as the stage calls it
// ("DelineateAveragedCycle(0)", "AssembleLeadResults", ...); when the
// function answers true the call counts as made and the stage's own is
// skipped.  An empty function removes it.
void SetFinalStageCallsForTesting(std::function<bool(std::string_view call)> calls);

}  // namespace ecg
