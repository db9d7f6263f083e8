// The beat shape test of one cycle on the generator's recordings (detection
// seeded from the annotations, QRS points fused), with baseline steps drawn
// into lead II: the shape mark of a step across the complex, the drift marks
// around the cycle in groups of twelve, four and one lead, the lead whose
// complex is not found again, the off-isoline mark, and the single-lead
// rules (narrowed status-4 beats, weak and drowned beats); and on
// hand-drawn steps, the limits of the shape mark.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/qrs/qrs_geometry.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"
#include "support/detection_seed.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int16_t kLead = 2;  // lead II
constexpr int16_t kCycle = 4;

enum class Layout { kTwelve, kFour, kOne };

WorkAreaLoadOptions LoadOptions(Layout layout) {
    WorkAreaLoadOptions o;
    if (layout == Layout::kFour) o.layout_mode = 2;  // I, II, V1, V2 in group 1
    if (layout == Layout::kOne) {
        o.layout_mode = 5;
        o.channels_per_group = 1;
        o.lead_order = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    }
    return o;
}

const char* Name(Layout layout) {
    return layout == Layout::kTwelve ? "twelve leads" : layout == Layout::kFour ? "four leads" : "one lead";
}

class BeatShapes : public ProcessStateTest {
protected:
    void Load(Layout layout, const SyntheticEcgOptions& options = {}) {
        ResetProcessState();
        ecg_ = GenerateSyntheticEcg(options);
        SeedDetectionFromAnnotations(ecg_, LoadOptions(layout));
        for (int16_t c = 1; c <= WA().cycles.CycleCount[1]; ++c) FusePointAcrossLeads(1, c);
    }
    const BeatAnnotation& Beat(int c) const { return ecg_.beats[static_cast<std::size_t>(c - 1)]; }
    // Adds d to lead II's analysis signal over from..to.
    static void Shift(int32_t from, int32_t to, int d) {
        for (int32_t x = from; x <= to; ++x) WA().sig.AnalysisSignal[kLead][x] = static_cast<int16_t>(WA().sig.AnalysisSignal[kLead][x] + d);
    }
    // Lowers lead II by d from the middle of the TP stretch before cycle c
    // to the record end.
    void StepBefore(int c, int d) {
        Shift((Beat(c - 1).t_end + Beat(c).p_onset) / 2, ecg_.sample_count(), -d);
    }
    static uint8_t& Status(int c) { return WA().cycles.CycleStatus[1][c]; }
    static uint8_t& Class(int c) { return WA().lead_complexes.LeadCycleClass[kLead][c]; }
    static int16_t Surroundings(int c) { return WA().cycles.GroupBeatAmplitude[c]; }

    SyntheticEcg ecg_;
};

}  // namespace

TEST_F(BeatShapes, BaselineStepAcrossTheComplexMarksItsShape) {
    struct Case {
        std::string name;
        int step;            // + onset raised above the end, - lowered below it
        uint8_t class_before;
        uint8_t class_after, status_after;  // status 4 before
    };
    const std::vector<Case> cases = {
        {"clean complex", 0, 0, 0, 4},
        {"clean complex loses class 5", 0, 5, 0, 4},
        {"onset 150 above the end", 150, 0, 5, 0},
        {"onset 150 below the end", -150, 0, 5, 0},
        {"a mark leaves class 3", 150, 3, 3, 0},
    };
    // Twelve leads: no drift test, so the shape mark alone acts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(Layout::kTwelve);
        if (c.step > 0) Shift(Beat(kCycle).p_end + 3, Beat(kCycle).r_peak, c.step);
        if (c.step < 0) Shift(1, Beat(kCycle).qrs_onset - 2, c.step);
        Class(kCycle) = c.class_before;
        Status(kCycle) = 4;
        CheckBeatShapes(1, kCycle);
        EXPECT_EQ(Class(kCycle), c.class_after);
        EXPECT_EQ(Status(kCycle), c.status_after);
    }
}

