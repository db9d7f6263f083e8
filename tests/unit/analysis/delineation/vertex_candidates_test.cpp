// Vertex candidates on hand-drawn one-lead signals: broken lines whose
// corners are known.  As in the delineation signal, every sample of the QRS
// span holds a value and outside it only the grid 3, 8, 13, ...; the
// isoline is level at 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

constexpr int kLength = 400;

class VertexCandidatesTest : public ProcessStateTest {
protected:
    // Lead 1 drawn as straight lines through the given (sample, value)
    // corners, level before the first and after the last.
    // Outside the QRS span qrs_from..qrs_to only the grid 3, 8, 13, ...
    // holds values, as in the delineation signal.
    void Draw(const std::vector<std::pair<int, int>>& corners, int qrs_from = 100, int qrs_to = 130) {
        WorkArea& wa = WA();
        wa.time.SampleCount = kLength;
        wa.time.AveragedCycleStart = 2500;
        wa.time.AveragedCycleEnd = 2700;
        auto& s = wa.delin.DelineationSignal[1];
        for (int x = 1; x <= kLength + 200; ++x) {
            const int16_t v = PolylineValue(corners, x);
            const bool valued = (x >= qrs_from && x <= qrs_to) || (x - 3) % 5 == 0;
            s[x] = valued ? v : kNoSample;
        }
        wa.delin.DelineationHasValue[1] = 1;
    }
    // The complex: onset, main peak, right foot and end of cycle 1; the
    // window; a level isoline at 0.
    void Complex(int onset, int peak, int left_foot, int right_foot, int end, int window_left, int window_right) {
        WorkArea& wa = WA();
        wa.lead_complexes.LeadQrsOnset[1][1] = onset;
        wa.lead_complexes.LeadMainPeak[1][1] = peak;
        wa.lead_complexes.LeadPeakLeftFoot[1][1] = left_foot;
        wa.lead_complexes.LeadPeakRightFoot[1][1] = right_foot;
        wa.lead_complexes.LeadQrsEnd[1][1] = end;
        CycleDelineationWork& w = wa.cycle_work;
        w.WindowLeft = window_left;
        w.WindowRight = window_right;
        w.IsolineRefPos = onset;
        w.IsolineRefLevel = 0;
        w.IsolineSlope = 0.0f;
        w.IsolineAngle = 0.0f;
    }
    std::vector<int> Positions() const {
        const VertexCandidates& v = WA().vertex;
        std::vector<int> p;
        for (int k = 1; k <= v.VertexCount; ++k) p.push_back(v.VertexPosition[k]);
        return p;
    }
    std::string Dump() const {
        const VertexCandidates& v = WA().vertex;
        std::string t;
        for (int k = 1; k <= v.VertexCount; ++k)
            t += "[" + std::to_string(k) + ": pos " + std::to_string(v.VertexPosition[k]) + " iso " +
                 std::to_string(v.VertexIsolinePoint[k]) + " ext " + std::to_string(v.VertexExtremum[k]) + " len " +
                 std::to_string(v.VertexSegmentLength[k]) + " ang " + std::to_string(v.VertexSegmentAngle[k]) +
                 " exit " + std::to_string(v.VertexExitAngle[k]) + " h " + std::to_string(v.VertexHeight[k]) + "] ";
        return t;
    }
    uint8_t Flag() const { return WA().points.DelineationFailed[1][1]; }
};

}  // namespace

// A QRS (onset 100, peak 110 at 800, right foot 120 at -200, end 130), a
// level ST segment to 168, a T wave rising to 198 (150) and falling to 238.
// The corners after the QRS and the window ends lie on samples of the grid,
// as the lead delineation places the window.
const std::vector<std::pair<int, int>> kComplex = {{100, 0}, {110, 800}, {120, -200}, {130, 0},
                                                   {168, 0},  {198, 150}, {238, 0}};

