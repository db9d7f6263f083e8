// The test hook of the four per-cycle delineation steps: a test may install
// one function that plays all four; each step consults it first.
#include <utility>

#include "analysis/delineation/delineation.h"

namespace ecg {
namespace {

std::function<void(DelineationStep, int16_t, int16_t, int16_t)>& Replacement() {
    static std::function<void(DelineationStep, int16_t, int16_t, int16_t)> steps;
    return steps;
}

}  // namespace

bool RunDelineationStepReplacement(DelineationStep step, int16_t group, int16_t lead, int16_t cycle) {
    if (!Replacement()) return false;
    Replacement()(step, group, lead, cycle);
    return true;
}

void SetDelineationStepsForTesting(
    std::function<void(DelineationStep step, int16_t group, int16_t lead, int16_t cycle)> steps) {
    Replacement() = std::move(steps);
}

}  // namespace ecg
