// Amplitude limits of verification mode: the ST level from the T amplitude,
// the Q duration without a Q wave, and the snapping of lead-row amplitudes
// and whole-ECG intervals to the nominal levels, on every example of the
// rule's edge list (aVR included).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "analysis/measurement/measurement_operations.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class AmplitudeLimits : public ProcessStateTest {};

struct LeadCase {
    const char* name;
    int16_t lead;
    std::vector<std::pair<int, float>> fields;  // lead-row values before
    int field;                                  // the field looked at after
    float expected;
};

TEST_F(AmplitudeLimits, LeadRows) {
    const LeadCase cases[] = {
        {"ST from T+ 2.0", 1, {{13, 2.0f}}, 12, 0.56f},
        {"ST from T- 1.5", 1, {{14, 1.5f}}, 12, -0.42f},
        {"equal T+ and T- keep the ST", 1, {{13, 1.0f}, {14, 1.0f}, {12, 0.3f}}, 12, 0.3f},
        {"positive ST above the upper level stays", 7, {{13, 3.0f}}, 12, 0.84f},
        {"ST depression just above the level", 1, {{14, 3.2f}}, 12, -0.99f},
        {"aVR: ST compared with its own sign", 4, {{13, 3.2f}}, 12, 0.99f},
        {"class 3 R 4.5 raised", 9, {{5, 4.5f}}, 5, 4.8f},
        {"class 3 R 3.5 stays", 9, {{5, 3.5f}}, 5, 3.5f},
        {"class 3 R 6.3 lowered", 9, {{5, 6.3f}}, 5, 5.9f},
        {"class 3 R at the level stays", 9, {{5, 4.8f}}, 5, 4.8f},
        {"aVR R 2.6: factor 0.75", 4, {{5, 2.6f}}, 5, 3.3f},
        {"aVL R 5.5: factor 0.8 leaves it", 5, {{5, 5.5f}}, 5, 5.5f},
        {"Q duration 0.017 raised", 1, {{4, 3.3f}, {26, 0.017f}}, 26, 0.0198f},
        {"Q duration 0.012 raised", 1, {{4, 3.3f}, {26, 0.012f}}, 26, 0.0198f},
        {"Q duration 0.011 stays", 1, {{4, 3.3f}, {26, 0.011f}}, 26, 0.011f},
        {"Q duration without Q cleared", 1, {{26, 0.017f}}, 26, 0.0f},
        // Upper levels.  Class 3 R (Hi 5.9): above 1.1 x Hi = 6.49 only the
        // margin Hi + 0.6 (5.90000010 + 0.6 in extended) still lowers it.
        {"class 3 R 6.495 within Hi + 0.6", 9, {{5, 6.495f}}, 5, 5.9f},
        {"class 3 R 6.51 beyond Hi + 0.6", 9, {{5, 6.51f}}, 5, 6.51f},
        // ST depression of lead I (Hi 1.33): below 1.5 x Hi = 1.995 it also
        // needs v < Hi + 0.5 = 1.83.
        {"ST depression 1.7 lowered", 1, {{12, -1.7f}}, 12, -1.33f},
        {"ST depression 1.9 beyond Hi + 0.5", 1, {{12, -1.9f}}, 12, -1.9f},
        // Q duration (Hi 0.0228): 1.4 x Hi = 0.03192 and Hi + 0.01 = 0.0328.
        {"Q duration 0.03 lowered", 1, {{4, 3.3f}, {26, 0.03f}}, 26, 0.0228f},
        {"Q duration 0.032 beyond 1.4 x Hi", 1, {{4, 3.3f}, {26, 0.032f}}, 26, 0.032f},
    };
    for (const LeadCase& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        WorkArea& wa = WA();
        wa.layout.LeadCount = 1;
        wa.layout.LeadOrder[1] = k.lead;
        for (const auto& [field, value] : k.fields) wa.meas.Measurements.Values[k.lead][field] = value;
        ApplyAmplitudeLimits();
        EXPECT_FLOAT_EQ(wa.meas.Measurements.Values[k.lead][k.field], k.expected);
    }
}

TEST_F(AmplitudeLimits, WholeEcgIntervals) {
    struct Case {
        int field;
        float value, expected;
    };
    const Case cases[] = {
        {28, 0.14f, 0.1013f},  // QRS: no margin of its own below 1.5 x the level
        {29, 0.60f, 0.5521f},  // below 1.15 x 0.5521
        {29, 0.70f, 0.70f},
        {25, 0.15f, 0.1537f},  // above 0.85 x 0.1537
        {25, 0.09f, 0.09f},
        {24, 0.20f, 0.20f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "field " << k.field << " " << k.value);
        ResetProcessState();
        WorkArea& wa = WA();
        wa.meas.Measurements.Values[0][k.field] = k.value;
        ApplyAmplitudeLimits();
        EXPECT_FLOAT_EQ(wa.meas.Measurements.Values[0][k.field], k.expected);
    }
}

TEST_F(AmplitudeLimits, OnlyRecordedLeadsAreTouched) {
    WorkArea& wa = WA();
    wa.layout.LeadCount = 2;
    wa.layout.LeadOrder[1] = 7;
    wa.layout.LeadOrder[2] = 8;
    for (const int16_t lead : {7, 8, 9}) wa.meas.Measurements.Values[lead][5] = 4.5f;
    ApplyAmplitudeLimits();
    EXPECT_FLOAT_EQ(wa.meas.Measurements.Values[7][5], 4.8f);
    EXPECT_FLOAT_EQ(wa.meas.Measurements.Values[8][5], 4.8f);
    EXPECT_FLOAT_EQ(wa.meas.Measurements.Values[9][5], 4.5f);
}

}  // namespace
