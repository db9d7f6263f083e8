// The delineation stage on the generator's clean recording after the beat
// pass and the T-wave stage, with the four per-cycle steps played by the
// generator's annotations: the two rounds and their passes, the group
// points and anchors, the stored measures, the exclusions of cycles and
// leads, and the second round of a lead that failed in every cycle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/delineation/delineation.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Points the annotation steps set, on the 5-sample grid of the delineation
// signal (every lead holds a value there outside its QRS span).
int Grid(int x) { return 3 + 5 * ((x - 3 + 2) / 5); }

struct Annotated {
    int p1, p4, p5, p6, p9, p13, p15, p16, p18, p19, p20;
};

class CycleDelineation : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    void TearDown() override {
        SetDelineationStepsForTesting({});
        ProcessStateTest::TearDown();
    }
    // Beat pass and T-wave stage on a clean recording at 75 per minute.
    void Prepare() {
        SyntheticEcgOptions options;
        options.heart_rate_bpm = 75;
        ecg_ = GenerateSyntheticEcg(options);
        LoadIntoWorkArea(ecg_);
        WA().patient.PatientAge = 40;
        PrepareGroupBeats();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        ASSERT_EQ(WA().cycles.CycleCount[1], static_cast<int>(ecg_.beats.size()));
        ProcessCycleTWaves();
    }
    Annotated Points(int cycle) const {
        const BeatAnnotation& b = ecg_.beats[static_cast<std::size_t>(cycle - 1)];
        return {Grid(b.p_onset), Grid(b.p_peak), Grid(b.p_end),  Grid(b.qrs_onset),  Grid(b.r_peak),
                Grid(b.qrs_end), Grid(b.t_peak - 25), Grid(b.t_peak), Grid(b.t_end), Grid(b.t_end + 10),
                Grid(b.t_end + 15)};
    }
    // The four steps played by the annotations: the points of the beat, a P
    // wave of 1 mm, an R wave, a T wave of 5 mm, a QRS of 0.1 s.
    void InstallAnnotationSteps() {
        SetDelineationStepsForTesting([this](DelineationStep step, int16_t, int16_t lead, int16_t cycle) {
            WorkArea& wa = WA();
            CycleDelineationWork& w = wa.cycle_work;
            calls_[{static_cast<int>(step), lead, cycle, wa.delineation_control.DelineationRound}]++;
            const Annotated a = Points(cycle);
            switch (step) {
                case DelineationStep::kQrsOnsetSide:
                    // The second pass of the first round may place the onset
                    // elsewhere.
                    w.CyclePoints[6] =
                        a.p6 + (Calls(step, lead, cycle, 1) == 2 && wa.delineation_control.DelineationRound == 1
                                    ? second_pass_shift_
                                    : 0);
                    w.CyclePoints[9] = a.p9;
                    break;
                case DelineationStep::kPWave:
                    w.CyclePoints[1] = a.p1;
                    w.CyclePoints[4] = a.p4;
                    w.CyclePoints[5] = a.p5;
                    w.CycleParams[1] = 10.0f;
                    w.CycleParams[3] = 10.0f;
                    break;
                case DelineationStep::kQrsEndSide:
                    w.CyclePoints[13] = a.p13;
                    w.CycleParams[5] = 120.0f;
                    w.CycleParams[24] = 25.0f;
                    break;
                case DelineationStep::kStT:
                    w.CyclePoints[15] = a.p15;
                    w.CyclePoints[16] = a.p16;
                    w.CyclePoints[18] = a.p18;
                    w.CyclePoints[19] = a.p19;
                    w.CyclePoints[20] = a.p20;
                    w.CycleParams[4] = 2.0f;
                    w.CycleParams[13] = 50.0f;
                    w.CycleParams[19] = 12.0f;
                    if (fail_lead_ == lead && wa.delineation_control.DelineationRound == 1)
                        wa.points.DelineationFailed[lead][cycle] = 1;
                    break;
            }
        });
    }
    int Calls(DelineationStep step, int lead, int cycle, int round) const {
        const auto it = calls_.find({static_cast<int>(step), lead, cycle, round});
        return it == calls_.end() ? 0 : it->second;
    }
    SyntheticEcg ecg_;
    std::map<std::tuple<int, int, int, int>, int> calls_;
    int fail_lead_ = 0;
    int second_pass_shift_ = 0;
};

}  // namespace

