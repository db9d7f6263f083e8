// The change statements of the comparison on tables written by the test
// table writer and loaded as the library loads them: the change rows on
// both sides with their gates and sub-conditions, the increase and decrease
// lines, the adjustments (QRS width, transition zone, wall statements,
// statement 72) and the graded dynamics statements, each with the din_rez
// it leaves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/datetime.h"
#include "base/phrase_table.h"
#include "base/text_encoding.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "conclusion/inference.h"
#include "conclusion/process_context.h"
#include "conclusion/tables/decision_tables.h"
#include "records/tpar.h"
#include "support/channel_lines.h"
#include "support/process_state.h"
#include "support/rule_tables.h"
#include "support/table_writer.h"
#include "support/temp_dir.h"
#include "support/tpar_builder.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::json;

namespace {

using Lines = std::vector<std::string>;

const std::vector<int> kTwelveLeads = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::vector<int> kLimbLeads = {1, 2, 3, 4, 5, 6};
// Lead-system code under which aVF is counted as lead 13.
constexpr int16_t kSplitLeadSystem = 6;
// A rhythm statement, compared whichever leads the two ECGs have.
constexpr int kAtrialFibrillation = 35;

json Zeros(int n, const json& each = 0) { return json::array_t(static_cast<std::size_t>(n), each); }

// Condition rows loaded for the gates and sub-conditions of the cases: a
// term must name a loaded row.
constexpr int kGateConditionRows = 10;

// Tables described row by row, written into "us" of a temporary folder and
// loaded; then the statuses of both ECGs are set and the comparison runs
// between two twelve-lead ECGs with no measured change of the intervals.
class ChangeStatements : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
        statements_ = Zeros(kStatementCount, json::object());
        ud92_ = {{"RowStatement", Zeros(52)},
                 {"GateNegation", Zeros(52)},
                 {"GateKind", Zeros(52)},
                 {"GateRow", Zeros(52)},
                 {"RowClass", Zeros(52, {Zeros(3), Zeros(3)})},
                 {"SubKind", Zeros(52, {Zeros(2), Zeros(2)})},
                 {"SubRow", Zeros(52, {Zeros(2), Zeros(2)})},
                 {"SubNegation", Zeros(52, {Zeros(2), Zeros(2)})}};
        usp_ = {{"StatementOrder", json::array()}, {"TableRows", Zeros(55, Zeros(8))}};
        changes_ = json::object();
        dynamics_list_ = json::array({-7});
    }

    // Statement n with its text, in output order after those added before.
    json& Statement(int n, const std::string& text, int kind = 0, int severity = 3, const std::string& code = "") {
        json& s = statements_[n - 1];
        s["Text"] = text;
        s["StatementKind"] = kind;
        s["Severity"] = severity;
        if (!code.empty()) s["Code"] = code;
        usp_["StatementOrder"].push_back(n);
        return s;
    }
    // Change row r on statement s, with the classes of its two sides when no
    // sub-condition matches.
    void Row(int r, int s, int appearedClass, int goneClass) {
        ud92_["RowStatement"][r - 1] = s;
        ud92_["RowClass"][r - 1][0][0] = appearedClass;
        ud92_["RowClass"][r - 1][1][0] = goneClass;
    }
    // Sub-condition k of side a (1 appeared, 2 gone) of row r.
    void Sub(int r, int a, int k, int kind, int row, int negation, int cls) {
        ud92_["SubKind"][r - 1][a - 1][k - 1] = kind;
        ud92_["SubRow"][r - 1][a - 1][k - 1] = row;
        ud92_["SubNegation"][r - 1][a - 1][k - 1] = negation;
        ud92_["RowClass"][r - 1][a - 1][k] = cls;
    }
    void Gate(int r, int kind, int row, int negation) {
        ud92_["GateKind"][r - 1] = kind;
        ud92_["GateRow"][r - 1] = row;
        ud92_["GateNegation"][r - 1] = negation;
    }
    // A dynamics statement made by the dynamics walk: it holds through
    // dynamics condition `condition`, which holds while statement `trigger`
    // is present now.
    json& DynamicsStatement(int n, const std::string& text, int severity, int condition, int trigger, int wall = 0) {
        json& s = Statement(n, text, 2, severity);
        s["BranchKinds"] = {10};
        s["BranchRows"] = {condition};
        s["BranchWalls"] = {wall};
        if (!changes_.contains("ud10.dta")) changes_["ud10.dta"] = json::array();
        json& rows = changes_["ud10.dta"];
        while (static_cast<int>(rows.size()) < condition) rows.push_back(json::object());
        rows[condition - 1] = {{"StatementNumbers", {trigger}}, {"UseCurrent", 1}, {"CombineMode", 3}};
        dynamics_list_.push_back(n);
        return s;
    }

    void Load() {
        changes_["us7.dta"] = statements_;
        changes_["usp.dta"] = usp_;
        changes_["ud92.dta"] = ud92_;
        changes_["ud0.dta"] = {{"Entries", dynamics_list_}};
        // The coded and threshold condition rows the gates name, whose
        // findings the cases set.
        for (const char* conditions : {"us1.dta", "us2.dta"})
            if (!changes_.contains(conditions)) changes_[conditions] = Zeros(kGateConditionRows, json::object());
        const auto us = dir_.path() / "us";
        WriteMinimalTableSet(us, changes_);
        ConclusionProcess().DataFolder = us.string();
        LoadDecisionTables();
        ASSERT_EQ(CA().tables.TablesInForce, 1);
        Leads(kTwelveLeads, kTwelveLeads);
        WA().earlier.PreviousEcgNumber = 2;
    }
    static void Leads(const std::vector<int>& now, const std::vector<int>& before) {
        SetEcgLeads(now);
        SetEarlierEcgLeads(before);
        WA().earlier.PreviousLeadCount = static_cast<uint8_t>(before.size());
    }

    // Twelve slots in both ECGs, of which the earlier ECG filled only
    // `before`.
    static void EarlierLeadsInTwelveSlots(const std::vector<int>& before) {
        Leads(kTwelveLeads, before);
        WA().earlier.PreviousLeadCount = static_cast<uint8_t>(kTwelveLeads.size());
    }

    static void Now(int s, uint8_t status) { CA().ecg.findings.FindingFlags.V7[s] = status; }
    static void Before(int s, uint8_t status) { CA().carried.PreviousStatementResults.Status[s] = status; }
    static void NowWall(int s, int w) { CA().ecg.statements.StatementLocalisation[s][w] = 1; }

    // The lines after the interval block, up to and with "7".
    static Lines Run() {
        CompareWithPreviousEcg();
        const Lines all = NonBlankLines(ONEECG);
        Lines out;
        bool after = false;
        for (const std::string& line : all) {
            if (after) out.push_back(line);
            if (line == "1" && !after) after = true;
        }
        return out;
    }
    static const din_rez& Result() { return CA().ecg.comparison.DynamicsResult; }

    ScopedWorkDir dir_;
    json statements_, ud92_, usp_, changes_, dynamics_list_;
};

