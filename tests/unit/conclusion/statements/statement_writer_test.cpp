// The statement writer: the block of one statement in channel 0 (markers,
// leading "-", phrases, the text and its special forms, the walls, the
// measured rates) and the leads gathered behind a statement's branches.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "analysis/prepare/lead_layout.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/statements/statements.h"
#include "support/channel_lines.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;

// Puts a statement's row, walls and branches straight into the process-wide areas that CA() and
// WA() give access to, has WriteStatement turn them into a block, and reads the block back as the
// non-blank lines of channel ONEECG. The areas and the channel keep their content from one call to
// the next, so a test that runs several cases has to reset the state between them.
class StatementWriter : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        // The phrases go in after the base set-up. A test that calls ResetProcessState midway
        // loads them again before it writes, because the statement lines it expects contain phrase
        // texts.
        LoadPhrases();
    }

    // The statement number serves as the row index, the Number field and the index of the status
    // in V7, so the three agree. The row is returned by reference so that a caller can add
    // phrases, a kind or a write option to it.
    static Usl7& Statement(int c, const std::string& text, uint8_t status = 4) {
        Usl7& s = CA().tables.Statements[c];
        s.Number = c;
        s.Text = text;
        CA().ecg.findings.FindingFlags.V7[c] = status;
        return s;
    }
    // Walls of statement c: `involved` at 1, `possible` at 3.
    static void Walls(int c, std::initializer_list<int> involved, std::initializer_list<int> possible = {}) {
        for (int w : involved) CA().ecg.statements.StatementLocalisation[c][w] = 1;
        for (int w : possible) CA().ecg.statements.StatementLocalisation[c][w] = 3;
    }
    // Branch 1 of statement c holds on threshold row `row`, which held in `leads`.
    static void HoldingBranch(int c, int row, std::initializer_list<int> leads) {
        Usl7& s = CA().tables.Statements[c];
        s.BranchKinds[1] = 2;
        s.BranchRows[1] = row;
        // The branch counts as held through this flag, apart from its lead list. With an empty
        // `leads` it is therefore a holding branch that names no lead.
        CA().ecg.statements.StatementLeadListFlags[c][1] = 1;
        int k = 0;
        // Lead lists start at index 1, so {7, 8} lands in slots 1 and 2. Slots past the end of the
        // list are not cleared, and a shorter list written over a longer one would keep the old
        // tail.
        for (int lead : leads) CA().ecg.findings.ThresholdConditionLeads[row][++k] = static_cast<uint8_t>(lead);
    }
    // Row 0 holds the values of the whole ECG; the field number picks the measurement.
    static float& Value(int row, int field) { return WA().meas.Measurements.Values[row][field]; }
    static Lines Write(int c) {
        // WriteStatement takes no argument and finds its statement through this pointer, so the
        // pointer has to be set before the call.
        CA().ecg.current.StatementPtr = static_cast<int16_t>(c);
        WriteStatement();
        // This returns what the channel has gathered so far, not just the new block. A second
        // Write without a reset in between yields both blocks, one after the other.
        return NonBlankLines(ONEECG);
    }
    // The statement line of a freshly written block.
    static std::string LineOf(int c) {
        const Lines lines = Write(c);
        // The three lines are the marker "1", the statement line and the end marker "0". EXPECT_EQ
        // lets the test go on after a mismatch, hence the size check before index 1 is read.
        EXPECT_EQ(lines.size(), 3u);
        return lines.size() > 1 ? lines[1] : std::string();
    }
};

TEST_F(StatementWriter, BlockIsMarkedLineAndEndMarkerEachOnItsOwnLine) {
    Statement(44, "Блокада");
    EXPECT_EQ(Write(44), (Lines{"1", "-Блокада", "0"}));
    // The channel ends with an open empty line, so a following marker is a
    // line of its own.
    EXPECT_EQ(TConclLogger::GetInstance().Lines(ONEECG).back(), "");
}

