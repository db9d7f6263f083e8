// Stand-ins of the four per-cycle delineation steps.  They place what the
// beat pass and the T-wave stage already know of the lead and cycle: the
// QRS onset, the main peak as the R (or S) apex with its height above the
// onset, the QRS end, and the T end of the cycle at points 18 and 20; they
// find no P wave and no ST-T detail.  A lead whose main peak stands level
// with its onset has no measured wave and fails.  A test may install one
// function that plays all four steps instead.
#include <utility>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"

namespace ecg {
namespace {

std::function<void(DelineationStep, int16_t, int16_t, int16_t)>& Replacement() {
    static std::function<void(DelineationStep, int16_t, int16_t, int16_t)> steps;
    return steps;
}

void PlaceKnownPoints(DelineationStep step, int16_t group, int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    CycleDelineationWork& w = wa.dwork;
    const int32_t onset = wa.cand.LeadQrsOnset[lead][cycle];
    const int32_t peak = wa.cand.LeadMainPeak[lead][cycle];
    switch (step) {
        case DelineationStep::kQrsOnsetSide:
            w.CyclePoints[6] = onset;
            if (onset > 0 && peak > onset) {
                // Height of the main peak above the onset, signal units =
                // tenths of a millimetre: an R wave upward, an S wave down.
                const int height = wa.sig.AnalysisSignal[lead][peak] - wa.sig.AnalysisSignal[lead][onset];
                if (height > 0) {
                    w.CyclePoints[9] = peak;
                    w.CycleParams[5] = w.CycleParams[7] = static_cast<float>(height);
                } else {
                    w.CycleParams[10] = static_cast<float>(-height);
                }
            }
            break;
        case DelineationStep::kPWave:
            break;
        case DelineationStep::kQrsEndSide:
            w.CyclePoints[13] = wa.cand.LeadQrsEnd[lead][cycle];
            if (onset > 0 && w.CyclePoints[13] > onset)
                w.CycleParams[28] = static_cast<float>(w.CyclePoints[13] - onset);
            break;
        case DelineationStep::kStT: {
            const int32_t t_end = wa.twave.TEnd[group][cycle];
            w.CyclePoints[18] = w.CyclePoints[20] = t_end;
            break;
        }
    }
}

void Run(DelineationStep step, int16_t group, int16_t lead, int16_t cycle) {
    if (Replacement())
        Replacement()(step, group, lead, cycle);
    else
        PlaceKnownPoints(step, group, lead, cycle);
}

}  // namespace

void SetDelineationStepsForTesting(
    std::function<void(DelineationStep step, int16_t group, int16_t lead, int16_t cycle)> steps) {
    Replacement() = std::move(steps);
}

void DelineateQrsOnsetSide(int16_t& /*cursor*/, int16_t lead, int16_t cycle) {
    Run(DelineationStep::kQrsOnsetSide, 0, lead, cycle);
}

void DelineatePWave(int16_t group, int16_t lead, int16_t cycle, int16_t& /*cursor*/) {
    Run(DelineationStep::kPWave, group, lead, cycle);
}

void DelineateQrsEndSide(int16_t& /*cursor*/, int16_t lead, int16_t cycle) {
    Run(DelineationStep::kQrsEndSide, 0, lead, cycle);
}

void DelineateStT(int16_t& /*cursor*/, int16_t group, int16_t lead, int16_t cycle) {
    Run(DelineationStep::kStT, group, lead, cycle);
}

}  // namespace ecg
