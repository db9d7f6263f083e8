// The T-wave search on one-lead signals drawn as broken lines (every sample
// valued, isoline at 0, both the delineation and the analysis signal the
// same drawing), with the ST-T points and their levels set by hand as the
// ST-T stage would leave them: the choice between two close T apexes, the
// two-part T wave read from its second part, the short ST segment sloping
// away from the T wave, the sharp wave after the T apex and the second wave
// on the falling limb, and the P wave on the ST segment at a fast rate.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/delineation/st_t_stage.h"
#include "analysis/work_area.h"
#include "support/polyline.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {


class TWaveSearchTest : public OneCycleRecordTest {
protected:
    void SetUp() override {
        OneCycleRecordTest::SetUp();
        WorkArea& wa = WA();
        wa.cycles.MeanRrInterval = 200;
        wa.beatresults.HeartRate = 75;
        wa.cycle_work.IsolineRefPos = 99;
        wa.cycle_work.WindowRight = 300;
    }
    void Draw(const std::vector<std::pair<int, int>>& corners) {
        WorkArea& wa = WA();
        for (int x = 1; x <= kLength; ++x)
            wa.delin.DelineationSignal[1][x] = wa.sig.AnalysisSignal[1][x] = PolylineValue(corners, x);
        wa.delin.DelineationHasValue[1] = 1;
    }
    // Points 13 and 16 to 20 with the levels of 16 and 17, and the T-wave
    // polarity.
    struct TPoints {
        int p13, p16, p17, p18, p20;
        int l16, l17;
        int wp;
    };
    void Set(const TPoints& t) {
        WorkArea& wa = WA();
        auto& p = wa.cycle_work.CyclePoints;
        p[13] = t.p13;
        p[16] = t.p16;
        p[17] = t.p17;
        p[18] = t.p18;
        p[20] = t.p20;
        wa.stage_values.CyclePointAmplitudes[16] = t.l16;
        wa.stage_values.CyclePointAmplitudes[17] = t.l17;
        wa.scratch.WavePolarity = static_cast<int16_t>(t.wp);
    }
    void Run() {
        StTCycle c(1, 1, 1);
        FindTWave(c);
    }
    int32_t P(int k) const { return WA().cycle_work.CyclePoints[k]; }
    int32_t L(int k) const { return WA().stage_values.CyclePointAmplitudes[k]; }
    int32_t HumpPos() const { return WA().cycle_work.CycleTHumpPosition; }
    int32_t HumpEnd() const { return WA().cycle_work.CycleTHumpEnd; }
    int16_t HumpHeight() const { return WA().cycle_work.CycleTHumpHeight; }
    int16_t Wp() const { return WA().scratch.WavePolarity; }
};

}  // namespace

