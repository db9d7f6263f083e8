// Reference beat of every lead and reference width of the group, on
// hand-filled beat tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

std::vector<int> BeatOrder(int lead, int positions) {
    std::vector<int> order;
    for (int p = 1; p <= positions; ++p) order.push_back(WA().lead_complexes.LeadBeatOrder[lead][p]);
    return order;
}

// Beats of one shape at cycles 1..count of the lead; `widths` (when given)
// overrides the width of each.
void FillLead(int16_t lead, int16_t count, const BeatShape& shape, const std::vector<int16_t>& widths = {}) {
    for (int16_t c = 1; c <= count; ++c) {
        BeatShape s = shape;
        if (!widths.empty()) s.width = widths[static_cast<std::size_t>(c - 1)];
        SetBeat(lead, c, s);
    }
}

}  // namespace

TEST(OrderLeadBeats, ListsEligibleBeatsWidestFirst) {
    ResetBeatTables(3);
    SetRegularRhythm(1, 9, 200);
    FillLead(1, 9, BeatShape{}, {20, 30, 25, 30, 40, 22, 0, 35, 28});
    WorkArea& wa = WA();
    wa.cycles.CycleStatus[1][5] = 3;          // widest, but excluded
    wa.lead_complexes.LeadMainPeak[1][8] = 0;           // no main peak
    wa.lead_complexes.BeatAmplitude[1][9] = 15;         // too small (16 is enough)
    wa.lead_complexes.BeatAmplitude[1][6] = 16;
    wa.lead_complexes.LeadBeatOrder[1][9] = 77;     // left from an earlier call
    OrderLeadBeats(1);
    // Equal widths 30: the lower cycle first; width 0 never listed.
    EXPECT_EQ(BeatOrder(1, 9), (std::vector<int>{2, 4, 3, 6, 1, 0, 0, 0, 0}));
    EXPECT_EQ(wa.lead_complexes.LeadCandidateCount[1], 5);
}

TEST(OrderLeadBeats, FewerThanThreeBeatsGiveNoReference) {
    for (int16_t beats : {0, 1, 2}) {
        ResetBeatTables(3);
        SetRegularRhythm(1, 6, 200);
        FillLead(1, beats, BeatShape{});
        WorkArea& wa = WA();
        wa.refs.RefBeatAmplitude[1] = 111;
        wa.refs.RefBeatScore[1] = 22;
        wa.refs.RefBeatPeakWidth40[1] = 7;
        wa.refs.RefBeatTroughWidth40[1] = 5;
        wa.refs.HR0[1] = 90;
        wa.refs.HS0[1] = 30;
        OrderLeadBeats(1);
        EXPECT_EQ(wa.lead_complexes.LeadCandidateCount[1], beats);
        EXPECT_EQ(wa.refs.HR0[1], kNoReference) << beats;
        EXPECT_EQ(wa.refs.HS0[1], kNoReference) << beats;
        // The other references keep the lead's previous selection.
        EXPECT_EQ(wa.refs.RefBeatAmplitude[1], 111);
        EXPECT_EQ(wa.refs.RefBeatScore[1], 22);
        EXPECT_EQ(wa.refs.RefBeatPeakWidth40[1], 7);
        EXPECT_EQ(wa.refs.RefBeatTroughWidth40[1], 5);
    }
}

TEST(OrderLeadBeats, ReferenceTakesTheChosenBeatsMeasures) {
    ResetBeatTables(3);
    SetRegularRhythm(1, 5, 200);
    // Widths 30..26: the narrower positions 3..5 hold widths 28, 27, 26, and
    // the middle one is closest to the others.
    for (int16_t c = 1; c <= 5; ++c)
        SetBeat(1, c, BeatShape{static_cast<int16_t>(120 + c), 90, static_cast<int16_t>(30 + c),
                                static_cast<int16_t>(31 - c), static_cast<int16_t>(9 + c), 7});
    OrderLeadBeats(1);
    const LeadReferences& r = WA().refs;
    EXPECT_EQ(r.RefBeatScore[1], 27);
    EXPECT_EQ(r.RefBeatAmplitude[1], 124);
    EXPECT_EQ(r.HR0[1], 90);
    EXPECT_EQ(r.HS0[1], 34);
    EXPECT_EQ(r.RefBeatPeakWidth40[1], 13);
    EXPECT_EQ(r.RefBeatTroughWidth40[1], 7);
}

