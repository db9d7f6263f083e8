// Neutral forms of the operations of the final stage that measure nothing
// here: no whole-ECG value is measured, no cycle is relabelled and no P-wave
// result is formed.
#include "analysis/measurement/final_stage_operations.h"

namespace ecg {


void SelectSimilarCyclesForMigration() {}
void AnalysePPIntervals() {}
void AnalysePacemakerMigration() {}
void FindMigrationEpisodes() {}

}  // namespace ecg
