// The conclusion of one ECG: which statements are selected and in which
// order, the section of statements to exclude, the norm, Cito, the end of
// the main conclusion, the closing group, the level, the result codes and
// the code list, and the ECGs that are not evaluated.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/datetime.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "base/process_context.h"
#include "base/text_encoding.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "conclusion/inference.h"
#include "conclusion/process_context.h"
#include "conclusion/tables/decision_tables.h"
#include "conclusion/tables/fixed_rows.h"
#include "support/channel_lines.h"
#include "support/process_state.h"
#include "support/table_writer.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;

const Lines kNoTablesRefusal = {" Таблицы решающих правил не загружены, заключение не сформировано ", "2", "Отказ"};
const Lines kPacedRefusal = {" Ритм электрокардиостимулятора, автоматическое заключение не сформировано ", "2",
                             "Отказ"};
const std::string kExcludeHeading = std::string(25, ' ') + "Исключить ";

// Tables in memory: threshold row 1 holds for a QRS of 0.12 s or more, and
// every statement added is established by a branch on it.  The ECG has
// twelve leads.
class Inference : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
        ConclusionProcess().ClientType = 1;
        WA().layout.ChannelsPerGroup = 12;
        WA().layout.LeadCount = 12;
        for (int slot = 1; slot <= 12; ++slot) WA().layout.LeadOrder[slot] = static_cast<int16_t>(slot);
        LoadedDecisionTables& t = CA().tables;
        Usl2& wide_qrs = t.ThresholdConditions[1];
        wide_qrs.Number = 1;
        wide_qrs.Group = 1;
        wide_qrs.Param = 28;
        wide_qrs.Relation = 4;
        wide_qrs.Threshold = 0.12f;
        t.TableRowCounts[2] = 1;
        t.TableRowCounts[7] = 127;
        t.TablesInForce = 1;
        t.RuleList.Entries[1] = -7;
        WA().meas.Measurements.Values[0][28] = 0.13f;
    }

    // Statement c of class `severity`, established (possible when
    // `possible`), in output and list order after the ones added before.
    Usl7& Add(int c, const std::string& text, uint8_t severity, const std::string& code = "", bool possible = false) {
        LoadedDecisionTables& t = CA().tables;
        Usl7& s = t.Statements[c];
        s.Number = c;
        s.Text = text;
        s.Code = code;
        s.Severity = severity;
        s.BranchKinds[1] = 2;
        s.BranchRows[1] = 1;
        s.BranchFlags[1] = possible ? 1 : 0;
        t.StatementTables.StatementOrder[++placed_] = c;
        t.RuleList.Entries[placed_ + 1] = c;
        return s;
    }
    // Code row 72 holds (it caps an urgent conclusion at class 6).
    static void HoldUrgencyCap() {
        LoadedDecisionTables& t = CA().tables;
        Usl1& row = t.CodeConditions[72];
        row.Number = 72;
        row.Group = 1;
        row.Property = 16;  // whole-ECG code 1
        row.Values[1] = 1;
        row.Sense = 1;
        t.TableRowCounts[1] = 72;
        WA().meas.Measurements.EcgCodes[1] = 1;
    }

    // Statement 60 after composite rule 1, which names itself twice: its
    // nesting runs past the rule stack.
    void AddRuleNestedTwiceOver() {
        Add(60, "Блокада", 5, "B5");
        LoadedDecisionTables& t = CA().tables;
        Usl5& loop = t.CompositeRules[1];
        loop.Number = 1;
        loop.Combination = 1;
        loop.LeadMode = 1;
        loop.TermKinds[1] = 5, loop.TermRows[1] = 1;
        loop.TermKinds[2] = 5, loop.TermRows[2] = 1;
        t.TableRowCounts[5] = 1;
        // The rule first, then the statement.
        const int32_t entries[] = {-5, 1, -7, 60, 0};
        for (int k = 0; k < 5; ++k) t.RuleList.Entries[k + 1] = entries[k];
    }

    static Lines Run() {
        InferConclusion();
        return NonBlankLines(ONEECG);
    }
    static uint8_t Level() { return CA().ecg.result.CoreConclusion.Level; }
    static std::string CodeList() { return Cp1251FieldToString(ConclusionCodeListField()); }

    int placed_ = 0;
};

TEST_F(Inference, NoStatementIsTheNorm) {
    EXPECT_EQ(Run(), (Lines{"2", " Норма ", "1", "3", "9"}));
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(CodeList(), "   Норма ");
}

