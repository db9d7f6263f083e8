// The heart-rate and rhythm finishing of the final stage on hand-filled
// tables: the P-wave vote of slow rhythms with a vote played by the test,
// the pause check of rhythm class 7, the heart rates and mean RR from the
// intervals the cycle statuses leave usable, the arrhythmia class from
// their spread, possible flutter from T-wave humps, the series flag, and
// the PQ corrections of single-channel recordings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/finish/final_stage_steps.h"
#include "analysis/rhythm/blocked_pwave_vote.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/work_area.h"
#include "support/process_state.h"
#include "support/rhythm_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class RateFinishing : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        SetRhythmLayout(12);
    }
    void TearDown() override {
        SetBlockedPWaveVoteForTesting({});
        ProcessStateTest::TearDown();
    }
    static auto& Codes() { return WA().meas.Measurements.EcgCodes; }
    static auto& Row(int r) { return WA().meas.Measurements.Values[r]; }
    static uint8_t& Flag(int f) { return WA().final_stage.RhythmFlags[f]; }
    static void Regular(int n, int16_t rr) {
        SetGroupCycles(1, std::vector<uint8_t>(static_cast<std::size_t>(n), 0), {rr});
        SetMeanRr(rr);
    }
    // The vote finds a P wave before the first `voting` cycles it is asked
    // about (every cycle when negative); `calls` counts the questions.
    int calls = 0;
    void Vote(int voting = -1) {
        SetBlockedPWaveVoteForTesting([this, voting](int16_t, int16_t, uint8_t mode, int16_t& counter) {
            ++calls;
            if (mode == kPVoteCounting && (voting < 0 || calls <= voting)) ++counter;
        });
    }
};

// ---------------------------------------------------------------------------
// The P-wave vote of slow rhythms.

TEST_F(RateFinishing, SlowRhythmVoteSetsTheBlockFlags) {
    struct Case {
        uint8_t migration;
        uint8_t irregular;
        float dpq0;
        int flag;
        uint8_t value;
    };
    for (const Case& k : {Case{0, 0, 0.16f, 8, 1}, Case{2, 0, 0.16f, 6, 1}, Case{0, 1, 0.0f, 6, 2},
                          Case{1, 1, 0.16f, 8, 1}, Case{2, 1, 0.16f, 10, 1}, Case{3, 1, 0.16f, 6, 1}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        calls = 0;
        Vote();
        Regular(8, 333);  // 45 per minute
        WA().migration.MigrationState = k.migration;
        WA().beatresults.RrIrregular = k.irregular;
        WA().pwave.dpq0 = k.dpq0;
        WA().final_stage.PVoteTotal = 2;
        VoteSlowRhythmPWaves();
        EXPECT_EQ(Flag(k.flag), k.value) << int(k.migration) << " " << int(k.irregular);
        EXPECT_EQ(calls, 7);
        EXPECT_EQ(WA().final_stage.PVoteTotal, 9);  // the group's votes are added
    }
}

TEST_F(RateFinishing, SlowRhythmVoteOnlyBelow65PerMinute) {
    Vote();
    Regular(10, 231);  // 65 per minute
    VoteSlowRhythmPWaves();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Flag(8), 0);
}

TEST_F(RateFinishing, SingleChannelVoteAtFiftyNeedsMoreThanThreeVotesPer10s) {
    // At 50 per minute with one channel, a regular rhythm and a small P in
    // lead I the last of the four conditions fails: only V > 3 counts.
    for (int voting : {3, 4}) {
        ResetProcessState();
        SetRhythmLayout(1);
        calls = 0;
        Vote(voting);
        Regular(8, 300);
        Row(1)[1] = 1.0f;
        VoteSlowRhythmPWaves();
        EXPECT_EQ(WA().final_stage.PVoteTotal, voting == 4 ? 4 : 0) << voting;
        EXPECT_EQ(Flag(8), voting == 4 ? 1 : 0) << voting;
    }
}

// One channel that records lead II: the P wave judged is that of lead II,
// the lead the channel records, not that of lead I.  Three votes at 50 per
// minute count only beside a P wave above 2 mm in the recorded lead.
TEST_F(RateFinishing, SingleChannelVoteJudgesThePOfTheRecordedLead) {
    struct Case {
        const char* name;
        float p_lead_i, p_lead_ii;
        int16_t total;
    };
    for (const Case& c : {Case{"tall P in II", 0.0f, 2.5f, 3}, Case{"tall P only in I", 2.5f, 1.0f, 0}}) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetRhythmLayout(1);
        WA().layout.LeadOrder[1] = 2;
        calls = 0;
        Vote(3);
        Regular(8, 300);
        Row(1)[tpar::lead_field::kPPositive] = c.p_lead_i;
        Row(2)[tpar::lead_field::kPPositive] = c.p_lead_ii;
        VoteSlowRhythmPWaves();
        EXPECT_EQ(WA().final_stage.PVoteTotal, c.total);
    }
}

