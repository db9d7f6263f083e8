// FindBlockedPWave on hand-filled cycle tables: the counting of cycles after
// a blocked P wave in second-degree AV block, the pause classes of mode 0
// (Mobitz type II, blocked atrial extrasystole, sinoatrial block), the
// PQ-lengthening run of Mobitz type I, and the fibrillation pre-vote.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/rhythm_tables.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;
using namespace ecg::rhythm;
using namespace ecg::tpar;
using namespace ecg::tpar::rhythm_flag;

namespace {

class BlockedPWave : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        SetRhythmLayout(12);
    }
    static auto& Flags() { return WA().final_stage.RhythmFlags; }
    static void StrongP(int c, float pq, int32_t p_position = 0) {
        WA().pwave.PWaveWeight[1][c] = 5.0f;
        WA().pwave.CyclePq[1][c] = pq;
        WA().migration.PPosition[1][c] = p_position;
    }
    static int FlagsSet() {
        int k = 0;
        for (int f = 0; f <= 15; ++f) k += Flags()[f] != 0;
        return k;
    }

    // Second-degree AV block at 50 per minute: P waves every 200 samples
    // (75 per minute) with a PQ of 0.18 s, every third one blocked on the T
    // wave of the cycle before the pause.  QRS onsets 300, 500, 900, 1100,
    // 1500, 1700, 2100; the blocked waves at 655, 1255 and 1855 are the T
    // humps of cycles 2, 4 and 6.
    static void AvBlockEveryThirdP() {
        SetGroupCycles(1, {0, 0, 0, 0, 0, 0, 0}, {300, 200, 400, 200, 400, 200, 400, 400});
        SetMeanRr(300);
        const int32_t onsets[] = {300, 500, 900, 1100, 1500, 1700, 2100};
        for (int c = 1; c <= 7; ++c) {
            WA().points.CycleReference[1][c] = onsets[c - 1];
            StrongP(c, 0.18f, onsets[c - 1] - 45);
        }
        WA().selection.GroupTHump[1][2] = 655;
        WA().selection.GroupTHump[1][4] = 1255;
        WA().selection.GroupTHump[1][6] = 1855;
        WA().migration.MeanPP = 200;
    }
};

// ---------------------------------------------------------------------------
// Counting pass and Mobitz type II.

TEST_F(BlockedPWave, CountingPassCountsEachCycleAfterABlockedP) {
    AvBlockEveryThirdP();
    // Humps of 10 units in leads I and II on cycles 2 and 4 make 20 > 5 x 1 + 10.
    for (int lead : {1, 2}) {
        WA().points.THumpHeight[lead][2] = 10;
        WA().points.THumpHeight[lead][4] = 10;
    }
    int16_t counter = 0;
    for (int16_t c = 2; c <= 7; ++c) FindBlockedPWave(1, c, 1, counter);
    EXPECT_EQ(counter, 3);  // cycles 3, 5 and 7
    EXPECT_EQ(WA().final_stage.PVoteStrongCount, 2);
    EXPECT_EQ(FlagsSet(), 0);  // counting sets no flag
}

TEST_F(BlockedPWave, CountingSkipsACycleWhoseOwnStrongPStandsApartFromTheCandidate) {
    AvBlockEveryThirdP();
    // No hump before cycle 3; an extra wave 50 samples before the cycle's
    // own strong P wave is the candidate, and that P wave stands apart
    // from it.
    WA().selection.GroupTHump[1][2] = 0;
    WA().final_stage.GroupExtraWavePosition[1][3] = 805;
    int16_t counter = 0;
    FindBlockedPWave(1, 3, 1, counter);
    EXPECT_EQ(counter, 0);
    // 110 samples before it (or a weak own P wave) it counts.
    WA().final_stage.GroupExtraWavePosition[1][3] = 745;
    FindBlockedPWave(1, 3, 1, counter);
    EXPECT_EQ(counter, 1);
    WA().final_stage.GroupExtraWavePosition[1][3] = 805;
    WA().pwave.PWaveWeight[1][3] = 3.0f;
    FindBlockedPWave(1, 3, 1, counter);
    EXPECT_EQ(counter, 2);
}

