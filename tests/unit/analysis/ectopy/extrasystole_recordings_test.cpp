// The ventricular extrasystole classes of whole synthetic recordings, read
// from the measurement record after the complete interpretation: a single
// ventricular beat, bigeminy, trigeminy, a couplet, two isolated ones, an
// early and an interpolated one, and varying coupling intervals.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/run_interpretation.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Fixture for tests that run the whole interpretation. The helpers pass nothing back to each
// other: Interpret leaves its results in the process-wide work area, and Statuses, Labels and the
// tests read them from there.
class ExtrasystoleRecordings : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    // Expects a freshly reset state with the phrases loaded. The age is set between the load and
    // the run, so the interpretation sees 40 in every recording.
    static void Interpret(const std::vector<BeatPlan>& beats) {
        SyntheticEcgOptions o;
        o.beats = beats;
        LoadIntoWorkArea(GenerateSyntheticEcg(o));
        WA().patient.PatientAge = 40;
        RunInterpretation();
    }
    static std::vector<int> Statuses() {
        std::vector<int> v;
        for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c) v.push_back(WA().cycles.CycleStatus[1][c]);
        return v;
    }
    // Cycles count from 1 and the vector from 0, so element e is cycle e + 1. Where each planned
    // beat gives one cycle, e is also the beat's entry in the plan.
    static std::vector<int> Labels() {
        std::vector<int> v;
        for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c) v.push_back(WA().final_stage.BeatLabels[1][c]);
        return v;
    }
};

// Sinus beats at 0.8 s with ventricular beats at the given entries, each at
// a coupling of 0.5 s and followed by a full compensatory pause.
std::vector<BeatPlan> SinusWithVentricularBeats(int count, const std::vector<int>& at) {
    std::vector<BeatPlan> beats(static_cast<std::size_t>(count), BeatPlan{});
    for (int k : at) {
        beats[static_cast<std::size_t>(k)] = {BeatKind::kPvc, 0.5};
        // 0.5 + 1.1 s makes two sinus steps of 0.8 s, so the sinus beats after the pause fall back
        // on their old grid. In a couplet at 6 and 7, entry 7 first gets 1.1 s and is then
        // overwritten as ventricular, leaving the pause to entry 8; the check on the kind gives
        // the same result where the entries come in descending order.
        if (k + 1 < count && beats[static_cast<std::size_t>(k + 1)].kind == BeatKind::kNormal)
            beats[static_cast<std::size_t>(k + 1)].rr_s = 1.1;
    }
    return beats;
}

TEST_F(ExtrasystoleRecordings, VentricularClassCodes) {
    struct Case {
        const char* what;
        std::vector<int> at;  // entries of the ventricular beats
        int code21;
    };
    const Case cases[] = {
        {"one ventricular beat", {6}, 2},
        {"bigeminy", {7, 9, 11}, 4},
        {"trigeminy", {5, 8, 11}, 3},
        {"couplet", {6, 7}, 5},
        {"two isolated", {3, 8}, 6},
    };
    for (const Case& k : cases) {
        // The cases share one process, so each starts from a reset state; the work area would
        // otherwise still hold the case before.
        ResetProcessState();
        LoadPhrases();
        Interpret(SinusWithVentricularBeats(14, k.at));
        ASSERT_EQ(WA().run.AbortFlag, 0) << k.what;
        EXPECT_EQ(WA().meas.Measurements.EcgCodes[21], k.code21)
            << k.what << " " << ::testing::PrintToString(Statuses());
        const std::vector<int> labels = Labels();
        for (int entry : k.at) {
            // Stops the test where fewer cycles were found than planned, as the label lookup below
            // would read past the end of the vector.
            ASSERT_LT(entry, static_cast<int>(labels.size())) << k.what;
            EXPECT_EQ(labels[static_cast<std::size_t>(entry)], 2) << k.what << " beat " << entry;
        }
    }
}