TEST_F(BeatShapes, LocatedPointsAndMeasuresAreStored) {
    Load(Layout::kTwelve);
    CheckBeatShapes(1, kCycle);
    const CandidateTables& t = WA().lead_complexes;
    // Located again on lead II: the R apex, the S trough, an onset between
    // the annotated onset and the Q trough, an end at most 3 before the
    // annotated end; the measures from those points.
    EXPECT_EQ(t.LeadMainPeak[kLead][kCycle], Beat(kCycle).r_peak);
    EXPECT_GT(t.LeadPeakRightFoot[kLead][kCycle], Beat(kCycle).r_peak);
    EXPECT_GE(t.LeadQrsOnset[kLead][kCycle], Beat(kCycle).qrs_onset);
    EXPECT_LE(t.LeadQrsOnset[kLead][kCycle], Beat(kCycle).r_peak - 5);
    EXPECT_LE(std::abs(t.LeadQrsEnd[kLead][kCycle] - Beat(kCycle).qrs_end), 3);
    EXPECT_EQ(t.BeatWidth[kLead][kCycle], t.LeadQrsEnd[kLead][kCycle] - t.LeadQrsOnset[kLead][kCycle]);
    EXPECT_EQ(t.BeatAmplitude[kLead][kCycle], t.BeatHR[kLead][kCycle] + t.BeatHS[kLead][kCycle]);
    const auto& s = WA().sig.AnalysisSignal[kLead];
    EXPECT_EQ(t.BeatHR[kLead][kCycle], s[Beat(kCycle).r_peak] - s[t.LeadQrsOnset[kLead][kCycle]]);
}

TEST_F(BeatShapes, DriftAroundTheCycleByLayout) {
    enum class Scene { kStepBefore, kStepAfter, kModerateDrift, kCloseNeighbours };
    struct Case {
        Layout layout;
        Scene scene;
        std::string name;
        uint8_t cls;         // lead class of the tested cycle afterwards
        uint8_t status;      // its status (status 4 before in groups of several leads, 0 in one lead)
        uint8_t status_before;  // status of the cycle before it
        int16_t surroundings;   // GroupBeatAmplitude of the tested cycle (-1: above 0)
    };
    const std::vector<Case> cases = {
        // Twelve leads: no drift test.
        {Layout::kTwelve, Scene::kStepBefore, "step before", 0, 4, 0, 0},
        {Layout::kTwelve, Scene::kStepAfter, "step after", 0, 4, 0, 0},
        // Four leads: a step of 0.75 per sample before or after the beat
        // marks the lead's class; a moderate drift does not.
        {Layout::kFour, Scene::kStepBefore, "step before", 5, 0, 0, 0},
        {Layout::kFour, Scene::kStepAfter, "step after", 5, 0, 0, 0},
        {Layout::kFour, Scene::kModerateDrift, "drift 0.35", 0, 4, 0, 0},
        {Layout::kFour, Scene::kCloseNeighbours, "neighbour closer than 91", 0, 4, 0, 0},
        // One lead: the steps exclude the beat (and, before it, the previous
        // beat too) and raise the surroundings to 120; a moderate drift marks
        // the class.
        {Layout::kOne, Scene::kStepBefore, "step before", 0, 3, 3, 120},
        {Layout::kOne, Scene::kStepAfter, "step after", 0, 3, 0, 120},
        {Layout::kOne, Scene::kModerateDrift, "drift 0.35", 5, 0, 0, -1},
        {Layout::kOne, Scene::kCloseNeighbours, "neighbour closer than 91", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Name(c.layout)) + ": " + c.name);
        SyntheticEcgOptions options;
        if (c.scene == Scene::kCloseNeighbours) options.rr_s = {0.42};  // QRS end to next onset about 85
        Load(c.layout, options);
        int cycle = kCycle;
        switch (c.scene) {
            case Scene::kStepBefore: StepBefore(kCycle, 150); break;
            case Scene::kStepAfter: StepBefore(kCycle, 150); cycle = kCycle - 1; break;
            case Scene::kModerateDrift: StepBefore(kCycle, 70); break;
            case Scene::kCloseNeighbours:
                Shift((Beat(kCycle - 1).qrs_end + Beat(kCycle).qrs_onset) / 2, ecg_.sample_count(), -150);
                break;
        }
        const uint8_t start = c.layout == Layout::kOne ? 0 : 4;
        Status(cycle) = start;
        CheckBeatShapes(1, static_cast<int16_t>(cycle));
        EXPECT_EQ(Class(cycle), c.cls);
        EXPECT_EQ(Status(cycle), c.status);
        EXPECT_EQ(Status(cycle - 1), c.status_before);
        if (c.surroundings < 0) {
            EXPECT_GT(Surroundings(cycle), 0);
        } else {
            EXPECT_EQ(Surroundings(cycle), c.surroundings);
        }
        if (c.layout == Layout::kOne && c.scene == Scene::kStepBefore) {
            EXPECT_EQ(Surroundings(cycle - 1), 120);
        }
    }
}

