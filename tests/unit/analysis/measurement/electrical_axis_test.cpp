// Electrical axis, axis class and the QRS position codes from hand-set lead
// rows.  A frontal dipole of 10 mm at angle a gives each limb lead at
// direction d the projection 10 cos(a - d), an R wave when positive, an S
// wave when negative.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/measurement/global_measurement_steps.h"
#include "measurement_fixture.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Directions of the limb leads I, II, III, aVR, aVL, aVF in degrees.
const double kLimbDirection[7] = {0, 0, 60, 120, -150, -30, 90};

class ElectricalAxis : public MeasurementRecordTest {
protected:
    static void SetDipole(double degrees) {
        for (int lead = 1; lead <= 6; ++lead) {
            const double p = 10 * std::cos((degrees - kLimbDirection[lead]) * std::numbers::pi / 180);
            SetComplex(lead, p > 0 ? p : 0, p < 0 ? -p : 0);
        }
    }
    static void SetComplex(int lead, double r, double s, double q = 0) {
        auto& row = Row(lead);
        for (const int f : {4, 5, 6, 7, 8, 9, 10}) row[f] = 0.0f;
        row[7] = static_cast<float>(r);
        row[10] = static_cast<float>(s);
        row[4] = static_cast<float>(q);
    }
    // aVL and aVF open a group of four.
    static void PrepareFourLeadForm() {
        Prepare(4, {5, 6, 11, 12, 1, 2, 7, 8, 3, 4, 9, 10});
    }
    static int Angle() { return static_cast<int>(Row(0)[16]); }
};

TEST_F(ElectricalAxis, DipoleAnglesAndClassesInBothForms) {
    struct Case {
        double degrees;
        int16_t axis_class;
    };
    const std::vector<Case> cases = {{-60, 7}, {-15, 6}, {20, 5}, {55, 4}, {105, 2}, {150, 1}};
    for (const bool four : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(four ? "aVL and aVF, " : "I and aVF, ") + std::to_string(k.degrees));
            if (four)
                PrepareFourLeadForm();
            else
                Prepare();
            SetDipole(k.degrees);
            MeasureElectricalAxis();
            EXPECT_NEAR(Angle(), k.degrees, 10);
            EXPECT_EQ(Code(2), k.axis_class);
        }
    }
}

TEST_F(ElectricalAxis, FourLeadFormFollowsTheDipole) {
    // aVL at -30 and aVF at +90 degrees: the angle is the dipole's own.
    for (const double degrees : {-120.0, -30.0, 0.0, 30.0, 60.0, 90.0, 150.0, 180.0}) {
        SCOPED_TRACE(degrees);
        PrepareFourLeadForm();
        SetDipole(degrees);
        MeasureElectricalAxis();
        // At most one degree off: the class step moves -30 to -29 and 90 to
        // 89 (band edges).
        EXPECT_NEAR(Angle(), degrees, 1);
    }
}

TEST_F(ElectricalAxis, ZeroNetAmplitudeOfTheFirstLead) {
    // Lead I (aVL in the four-lead form) with R = S: the angle is 90 or -90
    // (60 or -120) by the sign of aVF.  Lead III is R-dominant, so that 60
    // stays in the normal band; lead I with R = S counts as R-dominant and
    // takes 90 to the vertical edge, 89.
    struct Case {
        std::string name;
        bool four;
        double avf_net;
        int angle;
        int16_t axis_class;
    };
    const std::vector<Case> cases = {
        {"lead I 0, aVF positive", false, 5, 89, 3},
        {"lead I 0, aVF 0", false, 0, -90, 7},
        {"lead I 0, aVF negative", false, -5, -90, 7},
        {"aVL 0, aVF positive", true, 5, 60, 4},
        {"aVL 0, aVF negative", true, -5, -120, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.four)
            PrepareFourLeadForm();
        else
            Prepare();
        SetComplex(k.four ? 5 : 1, 4, 4);
        SetComplex(3, 5, 0);
        SetComplex(6, k.avf_net > 0 ? k.avf_net : 0, k.avf_net < 0 ? -k.avf_net : 0);
        MeasureElectricalAxis();
        EXPECT_EQ(Angle(), k.angle);
        EXPECT_EQ(Code(2), k.axis_class);
    }
}

TEST_F(ElectricalAxis, BandEdgesFollowTheNeighbouringLead) {
    // 100 degrees: lead I's net amplitude is negative either way; with an R
    // larger than its S and Q it is R-dominant and the axis is vertical at
    // 89, else it stays 100, deviated to the right.
    Prepare();
    SetDipole(100);
    MeasureElectricalAxis();
    EXPECT_EQ(Angle(), 100);
    EXPECT_EQ(Code(2), 2);

    Prepare();
    SetDipole(100);
    auto& i = Row(1);
    // Both R waves count with the first S; both S waves against the R'.
    i[5] = 1.0f;
    i[6] = 1.0f;
    i[7] = 3.0f;
    i[8] = 2.5f;
    i[9] = 1.236f;
    i[10] = 2.0f;
    MeasureElectricalAxis();
    EXPECT_EQ(Angle(), 89);
    EXPECT_EQ(Code(2), 3);

    // 170 degrees with aVF dominated by its S wave although its net
    // amplitude is positive: the angle moves to -175, sharply left.
    Prepare();
    SetComplex(1, 0, 10);
    auto& avf = Row(6);
    avf[5] = 1.0f;
    avf[6] = 2.76f;
    avf[7] = 1.5f;
    avf[8] = 1.0f;
    avf[10] = 2.0f;
    MeasureElectricalAxis();
    EXPECT_EQ(Angle(), -175);
    EXPECT_EQ(Code(2), 7);
}

