// Stand-in of the P-wave step, which finds no P wave but measures the
// heights of the points before the main peak (the QRS onset, the Q trough
// and the foot of the upstroke) above the isoline line for the steps after
// it, and the test hook of the four per-cycle steps: a test may install one
// function that plays all four (the QRS-onset, QRS-end and ST-T sides
// consult it too).
#include <utility>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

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
    if (RunDelineationStepReplacement(DelineationStep::kPWave, group, lead, cycle)) return;
    WorkArea& wa = WA();
    const CycleDelineationWork& w = wa.dwork;
    const auto& d = wa.delin.DelineationSignal[lead];
    for (int n = 1; n <= 8; ++n) {
        const int32_t x = w.CyclePoints[n];
        int32_t level = 0;
        if (x > 0 && d[x] != kNoSample) {
            const float iso = static_cast<float>(static_cast<float>(static_cast<float>(x - w.IsolineRefPos) * w.IsolineSlope) +
                                                 static_cast<float>(w.IsolineRefLevel));
            level = RoundHalfEven(static_cast<float>(static_cast<float>(d[x]) - iso));
        }
        wa.dstage.CyclePointAmplitudes[n] = level;
    }
}

}  // namespace ecg