// Which list positions a pass searches.  Of the listed beats only a few are
// usable; the distance favours the lower R height (the R heights of both
// beats enter it), so the usable beat that wins shows the range searched.
struct RangeCase {
    std::string name;
    int16_t channels;
    int expected_count;
    std::vector<int> usable;        // list positions not disturbed
    std::vector<int16_t> r_height;  // R height of the beat at each usable position
    int expected_position;
};

class SearchRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SearchRange, ChoosesFromTheNarrowerPartOfTheList) {
    const RangeCase& rc = GetParam();
    ResetBeatTables(rc.channels);
    SetRegularRhythm(1, 10, 200);
    // Widths 40..31: position p holds cycle p.
    for (int16_t c = 1; c <= 10; ++c) SetBeat(1, c, BeatShape{100, 80, 20, static_cast<int16_t>(41 - c), 8, 6});
    for (std::size_t i = 0; i < rc.usable.size(); ++i) WA().lead_complexes.BeatHR[1][rc.usable[i]] = rc.r_height[i];
    // Disturbed marks go by cycle; cycle p is at position p.
    for (int c = 1; c <= 10; ++c) {
        bool keep = false;
        for (int u : rc.usable) keep = keep || u == c;
        WA().beatpass.BeatBaselineDisturbed[1][c] = keep ? 0 : 1;
    }
    OrderLeadBeats(1);
    EXPECT_EQ(WA().lead_complexes.LeadCandidateCount[1], rc.expected_count);
    EXPECT_EQ(WA().refs.RefBeatScore[1], 41 - rc.expected_position);
    EXPECT_EQ(WA().refs.HR0[1], WA().lead_complexes.BeatHR[1][rc.expected_position]);
}