// ---------------------------------------------------------------------------
// The pause check of class 7.

// Cycle 6 of 10 after a pause of 1.8 mean intervals (code 6); the T wave
// of cycle 5 rises `rise` mm above the averaged T wave in leads I and II.
void PauseAfterCycle5(float rise) {
    std::vector<int16_t> rr(11, 250);
    rr[5] = 450;
    SetGroupCycles(1, std::vector<uint8_t>(10, 0), rr, {0, 0, 0, 0, 0, 6});
    SetMeanRr(250);
    WorkArea& wa = WA();
    wa.meas.Measurements.EcgCodes[6] = 7;
    for (int lead = 1; lead <= 12; ++lead) {
        wa.meas.Measurements.Values[lead][13] = 3.0f;
        wa.points.CycleMeasures[lead][5][13] = lead <= 2 ? 3.0f + rise : 3.0f;
    }
}

TEST_F(RateFinishing, DeformedTBeforeThePauseTurnsClass7Into15) {
    PauseAfterCycle5(1.5f);  // two leads, sum 3.0 > 2.6
    CheckClass7Pause();
    EXPECT_EQ(Codes()[6], 15);
    EXPECT_EQ(Flag(15), 1);

    ResetProcessState();
    SetRhythmLayout(12);
    PauseAfterCycle5(1.2f);  // sum 2.4: not enough with twelve channels
    CheckClass7Pause();
    EXPECT_EQ(Codes()[6], 7);
}

TEST_F(RateFinishing, PauseCheckEndsAtAVeryLongPauseOrOutsideClass7) {
    PauseAfterCycle5(1.5f);
    WA().beatpass.CycleRrIntervals[1][5] = 530;  // above 2.1 x 250
    CheckClass7Pause();
    EXPECT_EQ(Codes()[6], 7);

    ResetProcessState();
    SetRhythmLayout(12);
    PauseAfterCycle5(1.5f);
    Codes()[6] = 1;
    CheckClass7Pause();
    EXPECT_EQ(Codes()[6], 1);
    EXPECT_EQ(Flag(15), 0);
}

TEST_F(RateFinishing, PauseCheckMeasuresOnlyNormalClassLeadsAfterANormalCycle) {
    PauseAfterCycle5(1.5f);
    WA().lead_complexes.LeadCycleClass[2][5] = 4;
    CheckClass7Pause();
    EXPECT_EQ(Codes()[6], 7);

    ResetProcessState();
    SetRhythmLayout(12);
    PauseAfterCycle5(1.5f);
    WA().cycles.CycleStatus[1][5] = 1;
    CheckClass7Pause();
    EXPECT_EQ(Codes()[6], 7);
}

// ---------------------------------------------------------------------------
// Heart rates and rhythm class.

TEST_F(RateFinishing, EqualIntervalsGiveTheRateAndNoRange) {
    Regular(12, 200);
    WA().beatresults.HeartRate = 70;
    FinishRatesAndRhythmClass();
    const BeatPassResults& r = WA().beatresults;
    EXPECT_EQ(r.HeartRate, 75);
    EXPECT_EQ(WA().cycles.MeanRrInterval, 200);
    EXPECT_EQ(WA().rhythm.RhythmShortestRr, 0);
    EXPECT_EQ(WA().rhythm.RhythmLongestRr, 0);
    EXPECT_EQ(WA().rhythm.MaxRR, 200);
    EXPECT_EQ(r.MaxHeartRate, 0);
    EXPECT_EQ(r.MinHeartRate, 0);
    EXPECT_EQ(Codes()[6], 0);  // a perfectly regular rhythm is no arrhythmia
}

