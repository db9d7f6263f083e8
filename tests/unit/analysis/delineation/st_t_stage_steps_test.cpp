// The ST-T stage on small one-lead signals drawn as broken lines (every
// sample valued, isoline at 0) with hand-built candidate lists of the
// rightward walk: where the ST-T search starts, the failure on a steep
// isoline, the tangent T end with its QT check and under broadband noise,
// the labelling of the QRS waves and the QRS measures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "support/polyline.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {


class StTStageTest : public OneCycleRecordTest {
protected:
    void SetUp() override {
        OneCycleRecordTest::SetUp();
        WorkArea& wa = WA();
        wa.cycles.MeanRrInterval = 200;
        wa.beatresults.HeartRate = 75;
        wa.twave.TypicalQt = 100;  // far from the cycle's QT: no QT-based ST start
        CycleDelineationWork& w = wa.cycle_work;
        w.IsolineRefPos = 99;
        w.WindowRight = 300;
    }
    // Lead 1 of both signals through the corners.
    void Draw(const std::vector<std::pair<int, int>>& corners) {
        WorkArea& wa = WA();
        for (int x = 1; x <= kLength; ++x)
            wa.delin.DelineationSignal[1][x] = wa.sig.AnalysisSignal[1][x] = PolylineValue(corners, x);
        wa.delin.DelineationHasValue[1] = 1;
    }
    struct Cand {
        int pos, ang, len, h;
        int refined = 0;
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
            v.VertexIsolinePoint[k] = list[i].refined;
        }
    }
    void SetPoints(const std::vector<std::pair<int, int>>& points) {
        for (const auto& [k, x] : points) WA().cycle_work.CyclePoints[k] = x;
    }
    void Run(int16_t cursor, int16_t cycle = 1) { DelineateStT(cursor, 1, 1, cycle); }
    int32_t P(int k) const { return WA().cycle_work.CyclePoints[k]; }
    float F(int k) const { return WA().cycle_work.CycleParams[k]; }
    int16_t Code(int k) const { return WA().cycle_work.CycleShapeCodes[k]; }
    uint8_t Failed() const { return WA().points.DelineationFailed[1][1]; }
};

