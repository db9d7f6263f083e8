// Lead processing order and QRS relocation: reference heights from the
// normal beats, the ranking of the leads (ties to the later slot), and the
// relocation of complexes whose main peak lies outside the QRS of both
// leading leads, on the generator's clean recording.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"
#include "support/detection_seed.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using LeadProcessingOrder = ProcessStateTest;

std::vector<int> Order(int channels) {
    std::vector<int> out;
    for (int k = 1; k <= channels; ++k) out.push_back(WA().ranking.LeadProcessingOrder[1][k]);
    return out;
}

}  // namespace

TEST_F(LeadProcessingOrder, ReferenceHeightsAreMeansOverNormalBeatsWithAPeak) {
    ResetBeatTables(3);
    WorkArea& wa = WA();
    wa.cycles.CycleCount[1] = 4;
    const BeatShape shape;
    for (int16_t c = 1; c <= 4; ++c)
        for (int16_t lead = 1; lead <= 3; ++lead) SetBeat(lead, c, shape);
    // Lead 1: R heights 10, 11, (excluded beat) 90, 12 -> mean 11; S depths
    // 3, 4, 90, 4 -> 11 / 3 = 3.67 -> 4.
    const int16_t hr[] = {10, 11, 90, 12}, hs[] = {3, 4, 90, 4};
    for (int c = 1; c <= 4; ++c) {
        wa.lead_complexes.BeatHR[1][c] = hr[c - 1];
        wa.lead_complexes.BeatHS[1][c] = hs[c - 1];
    }
    wa.cycles.CycleStatus[1][3] = 3;
    // Lead 2: 20, 21 and two beats without a main peak -> 20.5 -> 20 (ties
    // to even).
    wa.lead_complexes.BeatHR[2][1] = 20;
    wa.lead_complexes.BeatHR[2][2] = 21;
    wa.lead_complexes.LeadMainPeak[2][3] = 0;
    wa.lead_complexes.LeadMainPeak[2][4] = 0;
    // Lead 3: every beat excluded or without a peak -> 0.
    for (int16_t c = 1; c <= 4; ++c) wa.lead_complexes.LeadMainPeak[3][c] = 0;
    wa.refs.HR0[3] = -32000;

    OrderLeadsAndRelocateQrs(1);
    EXPECT_EQ(wa.refs.HR0[1], 11);
    EXPECT_EQ(wa.refs.HS0[1], 4);
    EXPECT_EQ(wa.refs.HR0[2], 20);
    EXPECT_EQ(wa.refs.HR0[3], 0);
    EXPECT_EQ(wa.refs.HS0[3], 0);
}

TEST_F(LeadProcessingOrder, LeadsRankByTheLargerReferenceHeightLaterSlotOnTies) {
    struct Case {
        std::string name;
        std::vector<int16_t> leads;              // lead of each slot
        std::vector<std::pair<int, int>> heights;  // R height, S depth of every beat, per slot
        std::vector<int> order;
    };
    const std::vector<Case> cases = {
        {"by the larger of the two heights", {1, 2, 3, 4}, {{50, 10}, {20, 70}, {60, 0}, {5, 5}}, {2, 3, 1, 4}},
        {"equal heights: later slot first", {1, 2, 3}, {{40, 0}, {0, 40}, {30, 10}}, {2, 1, 3}},
        {"all equal: slot order reversed", {7, 8, 9, 10}, {{30, 30}, {30, 30}, {30, 30}, {30, 30}}, {10, 9, 8, 7}},
        // Heights of 0 (as a lead without normal beats gets) go last.
        {"zero heights last", {4, 5, 6}, {{0, 0}, {12, 3}, {2, 9}}, {5, 6, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        const auto n = static_cast<int16_t>(c.leads.size());
        ResetBeatTables(n, c.leads);
        WA().cycles.CycleCount[1] = 2;
        for (int k = 0; k < n; ++k) {
            const int16_t lead = c.leads[static_cast<std::size_t>(k)];
            for (int16_t beat = 1; beat <= 2; ++beat) {
                BeatShape s;
                s.r_height = static_cast<int16_t>(c.heights[static_cast<std::size_t>(k)].first);
                s.s_depth = static_cast<int16_t>(c.heights[static_cast<std::size_t>(k)].second);
                SetBeat(lead, beat, s);
            }
        }
        OrderLeadsAndRelocateQrs(1);
        EXPECT_EQ(Order(n), c.order);
        for (int k = n + 1; k <= 12; ++k) EXPECT_EQ(WA().ranking.LeadProcessingOrder[1][k], 0) << k;
    }
}

namespace {

// The clean recording with the detection seeded from its annotations; the
// leading leads of its processing order are V4 and V5 (leads 10 and 11).
class QrsRelocation : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        ecg_ = GenerateSyntheticEcg({});
        SeedDetectionFromAnnotations(ecg_);
        WorkArea& wa = WA();
        for (int16_t c = 1; c <= wa.cycles.CycleCount[1]; ++c) wa.beatpass.FusedQrsOnset[1][c] = ecg_.beats[c - 1].qrs_onset;
    }
    const BeatAnnotation& Beat(int c) const { return ecg_.beats[static_cast<std::size_t>(c - 1)]; }
    SyntheticEcg ecg_;
};

constexpr int16_t kMoved = 2;  // lead II: not among the two leading leads
constexpr int16_t kBeat = 3;

}  // namespace

