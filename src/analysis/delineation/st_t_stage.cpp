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

namespace {

// A window that closes inside a close-coupled next complex ends on the T
// wave or on the next complex's upstroke, not on the isoline: the line the
// points placement draws to it tilts with the next complex, and pivoted
// between the QRS end and the T apex it lifts or lowers the level at the J
// point by as much as the tilt over that distance (0.1 to 0.3 mV).  The ST
// segment of such a cycle is measured above the line the left side gave
// (`left_slope`); the T-wave and QRS measures keep theirs.
void MeasureStSegmentOnLeftLine(StTCycle& c, float left_slope, float left_angle) {
    c.work.IsolineSlope = left_slope;
    c.work.IsolineAngle = left_angle;
    for (int n = 13; n <= kCyclePoints; ++n) c.levels[n] = c.PointLevel(n, true);
    MeasureStSegment(c);
}

}  // namespace

void DelineateStT(int16_t& cursor, int16_t group, int16_t lead, int16_t cycle) {
    if (RunDelineationStepReplacement(DelineationStep::kStT, group, lead, cycle)) return;
    StTCycle c(group, lead, cycle);
    const float left_slope = c.work.IsolineSlope;
    const float left_angle = c.work.IsolineAngle;
    if (!PlaceStTPoints(c, cursor)) {
        WA().points.DelineationFailed[lead][cycle] = kDelineationFailedFlag;
        return;
    }
    MeasureTWave(c);
    LabelQrsWaves(c);
    if (WindowClosesOnNextComplex(lead, cycle))
        MeasureStSegmentOnLeftLine(c, left_slope, left_angle);
    else
        MeasureStSegment(c);
}

}  // namespace ecg
