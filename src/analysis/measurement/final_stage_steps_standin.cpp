// Steps of the final stage and of the rhythm analysis that change nothing.
#include "analysis/measurement/final_stage_steps.h"

namespace ecg {

void ApplyAmplitudeLimits() {}

}  // namespace ecg