TEST_F(ChangeStatements, ChangeRowOnBothSides) {
    struct Case {
        uint8_t before, now;
        Lines lines;
        int r_din, t92;
    };
    const Lines none = {" без динамики", "7"};
    const Case cases[] = {
        {0, 4, {"-Отмеч. появление Блокада ножки", "7"}, 3, 3},
        {1, 2, {"-Отмеч. появление Блокада ножки", "7"}, 3, 3},
        {4, 0, {"-Не регистрируется Блокада ножки", "7"}, 1, 1},
        {5, 1, {"-Не регистрируется Блокада ножки", "7"}, 1, 1},
        // Gone needs a definite statement before; present in both is no
        // change; a status of 6 or more is never reported as appeared.
        {3, 0, none, 0, 0},
        {4, 4, none, 0, 0},
        {0, 6, none, 0, 0},
        {0, 0, none, 0, 0},
    };
    for (const Case& c : cases) {
        ResetProcessState();
        SetUp();
        Statement(40, "Блокада ножки");
        Row(1, 40, 3, 1);
        Load();
        Before(40, c.before);
        Now(40, c.now);
        EXPECT_EQ(Run(), c.lines) << int(c.before) << " -> " << int(c.now);
        EXPECT_EQ(Result().r_din, c.r_din);
        EXPECT_EQ(Result().T_92[1], c.t92);
    }
}

