// The QRS-onset and QRS-end sides on small one-lead signals drawn as broken
// lines (every sample valued, isoline level at 0), through the vertex walks
// as the lead delineation runs them, and on hand-built candidate lists for
// the exits of the walks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "analysis/delineation/cycle_points.h"
#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "support/polyline.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kLength = 400;

class QrsStagesTest : public ProcessStateTest {
protected:
    // Lead 1 of both signals drawn as straight lines through the corners,
    // level before the first and after the last; the cycle's complex and
    // window set around it with a level isoline at 0.
    void Draw(const std::vector<std::pair<int, int>>& corners) {
        WorkArea& wa = WA();
        wa.time.SampleCount = kLength;
        wa.time.AveragedCycleStart = 2500;
        wa.time.AveragedCycleEnd = 2700;
        auto& d = wa.delin.DelineationSignal[1];
        auto& a = wa.sig.AnalysisSignal[1];
        for (int x = 1; x <= kLength + 200; ++x) {
            const int16_t v = PolylineValue(corners, x);
            d[x] = a[x] = x <= kLength ? v : kNoSample;
        }
        wa.delin.DelineationHasValue[1] = 1;
    }
    void Complex(int onset, int peak, int right_foot, int end, int anchor, int expected_end) {
        WorkArea& wa = WA();
        wa.lead_complexes.LeadQrsOnset[1][1] = onset;
        wa.lead_complexes.LeadMainPeak[1][1] = peak;
        wa.lead_complexes.LeadPeakLeftFoot[1][1] = onset;
        wa.lead_complexes.LeadPeakRightFoot[1][1] = right_foot;
        wa.lead_complexes.LeadQrsEnd[1][1] = end;
        CycleDelineationWork& w = wa.cycle_work;
        w.WindowLeft = 40;
        w.WindowRight = 300;
        w.IsolineRefPos = onset - 1;
        w.IsolineRefLevel = 0;
        w.IsolineSlope = 0.0f;
        w.IsolineAngle = 0.0f;
        w.CycleAnchor = anchor;
        w.ExpectedPoint13 = expected_end;
        wa.beatresults.HeartRate = 75;
        wa.cycles.MeanRrInterval = 200;
        wa.delineation_control.DelineationRound = 1;
    }
    // Both sides with their walks, as the lead delineation runs them.
    void RunSides(int16_t lead = 1) {
        int16_t cursor = 0;
        FindVertexCandidates(lead, 1, -1);
        ASSERT_EQ(Flag(lead), 0) << "leftward walk";
        DelineateQrsOnsetSide(cursor, lead, 1);
        ASSERT_EQ(Flag(lead), 0) << "onset side " << Dump();
        FindVertexCandidates(lead, 1, +1);
        ASSERT_EQ(Flag(lead), 0) << "rightward walk";
        DelineateQrsEndSide(cursor, lead, 1);
        ASSERT_EQ(Flag(lead), 0) << "end side " << Dump();
    }
    // A hand-built candidate list of the current walk: position, chord angle,
    // chord length and height of each candidate from 1.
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
    void SetPoints(const std::vector<std::pair<int, int>>& points) {
        for (const auto& [k, x] : points) WA().cycle_work.CyclePoints[k] = x;
    }
    uint8_t Flag(int16_t lead = 1) const { return WA().points.DelineationFailed[lead][1]; }
    int32_t P(int k) const { return WA().cycle_work.CyclePoints[k]; }
    int16_t Code(int k) const { return WA().cycle_work.CycleShapeCodes[k]; }
    std::string Dump() const {
        const VertexCandidates& v = WA().vertex;
        std::string t;
        for (int k = 1; k <= v.VertexCount; ++k)
            t += "[" + std::to_string(k) + ": pos " + std::to_string(v.VertexPosition[k]) + " ext " +
                 std::to_string(v.VertexExtremum[k]) + " len " + std::to_string(v.VertexSegmentLength[k]) + " ang " +
                 std::to_string(v.VertexSegmentAngle[k]) + " h " + std::to_string(v.VertexHeight[k]) + "] ";
        t += " points:";
        for (int k = 6; k <= 13; ++k) t += " " + std::to_string(P(k));
        return t;
    }
};

}  // namespace

