// The analysis signal of a lead group: smoothing and single-sample spike
// repair without a pacemaker, bridged pacing spikes with one, the 4-point
// average of a strongly alternating lead, and the completion of the QRS
// points of incomplete leads.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/prepare/group_signal.h"
#include "analysis/prepare/lead_layout.h"
#include "analysis/work_area.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// One lead (I) in one group, n samples of InputSignal250 and SmoothedSignal
// at `level`.
void OneLead(int n, bool paced, int16_t level = 0) {
    WorkArea& wa = WA();
    wa.run = RunFlags{};
    wa.run.PacemakerMode = paced ? 1 : 0;
    wa.layout.LeadLayoutMode = kLayoutOneGroup;
    wa.layout.ChannelsPerGroup = 1;
    wa.time.SampleCount = n;
    SetupLeadLayout();
    SetupAnalysisParameters();
    wa.sig.InputSignal250.Fill(level);
    wa.sig.SmoothedSignal.Fill(level);
}

OneLeadSignal& In() { return WA().sig.InputSignal250[1]; }
const OneLeadSignal& Out() { return WA().sig.AnalysisSignal[1]; }

TEST(GroupSignal, LoneSpikeBecomesTheMeanOfItsNeighbours) {
    OneLead(2500, false, 100);
    In()[1000] = 140;
    BuildGroupSignal(1);
    EXPECT_EQ(Out()[1000], 100);  // repaired, not smoothed to 108
    EXPECT_EQ(Out()[999], 108);   // its neighbours keep the plain average
    EXPECT_EQ(Out()[1001], 108);
    for (int i = 1; i <= 2500; ++i) EXPECT_EQ(WA().sig.GroupSignalCopy[1][i], Out()[i]);
}

TEST(GroupSignal, TwoSamplePlateauIsOnlySmoothed) {
    OneLead(2500, false, 100);
    In()[1000] = 140;
    In()[1001] = 140;
    BuildGroupSignal(1);
    for (int i = 999; i <= 1002; ++i) EXPECT_EQ(Out()[i], 116) << i;
    EXPECT_EQ(Out()[998], 108);
    EXPECT_EQ(Out()[1003], 108);
}

TEST(GroupSignal, EdgesTakeTheNearestAverage) {
    OneLead(100, false);
    for (int i = 1; i <= 100; ++i) In()[i] = static_cast<int16_t>(10 * i);
    BuildGroupSignal(1);
    EXPECT_EQ(Out()[1], 30);
    EXPECT_EQ(Out()[2], 30);
    EXPECT_EQ(Out()[3], 30);
    EXPECT_EQ(Out()[50], 500);
    EXPECT_EQ(Out()[99], 980);
    EXPECT_EQ(Out()[100], 980);
}

// An input alternating 0, h, 0, -h smooths to an alternation of h / 5 with
// a difference of 2h / 5 at each extreme; over L samples the measure adds
// up to about L x h / 5.  Above 1000 x RecordLengthFactor the lead gets a
// 4-point average, which flattens the alternation.
TEST(GroupSignal, AlternatingLeadGetsTheFourPointAverage) {
    struct Row {
        int samples, stretch;
        bool averaged;
    };
    for (const Row r : {Row{2500, 1000, true}, Row{2500, 400, false}, Row{15000, 1000, false},
                        Row{15000, 4000, true}}) {
        OneLead(r.samples, false);
        const int16_t pattern[4] = {0, 10, 0, -10};
        for (int i = 0; i < r.stretch; ++i) In()[100 + i] = pattern[i % 4];
        BuildGroupSignal(1);
        const int32_t measure = WA().spikes.LeadOscillation[1];
        EXPECT_NEAR(measure, r.stretch * 10 / 5, 40) << r.samples << "/" << r.stretch;
        int largest = 0;
        for (int i = 110; i < 100 + r.stretch - 10; ++i) largest = std::max(largest, std::abs(int{Out()[i]}));
        EXPECT_EQ(largest, r.averaged ? 0 : 2) << r.samples << "/" << r.stretch;
    }
}

