// The state of one lead and cycle that the per-cycle delineation stages (the
// P-wave stage and the ST-T stage) work on, bound once under one set of
// names: the cycle's working record (`points`, their `levels` above the
// isoline line, `shape_codes`, `measures`), the lead's `delineation` and
// `analysis` signals and the wave `polarity`, with the isoline line of the
// lead and cycle and the height of a sample above it.
//
// Positions are samples at 250 per second from 1 (0 = none); levels and
// heights signal units of 10 microvolts.
#pragma once

#include <cstdint>

#include "analysis/cycle_geometry.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

struct CycleBinding {
    CycleBinding(int16_t group, int16_t lead, int16_t cycle)
        : wa(WA()),
          work(wa.cycle_work),
          stage_values(wa.stage_values),
          points(work.CyclePoints),
          levels(stage_values.CyclePointAmplitudes),
          shape_codes(work.CycleShapeCodes),
          measures(work.CycleParams),
          delineation(wa.delin.DelineationSignal[lead]),
          analysis(wa.sig.AnalysisSignal[lead]),
          polarity(wa.scratch.WavePolarity),
          group(group),
          lead(lead),
          cycle(cycle) {}

    // The isoline line at sample t (single precision) and the height of the
    // delineation (analysis) signal above it, rounded half to even.
    float Isoline(int32_t t) const { return IsolineAt(work, t); }
    int32_t Height(int32_t t) const { return HeightAboveIsoline(work, delineation, t); }
    int32_t AnalysisHeight(int32_t t) const { return HeightAboveIsoline(work, analysis, t); }

    WorkArea& wa;
    CycleDelineationWork& work;
    DelineationStageValues& stage_values;
    CheckedArray<int32_t, 1, kCyclePoints>& points;
    CheckedArray<int32_t, 1, kCyclePoints>& levels;
    CheckedArray<int16_t, 1, kCycleShapeCodes>& shape_codes;
    CheckedArray<float, 1, kCycleMeasures>& measures;
    const OneLeadSignal& delineation;
    const OneLeadSignal& analysis;
    int16_t& polarity;
    const int16_t group, lead, cycle;
};

}  // namespace ecg