TEST_F(Inference, MainStatementsInOutputOrderThenTheReferral) {
    Add(60, "Блокада", 5, "B5");
    Add(44, "Отклонение", 3, "A3");
    EXPECT_EQ(Run(), (Lines{"1", "-Блокада", "0", "1", "-Отклонение", "0", "3", "9", "10", "3", "-Показать врачу  "}));
    EXPECT_EQ(Level(), 5);
    EXPECT_EQ(CodeList(), "B5,A3");
    EXPECT_EQ(CA().ecg.result.CoreConclusion.Codes[1], 60);
    EXPECT_EQ(CA().ecg.result.CoreConclusion.Codes[2], 44);
    EXPECT_EQ(CA().ecg.result.CoreConclusion.Codes[3], 0);
}

TEST_F(Inference, PossibleStatementsFollowTheExcludeHeading) {
    Add(60, "Блокада", 2, "B2");
    Add(44, "Гипертрофия", 3, "H3", true);
    EXPECT_EQ(Run(), (Lines{"1", "-Блокада", "0", "3", kExcludeHeading, "1", "-Гипертрофия", "0", "3", "9"}));
    EXPECT_EQ(Level(), 3);
    EXPECT_EQ(CodeList(), "B2,H3");
}

TEST_F(Inference, NormalVariantAloneIsFollowedByTheNorm) {
    Add(44, "Вариант", 1, "N1");
    EXPECT_EQ(Run(), (Lines{"1", "-Вариант", "0", "2", " Норма ", "1", "3", "9"}));
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(CodeList(), "   Норма ");
    EXPECT_EQ(CA().ecg.result.CoreConclusion.Codes[1], 44);
}

// A recording of fewer than twelve leads that lacks a limb lead keeps its
// statements of the rate, rhythm, ectopy, pauses and AV conduction (41 sinus
// rhythm, 29 bradycardia, 34 ventricular extrasystoles, 54 complete AV
// block); those that need particular leads (125 axis, 23 hypertrophy, 14 ST
// elevation by wall, 24 bundle-branch block) are not written nor kept for a
// comparison, and one line says the conclusion is limited to the rhythm.
// Eleven leads that hold the six limb leads (I..V5) keep every statement
// their rules establish, and the line names the chest lead not read.
TEST_F(Inference, FewerThanTwelveLeadsKeepTheRhythmStatementsAlone) {
    const auto statements = [this](int leads) {
        ResetProcessState();
        SetUp();
        placed_ = 0;
        WA().layout.LeadCount = static_cast<uint8_t>(leads);
        // Leads II..V6, then I: the first `leads` of them lack lead I.
        for (int slot = 1; slot <= 12; ++slot) WA().layout.LeadOrder[slot] = static_cast<int16_t>(slot % 12 + 1);
        Add(41, "Ритм", 1, "R");
        Add(29, "Брадикардия", 2, "B");
        Add(34, "Экстрасистолия", 3, "E");
        Add(54, "Блокада АВ", 7, "AV");
        Add(125, "Ось", 2, "A");
        Add(23, "Гипертрофия", 3, "H");
        Add(14, "Подъём ", 6, "ST").BranchWalls[1] = 2;
        Add(24, "Блокада ножки", 3, "BB", true);
    };
    const std::string limited = " Заключение ограничено анализом ритма (менее 12 отведений) ";
    for (int leads : {1, 3, 11}) {
        SCOPED_TRACE(leads);
        statements(leads);
        EXPECT_EQ(Run(), (Lines{"1", "-Ритм", "0", "1", "-Брадикардия", "0", "1", "-Экстрасистолия", "0", "1",
                                "-Блокада АВ", "0", "1", limited, "2", " Cito", "3", "9", "10", "3",
                                "-Срочно показать врачу "}));
        EXPECT_EQ(CodeList(), "R,B,E,AV");
        const din_& kept = CA().ecg.result.CurrentStatementResults;
        for (int c : {41, 29, 34, 54}) EXPECT_EQ(kept.Status[c], 4) << c;
        for (int c : {125, 23, 14, 24}) EXPECT_EQ(kept.Status[c], 0) << c;
        EXPECT_EQ(kept.Localisation[14][3], 0) << "the wall of the ST elevation";
    }
    statements(11);
    for (int slot = 1; slot <= 12; ++slot) WA().layout.LeadOrder[slot] = static_cast<int16_t>(slot);
    const Lines limb = Run();
    EXPECT_EQ(std::count(limb.begin(), limb.end(), limited), 0);
    EXPECT_EQ(std::count(limb.begin(), limb.end(), " Заключение сформировано без отведения V6 (менее 12 отведений) "), 1);
    EXPECT_EQ(std::count(limb.begin(), limb.end(), " Норма "), 0);
    EXPECT_EQ(CodeList(), "R,B,E,AV,A,H,ST,BB");
    statements(12);
    const Lines all = Run();
    EXPECT_EQ(std::count(all.begin(), all.end(), limited), 0);
    EXPECT_EQ(CodeList(), "R,B,E,AV,A,H,ST,BB");
    EXPECT_EQ(CA().ecg.result.CurrentStatementResults.Localisation[14][3], 1);
}

