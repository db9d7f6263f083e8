// Steps of the final stage and of the rhythm analysis that change nothing.
#include "analysis/measurement/final_stage_steps.h"

namespace ecg {

void AgreeExtraWavesAcrossLeads() {}
void RelabelPrematureCycles() {}
void ScreenPEnergyAndFlutterHumps() {}
void RelabelFromMigrationMarks() {}
void VoteSlowRhythmPWaves() {}
void AnalyzeRhythm() {}
void RunEctopySequence() {}
void CheckClass7Pause() {}
void SetCodesWithoutEctopy() {}
void FinishRatesAndRhythmClass() {}
void CorrectSingleChannelRecordings() {}
void MapCycleLabels() {}
void ApplyPqAndAvBlockRules() {}
void SetRhythmClassAndAvRatio() {}
void CountAtrialWaveLeads() {}

}  // namespace ecg
