// Blanking of marked pacing spikes by straight lines.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// The marked spikes live for the whole process: every test leaves the list
// empty again.
class BlankMarkedSpikesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBeatTables(3);
        // A recognisable pattern in every lead: value = lead x 1000 + sample mod 997.
        for (int lead = 1; lead <= 12; ++lead)
            for (int t = 1; t <= 3000; ++t) WA().sig.AnalysisSignal[lead][t] = ToInt16(lead * 1000 + t % 997);
    }
    void TearDown() override {
        WA().persistent_detection.SpikePositions.Fill(int32_t{0});
        WA().persistent_detection.SpikeWidths.Fill(int16_t{0});
    }
    static void Mark(int s, int32_t position, int16_t w1, int16_t w2, int16_t w3) {
        PersistentDetectionSettings& p = WA().persistent_detection;
        p.SpikePositions[s] = position;
        p.SpikeWidths[s][1] = w1;
        p.SpikeWidths[s][2] = w2;
        p.SpikeWidths[s][3] = w3;
    }
    static int16_t X(int lead, int t) { return WA().sig.AnalysisSignal[lead][t]; }
    static int16_t Pattern(int lead, int t) { return static_cast<int16_t>(lead * 1000 + t % 997); }
};

}  // namespace

TEST_F(BlankMarkedSpikesTest, EmptyListLeavesTheSignal) {
    BlankMarkedSpikes();
    for (int lead = 1; lead <= 12; ++lead)
        for (int t = 1; t <= 3000; ++t) ASSERT_EQ(X(lead, t), Pattern(lead, t));
}

TEST_F(BlankMarkedSpikesTest, LineFromTheSampleBeforeToTheSampleAfter) {
    // Widths 2, 5 and 3: the largest, 5, blanks samples 100..104 on the line
    // from sample 99 to sample 105.  Steps of 15 / 6 = 2.5 round half to even.
    for (int lead = 1; lead <= 3; ++lead) {
        WA().sig.AnalysisSignal[lead][99] = 0;
        WA().sig.AnalysisSignal[lead][105] = 15;
    }
    Mark(1, 100, 2, 5, 3);
    BlankMarkedSpikes();
    for (int lead = 1; lead <= 3; ++lead) {
        EXPECT_EQ(X(lead, 98), Pattern(lead, 98));
        EXPECT_EQ(X(lead, 99), 0);
        const std::vector<int16_t> line = {2, 5, 8, 10, 12};
        for (int t = 100; t <= 104; ++t) EXPECT_EQ(X(lead, t), line[static_cast<std::size_t>(t - 100)]) << t;
        EXPECT_EQ(X(lead, 105), 15);
        EXPECT_EQ(X(lead, 106), Pattern(lead, 106));
    }
}

TEST_F(BlankMarkedSpikesTest, SpikeAtTheFirstSampleKeepsIt) {
    WA().sig.AnalysisSignal[1][1] = 40;
    WA().sig.AnalysisSignal[1][4] = 10;
    Mark(1, 1, 3, 0, 0);
    BlankMarkedSpikes();
    EXPECT_EQ(X(1, 1), 40);
    EXPECT_EQ(X(1, 2), 30);
    EXPECT_EQ(X(1, 3), 20);
    EXPECT_EQ(X(1, 4), 10);
}

TEST_F(BlankMarkedSpikesTest, WidthZeroOrBelowChangesNothing) {
    Mark(1, 200, 0, -4, 0);
    BlankMarkedSpikes();
    for (int t = 190; t <= 210; ++t) EXPECT_EQ(X(1, t), Pattern(1, t));
}

TEST_F(BlankMarkedSpikesTest, ListEndsAtTheFirstEmptyEntryAndHoldsTwenty) {
    OneLeadSignal& x = WA().sig.AnalysisSignal[1];
    x[299] = 0, x[300] = 77, x[301] = 77, x[302] = 30;
    x[499] = 0, x[500] = 77, x[501] = 77, x[502] = 30;
    Mark(1, 300, 2, 0, 0);
    Mark(2, 0, 2, 0, 0);
    Mark(3, 500, 2, 0, 0);  // after the end of the list
    BlankMarkedSpikes();
    EXPECT_EQ(X(1, 300), 10);
    EXPECT_EQ(X(1, 301), 20);
    EXPECT_EQ(X(1, 500), 77);
    EXPECT_EQ(X(1, 501), 77);

    // A full list: all twenty spikes blanked, nothing read beyond.
    for (int s = 1; s <= 20; ++s) {
        Mark(s, 100 * s, 1, 0, 0);
        WA().sig.AnalysisSignal[2][100 * s - 1] = 0;
        WA().sig.AnalysisSignal[2][100 * s + 1] = 10;
    }
    BlankMarkedSpikes();
    for (int s = 1; s <= 20; ++s) EXPECT_EQ(X(2, 100 * s), 5) << s;
}

TEST_F(BlankMarkedSpikesTest, OnlyTheLeadsOfTheFirstGroup) {
    ResetBeatTablesThreeGroups();  // group 1: I, II, V1, V2; signals cleared
    for (int lead = 1; lead <= 12; ++lead) WA().sig.AnalysisSignal[lead][1001] = 3000;
    Mark(1, 1000, 4, 0, 0);
    BlankMarkedSpikes();
    for (int lead = 1; lead <= 12; ++lead) {
        const bool first_group = lead == 1 || lead == 2 || lead == 7 || lead == 8;
        EXPECT_EQ(X(lead, 1001), first_group ? 0 : 3000) << lead;
    }
}