TEST_F(ChangeStatements, SubConditionsDecideAStatementInBothEcgs) {
    struct Case {
        uint8_t v5, v6;
        bool written;
    };
    // Sub-condition 1 (V2[5] holds) gives class 5; sub-condition 2 (V2[6]
    // does not hold) gives class 1, which suppresses the row; a stored
    // value of 2 matches neither negation.
    const Case cases[] = {{1, 1, true}, {2, 1, false}, {1, 0, false}, {0, 1, false}, {1, 2, true}};
    for (const Case& c : cases) {
        ResetProcessState();
        SetUp();
        Statement(41, "Гипертрофия");
        Row(2, 41, 0, 0);
        Sub(2, 1, 1, 2, 5, 0, 5);
        Sub(2, 1, 2, 2, 6, 1, 1);
        Load();
        Before(41, 4);
        Now(41, 4);
        CA().ecg.findings.FindingFlags.V2[5] = c.v5;
        CA().ecg.findings.FindingFlags.V2[6] = c.v6;
        const Lines lines = Run();
        EXPECT_EQ(lines.front() == "-Отмеч. появление Гипертрофия", c.written) << int(c.v5) << "," << int(c.v6);
        EXPECT_EQ(Result().T_92[2], c.written ? 5 : 0);
        EXPECT_EQ(Result().r_din, c.written ? 5 : 0);
    }
}

TEST_F(ChangeStatements, GoneSideSubConditionClasses) {
    struct Case {
        int cls;
        bool written;
        int improvement;
    };
    for (const Case c : {Case{0, false, 0}, Case{1, true, 1}, Case{4, true, 0}}) {
        ResetProcessState();
        SetUp();
        Statement(42, "Ишемия");
        Row(3, 42, 0, 1);
        Sub(3, 2, 1, 1, 4, 0, c.cls);
        Load();
        Before(42, 4);
        CA().ecg.findings.FindingFlags.V1[4] = 1;
        const Lines lines = Run();
        EXPECT_EQ(lines.front() == "-Не регистрируется Ишемия", c.written) << "class " << c.cls;
        EXPECT_EQ(CA().ecg.comparison.ImprovementSeen, c.improvement);
        // A written line without a class leaves the overall class at 0, but
        // " без динамики" is not written.
        EXPECT_EQ(Result().r_din, c.improvement);
        EXPECT_EQ(lines.size(), 2u);
    }
}

TEST_F(ChangeStatements, RowGateByItsStoredValue) {
    struct Case {
        int negation;
        uint8_t value;
        bool written;
    };
    // A lead count of 2 passes the gate with either negation.
    const Case cases[] = {{0, 0, false}, {0, 1, true}, {0, 2, true}, {1, 0, true}, {1, 1, false}, {1, 2, true}};
    for (const Case& c : cases) {
        ResetProcessState();
        SetUp();
        Statement(40, "Блокада ножки");
        Row(1, 40, 3, 1);
        Gate(1, 1, 7, c.negation);
        Load();
        Now(40, 4);
        CA().ecg.findings.FindingFlags.V1[7] = c.value;
        EXPECT_EQ(Run().front() == "-Отмеч. появление Блокада ножки", c.written)
            << "negation " << c.negation << " value " << int(c.value);
    }
}

TEST_F(ChangeStatements, LinesCarryThePhrasesOfTheirOwnEcg) {
    json& s = Statement(40, "Блокада");
    s["Phrases"] = {3, 4};
    changes_["us8.dta"] = {json::object(), json::object(),
                           {{"Spacing", 2}, {"Texts", {"острая", "старая"}}},
                           {{"Spacing", 1}, {"Texts", {"передней стенки", "нижней стенки"}}}};
    Statement(44, "Отклонение");
    Row(1, 40, 3, 1);
    Row(2, 44, 3, 1);
    statements_[43]["Phrases"] = {4};
    Load();
    Before(40, 4);
    CA().carried.PreviousStatementResults.PhraseFlags[3][3] = 1;  // "старая"
    CA().carried.PreviousStatementResults.PhraseFlags[4][2] = 1;  // "передней стенки"
    Now(44, 4);
    CA().ecg.result.CurrentStatementResults.PhraseFlags[4][3] = 1;  // "нижней стенки"
    CA().ecg.result.CurrentStatementResults.PhraseFlags[4][2] = 1;  // "передней стенки"
    EXPECT_EQ(Run(), (Lines{"-Не регистрируется старая Блокада передней стенки",
                            "-Отмеч. появление Отклонение передней стенки нижней стенки", "7"}));
}

