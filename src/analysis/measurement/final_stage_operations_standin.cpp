// Neutral forms of the operations of the final stage that measure nothing
// here: no whole-ECG value is measured and no cycle is relabelled.
#include "analysis/measurement/final_stage_operations.h"

namespace ecg {


void FindBlockedPWave(int16_t /*group*/, int16_t /*cycle*/, uint8_t /*mode*/, int16_t& /*counter*/) {}
int16_t SegmentDeflection(int16_t /*group*/, int16_t /*lead*/, int16_t /*cycle*/) { return 0; }
void CompareCycleMorphology(int16_t /*group*/, int16_t /*cycle*/, int16_t /*reference*/, int16_t& total,
                            int16_t& deviating, int16_t& similar) {
    total = 0;
    deviating = 0;
    similar = 0;
}
int16_t CountLeadPolarities(int16_t /*group*/, int16_t /*cycle*/) { return 1; }
void CheckPrematurity() {}
void DetectAberrantCycles(uint8_t /*return_pass*/) {}
void FindVentricularEpisode() {}
void FindDominantEctopicClass() {}
void FindSupraventricularEpisode() {}
void ClassifyVentricularExtrasystoles() {}
void ClassifyAberrantExtrasystoles() {}
void ClassifyNarrowComplexExtrasystoles() {}


}  // namespace ecg
