// QRS duration of the ECG from hand-set lead rows: the longest lead of an
// adult with a clear R R' form, the lead longest before it, the threshold
// passes with their single-precision thresholds, the refinement, the raise
// by V1 and V2 and the clearing of the R-S times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/measurement/global_measurement_steps.h"
#include "measurement_fixture.h"

using namespace ecg;
using namespace ecg::test;

namespace {

struct LeadSetting {
    int lead;
    int samples;        // QRS duration
    int16_t form = 0;   // per-lead code 6
    float r1 = 0, r2 = 0;  // fields 5 and 6
};

struct QrsCase {
    std::string name;
    std::vector<LeadSetting> leads;  // the other leads stay without amplitude
    int16_t age = 40;
    uint8_t layout_leads = 12;
    int16_t rhythm = 0;
    float expected;
};

class QrsDuration : public MeasurementRecordTest {
protected:
    static void Apply(const QrsCase& k) {
        Prepare();
        WorkArea& wa = WA();
        wa.patient.PatientAge = k.age;
        wa.layout.LayoutLeadCount = k.layout_leads;
        Code(6) = k.rhythm;
        for (int lead = 1; lead <= 12; ++lead) Row(lead)[22] = 0.05f;
        for (const LeadSetting& s : k.leads) {
            Row(s.lead)[7] = 6.0f;
            Row(s.lead)[10] = 2.0f;
            Row(s.lead)[28] = Samples(s.samples);
            Row(s.lead)[5] = s.r1;
            Row(s.lead)[6] = s.r2;
            LeadCode(s.lead, 6) = s.form;
        }
    }
};

TEST_F(QrsDuration, LongestLeadAndThresholdPasses) {
    const std::vector<QrsCase> cases = {
        // Lead 4 is the longest and left out of the averages; the pass at
        // 0.10 counts the three others, mu = 0.10, and the refinement keeps
        // only the 28-sample lead (the others equal the threshold).
        {"25, 25 and 28 samples give 0.11", {{1, 25}, {2, 25}, {3, 28}, {4, 30}}, 40, 12, 0, 0.11f},
        // 20 samples (0.08) fail the pass at 0.08, whose threshold lies
        // just above 0.08: the pass at 0.07 counts all three (mu 0.09) and
        // the refinement keeps them all.
        {"20 samples fail the pass at 0.08", {{1, 20}, {2, 20}, {3, 25}, {4, 30}}, 40, 12, 0, 0.09f},
        {"an adult's longest lead with a clear R R' form",
         {{1, 20}, {2, 20}, {3, 20}, {9, 35, 5, 3.0f, 3.0f}},
         40,
         12,
         0,
         Samples(35)},
        {"a 14-year-old gets the average", {{1, 20}, {2, 20}, {3, 20}, {9, 35, 5, 3.0f, 3.0f}}, 14, 12, 0, 0.08f},
        {"an R R' form with a low second R is averaged",
         {{1, 20}, {2, 20}, {3, 20}, {9, 35, 5, 3.0f, 2.0f}},
         40,
         12,
         0,
         0.08f},
        // Lead 2 becomes the longest after lead 1; lead 3 (0.125 s) is longer
        // than lead 1 but came after lead 2 and never held the place.
        {"the lead longest before the longest one",
         {{1, 30, 5, 8.0f, 8.0f}, {2, 33}, {3, 31}, {4, 20}, {5, 20}, {6, 20}},
         40,
         12,
         0,
         Samples(30)},
        {"fewer than six layout leads take the longest lead", {{1, 20}, {2, 20}, {3, 20}, {4, 35}}, 40, 4, 0,
         Samples(35)},
        {"no lead with enough amplitude", {}, 40, 12, 0, 0.0f},
        // V1 of a twelve-lead layout takes part only with a two-peaked form.
        {"V1 without a two-peaked form stays out", {{1, 20}, {2, 20}, {3, 20}, {7, 35}}, 40, 12, 0, 0.08f},
    };
    for (const QrsCase& k : cases) {
        SCOPED_TRACE(k.name);
        Apply(k);
        MeasureQrsDuration();
        EXPECT_FLOAT_EQ(Row(0)[28], k.expected);
    }
}

TEST_F(QrsDuration, V1AndV2RaiseTheResultOutsideFibrillation) {
    const QrsCase base{"", {{1, 20}, {2, 20}, {3, 20}, {4, 22}}, 40, 12, 0, 0.0f};
    struct Case {
        std::string name;
        int16_t v2_form;
        int16_t rhythm;
        float expected;
    };
    // V2 at 65 samples (0.26 s): beyond the 0.24 limit of the averages,
    // raising all the same.
    const std::vector<Case> cases = {
        {"R R' form raises", 5, 0, Samples(65)},
        {"the other two-peaked form raises", 6, 0, Samples(65)},
        {"no two-peaked form", 0, 0, 0.08f},
        {"not in fibrillation", 5, 9, 0.08f},
        {"not in flutter", 5, 12, 0.08f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Apply(base);
        Code(6) = k.rhythm;
        Row(8)[28] = Samples(65);
        LeadCode(8, 6) = k.v2_form;
        MeasureQrsDuration();
        EXPECT_FLOAT_EQ(Row(0)[28], k.expected);
    }
}

// A fast wide rhythm measured narrow takes the median width of the fused
// complexes, where that stays below 0.24 s: a fused width of 0.24 s or more
// spans more than one complex.
TEST_F(QrsDuration, AFastWideRhythmTakesItsFusedWidthBelow024Seconds) {
    const QrsCase base{"", {{1, 20}, {2, 20}, {3, 20}, {4, 22}}, 40, 12, 0, 0.0f};
    struct Case {
        std::string name;
        int fused;  // samples of every fused complex
        bool fast_wide;
        float expected;
    };
    const std::vector<Case> cases = {
        {"fused 40 samples", 40, true, Samples(40)},
        {"fused 59 samples", 59, true, Samples(59)},
        {"fused 60 samples: 0.24 s", 60, true, 0.08f},
        {"fused 70 samples", 70, true, 0.08f},
        {"fused 40 samples, not a fast wide rhythm", 40, false, 0.08f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Apply(base);
        WorkArea& wa = WA();
        wa.beatresults.FastWideRhythm = k.fast_wide ? 1 : 0;
        wa.cycles.CycleCount[1] = 5;
        for (int16_t c = 1; c <= 5; ++c) {
            wa.beatpass.FusedQrsOnset[1][c] = 100 * c;
            wa.beatpass.FusedQrsEnd[1][c] = 100 * c + k.fused;
        }
        MeasureQrsDuration();
        EXPECT_FLOAT_EQ(Row(0)[28], k.expected);
    }
}

TEST_F(QrsDuration, RSTimeClearedInLeadsClearlyShorterThanTheResult) {
    Apply({"", {{1, 25}, {2, 25}, {3, 28}, {4, 30}}, 40, 12, 0, 0.0f});
    Row(5)[28] = Samples(17);  // 0.068, below 0.11 - 0.04
    Row(6)[28] = Samples(18);  // 0.072, not below
    MeasureQrsDuration();
    ASSERT_FLOAT_EQ(Row(0)[28], 0.11f);
    EXPECT_EQ(Row(5)[22], 0.0f);
    EXPECT_EQ(Row(7)[22], 0.0f);  // no QRS at all
    for (const int lead : {1, 2, 3, 4, 6}) EXPECT_EQ(Row(lead)[22], 0.05f) << "lead " << lead;

    // Without a result nothing is cleared.
    Apply({"", {}, 40, 12, 0, 0.0f});
    MeasureQrsDuration();
    for (int lead = 1; lead <= 12; ++lead) EXPECT_EQ(Row(lead)[22], 0.05f) << "lead " << lead;
}

}  // namespace

namespace {

// A lead of 60 samples stores 0.24 as 0.23999999.  The averages compare it
// with 0.24 in single precision and leave it out; the search for the
// longest lead compares in extended precision, where 0.24 is the double
// just below the decimal, and takes it.
TEST_F(QrsDuration, SixtySampleLeadAtTheLimit) {
    struct Case {
        std::string name;
        int16_t age;
        int16_t form;
        float expected;
    };
    const std::vector<Case> cases = {
        // Single channel: nothing excluded.  Without the 60-sample lead the
        // two 25-sample leads give 0.10; with it the mean would be 0.15.
        {"the averages leave it out", 14, 0, 0.10f},
        // An adult's longest lead with a clear R R' form decides.
        {"the longest lead takes it", 40, 5, Samples(60)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Apply({"", {{1, 60, k.form, 3.0f, 3.0f}, {2, 25}, {3, 25}}, k.age, 12, 0, 0.0f});
        WA().layout.ChannelsPerGroup = 1;
        MeasureQrsDuration();
        EXPECT_FLOAT_EQ(Row(0)[28], k.expected);
    }
}

}  // namespace
