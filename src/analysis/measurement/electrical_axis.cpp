// Electrical axis of the QRS in the frontal plane, its class, and for a
// twelve-lead record the transition zone of the chest leads, the low-voltage
// code and the electrical position of the heart.
//
// The axis comes from the net QRS amplitudes of two limb leads: lead I and
// aVF (twelve-lead form), or aVL and aVF when a four-lead group starts with
// those two (four-lead form).  In the twelve-lead form the sign of aVF
// settles angles near +-180 degrees, an SI-SII-SIII pattern gets its own
// class and keeps its angle, and the angle is moved to the side of each band
// edge that the dominance of a neighbouring lead indicates.
//
// Steps, in order: the form and the two amplitudes, the angle, the aVF sign
// and SI-SII-SIII tests, the class by angle band, the results into row 0
// field 16 and code 2; then transition zone (code 15), low voltage (code 12)
// and electrical position (code 10).
//
// Amplitudes are the lead-row fields of Measurements in mm, all magnitudes:
// 4 Q, 5 first R, 6 R', 7 R, 8 first S, 9 S', 10 S; 26 and 27 the Q and S
// durations in seconds.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/measurement/global_measurement_steps.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;
using namespace tpar::lead_field;

namespace {

// Lead numbers.
inline constexpr int16_t kI = 1, kII = 2, kIII = 3, kAVR = 4, kAVL = 5, kAVF = 6, kV1 = 7, kV6 = 12;

// Axis classes (whole-ECG code 2).
enum AxisClass : int16_t {
    kSharpRight = 1,
    kRight = 2,
    kVertical = 3,
    kNormal = 4,
    kHorizontal = 5,
    kLeft = 6,
    kSharpLeft = 7,
    kSType = 8,  // SI-SII-SIII
};

const CheckedArray<float, 1, 46>& Row(int16_t lead) { return WA().meas.Measurements.Values[lead]; }

// Positive part of the complex: both R waves when the complex has R, S and R'.
float PositivePart(int16_t x) {
    const auto& r = Row(x);
    return r[kFirstR] > 0.0f && r[kSecondR] > 0.0f && r[kFirstS] > 0.0f ? r[kFirstR] + r[kSecondR] : r[kR];
}
// Negative part: both S waves when the complex has S, S' and R'.
float NegativePart(int16_t x) {
    const auto& r = Row(x);
    return r[kFirstS] > 0.0f && r[kSecondS] > 0.0f && r[kSecondR] > 0.0f ? r[kFirstS] + r[kSecondS] : r[kS];
}
float NetWithQ(int16_t x) { return PositivePart(x) - NegativePart(x) - Row(x)[kQ]; }
float NetWithoutQ(int16_t x) { return PositivePart(x) - NegativePart(x); }
// R against the larger of S and Q: positive when the lead is R-dominant.
float Dominance(int16_t x) {
    const auto& r = Row(x);
    return r[kR] - (r[kS] > r[kQ] ? r[kS] : r[kQ]);
}
// Peak-to-peak swing of the complex.
float Swing(int16_t x) {
    const auto& r = Row(x);
    return r[kR] + std::max({r[kS], r[kQ], r[kFirstS]});
}
float RMinusS(int16_t x) { return Row(x)[kR] - Row(x)[kS]; }

int32_t Degrees(double radians) { return RoundHalfEven(radians * 180.0 / std::numbers::pi); }

// SI-SII-SIII: deep and wide enough S waves in I, II and III.
// Whether the layout's leads include I, II, III, aVR, aVL and aVF.
bool HoldsEveryLimbLead(const LeadLayoutState& layout) {
    for (int16_t lead = kI; lead <= kAVF; ++lead) {
        bool held = false;
        for (int slot = 1; slot <= layout.LeadCount && !held; ++slot) held = layout.LeadOrder[slot] == lead;
        if (!held) return false;
    }
    return true;
}

bool STypePattern() {
    const auto& i = Row(kI);
    const auto& ii = Row(kII);
    const auto& iii = Row(kIII);
    if (!(i[kSDuration] > 0.019 && ii[kSDuration] > 0.019 && (iii[kSDuration] > 0.019 || iii[kQDuration] > 0.019)))
        return false;
    if (!(i[kS] > 0.5 && ii[kS] > 1.4 && (iii[kS] > 0.5 || iii[kQ] > 0.5))) return false;
    const bool low = i[kR] + i[kS] < 10.0f && ii[kR] + ii[kS] < 10.0f && iii[kR] + iii[kS] < 10.0f;
    auto passes = [low](const CheckedArray<float, 1, 46>& r, long double share_wide, long double share_low,
                        bool wide_needs_share) {
        const long double s = r[kS], rr = r[kR], sd = r[kSDuration];
        if (s > 3) return true;
        if (s > 2 && sd >= 0.04 && (!wide_needs_share || s > share_wide * rr)) return true;
        if (s > Extended(0.4) * rr) return true;
        return low && s > share_low * rr;
    };
    return passes(i, 0.35, 0.22, true) && passes(iii, 0.35, 0.22, true) && passes(ii, 0.0, 0.25, false);
}

// Class of the angle; in the twelve-lead bands the angle moves to the side
// of the band edge that the neighbouring lead's dominance indicates.
int16_t ClassByAngle(int32_t& angle, bool twelve) {
    if (angle >= 111) {
        if (twelve) {
            if (Dominance(kAVR) >= 0) {
                angle = std::max(angle, 120);
                return kSharpRight;
            }
            angle = std::min(angle, 119);
            return kRight;
        }
        return angle >= 120 ? kSharpRight : kRight;
    }
    if (angle >= 81) {
        if (twelve) {
            if (Dominance(kI) >= 0) {
                angle = std::min(angle, 89);
                return kVertical;
            }
            angle = std::max(angle, 90);
            return kRight;
        }
        return angle >= 90 ? kRight : kVertical;
    }
    if (angle >= 61) {
        if (twelve) {
            const auto& avl = Row(kAVL);
            const float avl_negative = avl[10] > avl[4] ? avl[10] : avl[4];
            const float e = Dominance(kAVL);
            if (e < 0 && -e > Extended(0.2) * avl_negative && Row(kI)[kS] > Extended(0.6)) {
                angle = std::max(angle, 70);
                return kVertical;
            }
            angle = std::min(angle, 69);
            return kNormal;
        }
        return angle >= 70 ? kVertical : kNormal;
    }
    if (angle >= 31) {
        if (twelve) {
            const float e = Dominance(kIII);
            if (e > 0 && e > Extended(0.2) * Row(kIII)[kR]) {
                angle = std::max(angle, 40);
                return kNormal;
            }
            angle = std::min(angle, 39);
            return kHorizontal;
        }
        return angle >= 40 ? kNormal : kHorizontal;
    }
    if (angle >= -9) {
        if (Dominance(kAVF) >= 0) {
            angle = std::max(angle, 0);
            return kHorizontal;
        }
        angle = std::min(angle, -1);
        return kLeft;
    }
    if (angle >= -39) {
        if (twelve) {
            if (Dominance(kII) > 0) {
                angle = std::max(angle, -29);
                return kLeft;
            }
            angle = std::min(angle, -30);
            return kSharpLeft;
        }
        return angle > -30 ? kLeft : kSharpLeft;
    }
    return kSharpLeft;
}

// Transition zone: the chest lead (1 = V1 .. 6 = V6) where the complex turns
// from R- to S-dominant or back; 0 (kept) when V1 and V6 agree.
void SetTransitionZone(Tpar& m) {
    const auto& v1 = Row(kV1);
    const auto& v6 = Row(kV6);
    int16_t t = kV1;
    float x = 0.0f;
    if (v1[kR] > v1[kS] && v6[kR] < v6[kS]) {
        for (int16_t lead = 8; lead <= 11; ++lead)
            if (Row(lead)[kR] > Row(lead)[kS]) t = lead;
        x = RMinusS(t) + RMinusS(static_cast<int16_t>(t + 1));
    } else if (v1[kR] < v1[kS] && v6[kR] > v6[kS]) {
        for (int16_t lead = 8; lead <= 11; ++lead)
            if (Row(lead)[kR] < Row(lead)[kS]) t = lead;
        x = -RMinusS(t) - RMinusS(static_cast<int16_t>(t + 1));
    } else {
        return;
    }
    const float y = Row(t)[kR] + Row(t)[kS];
    const float z = Row(static_cast<int16_t>(t + 1))[kR] + Row(static_cast<int16_t>(t + 1))[kS];
    const long double abs_x = std::fabs(x);
    const long double abs_yz = std::fabs(y - z);
    if (abs_x < Extended(0.3) && abs_yz > Extended(0.3))
        m.EcgCodes[ecg_code::kTransitionZone] = static_cast<int16_t>(y < z ? t - 6 : t - 5);
    else
        m.EcgCodes[ecg_code::kTransitionZone] = static_cast<int16_t>(x < 0 ? t - 6 : t - 5);
}

// Low voltage: 2 when every limb lead swings less than 6.1 mm, else 3 when
// no chest lead swings more than 10 mm.
void SetLowVoltage(Tpar& m) {
    bool limb_low = true;
    for (int16_t lead = kI; lead <= kAVF; ++lead)
        if (!(Swing(lead) < Extended(6.1))) limb_low = false;
    if (limb_low) {
        m.EcgCodes[ecg_code::kLowVoltage] = 2;
        return;
    }
    for (int16_t lead = kV1; lead <= kV6; ++lead)
        if (!(Swing(lead) <= 10.0f)) return;
    m.EcgCodes[ecg_code::kLowVoltage] = 3;
}

// Electrical position from the signs of R - S in aVF, aVL, V1 and V6.
void SetElectricalPosition(Tpar& m) {
    const float d1 = RMinusS(kV1);
    const bool chest_agree = d1 * RMinusS(kV6) > 0;
    auto kind = [&](int16_t x) {
        if (Row(x)[kR] + Row(x)[kS] < 5.0f) return 1;
        const bool like_v1 = RMinusS(x) * d1 > 0;
        if (chest_agree) return like_v1 ? 4 : 0;
        return like_v1 ? 2 : 3;
    };
    const int kf = kind(kAVF);
    const int kl = kind(kAVL);
    auto three_or_four = [](int k) { return k == 3 || k == 4; };
    int16_t code = 6;
    if (kf == 0 || kl == 0)
        code = 6;
    else if (kf == 1 && three_or_four(kl))
        code = 4;
    else if (kf == 2 && three_or_four(kl))
        code = 5;
    else if (kl == 1 && three_or_four(kf))
        code = 3;
    else if (kl == 2 && three_or_four(kf))
        code = 2;
    else if (three_or_four(kf) && three_or_four(kl))
        code = 1;
    m.EcgCodes[ecg_code::kElectricalPosition] = code;
}

}  // namespace

