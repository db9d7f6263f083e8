// The rhythm analysis on the generator's recordings after the beat pass,
// the T-wave stage and the delineation, with the extra-wave consensus and
// the P-energy screening of the final stage run before it, and the lead
// rows of the averaged cycles (P waves, PQ) taken from the generator's
// known values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/analysis_stages.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class RhythmRecordings : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    // The stages before the final one, then what the final stage sets
    // before it analyses the rhythm.
    void Prepare(const SyntheticEcgOptions& options, const WorkAreaLoadOptions& layout = {}) {
        ecg_ = GenerateSyntheticEcg(options);
        LoadIntoWorkArea(ecg_, layout);
        WorkArea& wa = WA();
        wa.patient.PatientAge = 40;
        wa.meas.Measurements.EcgCodes[7] = 1;
        wa.meas.Measurements.EcgCodes[9] = 1;
        PrepareGroupBeats();
        ASSERT_EQ(wa.run.AbortFlag, 0);
        ProcessCycleTWaves();
        DelineateCycles();
        ASSERT_EQ(wa.run.AbortFlag, 0);
        AgreeExtraWavesAcrossLeads();
        SetPWaveRows();
        ScreenPEnergyAndFlutterHumps();
    }
    // The averaged P wave and PQ of every lead, and the same P wave in every
    // delineated cycle.
    void SetPWaveRows() {
        WorkArea& wa = WA();
        const double pq_s = ecg_.known.pq_ms / 1000.0;
        for (int lead = 1; lead <= 12; ++lead) {
            const double mm = ecg_.known.amplitudes[static_cast<std::size_t>(lead - 1)].p * 10.0;
            if (mm == 0.0) continue;
            const float p1 = static_cast<float>(std::max(mm, 0.0));
            const float p2 = static_cast<float>(std::max(-mm, 0.0));
            auto& row = wa.meas.Measurements.Values[lead];
            row[1] = p1;
            row[2] = p2;
            row[3] = p1 + p2;
            row[25] = static_cast<float>(pq_s);
            wa.meas.Measurements.LeadCodes[lead][1] = p1 > 0.0f ? 2 : 3;
            wa.pwave.Ap1[lead] = p1;
            wa.pwave.Ap2[lead] = p2;
            for (int c = 0; c <= wa.cycles.CycleCount[1]; ++c) {
                auto& f = wa.points.CycleMeasures[lead][c];
                f[1] = p1;
                f[2] = p2;
                f[3] = p1 + p2;
                f[24] = 0.1f;
                f[25] = static_cast<float>(pq_s);
                if (c > 0) wa.points.LeadCycleShapeCodes[lead][c][1] = p1 > 0.0f ? 2 : 3;
            }
        }
        wa.meas.Measurements.Values[0][29] = static_cast<float>(ecg_.known.qt_ms / 1000.0);
    }
    static uint8_t Flag(int f) { return WA().final_stage.RhythmFlags[f]; }
    SyntheticEcg ecg_;
};

TEST_F(RhythmRecordings, CleanSinusRhythmAt75) {
    SyntheticEcgOptions options;
    options.heart_rate_bpm = 75;
    Prepare(options);
    AnalyzeRhythm();
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.meas.Measurements.EcgCodes[9], 1);
    EXPECT_EQ(wa.rhythm.ArrhythmiaMark, 0);
    EXPECT_EQ(wa.beatresults.RrIrregular, 0);
    EXPECT_EQ(wa.beatresults.HeartRate, 75);
    for (int f : {1, 3, 9, 11, 12, 13, 14}) EXPECT_EQ(Flag(f), 0) << "flag " << f;
    // Leads whose averaged P wave stands 0.4 mm or more: I (0.8), II (1.5),
    // III (0.7), aVR (-1.15), aVF (1.1), V1 (0.6), V6 (0.5); V2..V5 have
    // no room before the QRS for their PQ at this rate.
    EXPECT_EQ(wa.rhythm.Amerc, 7);
    float sizes = 0.0f;
    for (int lead : {1, 2, 3, 4, 6, 7, 12}) sizes += wa.meas.Measurements.Values[lead][3];
    EXPECT_NEAR(wa.rhythm.AmercPSum, sizes, 1e-5);
}

