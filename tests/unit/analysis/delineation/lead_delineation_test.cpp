// Delineation of one lead within a cycle on a hand-drawn lead: the line-fit
// tests of the isoline on either side at their limits, with the lead factor
// 1 and 2, a lead that is not delineated, the missing QRS onset, and the
// copy of the working record into the lead's tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class LeadDelineation : public ProcessStateTest {
protected:
    void TearDown() override {
        SetDelineationStepsForTesting({});
        ProcessStateTest::TearDown();
    }
    // Lead 1, cycle 1: window from 100 (the T end before the cycle) to 400
    // (its T end), anchor 200 so the isoline reference is 199.  The level
    // rises by `left_rise` from 100 to 199 and by `right_rise` from 199 to
    // 400; a QRS peak at 210 and a trough at 220.  The steps stand in with a
    // measured R wave, so a lead that passes both fit tests is delineated.
    void Load(int left_rise, int right_rise, int16_t factor = 1, int window_left = 100) {
        WorkArea& wa = WA();
        wa.time.SampleCount = 1000;
        wa.time.AveragedCycleStart = 2500;
        wa.time.AveragedCycleEnd = 2700;
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = 1;
        wa.layout.LeadOrder[1] = 1;
        wa.delineation_control.DelineationRound = 1;
        wa.delineation_control.LeadAngleFactor.Fill(int16_t{1});
        wa.delineation_control.LeadAngleFactor[1] = factor;
        auto& ds = wa.delin.DelineationSignal[1];
        for (int x = 1; x <= 1200; ++x) {
            int v = 0;
            if (x <= window_left) v = 0;
            else if (x <= 199) v = left_rise * (x - window_left) / (199 - window_left);
            else v = left_rise + right_rise * (x - 199) / (400 - 199);
            ds[x] = static_cast<int16_t>(v);
            wa.sig.AnalysisSignal[1][x] = ds[x];
        }
        for (int x = 201; x <= 219; ++x) ds[x] = static_cast<int16_t>(ds[x] + (x <= 210 ? 60 * (x - 200) : 60 * (220 - x) - 150));
        wa.delin.DelineationHasValue[1] = 1;
        wa.twave.TEnd[1][0] = window_left;
        wa.twave.TEnd[1][1] = 400;
        wa.cycle_work.CycleAnchor = 200;
        wa.lead_complexes.LeadQrsOnset[1][1] = 200;
        wa.lead_complexes.LeadMainPeak[1][1] = 210;
        wa.lead_complexes.LeadPeakLeftFoot[1][1] = 200;
        wa.lead_complexes.LeadPeakRightFoot[1][1] = 219;
        wa.lead_complexes.LeadQrsEnd[1][1] = 225;
        wa.beatpass.LeadIsolineSlope[1][1] = -100.0f;
        SetDelineationStepsForTesting([](DelineationStep step, int16_t, int16_t, int16_t) {
            if (step == DelineationStep::kStT) WA().cycle_work.CycleParams[4] = 5.0f;
        });
    }
    uint8_t Flag() const { return WA().points.DelineationFailed[1][1]; }
};

}  // namespace

