// Steps of the final stage and of the rhythm analysis that change nothing.
#include "analysis/measurement/final_stage_steps.h"

namespace ecg {

void RelabelPrematureCycles() {}
void RelabelFromMigrationMarks() {}
void VoteSlowRhythmPWaves() {}
void RunEctopySequence() {}
void CheckClass7Pause() {}
void SetCodesWithoutEctopy() {}
void FinishRatesAndRhythmClass() {}
void CorrectSingleChannelRecordings() {}
void ApplyAmplitudeLimits() {}
void MapCycleLabels() {}
void ApplyPqAndAvBlockRules() {}
void SetRhythmClassAndAvRatio() {}

}  // namespace ecg