// r at 110 (80), S at 118 (-40), R' at 126 (60), QRS end at 136, a level
// ST segment and a T wave from 170 to 240 (apex 200, 150).
TEST_F(QrsStagesTest, RsrPrimeGivesTheTroughAndTheLaterPeak) {
    Draw({{100, 0}, {110, 80}, {118, -40}, {126, 60}, {136, 0}, {170, 0}, {200, 150}, {240, 0}});
    Complex(100, 110, 118, 136, 100, 140);
    RunSides();
    EXPECT_EQ(P(9), 110) << Dump();
    EXPECT_EQ(P(10), 118);
    EXPECT_EQ(P(11), 126);
    EXPECT_EQ(P(12), 0);
    EXPECT_EQ(P(13), 136);
    EXPECT_EQ(P(6), 100);
    EXPECT_EQ(Code(3), 5);
    // No S wave follows the last peak.
    EXPECT_EQ(Code(4), 1);

    // The same complex without the R': an S trough and its end.
    ResetProcessState();
    Draw({{100, 0}, {110, 80}, {118, -40}, {126, 0}, {170, 0}, {200, 150}, {240, 0}});
    Complex(100, 110, 118, 126, 100, 140);
    RunSides();
    EXPECT_EQ(P(12), 118) << Dump();
    EXPECT_EQ(P(10), 0);
    EXPECT_EQ(P(11), 0);
    EXPECT_EQ(Code(4), 3);
}

// Exits of the onset side on hand-built leftward candidates.
TEST_F(QrsStagesTest, OnsetSideExits) {
    struct Case {
        const char* name;
        int count;      // candidates, each falling steeply leftwards
        int window_left;
        bool gap_after_window_left;
        int failed;
        int cursor;
        int onset;      // point 6 when the walk does not fail
    };
    const std::vector<Case> cases = {
        // The first candidate tried is candidate 2.
        {"a single candidate", 1, 40, false, 1, 2, 0},
        // The descent may not pass candidate 20.
        {"a descent past candidate 20", 25, 40, false, 1, 21, 0},
        // The limit is tested first: 20 candidates run out at candidate 21,
        // which fails; 19 run out at candidate 20, which does not.
        {"a descent of 20 candidates", 20, 40, false, 1, 21, 0},
        {"a descent of 19 candidates", 19, 40, false, 0, 20, 41},
        // Running out inside the descent is no failure: the onset goes to the
        // valued sample nearest WindowLeft + 1.
        {"candidates running out in the descent", 4, 40, false, 0, 5, 41},
        {"... with WindowLeft + 1 missing", 4, 40, true, 0, 5, 40},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Draw({{1, 0}, {400, 0}});
        if (k.gap_after_window_left) WA().delin.DelineationSignal[1][k.window_left + 1] = kNoSample;
        Complex(100, 110, 118, 126, 100, 140);
        WA().cycle_work.WindowLeft = k.window_left;
        std::vector<Cand> list;
        for (int i = 1; i <= k.count; ++i) list.push_back({112 - 2 * i, -40, 2, 80 - 3 * i});
        Candidates(list);
        int16_t cursor = 0;
        DelineateQrsOnsetSide(cursor, 1, 1);
        EXPECT_EQ(Flag(), k.failed);
        EXPECT_EQ(cursor, k.cursor);
        if (k.failed == 0) {
            EXPECT_EQ(P(6), k.onset);
            EXPECT_EQ(Code(3), 2);
            EXPECT_EQ(P(9), 108);
        }
    }
}