void MeasureElectricalAxis() {
    WorkArea& wa = WA();
    const LeadLayoutState& layout = wa.layout;
    Tpar& m = wa.meas.Measurements;

    const bool four_lead = layout.ChannelsPerGroup == 4 && layout.LeadOrder[1] == kAVL && layout.LeadOrder[2] == kAVF;
    // The frontal axis rests on the limb leads alone: a recording of fewer
    // leads that holds all six is measured as twelve leads are.
    const bool twelve_lead = !four_lead && (layout.LeadCount == 12 || HoldsEveryLimbLead(layout));
    if (!four_lead && !twelve_lead) return;

    int32_t angle = 0;
    if (four_lead) {
        // aVL lies at -30 and aVF at +90 degrees: with equal gains a dipole at
        // angle a gives aVL = cos(a + 30), aVF = sin(a), so
        // tan(a) = sqrt(3) aVF / (2 aVL + aVF).
        const float a = NetWithoutQ(kAVL), b = NetWithoutQ(kAVF);
        if (a != 0.0f)
            angle = Degrees(std::atan2(std::sqrt(3.0) * b, 2.0 * a + b));
        else
            angle = b > 0 ? 60 : -120;
    } else {
        const float a = NetWithQ(kI), b = NetWithQ(kAVF);
        if (a != 0.0f)
            angle = Degrees(std::atan(static_cast<double>(b) / a));
        else
            angle = b > 0 ? 90 : -90;
        if (a < 0) angle = angle <= 0 ? angle + 180 : angle - 180;
    }

    int16_t axis_class = 0;
    bool s_type = false;
    if (twelve_lead) {
        // Near +-180 degrees the sign of aVF decides the side.
        if (angle > 155 && Dominance(kAVF) < 0) angle = -175;
        if (angle < -155 && Dominance(kAVF) > 0) angle = 175;
        s_type = STypePattern();
        if (s_type) axis_class = kSType;
    }
    if (!s_type) axis_class = ClassByAngle(angle, twelve_lead);

    m.EcgCodes[ecg_code::kAxisClass] = axis_class;
    m.Values[0][ecg_field::kAxis] = static_cast<float>(angle);
    if (layout.LeadCount < 12) return;

    SetTransitionZone(m);
    SetLowVoltage(m);
    SetElectricalPosition(m);
}

}  // namespace ecg
