// Stand-in of the P-wave step, which finds no P wave, and the test hook of
// the four per-cycle steps: a test may install one function that plays all
// four (the QRS-onset, QRS-end and ST-T sides consult it too).
#include <utility>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"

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

void DelineatePWave(int16_t group, int16_t lead, int16_t cycle, int16_t& /*cursor*/) {
    RunDelineationStepReplacement(DelineationStep::kPWave, group, lead, cycle);
}

}  // namespace ecg
