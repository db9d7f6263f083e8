// Pacing-spike detection: spikes of a synthetic paced ECG, the per-lead
// acceptance and merging, the repeated pass with a raised threshold, and
// the merge of the leads' lists into the group's.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/prepare/lead_layout.h"
#include "analysis/prepare/pacing_spikes.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// n samples of SmoothedSignal, flat 0, in every lead, with the layout of
// `channels` leads per group (12: one group; 4: three groups of four; 1:
// one lead).
void FlatRecord(int n, int16_t channels) {
    WorkArea& wa = WA();
    wa.run = RunFlags{};
    wa.run.PacemakerMode = 1;
    wa.layout.LeadLayoutMode = channels == 4 ? kLayoutThreeGroups : kLayoutOneGroup;
    wa.layout.ChannelsPerGroup = channels;
    wa.time.SampleCount = n;
    SetupLeadLayout();
    SetupAnalysisParameters();
    wa.sig.SmoothedSignal.Fill(int16_t{0});
}

// A pulse of `height` over `width` samples from `at` in one lead.
void Pulse(int lead, int at, int height, int width = 2) {
    for (int i = at; i < at + width; ++i) WA().sig.SmoothedSignal[lead][i] = static_cast<int16_t>(height);
}

std::vector<int> Starts(int16_t group) {
    std::vector<int> v;
    for (int j = 1; j <= WA().spikes.GroupSpikeCount[group]; ++j) v.push_back(WA().spikes.GroupSpikeStart[group][j]);
    return v;
}

TEST(PacingSpikes, SyntheticPacedEcg) {
    SyntheticEcgOptions o;
    o.pacing = true;
    o.pacing_width_s = 0.008;  // two samples
    o.qrs_scale = 1.5;
    o.noise_uv = 8.0;
    o.heart_rate_bpm = 72;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    WorkAreaLoadOptions lo;
    lo.pacemaker = true;
    LoadIntoWorkArea(ecg, lo);
    WorkArea& wa = WA();
    wa.sig.SmoothedSignal = wa.sig.InputSignal250;
    wa.spikes.GroupSpikeStart[1].Fill(int16_t{-5});
    DetectPacingSpikes(1);

    ASSERT_EQ(wa.spikes.GroupSpikeCount[1], static_cast<int>(ecg.beats.size()));
    for (int j = 1; j <= wa.spikes.GroupSpikeCount[1]; ++j) {
        const int spike = ecg.beats[static_cast<std::size_t>(j - 1)].spike;
        const int start = wa.spikes.GroupSpikeStart[1][j], end = wa.spikes.GroupSpikeEnd[1][j];
        EXPECT_GE(start, spike - 3) << j;
        EXPECT_LE(start, spike - 1) << j;
        EXPECT_GE(end, spike + 2) << j;
        EXPECT_LE(end - start, 16) << j;
    }
    for (int j = wa.spikes.GroupSpikeCount[1] + 1; j <= kMaxCycles; ++j) ASSERT_EQ(wa.spikes.GroupSpikeStart[1][j], 0);
}

TEST(PacingSpikes, EcgWithoutSpikesGivesAnEmptyList) {
    SyntheticEcgOptions o;
    o.noise_uv = 8.0;
    LoadIntoWorkArea(GenerateSyntheticEcg(o), {.pacemaker = true});
    WA().sig.SmoothedSignal = WA().sig.InputSignal250;
    WA().spikes.GroupSpikeCount[1] = 17;
    DetectPacingSpikes(1);
    EXPECT_EQ(WA().spikes.GroupSpikeCount[1], 0);
}

TEST(PacingSpikes, MergeWeightLimit) {
    struct Row {
        int channels, limit;
    };
    for (const Row r : {Row{12, 10}, Row{6, 5}, Row{4, 5}, Row{3, 5}, Row{2, 0}, Row{1, 0}, Row{8, 10}})
        EXPECT_EQ(SpikeMergeWeightLimit(r.channels), r.limit) << r.channels;
}

