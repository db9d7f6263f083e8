// The test hook of the four per-cycle delineation steps: a test may install
// one function that plays all four; each step consults it first.
#include <utility>

#include "analysis/delineation/delineation.h"
#include "base/process_context.h"

namespace ecg {

bool RunDelineationStepReplacement(DelineationStep step, int16_t group, int16_t lead, int16_t cycle) {
    const auto& replacement = BaseProcess().Seams.DelineationSteps;
    if (!replacement) return false;
    replacement(static_cast<int>(step), group, lead, cycle);
    return true;
}

void SetDelineationStepsForTesting(
    std::function<void(DelineationStep step, int16_t group, int16_t lead, int16_t cycle)> steps) {
    if (!steps) {
        BaseProcess().Seams.DelineationSteps = nullptr;
        return;
    }
    BaseProcess().Seams.DelineationSteps = [steps = std::move(steps)](int step, int16_t group, int16_t lead,
                                                                      int16_t cycle) {
        steps(static_cast<DelineationStep>(step), group, lead, cycle);
    };
}

}  // namespace ecg
