// The late finishing steps of the measurement record: rounding of the
// whole-ECG intervals, the low-amplitude correction of the lead rows and the
// heart-rate category by age.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/measurement/measurement_operations.h"
#include "measurement_fixture.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class ResultFinishing : public MeasurementRecordTest {};

TEST_F(ResultFinishing, RoundingToHundredthsTiesToEven) {
    struct Case {
        int field;
        float value, rounded;
    };
    const std::vector<Case> cases = {
        {28, 0.125f, 0.12f}, {29, 0.375f, 0.38f}, {24, 0.1049f, 0.10f}, {25, 0.166f, 0.17f},
        {37, 0.14f, 0.14f},  {38, 0.2351f, 0.24f}, {46, 0.4449f, 0.44f},
    };
    Prepare();
    for (const Case& k : cases) Row(0)[k.field] = k.value;
    Row(0)[31] = 72.4f;  // not an interval
    WA().qtnorms.QtLimit = 0.4375f;
    RoundResults();
    for (const Case& k : cases) EXPECT_FLOAT_EQ(Row(0)[k.field], k.rounded) << "field " << k.field;
    EXPECT_FLOAT_EQ(Row(0)[31], 72.4f);
    EXPECT_FLOAT_EQ(Row(1)[46], 0.44f);
}

// One lead's row and codes before and after the correction.
struct LeadValues {
    float q = 0, st = 0, t_plus = 0, t_minus = 0, r = 10, r1 = 0, r2 = 0, intrinsicoid = 0;
    int16_t t_type = 2, shape = 0;
};

struct LowAmplitudeCase {
    std::string name;
    int lead = 1;
    std::vector<int> flags;  // rhythm flags set
    float atrial = 0;        // field 43
    float noise = 0;         // field 44
    int16_t atrial_max = 0;  // AtrialAmplitudeMax, signal units
    int16_t age = 40;
    int16_t diagnosis = 0;
    float cycle_q = 0;       // field 4 of every usable cycle
    LeadValues before, after;
    int16_t swing = 0;       // the lead's inter-beat swing (NoiseLevel), signal units
};