TEST_F(VertexCandidatesTest, OneCandidatePerCornerOnEitherSide) {
    Draw(kComplex);
    Complex(100, 110, 100, 120, 130, 58, 298);
    FindVertexCandidates(1, 1, +1);
    ASSERT_EQ(Flag(), 0) << Dump();
    // Rightward: the left foot as the far end, then the peak, the S trough,
    // the QRS end, the start, apex and end of the T wave.
    const std::vector<int> expected = {100, 110, 120, 130, 168, 198, 238};
    const std::vector<int> found = Positions();
    ASSERT_EQ(found.size(), expected.size()) << Dump();
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_LE(std::abs(found[k] - expected[k]), 1) << "candidate " << k + 1 << ": " << Dump();
    const VertexCandidates& v = WA().vertex;
    // Chords: the descent from the peak falls against the isoline along the
    // walk, the ST segment runs along it; the last chord ends at the window.
    EXPECT_LT(v.VertexSegmentAngle[2], -80);
    EXPECT_GT(v.VertexSegmentAngle[3], 80);
    EXPECT_EQ(v.VertexSegmentAngle[4], 0);
    EXPECT_EQ(v.VertexSegmentLength[4], v.VertexPosition[5] - v.VertexPosition[4]);
    EXPECT_EQ(v.VertexPosition[7] + v.VertexSegmentLength[7], 298);
    EXPECT_EQ(v.VertexHeight[2], 800);
    EXPECT_EQ(v.VertexHeight[3], -200);
    // Peak and trough are passed over: their vertex is the extremum; the
    // corners on the level stretches carry isoline points.
    EXPECT_EQ(v.VertexExtremum[2], 110);
    EXPECT_EQ(v.VertexExtremum[3], 120);
    EXPECT_EQ(v.VertexIsolinePoint[4], 130);
    EXPECT_EQ(v.VertexExtremum[1], 0);
    EXPECT_EQ(v.VertexIsolinePoint[1], 0);

    // Leftward: the right foot as the far end, the peak and the QRS onset;
    // the level stretch before it adds nothing.
    FindVertexCandidates(1, 1, -1);
    ASSERT_EQ(Flag(), 0);
    EXPECT_EQ(Positions(), (std::vector<int>{120, 110, 100})) << Dump();
    EXPECT_EQ(v.VertexPosition[3] - v.VertexSegmentLength[3], 58);
}

TEST_F(VertexCandidatesTest, NoCandidateOnAStraightSegment) {
    // From the S trough a straight line on past the window's end: level,
    // rising by 1 or 2 units per sample, or falling.
    for (const int slope : {0, 1, 2, -1}) {
        SCOPED_TRACE("slope " + std::to_string(slope));
        ResetProcessState();
        Draw({{100, 0}, {110, 800}, {120, -200}, {400, -200 + 280 * slope}});
        Complex(100, 110, 100, 120, 130, 58, 298);
        FindVertexCandidates(1, 1, +1);
        EXPECT_EQ(Flag(), 0);
        EXPECT_EQ(Positions(), (std::vector<int>{100, 110, 120})) << Dump();
        EXPECT_EQ(WA().vertex.VertexSegmentLength[3], 178);
    }
}

TEST_F(VertexCandidatesTest, ZigzagOfOneSampleIsMergedAWiderOneStays) {
    // A blip on the level ST segment at 150 (every sample valued there):
    // one sample up and down leaves a single candidate whose chord runs on
    // to the T-wave start; two samples up and two down keep the corners.
    for (const int height : {2, 4, 8}) {
        for (const int width : {1, 2}) {
            SCOPED_TRACE("height " + std::to_string(height) + ", width " + std::to_string(width));
            ResetProcessState();
            Draw({{100, 0}, {110, 800}, {120, -200}, {130, 0}, {150, 0}, {150 + width, height},
                  {150 + 2 * width, 0}, {170, 0}, {200, 150}, {240, 0}},
                 100, 220);
            Complex(100, 110, 100, 120, 130, 58, 298);
            FindVertexCandidates(1, 1, +1);
            ASSERT_EQ(Flag(), 0);
            const VertexCandidates& v = WA().vertex;
            const std::vector<int> found = Positions();
            ASSERT_GE(found.size(), 6u) << Dump();
            EXPECT_EQ(found[4], 150) << Dump();
            if (width == 1) {
                EXPECT_EQ(found[5], 170) << Dump();
                EXPECT_EQ(v.VertexSegmentLength[5], 20);
                EXPECT_EQ(v.VertexSegmentAngle[5], 0);
            } else {
                EXPECT_EQ(found[5], 152) << Dump();
                EXPECT_EQ(found[6], 154) << Dump();
                EXPECT_EQ(v.VertexExtremum[6], 152);
            }
        }
    }
}