TEST_F(ChangeStatements, RelatedStatementsExplainTheChange) {
    Statement(40, "Блокада")["TableIndex"] = 1;
    Statement(45, "Неполная блокада");
    usp_["TableRows"][0] = {40, 45};
    Row(1, 40, 3, 1);
    Load();
    // 40 went while its related 45 came: no line for 40.
    Before(40, 4);
    Now(45, 4);
    EXPECT_EQ(Run(), (Lines{" без динамики", "7"}));
}

TEST_F(ChangeStatements, QrsWidthAndAtrialStatementsMarkSmBlMa) {
    struct Case {
        int statement;
        uint8_t before, now;
        float qrsBefore, qrsNow;
        int expected;
    };
    const Case cases[] = {
        {24, 4, 0, 0.13f, 0.09f, 1},  // went with a narrower QRS
        {24, 4, 0, 0.10f, 0.09f, 0},  // went, QRS hardly changed
        {24, 0, 4, 0.09f, 0.13f, 2},  // came with a wider QRS
        {44, 0, 4, 0.09f, 0.10f, 0},
        {35, 4, 0, 0.09f, 0.09f, 3},
        {55, 0, 4, 0.09f, 0.09f, 4},
    };
    for (const Case& c : cases) {
        ResetProcessState();
        SetUp();
        Statement(c.statement, "Комплекс");
        Row(1, c.statement, 3, 1);
        Load();
        Before(c.statement, c.before);
        Now(c.statement, c.now);
        TparBuilder(WA().meas.PreviousMeasurements).Ecg(tpar::ecg_field::kQrs, c.qrsBefore);
        TparBuilder(WA().meas.Measurements).Ecg(tpar::ecg_field::kQrs, c.qrsNow);
        Run();
        EXPECT_EQ(Result().sm_bl_ma, c.expected) << "statement " << c.statement;
    }
}

TEST_F(ChangeStatements, StatementSevenNeedsItsLeadsInTheOtherEcg) {
    Statement(7, "Рубцовые изменения");
    Row(1, 7, 3, 1);
    Load();
    // Appeared in V1..V3; of the earlier ECG's twelve slots only eight hold
    // a lead, V1 and V2 of them: all but one.
    EarlierLeadsInTwelveSlots({1, 2, 3, 4, 5, 6, 7, 8});
    Now(7, 4);
    for (int lead : {7, 8, 9}) CA().ecg.explanation.StatementLeadMarks[7][lead] = 1;
    EXPECT_EQ(Run().front(), "-Отмеч. появление Рубцовые изменения");

    ResetProcessState();
    SetUp();
    Statement(7, "Рубцовые изменения");
    Row(1, 7, 3, 1);
    Load();
    EarlierLeadsInTwelveSlots({1, 2, 3, 4, 5, 6, 7});
    Now(7, 4);
    for (int lead : {7, 8, 9}) CA().ecg.explanation.StatementLeadMarks[7][lead] = 1;
    EXPECT_EQ(Run().front(), " без динамики");
}

TEST_F(ChangeStatements, GoneStatementSevenCountsItsMarksOverThirteenLeads) {
    Statement(7, "Рубцовые изменения");
    Row(1, 7, 3, 1);
    Load();
    // The current ECG records aVF as lead 13 of the split lead system, so it
    // lacks lead 6, one of the earlier ECG's three leads II, III, aVF.
    SetEcgLeads(kTwelveLeads, kSplitLeadSystem);
    Before(7, 4);
    for (int lead : {2, 3, 6}) CA().carried.StatementLeadMarksSingle[7][lead] = 1;
    EXPECT_EQ(Run().front(), "-Не регистрируется Рубцовые изменения");
    EXPECT_EQ(CA().carried.StatementLeadMarksSingle[7][13], 0);
}

