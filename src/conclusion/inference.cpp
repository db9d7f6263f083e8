#include "conclusion/inference.h"

#include "analysis/work_area.h"
#include "conclusion/decision_tables.h"

namespace ecg {

// Clears the finding flags; selects no statement.
void InferConclusion() { ClearFindingFlags(); }

// The series step does nothing.
void ProcessSeriesItem(int16_t, TCGMProcessor&) {}

}  // namespace ecg
