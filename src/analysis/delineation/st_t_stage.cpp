// The ST-T stage of one lead and cycle: the four phases in their order, and
// the view of the lead and cycle they share.
#include "analysis/delineation/st_t_stage.h"

#include <cmath>
#include <numbers>

#include "analysis/delineation/delineation.h"
#include "analysis/delineation/remembered_arctan.h"
#include "analysis/waves/twave.h"
#include "base/rounding.h"

namespace ecg {

StTCycle::StTCycle(int16_t g, int16_t ld, int16_t cy)
    : CycleBinding(g, ld, cy) {}

int32_t StTCycle::NearestValued(long long pos) const { return NearestDelineationSample(lead, ToInt32(pos)); }

bool StTCycle::Valued(int32_t s) const { return s >= 1 && s <= wa.time.SampleCount && delineation[s] != kNoSample; }

float ChordAngle(double rise, double distance) {
    if (distance == 0) return 0.0f;
    const double q = rise / distance;
    return static_cast<float>(RememberedArctan(static_cast<long double>(q)) * 180 / std::numbers::pi_v<long double>);
}

float StTCycle::AngleBetween(int32_t from, int32_t to) const {
    if (from == to) return 0.0f;
    return ChordAngle(static_cast<double>(delineation[to] - delineation[from]), 2.0 * static_cast<double>(to - from));
}

void StTCycle::SetIsoline(int32_t to, int32_t level) {
    work.IsolineSlope = ChordSlopeOrFlat(level - work.IsolineRefLevel, to - work.IsolineRefPos);
    work.IsolineAngle = ChordAngle(static_cast<double>(work.IsolineSlope), 2.0);
}

int32_t StTCycle::PointLevel(int n, bool limit) const {
    if (points[n] == 0) return 0;
    const int32_t v = Height(points[n]);
    if (limit && std::abs(v) >= 32000) return 0;
    return v;
}

void DelineateStT(int16_t& cursor, int16_t group, int16_t lead, int16_t cycle) {
    if (RunDelineationStepReplacement(DelineationStep::kStT, group, lead, cycle)) return;
    StTCycle c(group, lead, cycle);
    if (!PlaceStTPoints(c, cursor)) {
        WA().points.DelineationFailed[lead][cycle] = kDelineationFailedFlag;
        return;
    }
    MeasureTWave(c);
    LabelQrsWaves(c);
    MeasureStSegment(c);
}

}  // namespace ecg