// Statement 124 of the closing class (a recording that holds no ECG to
// read) stands whichever leads were recorded; of another class it is a QRS
// finding beside an infarction, which a recording of fewer leads cannot
// show.
TEST_F(Inference, FewerThanTwelveLeadsKeepStatement124OnlyOfTheClosingClass) {
    WA().layout.LeadCount = 3;
    Add(124, "Повторите запись", 8);
    Run();
    EXPECT_EQ(CA().ecg.result.CurrentStatementResults.Status[124], 4);
    ResetProcessState();
    SetUp();
    placed_ = 0;
    WA().layout.LeadCount = 3;
    Add(124, "Изменения QRS", 3);
    Run();
    EXPECT_EQ(CA().ecg.result.CurrentStatementResults.Status[124], 0);
}

TEST_F(Inference, SlowHeartRateIsUrgentUnlessCapped) {
    WA().meas.Measurements.Values[0][31] = 30;
    EXPECT_EQ(Run(), (Lines{"2", " Норма ", "1", "2", " Cito", "3", "9", "10", "3", "-Срочно показать врачу "}));
    EXPECT_EQ(Level(), 7);

    ResetProcessState();
    SetUp();
    WA().meas.Measurements.Values[0][31] = 30;
    HoldUrgencyCap();
    EXPECT_EQ(Run(), (Lines{"2", " Норма ", "1", "3", "9", "10", "3", "-Показать врачу  "}));
    EXPECT_EQ(Level(), 6);
}

TEST_F(Inference, StatementNinetySixIsUrgentBelowForty) {
    struct Case {
        int16_t rate;
        Lines lines;
        uint8_t level;
    };
    const Case cases[] = {
        {39, {"1", "-Пауза", "0", "2", " Cito", "3", "9", "10", "3", "-Срочно показать врачу "}, 7},
        {40, {"1", "-Пауза", "0", "3", "9"}, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rate);
        ResetProcessState();
        SetUp();
        placed_ = 0;
        Add(96, "Пауза", 3);
        WA().beatresults.HeartRate = k.rate;
        EXPECT_EQ(Run(), k.lines);
        EXPECT_EQ(Level(), k.level);
    }
}

TEST_F(Inference, ElevenStatementsKeepTenResultCodesAndListAllCodes) {
    std::string all;
    for (int i = 0; i < 11; ++i) {
        const int c = 70 + i;
        const std::string code = "K" + std::to_string(c);
        Add(c, "Т" + std::to_string(c), 2, code);
        all += (i == 0 ? "" : ",") + code;
    }
    const Lines lines = Run();
    EXPECT_EQ(lines.size(), 11u * 3 + 2);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(CA().ecg.result.CoreConclusion.Codes[k], 69 + k) << k;
    EXPECT_EQ(CA().ecg.selection.WrittenStatementCount, 11);
    EXPECT_EQ(CodeList(), all);
}

TEST_F(Inference, CodeListKeepsAtMostAHundredBytes) {
    for (int i = 0; i < 12; ++i) Add(70 + i, "Т", 2, "ABCDEFGHI");
    Run();
    EXPECT_EQ(CodeList().size(), 100u);
}

TEST_F(Inference, ReciprocalLineFollowsTheStatementThatCallsForIt) {
    // The statement rules take 11 away beside 14 as reciprocal changes.
    Add(11, "Повреждение", 2);
    Add(14, "Ишемия", 2);
    Add(44, "Блокада", 2);
    EXPECT_EQ(Run(), (Lines{"1", "-Ишемия", "0", "1", "-Реципрокные изменения ", "1", "-Блокада", "0", "3", "9"}));
    EXPECT_EQ(CA().ecg.statementRules.ReciprocalFound, 0);

    // Beside a present 27 the rules take 11 and 14 into it, and 27 takes rule 644:
    // the line follows 27, once.
    ResetProcessState();
    SetUp();
    placed_ = 0;
    Add(27, "Инфаркт", 2);
    Add(14, "Ишемия", 2);
    Add(11, "Повреждение", 2);
    EXPECT_EQ(Run(), (Lines{"1", "-Инфаркт", "0", "1", "-Реципрокные изменения ", "3", "9"}));
}

