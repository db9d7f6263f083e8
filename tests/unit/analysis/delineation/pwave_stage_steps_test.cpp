// The P-wave stage on small one-lead signals drawn as broken lines (every
// sample valued), with hand-set points and candidate lists: the cursor on
// the last candidate sends the stage straight to the junction, so the
// validation, the moves between P wave and QRS and the parameters work on
// the points as set.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "support/polyline.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kLength = 400;

class PWaveStageTest : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        WorkArea& wa = WA();
        wa.time.SampleCount = kLength;
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = 12;
        wa.stage_values.MinWaveHeight = 8;
        wa.scratch.WavePolarity = 1;
    }
    // Lead 1 of both signals drawn through the corners.
    void Draw(const std::vector<std::pair<int, int>>& corners) {
        WorkArea& wa = WA();
        auto& d = wa.delin.DelineationSignal[1];
        auto& a = wa.sig.AnalysisSignal[1];
        for (int x = 1; x <= kLength; ++x) d[x] = a[x] = PolylineValue(corners, x);
        wa.delin.DelineationHasValue[1] = 1;
    }
    // The window from `left` to the isoline reference before the QRS onset,
    // the anchor, and the working record's points.
    void Window(int left, int anchor, const std::vector<std::pair<int, int>>& points) {
        WorkArea& wa = WA();
        CycleDelineationWork& w = wa.cycle_work;
        const auto& d = wa.delin.DelineationSignal[1];
        for (const auto& [k, x] : points) w.CyclePoints[k] = x;
        w.WindowLeft = w.SavedWindowLeft = left;
        w.WindowLeftLevel = d[left];
        w.IsolineRefPos = w.CyclePoints[6] - 1;
        w.IsolineRefLevel = d[w.IsolineRefPos];
        w.IsolineSlope = 0.0f;
        w.CycleAnchor = anchor;
    }
    struct Cand {
        int pos, ang, len, h;
    };
    void Candidates(const std::vector<Cand>& list) {
        VertexCandidates& v = WA().vertex;
        v = VertexCandidates{};
        v.VertexCount = static_cast<int16_t>(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            v.VertexPosition[k] = list[i].pos;
            v.VertexSegmentAngle[k] = static_cast<int16_t>(list[i].ang);
            v.VertexSegmentLength[k] = static_cast<int16_t>(list[i].len);
            v.VertexHeight[k] = list[i].h;
        }
    }
    // Two candidates with the cursor on the last: the stage goes straight to
    // the junction.
    void StraightToJunction() {
        Candidates({{300, 0, 10, 0}, {200, 0, 10, 0}});
        cursor_ = 2;
    }
    void Run(int16_t cycle = 1, int16_t group = 1) { DelineatePWave(group, 1, cycle, cursor_); }

    int32_t P(int k) const { return WA().cycle_work.CyclePoints[k]; }
    int16_t Code(int k) const { return WA().cycle_work.CycleShapeCodes[k]; }
    float Field(int k) const { return WA().cycle_work.CycleParams[k]; }
    uint8_t Failed(int cycle = 1) const { return WA().points.DelineationFailed[1][cycle]; }
    int16_t Pol() const { return WA().scratch.WavePolarity; }
    std::string Points() const {
        std::string t;
        for (int k = 1; k <= 11; ++k) t += " " + std::to_string(k) + ":" + std::to_string(P(k));
        return t;
    }

    int16_t cursor_ = 0;
};

}  // namespace

// Without an apex the P points are cleared and point 1 goes to the window's
// left end: whether the cursor stands on the last candidate, or the next
// candidate lies left of the window.
TEST_F(PWaveStageTest, NoApexClearsThePointsAndTakesTheWindowStart) {
    for (const int cursor : {2, 1}) {
        SCOPED_TRACE("cursor " + std::to_string(cursor));
        ResetProcessState();
        SetUp();
        Draw({{40, 0}, {150, 0}, {165, 100}, {180, 0}});
        Window(60, 150, {{2, 70}, {3, 80}, {5, 120}, {6, 150}, {9, 165}});
        Candidates({{170, 0, 5, 0}, {50, 0, 10, 0}});
        cursor_ = static_cast<int16_t>(cursor);
        Run();
        EXPECT_EQ(Failed(), 0);
        EXPECT_EQ(P(1), 60) << Points();
        for (int k = 2; k <= 5; ++k) EXPECT_EQ(P(k), 0) << Points();
        EXPECT_EQ(Code(1), 1);
        EXPECT_EQ(Field(1), 0.0f);
        EXPECT_EQ(Field(24), 0.0f);
        EXPECT_EQ(Field(25), 0.0f);
    }
}