// One set of walls with the line it must produce. The numbers follow the case names: 1 anterior, 2
// inferior, 3 anteroseptal, 4 apical, 5 lateral, 6 high lateral.
struct WallCase {
    const char* name;
    std::initializer_list<int> involved;
    std::initializer_list<int> possible;
    std::initializer_list<int> leads;  // leads of the holding branch
    const char* line;
    uint8_t anteroseptal_after;  // wall 3 of the statement after writing
};

TEST_F(StatementWriter, WallsOfALocalisedStatement) {
    // Walls 1 and 3 compete, and lead 7 (V1) decides. With leads {7, 8} the line names the
    // anteroseptal wall alone and its mark stays 1; with {8, 9} it names the anterior wall and the
    // mark of wall 3 is cleared to 0. The wider combinations replace the list of walls with one
    // summary phrase.
    const WallCase cases[] = {
        {"inferior and lateral listed", {2, 5}, {}, {}, "-Инфаркт нижней, боковой обл. ", 0},
        {"inferior and apical: the apical name glued", {2, 4}, {}, {}, "-Инфарктверхушечной обл. ", 0},
        {"lateral and high lateral", {5, 6}, {}, {}, "-Инфаркт высокой боковой обл. ", 0},
        {"anterior and anteroseptal with V1: anterior left out", {1, 3}, {}, {7, 8},
         "-Инфаркт передне-перегород. обл. ", 1},
        {"anterior and anteroseptal without V1: anteroseptal dropped", {1, 3}, {}, {8, 9}, "-Инфаркт передней обл. ", 0},
        {"anterior, inferior, anteroseptal, lateral", {1, 2, 3, 5}, {}, {}, "-Инфаркт обширн. передне-нижн. ", 1},
        {"anterior, inferior, lateral", {1, 2, 5}, {}, {}, "-Инфаркт циркулярно-верхушечн. ", 0},
        {"anterior with two of anteroseptal, apical, lateral", {1, 3, 4}, {}, {}, "-Инфаркт обширн. передн. ", 1},
        {"anterior over four anterolateral leads with V5", {1}, {}, {1, 5, 11}, "-Инфаркт передне-боковой", 0},
        {"anterior over four anterolateral leads with V2", {1}, {}, {1, 8, 11}, "-Инфаркт обширн. передн. ", 0},
        {"a possible wall is not listed", {5}, {2}, {}, "-Инфаркт боковой обл. ", 0},
    };
    for (const WallCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Marks, branch flags and channel text of the previous case would otherwise leak into this
        // one.
        ResetProcessState();
        LoadPhrases();
        Statement(19, "Инфаркт", 5);
        Walls(19, k.involved, k.possible);
        HoldingBranch(19, 10, k.leads);
        // A fourth anterolateral lead from a second holding branch.
        if (k.leads.size() == 3) {
            // A branch of kind 1 takes its leads from CodeConditionLeads, so this also shows that
            // leads are gathered across kinds. With lead 12 added, {1, 5, 11} becomes {1, 5, 11,
            // 12} and {1, 8, 11} becomes {1, 8, 11, 12}. The two sets differ only in 5 against 8,
            // and that alone turns the anterolateral phrase into the extensive anterior one.
            Usl7& s = CA().tables.Statements[19];
            s.BranchKinds[2] = 1;
            s.BranchRows[2] = 4;
            CA().ecg.statements.StatementLeadListFlags[19][2] = 1;
            CA().ecg.findings.CodeConditionLeads[4][1] = 12;
        }
        EXPECT_EQ(LineOf(19), k.line);
        // Writing is not free of side effects: the writer can clear the mark of wall 3, and the
        // cleared mark stays in the state for whatever reads it next.
        EXPECT_EQ(CA().ecg.statements.StatementLocalisation[19][3], k.anteroseptal_after);
    }
}

