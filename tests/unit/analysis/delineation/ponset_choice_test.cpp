// The choice of the P onset among hand-built leftward vertex candidates: the
// angle limits and rules of the choice, the bend fallback, and the refit of
// the isoline line through the QRS onset with the withdrawal of the onset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analysis/delineation/pwave_steps.h"
#include "analysis/work_area.h"
#include "support/polyline.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kLength = 400;
constexpr int kQrsOnset = 200;  // point 6 of every case

// One candidate of the leftward walk: position, chord angle and length to
// the next candidate on the left, height above the isoline.
struct Cand {
    int pos, ang, len, h;
};

class POnsetChoiceTest : public ProcessStateTest {
protected:
    // Lead 1 of the delineation signal drawn through the corners; the
    // window from sample 60 with a level isoline at 0 referenced just
    // before the QRS onset; point 6 at the QRS onset.
    void SetUp() override {
        ProcessStateTest::SetUp();
        Draw({{1, 0}, {kLength, 0}});
        CycleDelineationWork& w = WA().cycle_work;
        w.WindowLeft = 60;
        w.WindowLeftLevel = 0;
        w.IsolineRefPos = kQrsOnset - 1;
        w.IsolineRefLevel = 0;
        w.IsolineSlope = 0.0f;
        w.IsolineAngle = 0.0f;
        w.CyclePoints[6] = kQrsOnset;
        WA().stage_values.PLongChordFlag = 1;
    }
    void Draw(const std::vector<std::pair<int, int>>& corners) {
        WorkArea& wa = WA();
        wa.time.SampleCount = kLength;
        for (int x = 1; x <= kLength; ++x) wa.delin.DelineationSignal[1][x] = PolylineValue(corners, x);
    }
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
    static int32_t P(int n) { return WA().cycle_work.CyclePoints[n]; }
    static int32_t Amp(int n) { return WA().stage_values.CyclePointAmplitudes[n]; }
};