TEST_F(ResultFinishing, LowAmplitudeCorrection) {
    const std::vector<LowAmplitudeCase> cases = {
        // Level 0.5 / 2 = 0.25: Q pulled toward the cycles' 0.5, ST and T-
        // toward zero (no usable cycle for T-), T+ lowered.
        {"fibrillation with an atrial wave of 0.5 mm", 1, {9}, 0.5f, 0, 0, 40, 0, 0.5f,
         {1.0f, 0.2f, 2.0f, 0.3f, 1.5f}, {0.75f, 0.0f, 1.75f, 0.05f, 1.5f}},
        {"a Q within the level of the cycles' Q takes their value", 1, {9}, 0.5f, 0, 0, 40, 0, 0.9f,
         {1.0f, -0.5f, 2.0f, 0.2f, 1.5f}, {0.9f, -0.25f, 1.75f, 0.0f, 1.5f}},
        {"flutter keeps the whole atrial amplitude", 1, {12}, 0.5f, 0, 0, 40, 0, 0.0f,
         {1.0f, 0.2f, 2.0f, 0.3f, 1.5f}, {0.5f, 0.0f, 1.5f, 0.0f, 1.5f}},
        {"half the noise value sets the level", 1, {}, 0, 0.6f, 0, 40, 0, 0.0f,
         {1.0f, 0.2f, 2.0f, 0.3f, 1.5f}, {0.7f, 0.0f, 1.7f, 0.0f, 1.5f}},
        // Half of 0.2 in single precision lies just above 0.1: the
        // correction applies with a level of 0.1.
        {"half a noise value of 0.2 is above 0.1", 1, {}, 0, 0.2f, 0, 40, 0, 0.0f,
         {1.0f, 0.2f, 2.0f, 0.3f, 1.5f}, {0.9f, 0.1f, 1.9f, 0.2f, 1.5f}},
        // A lead under broadband noise (an inter-beat swing of 30
        // microvolts): the noise value leaves its ST deviation, read off the
        // cycles that hold the noise down; atrial waves still pull it.
        {"a noisy lead keeps its ST", 1, {}, 0, 0.6f, 0, 40, 0, 0.0f,
         {1.0f, 1.2f, 2.0f, 0.3f, 1.5f}, {0.7f, 1.2f, 1.7f, 0.0f, 1.5f}, 3},
        {"a noisy lead's ST is pulled by the atrial waves alone", 1, {9}, 0.5f, 1.2f, 0, 40, 0, 0.5f,
         {1.0f, 0.4f, 2.0f, 0.3f, 1.5f}, {0.5f, 0.15f, 1.4f, 0.0f, 1.5f}, 6},
        {"a lead below that swing keeps the noise pull", 1, {}, 0, 0.6f, 0, 40, 0, 0.0f,
         {1.0f, 1.2f, 2.0f, 0.3f, 1.5f}, {0.7f, 0.9f, 1.7f, 0.0f, 1.5f}, 2},
        // A low positive T against a tall R in V1 (d = 10): 1.2 + 0.2 is not
        // below 13 / 10, and without the margin it is.
        {"a low positive T stays positive with the margin", 7, {}, 0, 0.6f, 0, 40, 0, 0.0f,
         {0, 0, 1.2f, 0, 13.0f}, {0, 0, 1.2f, 0, 13.0f, 0, 0, 0, 2}},
        {"the diagnosis removes the margin", 7, {}, 0, 0.6f, 0, 40, 4, 0.0f,
         {0, 0, 1.2f, 0, 13.0f}, {0, 0, 1.2f, 0, 13.0f, 0, 0, 0, 7}},
        {"a child keeps a positive T in V5", 11, {}, 0, 0.6f, 0, 12, 4, 0.0f,
         {0, 0, 1.2f, 0, 16.0f}, {0, 0, 1.2f, 0, 16.0f, 0, 0, 0, 2}},
        // Below the level of 0.1: only a small negative phase of a biphasic T
        // is reduced by the largest atrial wave (30 / 50 = 0.6 mm).
        {"low level: a biphasic T loses its small negative phase", 1, {}, 0, 0.15f, 30, 40, 0, 0.0f,
         {1.0f, 0.2f, 1.0f, 0.5f, 10.0f, 0, 0, 0, 4}, {1.0f, 0.2f, 1.0f, 0.0f, 10.0f, 0, 0, 0, 2}},
        {"low level without atrial waves changes nothing", 1, {}, 0, 0.15f, 0, 40, 0, 0.0f,
         {1.0f, 0.2f, 1.0f, 0.5f, 10.0f, 0, 0, 0, 4}, {1.0f, 0.2f, 1.0f, 0.5f, 10.0f, 0, 0, 0, 4}},
        // QRS shape classes.
        {"an R R' form of the order of the level is cleared", 1, {}, 0, 1.0f, 0, 40, 0, 0.0f,
         {0, 0, 0, 0, 6.0f, 0.8f, 3.0f, 0, 7, 5}, {0, 0, 0, 0, 6.0f, 0.8f, 3.0f, 0, 7, 0}},
        {"a clear R R' form stays", 1, {}, 0, 1.0f, 0, 40, 0, 0.0f,
         {0, 0, 0, 0, 6.0f, 1.0f, 3.0f, 0, 7, 5}, {0, 0, 0, 0, 6.0f, 1.0f, 3.0f, 0, 7, 5}},
        {"a tall complex with a late deflection keeps code 6", 1, {}, 0, 1.0f, 0, 40, 0, 0.0f,
         {0, 0, 0, 0, 8.0f, 0, 0, 0.05f, 7, 6}, {0, 0, 0, 0, 8.0f, 0, 0, 0.05f, 7, 6}},
        // 0.04 in single precision lies below 0.04.
        {"at a deflection time of 0.04 the code is cleared", 1, {}, 0, 1.0f, 0, 40, 0, 0.0f,
         {0, 0, 0, 0, 8.0f, 0, 0, 0.04f, 7, 6}, {0, 0, 0, 0, 8.0f, 0, 0, 0.04f, 7, 0}},
    };
    for (const LowAmplitudeCase& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare();
        WorkArea& wa = WA();
        for (const int f : k.flags) wa.final_stage.RhythmFlags[f] = 1;
        wa.atrial.AtrialAmplitudeMax = k.atrial_max;
        wa.patient.PatientAge = k.age;
        wa.patient.CorePatientRecord.Set16(Ishod::kDiagnosisCode1, k.diagnosis);
        wa.cycles.CycleCount[1] = 4;
        for (int c = 1; c <= 4; ++c) {
            wa.points.CycleReference[1][c] = 200 * c;
            wa.points.CycleMeasures[k.lead][c][4] = k.cycle_q;
            wa.points.CycleMeasures[k.lead][c][14] = 0.0f;
            // Cycles that do not count: supraventricular-aberrant, atypical.
            wa.cycles.CycleStatus[1][c] = c == 3 ? 5 : 0;
        }
        wa.averaging.AtypicalCycle[1][4] = 2;
        wa.points.CycleMeasures[k.lead][3][4] = 9.0f;
        wa.points.CycleMeasures[k.lead][4][4] = 9.0f;
        auto& row = Row(k.lead);
        row[43] = k.atrial;
        row[44] = k.noise;
        wa.noise.NoiseLevel[k.lead] = k.swing;
        row[4] = k.before.q;
        row[12] = k.before.st;
        row[13] = k.before.t_plus;
        row[14] = k.before.t_minus;
        row[7] = k.before.r;
        row[5] = k.before.r1;
        row[6] = k.before.r2;
        row[23] = k.before.intrinsicoid;
        LeadCode(k.lead, 5) = k.before.t_type;
        LeadCode(k.lead, 6) = k.before.shape;
        AdjustLowAmplitudes();
        EXPECT_FLOAT_EQ(row[4], k.after.q);
        EXPECT_FLOAT_EQ(row[12], k.after.st);
        EXPECT_FLOAT_EQ(row[13], k.after.t_plus);
        EXPECT_FLOAT_EQ(row[14], k.after.t_minus);
        EXPECT_EQ(LeadCode(k.lead, 5), k.after.t_type);
        EXPECT_EQ(LeadCode(k.lead, 6), k.after.shape);
    }
}

