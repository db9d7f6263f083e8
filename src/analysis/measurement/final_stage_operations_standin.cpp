// Neutral forms of the operations of the final stage that measure nothing
// here: no whole-ECG value is measured, no cycle is relabelled and no P-wave
// result is formed.
#include "analysis/measurement/final_stage_operations.h"

namespace ecg {


void FindBlockedPWave(int16_t /*group*/, int16_t /*cycle*/, uint8_t /*mode*/, int16_t& /*counter*/) {}
void DetectAberrantCycles(uint8_t /*return_pass*/) {}
void FindVentricularEpisode() {}
void FindDominantEctopicClass() {}
void FindSupraventricularEpisode() {}
void ClassifyVentricularExtrasystoles() {}
void ClassifyAberrantExtrasystoles() {}
void ClassifyNarrowComplexExtrasystoles() {}

void SelectSimilarCyclesForMigration() {}
void AnalysePPIntervals() {}
void AnalysePacemakerMigration() {}
void FindMigrationEpisodes() {}

}  // namespace ecg