// A closing-group statement written makes the repeated recording the
// level (8), below the urgent class: an urgent finding keeps its level 7.
TEST_F(Inference, ClosingGroupAfterTheEndOfTheMainConclusion) {
    const auto afresh = [this] {
        ResetProcessState();
        SetUp();
        placed_ = 0;
    };
    Add(64, "Доснять отведения", 8, "R8");
    EXPECT_EQ(Run(), (Lines{"3", "9", "1", "Доснять отведения", "0"}));
    EXPECT_EQ(Level(), 8);
    EXPECT_EQ(CA().ecg.result.CoreConclusion.Codes[1], 64);
    afresh();
    Add(70, "Блокада", 5);
    Add(64, "Доснять отведения", 8);
    EXPECT_EQ(Run(), (Lines{"1", "-Блокада", "0", "3", "9", "1", "Доснять отведения", "0"}));
    EXPECT_EQ(Level(), 8);
    afresh();
    Add(70, "Повреждение", 7);
    Add(64, "Доснять отведения", 8);
    Run();
    EXPECT_EQ(Level(), 7);
    // A closing statement other than 64 ends the walk for the library's
    // client.
    afresh();
    Add(63, "Доснять", 8);
    Add(64, "Доснять отведения", 8);
    EXPECT_EQ(Run(), (Lines{"3", "9"}));
}

// The statement of a recording that holds no ECG to read passes the closing
// group as 64 does, and alone it gives the level that asks for another
// recording.
TEST_F(Inference, UnreadableRecordingClosesTheConclusionWithTheReRecordingLevel) {
    Add(124, "Повторите запись", 8, "R8");
    EXPECT_EQ(Run(), (Lines{"3", "9", "1", "Повторите запись", "0"}));
    EXPECT_EQ(Level(), 8);
    EXPECT_EQ(CA().ecg.result.CoreConclusion.Codes[1], 124);
    // Below the urgent class a finding beside it waits for the new recording
    // too.
    ResetProcessState();
    SetUp();
    placed_ = 0;
    Add(124, "Повторите запись", 8);
    Add(60, "Блокада", 2);
    EXPECT_EQ(Run(), (Lines{"1", "-Блокада", "0", "3", "9", "1", "Повторите запись", "0"}));
    EXPECT_EQ(Level(), 8);
    EXPECT_TRUE(ResultsReadNoEcg(CA().ecg.result.CurrentStatementResults));
}

// Statement 124 of another class (a QRS finding) is established as any
// finding: the ECG is read, and a series compares it as any other.
TEST_F(Inference, Statement124OfAnotherClassLeavesTheEcgRead) {
    Add(124, "Изменения QRS", 3);
    Run();
    EXPECT_EQ(CA().ecg.result.CurrentStatementResults.Status[124], 4);
    EXPECT_FALSE(ResultsReadNoEcg(CA().ecg.result.CurrentStatementResults));
}

TEST_F(Inference, StatementResultsKeptForTheComparison) {
    Add(60, "Блокада", 5);
    Run();
    EXPECT_EQ(CA().ecg.result.CurrentStatementResults.Status[60], 4);
}

TEST_F(Inference, EarlierEcgIsEvaluatedWithoutLines) {
    Add(60, "Блокада", 5);
    CA().carried.DynamicsMode = 1;
    EXPECT_EQ(Run(), Lines{});
    EXPECT_EQ(CA().ecg.result.CurrentStatementResults.Status[60], 4);
}

TEST_F(Inference, VerificationEvaluatesAndWritesNothing) {
    Add(60, "Блокада", 5);
    WA().run.VerificationMode = 1;
    CA().ecg.result.CurrentStatementResults.Status[60] = 4;  // left by an earlier ECG
    EXPECT_EQ(Run(), Lines{});
    EXPECT_EQ(CA().ecg.findings.FindingFlags.V2[1], 0);
    EXPECT_EQ(CA().ecg.result.CurrentStatementResults, din_{});
    EXPECT_EQ(Level(), 0);
}

