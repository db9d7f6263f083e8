// The ST-T stage of one lead and cycle, shared by its files: the T-wave
// extremes and the ST-T points 14 to 20 (st_t_points.cpp), the T-wave
// refinement, T measures and the tangent T end (twave_measures.cpp), the
// search for the T onset and for humps on the T wave (twave_search.cpp), the
// labelling of the QRS waves with the QRS measures (qrs_labels.cpp) and the
// ST-segment measures (st_measures.cpp).  DelineateStT (st_t_stage.cpp) runs
// them in that order; the points placement may fail the lead and cycle, the
// later phases never fail.
//
// Positions are samples at 250 per second from 1 (0 = none); levels are
// signal units of 10 microvolts above the isoline line; angles degrees.  Pn
// is point n of the working record (`points`), Ln its level (`levels`);
// `delineation` and `analysis` are the lead's delineation and analysis
// signals and `polarity` the T-wave polarity (+1 when the first T-wave half
// stands above the isoline).
#pragma once

#include <cstdint>

#include "analysis/delineation/candidate_view.h"
#include "analysis/delineation/cycle_binding.h"
#include "analysis/cycle_geometry.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

class StTCycle : public CycleBinding {
public:
    StTCycle(int16_t group, int16_t lead, int16_t cycle);

    // Nearest valued sample of the delineation signal; a position beyond the
    // 32-bit range is a range error.
    int32_t NearestValued(long long p) const;
    bool Valued(int32_t s) const;
    // Chord angle from p to q on the delineation signal, degrees; 0 when p = q.
    float AngleBetween(int32_t p, int32_t q) const;
    // Slope of the isoline from its reference sample to `to` at level `level`,
    // units per sample (0 over a zero distance), and its angle.
    void SetIsoline(int32_t to, int32_t level);
    // Level of point n above the current isoline line, 0 for an unset point;
    // with `limit`, levels of 32000 and more in magnitude count as 0.
    int32_t PointLevel(int n, bool limit) const;

    const CandidateView candidates;
};

// Phase 1: the T-wave extremes and the ST-T points with their levels;
// false when the lead and cycle fail (the isoline to the next QRS onset or
// to the T-region end is steeper than 1.5 units per sample).
bool PlaceStTPoints(StTCycle& c, int16_t& cursor);
// Phase 2: which extremes form the T wave, the T-wave search, the T measures
// and the T end by the tangent method with the QT check.
void MeasureTWave(StTCycle& c);
// The T-wave search: T onset (point 15), an ST point (14), a two-part T read
// from its second part, and the hump on the T wave.
void FindTWave(StTCycle& c);
// Phase 3: Q, R, S and R' waves and the QRS measures.
void LabelQrsWaves(StTCycle& c);
// Phase 4: ST level, slope and bend, T height over its start, ST codes.
void MeasureStSegment(StTCycle& c);

// Chord angle in degrees of a rise over a distance, one sample counting as
// two signal units; extended precision, kept in single precision.
float ChordAngle(double rise, double distance);

}  // namespace ecg
