// P-wave phases of a lead row of Measurements: the P amplitude (field 3),
// the phase type (per-lead code 1), the P slope angle (field 17) and its
// class (code 10).
//
// A phase counts from 0.3 mm.  A P wave is two-phase when both phases reach
// 0.4 mm, or when both exceed 0.24 mm, together exceed 0.5 mm and neither is
// four times the other; the lead's characteristic phases make it two-phase
// by the same rule with strictly more than 0.4 mm.  The thresholds are
// compared in extended precision, so a field holding 0.3 in single
// precision counts as at least 0.3.
#include "analysis/measurement/measurement_operations.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {
namespace {

using namespace tpar;

constexpr int16_t kNoPhase = 1;
constexpr int16_t kPositivePhase = 2;
constexpr int16_t kNegativePhase = 3;
constexpr int16_t kTwoPhases = 4;
constexpr float kPhaseRatio = 4.0f;   // neither phase four times the other
constexpr float kPhaseSum = 0.5f;     // mm, both phases together
constexpr float kSteepPAngle = 90.0f; // degrees: angle class 1 from here

long double X(float v) { return static_cast<long double>(v); }

// Both phases of a clear two-phase wave, or two smaller but balanced ones.
// `strict` asks for more than 0.4 mm each instead of at least 0.4 mm.
bool TwoPhased(float pos, float neg, bool strict) {
    const bool large = strict ? (X(pos) > Extended(0.4) && X(neg) > Extended(0.4))
                              : (X(pos) >= Extended(0.4) && X(neg) >= Extended(0.4));
    if (large) return true;
    return X(pos) > Extended(0.24) && X(neg) > Extended(0.24) && pos + neg > kPhaseSum && pos / neg < kPhaseRatio &&
           neg / pos < kPhaseRatio;
}

}  // namespace

void ClassifyWavePhases(int16_t lead) {
    WorkArea& wa = WA();
    auto& row = wa.meas.Measurements.Values[lead];
    auto& codes = wa.meas.Measurements.LeadCodes[lead];
    const float pos = row[lead_field::kPPositive], neg = row[lead_field::kPNegative];

    row[lead_field::kP] = pos;
    if (row[lead_field::kP] < neg) row[lead_field::kP] = neg;

    codes[lead_code::kPPhase] = kNoPhase;
    if (X(pos) >= Extended(0.3)) codes[lead_code::kPPhase] = kPositivePhase;
    if (X(neg) >= Extended(0.3)) codes[lead_code::kPPhase] = kNegativePhase;
    if (TwoPhased(pos, neg, false) || TwoPhased(wa.pwave.Ap1[lead], wa.pwave.Ap2[lead], true))
        codes[lead_code::kPPhase] = kTwoPhases;

    const float summary_angle = wa.points.CycleMeasures[lead][0][cycle_field::kPAngle];
    if (summary_angle > row[lead_field::kPAngle]) row[lead_field::kPAngle] = summary_angle;
    codes[lead_code::kPAngleClass] = row[lead_field::kPAngle] >= kSteepPAngle ? 1 : 2;
}

}  // namespace ecg