// Two T apexes at most 10 samples apart: the one of smaller magnitude is the
// hump, point 17 on equal magnitudes.  The rule also applies with point 17
// unset (level 0) or before point 16, and then writes a hump at point 17's
// position.  The lead is flat, so that no later rule finds a hump of its own.
TEST_F(TWaveSearchTest, TheSmallerOfTwoCloseApexesIsTheHump) {
    struct Case {
        const char* name;
        int p16, p17, l16, l17;
        int hump, height;
    };
    const Case cases[] = {
        {"lower first apex", 200, 208, 20, 30, 200, 20},
        {"lower second apex", 200, 208, 30, 20, 208, 20},
        {"equal apexes", 200, 208, 25, 25, 208, 25},
        {"magnitudes compared", 200, 208, -20, 30, 200, 20},
        {"10 samples apart", 200, 210, 30, 20, 210, 20},
        {"11 samples apart", 200, 211, 30, 20, 0, 0},
        {"point 17 before point 16", 200, 195, 30, 20, 195, 20},
        {"point 17 unset", 200, 0, 30, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        Draw({{1, 0}, {kLength, 0}});
        Set({150, k.p16, k.p17, 240, 250, k.l16, k.l17, 1});
        // A hump left from before the search: the rule overwrites it.
        WA().cycle_work.CycleTHumpPosition = 123;
        WA().cycle_work.CycleTHumpHeight = 7;
        Run();
        const bool applies = k.p17 - k.p16 <= 10;
        EXPECT_EQ(HumpPos(), applies ? k.hump : 123);
        EXPECT_EQ(HumpHeight(), applies ? k.height : 7);
    }
}

// A small upright forerunner rising straight out of the QRS end and bending
// over before a deep inverted wave: with the second apex the deeper and the
// forerunner close enough to the QRS end for the slope of its upper part,
// the T wave is read from its second part (point 14 takes the forerunner's
// apex, point 16 the second apex, point 17 is cleared and the polarity
// turns); otherwise point 14 stays on the forerunner's upper part.  The limb
// starts at the QRS end, so point 15 stays unset.
TEST_F(TWaveSearchTest, ASmallForerunnerMakesATwoPartTWave) {
    struct Case {
        const char* name;
        int span;       // point 16 after the QRS end (point 13 at 150)
        int trough;     // depth of the second, inverted wave at 205
        bool two_part;
        int p14;        // point 14 when the T wave stays as it is
    };
    // The forerunner rises 3 units a sample to 36 at 162, then 1 a sample
    // to its apex: the chord read for the slope (5 samples from 3/4 of the
    // way to the apex, less 5) is 26.6 degrees.
    const Case cases[] = {
        {"25 samples, deeper second wave", 25, -80, true, 0},
        {"26 samples", 26, -80, false, 165},
        {"second wave not the deeper", 25, -45, false, 164},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        const int p16 = 150 + k.span, apex = 36 + (p16 - 162);
        Draw({{150, 0}, {162, 36}, {p16, apex}, {205, k.trough}, {245, 0}});
        Set({150, p16, 205, 240, 250, apex, k.trough, 1});
        Run();
        EXPECT_EQ(P(15), 0);
        if (k.two_part) {
            EXPECT_EQ(P(14), p16);
            EXPECT_EQ(L(14), apex);
            EXPECT_EQ(P(16), 205);
            EXPECT_EQ(L(16), k.trough);
            EXPECT_EQ(P(17), 0);
            EXPECT_EQ(L(17), 0);
            EXPECT_EQ(Wp(), -1);
        } else {
            EXPECT_EQ(P(14), k.p14);
            EXPECT_EQ(P(16), p16);
            EXPECT_EQ(P(17), 205);
            EXPECT_EQ(Wp(), 1);
        }
    }
}

// A short ST segment dipping below the QRS-end level before an upright T
// wave: the T onset found at the bend, 14 samples after the QRS end, becomes
// point 14, and point 15 moves right to the first sample back at or above
// the QRS-end level, but never past 10 samples before the T apex.
TEST_F(TWaveSearchTest, AShortStSegmentSlopingAwayMovesTheTOnset) {
    struct Case {
        const char* name;
        int j_level;  // level at the QRS end (point 13 at 150)
        int p15;
    };
    // The limb rises from -30 at 162 to 60 at 199, 2.43 units a sample: it
    // is back at 0 at sample 175, and at 40 only past 189 = P16 - 10.
    const Case cases[] = {
        {"QRS end on the isoline", 0, 175},
        {"QRS end high", 40, 189},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        Draw({{145, 0}, {150, k.j_level}, {162, -30}, {199, 60}, {240, 0}});
        Set({150, 199, 0, 240, 250, 60, 0, 1});
        Run();
        EXPECT_EQ(P(14), 164);
        EXPECT_EQ(P(15), k.p15);
        EXPECT_EQ(P(16), 199);
    }
}

// A sharp small wave just after the end of the T wave, 5 samples after a
// flat stretch: taken as the hump whether it is a peak or a trough and
// whatever the polarity of the T wave, with its left foot as the hump's
// left end and its height signed by its direction.
TEST_F(TWaveSearchTest, ASharpWaveAfterTheTWaveIsTheHumpEitherWay) {
    for (const int t_sign : {1, -1})
        for (const int wave : {10, -10}) {
            SCOPED_TRACE("T " + std::to_string(t_sign) + ", wave " + std::to_string(wave));
            SetUp();
            Draw({{150, 0}, {200, 60 * t_sign}, {240, 0}, {246, 0}, {251, wave}, {256, 0}});
            Set({150, 200, 0, 250, 290, 60 * t_sign, 0, t_sign});
            Run();
            EXPECT_EQ(HumpPos(), 251);
            EXPECT_EQ(HumpEnd(), 246);
            EXPECT_EQ(HumpHeight(), wave);
        }
}

// A second wave on the falling limb of an upright T wave (apex 60 at 200,
// limb broken at 215, second apex 40 at 222) is the hump, and clears point
// 17 within 20 samples of the break.  A sharp trough after the T wave, taken
// first as the hump, ends the search: the falling limb is not walked and
// point 17 stays.
TEST_F(TWaveSearchTest, ASharpWaveAfterTheTWaveEndsTheSearch) {
    struct Case {
        const char* name;
        bool sharp_trough;
        int hump, end, p17;
    };
    const Case cases[] = {
        {"falling limb only", false, 222, 215, 0},
        {"with a sharp trough after the T wave", true, 251, 246, 235},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        std::vector<std::pair<int, int>> corners{{150, 0}, {200, 60}, {215, 30}, {222, 40}, {240, 0}};
        if (k.sharp_trough) corners.insert(corners.end(), {{246, 0}, {251, -10}, {256, 0}});
        Draw(corners);
        Set({150, 200, 235, 250, 290, 60, 5, 1});
        Run();
        EXPECT_EQ(HumpPos(), k.hump);
        EXPECT_EQ(HumpEnd(), k.end);
        EXPECT_EQ(P(17), k.p17);
    }
}

// A small wave on the ST segment half a mean RR (200 samples) after the P
// apex (point 4 at 65): at a rate over 110 per minute it is the hump, unless
// an earlier rule has recorded a hump of height 5 or more (here the close
// apexes 16 and 17, the smaller of them 4 or 5 units high).
TEST_F(TWaveSearchTest, APWaveOnTheStSegmentAtAFastRate) {
    struct Case {
        int rate, p17, l17;
        int hump, height;
    };
    const Case cases[] = {
        {110, 0, 0, 0, 0},
        {111, 0, 0, 165, 5},
        {111, 245, 4, 165, 5},
        {111, 245, 5, 245, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("rate " + std::to_string(k.rate) + ", point 17 at " + std::to_string(k.p17) + " level " +
                     std::to_string(k.l17));
        SetUp();
        WA().beatresults.HeartRate = static_cast<int16_t>(k.rate);
        Draw({{158, 0}, {165, 5}, {172, 0}, {200, 0}, {240, 60}, {280, 0}});
        Set({150, 240, k.p17, 280, 290, 60, k.l17, 1});
        WA().cycle_work.CyclePoints[4] = 65;
        WA().stage_values.CyclePointAmplitudes[4] = 10;
        Run();
        EXPECT_EQ(P(15), 200);
        EXPECT_EQ(P(14), 165);
        EXPECT_EQ(HumpPos(), k.hump);
        EXPECT_EQ(HumpHeight(), k.height);
    }
}

// A second wave on the falling limb drawn from rail to rail on the
// delineation signal (the analysis signal flat): its height, from the trough
// before it to the apex and down again, is far beyond 16 bits and is held
// at the largest 16-bit height, not failed.
TEST_F(TWaveSearchTest, RailToRailSecondWaveHeightIsHeldAtTheSixteenBitLimit) {
    Draw({{150, 0}, {200, 32767}, {215, -32767}, {222, 32767}, {240, -32767}, {260, 0}});
    for (int x = 1; x <= kLength; ++x) WA().sig.AnalysisSignal[1][x] = 0;
    Set({150, 200, 235, 250, 290, 32767, 5, 1});
    ASSERT_NO_THROW(Run());
    EXPECT_EQ(HumpPos(), 222);
    EXPECT_EQ(HumpHeight(), 32767);
}