TEST_F(StatementWriter, WallsOfALedgerEntryCountAsLeads) {
    // The anterior wall came from an absorbed statement whose branch held in
    // V1 and V2: with V1 among the leads the anteroseptal wall stays.
    Statement(27, "Инфаркт", 5);
    // No branch of statement 27 is set up here, so the leads that decide between walls 1 and 3 can
    // come from the ledger alone.
    Walls(27, {1, 3});
    TransferLedger& t = CA().ecg.ledger;
    // Ledger entries count from 1. Entry 1 belongs to statement 27, and its first slot pairs kind
    // 2 with index 6, which leads to the lead list of threshold row 6.
    t.LedgerCount = 1;
    t.LedgerStatements[1] = 27;
    t.LedgerKinds[1][1] = 2;
    t.LedgerIndexes[1][1] = 6;
    CA().ecg.findings.ThresholdConditionLeads[6][1] = 7;
    CA().ecg.findings.ThresholdConditionLeads[6][2] = 8;
    EXPECT_EQ(LineOf(27), "-Инфаркт передне-перегород. обл. ");
}

TEST_F(StatementWriter, StatementOutsideTheLocalisedSetNeverGetsWalls) {
    Statement(20, "Гипертрофия", 5);
    // Walls 2 and 5 with status 5 give a list of walls for statement 19 in the test above. For
    // statement 20 the same marks leave the text as it is.
    Walls(20, {2, 5});
    EXPECT_EQ(LineOf(20), "-Гипертрофия");
}

TEST_F(StatementWriter, HeartRateWithItsRange) {
    Statement(35, "Синусовая тахикардия");
    // Row 1 supplies the three printed numbers: field 32 the lowest rate, field 31 the middle one,
    // field 33 the highest. The range appears because the highest, 90, is above the 75 of the
    // whole ECG in row 0.
    Value(1, 31) = 75;
    Value(1, 32) = 60;
    Value(1, 33) = 90;
    Value(0, 31) = 75;
    EXPECT_EQ(LineOf(35), "-Синусовая тахикардия с ЧСС  60 -  75 -  90 уд/мин. ");
    // The highest rate must exceed the whole ECG's rate.
    ResetProcessState();
    LoadPhrases();
    Statement(35, "Синусовая тахикардия");
    Value(1, 31) = 75;
    Value(1, 32) = 60;
    Value(1, 33) = 90;
    // Now 90 is not above 90, so the range is dropped. The single rate printed is the 75 of row 1
    // and not the 90 of row 0.
    Value(0, 31) = 90;
    EXPECT_EQ(LineOf(35), "-Синусовая тахикардия с ЧСС  75 уд/мин. ");
}

TEST_F(StatementWriter, MeasuredValuesOfTheirStatements) {
    struct Case {
        int statement;
        int row, field;
        float value;
        const char* line;
    };
    // Statements 120 and 96 turn the lowest rate into an interval in seconds, 60 divided by the
    // rate: 60 / 40 = 1.5 and 60 / 20 = 3.0. Statements 54 and 62 print a rate as it is, from
    // fields 36 and 35.
    const Case cases[] = {
        {120, 0, 32, 40.0f, "-Текстдлительностью  1.5 с "},
        {96, 0, 32, 20.0f, "-Текст, макс. пауза  3.0 с "},
        {96, 0, 32, 30.0f, "-Текст"},  // a lowest rate of 30 names no pause
        {54, 0, 36, 300.0f, "-Текст (ЧПС 300 уд/мин. )"},
        {62, 0, 35, 150.0f, "-Текст (150 уд/мин. )"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.statement);
        ResetProcessState();
        LoadPhrases();
        Statement(k.statement, "Текст");
        Value(k.row, k.field) = k.value;
        EXPECT_EQ(LineOf(k.statement), k.line);
    }
}

TEST_F(StatementWriter, EpisodeRateRangeAndConductionRatio) {
    Statement(62, "Эпизод");
    // The row 0 value is printed in the middle, with row 1 before it and row 2 after it. In the
    // test above, where rows 1 and 2 are not filled, the same statement prints the single value
    // 150.
    Value(0, 35) = 150;
    Value(1, 35) = 140;
    Value(2, 35) = 160;
    EXPECT_EQ(LineOf(62), "-Эпизод (140 - 150 - 160 уд/мин. )");
    ResetProcessState();
    LoadPhrases();
    Statement(48, "Трепетание");
    Value(0, 36) = 300;
    // Code 34 supplies the first number of the conduction ratio, so a code of 2 is printed as
    // "2:1" behind the rate.
    WA().meas.Measurements.EcgCodes[34] = 2;
    EXPECT_EQ(LineOf(48), "-Трепетание (ЧПС 300 уд/мин. ) 2:1");
}

