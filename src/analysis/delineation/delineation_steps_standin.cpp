// Stand-ins of the P-wave and ST-T steps.  The P-wave step finds no P wave.
// The ST-T step places what the T-wave stage already knows of the cycle, its
// T end at points 18 and 20, and, where the QRS steps left the wave heights
// empty, the main peak's height above the QRS onset as the R (or S) height;
// it finds no ST-T detail.  A lead whose main peak stands level with its
// onset has no measured wave and fails.  A test may install one function
// that plays all four steps (the QRS-onset and QRS-end sides consult it too).
#include <utility>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

std::function<void(DelineationStep, int16_t, int16_t, int16_t)>& Replacement() {
    static std::function<void(DelineationStep, int16_t, int16_t, int16_t)> steps;
    return steps;
}

void PlaceKnownStTPoints(int16_t group, int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.dwork;
    const int32_t t_end = wa.twave.TEnd[group][cycle];
    w.CyclePoints[18] = w.CyclePoints[20] = t_end;
    if (w.CycleParams[4] != 0.0f || w.CycleParams[7] != 0.0f || w.CycleParams[10] != 0.0f) return;
    const int32_t onset = w.CyclePoints[6];
    const int32_t peak = w.CyclePoints[9] > 0 ? w.CyclePoints[9] : wa.cand.LeadMainPeak[lead][cycle];
    if (onset <= 0 || peak <= onset) return;
    // Height of the main peak above the onset, signal units = tenths of a
    // millimetre: an R wave upward, an S wave down.
    const int height = wa.sig.AnalysisSignal[lead][peak] - wa.sig.AnalysisSignal[lead][onset];
    if (height > 0)
        w.CycleParams[5] = w.CycleParams[7] = static_cast<float>(height);
    else
        w.CycleParams[10] = static_cast<float>(-height);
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

void DelineateStT(int16_t& /*cursor*/, int16_t group, int16_t lead, int16_t cycle) {
    if (RunDelineationStepReplacement(DelineationStep::kStT, group, lead, cycle)) return;
    PlaceKnownStTPoints(group, lead, cycle);
}

}  // namespace ecg
