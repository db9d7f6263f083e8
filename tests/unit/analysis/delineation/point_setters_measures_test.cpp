// Point setters, the nearest valued sample and the signal measures of the
// delineation on small hand-drawn signals of lead 1.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "analysis/delineation/cycle_points.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/rounding.h"
#include "support/polyline.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class PointMeasuresTest : public ProcessStateTest {
protected:
    // Both signals of lead 1 as straight lines through the corners; every
    // sample 1..count valued, the rest missing.
    void Draw(int count, const std::vector<std::pair<int, int>>& corners) {
        WorkArea& wa = WA();
        wa.time.SampleCount = count;
        auto& d = wa.delin.DelineationSignal[1];
        auto& a = wa.sig.AnalysisSignal[1];
        for (int x = 1; x <= count + 200; ++x) {
            const int16_t v = PolylineValue(corners, x);
            d[x] = a[x] = x <= count ? v : kNoSample;
        }
        wa.delin.DelineationHasValue[1] = 1;
    }
    CheckedArray<int32_t, 1, kCyclePoints>& P() { return WA().cycle_work.CyclePoints; }
    CheckedArray<int32_t, 1, kCyclePoints>& A() { return WA().stage_values.CyclePointAmplitudes; }
};

}  // namespace

TEST_F(PointMeasuresTest, NearestValidSampleOrderAndClamping) {
    struct Case {
        const char* name;
        std::vector<int> missing;
        int position;
        int expected;
    };
    const std::vector<Case> cases = {
        {"valued at the position", {}, 10, 10},
        {"the earlier of two at equal distance", {10}, 10, 9},
        {"one later when the earlier is missing too", {9, 10}, 10, 11},
        {"two away, earlier first", {9, 10, 11}, 10, 8},
        {"position 0 starts at sample 1", {}, 0, 1},
        {"a negative position starts at sample 1", {}, -7, 1},
        {"at the sample count, one before it", {}, 20, 19},
        {"beyond it, one before it", {}, 35, 19},
        // The left steps keep trying sample 1; the right steps find sample 5.
        {"a gap that reaches the start", {1, 2, 3, 4}, 2, 5},
        {"a gap that reaches the end", {16, 17, 18, 19}, 30, 15},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Draw(20, {{1, 5}, {20, 5}});
        for (const int x : k.missing) WA().delin.DelineationSignal[1][x] = kNoSample;
        EXPECT_EQ(NearestDelineationSample(1, k.position), k.expected);
    }
    // A lead without a valued sample ends at once with the clamped start.
    ResetProcessState();
    Draw(20, {{1, 5}, {20, 5}});
    for (int x = 1; x <= 20; ++x) WA().delin.DelineationSignal[1][x] = kNoSample;
    WA().delin.DelineationHasValue[1] = 0;
    EXPECT_EQ(NearestDelineationSample(1, 10), 10);
    EXPECT_EQ(NearestDelineationSample(1, 40), 19);
}

