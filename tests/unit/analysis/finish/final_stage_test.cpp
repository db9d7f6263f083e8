// The final analysis stage's frame: the order of its operations and steps,
// the limit columns and clears that stand even when the ECG is refused, the
// lines and refusal for leads whose averaged cycle failed, the refusals
// that end the stage and the one that does not, the measured QT, the P
// amplitudes of the leads, the beat height of a single-channel recording,
// and verification mode.  The operations of the other analyses are replaced
// through the stage's test hook, which records every call.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/finish/final_stage.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;
using Calls = std::vector<std::string>;
const std::string kLeadUnclear = "Трудно разобраться с отв.";

const Calls kAnalysisCalls = {
    "DelineateAveragedCycle(0)", "AgreeExtraWavesAcrossLeads", "RelabelPrematureCycles", "AssembleLeadResults",
    "MeasureQt", "SelectCharacteristicPCycles", "An_pq", "SelectSimilarCyclesForMigration",
    "DelineateAveragedCycle(1)", "AnalysePPIntervals", "ScreenPEnergyAndFlutterHumps", "AnalysePacemakerMigration",
    "RelabelFromMigrationMarks", "VoteSlowRhythmPWaves", "AnalyzeRhythm", "RunEctopySequence", "CheckClass7Pause",
    "SetCodesWithoutEctopy", "FinishRatesAndRhythmClass", "ComputeGlobalMeasurements", "MeasureQt", "RoundResults",
    "CorrectSingleChannelRecordings", "AdjustLowAmplitudes", "ClassifyHeartRate", "MapCycleLabels"};

Calls Upto(const std::string& last) {
    Calls calls;
    for (const std::string& c : kAnalysisCalls) {
        calls.push_back(c);
        if (c == last) break;
    }
    return calls;
}

class FinalStage : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
        SyntheticEcgOptions o;
        o.duration_s = 4.0;
        LoadIntoWorkArea(GenerateSyntheticEcg(o));
        WorkArea& wa = WA();
        wa.cycles.CycleCount[1] = 4;
        calls_.clear();
        actions_.clear();
        SetFinalStageCallsForTesting([this](std::string_view call) {
            const std::string name(call);
            calls_.push_back(name);
            const auto it = actions_.find(name);
            if (it != actions_.end()) it->second();
            return true;
        });
    }
    void TearDown() override {
        SetFinalStageCallsForTesting({});
        ProcessStateTest::TearDown();
    }

    // The averaged-cycle delineation marks these leads failed.
    void FailLeads(std::vector<int16_t> leads) {
        actions_["DelineateAveragedCycle(0)"] = [leads] {
            for (const int16_t lead : leads) WA().meas.Measurements.LeadCodes[lead][8] = 7;
        };
    }

    Calls calls_;
    std::map<std::string, std::function<void()>> actions_;
};

TEST_F(FinalStage, RunsItsStepsInOrder) {
    FinishAnalysis();
    EXPECT_EQ(calls_, kAnalysisCalls);
    EXPECT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(ConclusionChannel0(), Lines{});
}

TEST_F(FinalStage, LeadsWhoseAveragedCycleFailed) {
    struct Case {
        const char* name;
        uint8_t layout_mode;
        std::vector<int16_t> failed;
        Lines lines;
        uint8_t abort;
    };
    // Leads are counted in the order of LeadOrder (I .. V6 here).
    const Case cases[] = {
        {"two leads", 0, {4, 9}, {}, 0},
        {"three leads: the third named", 0, {2, 4, 9, 12}, {kLeadUnclear + "V3"}, 1},
        {"layout mode 4: a line from the third on", 4, {1, 2, 10, 11}, {kLeadUnclear + "V4", kLeadUnclear + "V5"}, 0},
        {"aVR's name", 0, {1, 2, 4}, {kLeadUnclear + "AVR"}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WorkArea& wa = WA();
        ResetProcessState();
        SetUp();
        wa.layout.LeadLayoutMode = k.layout_mode;
        wa.final_stage.RhythmFlags[3] = 1;
        wa.final_stage.EpisodeFlags[9] = 1;
        wa.final_stage.CycleFormMatch[1][2] = 1;
        FailLeads(k.failed);
        FinishAnalysis();
        Lines lines = k.lines;
        if (!lines.empty()) lines.push_back("");  // the channel's text ends with a line break
        EXPECT_EQ(ConclusionChannel0(), lines);
        EXPECT_EQ(wa.run.AbortFlag, k.abort);
        EXPECT_EQ(calls_, k.abort ? Upto("DelineateAveragedCycle(0)") : kAnalysisCalls);
        // Limit columns and clears stand in every case.
        const auto& rows = wa.meas.Measurements.Values;
        EXPECT_FLOAT_EQ(rows[1][40], 0.8f);
        EXPECT_FLOAT_EQ(rows[1][41], -0.6f);
        EXPECT_FLOAT_EQ(rows[7][40], 2.0f);
        EXPECT_FLOAT_EQ(rows[10][40], 1.0f);
        EXPECT_FLOAT_EQ(rows[10][41], -0.8f);
        EXPECT_FLOAT_EQ(rows[12][40], 0.6f);
        EXPECT_FLOAT_EQ(rows[12][41], -1.0f);
        EXPECT_EQ(wa.final_stage.RhythmFlags[3], 0);
        EXPECT_EQ(wa.final_stage.EpisodeFlags[9], 0);
        EXPECT_EQ(wa.final_stage.CycleFormMatch[1][2], 0);
    }
}

TEST_F(FinalStage, RefusalsOfTheLeadResultsAndPCyclesEndTheStageThatOfThePqAnalysisDoesNot) {
    for (const std::string refusing : {"AssembleLeadResults", "SelectCharacteristicPCycles", "An_pq"}) {
        SCOPED_TRACE(refusing);
        ResetProcessState();
        SetUp();
        actions_[refusing] = [] { WA().run.AbortFlag = 1; };
        FinishAnalysis();
        EXPECT_EQ(WA().run.AbortFlag, 1);
        EXPECT_EQ(calls_, refusing == "An_pq" ? kAnalysisCalls : Upto(refusing));
    }
}

TEST_F(FinalStage, MeasuredQtBecomesTheExpectedQt) {
    struct Case {
        float qt;
        int16_t expected;
    };
    // 0.402 x 250 in single precision is 100.5, which rounds to even.
    const Case cases[] = {{0.4f, 100}, {0.402f, 100}, {0.406f, 102}, {0.0f, 77}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.qt);
        WA().qtnorms.ExpectedQtSamples = 77;
        bool first = true;
        actions_["MeasureQt"] = [&first, k] {
            if (first) WA().mvalues.MeasuredQt = k.qt;
            first = false;
        };
        FinishAnalysis();
        EXPECT_EQ(WA().qtnorms.ExpectedQtSamples, k.expected);
    }
}