// Exits of the end side on hand-built rightward candidates.
TEST_F(QrsStagesTest, EndSideExits) {
    struct Case {
        const char* name;
        std::vector<Cand> list;
        int failed;
        int cursor;
    };
    const std::vector<Case> cases = {
        // The first candidate examined is candidate 3: with two, the walk
        // fails at once.
        {"two candidates", {{100, 60, 10, 0}, {110, -60, 8, 80}}, 1, 3},
        // After the S trough the walk fails on reaching the last candidate,
        // one candidate before the walk to the trough would.
        {"a trough then the last candidate",
         {{100, 60, 10, 0}, {110, -60, 8, 80}, {118, 60, 8, -40}, {126, -60, 10, 0}},
         1,
         4},
        {"a trough, a further candidate, then the end",
         {{100, 60, 10, 0}, {110, -60, 8, 80}, {118, 60, 8, -40}, {126, 0, 44, 0}, {170, 0, 30, 0}},
         0,
         4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Draw({{100, 0}, {110, 80}, {118, -40}, {126, 0}});
        Complex(100, 110, 118, 126, 100, 140);
        SetPoints({{6, 100}, {8, 100}, {9, 110}});
        Candidates(k.list);
        int16_t cursor = 0;
        DelineateQrsEndSide(cursor, 1, 1);
        EXPECT_EQ(Flag(), k.failed);
        EXPECT_EQ(cursor, k.cursor);
        if (k.failed == 0) {
            EXPECT_EQ(P(12), 118);
            EXPECT_EQ(P(13), 126);
            EXPECT_EQ(Code(4), 3);
        }
    }
}

// A small peak right after the main peak, past a shallow dip: under 4
// samples after point 9 it is a notch that only clears point 12; from 4
// samples on it is a second peak (points 10 and 11, shape code 3 = 5).
TEST_F(QrsStagesTest, PeakAfterTheSTroughNotchOrSecondPeak) {
    struct Case {
        int dip, peak;  // positions of the dip (60) and the small peak (68)
        int p10, p11, code3, code6;
    };
    for (const Case& k : std::vector<Case>{{111, 113, 0, 0, 0, 6}, {112, 114, 112, 114, 5, 0}}) {
        SCOPED_TRACE("small peak at " + std::to_string(k.peak));
        ResetProcessState();
        Draw({{100, 0}, {110, 80}, {k.dip, 60}, {k.peak, 68}, {120, -30}, {130, 0}});
        Complex(100, 110, 120, 130, 100, 140);
        SetPoints({{6, 100}, {8, 100}, {9, 110}});
        Candidates({{100, 60, 10, 0},
                    {110, -80, k.dip - 110, 80},
                    {k.dip, 60, k.peak - k.dip, 60},
                    {k.peak, -60, 120 - k.peak, 68},
                    {120, 60, 10, -30},
                    {130, 0, 40, 0},
                    {170, 0, 100, 0}});
        int16_t cursor = 0;
        DelineateQrsEndSide(cursor, 1, 1);
        ASSERT_EQ(Flag(), 0);
        EXPECT_EQ(P(10), k.p10);
        EXPECT_EQ(P(11), k.p11);
        // The later, deeper trough is the S wave in both readings.
        EXPECT_EQ(P(12), 120);
        EXPECT_EQ(P(13), 130);
        EXPECT_EQ(Code(3), k.code3);
        EXPECT_EQ(Code(6), k.code6);
    }
}

// A complex 12 samples wide where 40 are expected, 25 units high, whose
// onset lies 20 samples after the anchor: the onset goes back to the
// anchor, point 8 is cleared, and P-wave points from the new onset - 10 on
// are withdrawn with the P height of field 2.  At 31 units it stays.
TEST_F(QrsStagesTest, NarrowComplexTakesTheAnchorAsItsOnset) {
    for (const int height : {25, 31}) {
        SCOPED_TRACE("height " + std::to_string(height));
        ResetProcessState();
        Draw({{100, 0}, {105, height}, {112, 0}});
        Complex(100, 105, 112, 112, 80, 120);
        SetPoints({{1, 60}, {2, 65}, {3, 72}, {4, 75}, {5, 85}, {6, 100}, {8, 100}, {9, 105}});
        WA().cycle_work.CycleParams[2] = 3.0f;
        Candidates({{100, 70, 5, 0}, {105, -60, 7, height}, {112, 0, 60, 0}, {172, 0, 100, 0}});
        int16_t cursor = 0;
        DelineateQrsEndSide(cursor, 1, 1);
        ASSERT_EQ(Flag(), 0);
        EXPECT_EQ(P(13), 112);
        const CycleDelineationWork& w = WA().cycle_work;
        if (height == 25) {
            EXPECT_EQ(P(6), 80);
            EXPECT_EQ(P(8), 0);
            EXPECT_EQ(w.IsolineRefPos, 80);
            EXPECT_EQ(P(1), 60);
            EXPECT_EQ(P(2), 65);
            EXPECT_EQ(P(3), 0);
            EXPECT_EQ(P(4), 0);
            EXPECT_EQ(P(5), 0);
            EXPECT_EQ(w.CycleParams[2], 0.0f);
        } else {
            EXPECT_EQ(P(6), 100);
            EXPECT_EQ(P(8), 100);
            EXPECT_EQ(w.IsolineRefPos, 100);
            EXPECT_EQ(P(3), 72);
            EXPECT_EQ(P(5), 85);
            EXPECT_EQ(w.CycleParams[2], 3.0f);
        }
    }
}

// A trough 40 units below the onset before the main peak: with a
// pacemaker it is the trace of a pacing spike, not a Q wave; without one it
// stays point 7.
TEST_F(QrsStagesTest, DeepQTroughIsAPacingSpikeOnlyWithAPacemaker) {
    for (const bool pacemaker : {true, false}) {
        SCOPED_TRACE(pacemaker ? "pacemaker" : "no pacemaker");
        ResetProcessState();
        Draw({{100, 0}, {104, -40}, {115, 100}, {130, 0}});
        Complex(100, 115, 130, 130, 100, 140);
        WA().run.PacemakerMode = pacemaker ? 1 : 0;
        SetPoints({{6, 100}, {7, 104}, {9, 115}});
        Candidates({{104, 80, 11, -40}, {115, -70, 15, 100}, {130, 0, 40, 0}, {170, 0, 100, 0}});
        int16_t cursor = 0;
        DelineateQrsEndSide(cursor, 1, 1);
        ASSERT_EQ(Flag(), 0);
        EXPECT_EQ(P(13), 130);
        EXPECT_EQ(P(9), 115);
        EXPECT_EQ(P(7), pacemaker ? 0 : 104);
        EXPECT_EQ(WA().cycle_work.PacingSpikeFlag, pacemaker ? 2 : 0);
    }
}

// A main peak of full scale over an isoline of the other sign stands more
// than 32767 units above it: its height is kept as it is.
TEST_F(QrsStagesTest, FullScalePeakHeightIsKept) {
    Draw({{1, 0}, {400, 0}});
    Complex(100, 110, 118, 126, 100, 140);
    Candidates({{112, -80, 2, 0}, {110, -40, 4, 40000}, {106, -40, 4, 20000}});
    int16_t cursor = 0;
    EXPECT_NO_THROW(DelineateQrsOnsetSide(cursor, 1, 1));
    EXPECT_EQ(Flag(), 0);
    EXPECT_EQ(WA().stage_values.CyclePointAmplitudes[9], 40000);
}

// The sum of a candidate's whole-degree angle and the isoline angle is
// formed in extended precision before it is compared with 6: 7 + the
// single just above -1 is 6.00000006 (single: 6), 7 + the single just below
// -1 is 5.99999988 (single: 6).  Leftward candidates: the right foot, the
// main peak at 110 with a steep descent, candidate 3 at 104 with angle 7,
// then level candidates.
TEST_F(QrsStagesTest, AngleAgainstTheIsolineAngleInExtendedPrecision) {
    const float just_above_minus_one = std::nextafter(-1.0f, 0.0f);
    const float just_below_minus_one = std::nextafter(-1.0f, -2.0f);

    // The descent reaches the isoline at candidate 3 (height -3): a steep
    // start (angle above 6 with the isoline angle) moves the onset before
    // the candidate, where the signal turns.
    struct SteepCase {
        const char* name;
        float isoline_angle;
        int onset, q;  // points 6 and 7
    };
    for (const SteepCase& k : {SteepCase{"level isoline", 0.0f, 103, 104},
                               SteepCase{"isoline angle just above -1", just_above_minus_one, 103, 104},
                               SteepCase{"isoline angle -1", -1.0f, 104, 0}}) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Draw({{98, 0}, {104, -6}, {110, 80}, {118, -40}, {126, 0}});
        Complex(100, 110, 118, 126, 100, 140);
        WA().cycle_work.IsolineAngle = k.isoline_angle;
        Candidates({{118, 0, 8, -40}, {110, -40, 6, 80}, {104, 7, 6, -3}, {60, 0, 40, 0}});
        int16_t cursor = 0;
        DelineateQrsOnsetSide(cursor, 1, 1);
        ASSERT_EQ(Flag(), 0) << Dump();
        EXPECT_EQ(P(8), 104);
        EXPECT_EQ(P(6), k.onset) << Dump();
        EXPECT_EQ(P(7), k.q);
        EXPECT_EQ(WA().cycle_work.OnsetBeforeCandidate[1], k.q > 0 ? 1 : 0);
    }

    // Candidate 3 at 104 (height 10) with the next one 2 samples before the
    // anchor: an angle below 6 with the isoline angle ends the descent there
    // (otherwise the walk goes on to a Q trough further left).
    ResetProcessState();
    Draw({{98, 0}, {104, -6}, {110, 80}, {118, -40}, {126, 0}});
    Complex(100, 110, 118, 126, 100, 140);
    WA().cycle_work.IsolineAngle = just_below_minus_one;
    Candidates({{118, 0, 8, -40}, {110, -40, 6, 80}, {104, 7, 6, 10}, {98, -35, 4, 5}, {94, 0, 40, 0}});
    int16_t cursor = 0;
    DelineateQrsOnsetSide(cursor, 1, 1);
    ASSERT_EQ(Flag(), 0) << Dump();
    EXPECT_EQ(P(8), 104) << Dump();
    EXPECT_EQ(P(6), 104);
}
