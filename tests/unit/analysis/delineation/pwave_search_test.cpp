// The search for further P-like waves in the RR interval, on one lead drawn
// as broken lines at 50 per minute (RR 300 samples): the previous cycle's
// QRS at 100 and T wave ending at 210, this cycle's P wave from 340 to 370
// (apex 355) and QRS onset at 400.  The vertex candidates come from the
// leftward vertex walk; the P-wave points are set as the P-wave stage
// leaves them for an upright P wave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "analysis/delineation/delineation.h"
#include "analysis/delineation/pwave_steps.h"
#include "analysis/work_area.h"
#include "support/polyline.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kLength = 700;
constexpr int kCycle = 2;
constexpr int kQrsOnset = 400;
constexpr int kPOnset = 340, kPApex = 355, kPEnd = 370;
constexpr int kPrevTEnd = 210;
constexpr int kWindowLeft = 212;

// A triangular wave: apex, half width and height.
struct Hump {
    int apex, half, height;
};

class PWaveSearchTest : public ProcessStateTest {
protected:
    // Draws the lead with a P wave of height p_height and the humps given
    // (left of the P wave), runs the leftward walk of cycle 2 and sets the
    // cycle's P-wave points and the previous cycle's tables.
    void Prepare(int p_height, const std::vector<Hump>& humps, int p_shift = 0) {
        std::vector<std::pair<int, int>> corners{{1, 0},     {100, 0},  {110, 120}, {118, -30}, {126, 0},
                                                 {160, 0},   {185, 35}, {kPrevTEnd, 0}};
        for (const Hump& h : humps) {
            corners.push_back({h.apex - h.half, 0});
            corners.push_back({h.apex, h.height});
            corners.push_back({h.apex + h.half, 0});
        }
        for (const auto& c : std::vector<std::pair<int, int>>{{kPOnset + p_shift, 0},
                                                              {kPApex + p_shift, p_height},
                                                              {kPEnd + p_shift, 0},
                                                              {kQrsOnset, 0},  {410, 120},         {418, -30},
                                                              {426, 0},        {460, 0},           {485, 35},
                                                              {510, 0},        {kLength, 0}})
            corners.push_back(c);
        WorkArea& wa = WA();
        wa.time.SampleCount = kLength;
        for (int x = 1; x <= kLength; ++x)
            wa.delin.DelineationSignal[1][x] = wa.sig.AnalysisSignal[1][x] = PolylineValue(corners, x);
        wa.delin.DelineationHasValue[1] = 1;
        wa.layout.ChannelsPerGroup = 12;
        wa.lead_complexes.LeadQrsOnset[1][kCycle] = kQrsOnset;
        wa.lead_complexes.LeadMainPeak[1][kCycle] = 410;
        wa.lead_complexes.LeadPeakLeftFoot[1][kCycle] = kQrsOnset;
        wa.lead_complexes.LeadPeakRightFoot[1][kCycle] = 418;
        CycleDelineationWork& w = wa.cycle_work;
        w.WindowLeft = w.SavedWindowLeft = kWindowLeft;
        w.WindowRight = 600;
        w.IsolineRefPos = kQrsOnset - 1;
        w.IsolineRefLevel = 0;
        w.IsolineSlope = 0.0f;
        w.IsolineAngle = 0.0f;
        FindVertexCandidates(1, kCycle, -1);
        ASSERT_EQ(wa.points.DelineationFailed[1][kCycle], 0);
        // The P wave as the P-wave stage leaves it.
        w.CyclePoints[1] = kPOnset + p_shift;
        w.CyclePoints[4] = kPApex + p_shift;
        w.CyclePoints[5] = kPEnd + p_shift;
        w.CyclePoints[6] = kQrsOnset;
        wa.scratch.WavePolarity = 1;
        w.CycleParams[1] = w.CycleParams[3] = static_cast<float>(p_height);
        // The previous cycle: delineated, an upright T wave of 0.35 mm
        // ending at 210, RR 300 samples.
        wa.twave.TEnd[1][kCycle - 1] = kPrevTEnd;
        wa.points.LeadCyclePoints[1][kCycle - 1][18] = kPrevTEnd;
        wa.points.LeadCyclePoints[1][kCycle - 1][20] = kWindowLeft;
        wa.points.CycleMeasures[1][kCycle - 1][13] = 3.5f;
        wa.beatpass.CycleRrIntervals[1][kCycle - 1] = 300;
        wa.cycles.MeanRrInterval = 300;
    }
    static std::string Dump() {
        const VertexCandidates& v = WA().vertex;
        std::string t;
        for (int k = 1; k <= v.VertexCount; ++k)
            t += "[" + std::to_string(k) + ": " + std::to_string(v.VertexPosition[k]) + " ext " +
                 std::to_string(v.VertexExtremum[k]) + " iso " + std::to_string(v.VertexIsolinePoint[k]) + " len " +
                 std::to_string(v.VertexSegmentLength[k]) + " ang " + std::to_string(v.VertexSegmentAngle[k]) + "] ";
        return t;
    }
    static int32_t P(int n) { return WA().cycle_work.CyclePoints[n]; }
    static int16_t ShapeCode() { return WA().cycle_work.CycleShapeCodes[9]; }
};