TEST_F(ElectricalAxis, SISIISIIIKeepsItsAngle) {
    Prepare();
    for (const int lead : {1, 2, 3}) {
        SetComplex(lead, 3, 4);
        Row(lead)[27] = 0.05f;
    }
    SetComplex(6, 3, 4);
    MeasureElectricalAxis();
    EXPECT_EQ(Angle(), -135);
    EXPECT_EQ(Code(2), 8);

    // Narrow S waves in lead I: no S type, the band decides.
    Row(1)[27] = 0.01f;
    MeasureElectricalAxis();
    EXPECT_EQ(Code(2), 7);
}

// Six leads other than the limb leads (V1..V6) give neither form: the axis
// is left alone.  The six limb leads alone are measured as twelve leads are.
TEST_F(ElectricalAxis, LayoutsWithoutEitherFormAreLeftAlone) {
    Prepare(6, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6});
    WA().layout.LeadCount = 6;
    SetDipole(60);
    Row(0)[16] = 33.0f;
    MeasureElectricalAxis();
    EXPECT_EQ(Row(0)[16], 33.0f);
    EXPECT_EQ(Code(2), 0);
    EXPECT_EQ(Code(12), 1);

    Prepare(6);
    WA().layout.LeadCount = 6;
    SetDipole(60);
    Row(0)[16] = 33.0f;
    MeasureElectricalAxis();
    EXPECT_EQ(Angle(), 60);
    EXPECT_EQ(Code(2), 4);
}

// R and S of V1..V6.
struct Chest {
    double r[6], s[6];
};

TEST_F(ElectricalAxis, TransitionZone) {
    struct Case {
        std::string name;
        Chest chest;
        int16_t zone;
    };
    const std::vector<Case> cases = {
        {"S to R, turning after V3", {{2, 3, 5, 9, 12, 10}, {10, 9, 7, 4, 2, 1}}, 3},
        {"S to R, balanced V3/V4 pair taken by their sizes", {{2, 3, 5, 7.5, 12, 10}, {10, 9, 7, 5.7, 2, 1}}, 3},
        {"S to R, balanced pair of equal size", {{2, 3, 5, 7, 12, 10}, {10, 9, 7, 5.2, 2, 1}}, 4},
        {"R to S", {{10, 9, 8, 3, 2, 1}, {1, 2, 4, 9, 10, 11}}, 3},
        {"V1 and V6 both R-dominant", {{10, 9, 8, 3, 2, 10}, {1, 2, 4, 9, 10, 1}}, 0},
        {"V1 and V6 both S-dominant", {{1, 9, 8, 3, 2, 1}, {10, 2, 4, 9, 10, 11}}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare();
        SetDipole(60);
        for (int i = 0; i < 6; ++i) SetComplex(7 + i, k.chest.r[i], k.chest.s[i]);
        MeasureElectricalAxis();
        EXPECT_EQ(Code(15), k.zone);
    }
}

TEST_F(ElectricalAxis, LowVoltage) {
    struct Case {
        std::string name;
        double limb_r, chest_r;
        int16_t code;
    };
    const std::vector<Case> cases = {
        {"every limb lead below 6.1", 6.0, 20, 2},
        {"a limb lead at 6.2", 6.2, 20, 1},
        {"chest leads at exactly 10", 8, 10, 3},
        {"a chest lead above 10", 8, 10.1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare();
        for (int lead = 1; lead <= 6; ++lead) SetComplex(lead, lead == 1 ? k.limb_r : 1.0, 0);
        for (int lead = 7; lead <= 12; ++lead) SetComplex(lead, lead == 12 ? k.chest_r : 5.0, 0);
        MeasureElectricalAxis();
        EXPECT_EQ(Code(12), k.code);
    }
}

TEST_F(ElectricalAxis, ElectricalPosition) {
    // Kinds of aVF and aVL: 1 small complex; with V1 and V6 of one sign, 4
    // when the lead has that sign too, else 0; with V1 and V6 of opposite
    // signs, 2 when the lead has V1's sign, else 3.
    struct Case {
        std::string name;
        double v1, v6;    // R - S of V1 and V6 (swings of 10)
        double avf, avl;  // R - S; 0 = a small complex
        int16_t code;
    };
    const std::vector<Case> cases = {
        {"aVF small, aVL like V1 and V6", 4, 4, 0, 4, 4},
        {"aVF small, aVL unlike V1", -4, 4, 0, 4, 4},
        {"aVF like V1, aVL unlike", -4, 4, -4, 4, 5},
        {"aVL small, aVF unlike V1", -4, 4, 4, 0, 3},
        {"aVL like V1, aVF unlike", -4, 4, 4, -4, 2},
        {"both unlike V1", -4, 4, 4, 4, 1},
        {"V1 and V6 agree, aVF opposite", 4, 4, -4, 4, 6},
        {"both small", 4, 4, 0, 0, 6},
    };
    auto set = [](int lead, double d) {
        if (d == 0)
            SetComplex(lead, 1, 1);
        else
            SetComplex(lead, 5 + d / 2, 5 - d / 2);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare();
        SetDipole(60);
        set(7, k.v1);
        set(12, k.v6);
        set(6, k.avf);
        set(5, k.avl);
        MeasureElectricalAxis();
        EXPECT_EQ(Code(10), k.code);
    }
}

}  // namespace