// An extra wave or a far P wave as the candidate counts only when it stands
// higher than the noise the group's twelve leads carry together (NoiseLevel
// / 10 mm per lead): under muscle noise the leads agree on noise
// excursions in the T-P stretch.
TEST_F(BlockedPWave, CountingSkipsACandidateNoHigherThanTheGroupNoise) {
    struct Case {
        const char* name;
        bool far_p;        // a strong P wave 0.64 s before its QRS, else an extra wave
        float height;      // the extra wave's summed height or the P weight, mm
        int16_t noise;     // NoiseLevel of every lead
        int16_t expected;  // the count
    };
    const Case cases[] = {
        {"extra wave, no noise", false, 2.0f, 0, 1},
        {"extra wave below the summed noise", false, 3.5f, 3, 0},
        {"extra wave above the summed noise", false, 3.7f, 3, 1},
        {"far P within the summed noise", true, 5.0f, 5, 0},
        {"far P above the summed noise", true, 5.0f, 4, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AvBlockEveryThirdP();
        WA().selection.GroupTHump[1][2] = 0;
        for (int lead = 1; lead <= 12; ++lead) WA().noise.NoiseLevel[lead] = k.noise;
        if (k.far_p) {
            StrongP(3, 0.64f);
            WA().pwave.PWaveWeight[1][3] = k.height;
            WA().final_stage.GroupExtraWavePosition[1][3] = 0;
        } else {
            WA().final_stage.GroupExtraWavePosition[1][3] = 745;
            WA().final_stage.GroupExtraWaveHeight[1][3] = k.height;
        }
        int16_t counter = 0;
        FindBlockedPWave(1, 3, 1, counter);
        EXPECT_EQ(counter, k.expected);
    }
}

TEST_F(BlockedPWave, AVeryLongPqMarksTheWaveAsNotConducted) {
    // No hump and no extra wave: a strong P wave 0.64 s before its QRS.
    SetGroupCycles(1, {0, 0, 0, 0}, {250});
    SetMeanRr(250);
    StrongP(3, 0.64f);
    int16_t counter = 0;
    FindBlockedPWave(1, 3, 1, counter);
    EXPECT_EQ(counter, 1);
    WA().pwave.CyclePq[1][3] = 0.58f;
    FindBlockedPWave(1, 3, 1, counter);
    EXPECT_EQ(counter, 1);
}

TEST_F(BlockedPWave, ModeZeroAfterThePauseSetsMobitzTwoAndNeverCounts) {
    AvBlockEveryThirdP();
    for (int lead = 1; lead <= 12; ++lead) WA().points.LeadCycleShapeCodes[lead][3][2] = 2;
    WA().points.THumpHeight[1][2] = 6;  // a lead shows the hump: taken at once
    int16_t counter = 7;
    FindBlockedPWave(1, 3, 0, counter);
    EXPECT_EQ(Flags()[kMobitz2], 1);
    EXPECT_EQ(Flags()[kBlockedAtrialExtrasystoles], 0);
    EXPECT_EQ(counter, 7);
    for (int lead = 1; lead <= 12; ++lead) EXPECT_EQ(WA().points.LeadCycleShapeCodes[lead][3][2], 0) << lead;

    // Without a lead's hump the hump is taken because it lies midway
    // between the P waves around it (200 samples from each).
    ResetProcessState();
    SetRhythmLayout(12);
    AvBlockEveryThirdP();
    FindBlockedPWave(1, 7, 0, counter);
    EXPECT_EQ(Flags()[kMobitz2], 1);
    EXPECT_EQ(counter, 7);
    // Without a P mark in the previous cycle a candidate is always Mobitz II.
    ResetProcessState();
    SetRhythmLayout(12);
    SetGroupCycles(1, {0, 0, 0, 0}, {250, 250, 400, 250});
    SetMeanRr(250);
    WA().selection.GroupTHump[1][2] = 600;
    FindBlockedPWave(1, 3, 0, counter);
    EXPECT_EQ(Flags()[kMobitz2], 1);
    EXPECT_EQ(counter, 7);
}

TEST_F(BlockedPWave, AnEarlyPOnTheTWaveWithoutQrsIsABlockedAtrialExtrasystole) {
    // Sinus rhythm, P-P 250, PQ 45 samples; the P wave after cycle 3 comes
    // 130 samples after that cycle's P wave, on its T wave, and is blocked.
    SetGroupCycles(1, {0, 0, 0, 0, 0}, {250, 250, 250, 380, 250, 250});
    SetMeanRr(270);
    const int32_t onsets[] = {250, 500, 750, 1130, 1380};
    for (int c = 1; c <= 5; ++c) {
        WA().points.CycleReference[1][c] = onsets[c - 1];
        StrongP(c, 0.18f, onsets[c - 1] - 45);
    }
    WA().migration.MeanPP = 250;
    WA().selection.GroupTHump[1][3] = 835;
    WA().points.THumpHeight[2][3] = 8;
    int16_t counter = 0;
    FindBlockedPWave(1, 4, 0, counter);
    EXPECT_EQ(Flags()[kBlockedAtrialExtrasystoles], 1);
    EXPECT_EQ(Flags()[kMobitz2], 0);
    // Within 60 samples of the previous QRS onset it is no extrasystole.
    Flags().Fill(uint8_t{0});
    WA().selection.GroupTHump[1][3] = 805;
    FindBlockedPWave(1, 4, 0, counter);
    EXPECT_EQ(Flags()[kBlockedAtrialExtrasystoles], 0);
    EXPECT_EQ(Flags()[kMobitz2], 1);
    EXPECT_EQ(counter, 0);
}

TEST_F(BlockedPWave, GeneratedAvBlockWithEveryThirdPBlocked) {
    // P waves every 0.8 s with a PQ of 0.18 s, every third one blocked:
    // QRS intervals of 0.8 and 1.6 s, about 50 per minute.  The blocked P
    // waves stand in the T-P segments as the extra waves of the cycles
    // after the pauses.
    LoadPhrases();
    SyntheticEcgOptions options;
    options.beats = AvConduction(0.8, {0.18, 0.18, -0.18}, 13);
    const SyntheticEcg ecg = GenerateSyntheticEcg(options);
    LoadIntoWorkArea(ecg);
    WorkArea& wa = WA();
    wa.patient.PatientAge = 40;
    PrepareGroupBeats();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    ProcessCycleTWaves();
    DelineateCycles();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    AgreeExtraWavesAcrossLeads();

    const int n = wa.cycles.CycleCount[1];
    std::vector<int> blocked;  // P centres of the blocked waves followed by a cycle
    for (std::size_t i = 0; i + 1 < ecg.beats.size(); ++i)
        if (!ecg.beats[i].conducted()) blocked.push_back(ecg.beats[i].p_peak);
    std::vector<int> after_pause;
    for (int c = 2; c <= n; ++c)
        if (wa.beatpass.CycleRrIntervals[1][c - 1] > 300) after_pause.push_back(c);
    ASSERT_EQ(after_pause.size(), blocked.size());
    ASSERT_EQ(blocked.size(), 3u);
    for (std::size_t k = 0; k < blocked.size(); ++k)
        EXPECT_NEAR(wa.final_stage.GroupExtraWavePosition[1][after_pause[k]], blocked[k], 5) << k;

    int16_t counter = 0;
    for (int16_t c = 2; c <= n; ++c) FindBlockedPWave(1, c, 1, counter);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(FlagsSet(), 0);

    // Mode 0 after each pause: Mobitz type II (no P mark before the
    // blocked wave), the counter untouched.
    for (int c : after_pause) FindBlockedPWave(1, static_cast<int16_t>(c), 0, counter);
    EXPECT_EQ(Flags()[kMobitz2], 1);
    EXPECT_EQ(Flags()[kSinoauricularBlock], 0);
    EXPECT_EQ(counter, 3);
}

// ---------------------------------------------------------------------------
// Mobitz type I.

TEST_F(BlockedPWave, LengtheningPqBeforeADroppedBeatIsMobitzOne) {
    // PQ 0.20, 0.28, 0.33 s on cycles 2, 3, 4, then the dropped beat before
    // cycle 5.
    SetGroupCycles(1, {0, 0, 0, 0, 0, 0}, {250, 250, 260, 270, 480, 250, 250});
    SetMeanRr(290);
    StrongP(1, 0.18f);
    StrongP(2, 0.20f);
    StrongP(3, 0.28f);
    StrongP(4, 0.33f);
    StrongP(5, 0.18f);
    WA().pwave.SmallestCyclePq = 0.18f;
    WA().pwave.LargestCyclePq = 0.33f;
    for (int lead = 1; lead <= 12; ++lead) WA().points.LeadCycleShapeCodes[lead][5][2] = 2;
    int16_t counter = 0;
    FindBlockedPWave(1, 5, 0, counter);
    EXPECT_EQ(Flags()[kMobitz1], 1);
    EXPECT_EQ(WA().migration.MigrationState, 2);
    const auto& row = WA().meas.Measurements.Values[0];
    EXPECT_FLOAT_EQ(row[ecg_field::kPq], 0.20f);
    EXPECT_FLOAT_EQ(row[ecg_field::kSmallestPq], 0.18f);
    EXPECT_FLOAT_EQ(row[ecg_field::kLargestPq], 0.33f);
    for (int lead = 1; lead <= 12; ++lead) EXPECT_EQ(WA().points.LeadCycleShapeCodes[lead][5][2], 0) << lead;
    EXPECT_EQ(Flags()[kMobitz2] + Flags()[kSinoauricularBlock], 0);
    EXPECT_EQ(counter, 0);
}

TEST_F(BlockedPWave, PqRunWindows) {
    struct Case {
        const char* what;
        float pq1, pq2, pq3;
        float weight3;
        bool found;
    };
    // The run on cycles 2, 3, 4 seen from cycle 5.
    for (const Case& k : {Case{"0.20, 0.28, 0.33", 0.20f, 0.28f, 0.33f, 5.0f, true},
                          Case{"middle PQ 0.19 s", 0.15f, 0.19f, 0.30f, 5.0f, false},
                          Case{"growth of only 0.06 s", 0.22f, 0.25f, 0.28f, 5.0f, false},
                          Case{"not growing step by step", 0.20f, 0.32f, 0.30f, 5.0f, false},
                          Case{"weak P wave on the last cycle", 0.20f, 0.28f, 0.33f, 2.5f, false}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, {0, 0, 0, 0, 0}, {250, 250, 260, 270, 480, 250});
        SetMeanRr(290);
        StrongP(2, k.pq1);
        StrongP(3, k.pq2);
        StrongP(4, k.pq3);
        WA().pwave.PWaveWeight[1][4] = k.weight3;
        int16_t counter = 0;
        FindBlockedPWave(1, 5, 0, counter);
        EXPECT_EQ(Flags()[kMobitz1], k.found ? 1 : 0) << k.what;
        EXPECT_EQ(WA().migration.MigrationState, k.found ? 2 : 0) << k.what;
    }

    // Forward: PQ 0.18, 0.22, 0.26 s on the cycle itself and the two after it.
    ResetProcessState();
    SetRhythmLayout(12);
    SetGroupCycles(1, {0, 0, 0, 0, 0}, {250, 500, 250, 260, 270, 250});
    SetMeanRr(290);
    StrongP(2, 0.18f);
    StrongP(3, 0.22f);
    StrongP(4, 0.26f);
    int16_t counter = 0;
    FindBlockedPWave(1, 2, 0, counter);
    EXPECT_EQ(Flags()[kMobitz1], 1);
    EXPECT_FLOAT_EQ(WA().meas.Measurements.Values[0][ecg_field::kPq], 0.18f);

    // The forward window needs its third cycle before the last cycle
    // (cycle 3 of 5 is the last start): from cycle 4 nothing is found.
    ResetProcessState();
    SetRhythmLayout(12);
    SetGroupCycles(1, {0, 0, 0, 0, 0}, {250, 250, 250, 500, 260, 250});
    SetMeanRr(290);
    StrongP(4, 0.18f);
    StrongP(5, 0.22f);
    FindBlockedPWave(1, 4, 0, counter);
    EXPECT_EQ(Flags()[kMobitz1], 0);
}

TEST_F(BlockedPWave, AKnownPqLengtheningRunEndsEveryCallThatTestsForIt) {
    SetGroupCycles(1, {0, 0, 0, 0, 0}, {250, 250, 250, 360, 250, 250});
    SetMeanRr(250);
    WA().migration.MigrationState = 2;
    WA().selection.GroupTHump[1][3] = 900;  // a candidate for the counting pass
    for (int lead = 1; lead <= 12; ++lead) WA().points.LeadCycleShapeCodes[lead][3][2] = 2;

    // Mode 0, any cycle: flag 10, shape codes cleared, nothing else.
    int16_t counter = 0;
    FindBlockedPWave(1, 3, 0, counter);
    EXPECT_EQ(Flags()[kMobitz1], 1);
    EXPECT_EQ(FlagsSet(), 1);
    for (int lead = 1; lead <= 12; ++lead) EXPECT_EQ(WA().points.LeadCycleShapeCodes[lead][3][2], 0) << lead;

    // Mode 1 after an interval above 1.4 x M (360 > 350): the same, uncounted.
    Flags().Fill(uint8_t{0});
    FindBlockedPWave(1, 4, 1, counter);
    EXPECT_EQ(Flags()[kMobitz1], 1);
    EXPECT_EQ(counter, 0);
    // Mode 1 after an ordinary interval goes on and counts the hump.
    Flags().Fill(uint8_t{0});
    FindBlockedPWave(1, 5, 1, counter);
    EXPECT_EQ(Flags()[kMobitz1], 0);
    EXPECT_EQ(counter, 0);  // no hump before cycle 5
    WA().selection.GroupTHump[1][4] = 1150;
    FindBlockedPWave(1, 5, 1, counter);
    EXPECT_EQ(counter, 1);
}

TEST_F(BlockedPWave, AShortIntervalAfterAnExcludedCycleHasNoEffect) {
    SetGroupCycles(1, {0, 0, 3, 0, 0}, {250, 250, 250, 220, 250, 250});
    SetMeanRr(250);
    WA().migration.MigrationState = 2;
    WA().selection.GroupTHump[1][3] = 900;
    int16_t counter = 0;
    FindBlockedPWave(1, 4, 0, counter);  // 220 < 0.9 x 250
    FindBlockedPWave(1, 4, 1, counter);
    EXPECT_EQ(FlagsSet(), 0);
    EXPECT_EQ(counter, 0);
    // 225 still lies below 0.9 x 250 taken in extended precision; 226 goes on.
    WA().beatpass.CycleRrIntervals[1][3] = 225;
    FindBlockedPWave(1, 4, 0, counter);
    EXPECT_EQ(FlagsSet(), 0);
    WA().beatpass.CycleRrIntervals[1][3] = 226;
    FindBlockedPWave(1, 4, 0, counter);
    EXPECT_EQ(Flags()[kMobitz1], 1);
}

// ---------------------------------------------------------------------------
// Sinoatrial block.

TEST_F(BlockedPWave, APauseOfTwoIntervalsWithoutPIsSinoatrialBlock) {
    struct Case {
        const char* what;
        int16_t before, pause, after;
        uint8_t previous_status;
        bool last;
        bool flag;
    };
    // Cycle 4 of 6 (or of 4 when last) after the pause; M = 250.
    for (const Case& k : {Case{"two intervals", 250, 500, 250, 0, false, true},
                          Case{"1.92 x M, twice the intervals around it", 250, 480, 250, 0, false, true},
                          Case{"1.84 x M", 250, 460, 250, 0, false, false},
                          Case{"1.36 x: an ordinary interval", 250, 340, 250, 0, false, false},
                          Case{"previous cycle ventricular", 250, 500, 250, 4, false, false},
                          Case{"previous cycle excluded", 250, 500, 250, 3, false, true},
                          Case{"last cycle, 1.88 x M", 250, 470, 0, 0, true, true},
                          Case{"last cycle, 1.86 x M", 250, 465, 0, 0, true, false}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        if (k.last)
            SetGroupCycles(1, {0, 0, k.previous_status, 0}, {250, 250, k.before, k.pause, 250});
        else
            SetGroupCycles(1, {0, 0, k.previous_status, 0, 0, 0}, {250, 250, k.before, k.pause, k.after, 250, 250});
        SetMeanRr(250);
        int16_t counter = 0;
        FindBlockedPWave(1, 4, 0, counter);
        EXPECT_EQ(Flags()[kSinoauricularBlock], k.flag ? 1 : 0) << k.what;
        EXPECT_EQ(Flags()[kMobitz2], 0) << k.what;
        EXPECT_EQ(counter, 0) << k.what;
    }
}

TEST_F(BlockedPWave, TheFollowingIntervalHasOnlyTheFactorOnePointFourTest) {
    // After an excluded cycle only the following interval can make the pause
    // ordinary.  With M = 170 the following 240 is not below 1.4 x M, so its
    // test fails, while a factor-1.5 test (240 < 255, 350 < 360 and below
    // 375 samples) would hold; above 1.98 x M (336.6) the pause is a block.
    SetGroupCycles(1, {0, 0, 3, 0, 0, 0}, {250, 250, 170, 350, 240, 170, 170});
    SetMeanRr(170);
    int16_t counter = 0;
    FindBlockedPWave(1, 4, 0, counter);
    EXPECT_EQ(Flags()[kSinoauricularBlock], 1);
    // Below 1.4 x the following interval the pause is ordinary.
    Flags().Fill(uint8_t{0});
    WA().beatpass.CycleRrIntervals[1][4] = 251;
    WA().beatpass.GroupMeanRrInterval[1] = 180;  // 251 < 1.4 x 180
    FindBlockedPWave(1, 4, 0, counter);
    EXPECT_EQ(Flags()[kSinoauricularBlock], 0);
}

// ---------------------------------------------------------------------------
// Fibrillation pre-vote.

TEST_F(BlockedPWave, FibrillationPreVoteOfThePShapeCodes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> shapes;
        bool goes_on;
    };
    // Three leads; a known PQ-lengthening run shows whether the call went
    // past the vote.
    for (const Case& k : {Case{"1, 1, 2 (B 4, A 1)", {1, 1, 2}, true}, Case{"1, 2, 4 (B 2, A 1)", {1, 2, 4}, false},
                          Case{"2, 3, 5", {2, 3, 5}, false}, Case{"none", {0, 0, 0}, true}}) {
        ResetProcessState();
        SetRhythmLayout(3);
        SetGroupCycles(1, {0, 0, 0, 0}, {250});
        SetMeanRr(250);
        Flags()[kFibrillation] = 1;
        WA().migration.MigrationState = 2;
        for (int lead = 1; lead <= 3; ++lead)
            WA().points.LeadCycleShapeCodes[lead][3][9] = k.shapes[static_cast<std::size_t>(lead - 1)];
        int16_t counter = 0;
        FindBlockedPWave(1, 3, 0, counter);
        EXPECT_EQ(Flags()[kMobitz1], k.goes_on ? 1 : 0) << k.what;
    }
}

TEST_F(BlockedPWave, FibrillationPreVoteOfHumpsAndExtraWaves) {
    struct Case {
        const char* what;
        int16_t hump, extra;
        bool goes_on;
    };
    // Lead I codes P shape 2 (A = 1); leads II and III show a hump on the
    // previous T wave or an extra wave (noise level 2).
    for (const Case& k : {Case{"humps of noise + 11 (B 6)", 13, 0, true},
                          Case{"humps of noise + 8 (B 4)", 10, 0, true},
                          Case{"humps of noise + 6 (C 2, B 0)", 8, 0, true},
                          Case{"extra waves of 8 (B 4)", 0, 8, true},
                          Case{"extra waves of 5 (B 2)", 0, 5, false}}) {
        ResetProcessState();
        SetRhythmLayout(3);
        SetGroupCycles(1, {0, 0, 0, 0}, {250});
        SetMeanRr(250);
        Flags()[kFibrillation] = 1;
        WA().migration.MigrationState = 2;
        WA().points.LeadCycleShapeCodes[1][3][9] = 2;
        for (int lead = 2; lead <= 3; ++lead) {
            WA().noise.NoiseLevel[lead] = 2;
            WA().points.THumpHeight[lead][2] = k.hump;
            WA().points.ExtraWaveHeight[lead][3] = k.extra;
        }
        int16_t counter = 0;
        FindBlockedPWave(1, 3, 0, counter);
        EXPECT_EQ(Flags()[kMobitz1], k.goes_on ? 1 : 0) << k.what;
    }
}

}  // namespace