TEST_F(BeatShapes, LeadWhoseComplexIsNotFoundKeepsEverything) {
    for (Layout layout : {Layout::kFour, Layout::kOne}) {
        SCOPED_TRACE(Name(layout));
        Load(layout);
        CandidateTables& t = WA().lead_complexes;
        // A flat lead in the window: no fall, no complex.
        for (int32_t x = Beat(kCycle).qrs_onset - 40; x <= Beat(kCycle).qrs_end + 40; ++x) WA().sig.AnalysisSignal[kLead][x] = 0;
        t.BeatAmplitude[kLead][kCycle] = 777;
        t.BeatWidth[kLead][kCycle] = 77;
        Class(kCycle) = 5;
        Status(kCycle) = 4;
        const int32_t onset = t.LeadQrsOnset[kLead][kCycle];
        CheckBeatShapes(1, kCycle);
        EXPECT_EQ(t.LeadQrsOnset[kLead][kCycle], onset);
        EXPECT_EQ(t.BeatAmplitude[kLead][kCycle], 777);
        EXPECT_EQ(t.BeatWidth[kLead][kCycle], 77);
        EXPECT_EQ(Class(kCycle), 5);
        // It does not count as narrowed: the single-lead cycle stays at 4.
        if (layout == Layout::kOne) {
            EXPECT_EQ(Status(kCycle), 4);
        }

        // Without a main peak the lead is not looked at.
        Load(layout);
        t.LeadMainPeak[kLead][kCycle] = 0;
        t.BeatAmplitude[kLead][kCycle] = 777;
        CheckBeatShapes(1, kCycle);
        EXPECT_EQ(t.BeatAmplitude[kLead][kCycle], 777);
        EXPECT_EQ(t.LeadMainPeak[kLead][kCycle], 0);
    }
}

TEST_F(BeatShapes, WindowStartOffTheIsolineSetsTheMarkForGood) {
    Load(Layout::kTwelve);
    BeatPassTables& b = WA().beatpass;
    // An isoline line on the flat stretch before the P wave.
    const int32_t fused = b.FusedQrsOnset[1][kCycle];
    b.LeadIsolineReference[kLead][kCycle] = fused - 70;
    b.LeadIsolineLength[kLead][kCycle] = 20;
    b.LeadIsolineSlope[kLead][kCycle] = 0.0f;
    const int32_t left = fused - 10;  // the window start
    auto& s = WA().sig.AnalysisSignal[kLead];
    for (int32_t x = fused - 72; x <= fused - 68; ++x) ASSERT_EQ(s[x], 0) << x;
    ASSERT_EQ(s[left], 0);

    s[left] = 25;
    CheckBeatShapes(1, kCycle);
    EXPECT_EQ(b.BeatBaselineDisturbed[kLead][kCycle], 0);
    s[left] = 26;
    CheckBeatShapes(1, kCycle);
    EXPECT_EQ(b.BeatBaselineDisturbed[kLead][kCycle], 1);
    // Back on the isoline: the mark stays.
    s[left] = 0;
    CheckBeatShapes(1, kCycle);
    EXPECT_EQ(b.BeatBaselineDisturbed[kLead][kCycle], 1);
}

