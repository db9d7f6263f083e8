// Point setters: a characteristic point of the lead and cycle being
// delineated taken from a vertex candidate of the current walk.
#include "analysis/delineation/cycle_points.h"
#include "analysis/work_area.h"

namespace ecg {

void SetPointFromCandidate(int16_t point, int16_t candidate) {
    WorkArea& wa = WA();
    const VertexCandidates& v = wa.vertex;
    const int32_t extremum = v.VertexExtremum[candidate];
    wa.cycle_work.CyclePoints[point] = extremum != 0 ? extremum : v.VertexPosition[candidate];
    // A P apex placed on a candidate replaces the P-onset fallback.
    if (point == 3 || point == 4) {
        wa.stage_values.POnsetFallbackPos = 0;
        wa.stage_values.POnsetFallbackBend = 0;
    }
}

void SetPointFromRefinedCandidate(int16_t point, int16_t candidate) {
    WorkArea& wa = WA();
    const VertexCandidates& v = wa.vertex;
    const int32_t refined = v.VertexIsolinePoint[candidate];
    wa.cycle_work.CyclePoints[point] = refined != 0 ? refined : v.VertexPosition[candidate];
}

}  // namespace ecg