TEST_F(VertexCandidatesTest, TremorFillsTheListWithoutFailure) {
    // A sawtooth of period 8 after the QRS, every sample valued.
    for (const int height : {6, 20}) {
        SCOPED_TRACE("height " + std::to_string(height));
        ResetProcessState();
        std::vector<std::pair<int, int>> corners{{100, 0}, {110, 800}, {120, -200}, {130, 0}};
        for (int x = 134; x < 398; x += 4) corners.push_back({x, (x / 4) % 2 ? height : -height});
        Draw(corners, 100, 400);
        Complex(100, 110, 100, 120, 130, 58, 398);
        FindVertexCandidates(1, 1, +1);
        EXPECT_EQ(Flag(), 0);
        EXPECT_EQ(WA().vertex.VertexCount, 50);
        // The walk stops with the list full, far before the window's end.
        EXPECT_LT(WA().vertex.VertexPosition[50], 398);
    }
}

TEST_F(VertexCandidatesTest, FarEndAndItsFallbacks) {
    // A far end inside a gap of the delineation signal fails the walk.
    Draw(kComplex);
    WA().delin.DelineationSignal[1][120] = kNoSample;
    Complex(100, 110, 100, 120, 130, 58, 298);
    FindVertexCandidates(1, 1, -1);
    EXPECT_EQ(Flag(), 1);
    EXPECT_EQ(WA().vertex.VertexCount, 1);
    EXPECT_EQ(WA().vertex.VertexPosition[1], 0);

    // Rightward, no left foot and no onset give the sample next to the
    // peak; a foot on the wrong side of the peak gives the sample two away.
    struct Case {
        const char* name;
        int16_t dir;
        int left_foot, onset, right_foot;
        int far;
    };
    const std::vector<Case> cases = {
        {"right walk, no left foot and no onset", +1, 0, 0, 120, 109},
        // Leftward, a right foot of 0 is not after the peak: two samples.
        {"left walk, no right foot", -1, 100, 100, 0, 112},
        {"right walk, foot after the peak", +1, 112, 100, 120, 108},
        {"left walk, foot before the peak", -1, 100, 100, 105, 112},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Draw(kComplex);
        Complex(k.onset, 110, k.left_foot, k.right_foot, 130, 58, 298);
        FindVertexCandidates(1, 1, k.dir);
        EXPECT_EQ(WA().vertex.VertexPosition[1], k.far);
    }
}

TEST_F(VertexCandidatesTest, FullScalePeakOverANegativeIsolineHasItsHeight) {
    // A clipped recording: the peak at 32000 units, the isoline line at
    // -3000; the height passes the 16-bit range and the walk goes on.
    Draw({{100, -3000}, {110, 32000}, {120, -6000}, {130, -3000}});
    Complex(100, 110, 100, 120, 130, 58, 298);
    WA().cycle_work.IsolineRefLevel = -3000;
    FindVertexCandidates(1, 1, +1);
    EXPECT_EQ(Flag(), 0);
    EXPECT_EQ(WA().vertex.VertexHeight[2], 35000);
    EXPECT_EQ(WA().vertex.VertexHeight[3], -3000);
}
