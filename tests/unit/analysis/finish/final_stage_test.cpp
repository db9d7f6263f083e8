// The final analysis stage's frame: the order of its operations and steps,
// the limit columns and clears that stand even when the ECG is refused, the
// lines and refusal for leads whose averaged cycle failed, the refusals
// that end the stage and the one that does not, the measured QT, the P
// amplitudes of the leads, the beat height of a single-channel recording,
// verification mode, and the QRS, QT and PQ spread left unmeasured under
// muscle noise over the complexes (counted over the leads of every group)
// unless the rhythm is fast and wide, and the PQ of a fast wide rhythm's
// retrograde P wave left unmeasured.  The operations of the other analyses
// are replaced through the stage's test hook, which records every call.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/finish/final_stage.h"
#include "analysis/prepare/lead_layout.h"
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

// A lead's inter-beat swing, in tens of microvolts: noisy from 60 microvolts.
constexpr int16_t kNoisyLead = 6;
constexpr int16_t kQuietLead = 5;

// The whole ECG's QRS, QT, QTc and PQ spread, seconds, as the measurements
// leave them.
constexpr float kEcgQrs = 0.09f, kEcgQt = 0.38f, kEcgQtc = 0.41f, kEcgSmallestPq = 0.15f, kEcgLargestPq = 0.17f;

void SetWholeEcgMeasures() {
    auto& row0 = WA().meas.Measurements.Values[0];
    row0[tpar::ecg_field::kQrs] = kEcgQrs;
    row0[tpar::ecg_field::kQt] = kEcgQt;
    row0[tpar::ecg_field::kQtc] = kEcgQtc;
    row0[tpar::ecg_field::kSmallestPq] = kEcgSmallestPq;
    row0[tpar::ecg_field::kLargestPq] = kEcgLargestPq;
}

