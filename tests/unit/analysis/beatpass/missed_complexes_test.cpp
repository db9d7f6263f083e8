// Missed-complex search on a generated recording whose detection output
// lacks one beat: the pause is coded, searched and the complex inserted;
// the pause limit, the lead vote and the 300-beat cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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