// The rules of the choice on candidate 3 (candidate 2 is the chord from the
// right, candidate 4 the left neighbour unless candidate 3 is the last).
TEST_F(POnsetChoiceTest, RulesOfTheChoice) {
    struct Case {
        const char* name;
        Cand right, k, left;  // candidates 2, 3, 4
        bool last;            // candidate 3 is the last of the walk (no candidate 4)
        int expected1;        // ExpectedPoint1 (0 none)
        int p4;
        bool chosen;
    };
    const Case cases[] = {
        // Far from the QRS (75 and 87 samples or more): the limit A + 2.
        {"far, 7 degrees", {140, 20, 15, 10}, {120, 7, 11, 0}, {110, 0, 20, 0}, false, 0, 140, true},
        {"far, 8 degrees", {140, 20, 15, 10}, {120, 8, 11, 0}, {110, 0, 20, 0}, false, 0, 140, false},
        // Tightened to 3 near the expected onset: far gives 5.
        {"far, tightened, 5 degrees", {140, 20, 15, 10}, {120, 5, 11, 0}, {110, 0, 20, 0}, false, 105, 140, true},
        {"far, tightened, 6 degrees", {140, 20, 15, 10}, {120, 6, 11, 0}, {110, 0, 20, 0}, false, 105, 140, false},
        // Far from the QRS only the long flat chord counts: a 10-sample
        // chord that the low-candidate rule takes 70 samples out is not
        // chosen.
        {"far, 10-sample chord", {140, 20, 15, 10}, {120, 2, 10, 0}, {110, 0, 20, 0}, false, 0, 0, false},
        {"near, 10-sample chord", {150, 20, 15, 10}, {130, 2, 10, 0}, {120, 0, 20, 0}, false, 0, 0, true},
        // A flat, long chord with a level next chord.
        {"flat long chord", {170, 20, 10, 10}, {160, 4, 11, 0}, {149, 3, 20, 0}, false, 0, 0, true},
        {"flat long chord, tightened", {170, 20, 10, 10}, {160, 4, 11, 0}, {149, 3, 20, 0}, false, 145, 0, false},
        {"flat 10-sample chord", {170, 20, 10, 10}, {160, 4, 10, 8}, {150, 3, 20, 0}, false, 0, 0, false},
        // ... or reaching more than 20 samples left of point 4.
        {"left of point 4", {170, 20, 10, 10}, {160, 4, 11, 8}, {149, 6, 20, 0}, false, 0, 175, true},
        {"20 left of point 4", {170, 20, 10, 10}, {160, 4, 11, 8}, {149, 6, 20, 0}, false, 0, 169, false},
        // A low candidate after a sharp bend: an 11-sample chord counts only
        // on a candidate within 3 units of the isoline, an exactly 10-sample
        // one also more than 52 samples from the QRS.
        {"11 samples, low", {160, 20, 10, 10}, {150, 2, 11, 3}, {139, 6, 20, 0}, false, 0, 0, true},
        {"11 samples, not low", {160, 20, 10, 10}, {150, 2, 11, 4}, {139, 6, 20, 0}, false, 0, 0, false},
        {"10 samples, far", {160, 20, 10, 10}, {150, 2, 10, 8}, {140, 6, 20, 0}, false, 0, 0, true},
        {"10 samples, 52 out", {162, 20, 10, 10}, {158, 2, 10, 8}, {148, 6, 20, 0}, false, 0, 0, false},
        {"low, bend of 13", {160, 15, 10, 10}, {150, 2, 11, 3}, {139, 6, 20, 0}, false, 0, 0, false},
        // Clearly flatter than the chord from the right.
        {"flatter by 1.6", {150, 17, 10, 10}, {140, 10, 13, 8}, {127, 20, 20, 0}, false, 0, 0, true},
        // 16 / 1.6 counts as just below 10.
        {"exactly 1.6 times flatter", {150, 16, 10, 10}, {140, 10, 13, 8}, {127, 20, 20, 0}, false, 0, 0, false},
        {"flatter, 59 samples out", {149, 17, 10, 10}, {141, 10, 13, 8}, {128, 20, 20, 0}, false, 0, 0, false},
        // The last candidate: an 11-sample chord suffices near the QRS.
        {"last, 11 samples", {185, 20, 5, 10}, {180, 3, 11, 8}, {0, 0, 0, 0}, true, 0, 0, true},
        {"last, 10 samples near", {185, 20, 5, 10}, {180, 3, 10, 8}, {0, 0, 0, 0}, true, 0, 0, false},
        {"last, short chord far", {155, 20, 5, 10}, {150, 3, 5, 8}, {0, 0, 0, 0}, true, 0, 0, true},
        {"last, 7 degrees far", {155, 20, 5, 10}, {150, 7, 13, 8}, {0, 0, 0, 0}, true, 0, 0, true},
        {"last, 8 degrees far", {155, 12, 5, 10}, {150, 8, 13, 8}, {0, 0, 0, 0}, true, 0, 0, false},
        {"last, flatter far", {155, 20, 5, 10}, {150, 12, 13, 8}, {0, 0, 0, 0}, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetUp();
        // The window reaches the candidates' far end only.
        WA().cycle_work.WindowLeft = c.last ? c.k.pos : 60;
        std::vector<Cand> list{{210, 30, 10, 0}, c.right, c.k};
        if (!c.last) list.push_back(c.left);
        Candidates(list);
        WA().cycle_work.ExpectedPoint1 = c.expected1;
        WA().cycle_work.CyclePoints[4] = c.p4;
        ChooseCandidateByAngle(3, 1);
        // A chosen onset on the level trace has no height above the line
        // and stays.
        EXPECT_EQ(P(1), c.chosen ? c.k.pos : 0);
    }
}

// The limit of 3 degrees near the expected onset (145): a candidate 15
// samples right of it whose left neighbour, or the window's left end, lies
// at most 10 samples beyond it; candidates from 30 on keep 5 degrees.  The
// candidate (4 degrees, an 11-sample chord) is chosen only with the limit
// of 5.
TEST_F(POnsetChoiceTest, TightenedLimit) {
    struct Case {
        const char* name;
        int k;            // index of the judged candidate
        int left;         // its left neighbour
        int window_left;
        bool chosen;
    };
    const Case cases[] = {
        {"neighbour 4 beyond", 3, 149, 60, false},
        {"neighbour 15 beyond", 3, 130, 60, true},
        {"window 9 beyond", 3, 130, 136, false},
        {"window 11 beyond", 3, 130, 134, true},
        {"candidate 29", 29, 149, 60, false},
        {"candidate 30", 30, 149, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetUp();
        std::vector<Cand> list{{210, 30, 10, 0}};
        // Chords right of the judged one, steep.
        for (int j = 2; j < c.k; ++j) list.push_back({198 - (c.k - j), 20, 1, 10});
        list.push_back({160, 4, 11, 0});
        list.push_back({c.left, 3, 20, 0});
        Candidates(list);
        WA().cycle_work.ExpectedPoint1 = 145;
        WA().cycle_work.WindowLeft = c.window_left;
        ChooseCandidateByAngle(static_cast<int16_t>(c.k), 1);
        EXPECT_EQ(P(1), c.chosen ? 160 : 0);
    }
}

// Without a choice, the sharpest fall of the chord angle (more than 10
// degrees, from the right to the left) is kept as the onset fallback; a tie
// keeps the candidate met first.
TEST_F(POnsetChoiceTest, FallbackKeepsTheSharpestBend) {
    WA().cycle_work.CyclePoints[4] = 195;
    // Candidates 3, 5 and 7 flatten after steeper chords (bends 15, 15 and
    // 20); at candidates 4 and 6 the angle grows.
    Candidates({{210, 30, 10, 0},
                {185, 30, 5, 10},   // 2
                {175, 15, 12, 10},  // 3: bend 15
                {163, 30, 12, 10},  // 4: angle grows, no fallback
                {151, 15, 12, 10},  // 5: bend 15, a tie
                {139, 40, 12, 10},  // 6
                {127, 20, 12, 10},  // 7: bend 20
                {115, 40, 12, 10}});
    struct Step {
        int k;
        int pos, bend;
    };
    const Step steps[] = {{3, 175, 15}, {4, 175, 15}, {5, 175, 15}, {6, 175, 15}, {7, 127, 20}};
    for (const Step& s : steps) {
        ChooseCandidateByAngle(static_cast<int16_t>(s.k), 1);
        EXPECT_EQ(P(1), 0) << s.k;
        EXPECT_EQ(WA().stage_values.POnsetFallbackPos, s.pos) << s.k;
        EXPECT_EQ(WA().stage_values.POnsetFallbackBend, s.bend) << s.k;
    }
}

TEST_F(POnsetChoiceTest, FallbackExclusions) {
    struct Case {
        const char* name;
        Cand right, k, left;
        int p4;
        bool recorded;
    };
    const Case cases[] = {
        {"bend 11", {185, 30, 10, 10}, {175, 19, 12, 10}, {163, 30, 12, 10}, 190, true},
        {"bend 10", {185, 30, 10, 10}, {175, 20, 12, 10}, {163, 30, 12, 10}, 190, false},
        {"10 samples left of point 4", {185, 30, 10, 10}, {175, 15, 12, 10}, {163, 30, 12, 10}, 185, true},
        {"9 samples left of point 4", {185, 30, 10, 10}, {175, 15, 12, 10}, {163, 30, 12, 10}, 184, false},
        {"no point 4", {185, 30, 10, 10}, {175, 15, 12, 10}, {163, 30, 12, 10}, 0, false},
        // The fall goes on into the next, short chord.
        {"fall goes on", {185, 30, 10, 10}, {175, 15, 10, 10}, {165, 0, 12, 10}, 190, false},
        {"fall goes on, long chord", {185, 30, 10, 10}, {175, 15, 11, 10}, {164, 0, 12, 10}, 190, true},
        {"fall goes on less", {185, 30, 10, 10}, {175, 15, 10, 10}, {165, 6, 12, 10}, 190, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetUp();
        Candidates({{210, 30, 10, 0}, c.right, c.k, c.left, {140, 40, 12, 10}});
        WA().cycle_work.CyclePoints[4] = c.p4;
        ChooseCandidateByAngle(3, 1);
        EXPECT_EQ(P(1), 0);
        EXPECT_EQ(WA().stage_values.POnsetFallbackPos, c.recorded ? c.k.pos : 0);
    }
}

// An upright P wave (apex 165, 12 units) on a level trace: the choice of
// candidate 3 at 150 (a flat, long chord) refits the isoline line through the QRS
// onset and measures points 1 to 6.
class POnsetRefitTest : public POnsetChoiceTest {
protected:
    void SetUp() override {
        POnsetChoiceTest::SetUp();
        Draw({{1, 0}, {150, 0}, {165, 12}, {180, 0}, {kLength, 0}});
        WA().cycle_work.CyclePoints[4] = 165;
        WA().cycle_work.CyclePoints[5] = 180;
        for (int n = 1; n <= 6; ++n) WA().stage_values.CyclePointAmplitudes[n] = 99;
    }
    // Candidate 3 at 150 with the given height and a chord of reach_len
    // samples reaching it from the right.
    void Walk(int h, int reach_len = 15) {
        Candidates({{210, 30, 10, 0}, {165, 30, reach_len, 12}, {150, 0, 40, h}, {110, 0, 40, 0}});
    }
};

TEST_F(POnsetRefitTest, ChoiceMovesTheIsolineToTheQrsOnset) {
    Walk(0);
    ChooseCandidateByAngle(3, 1);
    const CycleDelineationWork& w = WA().cycle_work;
    EXPECT_EQ(P(1), 150);
    EXPECT_EQ(w.IsolineRefPos, kQrsOnset);
    EXPECT_EQ(w.IsolineRefLevel, 0);
    EXPECT_EQ(w.IsolineSlope, 0.0f);
    EXPECT_EQ(w.IsolineAngle, 0.0f);
    EXPECT_EQ(Amp(1), 0);
    EXPECT_EQ(Amp(2), 0);
    EXPECT_EQ(Amp(3), 0);
    EXPECT_EQ(Amp(4), 12);
    EXPECT_EQ(Amp(5), 0);
    EXPECT_EQ(Amp(6), 0);
    EXPECT_EQ(WA().stage_values.PLongChordFlag, 1);

    // A chord of more than 44 samples reaching the onset from the right
    // clears the long-chord flag; 44 does not.
    for (const int len : {44, 45}) {
        SetUp();
        Walk(0, len);
        ChooseCandidateByAngle(3, 1);
        EXPECT_EQ(P(1), 150);
        EXPECT_EQ(WA().stage_values.PLongChordFlag, len > 44 ? 0 : 1) << len;
    }
}

// The new line through the window's left end (here 28 units below the
// reference) puts the onset 10 units above it, higher than its candidate:
// point 1 stays and the old reference with it, but the angle and the
// heights are already those of the new line.
TEST_F(POnsetRefitTest, OnsetAboveItsCandidateKeepsTheReference) {
    CycleDelineationWork& w = WA().cycle_work;
    w.WindowLeftLevel = -28;
    w.IsolineRefPos = kQrsOnset;
    Walk(9);
    ChooseCandidateByAngle(3, 1);
    EXPECT_EQ(P(1), 150);
    EXPECT_EQ(w.IsolineRefPos, kQrsOnset);
    EXPECT_EQ(w.IsolineSlope, 0.0f);
    EXPECT_NEAR(w.IsolineAngle, -std::atan(0.1) * 180 / 3.14159265358979, 1e-4);
    EXPECT_EQ(Amp(1), 10);
    EXPECT_EQ(Amp(4), 19);
    EXPECT_EQ(Amp(5), 4);

    // With the candidate as high as the onset the reference moves.
    SetUp();
    w.WindowLeftLevel = -28;
    w.IsolineRefPos = kQrsOnset;
    Walk(10);
    ChooseCandidateByAngle(3, 1);
    EXPECT_EQ(P(1), 150);
    EXPECT_FLOAT_EQ(w.IsolineSlope, 0.2f);
    EXPECT_EQ(w.IsolineRefPos, kQrsOnset);
    EXPECT_EQ(w.IsolineRefLevel, 0);
}

// No window left of the QRS onset, or a window's left end on the isoline
// reference (no distance to fit the line over): point 1 stays and the line
// and the heights are left as they are.
TEST_F(POnsetRefitTest, NoRefitWithoutAWindowOrADistance) {
    for (const int window_left : {kQrsOnset, kQrsOnset - 1}) {
        SCOPED_TRACE(window_left);
        SetUp();
        CycleDelineationWork& w = WA().cycle_work;
        w.WindowLeft = window_left;
        w.IsolineAngle = 1.5f;
        Walk(0);
        ChooseCandidateByAngle(3, 1);
        EXPECT_EQ(P(1), 150);
        EXPECT_EQ(w.IsolineRefPos, kQrsOnset - 1);
        EXPECT_EQ(w.IsolineAngle, 1.5f);
        for (int n = 1; n <= 6; ++n) EXPECT_EQ(Amp(n), 99) << n;
    }
}

// Without point 2, points 3 and 4 no more than 1 unit above the onset make
// no P wave: the onset is withdrawn more than 10 samples left of the
// expected onset, or when both stay more than 2 units below it.
TEST_F(POnsetRefitTest, OnsetWithdrawnWithoutAWaveAboveIt) {
    struct Case {
        const char* name;
        int onset_level, apex_level;
        int expected1;
        bool kept;
    };
    const Case cases[] = {
        {"no expected onset", 5, 6, 0, true},
        {"11 left of the expected onset", 5, 6, 161, false},
        {"10 left of the expected onset", 5, 6, 160, true},
        {"apex 1 unit higher, far from it", 5, 7, 170, true},
        {"apex more than 2 below", 10, 7, 0, false},
        {"apex 2 below", 9, 7, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Draw({{1, 0}, {140, 0}, {150, c.onset_level}, {165, c.apex_level}, {180, 0}, {kLength, 0}});
        WA().cycle_work.ExpectedPoint1 = c.expected1;
        Walk(c.onset_level);
        ChooseCandidateByAngle(3, 1);
        EXPECT_EQ(Amp(1), c.onset_level);
        EXPECT_EQ(P(1), c.kept ? 150 : 0);
    }
}

}  // namespace
