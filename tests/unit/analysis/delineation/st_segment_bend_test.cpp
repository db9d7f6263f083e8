// The ST level read at a bend of the segment just after the QRS end, on
// one-lead signals drawn as broken lines (every sample valued, isoline at
// 0), with the QRS end (point 13), the S trough (point 12) and the T apex
// (point 16) set as the earlier ST-T phases leave them.  The two 6-sample
// chords after the QRS end that bend give the ST level at their joint only
// where the T apex stands at least one chord beyond them; a T wave that
// rises straight out of the QRS and rounds into its apex sooner is no ST
// segment, and the level at the QRS end stands.  Where that apex lies no
// more than a chord after the QRS end, the level at the QRS end is the T
// wave's own height, and only what its falling limb leaves below it is an
// ST level.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "analysis/delineation/st_t_stage.h"
#include "analysis/work_area.h"
#include "support/polyline.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kQrsEnd = 150;

// A lead drawn through `corners` with its S trough (0: none) and T apex, and
// the ST level it must give, signal units.
struct BendCase {
    const char* name;
    std::vector<std::pair<int, int>> corners;
    int s_trough, t_apex;
    float st;
};

class StSegmentBendTest : public OneCycleRecordTest {
protected:
    void SetUp() override {
        OneCycleRecordTest::SetUp();
        WorkArea& wa = WA();
        wa.cycle_work.IsolineRefPos = 99;
        wa.cycle_work.WindowRight = kLength - 10;
    }
    // The ST level (field 12, signal units) of lead 1 drawn through
    // `corners`, with the S trough at `s_trough` (0: none), the T apex at
    // `t_apex` and the levels of the QRS end and the T apex as drawn.
    float StLevel(const std::vector<std::pair<int, int>>& corners, int s_trough, int t_apex) {
        WorkArea& wa = WA();
        for (int x = 1; x <= kLength; ++x)
            wa.delin.DelineationSignal[1][x] = wa.sig.AnalysisSignal[1][x] = PolylineValue(corners, x);
        wa.delin.DelineationHasValue[1] = 1;
        auto& p = wa.cycle_work.CyclePoints;
        p[12] = s_trough;
        p[13] = kQrsEnd;
        p[16] = t_apex;
        wa.stage_values.CyclePointAmplitudes[13] = PolylineValue(corners, kQrsEnd);
        wa.stage_values.CyclePointAmplitudes[16] = PolylineValue(corners, t_apex);
        StTCycle c(1, 1, 1);
        MeasureStSegment(c);
        return wa.cycle_work.CycleParams[cycle_field::kSt];
    }
    template <std::size_t N>
    void ExpectStLevels(const BendCase (&cases)[N]) {
        for (const BendCase& k : cases) {
            SCOPED_TRACE(k.name);
            SetUp();
            EXPECT_EQ(StLevel(k.corners, k.s_trough, k.t_apex), k.st);
        }
    }
};

}  // namespace

TEST_F(StSegmentBendTest, TheBendGivesTheStLevelOnlyClearOfTheTApex) {
    const BendCase cases[] = {
        // An upright T rising from the QRS end at 0 and rounding into its
        // apex 13 samples later: the chords end one sample before the apex.
        {"upright T apex 13 samples after the QRS end",
         {{1, 0}, {140, -40}, {150, 0}, {156, 18}, {163, 30}, {210, 0}}, 140, 163, 0.0f},
        {"upright T apex 17 samples after the QRS end",
         {{1, 0}, {140, -40}, {150, 0}, {156, 18}, {167, 30}, {210, 0}}, 140, 167, 0.0f},
        {"upright T apex 18 samples after the QRS end: a chord clear",
         {{1, 0}, {140, -40}, {150, 0}, {156, 18}, {168, 30}, {210, 0}}, 140, 168, 18.0f},
        // The same below the isoline: no S trough, the segment falls into an
        // inverted T.
        {"inverted T apex 13 samples after the QRS end",
         {{1, 0}, {150, 0}, {156, -18}, {163, -30}, {210, 0}}, 0, 163, 0.0f},
        {"inverted T apex 18 samples after the QRS end",
         {{1, 0}, {150, 0}, {156, -18}, {168, -30}, {210, 0}}, 0, 168, -18.0f},
        // A convex ST elevation: the segment climbs from a raised J point,
        // bends and rises slowly into a T apex 45 samples on.
        {"convex elevation before a distant T apex",
         {{1, 0}, {140, -40}, {150, 10}, {156, 22}, {162, 25}, {195, 50}, {240, 0}}, 140, 195, 22.0f},
    };
    ExpectStLevels(cases);
}

TEST_F(StSegmentBendTest, TheRiseOfATWaveBegunInsideTheQrsIsNoStLevel) {
    const BendCase cases[] = {
        // The S wave turns straight into a T wave whose apex stands 4
        // samples after the QRS end; its falling limb is as steep.
        {"upright T apex 4 samples after the QRS end",
         {{1, 0}, {140, -40}, {150, 24}, {154, 30}, {158, 24}, {200, 0}}, 140, 154, 0.0f},
        {"inverted T apex 4 samples after the QRS end",
         {{1, 0}, {150, -24}, {154, -30}, {158, -24}, {200, 0}}, 0, 154, 0.0f},
        // The falling limb drops 10 units below the level at the QRS end:
        // a raised segment under the T wave, its level stands.
        {"a raised segment under a T apex 4 samples on",
         {{1, 0}, {140, -40}, {150, 24}, {154, 30}, {158, 14}, {200, 0}}, 140, 154, 24.0f},
        // The bound: a falling limb 6 units (a quarter of 24) below the level
        // at the QRS end is the T wave's own, and only the 6 are an ST level;
        // 7 units below, a raised segment lies under the T wave.
        {"a falling limb a quarter below the level at the QRS end",
         {{1, 0}, {140, -40}, {150, 24}, {154, 30}, {158, 18}, {200, 0}}, 140, 154, 6.0f},
        {"a raised segment a little more than a quarter under the T wave",
         {{1, 0}, {140, -40}, {150, 24}, {154, 30}, {158, 17}, {200, 0}}, 140, 154, 24.0f},
        // A bump of a raised segment before the T apex, and a trough of a
        // depressed one before an upright T wave: the T apex lies beyond.
        {"a bump on a raised segment",
         {{1, 0}, {140, -40}, {150, 20}, {153, 22}, {156, 20}, {190, 50}, {230, 0}}, 140, 190, 20.0f},
        {"a trough of a depressed segment before an upright T wave",
         {{1, 0}, {140, 60}, {150, -15}, {153, -17}, {156, -15}, {190, 30}, {230, 0}}, 0, 190, -15.0f},
    };
    ExpectStLevels(cases);
}