TEST_F(RateFinishing, RatesFromTheUsableIntervals) {
    // The longest interval is taken from cycle 3 on, the shortest from cycle
    // 2 on; the mean only over intervals usable both ways.
    SetGroupCycles(1, {0, 0, 0, 0, 0, 0}, {250, 180, 240, 260, 250, 250, 250});
    SetMeanRr(250);
    FinishRatesAndRhythmClass();
    const RhythmState& rh = WA().rhythm;
    EXPECT_EQ(rh.RhythmShortestRr, 180);
    EXPECT_EQ(rh.RhythmLongestRr, 260);
    EXPECT_EQ(WA().cycles.MeanRrInterval, 250);  // (240 + 260 + 250 + 250) / 4
    EXPECT_EQ(WA().beatresults.HeartRate, 60);
    EXPECT_EQ(WA().beatresults.MaxHeartRate, 83);
    EXPECT_EQ(WA().beatresults.MinHeartRate, 58);
    EXPECT_EQ(Codes()[6], 1);  // 58 <= 0.9 x 83

    // Ventricular cycles and the intervals around them do not count.
    ResetProcessState();
    SetRhythmLayout(12);
    SetGroupCycles(1, {0, 0, 4, 0, 0, 0}, {250, 250, 150, 350, 250, 250, 250});
    SetMeanRr(250);
    FinishRatesAndRhythmClass();
    EXPECT_EQ(WA().rhythm.MaxRR, 250);
    EXPECT_EQ(WA().cycles.MeanRrInterval, 250);
}

TEST_F(RateFinishing, BigeminyLeavesNoQualifyingInterval) {
    SetGroupCycles(1, {0, 4, 0, 4, 0, 4, 0, 4}, {150, 150, 250});
    for (int c = 1; c <= 8; ++c) WA().beatpass.CycleRrIntervals[1][c] = c % 2 ? 150 : 250;
    SetMeanRr(200);
    FinishRatesAndRhythmClass();
    EXPECT_EQ(WA().cycles.MeanRrInterval, 0);
    EXPECT_EQ(WA().beatresults.HeartRate, 75);  // unchanged
    EXPECT_EQ(WA().beatresults.MaxHeartRate, 0);
}

// The rate range against the repetition of the beats' own intervals, every
// lead's main peaks one RR interval apart as the fiducials are, or steady
// where a wave moves the fiducials: beats that repeat one interval read the
// heart rate alone and no longest interval, while beats that repeat two
// intervals (beats missed at regular places, a bigeminy's pairs) and uneven
// beats keep the range their intervals span.
TEST_F(RateFinishing, OnlyBeatsOfOneIntervalLoseTheirRange) {
    struct Case {
        const char* name;
        std::vector<int16_t> rr;  // RR[0..10], samples
        int16_t fastest, slowest, max_rr;
        int16_t peak_rr = 0;  // the main peaks' one interval (0: the RR intervals)
    };
    const Case cases[] = {
        {"one interval on the peaks, the fiducials spread", {200, 200, 190, 210, 195, 205, 200, 190, 210, 200, 200},
         75, 75, 0, 200},
        {"two intervals: every other beat missed", {200, 200, 400, 200, 400, 200, 400, 200, 400, 200, 400},
         75, 38, 400},
        {"two intervals: a bigeminy's pairs", {130, 130, 270, 130, 270, 130, 270, 130, 270, 130, 270},
         115, 56, 270},
        {"uneven", {200, 200, 130, 245, 170, 220, 150, 190, 235, 140, 210}, 115, 61, 245},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, std::vector<uint8_t>(10, 0), c.rr);
        SetMeanRr(200);
        WorkArea& wa = WA();
        for (int16_t lead = 1; lead <= 12; ++lead) {
            int peak = 100;
            for (int cycle = 1; cycle <= 10; ++cycle) {
                wa.lead_complexes.LeadMainPeak[lead][cycle] = peak;
                peak += c.peak_rr > 0 ? c.peak_rr : c.rr[static_cast<std::size_t>(cycle)];
            }
        }
        FinishRatesAndRhythmClass();
        EXPECT_EQ(wa.beatresults.MaxHeartRate, c.fastest);
        EXPECT_EQ(wa.beatresults.MinHeartRate, c.slowest);
        EXPECT_EQ(wa.rhythm.MaxRR, c.max_rr);
    }
}

TEST_F(RateFinishing, EctopyMarksWithIntervals200And250) {
    // Sh + 45 < Lo, Sh at 0.8 x Lo: the factor 0.8 is the double nearest
    // 0.8, slightly above it, so in a 10-s record Sh < 0.8 x Lo holds and the
    // class stays; in a longer record only the second test applies, which
    // fails, and class 1 becomes 0.
    for (int samples : {2500, 3000}) {
        ResetProcessState();
        SetRhythmLayout(12);
        WA().time.SampleCount = samples;
        WA().time.RecordLengthFactor = samples / 2500.0f;
        SetGroupCycles(1, {0, 0, 0, 0, 0, 0}, {250, 200, 250, 250, 200, 250, 250});
        SetMeanRr(230);
        WA().final_stage.AtrialEctopyCode = 1;
        Codes()[6] = 1;
        FinishRatesAndRhythmClass();
        EXPECT_EQ(WA().rhythm.RhythmShortestRr, 200);
        EXPECT_EQ(WA().rhythm.RhythmLongestRr, 250);
        EXPECT_EQ(Codes()[6], samples == 2500 ? 1 : 0) << samples;
    }
    // A wide spread makes class 0 an arrhythmia.
    ResetProcessState();
    SetRhythmLayout(12);
    SetGroupCycles(1, {0, 0, 0, 0, 0, 0}, {250, 180, 250, 250, 200, 250, 250});
    SetMeanRr(230);
    WA().beatpass.VentricularEctopyCode = 1;
    FinishRatesAndRhythmClass();
    EXPECT_EQ(Codes()[6], 1);
}