TEST_F(BeatShapes, SingleLeadStatusFourReturnsWhenTheComplexNarrows) {
    // The seeded width (annotated onset to end) exceeds the located one by
    // more than 2 samples.
    Load(Layout::kOne);
    Status(kCycle) = 4;
    CheckBeatShapes(1, kCycle);
    EXPECT_EQ(Status(kCycle), 0);

    // Located as wide as before: status 4 stays.
    Load(Layout::kOne);
    CheckBeatShapes(1, kCycle);
    const int16_t width = WA().lead_complexes.BeatWidth[kLead][kCycle];
    Status(kCycle) = 4;
    CheckBeatShapes(1, kCycle);
    EXPECT_EQ(WA().lead_complexes.BeatWidth[kLead][kCycle], width);
    EXPECT_EQ(Status(kCycle), 4);
}

TEST_F(BeatShapes, SingleLeadExclusionsOfWeakOrDrownedBeats) {
    // A complex three times smaller than its surroundings is excluded.
    for (int16_t surroundings : {399, 400}) {
        SCOPED_TRACE(surroundings);
        Load(Layout::kOne);
        WA().cycles.GroupBeatAmplitude[kCycle] = surroundings;
        CheckBeatShapes(1, kCycle);
        ASSERT_EQ(WA().lead_complexes.BeatAmplitude[kLead][kCycle], 133);
        EXPECT_EQ(Status(kCycle), surroundings > 3 * 133 ? 3 : 0);
    }
    // A weak beat (below 50 units and its reference) in two intervals that
    // together are short stays only while both are longer than 89 samples
    // (it is wide enough and not drowned).
    SyntheticEcgOptions weak;
    weak.lead_ii = {0.05, -0.02, 0.36, -0.05, 0.1};
    weak.qrs_scale = 1.6;
    for (int16_t rr : {90, 89}) {
        SCOPED_TRACE(rr);
        Load(Layout::kOne, weak);
        WorkArea& wa = WA();
        wa.beatpass.CycleRrIntervals[1][kCycle - 1] = rr;
        wa.beatpass.CycleRrIntervals[1][kCycle] = rr;
        wa.cycles.MeanRrInterval = 200;
        wa.refs.RefBeatAmplitude[kLead] = 100;
        CheckBeatShapes(1, kCycle);
        ASSERT_LT(wa.lead_complexes.BeatAmplitude[kLead][kCycle], 50);
        ASSERT_GT(wa.lead_complexes.BeatWidth[kLead][kCycle], 17);
        EXPECT_EQ(Status(kCycle), rr > 89 ? 0 : 3);
    }
}

namespace {

// Lead I of a twelve-lead group, cycle 2: flat at `before` up to sample 195,
// a rise to `top` at 200, a fall to `after` at 206, flat after it.
void DrawStepComplex(int before, int top, int after) {
    ResetBeatTables(12);
    WorkArea& wa = WA();
    auto& s = wa.sig.AnalysisSignal[1];
    for (int x = 100; x <= 195; ++x) s[x] = static_cast<int16_t>(before);
    for (int x = 196; x <= 200; ++x) s[x] = static_cast<int16_t>(before + (top - before) * (x - 195) / 5);
    for (int x = 201; x <= 206; ++x) s[x] = static_cast<int16_t>(top + (after - top) * (x - 200) / 6);
    for (int x = 207; x <= 400; ++x) s[x] = static_cast<int16_t>(after);
    CandidateTables& t = wa.lead_complexes;
    wa.cycles.CycleCount[1] = 3;
    t.LeadMainPeak[1][2] = 200;
    t.LeadQrsOnset[1][2] = 195;
    t.LeadQrsEnd[1][2] = 210;
    t.LeadPeakRightFoot[1][2] = 206;
    wa.beatpass.FusedQrsOnset[1][2] = 195;
    wa.beatpass.FusedQrsEnd[1][2] = 210;
    wa.beatpass.CycleRrIntervals[1][2] = 200;
    wa.cycles.CycleStatus[1][2] = 4;
}

}  // namespace