TEST_F(StatementWriter, PreInfarctZoneEndsTheBlockWithoutEndMarker) {
    Statement(103, "Ишемия");
    CA().ecg.statementRules.PreInfarctZoneCase = 1;
    // This block has two lines, so it is compared as a whole; LineOf would fail on its count of
    // three.
    EXPECT_EQ(Write(103), (Lines{"1", "-Ишемия в прединфарктной зоне "}));
}

TEST_F(StatementWriter, SpecialTextsOfTheirStatements) {
    Statement(98, "Изменения", 5);
    // Case 2 replaces the statement's own text: "Изменения" does not appear in the line.
    CA().ecg.statementRules.FocalChangesCase = 2;
    EXPECT_EQ(LineOf(98), "- Очаговые изменения миокарда ");

    ResetProcessState();
    LoadPhrases();
    Statement(14, "Ишемия");
    // The pending mark works once. The first write appends the phrase and clears the mark, so the
    // second write gives the bare text.
    CA().ecg.statementRules.TWavePhrasePending = 1;
    EXPECT_EQ(LineOf(14), "-Ишемия и зубца Т ");
    EXPECT_EQ(CA().ecg.statementRules.TWavePhrasePending, 0);
    EXPECT_EQ(Write(14).back(), "0");
    // The channel now holds two blocks of three lines. Indexes 0 to 2 are the first block, 3 is
    // the second marker "1", and 4 is the second statement line.
    EXPECT_EQ(NonBlankLines(ONEECG)[4], "-Ишемия");

    ResetProcessState();
    LoadPhrases();
    Statement(53, "Рубец", 3);
    CA().ecg.findings.FindingFlags.V1[40] = 1;
    EXPECT_EQ(LineOf(53), "-С учётом анамнеза, Рубец");

    ResetProcessState();
    LoadPhrases();
    Statement(7, "Ритм");
    // With this threshold row holding, statement 7 loses its text, but the block keeps its dash
    // and both markers.
    CA().ecg.findings.FindingFlags.V2[15] = 1;
    EXPECT_EQ(Write(7), (Lines{"1", "-", "0"}));
}

TEST_F(StatementWriter, LeadingDashAndDynamicsPrefix) {
    Statement(64, "Доснять");
    // Once the final marks are written, statement 64 stands without the leading "-".
    CA().ecg.selection.FinalMarksWritten = 1;
    EXPECT_EQ(LineOf(64), "Доснять");

    ResetProcessState();
    LoadPhrases();
    // The prefix is expected with status 2, StatementKind 2 and DynamicsMode 2 set together. It
    // comes after the dash and before the text.
    Statement(90, "Появление", 2).StatementKind = 2;
    CA().carried.DynamicsMode = 2;
    EXPECT_EQ(LineOf(90), "- Исключить Появление");
}

TEST_F(StatementWriter, PhrasesStandBeforeAndAfterTheText) {
    Usl7& s = Statement(44, "Блокада");
    // The slots name phrase records, not texts: record 3 ends up before the statement text and
    // record 4 after it.
    s.Phrases[1] = 3;
    s.Phrases[2] = 4;
    Usl8& before = CA().tables.PhraseRecords[3];
    before.Spacing = 2;
    before.Texts[1] = "Неполная";
    before.Texts[2] = "не записана";
    Usl8& after = CA().tables.PhraseRecords[4];
    after.Spacing = 1;
    after.Texts[1] = "ветви";
    after.Texts[2] = "пучка";
    auto& flags = CA().ecg.findings.FindingFlags.PhraseFlags;
    // A flag is addressed by record and text, and each of the two texts of a record is switched on
    // separately. Flag [3][2] is left unset, so "не записана" is not printed, while both texts of
    // record 4 are.
    flags[3][1] = 1;
    flags[4][1] = 1;
    flags[4][2] = 1;
    EXPECT_EQ(LineOf(44), "-Неполная Блокада ветви пучка");
}