TEST_F(RateFinishing, TWaveHumpsHalfwayBetweenBeatsOfAFastRhythm) {
    Regular(10, 100);  // 150 per minute
    WorkArea& wa = WA();
    for (int c = 1; c <= 10; ++c) {
        wa.points.THumpHeight[2][c] = 8;
        wa.points.CycleMeasures[2][c][1] = 0.6f;
        wa.points.LeadCyclePoints[2][c][4] = 100 * c;
        wa.points.THumpPosition[2][c] = 100 * c + 50 + (c % 3);  // within 13 of half the RR
    }
    FinishRatesAndRhythmClass();
    EXPECT_EQ(Codes()[6], 3);

    // In a lead outside II, III, aVF, V1, V2 of a 12-lead group nothing counts.
    ResetProcessState();
    SetRhythmLayout(12);
    Regular(10, 100);
    for (int c = 1; c <= 10; ++c) {
        wa.points.THumpHeight[1][c] = 8;
        wa.points.CycleMeasures[1][c][1] = 0.6f;
        wa.points.LeadCyclePoints[1][c][4] = 100 * c;
        wa.points.THumpPosition[1][c] = 100 * c + 50;
    }
    FinishRatesAndRhythmClass();
    EXPECT_EQ(Codes()[6], 0);
}

