#include "conclusion/inference.h"

#include "analysis/work_area.h"
#include "conclusion/decision_tables.h"

namespace ecg {

// Interim: the finding flags are cleared and no statement is selected.
void InferConclusion() { ClearFindingFlags(); }

// Interim: the series step does nothing yet.
void ProcessSeriesItem(int16_t, TCGMProcessor&) {}

}  // namespace ecg