TEST_F(LeadDelineation, FitTestsAtTheirLimits) {
    // Left: the isoline from 100 to 199 rises h over 99 samples, an angle of
    // atan(h / 198); right: from 199 to 400, atan(h / 402).
    struct Case {
        const char* name;
        int left_rise, right_rise;
        int16_t factor;
        int window_left;
        uint8_t flag;
    };
    const std::vector<Case> cases = {
        {"left 17.91 degrees", 64, 0, 1, 100, 0},
        {"left 18.18 degrees", 65, 0, 1, 100, 1},
        {"left falling 18.18 degrees", -65, 0, 1, 100, 1},
        {"left 35.84 degrees, factor 2", 143, 0, 2, 100, 0},
        {"left 36.03 degrees, factor 2", 144, 0, 2, 100, 1},
        {"left 45 degrees over 14 samples", 28, 0, 1, 185, 0},
        {"left 45 degrees over 15 samples", 30, 0, 1, 184, 1},
        {"right 13.97 degrees", 0, 100, 1, 100, 0},
        {"right 14.10 degrees", 0, 101, 1, 100, 1},
        {"right falling 14.10 degrees", 0, -101, 1, 100, 1},
        {"right 27.92 degrees, factor 2", 0, 213, 2, 100, 0},
        {"right 28.03 degrees, factor 2", 0, 214, 2, 100, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Load(k.left_rise, k.right_rise, k.factor, k.window_left);
        std::vector<DelineationStep> steps;
        SetDelineationStepsForTesting([&](DelineationStep step, int16_t, int16_t, int16_t) {
            steps.push_back(step);
            if (step == DelineationStep::kStT) WA().cycle_work.CycleParams[4] = 5.0f;
        });
        DelineateLeadInCycle(1, 1, 1, 1);
        EXPECT_EQ(Flag(), k.flag);
        // A failed fit test stops the lead before the walk of its side.
        const std::size_t expected_steps = k.flag == 0 ? 4 : k.right_rise != 0 ? 2 : 0;
        EXPECT_EQ(steps.size(), expected_steps);
    }
}

TEST_F(LeadDelineation, WindowAndIsolineOfAFlatLead) {
    Load(0, 0);
    DelineateLeadInCycle(1, 1, 1, 1);
    EXPECT_EQ(Flag(), 0);
    const CycleDelineationWork& w = WA().cycle_work;
    EXPECT_EQ(w.IsolineRefPos, 199);
    EXPECT_EQ(w.WindowLeft, 100);
    EXPECT_EQ(w.SavedWindowLeft, 100);
    EXPECT_EQ(w.WindowRight, 400);
    EXPECT_EQ(w.IsolineRise, 0);
    EXPECT_EQ(w.IsolineAngle, 0.0f);
}

TEST_F(LeadDelineation, LeadsThatAreNotDelineated) {
    struct Case {
        const char* name;
        void (*set)();
    };
    const std::vector<Case> cases = {
        {"no main peak", [] { WA().lead_complexes.LeadMainPeak[1][1] = 0; }},
        {"cycle class 4", [] { WA().lead_complexes.LeadCycleClass[1][1] = 4; }},
        {"no valued sample", [] { WA().delin.DelineationHasValue[1] = 0; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Load(0, 0);
        // What an earlier pass left in the tables is overwritten with zeros.
        WA().points.LeadCyclePoints[1][1][6] = 150;
        WA().points.CycleMeasures[1][1][5] = 1.0f;
        bool called = false;
        SetDelineationStepsForTesting([&](DelineationStep, int16_t, int16_t, int16_t) { called = true; });
        k.set();
        DelineateLeadInCycle(1, 1, 1, 1);
        EXPECT_EQ(Flag(), 2);
        EXPECT_FALSE(called);
        for (int n = 1; n <= 20; ++n) EXPECT_EQ(WA().points.LeadCyclePoints[1][1][n], 0);
        for (int f = 1; f <= 30; ++f) EXPECT_EQ(WA().points.CycleMeasures[1][1][f], 0.0f);
    }
}

TEST_F(LeadDelineation, MissingQrsOnsetTakesTheIsolineReference) {
    Load(0, 0);
    WA().lead_complexes.LeadQrsOnset[1][1] = 0;
    DelineateLeadInCycle(1, 1, 1, 1);
    EXPECT_EQ(WA().lead_complexes.LeadQrsOnset[1][1], 199);
}

TEST_F(LeadDelineation, WorkingRecordIsStoredInTheLeadsTables) {
    Load(0, 0);
    SetDelineationStepsForTesting([](DelineationStep step, int16_t, int16_t, int16_t) {
        CycleDelineationWork& w = WA().cycle_work;
        if (step == DelineationStep::kQrsOnsetSide) {
            w.CyclePoints[6] = 200;
            w.CyclePoints[9] = 210;
        }
        if (step != DelineationStep::kStT) return;
        w.CyclePoints[18] = 350;
        for (int k = 1; k <= 30; ++k) w.CycleParams[k] = static_cast<float>(10 * k);
        w.CycleShapeCodes[1] = 0x0102;
        w.CycleShapeCodes[15] = 7;
        w.PSearchResult = 2.5f;
        w.CycleTHumpPosition = 330;
        w.CycleTHumpEnd = 340;
        w.CycleTHumpHeight = -12;
        w.ExtraWavePos = 150;
        w.ExtraWaveAmp = -9;
        w.PostTWaveLevel = 14;
        w.CycleTPolarity = -1;
    });
    DelineateLeadInCycle(1, 1, 1, 1);
    ASSERT_EQ(Flag(), 0);
    const DelineationTables& t = WA().points;
    EXPECT_EQ(t.LeadCyclePoints[1][1][6], 200);
    EXPECT_EQ(t.LeadCyclePoints[1][1][9], 210);
    EXPECT_EQ(t.LeadCyclePoints[1][1][18], 350);
    const auto& m = t.CycleMeasures[1][1];
    EXPECT_FLOAT_EQ(m[1], 1.0f);     // amplitudes: tenths of mm to mm
    EXPECT_FLOAT_EQ(m[14], 14.0f);
    EXPECT_FLOAT_EQ(m[15], 150.0f);  // as measured
    EXPECT_FLOAT_EQ(m[21], 210.0f);
    EXPECT_FLOAT_EQ(m[22], 0.88f);   // durations: samples to seconds
    EXPECT_FLOAT_EQ(m[30], 1.2f);
    EXPECT_EQ(t.LeadCycleShapeCodes[1][1][1], 0x02);  // low byte
    EXPECT_EQ(t.LeadCycleShapeCodes[1][1][15], 7);
    EXPECT_EQ(t.PSearchValue[1][1], 2.5f);
    EXPECT_EQ(t.THumpPosition[1][1], 330);
    EXPECT_EQ(t.THumpEnd[1][1], 340);
    EXPECT_EQ(t.THumpHeight[1][1], 12);
    EXPECT_EQ(t.ExtraWavePosition[1][1], 150);
    EXPECT_EQ(t.ExtraWaveHeight[1][1], -9);
    EXPECT_EQ(t.Point19Level[1][1], 14);
    EXPECT_EQ(t.TWavePolarity[1][1], -1);
}

TEST_F(LeadDelineation, EmptyMeasurementFailsTheLeadAndKeepsItsPoints) {
    Load(0, 0);
    SetDelineationStepsForTesting([](DelineationStep step, int16_t, int16_t, int16_t) {
        if (step == DelineationStep::kQrsOnsetSide) WA().cycle_work.CyclePoints[6] = 200;
    });
    DelineateLeadInCycle(1, 1, 1, 1);
    EXPECT_EQ(Flag(), 1);
    EXPECT_EQ(WA().points.LeadCyclePoints[1][1][6], 200);

    // A T-hump height of -32768 has no 16-bit absolute value: stored as 0.
    ResetProcessState();
    Load(0, 0);
    SetDelineationStepsForTesting([](DelineationStep step, int16_t, int16_t, int16_t) {
        if (step != DelineationStep::kStT) return;
        WA().cycle_work.CycleParams[7] = 1.0f;
        WA().cycle_work.CycleTHumpHeight = -32768;
    });
    DelineateLeadInCycle(1, 1, 1, 1);
    EXPECT_EQ(Flag(), 0);
    EXPECT_EQ(WA().points.THumpHeight[1][1], 0);
}

// A window start fewer than 30 samples before the isoline reference, on a
// dip or a bump 20 units deep: the line from the previous QRS onset (flat
// here) is much flatter than the one over the window.  The search for the
// sample nearest that line starts from the window start's signed offset: a
// start below the line (the dip) stays, a start above it (the bump) moves
// to the level sample 5 before it.
TEST_F(LeadDelineation, ShortWindowMovesOnlyFromAboveTheLine) {
    for (const int depth : {-20, 20}) {
        SCOPED_TRACE(depth < 0 ? "dip" : "bump");
        ResetProcessState();
        Load(0, 0);
        WorkArea& wa = WA();
        for (int x = 176; x <= 184; ++x) {
            const int v = depth * (5 - std::abs(x - 180)) / 5;
            wa.delin.DelineationSignal[1][x] = wa.sig.AnalysisSignal[1][x] = static_cast<int16_t>(v);
        }
        wa.cycles.CycleCount[1] = 2;
        wa.twave.TEnd[1][1] = 180;
        wa.twave.TEnd[1][2] = 400;
        wa.beatpass.FusedQrsOnset[1][1] = 50;
        wa.lead_complexes.LeadQrsOnset[1][2] = 200;
        wa.lead_complexes.LeadMainPeak[1][2] = 210;
        wa.lead_complexes.LeadPeakLeftFoot[1][2] = 200;
        wa.lead_complexes.LeadPeakRightFoot[1][2] = 219;
        wa.lead_complexes.LeadQrsEnd[1][2] = 225;
        wa.beatpass.LeadIsolineSlope[1][2] = -100.0f;
        DelineateLeadInCycle(1, 1, 2, 1);
        EXPECT_EQ(wa.cycle_work.SavedWindowLeft, depth < 0 ? 180 : 175);
    }
}