TEST_F(QrsRelocation, PeakOutsideTheLeadingLeadsQrsIsLocatedAgain) {
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    // Main peak 30 samples before the QRS: an outlying complex.
    t.LeadMainPeak[kMoved][kBeat] = Beat(kBeat).qrs_onset - 30;
    t.LeadQrsOnset[kMoved][kBeat] = Beat(kBeat).qrs_onset - 40;
    const int32_t other_peak = t.LeadMainPeak[kMoved][kBeat + 1];
    OrderLeadsAndRelocateQrs(1);
    ASSERT_EQ(wa.ranking.LeadProcessingOrder[1][1], 10);
    ASSERT_EQ(wa.ranking.LeadProcessingOrder[1][2], 11);
    // Located again inside V4's QRS: the R apex, and an onset and end inside
    // that window.
    EXPECT_EQ(t.LeadMainPeak[kMoved][kBeat], Beat(kBeat).r_peak);
    EXPECT_GE(t.LeadQrsOnset[kMoved][kBeat], t.LeadQrsOnset[10][kBeat]);
    EXPECT_LT(t.LeadQrsOnset[kMoved][kBeat], Beat(kBeat).r_peak);
    EXPECT_GT(t.LeadQrsEnd[kMoved][kBeat], Beat(kBeat).r_peak);
    EXPECT_EQ(t.LeadMainPeak[kMoved][kBeat + 1], other_peak);
}

TEST_F(QrsRelocation, MarginsOfTheOutlyingTest) {
    struct Case {
        std::string name;
        int offset;    // main peak relative to the leading leads' onset (or end)
        bool at_end;   // relative to the end instead
        uint8_t status;
        bool relocated;
    };
    const std::vector<Case> cases = {
        {"4 samples before the onsets", -4, false, 0, false},
        {"5 samples before the onsets", -5, false, 0, false},
        {"6 samples before the onsets", -6, false, 0, true},
        {"at the later end", 0, true, 0, false},
        {"1 sample after both ends", 1, true, 0, true},
        {"excluded beat", -20, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        WorkArea& wa = WA();
        CandidateTables& t = wa.lead_complexes;
        // Give both leading leads the same onset and end.
        const int32_t onset = Beat(kBeat).qrs_onset, end = Beat(kBeat).qrs_end;
        for (int16_t lead : {10, 11}) {
            t.LeadQrsOnset[lead][kBeat] = onset;
            t.LeadQrsEnd[lead][kBeat] = end;
        }
        const int32_t peak = (c.at_end ? end : onset) + c.offset;
        t.LeadMainPeak[kMoved][kBeat] = peak;
        wa.cycles.CycleStatus[1][kBeat] = c.status;
        OrderLeadsAndRelocateQrs(1);
        EXPECT_EQ(t.LeadMainPeak[kMoved][kBeat] != peak, c.relocated);
    }
}

TEST_F(QrsRelocation, PeakAfterTheFirstLeadsEndButBeforeTheSecondsStays) {
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    t.LeadQrsEnd[10][kBeat] = Beat(kBeat).qrs_end;
    t.LeadQrsEnd[11][kBeat] = Beat(kBeat).qrs_end + 10;
    const int32_t peak = Beat(kBeat).qrs_end + 5;
    t.LeadMainPeak[kMoved][kBeat] = peak;
    OrderLeadsAndRelocateQrs(1);
    EXPECT_EQ(t.LeadMainPeak[kMoved][kBeat], peak);
}

TEST_F(LeadProcessingOrder, RelocationWindowStartsAtSampleSixAtTheEarliest) {
    // Three leads ranked 1, 2, 3; the leading leads' QRS starts at sample 1,
    // and lead 3 holds a complex at samples 12..27 (a slope down into it, then
    // the R wave and the S wave) whose recorded peak lies after both leading
    // leads' ends.  From a window start at sample 1 the onset search would
    // read before the first sample.
    ResetBeatTables(3);
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    wa.cycles.CycleCount[1] = 1;
    for (int16_t lead = 1; lead <= 3; ++lead) {
        t.LeadMainPeak[lead][1] = 14;
        t.BeatHR[lead][1] = static_cast<int16_t>(100 - 10 * lead);
    }
    for (int16_t lead = 1; lead <= 2; ++lead) {
        t.LeadQrsOnset[lead][1] = 1;
        t.LeadQrsEnd[lead][1] = 30;
    }
    t.LeadMainPeak[3][1] = 40;
    const int16_t complex[] = {30, 20, 10, 0, 10, 40, 80, 100, 70, 20, -20, -40, -30, -15, -5, 0};
    for (int i = 0; i < 16; ++i) wa.sig.AnalysisSignal[3][12 + i] = complex[i];

    ASSERT_NO_THROW(OrderLeadsAndRelocateQrs(1));
    EXPECT_EQ(Order(3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(t.LeadMainPeak[3][1], 19);
    EXPECT_GE(t.LeadQrsOnset[3][1], 6);
    EXPECT_EQ(t.LeadPeakRightFoot[3][1], 23);
}

TEST_F(LeadProcessingOrder, GroupsOfTwoLeadsRelocateNothing) {
    // Both leads are leading leads: a peak after the other lead's QRS stays.
    ResetBeatTables(2);
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    wa.cycles.CycleCount[1] = 1;
    t.LeadMainPeak[1][1] = 100;
    t.LeadQrsOnset[1][1] = 90;
    t.LeadQrsEnd[1][1] = 120;
    t.BeatHR[1][1] = 90;
    t.LeadMainPeak[2][1] = 160;
    t.LeadQrsOnset[2][1] = 150;
    t.LeadQrsEnd[2][1] = 170;
    t.BeatHR[2][1] = 50;
    OrderLeadsAndRelocateQrs(1);
    EXPECT_EQ(Order(2), (std::vector<int>{1, 2}));
    EXPECT_EQ(t.LeadMainPeak[2][1], 160);
    EXPECT_EQ(t.LeadQrsOnset[2][1], 150);
}