// The QRS-onset side took the P wave (onset 100, apex 112, back at the
// isoline at 124) for the first of two peaks: the P wave gets its points
// back and the QRS its peak at 160.  With the anchor at 146 the moved P
// wave would also meet the move of a P hump next to the QRS; the moves
// happen once per call, so it keeps its apex.
TEST_F(PWaveStageTest, QrsOnsetSideTookThePWaveForItsFirstPeak) {
    Draw({{40, 0}, {100, 0}, {112, 10}, {124, 0}, {145, 0}, {160, 120}, {175, 0}});
    Window(40, 146, {{6, 100}, {9, 112}, {10, 135}, {11, 160}});
    StraightToJunction();
    Run();
    EXPECT_EQ(Failed(), 0);
    EXPECT_EQ(P(4), 112) << Points();
    EXPECT_EQ(P(6), 124) << Points();
    EXPECT_EQ(P(7), 135) << Points();
    EXPECT_EQ(P(8), 135) << Points();
    EXPECT_EQ(P(9), 160) << Points();
    EXPECT_EQ(P(10), 0);
    EXPECT_EQ(P(11), 0);
    EXPECT_EQ(Code(3), 2);
    EXPECT_EQ(Pol(), 1);
}

// An upright P wave of its own standing more than 8 units above the first
// peak's start keeps the QRS-onset side's reading.
TEST_F(PWaveStageTest, AnUprightPWaveAbove8KeepsTheTwoPeaks) {
    Draw({{40, 0}, {62, 0}, {70, 9}, {78, 0}, {100, 0}, {112, 10}, {124, 0}, {145, 0}, {160, 120}, {175, 0}});
    Window(40, 146, {{1, 62}, {4, 70}, {6, 100}, {9, 112}, {10, 135}, {11, 160}});
    StraightToJunction();
    Run();
    EXPECT_EQ(Failed(), 0);
    EXPECT_EQ(P(9), 112) << Points();
    EXPECT_EQ(P(11), 160) << Points();
    EXPECT_EQ(P(6), 100) << Points();
    EXPECT_EQ(Code(3), 0);
}

// An inverted P wave (apex 108) on a steeply rising line whose end slope
// the QRS-onset side took into the P region: the QRS onset moves back to
// the apex, the earlier phase becomes the P wave, and the wave before the
// QRS is marked.
TEST_F(PWaveStageTest, InvertedPWaveWhoseEndSlopeBelongsToTheQrs) {
    Draw({{40, 0}, {90, 0}, {98, 4}, {108, -10}, {117, 30}, {135, 150}, {150, 0}});
    WA().scratch.WavePolarity = -1;
    Window(40, 120, {{1, 90}, {3, 98}, {4, 108}, {6, 117}, {9, 135}});
    StraightToJunction();
    Run();
    EXPECT_EQ(Failed(), 0);
    EXPECT_EQ(P(6), 108) << Points();
    EXPECT_EQ(P(4), 98) << Points();
    EXPECT_EQ(P(3), 0);
    EXPECT_EQ(P(5), 0);
    EXPECT_EQ(Code(2), 2);
    EXPECT_EQ(Pol(), 1);
}

// A trough at the anchor taken for an inverted P wave is the QRS start:
// onset 140, Q trough 146.
TEST_F(PWaveStageTest, PWaveEndingAtTheAnchorIsTheQrsStart) {
    Draw({{40, 0}, {140, 0}, {146, -10}, {152, 0}, {165, 100}, {180, 0}});
    WA().scratch.WavePolarity = -1;
    Window(40, 141, {{1, 140}, {4, 146}, {6, 152}, {9, 165}});
    StraightToJunction();
    Run();
    EXPECT_EQ(Failed(), 0);
    EXPECT_EQ(P(6), 140) << Points();
    EXPECT_EQ(P(7), 146) << Points();
    EXPECT_EQ(P(8), 140) << Points();
    EXPECT_EQ(P(4), 0);
    EXPECT_EQ(P(1), 40) << Points();
}

// The last hump before the QRS, at the anchor and barely above its onset,
// is the start of the QRS.
TEST_F(PWaveStageTest, LastPHumpIsTheQrsStart) {
    Draw({{40, 0}, {100, 0}, {120, 12}, {130, 16}, {138, 4}, {150, 100}, {165, 0}});
    Window(40, 132, {{1, 120}, {4, 130}, {6, 138}, {9, 150}});
    StraightToJunction();
    Run();
    EXPECT_EQ(Failed(), 0);
    EXPECT_EQ(P(6), 130) << Points();
    EXPECT_EQ(P(7), 138) << Points();
    EXPECT_EQ(P(4), 0);
    EXPECT_EQ(P(1), 40) << Points();
}