TEST_F(ChangeStatements, IncreaseAndDecreaseLines) {
    struct Case {
        uint8_t before50, before51, now50, now51;
        std::string line;
        int t91, r_din;
    };
    const Case cases[] = {
        {0, 0, 4, 0, "-Увеличилась амплитуды R", 2, 2},
        {1, 0, 4, 0, "", 0, 0},  // status 1 before blocks the increase
        {4, 0, 0, 0, "-Снизилась амплитуды R", 1, 1},
        {4, 0, 1, 0, "", 0, 0},  // status 1 now blocks the decrease
        {4, 4, 4, 4, "", 0, 0},
    };
    for (const Case& c : cases) {
        ResetProcessState();
        SetUp();
        Statement(50, "А");
        Statement(51, "Б");
        changes_["ud91.dta"] = {{{"Text", "амплитуды R"}, {"StatementList", {50, 51}}, {"GateKinds", {1, 1}},
                                 {"GateRows", {8, 8}}}};
        Load();
        CA().ecg.findings.FindingFlags.V1[8] = 1;
        Before(50, c.before50);
        Before(51, c.before51);
        Now(50, c.now50);
        Now(51, c.now51);
        const Lines lines = Run();
        EXPECT_EQ(lines.front(), c.line.empty() ? " без динамики" : c.line);
        EXPECT_EQ(Result().T_91[1], c.t91);
        EXPECT_EQ(Result().r_din, c.r_din);
    }
}