TEST_F(ExtrasystoleRecordings, EarlyAndInterpolatedVentricularBeats) {
    struct Case {
        const char* what;
        BeatKind kind;
        double coupling_s, after_s;
        int code24;
    };
    // The first and last cases fill two sinus steps (0.34 + 1.26 and 0.50 + 1.10 s), a full pause.
    // The interpolated beat fits between sinus beats 0.45 + 0.40 = 0.85 s apart, about one step.
    const Case cases[] = {
        {"within the expected QT", BeatKind::kPvc, 0.34, 1.26, 2},
        {"interpolated", BeatKind::kInterpolatedPvc, 0.45, 0.40, 4},
        {"neither", BeatKind::kPvc, 0.50, 1.10, 1},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        LoadPhrases();
        std::vector<BeatPlan> beats(14, BeatPlan{});
        beats[7] = {k.kind, k.coupling_s};
        beats[8].rr_s = k.after_s;
        Interpret(beats);
        ASSERT_EQ(WA().run.AbortFlag, 0) << k.what;
        EXPECT_EQ(WA().meas.Measurements.EcgCodes[24], k.code24)
            << k.what << " " << ::testing::PrintToString(Statuses()) << " QT " << WA().qtnorms.ExpectedQtSamples;
        // The timing must not change the class: each case is still a single ventricular beat.
        EXPECT_EQ(WA().meas.Measurements.EcgCodes[21], 2) << k.what;
    }
}

TEST_F(ExtrasystoleRecordings, VaryingCouplingIntervals) {
    // Couplings of 100, 110 and 125 samples: a spread of 25; of 100, 105
    // and 110: a spread of 10.
    for (const auto& [couplings, code22] :
         {std::pair<std::vector<double>, int>{{0.40, 0.44, 0.50}, 2}, {{0.40, 0.42, 0.44}, 1}}) {
        ResetProcessState();
        LoadPhrases();
        std::vector<BeatPlan> beats(15, BeatPlan{});
        for (int k = 0; k < 3; ++k) {
            // Entries 3, 7 and 11, with three sinus beats between neighbours, so that each
            // ventricular beat stands alone.
            const auto at = static_cast<std::size_t>(3 + 4 * k);
            beats[at] = {BeatKind::kPvc, couplings[static_cast<std::size_t>(k)]};
            // The pause takes up what the coupling leaves of 1.6 s, for example 1.16 after 0.44,
            // so only the coupling varies and the sinus grid stays put.
            beats[at + 1].rr_s = 1.6 - couplings[static_cast<std::size_t>(k)];
        }
        Interpret(beats);
        ASSERT_EQ(WA().run.AbortFlag, 0);
        EXPECT_EQ(WA().meas.Measurements.EcgCodes[22], code22) << ::testing::PrintToString(Statuses());
        EXPECT_EQ(WA().meas.Measurements.EcgCodes[21], 6);
    }
}

TEST_F(ExtrasystoleRecordings, NarrowComplexExtrasystoles) {
    struct Case {
        const char* what;
        std::vector<int> at;  // entries of the early narrow beats
        int code17;
    };
    const Case cases[] = {
        {"one", {6}, 2},
        {"a pair at cycles 6 and 7", {5, 6}, 5},
        {"a pair at cycles 2 and 3", {1, 2}, 5},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        LoadPhrases();
        std::vector<BeatPlan> beats(14, BeatPlan{});
        for (int e : k.at) beats[static_cast<std::size_t>(e)] = {BeatKind::kPac, 0.52};
        // Relies on the entries being in ascending order, so that the last one ends the early
        // beats. With 0.52 + 0.95 = 1.47 s around a single early beat, the pause falls short of
        // two sinus steps.
        beats[static_cast<std::size_t>(k.at.back() + 1)].rr_s = 0.95;
        Interpret(beats);
        ASSERT_EQ(WA().run.AbortFlag, 0) << k.what;
        EXPECT_EQ(WA().meas.Measurements.EcgCodes[17], k.code17)
            << k.what << " " << ::testing::PrintToString(Statuses());
        // Early narrow beats must leave the ventricular class at the value for a recording without
        // ventricular beats.
        EXPECT_EQ(WA().meas.Measurements.EcgCodes[21], 1) << k.what;
    }
}

}  // namespace
