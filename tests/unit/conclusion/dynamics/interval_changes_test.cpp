// The comparison block in channel 0: its heading, the interval-change line
// with its number texts, the parts left out for values not measured, the
// paced-rhythm shortcut and the closing lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/datetime.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "records/tpar.h"
#include "support/channel_lines.h"
#include "support/process_state.h"
#include "support/rule_tables.h"
#include "support/tpar_builder.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;
namespace f = tpar::ecg_field;

// Runs CompareWithPreviousEcg on two sets of measurements and checks the text it leaves in channel
// 0 together with the result fields it fills. The fixture describes the pair of ECGs, Now and
// Before write their measurements, and Run or IntervalLine performs the comparison and returns
// what was written. The paced tests call the comparison directly and also check the statement
// status, conclusion code and recommendation code. Everything lives in global areas, so
// measurements must be set before the comparison, and a repeated case needs a reset followed by
// SetUp.
const std::string kHeading = std::string(12, ' ') + "По сравнению с ЭКГ  N 3  от 5-3-24";
const std::string kTachycardia = "- отмечается появление Тахикардии. Исключить ошибку кардиостимуляции";
const std::string kBradycardia = "- отмечается появление Брадикардии. Исключить ошибку кардиостимуляции";

// Two twelve-lead ECGs with empty tables; the earlier one is ECG 3 of
// 5 March 2024.
class IntervalChanges : public ProcessStateTest {
protected:
    // Tests also call this by hand after ResetProcessState, so that each further case starts from
    // the same pair of ECGs.
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
        SetEcgLeads({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        SetEarlierEcgLeads({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        WA().earlier.PreviousLeadCount = 12;
        WA().earlier.PreviousEcgNumber = 3;
        // The half day puts the earlier ECG at noon; the heading must still show the plain day,
        // 5-3-24.
        WA().earlier.PreviousEcgDate = EncodeDate(2024, 3, 5) + 0.5;
    }
    // The builder is a temporary, but its calls write through to the work area, so nothing has to
    // be kept or committed.
    static TparBuilder Now() { return TparBuilder(WA().meas.Measurements); }
    static TparBuilder Before() { return TparBuilder(WA().meas.PreviousMeasurements); }
    // The whole channel, blank lines included (the open last line dropped).
    static Lines Run() {
        CompareWithPreviousEcg();
        Lines lines = ConclusionChannel0();
        // Removes one empty line at most. Other blank lines must stay because IntervalLine finds
        // its line by position.
        if (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }
    // The interval line of the block.
    static std::string IntervalLine() {
        const Lines lines = Run();
        return lines.size() > 5 ? lines[5] : "<no interval line>";
    }
    static const din_rez& Result() { return CA().ecg.comparison.DynamicsResult; }
};

// Equal values still produce the full block: the interval line stays empty and the closing lines
// state that there is no change.
TEST_F(IntervalChanges, EqualMeasurementsGiveTheBlockWithAnEmptyIntervalLine) {
    Now().Ecg(f::kPq, 0.16f).Ecg(f::kHeartRate, 70);
    Before().Ecg(f::kPq, 0.16f).Ecg(f::kHeartRate, 70);
    EXPECT_EQ(Run(), (Lines{"8", "3", kHeading, "", "0", "", "", "1", " без динамики", "7"}));
    EXPECT_EQ(Result().r_din, 0);
}

TEST_F(IntervalChanges, EachChangeHasItsText) {
    struct Case {
        int field;
        float before, now;
        std::string text;
    };
    // Rate and axis differences fill three characters, with the plus in the first and the minus
    // next to the digits: "+ 5", "+15", " -5". An axis shift of 2 is silent and 3 is reported. An
    // axis of 0 counts as measured, so 0 to 40 gives "+40", whereas 0 in the other fields means no
    // measurement.
    const Case cases[] = {
        {f::kPq, 0.16f, 0.18f, "PQ +0.02"},
        {f::kPq, 0.18f, 0.17f, "PQ -0.01"},
        {f::kQrs, 0.09f, 0.08f, "   QRS -0.01"},
        {f::kQrs, 0.08f, 0.11f, "   QRS +0.03"},
        {f::kQt, 0.38f, 0.40f, "   QT +0.02"},
        {f::kQtc, 0.410f, 0.425f, "   QTc +0.015"},
        {f::kQtc, 0.425f, 0.410f, "   QTc -0.015"},
        {f::kHeartRate, 70, 75, "   ЧСС + 5"},
        {f::kHeartRate, 80, 95, "   ЧСС +15"},
        {f::kHeartRate, 75, 70, "   ЧСС  -5"},
        {f::kAxis, 30, 32, ""},
        {f::kAxis, 30, 28, ""},
        {f::kAxis, 30, 33, "   Эл.о + 3"},
        {f::kAxis, 30, -20, "   Эл.о -50"},
        {f::kAxis, 0, 40, "   Эл.о +40"},
        // An interval either ECG did not measure is no change.
        {f::kQrs, 0, 0.09f, ""},
        {f::kQt, 0.40f, 0, ""},
        {f::kQtc, 0, 0.41f, ""},
        {f::kHeartRate, 0, 70, ""},
    };
    for (const Case& c : cases) {
        ResetProcessState();
        SetUp();
        // Only one field is set per case, so the others stay unmeasured and add no text. A part
        // keeps its three leading spaces even when it stands first.
        Before().Ecg(c.field, c.before);
        Now().Ecg(c.field, c.now);
        EXPECT_EQ(IntervalLine(), c.text) << "field " << c.field << " " << c.before << " -> " << c.now;
    }
}

// PQ is equal in the first half, so it adds no text itself but lets P through. In the second half
// the current ECG lacks PQ, and the same P change of 0.02 disappears.
TEST_F(IntervalChanges, PIsLookedAtOnlyWithPqInBothEcgs) {
    Before().Ecg(f::kPq, 0.16f).Ecg(f::kPDuration, 0.10f);
    Now().Ecg(f::kPq, 0.16f).Ecg(f::kPDuration, 0.12f);
    EXPECT_EQ(IntervalLine(), "   P +0.02");

    ResetProcessState();
    SetUp();
    Before().Ecg(f::kPq, 0.16f).Ecg(f::kPDuration, 0.10f);
    Now().Ecg(f::kPDuration, 0.12f);
    EXPECT_EQ(IntervalLine(), "");
}

TEST_F(IntervalChanges, PartsFollowInTheirOrder) {
    Before().Ecg(f::kPq, 0.16f).Ecg(f::kQrs, 0.08f).Ecg(f::kHeartRate, 70).Ecg(f::kAxis, 40);
    Now().Ecg(f::kPq, 0.18f).Ecg(f::kQrs, 0.09f).Ecg(f::kHeartRate, 75).Ecg(f::kAxis, 10);
    EXPECT_EQ(IntervalLine(), "PQ +0.02   QRS +0.01   ЧСС + 5   Эл.о -30");
}

// A paced rate change is the comparison's finding: the heading names the
// earlier ECG, a "7" closes the heading's block (a paced comparison has no
// interval line), and the rate lines follow as a finding.
TEST_F(IntervalChanges, PacedTachycardia) {
    Now().EcgCode(tpar::ecg_code::kDiagnosis1, 21).Ecg(f::kHeartRate, 95);
    Before().Ecg(f::kHeartRate, 80);
    // An earlier code in the first place, which the paced finding must replace with 28.
    CA().ecg.result.CoreConclusion.Codes[1] = 40;
    CompareWithPreviousEcg();
    // The paced rate line carries no plus: 80 to 95 reads " 15" here, where the interval line
    // would read "+15".
    EXPECT_EQ(NonBlankLines(ONEECG), (Lines{"8", "3", kHeading, "7", "1", kTachycardia, "   ЧСС  15", "2", " Cito", "7"}));
    EXPECT_EQ(Result().r_din, 6);
    EXPECT_EQ(Result().T_92[1], 6);
    EXPECT_EQ(CA().ecg.findings.FindingFlags.V7[28], 5);
    EXPECT_EQ(CA().ecg.result.CoreConclusion.Codes[1], 28);
    EXPECT_EQ(CA().ecg.result.DynamicsRecommendationCode, 7);
}

// Code 21 counts from either ECG and from the second diagnosis as well. The fall from 62 to 48
// gives -14, and the finding uses slot 2 and statement 29 instead of slot 1 and 28.
TEST_F(IntervalChanges, PacedBradycardiaInTheEarlierEcgsRhythm) {
    Before().EcgCode(tpar::ecg_code::kDiagnosis2, 21).Ecg(f::kHeartRate, 62);
    Now().Ecg(f::kHeartRate, 48);
    CompareWithPreviousEcg();
    EXPECT_EQ(NonBlankLines(ONEECG), (Lines{"8", "3", kHeading, "7", "1", kBradycardia, "   ЧСС -14", "2", " Cito", "7"}));
    EXPECT_EQ(Result().T_92[2], 6);
    EXPECT_EQ(CA().ecg.findings.FindingFlags.V7[29], 5);
    EXPECT_EQ(CA().ecg.result.CoreConclusion.Codes[1], 29);
}

TEST_F(IntervalChanges, PacedTachycardiaByTheEpisodeRate) {
    Now().EcgCode(tpar::ecg_code::kDiagnosis1, 21).Ecg(f::kHeartRate, 85).Ecg(f::kEpisodeRate, 92);
    Before().Ecg(f::kHeartRate, 70);
    CompareWithPreviousEcg();
    // Index 5 follows "8", "3", the heading, "7" and "1" once blank lines are left out.
    EXPECT_EQ(NonBlankLines(ONEECG).at(5), kTachycardia);
}

TEST_F(IntervalChanges, PacedWithoutAReportableChangeWritesOnlyTheEnd) {
    struct Case {
        float before, now;
    };
    // Nine per minute is no change; a rate of 0 is not measured.
    for (const Case c : {Case{81, 90}, Case{60, 51}, Case{0, 95}, Case{95, 0}, Case{70, 75}}) {
        ResetProcessState();
        SetUp();
        Now().EcgCode(tpar::ecg_code::kDiagnosis1, 21).Ecg(f::kHeartRate, c.now);
        Before().Ecg(f::kHeartRate, c.before);
        CompareWithPreviousEcg();
        // Even the heading is missing. A rise from 70 to 75 would show as "+ 5" in an ordinary
        // comparison, but a paced one leaves only the closing "7".
        EXPECT_EQ(NonBlankLines(ONEECG), Lines{"7"}) << c.before << " -> " << c.now;
        EXPECT_EQ(Result().r_din, 0);
        EXPECT_EQ(CA().ecg.result.DynamicsRecommendationCode, 0);
    }
}

}  // namespace
