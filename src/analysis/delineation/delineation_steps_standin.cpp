// Stand-ins of the P-wave and ST-T steps: each leaves the working record of
// the lead and cycle as the steps before it left it and never fails the
// lead.  A test may install one function that plays all four steps (the
// QRS-onset and QRS-end sides consult it too).
#include <utility>

#include "analysis/delineation/delineation.h"

namespace ecg {
namespace {

std::function<void(DelineationStep, int16_t, int16_t, int16_t)>& Replacement() {
    static std::function<void(DelineationStep, int16_t, int16_t, int16_t)> steps;
    return steps;
}

void Run(DelineationStep step, int16_t group, int16_t lead, int16_t cycle) {
    RunDelineationStepReplacement(step, group, lead, cycle);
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
    Run(DelineationStep::kPWave, group, lead, cycle);
}

void DelineateStT(int16_t& /*cursor*/, int16_t group, int16_t lead, int16_t cycle) {
    Run(DelineationStep::kStT, group, lead, cycle);
}

}  // namespace ecg