// ---------------------------------------------------------------------------
// Where the search for the T wave starts after the QRS end (point 13): 10
// samples after it at a mean RR under 100 samples or a QRS of 40 samples and
// more, else 13 (mean RR under 180) or 17 samples after it.  The only
// candidate stands 12 or 16 samples after the QRS end and becomes the T apex
// when it lies past the start.
TEST_F(StTStageTest, TheSearchForTheTWaveStartsAfterTheQrsEnd) {
    struct Case {
        int mean_rr, qrs, offset;
        bool found;
    };
    const Case cases[] = {
        {99, 39, 12, true},   {100, 39, 12, false}, {100, 39, 16, true},  {179, 39, 16, true},
        {180, 39, 16, false}, {180, 40, 12, true},  {100, 40, 12, true},  {99, 20, 11, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("mean RR " + std::to_string(k.mean_rr) + ", QRS " + std::to_string(k.qrs) + ", offset " +
                     std::to_string(k.offset));
        ResetProcessState();
        SetUp();
        const int onset = 100, end = onset + k.qrs, apex = end + k.offset;
        WA().cycles.MeanRrInterval = static_cast<int16_t>(k.mean_rr);
        Draw({{onset, 0}, {onset + 10, 80}, {end, 0}, {apex, 40}, {apex + 40, 0}});
        Candidates({{onset, 0, k.qrs, 0}, {end, 10, k.offset, 0}, {apex, -20, 40, 40}});
        SetPoints({{6, onset}, {8, onset}, {9, onset + 10}, {13, end}});
        Run(2);
        EXPECT_EQ(Failed(), 0);
        EXPECT_EQ(P(16), k.found ? apex : 0);
    }
}

// A T wave of two halves, upright then inverted, at a short RR: the line from
// the isoline reference (sample 99, level 0) to the next cycle's QRS onset
// at sample 250 must not be steeper than 1.5 units per sample.
TEST_F(StTStageTest, ASteepLineToTheNextQrsOnsetFailsTheLeadCycle) {
    struct Case {
        int next_onset_level;
        bool fails;
    };
    const Case cases[] = {{0, false}, {220, false}, {226, false}, {227, true}, {-227, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE("level " + std::to_string(k.next_onset_level));
        ResetProcessState();
        SetUp();
        WorkArea& wa = WA();
        wa.cycles.CycleCount[1] = 2;
        wa.cycles.MeanRrInterval = 99;
        wa.beatpass.CycleRrIntervals[1][1] = 150;
        wa.points.LeadCyclePoints[1][2][6] = 250;
        wa.cycle_work.WindowRight = 240;
        Draw({{100, 0}, {110, 80}, {130, 0}, {140, 0}, {170, 50}, {200, -30}, {230, 0}, {245, 0},
              {250, k.next_onset_level}, {255, 0}});
        Candidates({{100, 0, 30, 0}, {130, 0, 10, 0}, {140, 40, 30, 0}, {170, -40, 30, 50}, {200, 30, 30, -30},
                    {230, 0, 10, 0}});
        SetPoints({{6, 100}, {8, 100}, {9, 110}, {13, 130}});
        Run(2);
        EXPECT_EQ(Failed(), k.fails ? 1 : 0);
        EXPECT_EQ(P(16), 170);
        if (!k.fails) {
            EXPECT_EQ(P(17), 200);
            EXPECT_EQ(WA().cycle_work.CycleTPolarity, 1);
        }
    }
}

// The final isoline line runs from the reference sample (99) to the end of
// the T region; steeper than 1.5 units per sample fails the lead cycle.
TEST_F(StTStageTest, ASteepIsolineToTheTRegionEndFailsTheLeadCycle) {
    struct Case {
        int level;
        bool fails;
    };
    const Case cases[] = {{150, false}, {-150, false}, {151, true}, {-152, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE("level " + std::to_string(k.level));
        ResetProcessState();
        SetUp();
        // No candidate after the QRS: the T region ends at the window end, 100
        // samples after the reference.
        WA().cycle_work.WindowRight = 199;
        Draw({{100, 0}, {110, 80}, {130, 0}, {160, 0}, {199, k.level}});
        Candidates({{100, 0, 30, 0}, {130, 0, 30, 0}});
        SetPoints({{6, 100}, {8, 100}, {9, 110}, {13, 130}});
        Run(2);
        EXPECT_EQ(Failed(), k.fails ? 1 : 0);
        EXPECT_EQ(P(18), 199);
        EXPECT_EQ(P(20), 199);
    }
}

// ---------------------------------------------------------------------------
// The T end by the tangent method.  QRS onset at 95, end at 125; a
// triangular T wave of 50 units with its apex at 150 falls 2 units per
// sample to the isoline at 175; point 18 is placed at the candidate's
// isoline point.  The tangent at the steepest fall meets the isoline at 175,
// 80 samples after the onset: at a mean RR of 250 samples its corrected QT
// of 0.32 s is under the norm, and point 18 replaces it when its own
// corrected QT lies from 0.36 s up to, not including, 0.44 s (90 to 109
// samples after the onset).
TEST_F(StTStageTest, TangentTEndAndItsQtCheck) {
    struct Case {
        int mean_rr, t_end, qt;
    };
    const Case cases[] = {
        {250, 184, 80}, {250, 185, 90}, {250, 199, 104}, {250, 204, 109}, {250, 205, 80}, {250, 220, 80},
        // At a faster rate the tangent end's own corrected QT is long enough.
        {160, 185, 80},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("mean RR " + std::to_string(k.mean_rr) + ", point 18 at " + std::to_string(k.t_end));
        ResetProcessState();
        SetUp();
        WA().cycles.MeanRrInterval = static_cast<int16_t>(k.mean_rr);
        WA().cycle_work.WindowRight = 230;
        WA().cycle_work.IsolineRefPos = 94;
        Draw({{95, 0}, {105, 80}, {125, 0}, {150, 50}, {175, 0}});
        Candidates({{95, 0, 30, 0}, {125, 30, 25, 0}, {150, -40, 25, 50}, {175, 0, 40, 0, k.t_end}});
        SetPoints({{6, 95}, {8, 95}, {9, 105}, {13, 125}});
        Run(2);
        ASSERT_EQ(Failed(), 0);
        EXPECT_EQ(P(16), 150);
        EXPECT_EQ(P(18), k.t_end);
        EXPECT_EQ(F(29), static_cast<float>(k.qt));
        // The steepest 10-sample fall: 2 units per sample.
        EXPECT_FLOAT_EQ(WA().points.TWaveHeight[1][1], 2.0f);
        EXPECT_FLOAT_EQ(F(13), 50.0f);
    }
}

// A raised-cosine T wave of 60 units falling over 35 samples, sampled to
// whole units.  Its steepest 10-sample fall, 26 units (2.6 a sample), holds
// at six positions in a row; each fall is compared unrounded with the
// steepest one kept in single precision (2.6 kept as 2.5999999), so every
// later equal fall takes the tangent point, the last one at 195, and the
// tangent from there ends at 200 (from the first one, at 190, it would end
// at 199).
TEST_F(StTStageTest, TangentOnARaisedCosineT) {
    const int cosine[] = {60, 60, 60, 59, 58, 57, 56, 54, 53, 51, 49, 47, 44, 42, 39, 37, 34, 31,
                          29, 26, 23, 21, 18, 16, 13, 11, 9,  7,  6,  4,  3,  2,  1,  0,  0,  0};
    std::vector<std::pair<int, int>> corners{{95, 0}, {105, 80}, {125, 0}};
    for (int i = 0; i <= 35; ++i) corners.push_back({170 + i, cosine[i]});
    WA().cycles.MeanRrInterval = 250;
    WA().cycle_work.WindowRight = 260;
    WA().cycle_work.IsolineRefPos = 94;
    Draw(corners);
    Candidates({{95, 0, 30, 0}, {125, 30, 45, 0}, {170, -40, 35, 60}, {205, 0, 40, 0, 205}});
    SetPoints({{6, 95}, {8, 95}, {9, 105}, {13, 125}});
    Run(2);
    ASSERT_EQ(Failed(), 0);
    ASSERT_EQ(P(16), 170);
    ASSERT_EQ(P(18), 205);
    EXPECT_FLOAT_EQ(WA().points.TWaveHeight[1][1], 2.6f);
    EXPECT_EQ(F(29), 200.0f - 95.0f);
}

// A T window of fewer than 10 samples is its own tangent: the QT runs to
// its end without the QT check, and the steepness is the whole fall over 10.
TEST_F(StTStageTest, AShortTWindowIsItsOwnTangent) {
    WA().cycles.MeanRrInterval = 250;
    WA().cycle_work.WindowRight = 230;
    WA().cycle_work.IsolineRefPos = 94;
    Draw({{95, 0}, {105, 80}, {125, 0}, {150, 50}, {158, 0}});
    Candidates({{95, 0, 30, 0}, {125, 30, 25, 0}, {150, -40, 8, 50}, {158, 0, 40, 0}});
    SetPoints({{6, 95}, {8, 95}, {9, 105}, {13, 125}});
    Run(2);
    ASSERT_EQ(Failed(), 0);
    EXPECT_EQ(P(16), 150);
    EXPECT_EQ(P(18), 158);
    EXPECT_EQ(F(29), 158.0f - 95.0f);
    EXPECT_FLOAT_EQ(WA().points.TWaveHeight[1][1], 5.0f);
}

// The T end under broadband noise.  QRS onset at 95, end at 125; a T wave of
// 50 units with its apex at 150 falls 2 units per sample to 10 units at 170
// and from there in a slow tail to the isoline at 230.  The tangent at the
// steepest fall (from sample 160, at 30 units) meets the isoline at 175.
// The walk along the tail goes on while the signal stands higher above the
// isoline than the tangent lies below it, to 179.  In a single cycle of a
// lead of noise level 3 or more the crossing alone ends the T wave; below
// level 3, and in the averaged cycle (cycle 0) whatever the noise, the walk
// is kept.  At a mean RR of 160 samples both ends pass the QT check.
class TEndUnderNoise : public StTStageTest {};

TEST_F(TEndUnderNoise, CrossingAloneEndsANoisyCycle) {
    struct Case {
        int16_t cycle, noise;
        int t_end;
    };
    const Case cases[] = {
        {1, 0, 179}, {1, 2, 179}, {1, 3, 175}, {1, 4, 175}, {0, 3, 179}, {0, 2, 179},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("cycle " + std::to_string(k.cycle) + ", noise " + std::to_string(k.noise));
        ResetProcessState();
        SetUp();
        WorkArea& wa = WA();
        wa.cycles.MeanRrInterval = 160;
        wa.cycle_work.WindowRight = 260;
        wa.cycle_work.IsolineRefPos = 94;
        wa.noise.NoiseLevel[1] = k.noise;
        Draw({{95, 0}, {105, 80}, {125, 0}, {150, 50}, {170, 10}, {230, 0}});
        Candidates({{95, 0, 30, 0}, {125, 30, 25, 0}, {150, -40, 80, 50}, {230, 0, 30, 0, 230}});
        SetPoints({{6, 95}, {8, 95}, {9, 105}, {13, 125}});
        Run(2, k.cycle);
        ASSERT_EQ(WA().points.DelineationFailed[1][k.cycle], 0);
        EXPECT_EQ(P(16), 150);
        EXPECT_EQ(P(18), 230);
        EXPECT_FLOAT_EQ(WA().points.TWaveHeight[1][k.cycle], 2.0f);
        EXPECT_EQ(F(29), static_cast<float>(k.t_end - 95));
    }
}

// ---------------------------------------------------------------------------
// Labelling of the QRS waves.  The complexes stand on the isoline at 0 with
// the QRS onset at 100 and the end at 125; no candidate lies after the QRS,
// so the stage places no T wave.  Each case starts from a reset work area,
// then sets the lead's noise or the mode it needs.
class QrsLabelTest : public StTStageTest {
protected:
    void Fresh() {
        ResetProcessState();
        SetUp();
    }
    void Complex(const std::vector<std::pair<int, int>>& corners, const std::vector<std::pair<int, int>>& points) {
        std::vector<std::pair<int, int>> all{{100, 0}};
        all.insert(all.end(), corners.begin(), corners.end());
        all.push_back({125, 0});
        Draw(all);
        Candidates({{100, 0, 25, 0}, {125, 0, 60, 0}});
        SetPoints({{6, 100}, {8, 100}, {13, 125}});
        SetPoints(points);
        // The heights of the points before the main peak, as the P-wave step
        // leaves them.
        for (int n = 6; n <= 8; ++n)
            WA().stage_values.CyclePointAmplitudes[n] = P(n) > 0 ? WA().delin.DelineationSignal[1][P(n)] : 0;
        Run(2);
        ASSERT_EQ(Failed(), 0);
    }
};

// Two upright waves of 30 and 35 units over a notch of 20 units: 5 samples
// apart they are one notched R wave at the higher apex; 8 samples apart,
// or in verification mode, an R and an R' wave.
TEST_F(QrsLabelTest, TwoUprightWavesMergeWhenCloseOverAHighNotch) {
    struct Case {
        int r_prime;
        bool verification;
        bool merged;
    };
    const Case cases[] = {{5, false, true}, {8, false, false}, {5, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE("R' " + std::to_string(k.r_prime) + " after R" + (k.verification ? ", verification" : ""));
        const int r = 108, notch = r + (k.r_prime + 1) / 2, r2 = r + k.r_prime;
        Fresh();
        WA().run.VerificationMode = k.verification ? 1 : 0;
        Complex({{r, 30}, {notch, 20}, {r2, 35}}, {{9, r}, {10, notch}, {11, r2}});
        if (k.merged) {
            EXPECT_EQ(P(9), r2);
            EXPECT_EQ(P(11), 0);
            EXPECT_EQ(P(10), 0);
            EXPECT_EQ(F(5), 35.0f);
            EXPECT_EQ(F(6), 0.0f);
            EXPECT_EQ(Code(4), 3);
        } else {
            EXPECT_EQ(P(9), r);
            EXPECT_EQ(P(11), r2);
            EXPECT_EQ(F(5), 30.0f);
            EXPECT_EQ(F(6), 35.0f);
            EXPECT_EQ(F(7), 35.0f);
        }
    }
}

// An R wave must stand above the lead's noise: 2 units stay an R wave in a
// clean lead and are dropped at a noise level of 4 (the onset moves to it).
TEST_F(QrsLabelTest, ASmallRWaveAgainstTheNoise) {
    for (const int noise : {0, 4}) {
        SCOPED_TRACE("noise " + std::to_string(noise));
        Fresh();
        WA().noise.NoiseLevel[1] = static_cast<int16_t>(noise);
        Complex({{105, 2}, {112, -40}}, {{9, 105}, {12, 112}});
        if (noise == 0) {
            EXPECT_EQ(P(9), 105);
            EXPECT_EQ(F(5), 2.0f);
        } else {
            EXPECT_EQ(P(9), 0);
            EXPECT_EQ(P(6), 105);
            EXPECT_EQ(F(5), 0.0f);
        }
        EXPECT_EQ(F(10), 40.0f);
    }
}

// A Q wave followed by a lone S wave (no upright wave): the S duration is
// the whole QRS duration.  Without any upright wave to move to and with a
// shallow Q, the onset stays where it is.
TEST_F(QrsLabelTest, ComplexesWithoutAnUprightWave) {
    Fresh();
    Complex({{106, -20}, {110, -10}, {115, -40}}, {{7, 106}, {12, 115}});
    EXPECT_EQ(P(9), 0);
    EXPECT_EQ(P(6), 100);
    EXPECT_GT(F(28), 0.0f);
    EXPECT_EQ(F(27), F(28));
    EXPECT_EQ(F(9), 40.0f);

    Fresh();
    Complex({{106, -3}, {115, -40}}, {{7, 106}, {12, 115}});
    EXPECT_EQ(P(6), 100);
    EXPECT_EQ(P(8), 100);
    EXPECT_EQ(P(7), 0);
    EXPECT_EQ(F(27), F(28));
}

// A Q wave of 3 units or more counts; its duration runs from where the
// signal leaves the isoline to where it crosses it into the R wave.
TEST_F(QrsLabelTest, QWaveDepthAndDuration) {
    for (const int depth : {2, 3, 20}) {
        SCOPED_TRACE("Q depth " + std::to_string(depth));
        Fresh();
        Complex({{104, -depth}, {108, 0}, {112, 80}, {118, -20}}, {{7, 104}, {9, 112}, {12, 118}});
        EXPECT_EQ(F(4), depth >= 3 ? static_cast<float>(depth) : 0.0f);
        // The Q starts at 100, the last sample before the signal lies more
        // than 2 units below the isoline, and the R wave starts where the
        // signal meets the isoline again, at 108.
        if (depth == 20) {
            EXPECT_EQ(F(26), 8.0f);
        }
        if (depth == 2) {
            EXPECT_EQ(F(26), 0.0f);
        }
        EXPECT_EQ(F(5), 80.0f);
        EXPECT_EQ(F(10), 20.0f);
    }
}

// The QRS end moves back over the flat tail after the last turn, at most
// 0.7 of the way: the extended product is narrowed to a double and rounded
// half to even, so 0.7 x 5 and 0.7 x 25 are the halves 3.5 and 17.5 (4 and
// 18) and 0.7 x 15 is 10.5 (10).  The tail here is flat at the S depth up to
// the QRS end at 135, so the end reaches the limit.
TEST_F(QrsLabelTest, QrsEndMovesBackOverTheFlatTail) {
    struct Case {
        int distance;  // from the S apex to the QRS end
        float qrs;     // field 28
    };
    const Case cases[] = {{5, 31.0f}, {15, 25.0f}, {25, 17.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE("last turn " + std::to_string(k.distance) + " samples before the end");
        Fresh();
        const int s = 135 - k.distance;
        Draw({{100, 0}, {104, 60}, {s, -4}, {140, -4}});
        Candidates({{100, 0, 35, 0}, {135, 0, 60, 0}});
        SetPoints({{6, 100}, {8, 100}, {9, 104}, {12, s}, {13, 135}});
        for (int n = 6; n <= 8; ++n) WA().stage_values.CyclePointAmplitudes[n] = 0;
        Run(2);
        ASSERT_EQ(Failed(), 0);
        ASSERT_EQ(P(12), s);
        EXPECT_EQ(F(28), k.qrs);
    }
}

}  // namespace