// Uses the same state as the writer tests but calls CollectLeads directly, with a kind and a row.
// The tests compare the lead marks it fills in and the messages it leaves in the channel.
class LeadCollection : public StatementWriter {};

TEST_F(LeadCollection, FollowsCompositeRulesDownToTheirTerms) {
    LoadedDecisionTables& t = CA().tables;
    // A term's row is checked against the row count of its kind, so the counts have to be set
    // before the terms can be followed.
    t.TableRowCounts[1] = 10;
    t.TableRowCounts[2] = 10;
    t.TableRowCounts[5] = 10;
    Usl5& outer = t.CompositeRules[5];
    outer.TermKinds[1] = 2, outer.TermRows[1] = 3;
    // Kind 5 is again a composite rule, so the walk goes down into rule 6 and then returns to the
    // third term of rule 5.
    outer.TermKinds[2] = 5, outer.TermRows[2] = 6;
    outer.TermKinds[3] = 2, outer.TermRows[3] = 4, outer.TermNegated[3] = 1;  // negated: not followed
    Usl5& inner = t.CompositeRules[6];
    inner.TermKinds[1] = 1, inner.TermRows[1] = 99;  // outside its table
    inner.TermKinds[2] = 1, inner.TermRows[2] = 2;
    // Lead by lead: 1 comes from rule 5's own list, 2 from threshold row 3, and 12 from code row 2
    // by way of rule 6. Lead 9 belongs to the negated term and must not show up.
    CA().ecg.findings.CompositeRuleLeads[5][1] = 1;
    CA().ecg.findings.ThresholdConditionLeads[3][1] = 2;
    CA().ecg.findings.ThresholdConditionLeads[4][1] = 9;
    CA().ecg.findings.CodeConditionLeads[2][1] = 12;
    CA().ecg.findings.CodeConditionLeads[2][2] = 13;  // not a lead: skipped

    LeadMarks marks;
    CollectLeads(marks, 5, 5);
    LeadMarks expected;
    expected[1] = expected[2] = expected[12] = 1;
    EXPECT_EQ(marks, expected);
    // The message gives kind and row as "1.99". The bad term is reported and passed over; the next
    // term of the same rule is still followed, which is how lead 12 gets in.
    EXPECT_EQ(NonBlankLines(ONEECG), (Lines{"       ******* не верен номер 1.99"}));
    EXPECT_EQ(CA().ecg.rules.RuleStackDepth, 0);
    // Following rule 6 must not leave the pointer there. After the walk it names the rule the
    // collection started from, and the rule stack is empty again.
    EXPECT_EQ(CA().ecg.current.CompositeRulePtr, 5);
}

TEST_F(LeadCollection, OnlyTheFirstTermOfAnAllTermsRuleOfCombinationOne) {
    LoadedDecisionTables& t = CA().tables;
    t.TableRowCounts[2] = 10;
    Usl5& rule = t.CompositeRules[5];
    // Under Combination 1 the second term is not followed although its row 4 has a lead, so the
    // marks hold 2 and not 9.
    rule.Combination = 1;
    rule.TermKinds[1] = 2, rule.TermRows[1] = 3;
    rule.TermKinds[2] = 2, rule.TermRows[2] = 4;
    CA().ecg.findings.ThresholdConditionLeads[3][1] = 2;
    CA().ecg.findings.ThresholdConditionLeads[4][1] = 9;
    LeadMarks marks;
    CollectLeads(marks, 5, 5);
    LeadMarks expected;
    expected[2] = 1;
    EXPECT_EQ(marks, expected);
}