TEST_F(FinalStage, MissingCharacteristicPAmplitudesTakeTheLeadRows) {
    WorkArea& wa = WA();
    actions_["DelineateAveragedCycle(0)"] = [] {
        for (int16_t lead = 1; lead <= 12; ++lead) {
            WA().meas.Measurements.Values[lead][1] = 0.1f * lead;
            WA().meas.Measurements.Values[lead][2] = 0.05f * lead;
        }
    };
    wa.pwave.Ap1[3] = 1.5f;
    wa.pwave.Ap2[5] = -0.7f;
    FinishAnalysis();
    for (int16_t lead = 1; lead <= 12; ++lead) {
        EXPECT_FLOAT_EQ(wa.pwave.Ap1[lead], lead == 3 ? 1.5f : 0.1f * lead) << lead;
        EXPECT_FLOAT_EQ(wa.pwave.Ap2[lead], lead == 5 ? -0.7f : 0.05f * lead) << lead;
    }
}

TEST_F(FinalStage, BeatHeightOfASingleChannelRecording) {
    struct Case {
        int16_t channels;
        std::vector<int16_t> heights;
        int32_t expected;
    };
    const Case cases[] = {
        {1, {10, 30, 150, 45}, 29},  // 0 + 10 + 80 + 25 over 4 = 28.75
        {1, {22, 23, 24, 21}, 2},    // 2 + 3 + 4 + 1 over 4 = 2.5, to even
        {12, {100, 100, 100, 100}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expected);
        WorkArea& wa = WA();
        wa.layout.ChannelsPerGroup = k.channels;
        wa.final_stage.SingleLeadBeatHeight = -1;
        for (int16_t c = 1; c <= 4; ++c) wa.cycles.GroupBeatAmplitude[c] = k.heights[static_cast<std::size_t>(c - 1)];
        FinishAnalysis();
        EXPECT_EQ(wa.final_stage.SingleLeadBeatHeight, k.expected);
    }
}

TEST_F(FinalStage, VerificationModeTakesTheCycleZeroRecordsAndAppliesTheLimits) {
    WorkArea& wa = WA();
    wa.run.VerificationMode = 1;
    for (int16_t lead = 1; lead <= 12; ++lead)
        for (int k = 1; k <= 30; ++k) wa.points.CycleMeasures[lead][0][k] = static_cast<float>(lead * 100 + k);
    FinishAnalysis();
    Calls expected = kAnalysisCalls;
    expected.erase(expected.begin());
    expected.insert(expected.end() - 1, "ApplyAmplitudeLimits");
    EXPECT_EQ(calls_, expected);
    EXPECT_EQ(wa.run.AbortFlag, 0);
    for (int16_t lead = 1; lead <= 12; ++lead)
        for (int k = 1; k <= 30; ++k)
            ASSERT_EQ(wa.meas.Measurements.Values[lead][k], static_cast<float>(lead * 100 + k)) << lead << "/" << k;
    for (int16_t lead = 1; lead <= 12; ++lead) EXPECT_EQ(wa.meas.Measurements.LeadCodes[lead][8], 0);
}

}  // namespace
