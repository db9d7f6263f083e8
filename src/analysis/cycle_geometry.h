// Straight lines on a lead's signal: the value of a line at a sample, the
// isoline line of the lead and cycle being delineated, the height of a
// sample above it, and the slope of a chord with its angle.
//
// Every step of a line is taken in single precision: the distance from the
// line's reference sample times the slope, then the reference level added.
// A slope is the quotient of two integer differences formed in double
// precision and kept in single.  Heights are rounded half to even from the
// single-precision difference.  Positions are samples at 250 per second,
// levels signal units of 10 microvolts, slopes units per sample.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "analysis/analysis_limits.h"
#include "analysis/delineation/delineation_state.h"
#include "base/rounding.h"

namespace ecg {

// The line through level `level` at sample `ref` with slope `slope`, at
// sample t.
inline float LineAt(int32_t ref, float level, float slope, int32_t t) {
    return static_cast<float>(static_cast<float>(static_cast<float>(t - ref) * slope) + level);
}

// The isoline line of the lead and cycle at sample t: through the isoline
// reference and its level with the isoline slope.
inline float IsolineAt(const CycleDelineationWork& w, int32_t t) {
    return LineAt(w.IsolineRefPos, static_cast<float>(w.IsolineRefLevel), w.IsolineSlope, t);
}

// Height of the signal at sample t above a line level, rounded half to even.
inline int32_t HeightAbove(const OneLeadSignal& signal, int32_t t, float line) {
    return RoundHalfEven(static_cast<float>(static_cast<float>(signal[t]) - line));
}

// Height of the signal at sample t above the isoline line.
inline int32_t HeightAboveIsoline(const CycleDelineationWork& w, const OneLeadSignal& signal, int32_t t) {
    return HeightAbove(signal, t, IsolineAt(w, t));
}

// Slope of a rise over a run.  The run must not be 0: a zero run gives an
// infinite slope (or no number for a zero rise), which the callers' tests
// then treat as their comparisons decide.
inline float ChordSlope(long long rise, long long run) {
    return static_cast<float>(static_cast<double>(rise) / static_cast<double>(run));
}

// As ChordSlope, but a zero run gives a flat slope of 0.
inline float ChordSlopeOrFlat(long long rise, long long run) { return run == 0 ? 0.0f : ChordSlope(rise, run); }

// Angle of a slope in degrees, one sample counting as two signal units:
// atan(slope / 2) in extended precision, kept in single precision.
inline float SlopeAngle(float slope) {
    return static_cast<float>(std::atan(static_cast<long double>(slope) / 2) * 180 /
                              std::numbers::pi_v<long double>);
}

}  // namespace ecg