// The trough the QRS-onset side took for a Q wave is an inverted P wave:
// the QRS starts where the trace is back at the onset's level (130), and
// the apex walk restarts left of the new apex (120) and ends on the last
// candidate; the moves happen once per call.
TEST_F(PWaveStageTest, QTroughIsAnInvertedPWave) {
    Draw({{40, 0}, {110, 0}, {120, -10}, {130, 0}, {150, 0}, {165, 100}, {180, 0}});
    Window(40, 150, {{6, 110}, {7, 120}, {8, 150}, {9, 165}});
    // Candidates of the leftward walk: chord angles rise leftwards.
    Candidates({{180, 0, 15, 0},
                {165, -76, 15, 100},
                {150, 0, 20, 0},
                {130, -27, 10, 0},
                {120, 27, 10, -10},
                {110, 0, 70, 0}});
    cursor_ = 6;
    Run();
    EXPECT_EQ(Failed(), 0);
    EXPECT_EQ(P(4), 120) << Points();
    EXPECT_EQ(P(6), 130) << Points();
    EXPECT_EQ(P(8), 130) << Points();
    EXPECT_EQ(P(7), 0);
    EXPECT_EQ(P(5), 0);
    EXPECT_EQ(Pol(), -1);
    EXPECT_EQ(Code(1), 3);
    EXPECT_EQ(Code(2), 0);
}

// Rejections: a window that does not start before the isoline reference; an
// upright P wave below a falling isoline much steeper than the one before;
// a P wave after a short RR interval measured against a line through the
// previous QRS onset that is steeper than 0.5 units per sample.
TEST_F(PWaveStageTest, WindowAfterTheIsolineReferenceFails) {
    Draw({{40, 0}, {150, 0}, {165, 100}, {180, 0}});
    Window(150, 150, {{6, 140}, {9, 165}});
    StraightToJunction();
    Run();
    EXPECT_EQ(Failed(), 1);
}

// An inverted P wave whose onset the walk did not find, 70 samples from the
// window's start: the expected onset is taken when it lies left of the
// apex; one right of the apex does not fit and fails the lead.
TEST_F(PWaveStageTest, InvertedPWaveWithoutAFittingExpectedOnsetFails) {
    for (const int expected : {90, 200}) {
        SCOPED_TRACE("expected onset " + std::to_string(expected));
        ResetProcessState();
        SetUp();
        Draw({{40, 0}, {100, 0}, {110, -10}, {120, 0}, {140, 0}, {155, 100}, {170, 0}});
        WA().scratch.WavePolarity = -1;
        Window(40, 140, {{4, 110}, {6, 140}, {9, 155}});
        WA().cycle_work.ExpectedPoint1 = expected;
        StraightToJunction();
        Run();
        EXPECT_EQ(Failed(), expected == 200 ? 1 : 0);
        if (expected == 90) {
            EXPECT_EQ(P(4), 110) << Points();
            EXPECT_EQ(Code(1), 3);
        }
    }
}

TEST_F(PWaveStageTest, UprightPWaveBelowASteeplyFallingIsolineFails) {
    // The baseline falls 0.2 units per sample; the hump at 130 stays below
    // it.
    Draw({{40, 20}, {125, 3}, {130, 1}, {140, 0}, {155, 100}, {170, 0}});
    Window(40, 140, {{1, 125}, {4, 130}, {6, 140}, {9, 155}});
    StraightToJunction();
    Run();
    EXPECT_EQ(Failed(), 1);
}

TEST_F(PWaveStageTest, PWaveOnAShortCycleAgainstASteepLineFails) {
    for (const int prev_level : {80, 40}) {
        SCOPED_TRACE("level at the previous QRS onset " + std::to_string(prev_level));
        ResetProcessState();
        SetUp();
        WorkArea& wa = WA();
        Draw({{10, prev_level}, {30, 0}, {100, 0}, {110, -10}, {120, 0}, {140, 0}, {155, 100}, {170, 0}});
        WA().scratch.WavePolarity = -1;
        Window(40, 140, {{1, 100}, {4, 110}, {6, 140}, {9, 155}});
        StraightToJunction();
        wa.beatpass.CycleRrIntervals[1][2] = 150;
        wa.points.GroupPoint18[1][1] = 95;
        wa.points.LeadCyclePoints[1][1][6] = 10;
        wa.twave.TEnd[1][1] = 60;
        Run(2);
        EXPECT_EQ(Failed(2), prev_level == 80 ? 1 : 0);
    }
}

namespace {

// An upright P wave drawn as a triangle from `onset` through `apex` (height
// h) to `end`, on a level isoline, before a QRS starting at `qrs`; the
// walk's points set on its corners.
struct DrawnP {
    int onset, apex, end, h, qrs;
};

}  // namespace

