// Mean RR of a lead group from its regular intervals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

struct MeanCase {
    std::string name;
    int16_t mean_in;             // group mean on entry (G)
    std::vector<int16_t> rr;     // RR[1..n-1] of n cycles; RR[n] the stretch after the last
    std::vector<uint8_t> status; // status of cycles 1..n (all 0 when empty)
    int16_t mean_out;
};

class GroupMeanRr : public ::testing::TestWithParam<MeanCase> {};

}  // namespace

TEST_P(GroupMeanRr, MeanOfTheRegularIntervals) {
    const MeanCase& mc = GetParam();
    ResetBeatTables(3);
    WorkArea& wa = WA();
    const auto cycles = static_cast<int16_t>(mc.rr.empty() ? mc.status.size() : mc.rr.size() + 1);
    wa.cycles.CycleCount[1] = cycles;
    wa.beatpass.CycleRrIntervals[1][0] = 120;
    for (std::size_t j = 0; j < mc.rr.size(); ++j) wa.beatpass.CycleRrIntervals[1][j + 1] = mc.rr[j];
    wa.beatpass.CycleRrIntervals[1][cycles] = 90;
    for (std::size_t c = 0; c < mc.status.size(); ++c) wa.cycles.CycleStatus[1][c + 1] = mc.status[c];
    wa.beatpass.GroupMeanRrInterval[1] = mc.mean_in;
    wa.beatpass.GroupMeanRrInterval[2] = 77;
    ComputeGroupMeanRr(1);
    EXPECT_EQ(wa.beatpass.GroupMeanRrInterval[1], mc.mean_out);
    EXPECT_EQ(wa.beatpass.GroupMeanRrInterval[2], 77);
}

INSTANTIATE_TEST_SUITE_P(
    ComputeGroupMeanRr, GroupMeanRr,
    ::testing::Values(
        MeanCase{"regular", 180, {200, 200, 202, 198}, {}, 200},
        MeanCase{"roundsHalfToEven", 200, {200, 175}, {}, 188},  // 187.5
        // Above 1.3 G and above 300 samples: a pause; 290 is no pause.
        MeanCase{"pause350LeftOut", 200, {210, 350, 210}, {}, 210},
        MeanCase{"interval290Kept", 200, {210, 290, 210}, {}, 237},
        // A premature interval and its compensatory pause are both left out;
        // the walk goes on after the pause.
        MeanCase{"prematureAndPause", 200, {200, 150, 260, 200, 210}, {}, 203},
        MeanCase{"prematureThenModestPause", 200, {200, 150, 220, 200}, {}, 200},  // 220 above 1.05 G
        // Premature followed by an interval that brings the pair to 1.4 G
        // without a pause: both are counted.
        MeanCase{"prematureWithoutPause", 200, {200, 150, 200, 200}, {}, 188},
        // Premature when the two together stay below 1.4 G.
        MeanCase{"prematurePairShort", 200, {200, 150, 120, 200, 200}, {}, 200},
        MeanCase{"prematureLast", 200, {204, 196, 150}, {}, 200},
        // An early interval (below 0.9 G) followed by one above 1.15 G.
        MeanCase{"earlyThenPause", 200, {200, 170, 240, 200}, {}, 200},
        MeanCase{"earlyThenLonger", 200, {200, 170, 230, 200}, {}, 200},  // 800 / 4
        // Intervals that touch an excluded or deviating complex.
        MeanCase{"excludedNeighbours", 200, {210, 100, 100, 190, 200}, {0, 0, 3, 4, 0, 0}, 205},
        // Every interval touches a complex of status 1 or 2: the second walk
        // takes them.
        MeanCase{"statusOneAndTwo", 200, {180, 190, 200}, {1, 0, 2, 0}, 190},
        // The first walk found intervals: those of status 1 stay out.
        MeanCase{"firstWalkFound", 200, {180, 190, 240, 250}, {0, 0, 0, 1, 0}, 185},
        MeanCase{"zeroIntervalsSkipped", 200, {0, 220, 0, 230}, {}, 225},
        // No interval or a single one: the mean stays.
        MeanCase{"oneCycle", 200, {}, {0}, 200}, MeanCase{"noCycle", 200, {}, {}, 200},
        MeanCase{"singleAccepted", 150, {190, 400}, {}, 150},
        MeanCase{"allPremature", 300, {200, 200, 200}, {}, 300}),
    [](const ::testing::TestParamInfo<MeanCase>& info) { return info.param.name; });