TEST_F(RateFinishing, SeriesFlagOfASinusRhythmWithAWeakPq) {
    struct Case {
        int16_t cls;
        float dpq0, wespq;
        uint8_t flag;
    };
    // A stored weight of 1.2 is the float nearest 1.2, above the double 1.2.
    for (const Case& k : {Case{0, 0.16f, 1.0f, 1}, Case{1, 0.16f, 1.1f, 1}, Case{0, 0.16f, 1.2f, 0},
                          Case{2, 0.16f, 1.0f, 0}, Case{0, 0.0f, 1.0f, 0}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        Regular(12, 200);
        Codes()[6] = k.cls;
        WA().pwave.dpq0 = k.dpq0;
        WA().pwave.wespq = k.wespq;
        FinishRatesAndRhythmClass();
        EXPECT_EQ(WA().final_stage.SeriesRhythmFlag1, k.flag) << k.cls << " " << k.wespq;
    }
}

TEST_F(RateFinishing, ThreeGroupsOfSixtySecondsSumBeyond16Bits) {
    SetRhythmLayout(4, true);
    for (int16_t g = 1; g <= 3; ++g) SetGroupCycles(g, std::vector<uint8_t>(75, 0), {200});
    SetMeanRr(200);
    FinishRatesAndRhythmClass();  // 3 x 73 intervals of 200: 43800 samples
    EXPECT_EQ(WA().cycles.MeanRrInterval, 200);
    EXPECT_EQ(WA().beatresults.HeartRate, 75);
}

// ---------------------------------------------------------------------------
// Single-channel corrections.

// One channel recording lead II; ten normal cycles with a P of 0.5 mm, the
// P-wave visibility 2 (search scores 0, noise 2), a row PQ of 0.10 s and
// three cycles with a PQ of 0.10, seven with 0.12.
void SingleChannel(int16_t age) {
    SetRhythmLayout(1);
    WorkArea& wa = WA();
    wa.layout.LeadOrder[1] = 2;
    SetGroupCycles(1, std::vector<uint8_t>(10, 0), {250});
    SetMeanRr(250);
    wa.patient.PatientAge = age;
    wa.noise.NoiseLevel[2] = 2;
    wa.noise.NoiseLevel[1] = 50;  // lead I is not recorded: never read
    auto& rows = wa.meas.Measurements.Values;
    rows[2][3] = 0.5f;
    rows[0][25] = 0.10f;
    rows[0][24] = 0.11f;
    rows[0][46] = 0.40f;
    for (int c = 1; c <= 10; ++c) {
        wa.points.CycleMeasures[2][c][3] = 0.5f;
        wa.pwave.CyclePq[1][c] = c <= 3 ? 0.10f : 0.12f;
    }
}

TEST_F(RateFinishing, SingleChannelShortPqBackedByAMinorityIsPulledUp) {
    SingleChannel(3);
    Codes()[6] = 2;
    Row(0)[37] = 0.1f;
    Row(0)[38] = 0.2f;
    CorrectSingleChannelRecordings();
    EXPECT_FLOAT_EQ(Row(0)[25], 0.12f);  // limit 0.11 at age 3, plus 0.01
    EXPECT_FLOAT_EQ(Row(0)[24], 0.11f);
    EXPECT_EQ(Codes()[6], 0);
    EXPECT_EQ(Codes()[14], 1);
    EXPECT_EQ(Row(0)[37], 0.0f);
    EXPECT_EQ(Row(0)[38], 0.0f);
    EXPECT_FLOAT_EQ(Row(0)[46], 0.40f);  // the recorded lead's noise level is low
}

// Code 14 cleared beforehand: a weak P wave sets it, a clear one leaves it.
TEST_F(RateFinishing, SingleChannelWeakPSetsThePqCode) {
    for (const float p : {0.5f, 0.7f}) {
        SCOPED_TRACE("P " + std::to_string(p));
        ResetProcessState();
        SingleChannel(3);
        Row(2)[3] = p;  // weak below 3 x 2 / 10
        Codes()[14] = 0;
        CorrectSingleChannelRecordings();
        EXPECT_EQ(Codes()[14], p < 0.6f ? 1 : 0);
    }
}

TEST_F(RateFinishing, SingleChannelShortPqLimitsByAge) {
    struct Case {
        int16_t age;
        float pq;
    };
    // Below 3 years the limit is 0.10: a PQ of 0.10 is not short.
    for (const Case& k : {Case{2, 0.10f}, Case{7, 0.12f}, Case{8, 0.121f}}) {
        ResetProcessState();
        SingleChannel(k.age);
        CorrectSingleChannelRecordings();
        EXPECT_FLOAT_EQ(Row(0)[25], k.pq) << "age " << k.age;
    }
}

TEST_F(RateFinishing, SingleChannelCorrectionsNeedAWeakPOrABusyTrace) {
    SingleChannel(3);
    Row(2)[3] = 0.7f;  // 7 >= 3 x 2
    CorrectSingleChannelRecordings();
    EXPECT_FLOAT_EQ(Row(0)[25], 0.10f);
    EXPECT_EQ(Codes()[14], 1);  // as the driver left it

    ResetProcessState();
    SingleChannel(3);
    Row(2)[3] = 0.7f;
    WA().final_stage.SingleLeadBeatHeight = 60;  // busy trace
    Row(2)[44] = 1.0f;
    CorrectSingleChannelRecordings();
    EXPECT_FLOAT_EQ(Row(0)[25], 0.12f);
    EXPECT_FLOAT_EQ(Row(2)[44], 2.5f);  // 1.0 + 60 / 40
    EXPECT_FLOAT_EQ(Row(0)[44], 2.5f);
    EXPECT_EQ(Row(0)[46], 0.0f);

    // Flutter and fibrillation flags keep everything but the beat height.
    ResetProcessState();
    SingleChannel(3);
    Flag(9) = 1;
    CorrectSingleChannelRecordings();
    EXPECT_FLOAT_EQ(Row(0)[25], 0.10f);
}

TEST_F(RateFinishing, SingleChannelLongPqBackedByAMinorityIsPulledDown) {
    SingleChannel(40);
    WorkArea& wa = WA();
    Row(2)[3] = 0.4f;  // 4 < 2.5 x 2
    Row(0)[25] = 0.30f;
    Row(0)[24] = 0.28f;
    wa.beatresults.HeartRate = 72;
    for (int c = 1; c <= 10; ++c) wa.pwave.CyclePq[1][c] = c <= 2 ? 0.30f : 0.18f;
    CorrectSingleChannelRecordings();
    EXPECT_FLOAT_EQ(Row(0)[25], 0.22f);  // limit 0.23 above 60 per minute, minus 0.01
    EXPECT_FLOAT_EQ(Row(0)[24], 0.22f);
}

TEST_F(RateFinishing, MultiChannelRecordingsAreNotCorrected) {
    Row(0)[25] = 0.10f;
    Row(0)[46] = 0.40f;
    WA().final_stage.SingleLeadBeatHeight = 60;
    CorrectSingleChannelRecordings();
    EXPECT_FLOAT_EQ(Row(0)[25], 0.10f);
    EXPECT_FLOAT_EQ(Row(0)[46], 0.40f);
}

}  // namespace