INSTANTIATE_TEST_SUITE_P(
    OrderLeadBeats, SearchRange,
    ::testing::Values(
        // Several channels, 10 beats: positions 6..10 (position 5 would win if searched).
        RangeCase{"multiFrom6", 3, 10, {5, 6, 10}, {10, 50, 50}, 6},
        // One channel, 10 beats: the list is cut to 9 and positions 4..9 searched
        // (3 or 10 would win if searched; 4 and 9 tie and the earlier wins).
        RangeCase{"singleFrom4To9", 1, 9, {3, 4, 9, 10}, {10, 50, 50, 5}, 4},
        // Nothing usable in the narrow range: the whole list is searched.
        RangeCase{"multiWholeList", 3, 10, {2, 4}, {60, 40}, 4},
        RangeCase{"singleWholeList", 1, 9, {1, 3}, {30, 30}, 1}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

// A beat whose intervals are irregular is never a reference (unless one of
// its intervals is 0).  Every other beat is disturbed, so the lead either
// takes this beat or gets no reference at all.
struct TimingCase {
    int16_t before, after;
    bool disturbed;
    bool chosen;
};

TEST(OrderLeadBeats, IrregularlyTimedBeatsAreLeftOut) {
    const std::vector<TimingCase> cases = {
        {200, 200, false, true},
        {200, 200, true, false},   // disturbed baseline
        {170, 55, false, false},   // both intervals about one normal interval (1.125)
        {170, 56, false, true},    // 1.13 is not below 1.13
        {159, 200, false, false},  // premature: first interval below 0.8
        {160, 200, false, false},  // 160 / 200 lies below the double nearest 0.8
        {161, 200, false, true},
        {187, 213, false, false},  // short then long: 0.935 and 1.065
        {188, 213, false, true},   // 0.94 is not below 0.94
        {187, 212, false, true},   // 1.06 is not above 1.06
        {100, 0, false, true},     // an interval of 0: no timing tests
        {0, 100, false, true},
    };
    for (const TimingCase& tc : cases) {
        ResetBeatTables(3);
        SetRegularRhythm(1, 5, 200);
        FillLead(1, 5, BeatShape{});
        WorkArea& wa = WA();
        for (int c : {1, 2, 4, 5}) wa.beatpass.BeatBaselineDisturbed[1][c] = 1;
        wa.beatpass.BeatBaselineDisturbed[1][3] = tc.disturbed ? 1 : 0;
        wa.beatpass.CycleRrIntervals[1][2] = tc.before;
        wa.beatpass.CycleRrIntervals[1][3] = tc.after;
        wa.refs.RefBeatAmplitude[1] = 55;
        OrderLeadBeats(1);
        const std::string label = std::to_string(tc.before) + "/" + std::to_string(tc.after);
        if (tc.chosen) {
            EXPECT_EQ(wa.refs.HR0[1], 80) << label;
            EXPECT_EQ(wa.refs.RefBeatScore[1], 24) << label;
        } else {
            // Both passes came up empty: no reference, width and amplitude 0.
            EXPECT_EQ(wa.refs.HR0[1], kNoReference) << label;
            EXPECT_EQ(wa.refs.HS0[1], kNoReference) << label;
            EXPECT_EQ(wa.refs.RefBeatScore[1], 0) << label;
            EXPECT_EQ(wa.refs.RefBeatAmplitude[1], 0) << label;
        }
    }
}

TEST(OrderLeadBeats, MedoidOfTheSearchedBeatsOnEqualDistancesTheFirstListed) {
    // Positions 4..6 (round(3.6) = 4) hold cycles 2, 4 and 3 of widths 24,
    // 24 and 22: beats 2 and 4 lie at equal distance from the others, and
    // the one listed first wins.  The amplitude, which the distance does not
    // weigh, tells them apart.
    for (bool disturb_first : {false, true}) {
        ResetBeatTables(3);
        SetRegularRhythm(1, 6, 200);
        FillLead(1, 6, BeatShape{}, {30, 24, 22, 24, 30, 30});
        WA().lead_complexes.BeatAmplitude[1][4] = 101;
        if (disturb_first) WA().beatpass.BeatBaselineDisturbed[1][2] = 1;
        OrderLeadBeats(1);
        EXPECT_EQ(BeatOrder(1, 6), (std::vector<int>{1, 5, 6, 2, 4, 3}));
        EXPECT_EQ(WA().refs.RefBeatScore[1], 24);
        EXPECT_EQ(WA().refs.RefBeatAmplitude[1], disturb_first ? 101 : 100);
    }
}

// Reference width of the group from the leads' reference widths.
struct GroupWidthCase {
    std::string name;
    std::vector<int16_t> widths;  // reference width of each slot (0: no reference beats)
    int16_t expected;
};

class GroupWidth : public ::testing::TestWithParam<GroupWidthCase> {};

TEST_P(GroupWidth, MostCentralWidthAfterSettingAsideTheNarrowest) {
    const GroupWidthCase& gc = GetParam();
    const auto channels = static_cast<int16_t>(gc.widths.size());
    ResetBeatTables(channels);
    SetRegularRhythm(1, 4, 200);
    for (int16_t k = 1; k <= channels; ++k) {
        const int16_t w = gc.widths[static_cast<std::size_t>(k - 1)];
        if (w > 0) FillLead(k, 4, BeatShape{100, 80, 20, w, 8, 6});
    }
    WA().refs.RefGroupWidth = 55;
    OrderLeadBeats(1);
    EXPECT_EQ(WA().refs.RefGroupWidth, gc.expected);
    EXPECT_FLOAT_EQ(WA().refs.RefScoreThreshold, static_cast<float>(gc.expected / 250.0L));
}

INSTANTIATE_TEST_SUITE_P(
    OrderLeadBeats, GroupWidth,
    ::testing::Values(
        // 20 set aside; 22 and 40 have equal sums, the earlier slot wins: 22 (0.088 s).
        GroupWidthCase{"threeChannels", {20, 22, 40}, 22},
        // Six channels: 20 and 21 set aside; 31 and 32 tie, 31 comes first.
        GroupWidthCase{"sixChannels", {30, 20, 31, 21, 32, 100}, 31},
        // Four channels: only the smallest (25, the first of two) set aside.
        GroupWidthCase{"fourChannels", {30, 25, 25, 40}, 30},
        // Two channels: nothing set aside; equal sums, the first slot.
        GroupWidthCase{"twoChannels", {40, 20}, 40},
        // Widths of 100 and more are never set aside.
        GroupWidthCase{"wideWidths", {120, 130, 200}, 130},
        // A lead without reference does not count.
        GroupWidthCase{"leadWithoutReference", {0, 22, 40}, 40},
        GroupWidthCase{"noLeadQualifies", {0, 0, 0}, 0}),
    [](const ::testing::TestParamInfo<GroupWidthCase>& info) { return info.param.name; });

TEST(OrderLeadBeats, SingleChannelWithdrawsVentricularStatusesOnAChangedReference) {
    struct Case {
        std::string name;
        BeatShape beat;
        bool kept;
    };
    // Previous 40 % widths 8 and 6; width, R height and S depth are compared
    // with the 0 that the search sets, so only a tiny beat counts as alike.
    const std::vector<Case> cases = {
        {"typicalBeat", BeatShape{100, 80, 20, 24, 8, 6}, false},
        {"alike", BeatShape{40, 20, 20, 2, 10, 4}, true},
        {"widthThree", BeatShape{40, 20, 20, 3, 8, 6}, false},
        {"rHeight21", BeatShape{41, 21, 20, 2, 8, 6}, false},
        {"peakWidthOff3", BeatShape{40, 20, 20, 2, 11, 6}, false},
    };
    for (const Case& c : cases) {
        ResetBeatTables(1, {2});
        SetRegularRhythm(1, 8, 200);
        for (int16_t cycle = 1; cycle <= 8; ++cycle) SetBeat(2, cycle, c.beat);
        WorkArea& wa = WA();
        wa.refs.RefBeatPeakWidth40[2] = 8;
        wa.refs.RefBeatTroughWidth40[2] = 6;
        wa.cycles.CycleStatus[1][3] = kStatusVentricular;
        wa.cycles.CycleStatus[1][6] = kStatusVentricular;
        wa.cycles.CycleStatus[1][7] = kStatusExcluded;
        OrderLeadBeats(1);
        const uint8_t expected = c.kept ? kStatusVentricular : kStatusNormal;
        EXPECT_EQ(wa.cycles.CycleStatus[1][3], expected) << c.name;
        EXPECT_EQ(wa.cycles.CycleStatus[1][6], expected) << c.name;
        EXPECT_EQ(wa.cycles.CycleStatus[1][7], kStatusExcluded) << c.name;
        EXPECT_EQ(wa.refs.RefBeatScore[2], c.beat.width) << c.name;
    }
    // Groups of several channels never withdraw them.
    ResetBeatTables(3);
    SetRegularRhythm(1, 8, 200);
    FillLead(1, 8, BeatShape{});
    WA().cycles.CycleStatus[1][3] = kStatusVentricular;
    OrderLeadBeats(1);
    EXPECT_EQ(WA().cycles.CycleStatus[1][3], kStatusVentricular);
}

TEST(OrderLeadBeats, TouchesOnlyTheLeadsOfItsGroup) {
    ResetBeatTablesThreeGroups();
    const WorkArea& wa = WA();
    SetRegularRhythm(3, 5, 200);
    // Group 3 holds aVL, aVF, V5, V6.
    for (int16_t lead : {5, 6, 11, 12}) FillLead(lead, 5, BeatShape{100, 80, 20, static_cast<int16_t>(20 + lead), 8, 6});
    WA().refs.HR0[1] = 99;
    WA().lead_complexes.LeadBeatOrder[1][1] = 4;
    OrderLeadBeats(3);
    EXPECT_EQ(wa.refs.HR0[1], 99);
    EXPECT_EQ(wa.lead_complexes.LeadBeatOrder[1][1], 4);
    EXPECT_EQ(wa.lead_complexes.LeadCandidateCount[11], 5);
    // Widths 25, 26, 31, 32: 25 set aside, 31 lies closest to the others.
    EXPECT_EQ(wa.refs.RefGroupWidth, 31);
}

TEST(OrderLeadBeats, WithoutAGroupMeanTheTimingTestsAreNotMade) {
    // A premature beat (0.5 then 1.5 of 200) is a reference candidate like
    // any other when the group mean is 0: no ratio is formed.
    ResetBeatTables(3);
    SetRegularRhythm(1, 5, 200);
    FillLead(1, 5, BeatShape{});
    WorkArea& wa = WA();
    for (int c : {1, 2, 4, 5}) wa.beatpass.BeatBaselineDisturbed[1][c] = 1;
    wa.beatpass.CycleRrIntervals[1][2] = 100;
    wa.beatpass.CycleRrIntervals[1][3] = 300;
    wa.beatpass.GroupMeanRrInterval[1] = 0;
    OrderLeadBeats(1);
    EXPECT_EQ(wa.refs.HR0[1], 80);
}