TEST_F(ResultFinishing, HeartRateCategory) {
    struct Case {
        int16_t age;
        float rate;
        int16_t mean_rr_rate;
        int16_t category;
    };
    const std::vector<Case> cases = {
        {0, 99, 99, 2},    {0, 100, 100, 1}, {0, 144, 144, 1}, {0, 145, 145, 3}, {5, 85, 85, 1},
        {5, 84, 84, 2},    {5, 110, 110, 3}, {15, 59, 59, 2},  {15, 60, 60, 1},  {15, 100, 100, 3},
        {16, 60, 59, 2},   {16, 60, 60, 1},  {16, 59, 70, 2},  {16, 99, 100, 3}, {16, 99, 99, 1},
        {16, 97, 200, 1},  {16, 100, 90, 3}, {40, 0, 0, 2},    {5, 0, 0, 2},     {40, 75, 75, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("age " + std::to_string(k.age) + ", rate " + std::to_string(k.rate) + ", mean-RR rate " +
                     std::to_string(k.mean_rr_rate));
        Prepare();
        WorkArea& wa = WA();
        wa.patient.PatientAge = k.age;
        Row(0)[31] = k.rate;
        Row(0)[15] = k.age;
        wa.beatresults.MeanRrHeartRate = k.mean_rr_rate;
        ClassifyHeartRate();
        EXPECT_EQ(Code(32), k.category);
        // An infant counts as one year old from here on; the age cell stays.
        EXPECT_EQ(wa.patient.PatientAge, k.age < 1 ? 1 : k.age);
        EXPECT_EQ(Row(0)[15], k.age);
    }
}

}  // namespace