// A second P-like wave 80 samples before the P wave is an extra wave of the
// cycle; 50 samples before, the two waves give shape code 5 with their mean
// height.  Neither moves the P wave.
TEST_F(PWaveSearchTest, SecondWaveBeforeThePWave) {
    Prepare(15, {{kPApex - 80, 13, 15}});
    FindPWaves(1, 1, kCycle);
    const CycleDelineationWork& w = WA().cycle_work;
    EXPECT_NEAR(w.ExtraWavePos, kPApex - 80, 3) << Dump();
    EXPECT_EQ(w.ExtraWaveAmp, 15);
    EXPECT_EQ(ShapeCode(), 1);
    EXPECT_EQ(w.PSearchResult, 0.0f);
    EXPECT_EQ(P(4), kPApex);
    EXPECT_EQ(P(1), kPOnset);

    ResetProcessState();
    Prepare(15, {{kPApex - 50, 13, 15}});
    FindPWaves(1, 1, kCycle);
    EXPECT_EQ(ShapeCode(), 5) << Dump();
    EXPECT_EQ(w.PSearchResult, 15.0f);
    EXPECT_EQ(w.ExtraWavePos, 0);
    EXPECT_EQ(P(4), kPApex);

    // A P apex 35 samples before the QRS onset (the search starts left of
    // the P wave, not at the QRS onset): 90 samples to the second wave.
    ResetProcessState();
    Prepare(15, {{kPApex - 80, 13, 15}}, 10);
    FindPWaves(1, 1, kCycle);
    EXPECT_NEAR(w.ExtraWavePos, kPApex - 80, 3) << Dump();
    EXPECT_EQ(ShapeCode(), 1);
    EXPECT_EQ(P(4), kPApex + 10);
}