// A paced ECG reported alone is not evaluated: channel 0 says why and
// refuses it; its level stays 0 and nothing of an earlier ECG's results is
// left.
TEST_F(Inference, PacedRhythmAloneIsRefusedWithTheReasonAndClearsTheResults) {
    Add(60, "Блокада", 5, "B5");
    WA().meas.Measurements.EcgCodes[4] = 21;
    CA().ecg.result.CurrentStatementResults.Status[60] = 4;  // left by an earlier ECG
    CA().ecg.result.CoreConclusion.Level = 5;
    CA().ecg.result.CoreConclusion.Codes[1] = 60;
    CA().ecg.result.DynamicsRecommendationCode = 3;
    EXPECT_EQ(Run(), kPacedRefusal);
    EXPECT_EQ(CA().ecg.result.CurrentStatementResults, din_{});
    EXPECT_EQ(CA().ecg.result.CoreConclusion, Zaklu{});
    EXPECT_EQ(CA().ecg.result.DynamicsRecommendationCode, 0);
    EXPECT_EQ(CA().ecg.findings.FindingFlags.V2[1], 0);
    EXPECT_EQ(CodeList(), "отказ");
    // The earlier ECG of a comparison writes nothing; the reported ECG of a
    // comparison is refused as when alone, and a rate check that finds no
    // change (no rates here) adds only its end mark and makes no comparison.
    struct Case {
        int16_t mode;
        Lines lines;
        const char* code_list;
    } cases[] = {
        {1, {}, ""},
        {2, {kPacedRefusal[0], kPacedRefusal[1], kPacedRefusal[2], "7"}, "отказ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ResetProcessState();
        SetUp();
        Add(60, "Блокада", 5, "B5");
        WA().meas.Measurements.EcgCodes[4] = 21;
        CA().carried.DynamicsMode = c.mode;
        EXPECT_EQ(Run(), c.lines);
        EXPECT_EQ(Level(), 0);
        EXPECT_EQ(CA().ecg.findings.FindingFlags.V2[1], 0);
        EXPECT_EQ(CA().ecg.result.ComparisonRan, 0);
        EXPECT_EQ(CodeList(), c.code_list);
    }
}

TEST_F(Inference, TablesNotInForceRefuseTheReportedEcgWithTheReason) {
    Add(60, "Блокада", 5, "B5");
    CA().tables.TablesInForce = 0;
    EXPECT_EQ(Run(), kNoTablesRefusal);
    EXPECT_EQ(Level(), 0);
    EXPECT_EQ(CA().ecg.result.CoreConclusion, Zaklu{});
    EXPECT_EQ(CodeList(), "отказ");
    EXPECT_EQ(CA().ecg.findings.FindingFlags.V2[1], 0);
    // The earlier ECG of a comparison writes nothing.
    ResetProcessState();
    SetUp();
    CA().tables.TablesInForce = 0;
    CA().carried.DynamicsMode = 1;
    EXPECT_EQ(Run(), Lines{});
}

// Table sets loaded from the folder: a missing condition file, or no
// statement with a text, leave the tables out of force.
TEST_F(Inference, IncompleteTableSetsAreRefused) {
    struct Case {
        const char* name;
        nlohmann::json changes;
        bool load_fails;
    };
    const Case cases[] = {
        {"no us3.dta", {{"us3.dta", nullptr}}, true},
        {"no statement", {{"us7.dta", nlohmann::json::array()}}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUp();
        ScopedWorkDir dir;
        WriteMinimalTableSet(dir.path() / "us", k.changes);
        ConclusionProcess().DataFolder = (dir.path() / "us").string() + "/";
        if (k.load_fails)
            EXPECT_THROW(LoadDecisionTables(), TableFileError);
        else
            LoadDecisionTables();
        EXPECT_EQ(CA().tables.TablesInForce, 0);
        EXPECT_EQ(Run(), kNoTablesRefusal);
        EXPECT_EQ(Level(), 0);
    }
}

// A rule that nests itself twice over would run every path of its nesting
// down to the rule stack's depth, writing the overflow line at each.  The
// first overflow ends the ECG's evaluation instead: channel 0 keeps what the
// analysis wrote before, then the overflow line and the refusal; nothing of
// the evaluation stands; one log line says why.
TEST_F(Inference, RuleNestingPastTheStackRefusesTheEcgOnce) {
    const Lines refusal = {"     ***** зацикливание STEKa ", "2", "Отказ"};
    for (const int16_t mode : {int16_t{0}, int16_t{2}, int16_t{1}}) {
        SCOPED_TRACE(mode);
        ResetProcessState();
        SetUp();
        ScopedWorkDir dir;
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        AddRuleNestedTwiceOver();
        CA().carried.DynamicsMode = mode;
        ConclWriteLn(ONEECG, " Синусовый ритм ");

        Lines expected = {" Синусовый ритм "};
        if (mode != 1) expected.insert(expected.end(), refusal.begin(), refusal.end());
        EXPECT_EQ(Run(), expected);
        EXPECT_EQ(CA().ecg.result.CoreConclusion, Zaklu{});
        EXPECT_EQ(CA().ecg.result.CurrentStatementResults, din_{});
        EXPECT_EQ(CA().ecg.result.ComparisonRan, 0);
        EXPECT_EQ(CA().ecg.findings.FindingFlags.V2[1], 0) << "the findings are cleared";
        EXPECT_EQ(CodeList(), mode == 1 ? "" : "отказ");
        int logged = 0;
        for (const std::string& line : BaseProcess().MainLog->lines())
            if (line.find("nest deeper than the rule stack") != std::string::npos) ++logged;
        EXPECT_EQ(logged, 1);
        if (mode == 2) {
            // A later comparison of the same ECG (with a base ECG of a
            // series) compares nothing.
            ConclClear(ONEECG);
            CompareWithPreviousEcg();
            EXPECT_EQ(NonBlankLines(ONEECG), Lines{});
        }
    }
}

// Without a log to take it, why a conclusion is refused goes to the standard
// error stream: once for the reason, not again for the next ECG refused for
// it.
TEST_F(Inference, RuleStackRefusalReachesStandardErrorWithoutALog) {
    AddRuleNestedTwiceOver();
    CA().carried.DynamicsMode = 0;
    testing::internal::CaptureStderr();
    for (int ecg = 1; ecg <= 3; ++ecg) {
        WA().run.EcgNumber = ecg;
        ConclClear(ONEECG);
        Run();
        EXPECT_EQ(CodeList(), "отказ");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(" ERROR diagn decision rules nest deeper than the rule stack of 16 levels: the conclusion "
                       "of ECG 1 is refused\n"),
              std::string::npos)
        << err;
}

TEST_F(Inference, MinimalTableSetIsInForceAndConcludes) {
    ScopedWorkDir dir;
    // The order list names the one statement, which no branch establishes.
    WriteMinimalTableSet(dir.path() / "us");
    ConclusionProcess().DataFolder = (dir.path() / "us").string() + "/";
    LoadDecisionTables();
    EXPECT_EQ(CA().tables.TablesInForce, 1);
    EXPECT_EQ(Run(), (Lines{"2", " Норма ", "1", "3", "9"}));
}

}  // namespace

class InferenceComparisonMark : public ProcessStateTest {};

TEST_F(InferenceComparisonMark, SetOnlyWhenTheComparisonRuns) {
    LoadPhrases();
    ConclusionProcess().ClientType = 1;
    struct Case {
        const char* name;
        int16_t mode;
        uint8_t tables_in_force;
        uint8_t verification;
        uint8_t marked;
    } cases[] = {
        {"single ECG", 0, 1, 0, 0},
        {"current ECG of a comparison", 2, 1, 0, 1},
        {"earlier ECG of a comparison", 1, 1, 0, 0},
        {"tables not in force", 2, 0, 0, 0},
        {"verification", 2, 1, 1, 0},
    };
    for (const auto& c : cases) {
        // A mark left by the ECG before never stays.
        CA().ecg.result.ComparisonRan = 1;
        CA().carried.DynamicsMode = c.mode;
        CA().tables.TablesInForce = c.tables_in_force;
        WA().run.VerificationMode = c.verification;
        InferConclusion();
        EXPECT_EQ(CA().ecg.result.ComparisonRan, c.marked) << c.name;
    }
}

// The severity a written statement counts with, and the paced ECG of a
// comparison.
namespace {

// Code row `row` holds (whole-ECG code 1 is 1).
void HoldCodeRow(int row) {
    LoadedDecisionTables& t = CA().tables;
    Usl1& r = t.CodeConditions[row];
    r.Number = row;
    r.Group = 1;
    r.Property = 16;
    r.Values[1] = 1;
    r.Sense = 1;
    t.TableRowCounts[1] = std::max<int16_t>(t.TableRowCounts[1], static_cast<int16_t>(row));
    WA().meas.Measurements.EcgCodes[1] = 1;
}

// Composite rule `rule` holds (its one term is threshold row 1), decided by
// the rule list after the statements.
void HoldCompositeRule(int rule, int listEnd) {
    LoadedDecisionTables& t = CA().tables;
    Usl5& r = t.CompositeRules[rule];
    r.Number = rule;
    r.Group = 1;
    r.TermKinds[1] = 2;
    r.TermRows[1] = 1;
    r.Combination = 1;
    t.TableRowCounts[5] = std::max<int16_t>(t.TableRowCounts[5], static_cast<int16_t>(rule));
    t.RuleList.Entries[listEnd + 1] = -5;
    t.RuleList.Entries[listEnd + 2] = rule;
}

TEST_F(Inference, SeverityOfTheWrittenStatement) {
    struct Case {
        const char* name;
        int statement;
        uint8_t severity;
        bool possible;
        int wall;
        int16_t rate;
        int codeRow;    // code row that holds, 0 none
        int composite;  // composite rule that holds, 0 none
        uint8_t level;
    } cases[] = {
        {"19 possible with walls counts as 6 among those to exclude", 19, 3, true, 2, 70, 0, 0, 6},
        {"19 possible without walls keeps its class", 19, 3, true, 0, 70, 0, 0, 3},
        {"19 present with walls keeps its class", 19, 3, false, 2, 70, 0, 0, 3},
        {"19 under code row 9 counts as 4, over the 6 of possible with walls", 19, 3, true, 2, 70, 9, 0, 4},
        {"19 present under code row 9 counts as 4", 19, 2, false, 2, 70, 9, 0, 4},
        {"24 without composite rule 722 counts as 2", 24, 5, false, 0, 70, 0, 0, 2},
        {"24 under composite rule 722 keeps its class", 24, 5, false, 0, 70, 0, 722, 5},
        {"25 without composite rule 722 counts as 2", 25, 6, false, 0, 70, 0, 0, 2},
        {"46 above 40 per minute counts as 2", 46, 5, false, 0, 41, 0, 0, 2},
        {"46 at 40 per minute keeps its class", 46, 5, false, 0, 40, 0, 0, 5},
        {"29 below 40 per minute counts as 3", 29, 5, false, 0, 39, 0, 0, 3},
        {"29 at 40 per minute keeps its class", 29, 5, false, 0, 40, 0, 0, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUp();
        placed_ = 0;
        Add(k.statement, "Находка", k.severity, "", k.possible).BranchWalls[1] = k.wall;
        WA().beatresults.HeartRate = k.rate;
        if (k.codeRow != 0) HoldCodeRow(k.codeRow);
        if (k.composite != 0) HoldCompositeRule(k.composite, placed_ + 1);
        Run();
        EXPECT_EQ(Level(), k.level);
        EXPECT_EQ(CA().ecg.result.CoreConclusion.Codes[1], k.statement);
    }
}

// A paced ECG in a comparison whose rate rose into tachycardia.  Paced, the
// reported ECG is refused as when alone (level 0, no statement evaluated),
// and the paced rate lines are the comparison's finding, under its heading
// as every comparison's findings are.  Whether the reported ECG is
// evaluated depends on its own rhythm only: after a paced earlier ECG it is
// evaluated, selected and graded as ever.
TEST_F(Inference, PacedEcgOfAComparisonIsJudgedByItsOwnRhythm) {
    const Lines tachycardia = {"8", "3", std::string(12, ' ') + "По сравнению с ЭКГ  N 3  от 5-3-24", "7", "1",
                               "- отмечается появление Тахикардии. Исключить ошибку кардиостимуляции", "   ЧСС  15",
                               "2", " Cito", "7"};
    struct Case {
        const char* name;
        bool current_paced;
        Lines lines;
        uint8_t level;
        uint8_t evaluated;  // the condition row of the statement
        const char* code_list;
    } cases[] = {
        {"current ECG paced", true, {kPacedRefusal[0], kPacedRefusal[1], kPacedRefusal[2]}, 0, 0, "отказ"},
        {"earlier ECG paced", false, {"1", "-Блокада", "0"}, 5, 1, "B5"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetUp();
        placed_ = 0;
        Add(60, "Блокада", 5, "B5");
        CA().carried.DynamicsMode = 2;
        WA().earlier.PreviousEcgNumber = 3;
        WA().earlier.PreviousEcgDate = EncodeDate(2024, 3, 5) + 0.5;
        Tpar& paced = c.current_paced ? WA().meas.Measurements : WA().meas.PreviousMeasurements;
        paced.EcgCodes[5] = 21;
        WA().meas.Measurements.Values[0][31] = 95;
        WA().meas.PreviousMeasurements.Values[0][31] = 80;
        Lines expected = c.lines;
        expected.insert(expected.end(), tachycardia.begin(), tachycardia.end());
        if (!c.current_paced)
            expected.insert(expected.end(), {"3", "9", "10", "3", "-Показать врачу  "});
        EXPECT_EQ(Run(), expected);
        EXPECT_EQ(Level(), c.level);
        EXPECT_EQ(CA().ecg.result.CoreConclusion.Codes[1], 28);
        EXPECT_EQ(CA().ecg.result.DynamicsRecommendationCode, 7);
        EXPECT_EQ(CA().ecg.result.ComparisonRan, 1);
        EXPECT_EQ(CA().ecg.findings.FindingFlags.V2[1], c.evaluated);
        EXPECT_EQ(CodeList(), c.code_list);
    }
}

}  // namespace

// The rule stack can overflow after the rule list too: in the explanation
// of a statement the selection writes, in the comparison's own rule list,
// and in the explanation of a closing-group statement.  Wherever it
// overflows, the ECG is refused as when the rule list overflows: channel 0
// keeps what the analysis wrote before, then the overflow line and the
// refusal; nothing of the evaluation stands; one log line says why.
namespace {

// Rule 1 holds by its first term and names itself as its second: decided
// as any of its terms, its evaluation stops at the first one, while
// collecting the leads of its terms follows the nesting down to the stack's
// depth.
void SelfNamingRule(Usl5& rule) {
    rule.Number = 1;
    rule.Combination = 2;
    rule.LeadMode = 1;
    rule.TermKinds[1] = 2, rule.TermRows[1] = 1;
    rule.TermKinds[2] = 5, rule.TermRows[2] = 1;
}

// Rule 1 nests itself in its first term: its evaluation overflows.
void LoopingRule(Usl5& rule) {
    rule.Number = 1;
    rule.Combination = 1;
    rule.LeadMode = 1;
    rule.TermKinds[1] = 5, rule.TermRows[1] = 1;
    rule.TermKinds[2] = 5, rule.TermRows[2] = 1;
}

// The statement holds by rule 1 and is explained after its text.
void ExplainedByRule(Usl7& s) {
    s.BranchKinds[1] = 5;
    s.BranchRows[1] = 1;
    s.WriteOption = 1;
}

TEST_F(Inference, RuleNestingPastTheStackAfterTheRuleListRefusesTheEcg) {
    const Lines refusal = {"     ***** зацикливание STEKa ", "2", "Отказ"};
    enum class Where { kSelectedStatement, kComparison, kClosingGroup };
    struct Case {
        const char* name;
        Where where;
        int16_t mode;
    } cases[] = {
        {"explaining a selected statement of a single ECG", Where::kSelectedStatement, 0},
        {"explaining a selected statement of a compared ECG", Where::kSelectedStatement, 2},
        {"the comparison's rule list", Where::kComparison, 2},
        {"explaining a closing-group statement", Where::kClosingGroup, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetUp();
        placed_ = 0;
        ScopedWorkDir dir;
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        LoadedDecisionTables& t = CA().tables;
        switch (c.where) {
        case Where::kSelectedStatement:
            ExplainedByRule(Add(60, "Блокада", 5, "B5"));
            SelfNamingRule(t.CompositeRules[1]);
            t.TableRowCounts[5] = 1;
            break;
        case Where::kComparison:
            // The single-ECG bank concludes; the comparison's own rule list
            // decides a rule that nests itself.
            Add(60, "Блокада", 5, "B5");
            LoopingRule(t.DynamicsCompositeRules[1]);
            t.DynamicsBankRowCounts[5] = 1;
            t.DynamicsRuleList.Entries[1] = -5;
            t.DynamicsRuleList.Entries[2] = 1;
            break;
        case Where::kClosingGroup: {
            // The statement written whatever the recording, of the closing
            // class.
            Usl7& s = Add(kStatementArmElectrodesReversed, "Электроды рук перепутаны", 8, "E8");
            ExplainedByRule(s);
            SelfNamingRule(t.CompositeRules[1]);
            t.TableRowCounts[5] = 1;
            break;
        }
        }
        // The rule list decides rule 1 when the single-ECG bank has one,
        // then the one statement.
        if (t.TableRowCounts[5] == 1) {
            const int32_t entries[] = {-5, 1, -7, t.StatementTables.StatementOrder[1], 0};
            for (int k = 0; k < 5; ++k) t.RuleList.Entries[k + 1] = entries[k];
        }
        CA().carried.DynamicsMode = c.mode;
        ConclWriteLn(ONEECG, " Синусовый ритм ");

        Lines expected = {" Синусовый ритм "};
        expected.insert(expected.end(), refusal.begin(), refusal.end());
        EXPECT_EQ(Run(), expected);
        EXPECT_EQ(CA().ecg.rules.StackOverflowed, 1);
        EXPECT_EQ(CA().ecg.result.CoreConclusion, Zaklu{});
        EXPECT_EQ(CA().ecg.result.CurrentStatementResults, din_{});
        EXPECT_EQ(CA().ecg.result.ComparisonRan, 0);
        EXPECT_EQ(CodeList(), "отказ");
        int logged = 0;
        for (const std::string& line : BaseProcess().MainLog->lines())
            if (line.find("nest deeper than the rule stack") != std::string::npos) ++logged;
        EXPECT_EQ(logged, 1);
    }
}

}  // namespace