class PWaveParameters : public PWaveStageTest {
protected:
    void DrawP(const DrawnP& d) {
        Draw({{40, 0}, {d.onset, 0}, {d.apex, d.h}, {d.end, 0}, {d.qrs, 0}, {d.qrs + 15, 100}, {d.qrs + 30, 0}});
        Window(40, d.qrs, {{1, d.onset}, {4, d.apex}, {5, d.end}, {6, d.qrs}, {9, d.qrs + 15}});
        StraightToJunction();
    }
};

// Heights, interval and duration of a triangle of 15 units: the onset moves
// to 101 and the end to 123, where the flank leaves the isoline by 2 units;
// the lead's inter-beat swing comes off both heights (3/5 of it past 15
// samples of P), a total below 2 clears the interval and the duration, and
// a duration of 10 samples or less, or of 50 or more, is not credible.
TEST_F(PWaveParameters, HeightsIntervalAndDuration) {
    struct Case {
        const char* name;
        DrawnP p;
        int16_t swing;
        float f1, f24, f25;  // signal units and samples
    };
    const std::vector<Case> cases = {
        {"no swing", {100, 112, 124, 15, 150}, 0, 15, 22, 49},
        {"swing 5 over a P of 22 samples", {100, 112, 124, 15, 150}, 5, 12, 22, 49},
        {"swing 14: 8 off", {100, 112, 124, 15, 150}, 14, 7, 22, 49},
        {"swing 25: nothing left", {100, 112, 124, 15, 150}, 25, 0, 0, 0},
        {"swing 5 over a short P", {104, 109, 114, 15, 150}, 5, 10, 11, 47},
        {"a P of 8 samples", {106, 110, 114, 15, 150}, 0, 15, 0, 45},
        {"a P of 58 samples", {90, 120, 150, 15, 170}, 0, 15, 0, 78},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUp();
        DrawP(k.p);
        WA().noise.InterbeatSwing[1][1] = k.swing;
        Run();
        EXPECT_EQ(Failed(), 0);
        EXPECT_EQ(Code(1), 2);
        EXPECT_EQ(Field(1), k.f1) << Points();
        EXPECT_EQ(Field(2), 0.0f);
        EXPECT_EQ(Field(3), k.f1);
        EXPECT_EQ(Field(24), k.f24) << Points();
        EXPECT_EQ(Field(25), k.f25) << Points();
    }
}

// A broad wave right after a tall T wave of the previous cycle belongs to
// that cycle: its height goes to the previous cycle's post-T wave, and the
// cycle keeps no interval and no duration.  After a T wave of 2 mm it stays
// the P wave.
TEST_F(PWaveParameters, BroadWaveOnATallPreviousTWave) {
    for (const float t_height : {5.0f, 2.0f}) {
        SCOPED_TRACE("previous T wave " + std::to_string(t_height) + " mm");
        ResetProcessState();
        SetUp();
        WorkArea& wa = WA();
        DrawP({94, 124, 154, 10, 175});
        wa.twave.TEnd[1][1] = 92;
        wa.points.CycleMeasures[1][1][13] = t_height;
        Run(2);
        EXPECT_EQ(Failed(2), 0);
        const bool on_t = t_height > 3.0f;
        EXPECT_EQ(wa.points.Point19Level[1][1], on_t ? 10 : 0) << Field(24) << " " << Field(25) << Points();
        EXPECT_EQ(Field(1), 10.0f);
        EXPECT_EQ(Field(24) == 0.0f, on_t) << Field(24);
        EXPECT_EQ(Field(25) == 0.0f, on_t) << Field(25);
    }
}

// The averaged cycle (group 0, cycle 0) reads no table of a group or of an
// earlier cycle: the same P wave gives the same parameters as a recorded
// cycle without swing.
TEST_F(PWaveParameters, AveragedCycleReadsNoEarlierCycle) {
    DrawP({100, 112, 124, 15, 150});
    ASSERT_NO_THROW(Run(0, 0));
    EXPECT_EQ(Failed(0), 0);
    EXPECT_EQ(Code(1), 2);
    EXPECT_EQ(Field(1), 15.0f);
    EXPECT_EQ(Field(24), 22.0f);
    EXPECT_EQ(Field(25), 49.0f);
}

// A one-sample drop to the lower rail at the P onset: the refined onset is
// that sample, whose curvature against the samples 5 to either side (twice
// the 16-bit range) is held at the largest 16-bit value, not failed.
TEST_F(PWaveParameters, RailToRailOnsetCurvatureIsHeldAtTheSixteenBitLimit) {
    DrawP({100, 112, 124, 15, 150});
    WA().sig.AnalysisSignal[1][100] = -32767;
    ASSERT_NO_THROW(Run());
    EXPECT_EQ(P(1), 100) << Points();
    EXPECT_EQ(WA().cycle_work.POnsetCurvature, 32767);
}