TEST_F(ChangeStatements, IncreaseLinesNeedTheSameLeadsAndAnOpenGate) {
    Statement(50, "А");
    changes_["ud91.dta"] = {{{"Text", "амплитуды R"}, {"StatementList", {50}}, {"GateKinds", {1, 1}},
                             {"GateRows", {8, 8}}}};
    Load();
    Now(50, 4);
    EXPECT_EQ(Run().front(), " без динамики");  // the gate's row does not hold

    ResetProcessState();
    SetUp();
    Statement(50, "А");
    changes_["ud91.dta"] = {{{"Text", "амплитуды R"}, {"StatementList", {50}}, {"GateKinds", {1, 1}},
                             {"GateRows", {8, 8}}}};
    Load();
    Leads(kTwelveLeads, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    CA().ecg.findings.FindingFlags.V1[8] = 1;
    Now(50, 4);
    EXPECT_EQ(Run().front(), " без динамики");
}

TEST_F(ChangeStatements, MovedTransitionZoneGives114) {
    struct Case {
        int zoneBefore, zoneNow;
        float rFall;
        int status;
    };
    // Zone V3 -> V4: rows V3 and V4 must both change by more than 6 mm.
    const Case cases[] = {{3, 4, 7, 4}, {3, 4, 6, 0}, {3, 3, 7, 0}, {0, 4, 7, 0}};
    for (const Case& c : cases) {
        ResetProcessState();
        SetUp();
        Statement(114, "Смещение переходной зоны");
        Load();
        TparBuilder(WA().meas.PreviousMeasurements)
            .EcgCode(tpar::ecg_code::kTransitionZone, static_cast<int16_t>(c.zoneBefore))
            .Leads({kLeadV3, kLeadV4}, tpar::lead_field::kR, 12);
        TparBuilder(WA().meas.Measurements)
            .EcgCode(tpar::ecg_code::kTransitionZone, static_cast<int16_t>(c.zoneNow))
            .Leads({kLeadV3, kLeadV4}, tpar::lead_field::kR, 12 - c.rFall);
        Run();
        EXPECT_EQ(CA().ecg.findings.FindingFlags.V7[114], c.status) << c.zoneBefore << " -> " << c.zoneNow;
    }
}

TEST_F(ChangeStatements, WallStatementsKeepTheWallsBothEcgsShow) {
    // 68, a statement of the comparison, made by the walk (a new atrial
    // fibrillation its trigger) and localised anteroseptal (V1, V2) and
    // inferior (II, III, aVF); the current ECG has only the limb leads.
    Statement(kAtrialFibrillation, "Фибрилляция");
    json& s = DynamicsStatement(68, "Изменения стенки", 3, 1, kAtrialFibrillation);
    s["BranchKinds"] = {10, 10};
    s["BranchRows"] = {1, 1};
    s["BranchWalls"] = {3, 2};
    Load();
    Leads(kLimbLeads, kTwelveLeads);
    Now(kAtrialFibrillation, 4);
    Run();
    EXPECT_EQ(CA().ecg.statements.StatementLocalisation[68][3], 0);
    EXPECT_EQ(CA().ecg.statements.StatementLocalisation[68][2], 1);
    EXPECT_EQ(CA().ecg.findings.FindingFlags.V7[68], 5);
    EXPECT_EQ(Result().rep_[2], 3);
    EXPECT_EQ(Result().rep_[3], 0);
    EXPECT_EQ(Result().Uh_Ul, 2);

    ResetProcessState();
    SetUp();
    Statement(kAtrialFibrillation, "Фибрилляция");
    DynamicsStatement(68, "Изменения стенки", 3, 1, kAtrialFibrillation, 3);
    Load();
    Leads(kLimbLeads, kTwelveLeads);
    Now(kAtrialFibrillation, 4);
    Run();
    EXPECT_EQ(CA().ecg.findings.FindingFlags.V7[68], 1);
    EXPECT_EQ(Result().Uh_Ul, 0);
}

TEST_F(ChangeStatements, Statement72StandsOnlyForFallenAmplitudes) {
    struct Case {
        float qrsBefore, rNowV1V2;
        int status;
    };
    // R falls from 10 to 4 mm in every lead: p = 12; QRS 0.13 -> 0.09.
    // A QRS change of 0.01 s keeps 72; R rising by 5 mm in V1 and V2 gives
    // q = 2 and keeps it too.
    const Case cases[] = {{0.13f, 4, 1}, {0.10f, 4, 4}, {0.13f, 15, 4}};
    for (const Case& c : cases) {
        ResetProcessState();
        SetUp();
        Statement(72, "Снижение амплитуды");
        Load();
        Now(72, 4);
        TparBuilder before(WA().meas.PreviousMeasurements);
        TparBuilder now(WA().meas.Measurements);
        before.Ecg(tpar::ecg_field::kQrs, c.qrsBefore).Leads({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 7, 10);
        now.Ecg(tpar::ecg_field::kQrs, 0.09f).Leads({1, 2, 3, 4, 5, 6, 9, 10, 11, 12}, 7, 4);
        now.Leads({7, 8}, 7, c.rNowV1V2);
        Run();
        EXPECT_EQ(CA().ecg.findings.FindingFlags.V7[72], c.status) << c.qrsBefore << " " << c.rNowV1V2;
    }
}

TEST_F(ChangeStatements, DynamicsStatementsAreWrittenAndGraded) {
    Statement(40, "Блокада");
    json& s = DynamicsStatement(69, "Динамика", 5, 1, 40);
    s["Code"] = "D69";
    s["DynamicsValues"] = {3, 0};
    Load();
    String_ToByteArray("B5", ConclusionCodeListField());
    Now(40, 4);
    Before(40, 4);
    const Lines lines = Run();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "-Динамика"), lines.end());
    EXPECT_EQ(Result().kod_za[1], 3);
    EXPECT_EQ(Result().r_din, 3);
    EXPECT_EQ(CA().ecg.result.DynamicsRecommendationCode, 5);
    EXPECT_EQ(Cp1251FieldToString(ConclusionCodeListField()), "B5,D69");
    EXPECT_EQ(lines.back(), "7");
}

TEST_F(ChangeStatements, ClassGateChoosesTheSecondClass) {
    struct Case {
        uint8_t gate;
        int kod, improvement;
    };
    // Gate V1[9] = 1: the second class (1, an improvement); 2 or 0: the
    // first class (4).
    for (const Case c : {Case{1, 1, 1}, Case{2, 4, 0}, Case{0, 4, 0}}) {
        ResetProcessState();
        SetUp();
        Statement(40, "Блокада");
        json& s = DynamicsStatement(106, "Динамика", 3, 1, 40);
        s["DynamicsValues"] = {4, 1};
        s["DynamicsValue3"] = 1;
        s["DynamicsValue4"] = 9;
        Load();
        Now(40, 4);
        CA().ecg.findings.FindingFlags.V1[9] = c.gate;
        Run();
        EXPECT_EQ(Result().kod_za[2], c.kod) << "gate " << int(c.gate);
        EXPECT_EQ(CA().ecg.comparison.ImprovementSeen, c.improvement);
    }
}