TEST_F(CycleDelineation, CleanRecordingTakesTheStepsPointsInTwoRounds) {
    Prepare();
    InstallAnnotationSteps();
    DelineateCycles();
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.run.AbortFlag, 0);
    EXPECT_EQ(wa.delineation_control.DelineationRound, 2);
    const int cycles = wa.cycles.CycleCount[1];
    for (int c = 1; c <= cycles; ++c) {
        SCOPED_TRACE("cycle " + std::to_string(c));
        const Annotated a = Points(c);
        const DelineationTables& t = wa.points;
        EXPECT_EQ(t.CycleReference[1][c], a.p6);
        EXPECT_EQ(t.GroupPoint6[1][c], a.p6);
        EXPECT_EQ(t.GroupPoint1[1][c], a.p1);
        EXPECT_EQ(t.GroupPoint5[1][c], a.p5);
        EXPECT_EQ(t.GroupPoint13[1][c], a.p13);
        EXPECT_EQ(t.GroupPoint15[1][c], a.p15);
        EXPECT_EQ(t.GroupPoint18[1][c], a.p18);
        EXPECT_EQ(t.GroupPoint20[1][c], a.p20);
        int delineated = 0;
        for (int lead = 1; lead <= 12; ++lead) {
            SCOPED_TRACE("lead " + std::to_string(lead));
            // aVL of the default waves (I - II / 2) has next to no QRS: the
            // beat pass leaves it without a usable complex, and it is not
            // delineated.  Every other lead is.
            const bool usable =
                wa.lead_complexes.LeadMainPeak[lead][c] != 0 && wa.lead_complexes.LeadCycleClass[lead][c] < 4;
            if (!usable) {
                EXPECT_EQ(t.DelineationFailed[lead][c], 2);
                EXPECT_EQ(Calls(DelineationStep::kQrsOnsetSide, lead, c, 1), 0);
                continue;
            }
            ++delineated;
            EXPECT_EQ(t.DelineationFailed[lead][c], 0);
            EXPECT_EQ(t.LeadCyclePoints[lead][c][1], a.p1);
            EXPECT_EQ(t.LeadCyclePoints[lead][c][18], a.p18);
            const auto& m = t.CycleMeasures[lead][c];
            EXPECT_FLOAT_EQ(m[3], 1.0f);
            EXPECT_FLOAT_EQ(m[5], 12.0f);
            EXPECT_FLOAT_EQ(m[13], 5.0f);
            EXPECT_FLOAT_EQ(m[19], 12.0f);
            EXPECT_FLOAT_EQ(m[24], 0.1f);
            // Round 1: two passes (the anchor moves to the reconciled onset
            // in the first and stays in the second); round 2: one pass.
            EXPECT_EQ(Calls(DelineationStep::kQrsOnsetSide, lead, c, 1), 2);
            EXPECT_EQ(Calls(DelineationStep::kStT, lead, c, 1), 2);
            EXPECT_EQ(Calls(DelineationStep::kQrsOnsetSide, lead, c, 2), 1);
            EXPECT_EQ(Calls(DelineationStep::kStT, lead, c, 2), 1);
        }
        EXPECT_GE(delineated, 11);
    }
    // Only a lead without delineated cycles gets the doubled fit limits.
    for (int lead = 1; lead <= 12; ++lead) {
        int delineated = 0;
        for (int c = 1; c <= cycles; ++c) delineated += wa.points.DelineationFailed[lead][c] == 0;
        EXPECT_EQ(wa.delineation_control.LeadAngleFactor[lead], delineated == 0 ? 2 : 1) << "lead " << lead;
    }
}

TEST_F(CycleDelineation, ThirdPassWhenTheAnchorMovesTwoSamples) {
    for (const int shift : {1, 2, -2}) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        ResetProcessState();
        LoadPhrases();
        calls_.clear();
        Prepare();
        second_pass_shift_ = shift;
        InstallAnnotationSteps();
        DelineateCycles();
        const int passes = std::abs(shift) >= 2 ? 3 : 2;
        for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c) {
            SCOPED_TRACE("cycle " + std::to_string(c));
            EXPECT_EQ(Calls(DelineationStep::kQrsOnsetSide, 1, c, 1), passes);
            // The second round's one pass places the onset unshifted, and
            // the reference follows it.
            EXPECT_EQ(WA().points.CycleReference[1][c], Points(c).p6);
        }
    }
}

