// The rhythm rules, ectopic relabelling, rate finishing and beat labels of
// the final stage on whole synthetic recordings after the beat pass, the
// T-wave stage and the delineation, run in the order of the final stage
// (the P-wave, migration, fibrillation and ectopy analyses in their neutral
// forms): a clean sinus rhythm, an early narrow beat and a ventricular
// beat with a full pause, and a 60-s recording in three groups of four.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/ectopy/ectopy.h"
#include "analysis/finish/final_stage_steps.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/run_interpretation.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class RhythmFinishingRecordings : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    // The interpretation up to the final stage, whose steps here are the
    // relabelling, rhythm, ectopy and finishing steps in their order.
    static void Interpret(const SyntheticEcg& ecg, const WorkAreaLoadOptions& options = {}) {
        LoadIntoWorkArea(ecg, options);
        WA().patient.PatientAge = 40;
        RunInterpretation();
        ASSERT_EQ(WA().run.AbortFlag, 0);
    }
    static void RunSteps() {
        RelabelPrematureCycles();
        RelabelFromMigrationMarks();
        VoteSlowRhythmPWaves();
        ApplyPqAndAvBlockRules();
        SetRhythmClassAndAvRatio();
        RunEctopySequence();
        CheckClass7Pause();
        SetCodesWithoutEctopy();
        FinishRatesAndRhythmClass();
        CorrectSingleChannelRecordings();
        MapCycleLabels();
    }
    static std::vector<int> Labels(int g = 1) {
        std::vector<int> v;
        for (int c = 1; c <= WA().cycles.CycleCount[g]; ++c) v.push_back(WA().final_stage.BeatLabels[g][c]);
        return v;
    }
};

TEST_F(RhythmFinishingRecordings, CleanSinusRhythmAt75) {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = 75;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    Interpret(ecg);
    const float measured_pq = WA().pwave.dpq0;
    WA().pwave.dpq0 = 0.16f;
    WA().pwave.wespq = 10.0f;
    RunSteps();
    const Tpar& rec = WA().meas.Measurements;
    EXPECT_EQ(rec.EcgCodes[6], 0);  // equal RR intervals are no arrhythmia
    EXPECT_EQ(WA().beatresults.HeartRate, 75);
    EXPECT_EQ(WA().cycles.MeanRrInterval, 200);
    // The row's PQ is filled once, by the interpretation's own rhythm
    // analysis, from the PQ the P waves gave (the generator's 165 ms, less a
    // millisecond, to the hundredth); the steps run again keep it.
    EXPECT_NEAR(measured_pq, ecg.known.pq_ms / 1000, 0.012);
    EXPECT_FLOAT_EQ(rec.Values[0][25], 0.17f);
    EXPECT_FLOAT_EQ(rec.Values[1][31], 75.0f);
    EXPECT_EQ(rec.EcgCodes[9], 1);
    EXPECT_EQ(Labels(), std::vector<int>(static_cast<std::size_t>(WA().cycles.CycleCount[1]), 0));
    for (int k : {7, 20, 25, 30}) EXPECT_EQ(rec.EcgCodes[k], 1) << "code " << k;
}

TEST_F(RhythmFinishingRecordings, EarlyNarrowBeatAndVentricularBeatWithAFullPause) {
    SyntheticEcgOptions o;
    std::vector<BeatPlan> beats(12, BeatPlan{});
    beats[3] = {BeatKind::kPac, 0.52};  // early P, RR 0.65 of the mean
    beats[7] = {BeatKind::kPvc, 0.52};
    beats[8].rr_s = 1.08;  // full compensatory pause
    o.beats = beats;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    Interpret(ecg);
    ASSERT_EQ(WA().cycles.CycleCount[1], 12);
    RunSteps();
    const auto& status = WA().cycles.CycleStatus[1];
    EXPECT_EQ(status[4], 1);  // the early narrow beat
    EXPECT_EQ(status[8], 4);  // the wide beat
    const std::vector<int> labels = Labels();
    EXPECT_EQ(labels[3], 3);
    EXPECT_EQ(labels[7], 2);
    for (int c : {1, 2, 3, 6, 7, 11, 12}) EXPECT_EQ(labels[static_cast<std::size_t>(c - 1)], 0) << "cycle " << c;
    EXPECT_GT(WA().final_stage.AtrialEctopyCode, 0);
    EXPECT_GT(WA().beatpass.VentricularEctopyCode, 0);
}

TEST_F(RhythmFinishingRecordings, SixtySecondsInThreeGroupsOfFour) {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = 75;
    o.duration_s = 60;
    WorkAreaLoadOptions layout;
    layout.layout_mode = 2;
    layout.channels_per_group = 4;
    Interpret(GenerateSyntheticEcg(o), layout);
    ASSERT_EQ(WA().layout.GroupCount, 3);
    for (int g = 1; g <= 3; ++g) EXPECT_GE(WA().cycles.CycleCount[g], 73) << "group " << g;
    RunSteps();  // the mean RR sums some 44000 samples over the groups
    EXPECT_EQ(WA().cycles.MeanRrInterval, 200);
    EXPECT_EQ(WA().beatresults.HeartRate, 75);
    EXPECT_EQ(WA().meas.Measurements.EcgCodes[6], 0);
}

}  // namespace