// A term is checked against the row count of its own kind: kind 11 against
// its own table, a kind without a table (12 and above, or negative) is a
// range error; kind 0 is an empty slot.
TEST_F(LeadCollection, TermKindsCheckedAgainstTheirOwnRowCounts) {
    struct Case {
        const char* name;
        int kind;
        int row;
        bool fails;
        Lines lines;
    } cases[] = {
        {"kind 11 within its rows", 11, 3, false, {}},
        {"kind 11 beyond its rows", 11, 6, false, {"       ******* не верен номер 11.6"}},
        {"kind 0: an empty slot", 0, 3, false, {}},
        {"kind 12", 12, 3, true, {}},
        {"kind 15", 15, 1, true, {}},
        {"negative kind", -2, 3, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ecg::test::ResetProcessState();
        LoadPhrases();
        LoadedDecisionTables& t = CA().tables;
        // With a count of 5, row 3 of kind 11 passes and row 6 is reported as "11.6".
        t.TableRowCounts[11] = 5;
        Usl5& rule = t.CompositeRules[5];
        rule.Combination = 2;
        rule.TermKinds[1] = c.kind, rule.TermRows[1] = c.row;
        // The rule's own lead 4 is expected whenever no error is thrown, even if its single term
        // is reported or empty. A bad row therefore costs that term only, not the rule.
        CA().ecg.findings.CompositeRuleLeads[5][1] = 4;
        LeadMarks marks;
        if (c.fails) {
            // A kind without a table is thrown as an error, unlike a bad row, which is written to
            // the channel. What the marks hold after the throw is not checked.
            EXPECT_THROW(CollectLeads(marks, 5, 5), RangeError);
            continue;
        }
        CollectLeads(marks, 5, 5);
        LeadMarks expected;
        expected[4] = 1;
        EXPECT_EQ(marks, expected);
        EXPECT_EQ(NonBlankLines(ONEECG), c.lines);
        EXPECT_EQ(CA().ecg.rules.RuleStackDepth, 0);
    }
}

TEST_F(LeadCollection, ARuleNamingItselfStopsAtTheRuleStack) {
    LoadedDecisionTables& t = CA().tables;
    t.TableRowCounts[5] = 10;
    t.TableRowCounts[6] = 10;
    Usl5& rule = t.CompositeRules[7];
    // The loop runs through two tables: composite rule 7 names count rule 2, whose fourth term
    // names composite rule 7 again. The term sits in slot 4, so the slots before it must not end
    // the walk.
    rule.TermKinds[1] = 6, rule.TermRows[1] = 2;
    t.CountRules[2].TermKinds[4] = 5;
    t.CountRules[2].TermRows[4] = 7;
    LeadMarks marks;
    CollectLeads(marks, 5, 7);
    // Nothing in the rules themselves ends this walk; the limit of the rule stack does. The
    // message appears once, and the stack still unwinds to depth 0.
    EXPECT_EQ(NonBlankLines(ONEECG), (Lines{"     ***** зацикливание STEKa "}));
    EXPECT_EQ(CA().ecg.rules.RuleStackDepth, 0);
    EXPECT_EQ(CA().ecg.current.CompositeRulePtr, 7);
}

}  // namespace