TEST_F(CycleDelineation, CycleWithoutPreviousTEndIsExcluded) {
    for (const uint8_t status : {0, 4}) {
        SCOPED_TRACE("status " + std::to_string(status));
        ResetProcessState();
        LoadPhrases();
        calls_.clear();
        Prepare();
        WA().twave.TEnd[1][5] = 0;
        WA().cycles.CycleStatus[1][6] = status;
        InstallAnnotationSteps();
        DelineateCycles();
        const WorkArea& wa = WA();
        for (int lead = 1; lead <= 12; ++lead) {
            EXPECT_EQ(Calls(DelineationStep::kQrsOnsetSide, lead, 6, 1), 0);
            EXPECT_EQ(Calls(DelineationStep::kQrsOnsetSide, lead, 6, 2), 0);
            EXPECT_EQ(wa.points.LeadCyclePoints[lead][6][6], 0);
            // Excluded in the first round, a normal cycle is skipped in the
            // second, which cleared the flags; a ventricular one is excluded
            // again and keeps its class.
            EXPECT_EQ(wa.points.DelineationFailed[lead][6], status == 0 ? 0 : 2) << "lead " << lead;
        }
        EXPECT_EQ(wa.cycles.CycleStatus[1][6], status == 0 ? 3 : 4);
        EXPECT_EQ(wa.points.CycleReference[1][6], 0);
        EXPECT_EQ(wa.points.GroupPoint6[1][6], 0);
        // The next cycle is delineated.
        EXPECT_EQ(Calls(DelineationStep::kQrsOnsetSide, 1, 7, 2), 1);
        EXPECT_EQ(wa.points.CycleReference[1][7], Points(7).p6);
    }
}

TEST_F(CycleDelineation, FirstCycleWithoutFusedOnsetIsExcluded) {
    Prepare();
    WA().beatpass.FusedQrsOnset[1][1] = 0;
    InstallAnnotationSteps();
    DelineateCycles();
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.cycles.CycleStatus[1][1], 3);
    EXPECT_EQ(Calls(DelineationStep::kQrsOnsetSide, 1, 1, 1), 0);
    EXPECT_EQ(wa.points.CycleReference[1][1], 0);
    EXPECT_EQ(wa.points.CycleReference[1][2], Points(2).p6);
    EXPECT_EQ(wa.points.DelineationFailed[1][2], 0);
}

TEST_F(CycleDelineation, LeadWithoutMainPeakIsNotDelineatedInThatCycle) {
    Prepare();
    WA().lead_complexes.LeadMainPeak[2][4] = 0;
    InstallAnnotationSteps();
    DelineateCycles();
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.points.DelineationFailed[2][4], 2);
    EXPECT_EQ(Calls(DelineationStep::kQrsOnsetSide, 2, 4, 1), 0);
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(wa.points.LeadCyclePoints[2][4][n], 0);
    for (int f = 1; f <= 30; ++f) EXPECT_EQ(wa.points.CycleMeasures[2][4][f], 0.0f);
    EXPECT_EQ(wa.points.DelineationFailed[2][5], 0);
    EXPECT_EQ(wa.points.GroupPoint6[1][4], Points(4).p6);
}

TEST_F(CycleDelineation, LeadFailingEveryCycleOfTheFirstRoundGetsWiderLimits) {
    Prepare();
    fail_lead_ = 1;
    InstallAnnotationSteps();
    DelineateCycles();
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.delineation_control.LeadAngleFactor[1], 2);
    EXPECT_EQ(wa.delineation_control.LeadAngleFactor[2], 1);
    for (int c = 1; c <= wa.cycles.CycleCount[1]; ++c) {
        EXPECT_EQ(wa.points.DelineationFailed[1][c], 0) << "cycle " << c;
        EXPECT_EQ(Calls(DelineationStep::kStT, 1, c, 2), 1);
    }
}