TEST_F(PointMeasuresTest, SettersAndTheirFallbacks) {
    VertexCandidates& v = WA().vertex;
    v.VertexPosition[3] = 120;
    v.VertexExtremum[3] = 0;
    v.VertexIsolinePoint[3] = 0;
    v.VertexPosition[4] = 140;
    v.VertexExtremum[4] = 143;
    v.VertexIsolinePoint[4] = 137;
    DelineationStageValues& s = WA().stage_values;
    struct Case {
        int16_t point, candidate;
        bool refined;
        int32_t expected;
        bool fallback_withdrawn;
    };
    const std::vector<Case> cases = {
        {9, 3, false, 120, false},  // no extremum: the vertex
        {9, 4, false, 143, false},  // the extremum
        {6, 3, true, 120, false},   // no isoline point: the vertex
        {6, 4, true, 137, false},   // the isoline point
        {3, 4, false, 143, true},   // a P apex withdraws the P-onset fallback
        {4, 3, false, 120, true},
        {5, 4, false, 143, false},
        {3, 4, true, 137, false},   // not through the refined setter
        {4, 4, true, 137, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("point " + std::to_string(k.point) + " candidate " + std::to_string(k.candidate) +
                     (k.refined ? " refined" : ""));
        s.POnsetFallbackPos = 77;
        s.POnsetFallbackBend = -12;
        P().Fill(0);
        if (k.refined)
            SetPointFromRefinedCandidate(k.point, k.candidate);
        else
            SetPointFromCandidate(k.point, k.candidate);
        EXPECT_EQ(P()[k.point], k.expected);
        EXPECT_EQ(s.POnsetFallbackPos, k.fallback_withdrawn ? 0 : 77);
        EXPECT_EQ(s.POnsetFallbackBend, k.fallback_withdrawn ? 0 : -12);
    }
}

// From a trough at 10 (-20 units) to a peak at 20 (80) over a signal that
// stays at or below the level isoline up to 13 and rises above it at 14.
TEST_F(PointMeasuresTest, FindIsolineCrossing) {
    struct Case {
        const char* name;
        int p7, a7, p9, a9;
        std::vector<int> missing;
        int first_above;  // first sample above the isoline
        int expected;
    };
    const std::vector<Case> cases = {
        {"the last sample of the run at or below the line", 10, -20, 20, 80, {}, 14, 13},
        // The fallback: 10 + RHE(-20 / -100 x 10) = 12.
        {"the first sample above the line gives the fallback", 10, -20, 20, 80, {}, 11, 12},
        {"a missing sample at the end of the run gives the fallback", 10, -20, 20, 80, {13}, 14, 12},
        {"a missing sample inside the run is passed", 10, -20, 20, 80, {12}, 14, 13},
        {"adjacent points examine nothing", 10, -20, 11, 80, {}, 14, 10},
        {"equal heights give the first point", 10, 30, 20, 30, {}, 14, 10},
        {"equal heights give the first point even at 0", 0, 30, 20, 30, {}, 14, 0},
        {"a missing first point gives the second", 0, -20, 20, 80, {}, 14, 20},
        {"a missing second point gives the first", 10, -20, 0, 80, {}, 14, 10},
        {"both points at one position", 15, -20, 15, 80, {}, 14, 15},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Draw(40, {{1, 0}, {10, -20}, {k.first_above - 1, 0}, {k.first_above, 5}, {20, 80}, {30, 0}});
        for (const int x : k.missing) WA().delin.DelineationSignal[1][x] = kNoSample;
        P()[7] = k.p7;
        P()[9] = k.p9;
        A()[7] = k.a7;
        A()[9] = k.a9;
        EXPECT_EQ(FindIsolineCrossing(1, 7, 9), k.expected);
    }
    // Walking left from a later point works the same way.
    ResetProcessState();
    Draw(40, {{1, 0}, {10, 80}, {16, 5}, {17, 0}, {20, -20}, {30, 0}});
    P()[12] = 20;
    P()[9] = 10;
    A()[12] = -20;
    A()[9] = 80;
    EXPECT_EQ(FindIsolineCrossing(1, 12, 9), 17);
}

// A triangle from point 6 at 10 (0) to the peak at 15 to point 13 at 20
// (0), point 8 on point 6: the width at 40 % of the peak's height.
TEST_F(PointMeasuresTest, WidthAtLevel) {
    struct Case {
        const char* name;
        int peak_height;
        int p9, p11;
        float expected;
    };
    const std::vector<Case> cases = {
        // Level 40: from 12 to 18.
        {"a peak of 100", 100, 15, 0, 7.0f},
        {"point 11 alone", 100, 0, 15, 7.0f},
        // No sample stands 10 above the boundaries: both edges at the peak.
        {"a peak of 9", 9, 15, 0, 1.0f},
        {"neither peak", 100, 0, 0, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Draw(40, {{10, 0}, {15, k.peak_height}, {20, 0}});
        WA().cycle_work.CycleParams[23] = 99.0f;
        P()[6] = 10;
        P()[8] = 10;
        P()[9] = k.p9;
        P()[11] = k.p11;
        P()[13] = 20;
        WidthAtLevel(1);
        EXPECT_EQ(WA().cycle_work.CycleParams[23], k.expected);
    }
    // Of two peaks the higher one is measured.
    ResetProcessState();
    Draw(40, {{10, 0}, {13, 30}, {14, 20}, {16, 100}, {20, 0}});
    P()[6] = 10;
    P()[8] = 10;
    P()[9] = 13;
    P()[11] = 16;
    P()[13] = 20;
    WidthAtLevel(1);
    // Level 40: from 15 (60) to 18 (50).
    EXPECT_EQ(WA().cycle_work.CycleParams[23], 4.0f);
}

TEST_F(PointMeasuresTest, LocalExtremes) {
    Draw(40, {{1, 0}, {18, 0}, {19, 7}, {20, 7}, {21, -3}, {22, -3}, {23, 0}});
    EXPECT_EQ(PosOfLocalMax(1, 20), 19);  // equal maxima: the leftmost
    EXPECT_EQ(PosOfLocalMin(1, 20), 21);
    // No sample above -1000: the position itself.
    ResetProcessState();
    Draw(40, {{1, -1000}, {40, -1000}});
    EXPECT_EQ(PosOfLocalMax(1, 20), 20);
    EXPECT_EQ(PosOfLocalMin(1, 20), 17);
}

namespace {

// The side angles of MeasureSlopeAngle from its side points g and f.
float SlopeAngleAt(int g, int f) {
    const auto& s = WA().sig.AnalysisSignal[1];
    auto deg = [](long double q) { return std::atan(q) * 180 / std::numbers::pi_v<long double>; };
    const float left = static_cast<float>(deg(static_cast<long double>(s[g] - s[g - 5]) / 6));
    const float right = static_cast<float>(deg(static_cast<long double>(s[f + 5] - s[f]) / 6));
    return std::fabs(left - right);
}

}  // namespace

TEST_F(PointMeasuresTest, MeasureSlopeAngleFlatTopsAndEdges) {
    // A peak at 20 rising 10 per sample and falling 4 per sample.
    Draw(60, {{10, 0}, {20, 100}, {45, 0}});
    // The sample before the top lies lower than the one after it: the side
    // points are c - 1 and c + 2.
    const float single = MeasureSlopeAngle(1, 20);
    EXPECT_GT(single, 0.0f);
    EXPECT_FLOAT_EQ(single, SlopeAngleAt(19, 22));

    // Flat tops: two equal samples keep the first as the centre, four move
    // it by 2.
    ResetProcessState();
    Draw(60, {{10, 0}, {20, 100}, {21, 100}, {46, 0}});
    EXPECT_FLOAT_EQ(MeasureSlopeAngle(1, 20), SlopeAngleAt(19, 22));
    ResetProcessState();
    Draw(60, {{10, 0}, {20, 100}, {23, 100}, {48, 0}});
    EXPECT_FLOAT_EQ(MeasureSlopeAngle(1, 21), SlopeAngleAt(20, 23));

    // Edges: position 0, an extreme whose left side point is 5 or less, one
    // whose right side point lies beyond SampleCount - 5, and positions
    // whose 5-sample reach leaves the signal.
    // Peaks falling steeply to the right take G = c - 2.
    ResetProcessState();
    Draw(60, {{1, 0}, {7, 60}, {9, 0}, {45, 0}, {47, 60}, {48, 0}, {60, 0}});
    EXPECT_EQ(MeasureSlopeAngle(1, 0), 0.0f);
    EXPECT_EQ(MeasureSlopeAngle(1, 7), 0.0f);   // G = 5
    EXPECT_EQ(MeasureSlopeAngle(1, 3), 0.0f);   // reaches before sample 1
    EXPECT_EQ(MeasureSlopeAngle(1, 57), 0.0f);  // reaches past the end
    // F = 50 lies beyond SampleCount - 5 = 49 when the record ends at 54.
    ResetProcessState();
    Draw(54, {{1, 0}, {45, 0}, {48, 60}, {54, 50}});
    EXPECT_EQ(MeasureSlopeAngle(1, 48), 0.0f);
    ResetProcessState();
    Draw(60, {{1, 0}, {8, 60}, {10, 0}, {60, 0}});
    EXPECT_FLOAT_EQ(MeasureSlopeAngle(1, 8), SlopeAngleAt(6, 9));  // G = 6
}

TEST_F(PointMeasuresTest, VertexAngle) {
    // A vertex at 20 (60) between 10 (0) and 30 (0): chords of 6 units per
    // sample either side.
    Draw(60, {{10, 0}, {20, 60}, {30, 0}});
    P()[14] = 10;
    P()[16] = 20;
    P()[18] = 30;
    WA().cycle_work.CycleParams[21] = 99.0f;
    VertexAngle(1, 14, 16, 18);
    const float side = static_cast<float>(std::atan(3.0L) * 180 / std::numbers::pi_v<long double>);
    EXPECT_FLOAT_EQ(WA().cycle_work.CycleParams[21], side - side);
    // Points 15 or more samples away: the chord ends move 5 samples in, to
    // 6 (0) and 35 (0).
    P()[14] = 1;
    P()[18] = 40;
    VertexAngle(1, 14, 16, 18);
    auto deg = [](long double q) { return static_cast<float>(std::atan(q) * 180 / std::numbers::pi_v<long double>); };
    EXPECT_FLOAT_EQ(WA().cycle_work.CycleParams[21], deg(60.0L / 30) - deg(60.0L / 28));
    // Positions not strictly increasing, or one point twice: no measure.
    WA().cycle_work.CycleParams[21] = 99.0f;
    P()[18] = 20;
    VertexAngle(1, 14, 16, 18);
    VertexAngle(1, 14, 16, 16);
    EXPECT_EQ(WA().cycle_work.CycleParams[21], 99.0f);
}

// Two humps of 20 units over a level chord, the earlier at 20 and the later
// 8 or 9 samples on: only more than 8 samples apart make a double P wave.
TEST_F(PointMeasuresTest, MarkDoublePWaveAtEightAndNineSamples) {
    for (const int apart : {8, 9}) {
        SCOPED_TRACE(std::to_string(apart) + " samples apart");
        ResetProcessState();
        Draw(60, {{10, 0}, {20, 20}, {24, 12}, {20 + apart, 20}, {40, 0}});
        P()[1] = 10;
        P()[4] = 20 + apart;
        P()[5] = 40;
        WA().cycle_work.CycleParams[1] = 20.0f;
        MarkDoublePWave(1);
        EXPECT_EQ(WA().cycle_work.CycleShapeCodes[7], apart > 8 ? 5 : 0);
    }
    // Humps no higher than half the P height do not count.
    ResetProcessState();
    Draw(60, {{10, 0}, {20, 20}, {24, 12}, {29, 20}, {40, 0}});
    P()[1] = 10;
    P()[4] = 29;
    P()[5] = 40;
    WA().cycle_work.CycleParams[1] = 40.0f;
    MarkDoublePWave(1);
    EXPECT_EQ(WA().cycle_work.CycleShapeCodes[7], 0);
}

// A 3-sample chord between two 10-sample chords joins the next chord when
// that runs the same way, else the chord before it.
TEST_F(PointMeasuresTest, ShortChordMergedWithANeighbour) {
    for (const bool same_way : {true, false}) {
        SCOPED_TRACE(same_way ? "next chord the same way" : "next chord the other way");
        ResetProcessState();
        Draw(60, {{10, 0}, {20, 40}, {23, 46}, {33, same_way ? 60 : 0}, {43, 0}});
        VertexCandidates& v = WA().vertex;
        const int pos[] = {10, 20, 23, 33, 43};
        const int ang[] = {63, 56, same_way ? 35 : -66, -71, 0};
        const int len[] = {10, 3, 10, 10, 17};
        v.VertexCount = 5;
        for (int k = 1; k <= 5; ++k) {
            v.VertexPosition[k] = pos[k - 1];
            v.VertexSegmentAngle[k] = static_cast<int16_t>(ang[k - 1]);
            v.VertexSegmentLength[k] = static_cast<int16_t>(len[k - 1]);
            v.VertexHeight[k] = static_cast<int16_t>(k);
        }
        const int16_t start = 1;
        MergeShortVertexCandidates(1, start);
        auto chord = [](int d_from, int d_to, int samples) {
            return RoundHalfEven(static_cast<double>(std::atan(static_cast<long double>(d_to - d_from) /
                                                               (2.0L * samples)) *
                                                     180 / std::numbers::pi_v<long double>));
        };
        EXPECT_EQ(v.VertexCount, 4);
        EXPECT_EQ(WA().scratch.WavePolarity, 1);
        if (same_way) {
            // Candidate 2 absorbs candidate 3: its chord runs to 33.
            EXPECT_EQ(v.VertexPosition[3], 33);
            EXPECT_EQ(v.VertexSegmentLength[2], 13);
            EXPECT_EQ(v.VertexSegmentAngle[2], chord(40, 60, 13));
            EXPECT_EQ(v.VertexHeight[3], 4);
        } else {
            // Candidate 1 absorbs candidate 2: its chord runs to 23.
            EXPECT_EQ(v.VertexPosition[2], 23);
            EXPECT_EQ(v.VertexSegmentLength[1], 13);
            EXPECT_EQ(v.VertexSegmentAngle[1], chord(0, 46, 13));
            EXPECT_EQ(v.VertexHeight[2], 3);
        }
        // The old last entry is cleared.
        EXPECT_EQ(v.VertexPosition[5], 0);
        EXPECT_EQ(v.VertexSegmentLength[5], 0);
    }
}