namespace {

// The explanations after a statement of WriteOption 1: each holding branch,
// unless the leads it held in were all explained by an earlier branch.
class StatementExplanations : public StatementWriter {
protected:
    void SetUp() override {
        StatementWriter::SetUp();
        // SetupLeadLayout works from the mode and the channel count, so both are set before it is
        // called.
        WA().layout.LeadLayoutMode = 1;
        WA().layout.ChannelsPerGroup = 12;
        SetupLeadLayout();
        LoadedDecisionTables& t = CA().tables;
        // The counts are set to the full table sizes, so that the rows used by these tests count
        // as present.
        t.TableRowCounts[2] = kThresholdConditionRows;
        t.TableRowCounts[5] = kCompositeRuleRows;
        t.TableRowCounts[6] = kCountRuleRows;
        t.TableRowCounts[7] = kStatementCount;
        Threshold(7, 28, 4, 0.12f);  // " длит. QRS >=  0.12 сек "
        Threshold(8, 31, 3, 100.0f); // " ЧСС > 100 "
    }
    static void Threshold(int n, int32_t param, int32_t relation, float threshold) {
        Usl2& r = CA().tables.ThresholdConditions[n];
        r.Number = n, r.Group = 1, r.Param = param, r.Relation = relation, r.Threshold = threshold;
        // The condition is also marked as holding. Explaining it clears this mark, which lets a
        // test see whether the row was explained.
        CA().ecg.findings.FindingFlags.V2[n] = 1;
    }
    static void Kept(int row, std::initializer_list<int> leads) {
        int k = 0;
        for (int lead : leads) CA().ecg.findings.ThresholdConditionLeads[row][++k] = static_cast<uint8_t>(lead);
    }
    // Statement 44, explained, holding on `branches` (kind, row).
    static void Explained(std::initializer_list<std::pair<int, int>> branches) {
        Usl7& s = Statement(44, "Блокада");
        // Write option 1 asks for explanations. They are written after the "0" marker, so they
        // extend the block beyond its usual three lines.
        s.WriteOption = 1;
        int i = 0;
        for (const auto& [kind, row] : branches) {
            ++i;
            s.BranchKinds[i] = kind;
            s.BranchRows[i] = row;
            // Branches count from 1, and each one listed is marked as held. Their leads come
            // separately, from Kept or from a rule's own lead list.
            CA().ecg.statements.StatementLeadListFlags[44][i] = 1;
        }
    }
};

TEST_F(StatementExplanations, BranchesSharingTheirLeadsAreExplainedOnce) {
    Kept(7, {7, 8});
    // The order is swapped on purpose. Leads are compared as a set, so {8, 7} is already covered
    // by {7, 8} and branch 2 prints nothing.
    Kept(8, {8, 7});
    Explained({{2, 7}, {2, 8}});
    EXPECT_EQ(Write(44), (Lines{"1", "-Блокада", "0", " длит. QRS >=  0.12 сек "}));
    EXPECT_EQ(CA().ecg.findings.FindingFlags.V2[8], 1);  // not explained, so not cleared
}

TEST_F(StatementExplanations, BranchesWithOtherLeadsOrNoLeadsAreEachExplained) {
    struct Case {
        const char* name;
        std::initializer_list<int> second_leads;
    };
    for (const Case& k : {Case{"other leads", {9}}, Case{"no lead", {}}}) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        // A reset also discards the layout, the row counts and the two threshold rows, so the
        // whole set-up is run again and not just the phrases.
        SetUp();
        Kept(7, {7, 8});
        // Lead 9 was not explained by the first branch, so the second has something new to tell.
        // An empty list does not count as already explained either, and its branch is written too.
        Kept(8, k.second_leads);
        Explained({{2, 7}, {2, 8}});
        EXPECT_EQ(Write(44), (Lines{"1", "-Блокада", "0", " длит. QRS >=  0.12 сек ", " ЧСС > 100 "}));
    }
}

TEST_F(StatementExplanations, RuleLeadTextLeftOpenIsEndedBeforeTheNextMarker) {
    // A composite rule whose terms print nothing leaves its lead text on the
    // open line; the section marker the conclusion writes next must still
    // be a line of its own.
    Usl5& rule = CA().tables.CompositeRules[10];
    rule.Number = 10, rule.Group = 1, rule.Combination = 3, rule.LeadMode = 6, rule.MinLeads = 2;
    // The single term points at statement 44 and adds no text of its own, so the rule's lead text,
    // V1 and V2 for leads 7 and 8, is left alone on the line.
    rule.TermKinds[1] = 7, rule.TermRows[1] = 44;
    CA().ecg.findings.FindingFlags.V5[10] = 1;
    CA().ecg.findings.CompositeRuleLeads[10][1] = 7;
    CA().ecg.findings.CompositeRuleLeads[10][2] = 8;
    Explained({{5, 10}});
    Write(44);
    // Stands in for the next section of the conclusion. If the lead text were still open, "3"
    // would be joined to it and not be found as a separate line.
    ConclWriteLn(ONEECG, "3");
    EXPECT_EQ(NonBlankLines(ONEECG), (Lines{"1", "-Блокада", "0", " в отв V1 V2 ", "3"}));
}

}  // namespace