// With a pacemaker the filtered signal is used unsmoothed and every pacing
// spike is bridged by a straight line.
TEST(GroupSignal, PacingSpikesAreBridged) {
    SyntheticEcgOptions o;
    o.pacing = true;
    o.pacing_width_s = 0.008;
    o.qrs_scale = 1.5;
    o.noise_uv = 5.0;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    WorkAreaLoadOptions lo;
    lo.pacemaker = true;
    LoadIntoWorkArea(ecg, lo);
    WorkArea& wa = WA();
    wa.sig.SmoothedSignal = wa.sig.InputSignal250;
    BuildGroupSignal(1);
    ASSERT_EQ(wa.run.AbortFlag, 0);
    ASSERT_EQ(wa.spikes.GroupSpikeCount[1], static_cast<int>(ecg.beats.size()));
    for (int lead = 1; lead <= 12; ++lead) {
        const OneLeadSignal& s = wa.sig.SmoothedSignal[lead];
        const OneLeadSignal& a = wa.sig.AnalysisSignal[lead];
        int next_spike = 1;
        for (int i = 1; i <= wa.time.SampleCount; ++i) {
            if (next_spike <= wa.spikes.GroupSpikeCount[1] && i > wa.spikes.GroupSpikeStart[1][next_spike]) {
                const int from = wa.spikes.GroupSpikeStart[1][next_spike];
                const int to = wa.spikes.GroupSpikeEnd[1][next_spike];
                for (; i < to; ++i) {
                    const double line = s[from] + (i - from) * double(s[to] - s[from]) / (to - from);
                    ASSERT_NEAR(a[i], line, 1.0) << "lead " << lead << " at " << i;
                }
                ++next_spike;
            }
            ASSERT_EQ(a[i], s[i]) << "lead " << lead << " at " << i;
        }
    }
}

TEST(GroupSignal, PacedWithoutSpikesKeepsTheFilteredSignal) {
    SyntheticEcgOptions o;
    o.noise_uv = 5.0;
    LoadIntoWorkArea(GenerateSyntheticEcg(o), {.pacemaker = true});
    WorkArea& wa = WA();
    wa.sig.SmoothedSignal = wa.sig.InputSignal250;
    BuildGroupSignal(1);
    EXPECT_EQ(wa.spikes.GroupSpikeCount[1], 0);
    for (int lead = 1; lead <= 12; ++lead)
        for (int i = 1; i <= wa.time.SampleCount; ++i) ASSERT_EQ(wa.sig.AnalysisSignal[lead][i], wa.sig.SmoothedSignal[lead][i]);
}

// Pacemaker with spike blanking: nothing is built.
TEST(GroupSignal, SpikeBlankingLeavesTheSignal) {
    OneLead(500, true, 9);
    WA().run.SpikeBlankingEnabled = 1;
    WA().run.AbortFlag = 1;
    WA().sig.AnalysisSignal[1].Fill(int16_t{-3});
    BuildGroupSignal(1);
    EXPECT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(Out()[100], -3);
    WA().run.SpikeBlankingEnabled = 0;
}

// The load-time detection clears what the restoration fills later.
TEST(GroupSignal, ClearsTheLeadMeasures) {
    OneLead(500, false);
    LeadNoiseMeasures& m = WA().noise;
    m.LeadWidthLimit[1] = 9;
    m.InterbeatSwing[1][7] = 9;
    m.InterbeatSegmentLength[1][300] = 9;
    m.CycleJumpAmplitude[1][1] = 9;
    BuildGroupSignal(1);
    EXPECT_EQ(m.LeadWidthLimit[1], 0);
    EXPECT_EQ(m.InterbeatSwing[1][7], 0);
    EXPECT_EQ(m.InterbeatSegmentLength[1][300], 0);
    EXPECT_EQ(m.CycleJumpAmplitude[1][1], 0);
}

// A lead without complexes (V1 flat) takes the QRS onset and end of the
// first complete lead of the ranking; its main peak stays 0.
TEST(GroupSignal, IncompleteLeadTakesTheRankedLeadsBounds) {
    SyntheticEcgOptions o;
    o.chest[0] = {};
    o.noise_uv = 3.0;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    LoadIntoWorkArea(ecg);
    BuildGroupSignal(1);
    const WorkArea& wa = WA();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    ASSERT_EQ(wa.cycles.CycleCount[1], static_cast<int>(ecg.beats.size()));
    const int top = wa.ranking.LeadOrderByHS0[1][1];
    ASSERT_NE(top, 7);
    for (int c = 1; c <= wa.cycles.CycleCount[1]; ++c) {
        EXPECT_EQ(wa.lead_complexes.LeadMainPeak[7][c], 0) << c;
        EXPECT_EQ(wa.lead_complexes.LeadQrsOnset[7][c], wa.lead_complexes.LeadQrsOnset[top][c]) << c;
        EXPECT_EQ(wa.lead_complexes.LeadQrsEnd[7][c], wa.lead_complexes.LeadQrsEnd[top][c]) << c;
        EXPECT_GT(wa.lead_complexes.LeadQrsOnset[7][c], 0) << c;
    }
}

}  // namespace