// A spike seen in one lead only enters a twelve-lead group's list when its
// amplitude is above 10; with one lead per group any accepted spike does.
TEST(PacingSpikes, SpikeInOneLeadOnly) {
    struct Row {
        int16_t channels;
        int height;
        int listed;
    };
    for (const Row r : {Row{12, 10, 0}, Row{12, 11, 1}, Row{1, 6, 1}, Row{1, 5, 0}}) {
        FlatRecord(2500, r.channels);
        Pulse(1, 1000, r.height, 1);
        DetectPacingSpikes(1);
        EXPECT_EQ(WA().spikes.GroupSpikeCount[1], r.listed) << r.channels << " channels, height " << r.height;
    }
}

// Two spikes of a lead less than 15 samples apart leave one entry: the
// later one's when its amplitude is more than the earlier one's / 1.3.
TEST(PacingSpikes, CloseSpikesMerge) {
    struct Row {
        int second_height;
        int start;
    };
    for (const Row r : {Row{80, 109}, Row{76, 99}, Row{150, 109}}) {
        FlatRecord(2500, 1);
        Pulse(1, 100, 100, 1);
        Pulse(1, 110, r.second_height, 1);
        DetectPacingSpikes(1);
        EXPECT_EQ(Starts(1), std::vector<int>{r.start}) << r.second_height;
    }
}

// 40 spikes per 10 s or more: the lead is scanned again with the threshold
// raised to 1.3 times the mean step, which 100-unit spikes no longer pass.
TEST(PacingSpikes, TooManySpikesRaiseTheThreshold) {
    struct Row {
        int spikes, listed;
    };
    for (const Row r : {Row{39, 39}, Row{40, 0}, Row{55, 0}}) {
        FlatRecord(2500, 1);
        for (int k = 0; k < r.spikes; ++k) Pulse(1, 20 + 55 * k, 100);
        DetectPacingSpikes(1);
        EXPECT_EQ(WA().spikes.GroupSpikeCount[1], r.listed) << r.spikes << " spikes";
    }
    // Larger spikes among them survive the raised threshold.
    FlatRecord(2500, 1);
    for (int k = 0; k < 45; ++k) Pulse(1, 20 + 55 * k, k % 9 == 0 ? 400 : 100);
    DetectPacingSpikes(1);
    EXPECT_EQ(WA().spikes.GroupSpikeCount[1], 5);
}

// A threshold beyond 16 bits is a range failure, never a wrap.
TEST(PacingSpikes, ThresholdBeyondSixteenBitsFails) {
    FlatRecord(2500, 1);
    for (int k = 0; k < 45; ++k) Pulse(1, 20 + 55 * k, 30000);
    EXPECT_THROW(DetectPacingSpikes(1), RangeError);
}

// A record without samples ends after one pass with an empty list.
TEST(PacingSpikes, EmptyRecordEnds) {
    FlatRecord(0, 12);
    ASSERT_EQ(WA().time.RecordLengthFactor, 0.0f);
    WA().spikes.GroupSpikeCount[1] = 3;
    DetectPacingSpikes(1);
    EXPECT_EQ(WA().spikes.GroupSpikeCount[1], 0);
}

// Three groups of four: each group lists the spikes of its own leads.
TEST(PacingSpikes, ListedPerGroup) {
    FlatRecord(2500, 4);
    // Group 2 holds III, aVR, V3, V4; group 3 aVL, aVF, V5, V6.
    for (const int lead : {3, 4, 9, 10}) {
        Pulse(lead, 500, 200);
        Pulse(lead, 1500, 200);
    }
    for (const int lead : {5, 6, 11, 12}) Pulse(lead, 800, -200);
    for (int16_t g = 1; g <= 3; ++g) DetectPacingSpikes(g);
    EXPECT_EQ(Starts(1), std::vector<int>{});
    EXPECT_EQ(Starts(2), (std::vector<int>{499, 1499}));
    EXPECT_EQ(Starts(3), std::vector<int>{799});
    EXPECT_EQ(WA().spikes.GroupSpikeEnd[2][1], 502);
}

// A lead number outside 1..12 leaves the group without spikes.
TEST(PacingSpikes, BadLeadEndsTheDetection) {
    FlatRecord(2500, 12);
    Pulse(1, 500, 200);
    WA().layout.LeadOrder[5] = 13;
    DetectPacingSpikes(1);
    EXPECT_EQ(WA().spikes.GroupSpikeCount[1], 0);
}

}  // namespace