TEST_F(ChangeStatements, Statement66IsRefinedByTheWallsOfAnInfarctionChange) {
    struct Case {
        bool wallStatement;
        bool weak;
        int kod;
    };
    // Class 6; with 68 on the same (inferior) wall as 66: 7; 66 only
    // possible: 4.
    const Case cases[] = {{false, false, 6}, {true, false, 7}, {false, true, 4}};
    for (const Case& c : cases) {
        ResetProcessState();
        SetUp();
        Statement(40, "Блокада");
        if (c.wallStatement) Statement(68, "Стенка")["BranchWalls"] = {2};
        json& s = DynamicsStatement(66, "Инфаркт", 6, 1, 40, 2);
        s["DynamicsValues"] = {6, 0};
        if (c.weak) s["BranchFlags"] = {1};
        Load();
        Now(40, 4);
        if (c.wallStatement) {
            Now(68, 5);
            NowWall(68, 2);
        }
        Run();
        EXPECT_EQ(Result().inf_[2], 2);
        EXPECT_EQ(Result().kod_za[12], c.kod);
        EXPECT_EQ(Result().r_din, c.kod);
    }
}

TEST_F(ChangeStatements, ClosingGroupDynamicsStatementIsOnlyNoted) {
    Statement(40, "Блокада");
    DynamicsStatement(69, "Повторить запись", 8, 1, 40)["Code"] = "R";
    Load();
    Now(40, 4);
    EXPECT_EQ(Run(), (Lines{" без динамики", "7"}));
    EXPECT_EQ(CA().ecg.selection.Class8StatementSeen, 1);
    EXPECT_EQ(Cp1251FieldToString(ConclusionCodeListField()), "");
}

TEST_F(ChangeStatements, AnswerDocumentsKeepTheSingleEcgRules) {
    Statement(1, " Норма ", 0, 1);
    Load();
    CA().ecg.findings.FindingFlags.V5[10] = 1;
    CA().ecg.findings.FindingFlags.V6[3] = 1;
    Run();
    EXPECT_EQ(CA().ecg.findings.FindingFlags.V5[10], 0);
    EXPECT_EQ(ReportedFindingFlags().V5[10], 1);
    EXPECT_EQ(ReportedFindingFlags().V6[3], 1);
    // A second comparison (a base ECG of the series) keeps the same rules.
    Run();
    EXPECT_EQ(ReportedFindingFlags().V5[10], 1);
}

TEST_F(ChangeStatements, WallGateOfStatement74ComesFromTheCurrentWallStatements) {
    for (const bool localised : {true, false}) {
        ResetProcessState();
        SetUp();
        Statement(40, "Блокада");
        Statement(14, "Инфаркт");
        DynamicsStatement(74, "Изменения нижней стенки", 4, 1, 40, 2)["DynamicsValues"] = {5, 0};
        Load();
        Now(40, 4);
        Now(14, 5);
        if (localised) NowWall(14, 2);
        Run();
        EXPECT_EQ(CA().ecg.findings.DynamicsWallGate[2], localised ? 1 : 0);
        EXPECT_EQ(CA().ecg.findings.FindingFlags.V7[74] >= 4, localised);
        EXPECT_EQ(Result().rep_[2], localised ? 3 : 0);
        EXPECT_EQ(Result().kod_za[17], localised ? 5 : 0);
    }
}

TEST_F(ChangeStatements, TheConclusionWritesTheComparisonBeforeItsEnd) {
    Statement(1, " Норма ", 0, 1);
    Load();
    ConclusionProcess().ClientType = 1;
    WA().layout.ChannelsPerGroup = 12;
    WA().earlier.PreviousEcgDate = EncodeDate(2024, 3, 5);
    CA().carried.DynamicsMode = 2;
    InferConclusion();
    const std::string heading = std::string(12, ' ') + "По сравнению с ЭКГ  N 2  от 5-3-24";
    EXPECT_EQ(NonBlankLines(ONEECG),
              (Lines{"2", " Норма ", "1", "8", "3", heading, "0", "1", " без динамики", "7", "3", "9"}));
}

}  // namespace