// The measures above kept, or all of them left unmeasured (0).
void ExpectWholeEcgMeasures(bool kept) {
    const auto& row0 = WA().meas.Measurements.Values[0];
    EXPECT_FLOAT_EQ(row0[tpar::ecg_field::kQrs], kept ? kEcgQrs : 0.0f);
    EXPECT_FLOAT_EQ(row0[tpar::ecg_field::kQt], kept ? kEcgQt : 0.0f);
    EXPECT_FLOAT_EQ(row0[tpar::ecg_field::kQtc], kept ? kEcgQtc : 0.0f);
    EXPECT_FLOAT_EQ(row0[tpar::ecg_field::kSmallestPq], kept ? kEcgSmallestPq : 0.0f);
    EXPECT_FLOAT_EQ(row0[tpar::ecg_field::kLargestPq], kept ? kEcgLargestPq : 0.0f);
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

// Muscle noise over the complexes is counted over the leads of every group:
// a recording in two groups of six, one group noisy and the other quiet, has
// six noisy leads of twelve and keeps its QRS and QT whichever group is the
// noisy one; one noisy lead more in the quiet group leaves them unmeasured,
// again in either order.
TEST_F(FinalStage, QrsAndQtUnderNoiseAreDecidedOverTheLeadsOfEveryGroup) {
    struct Case {
        const char* name;
        int first_noisy, second_noisy;  // noisy leads of each group, from its first slot
        bool kept;
    };
    const Case cases[] = {
        {"first group noisy, second quiet", 6, 0, true},
        {"first group quiet, second noisy", 0, 6, true},
        {"first group noisy, one lead of the second", 6, 1, false},
        {"one lead of the first group, second noisy", 1, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkArea& wa = WA();
        wa.layout.LeadLayoutMode = kLayoutByChannelCount;
        wa.layout.ChannelsPerGroup = 6;
        SetupLeadLayout();
        ASSERT_EQ(wa.layout.GroupCount, 2);
        ASSERT_EQ(wa.layout.LeadCount, 12);
        for (int g = 1; g <= 2; ++g) {
            const int noisy = g == 1 ? c.first_noisy : c.second_noisy;
            for (int k = 1; k <= 6; ++k) wa.noise.NoiseLevel[LeadOfSlot(g, k)] = k <= noisy ? kNoisyLead : kQuietLead;
        }
        wa.beatresults.FastWideRhythm = 0;
        SetWholeEcgMeasures();
        FinishAnalysis();
        ExpectWholeEcgMeasures(c.kept);
    }
}

// A fast rhythm of wide complexes keeps its QRS, QT and PQ spread under
// muscle noise in every lead: no T-P stretch stands between its beats for
// the noise to widen them.  Without the mark the noise leaves them
// unmeasured; without the noise the mark changes nothing.
TEST_F(FinalStage, FastWideRhythmKeepsItsQrsAndQtUnderNoise) {
    struct Case {
        const char* name;
        bool noise, fast_wide, kept;
    };
    const Case cases[] = {
        {"noise over an ordinary rhythm", true, false, false},
        {"noise over a fast wide rhythm", true, true, true},
        {"a quiet fast wide rhythm", false, true, true},
        {"a quiet ordinary rhythm", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkArea& wa = WA();
        ASSERT_EQ(wa.layout.LeadCount, 12);
        for (int i = 1; i <= wa.layout.LeadCount; ++i)
            wa.noise.NoiseLevel[wa.layout.LeadOrder[i]] = c.noise ? kNoisyLead : kQuietLead;
        wa.beatresults.FastWideRhythm = c.fast_wide ? 1 : 0;
        SetWholeEcgMeasures();
        FinishAnalysis();
        ExpectWholeEcgMeasures(c.kept);
    }
}

// Under muscle noise over the complexes a QTc of 0.50 s or more at 100 per
// minute or slower is kept with its QT (no lengthening by the noise reaches
// it), one just under it is left unmeasured; faster, Bazett's correction
// raises a normal QT that far, and even a QTc of 0.55 s is left unmeasured.
// The QRS of complexes not wide in their average is left unmeasured either
// way.
TEST_F(FinalStage, LongQtcUnderNoiseIsKeptFromHalfASecond) {
    struct Case {
        const char* name;
        float qtc, heart_rate;
        bool kept;
    };
    const Case cases[] = {
        {"QTc 0.50 s at 75 per minute", 0.50f, 75.0f, true},
        {"QTc 0.49 s at 75 per minute", 0.49f, 75.0f, false},
        {"QTc 0.50 s at 100 per minute", 0.50f, 100.0f, true},
        {"QTc 0.55 s at 120 per minute", 0.55f, 120.0f, false},
        {"QTc 0.55 s at 150 per minute", 0.55f, 150.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkArea& wa = WA();
        for (int i = 1; i <= wa.layout.LeadCount; ++i) wa.noise.NoiseLevel[wa.layout.LeadOrder[i]] = kNoisyLead;
        wa.beatresults.FastWideRhythm = 0;
        SetWholeEcgMeasures();
        auto& row0 = wa.meas.Measurements.Values[0];
        row0[tpar::ecg_field::kQtc] = c.qtc;
        row0[tpar::ecg_field::kHeartRate] = c.heart_rate;
        FinishAnalysis();
        EXPECT_FLOAT_EQ(row0[tpar::ecg_field::kQrs], 0.0f);
        EXPECT_FLOAT_EQ(row0[tpar::ecg_field::kQt], c.kept ? kEcgQt : 0.0f);
        EXPECT_FLOAT_EQ(row0[tpar::ecg_field::kQtc], c.kept ? c.qtc : 0.0f);
    }
}

// A fast rhythm of wide complexes whose P wave, inverted in two of II, III
// and aVF, stands closer after the complex before (60 / heart rate - QRS -
// PQ) than before its own complex (PQ) leaves its PQ, PQmin and PQmax
// unmeasured.  At 120 per minute (0.5 s) with a QRS of 0.125 s the two
// distances are equal at a PQ of 0.1875 s; a QRS under 0.10 s is a narrow
// one and keeps its PQ.  The P phase code 3 is a negative P.
class RetrogradePq : public FinalStage {};

TEST_F(RetrogradePq, APWaveNearerTheComplexBeforeLeadsNoComplex) {
    struct Case {
        const char* name;
        bool fast_wide;
        float qrs, pq;
        int16_t phase_ii, phase_iii, phase_avf;
        bool kept;
    };
    const float kJustNarrow = std::nextafter(0.10f, 0.0f);
    const Case cases[] = {
        {"retrograde P inverted in II, III and aVF", true, 0.125f, 0.19f, 3, 3, 3, false},
        {"no fast-wide mark", false, 0.125f, 0.19f, 3, 3, 3, true},
        {"QRS of 0.10 s", true, 0.10f, 0.25f, 3, 3, 3, false},
        {"QRS just under 0.10 s", true, kJustNarrow, 0.25f, 3, 3, 3, true},
        {"inverted in III and aVF", true, 0.125f, 0.19f, 2, 3, 3, false},
        {"inverted in II and aVF", true, 0.125f, 0.19f, 3, 1, 3, false},
        {"inverted in aVF alone", true, 0.125f, 0.19f, 2, 4, 3, true},
        {"PQ equal to the distance after the complex before", true, 0.125f, 0.1875f, 3, 3, 3, true},
        {"PQ shorter than the distance after the complex before", true, 0.125f, 0.18f, 3, 3, 3, true},
    };
    constexpr float kSmallestPq = 0.11f, kLargestPq = 0.26f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetUp();
        WorkArea& wa = WA();
        wa.beatresults.FastWideRhythm = c.fast_wide ? 1 : 0;
        auto& row0 = wa.meas.Measurements.Values[0];
        row0[tpar::ecg_field::kHeartRate] = 120.0f;
        row0[tpar::ecg_field::kQrs] = c.qrs;
        row0[tpar::ecg_field::kPq] = c.pq;
        row0[tpar::ecg_field::kSmallestPq] = kSmallestPq;
        row0[tpar::ecg_field::kLargestPq] = kLargestPq;
        auto& codes = wa.meas.Measurements.LeadCodes;
        codes[2][tpar::lead_code::kPPhase] = c.phase_ii;
        codes[3][tpar::lead_code::kPPhase] = c.phase_iii;
        codes[6][tpar::lead_code::kPPhase] = c.phase_avf;
        FinishAnalysis();
        EXPECT_FLOAT_EQ(row0[tpar::ecg_field::kPq], c.kept ? c.pq : 0.0f);
        EXPECT_FLOAT_EQ(row0[tpar::ecg_field::kSmallestPq], c.kept ? kSmallestPq : 0.0f);
        EXPECT_FLOAT_EQ(row0[tpar::ecg_field::kLargestPq], c.kept ? kLargestPq : 0.0f);
        EXPECT_FLOAT_EQ(row0[tpar::ecg_field::kQrs], c.qrs);
    }
}
