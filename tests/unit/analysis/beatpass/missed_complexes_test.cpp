// Missed-complex search on a generated recording whose detection output
// lacks one beat: the pause is coded, searched and the complex inserted;
// the pause limit, the lead vote and the 300-beat cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/work_area.h"
#include "support/detection_seed.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr std::size_t kMissing = 6;  // beat 7 of 12 (from 0)

class MissedComplexes : public ProcessStateTest {
protected:
    // The default recording (12 beats 200 samples apart); the detection's
    // tables are seeded without beat 7, whose complex stays in the signal.
    // Beat positions and intervals as the pass sets them, the fused QRS
    // onset and end of every beat the earliest onset and latest end of its
    // leads, the typical RR 200, and the rhythm tests run.
    void SetUp() override {
        ProcessStateTest::SetUp();
        ecg_ = GenerateSyntheticEcg({});
        SyntheticEcg detected = ecg_;
        detected.beats.erase(detected.beats.begin() + static_cast<long>(kMissing));
        SeedDetectionFromAnnotations(detected);
        WorkArea& wa = WA();
        ASSERT_EQ(wa.cycles.CycleCount[1], 11);
        wa.beatresults.MaxHeartRate = 1000;
        SetBeatPositionsAndIntervals(1);
        for (int c = 1; c <= 11; ++c) {
            int32_t onset = 1 << 30, end = 0;
            for (int lead = 1; lead <= 12; ++lead) {
                onset = std::min(onset, wa.lead_complexes.LeadQrsOnset[lead][c]);
                end = std::max(end, wa.lead_complexes.LeadQrsEnd[lead][c]);
            }
            wa.beatpass.FusedQrsOnset[1][c] = onset;
            wa.beatpass.FusedQrsEnd[1][c] = end;
        }
        wa.cycles.MeanRrInterval = 200;
        wa.time.RecordLengthFactor = 1.0f;
        TestRhythmIrregularity(1);
    }
    int MissingPeak() const { return ecg_.beats[kMissing].r_peak; }
    SyntheticEcg ecg_;
};

}  // namespace

TEST_F(MissedComplexes, PauseIsCodedSearchedAndTheComplexInserted) {
    WorkArea& wa = WA();
    ASSERT_EQ(wa.beatpass.CycleRhythmCode[1][7], 6);
    const int16_t long_interval = wa.beatpass.CycleRrIntervals[1][6];
    ASSERT_GT(long_interval, 390);
    const int32_t next_peak = wa.lead_complexes.LeadMainPeak[2][7];
    InsertMissedComplexes(1);
    ASSERT_EQ(wa.cycles.CycleCount[1], 12);
    EXPECT_EQ(wa.cycles.CycleStatus[1][7], 4);
    EXPECT_EQ(wa.beatpass.CycleRhythmCode[1][8], 0);  // the beat that closed the pause, moved up
    EXPECT_EQ(wa.lead_complexes.LeadMainPeak[2][8], next_peak);
    // Lead II: its complex where the generator drew it.
    EXPECT_LE(std::abs(wa.lead_complexes.LeadMainPeak[2][7] - MissingPeak()), 2);
    // Every lead has its complex there, or (a lead too small for the
    // targeted search, as aVL here) no main peak and the moved beat's other
    // values left by the slot opening.
    int found = 0;
    for (int lead = 1; lead <= 12; ++lead) {
        const int32_t peak = wa.lead_complexes.LeadMainPeak[lead][7];
        if (peak == 0) {
            EXPECT_EQ(wa.lead_complexes.LeadQrsOnset[lead][7], wa.lead_complexes.LeadQrsOnset[lead][8]) << lead;
            continue;
        }
        ++found;
        EXPECT_LE(std::abs(peak - MissingPeak()), 50) << lead;
        EXPECT_LE(wa.lead_complexes.LeadQrsOnset[lead][7], peak) << lead;
        EXPECT_EQ(wa.lead_complexes.LeadCycleClass[lead][7], 0) << lead;
        EXPECT_EQ(wa.beatpass.LeadIsolineSlope[lead][7], 0.0f) << lead;
    }
    EXPECT_GE(found, 10);
    // The long interval is split at the new beat's fused onset; without one
    // it stays whole.
    const int32_t fused = wa.beatpass.FusedQrsOnset[1][7];
    if (fused > 0) {
        EXPECT_EQ(wa.beatpass.CycleRrIntervals[1][6], fused - wa.beatpass.FusedQrsOnset[1][6]);
        EXPECT_EQ(wa.beatpass.CycleRrIntervals[1][6] + wa.beatpass.CycleRrIntervals[1][7], long_interval);
        EXPECT_LE(std::abs(wa.beatpass.CycleRrIntervals[1][6] - 200), 3)
            << wa.beatpass.CycleRrIntervals[1][6] << " + " << wa.beatpass.CycleRrIntervals[1][7];
    } else {
        EXPECT_EQ(wa.beatpass.CycleRrIntervals[1][6], long_interval);
    }
}