TEST_F(BeatShapes, ShapeMarkLimitsInExtendedAndSinglePrecision) {
    struct Case {
        std::string name;
        int before, top, after;
        int16_t amplitude;
        bool marked;
    };
    const std::vector<Case> cases = {
        // Onset 77 below the end: marked when 77 exceeds 0.7 x amplitude;
        // 0.7 x 110 in extended precision lies just below 77.
        {"0.7 x 110 below 77", 0, 110, 77, 110, true},
        {"0.7 x 111 above 77", 0, 111, 77, 111, false},
        // Onset 80 above the end: marked when the amplitude is below 1.25 x 80.
        {"amplitude 99 below 100", 80, 99, 0, 99, true},
        {"amplitude 100", 80, 100, 0, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawStepComplex(c.before, c.top, c.after);
        CheckBeatShapes(1, 2);
        const CandidateTables& t = WA().lead_complexes;
        ASSERT_EQ(t.LeadQrsOnset[1][2], 195);
        ASSERT_EQ(t.LeadQrsEnd[1][2], 206);
        ASSERT_EQ(t.BeatAmplitude[1][2], c.amplitude);
        EXPECT_EQ(t.LeadCycleClass[1][2], c.marked ? 5 : 0);
        EXPECT_EQ(WA().cycles.CycleStatus[1][2], c.marked ? 0 : 4);
    }
}

namespace {

// Lead I alone in its group, cycle 2 of 3 drawn through the corners (flat
// before the first and after the last), its window from 180 to 230.
void DrawSingleLeadComplex(const std::vector<std::pair<int, int>>& corners) {
    ResetBeatTables(1);
    WorkArea& wa = WA();
    auto& s = wa.sig.AnalysisSignal[1];
    for (int x = 100; x <= 400; ++x) {
        double v = corners.front().second;
        if (x >= corners.back().first) v = corners.back().second;
        for (std::size_t i = 1; i < corners.size(); ++i) {
            const auto [x0, y0] = corners[i - 1];
            const auto [x1, y1] = corners[i];
            if (x >= x0 && x <= x1) v = y0 + static_cast<double>(y1 - y0) * (x - x0) / (x1 - x0);
        }
        s[x] = static_cast<int16_t>(std::lround(v));
    }
    CandidateTables& t = wa.lead_complexes;
    wa.cycles.CycleCount[1] = 3;
    t.LeadMainPeak[1][2] = 205;
    t.LeadQrsOnset[1][2] = 190;
    t.LeadQrsEnd[1][2] = 220;
    t.LeadPeakRightFoot[1][2] = 210;
    t.BeatWidth[1][2] = 30;
    wa.beatpass.FusedQrsOnset[1][2] = 190;
    wa.beatpass.FusedQrsEnd[1][2] = 220;
    wa.beatpass.CycleRrIntervals[1][1] = 200;
    wa.beatpass.CycleRrIntervals[1][2] = 200;
    wa.cycles.MeanRrInterval = 200;
    wa.refs.RefBeatScore[1] = 30;
    wa.refs.RefBeatAmplitude[1] = 100;
    wa.cycles.GroupBeatAmplitude[2] = 100;
}

}  // namespace

// The widths of a single lead's complex at 40 % of its rise and of its
// fall, measured from the refined onset: the rise's crossings on either side
// of the top (starting after the bottom when the bottom comes first), the
// fall's on either side of the bottom.
TEST_F(BeatShapes, SingleLeadWidthsAtFortyPercent) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> corners;
        int16_t upper, lower;
    };
    const std::vector<Case> cases = {
        // R 100 at 200 (10 per sample), S -50 at 210, back at 220: the
        // rise crosses 40 at 194 and 204, the fall -20 at 208 and 216.
        {"R then S", {{190, 0}, {200, 100}, {210, -50}, {220, 0}}, 10, 8},
        // Q -50 at 200, R 100 at 210, back at 220: the rise crosses 40 at
        // 206 (after the Q) and 216, the fall -20 at 194 and 202.
        {"Q then R", {{190, 0}, {200, -50}, {210, 100}, {220, 0}}, 10, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DrawSingleLeadComplex(k.corners);
        CheckBeatShapes(1, 2);
        const CandidateTables& t = WA().lead_complexes;
        std::string points;
        for (int32_t v : {t.LeadQrsOnset[1][2], t.LeadPeakLeftFoot[1][2], t.LeadMainPeak[1][2],
                          t.LeadPeakRightFoot[1][2], t.LeadQrsEnd[1][2]})
            points += " " + std::to_string(v);
        EXPECT_EQ(t.BeatPeakWidth40[1][2], k.upper) << points;
        EXPECT_EQ(t.BeatTroughWidth40[1][2], k.lower) << points;
    }
}
