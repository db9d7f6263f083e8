// Steps of the final stage and of the rhythm analysis that change nothing.
#include "analysis/measurement/final_stage_steps.h"

namespace ecg {

void AgreeExtraWavesAcrossLeads() {}
void ScreenPEnergyAndFlutterHumps() {}
void AnalyzeRhythm() {}
void ApplyAmplitudeLimits() {}
void CountAtrialWaveLeads() {}

}  // namespace ecg