// Several waves in the RR interval: the shape code from their mean height
// and how even they are; a single P-like wave (the second too small) gives
// nothing.
TEST_F(PWaveSearchTest, ShapeCodeOfSeveralWaves) {
    struct Case {
        const char* name;
        int p_height, height2, height3;
        int code;
        float result;
    };
    const Case cases[] = {
        {"even and tall", 20, 20, 20, 5, 20.0f},
        {"even, medium", 10, 10, 10, 3, 10.0f},
        {"small", 6, 6, 6, 2, 6.0f},
        {"uneven", 7, 20, 20, 4, 47.0f / 3.0f},
        {"one wave", 15, 2, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        std::vector<Hump> humps{{kPApex - 45, 15, c.height2}};
        if (c.height3 > 0) humps.insert(humps.begin(), {kPApex - 90, 15, c.height3});
        Prepare(c.p_height, humps);
        FindPWaves(1, 1, kCycle);
        EXPECT_EQ(ShapeCode(), c.code) << Dump();
        EXPECT_FLOAT_EQ(WA().cycle_work.PSearchResult, c.result);
        EXPECT_EQ(WA().cycle_work.ExtraWavePos, 0);
        EXPECT_EQ(P(4), kPApex);
    }
}

// A small delineated P wave (3 units) gives way to a clearer wave further
// left: points 1 to 5 and the P measures move to it.
TEST_F(PWaveSearchTest, ClearerWaveReplacesASmallPWave) {
    Prepare(3, {{kPApex - 80, 13, 15}});
    FindPWaves(1, 1, kCycle);
    const CycleDelineationWork& w = WA().cycle_work;
    EXPECT_EQ(P(4), kPApex - 80) << Dump();
    EXPECT_EQ(P(1), kPApex - 93);
    EXPECT_EQ(P(2), 0);
    EXPECT_EQ(P(3), 0);
    EXPECT_EQ(P(5), 0);
    EXPECT_EQ(WA().scratch.WavePolarity, 1);
    EXPECT_EQ(w.CycleParams[1], 15.0f);
    EXPECT_EQ(w.CycleParams[2], 0.0f);
    EXPECT_EQ(w.CycleParams[3], 15.0f);
    EXPECT_EQ(w.CycleParams[24], 26.0f);
    EXPECT_EQ(w.CycleParams[25], static_cast<float>(kQrsOnset - (kPApex - 93)));
    EXPECT_EQ(ShapeCode(), 0);
}

// A P wave of 6 units that stays beside a wave more than three times as
// high (19 units) 80 samples further left: the P wave moves to that wave,
// measured from its onset to its end on the vertex candidates.
TEST_F(PWaveSearchTest, SecondOfTwoWavesReplacesASmallPWave) {
    Prepare(6, {{kPApex - 80, 13, 19}});
    FindPWaves(1, 1, kCycle);
    const CycleDelineationWork& w = WA().cycle_work;
    EXPECT_EQ(P(4), kPApex - 80) << Dump();
    EXPECT_NEAR(P(1), kPApex - 93, 1);
    EXPECT_NEAR(P(5), kPApex - 67, 1);
    EXPECT_EQ(P(2), 0);
    EXPECT_EQ(P(3), 0);
    EXPECT_EQ(w.CycleParams[1], 19.0f);
    EXPECT_EQ(w.CycleParams[2], 0.0f);
    EXPECT_EQ(w.CycleParams[3], 19.0f);
    EXPECT_EQ(w.CycleParams[24], static_cast<float>(P(5) - P(1)));
    EXPECT_EQ(w.CycleParams[25], static_cast<float>(kQrsOnset - P(1)));
    EXPECT_EQ(ShapeCode(), 0);
    EXPECT_EQ(w.ExtraWavePos, 0);
}

// In the first cycle a strongest wave above 35 units that is not the first
// is dropped: the two remaining waves give an extra wave.  In a later cycle
// the three uneven waves give shape code 4.
TEST_F(PWaveSearchTest, FirstCycleDropsATallWave) {
    for (const int cycle : {1, kCycle}) {
        SCOPED_TRACE(cycle);
        ResetProcessState();
        Prepare(15, {{kPApex - 90, 15, 15}, {kPApex - 45, 15, 40}});
        FindPWaves(1, 1, static_cast<int16_t>(cycle));
        if (cycle == 1) {
            EXPECT_NEAR(WA().cycle_work.ExtraWavePos, kPApex - 90, 3) << Dump();
            EXPECT_EQ(ShapeCode(), 1);
        } else {
            EXPECT_EQ(ShapeCode(), 4) << Dump();
            EXPECT_FLOAT_EQ(WA().cycle_work.PSearchResult, 70.0f / 3.0f);
            EXPECT_EQ(WA().cycle_work.ExtraWavePos, 0);
        }
    }
}

// A low, broad wave starting just after the previous cycle's T end belongs
// to that T wave: its height goes to the previous cycle's Point19Level and
// the cycle gets no shape code.
TEST_F(PWaveSearchTest, WaveAfterThePreviousTWave) {
    Prepare(8, {{250, 35, 8}});
    FindPWaves(1, 1, kCycle);
    EXPECT_EQ(WA().points.Point19Level[1][kCycle - 1], 8) << Dump();
    EXPECT_EQ(ShapeCode(), 0);
    EXPECT_EQ(WA().cycle_work.ExtraWavePos, 0);
    EXPECT_EQ(P(4), kPApex);
}

// Cycles that are not searched: the first cycle when its QRS starts within
// the first 100 samples, and a cycle after a failed one whose RR interval
// is shorter than 250 samples and than 1.1 times the mean (1.1 x 200 counts
// as just above 220).
TEST_F(PWaveSearchTest, CyclesNotSearched) {
    struct Case {
        const char* name;
        bool previous_failed;
        int rr;
        bool searched;
    };
    const Case cases[] = {
        {"previous delineated", false, 200, true},
        {"RR 220", true, 220, false},
        {"RR 221", true, 221, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        Prepare(15, {{kPApex - 80, 13, 15}});
        WA().points.DelineationFailed[1][kCycle - 1] = c.previous_failed ? 1 : 0;
        WA().beatpass.CycleRrIntervals[1][kCycle - 1] = static_cast<int16_t>(c.rr);
        WA().cycles.MeanRrInterval = 200;
        FindPWaves(1, 1, kCycle);
        EXPECT_EQ(WA().cycle_work.ExtraWavePos, c.searched ? kPApex - 80 : 0) << Dump();
    }
    // The first cycle reads nothing of a previous one.
    for (const int onset : {kQrsOnset, 99}) {
        SCOPED_TRACE(onset);
        ResetProcessState();
        Prepare(15, {{kPApex - 80, 13, 15}});
        WA().cycle_work.CyclePoints[6] = onset;
        FindPWaves(1, 1, 1);
        EXPECT_EQ(WA().cycle_work.ExtraWavePos, onset == 99 ? 0 : kPApex - 80) << Dump();
    }
}

// Hand-built candidates on which the walk to the end of the left wave runs
// on over steep chords up to the start of the walk: it ends at candidate 2
// (the first candidate left of the QRS), never before candidate 1.  The
// left wave (apex 315, 15 units) is an extra wave whose height, on the
// analysis signal, is taken against the mean level at its onset (300) and
// at candidate 2 (398, 13 units up the P wave).
TEST_F(PWaveSearchTest, EndWalkStopsAtTheSecondCandidate) {
    WorkArea& wa = WA();
    wa.time.SampleCount = kLength;
    const std::vector<std::pair<int, int>> corners{{1, 0},   {300, 0}, {315, 15}, {330, 0}, {385, 0},
                                                   {400, 15}, {415, 0}, {420, 0},  {kLength, 0}};
    for (int x = 1; x <= kLength; ++x)
        wa.delin.DelineationSignal[1][x] = wa.sig.AnalysisSignal[1][x] = PolylineValue(corners, x);
    struct Cand {
        int pos, ang, len;
    };
    const Cand list[] = {{430, 5, 8}, {398, 10, 68}, {330, 27, 15}, {315, -27, 15}, {300, 0, 50}, {250, 0, 0}};
    VertexCandidates& v = wa.vertex;
    v.VertexCount = 6;
    for (int k = 1; k <= 6; ++k) {
        v.VertexPosition[k] = list[k - 1].pos;
        v.VertexSegmentAngle[k] = static_cast<int16_t>(list[k - 1].ang);
        v.VertexSegmentLength[k] = static_cast<int16_t>(list[k - 1].len);
    }
    CycleDelineationWork& w = wa.cycle_work;
    w.SavedWindowLeft = w.WindowLeft = 250;
    w.CyclePoints[1] = 385;
    w.CyclePoints[4] = 400;
    w.CyclePoints[5] = 415;
    w.CyclePoints[6] = 420;
    w.CycleParams[1] = w.CycleParams[3] = 15.0f;
    wa.scratch.WavePolarity = 1;
    wa.layout.ChannelsPerGroup = 12;
    wa.twave.TEnd[1][kCycle - 1] = 240;
    wa.points.LeadCyclePoints[1][kCycle - 1][18] = 240;
    wa.beatpass.CycleRrIntervals[1][kCycle - 1] = 300;
    wa.cycles.MeanRrInterval = 300;
    FindPWaves(1, 1, kCycle);
    EXPECT_EQ(w.ExtraWavePos, 315);
    EXPECT_EQ(w.ExtraWaveAmp, 8);
    EXPECT_EQ(ShapeCode(), 1);
    EXPECT_EQ(P(4), 400);
}

}  // namespace

// A rail-to-rail extra wave on the analysis signal (the delineation signal
// as drawn), 80 samples before the P wave and 44 samples wide (too wide to
// take the P wave's place): its height from the lower rail to the upper
// one, twice the 16-bit range, is held at the largest 16-bit value, not
// failed.
TEST_F(PWaveSearchTest, RailToRailExtraWaveHeightIsHeldAtTheSixteenBitLimit) {
    auto rails = [](int apex, int half) {
        auto& a = WA().sig.AnalysisSignal[1];
        for (int x = apex - half - 8; x <= apex + half + 8; ++x)
            a[x] = static_cast<int16_t>(std::abs(x - apex) <= half / 2 ? 32767 : -32767);
    };
    Prepare(15, {{kPApex - 80, 22, 15}});
    rails(kPApex - 80, 22);
    ASSERT_NO_THROW(FindPWaves(1, 1, kCycle));
    EXPECT_NEAR(WA().cycle_work.ExtraWavePos, kPApex - 80, 3) << Dump();
    EXPECT_EQ(WA().cycle_work.ExtraWaveAmp, 32767);
}

// A wave right after the previous T wave (its end moved to 230, 18 samples
// after the window's left end) that rises gently from the average of its
// ends on the delineation signal's shape, while the analysis signal stands
// at the upper rail at its onset and at the lower rail at its end: taken for
// a wave of that T wave, its height is then measured from its end alone,
// twice the 16-bit range, and held at the largest 16-bit value, not failed.
TEST_F(PWaveSearchTest, RailToRailWaveAfterThePreviousTWaveIsHeldAtTheSixteenBitLimit) {
    Prepare(8, {{247, 15, 12}});
    WorkArea& wa = WA();
    wa.points.LeadCyclePoints[1][kCycle - 1][18] = 230;
    auto& a = wa.sig.AnalysisSignal[1];
    for (int x = 228; x <= 236; ++x) a[x] = 32767;
    for (int x = 243; x <= 251; ++x) a[x] = 10;
    for (int x = 258; x <= 266; ++x) a[x] = -32767;
    ASSERT_NO_THROW(FindPWaves(1, 1, kCycle));
    EXPECT_EQ(wa.points.Point19Level[1][kCycle - 1], 32767) << Dump();
}