TEST_F(MissedComplexes, PauseOfExactlyOneAndAHalfMeanRrIsNotSearched) {
    WorkArea& wa = WA();
    for (const auto& [gap, searched] : {std::pair{300, false}, std::pair{301, true}}) {
        SetUp();
        wa.beatpass.FusedQrsOnset[1][7] = wa.beatpass.FusedQrsEnd[1][6] + gap;
        InsertMissedComplexes(1);
        EXPECT_EQ(wa.cycles.CycleCount[1], searched ? 12 : 11) << gap;
    }
}

TEST_F(MissedComplexes, TwelveLeadGroupNeedsTwoAgreeingLeads) {
    WorkArea& wa = WA();
    for (const auto& [showing, inserted] : {std::pair{2, false}, std::pair{3, true}}) {
        SetUp();
        // The complex blanked (held at its onset level) in all but the first
        // `showing` leads.
        for (int lead = showing + 1; lead <= 12; ++lead) {
            auto& x = wa.sig.AnalysisSignal[lead];
            const int16_t level = x[MissingPeak() - 30];
            for (int i = MissingPeak() - 30; i <= MissingPeak() + 30; ++i) x[i] = level;
        }
        InsertMissedComplexes(1);
        EXPECT_EQ(wa.cycles.CycleCount[1], inserted ? 12 : 11) << showing;
    }
}

TEST_F(MissedComplexes, InsertionIntoAFullTableDropsTheLastBeat) {
    WorkArea& wa = WA();
    wa.cycles.CycleCount[1] = 300;
    for (int c = 12; c <= 300; ++c) wa.lead_complexes.LeadMainPeak[2][c] = 20000 + c;
    InsertMissedComplexes(1);
    EXPECT_EQ(wa.cycles.CycleCount[1], 300);
    EXPECT_EQ(wa.cycles.CycleStatus[1][7], 4);
    EXPECT_EQ(wa.lead_complexes.LeadMainPeak[2][300], 20299);
}

namespace {

// Makes group 1 a group of its first six leads, ordered by their size as
// they stand in the group.
void SixLeadGroup() {
    WorkArea& wa = WA();
    wa.layout.ChannelsPerGroup = 6;
    for (int k = 1; k <= 6; ++k) wa.ranking.LeadOrderByHS0[1][k] = static_cast<uint8_t>(LeadOfSlot(1, k));
}

// Holds the group slot's lead flat over [from, to] at the level of `from`.
void Blank(int k, int from, int to) {
    auto& x = WA().sig.AnalysisSignal[LeadOfSlot(1, k)];
    const int16_t level = x[from];
    for (int i = from; i <= to; ++i) x[i] = level;
}

// Adds a sharp complex to the group slot's lead: up `height` over 10
// samples from `at`, down 1.5 x height over 10, back over 10.
void AddComplex(int k, int at, int height) {
    auto& x = WA().sig.AnalysisSignal[LeadOfSlot(1, k)];
    for (int i = 0; i <= 30; ++i) {
        const int v = i <= 10   ? height * i / 10
                      : i <= 20 ? height - 3 * height * (i - 10) / 20
                                : -height / 2 + height * (i - 20) / 20;
        x[at + i] = static_cast<int16_t>(x[at + i] + v);
    }
}

}  // namespace

// A group of six leads needs one agreeing lead: the complex left in two of
// its leads is inserted, in one it is not.
TEST_F(MissedComplexes, SixLeadGroupNeedsOneAgreeingLead) {
    WorkArea& wa = WA();
    for (const auto& [showing, inserted] : {std::pair{1, false}, std::pair{2, true}}) {
        SetUp();
        SixLeadGroup();
        for (int k = showing + 1; k <= 6; ++k) Blank(k, MissingPeak() - 30, MissingPeak() + 30);
        InsertMissedComplexes(1);
        EXPECT_EQ(wa.cycles.CycleCount[1], inserted ? 12 : 11) << showing;
    }
}

// Two candidates 70 samples apart in a six-lead group, each found in two
// leads: the one of larger amplitude is chosen, and the leads of the other
// find nothing in the narrow window around it (main peak 0 at the new beat);
// with equal amplitudes the candidate of the earlier slot stays.
TEST_F(MissedComplexes, VoteTieGoesToTheLargerAmplitude) {
    WorkArea& wa = WA();
    struct Row {
        int first_height, second_height;
        bool second_chosen;
    };
    for (const Row& row : {Row{300, 340, true}, Row{340, 300, false}, Row{300, 300, false}}) {
        SetUp();
        SixLeadGroup();
        const int a = MissingPeak() - 70, b = MissingPeak();
        for (int k = 1; k <= 6; ++k) Blank(k, MissingPeak() - 90, MissingPeak() + 40);
        for (int k : {1, 2}) AddComplex(k, a, row.first_height);
        for (int k : {3, 4}) AddComplex(k, b, row.second_height);
        InsertMissedComplexes(1);
        ASSERT_EQ(wa.cycles.CycleCount[1], 12) << row.first_height << " " << row.second_height;
        const auto& peak = wa.lead_complexes.LeadMainPeak;
        const int32_t first = peak[LeadOfSlot(1, 1)][7], second = peak[LeadOfSlot(1, 3)][7];
        EXPECT_EQ(first, row.second_chosen ? 0 : a + 10) << row.first_height << " " << row.second_height;
        EXPECT_EQ(second, row.second_chosen ? b + 10 : 0) << row.first_height << " " << row.second_height;
    }
}