TEST_F(RhythmRecordings, FibrillationLikeRecording) {
    // Irregular RR without P waves, fibrillation waves of up to 0.1 mV.
    SyntheticEcgOptions options;
    options.atrial.rhythm = AtrialRhythm::kFibrillation;
    Prepare(options);
    AnalyzeRhythm();
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.meas.Measurements.EcgCodes[9], 3);
    EXPECT_EQ(wa.beatresults.RrIrregular, 1);
    EXPECT_EQ(wa.rhythm.ArrhythmiaMark, 1);
    EXPECT_EQ(wa.rhythm.Amerc, 0);
    EXPECT_EQ(Flag(9), 1);
    EXPECT_EQ(Flag(12), 0);
}

TEST_F(RhythmRecordings, FlutterWithRegularConduction) {
    // Flutter at 300 per minute conducted 2:1: regular RR.
    SyntheticEcgOptions options;
    options.atrial.rhythm = AtrialRhythm::kFlutter;
    options.atrial.conduction = {2};
    Prepare(options);
    ASSERT_EQ(WA().atrial.AtrialRate, 300);
    AnalyzeRhythm();
    EXPECT_EQ(WA().meas.Measurements.EcgCodes[9], 1);
    EXPECT_EQ(Flag(12), 1);
    for (int f : {9, 13, 14}) EXPECT_EQ(Flag(f), 0) << "flag " << f;
}

// Conducted 4:1, three flutter waves stand in V2's T-P stretch.
// The P wave the walk places there is inverted, lies 30 samples or more
// right of the window's left end without an onset of its own, and its
// humps do not fit right of the expected onset (the previous T end): the
// validation rejects V2 in every cycle, and with no delineated cycle in
// that main lead the delineation refuses the recording.
TEST_F(RhythmRecordings, FlutterConductedFourToOneLosesV2) {
    SyntheticEcgOptions options;
    options.atrial.rhythm = AtrialRhythm::kFlutter;
    options.atrial.conduction = {4};
    ecg_ = GenerateSyntheticEcg(options);
    LoadIntoWorkArea(ecg_);
    WorkArea& wa = WA();
    wa.patient.PatientAge = 40;
    PrepareGroupBeats();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    ProcessCycleTWaves();
    DelineateCycles();
    EXPECT_EQ(wa.run.AbortFlag, 1);
    constexpr int16_t kV2 = 8;
    for (int16_t c = 2; c <= wa.cycles.CycleCount[1]; ++c)
        EXPECT_EQ(wa.points.DelineationFailed[kV2][c], kDelineationFailedFlag) << "cycle " << c;
}

TEST_F(RhythmRecordings, FlutterWithVariableConduction) {
    SyntheticEcgOptions options;
    options.atrial.rhythm = AtrialRhythm::kFlutter;
    options.atrial.conduction = {2, 4};
    Prepare(options);
    ASSERT_EQ(WA().atrial.AtrialRate, 300);
    AnalyzeRhythm();
    EXPECT_EQ(WA().meas.Measurements.EcgCodes[9], 3);
    EXPECT_EQ(Flag(13), 1);
    EXPECT_EQ(Flag(12), 0);
}

TEST_F(RhythmRecordings, SixtySecondsOfIrregularRhythmInThreeGroups) {
    SyntheticEcgOptions options;
    options.atrial.rhythm = AtrialRhythm::kFibrillation;
    options.atrial.fibrillation_rr_mean_s = 0.5;
    options.atrial.fibrillation_rr_spread_s = 0.2;
    options.duration_s = 60.0;
    WorkAreaLoadOptions layout;
    layout.layout_mode = 2;
    layout.channels_per_group = 4;
    Prepare(options, layout);
    ASSERT_EQ(WA().layout.GroupCount, 3);
    ASSERT_NO_THROW(AnalyzeRhythm());
    EXPECT_EQ(WA().meas.Measurements.EcgCodes[9], 3);
    EXPECT_EQ(WA().rhythm.ArrhythmiaMark, 1);
}

}  // namespace
