// Explanations of the conditions and rules behind a statement: the exact
// lines each kind prints into conclusion channel 0, the flags they clear so
// that a condition is explained once, the replacement lines, the count
// rules' limit, the lead texts and lead marks, the error lines, and the
// listing format of whole rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/prepare/lead_layout.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/statements/explanation_printers.h"
#include "conclusion/statements/statements.h"
#include "conclusion/tables/fixed_rows.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;

// Fixture for tests that fill decision-table rows by hand and set the matching finding flags
// themselves, so the output depends only on what the explanation code reads: the tables, the
// findings, the measurements and the lead layout. The helpers return references to live state, so
// a test can add fields to a row after the helper has filled the basic ones.
class Explanations : public ProcessStateTest {
protected:
    // Loops over cases also call this directly after ResetProcessState(), because the phrases, the
    // lead layout and the row counts must be in place again before anything is explained.
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
        LeadLayoutState& layout = WA().layout;
        layout.LeadLayoutMode = kLayoutOneGroup;
        layout.ChannelsPerGroup = 12;
        // The call takes no arguments, so the layout mode and the channels per group must already
        // be in the state when it runs.
        SetupLeadLayout();
        LoadedDecisionTables& t = CA().tables;
        // The order is the kind number used throughout: entry 1 is coded properties, 2 thresholds,
        // 5 composite rules, 6 count rules, 7 statements, 9 ECG comparisons. Moving an entry would
        // give a kind the row limit of another. The loop below needs at least kTableCountSlots
        // entries here.
        const int capacities[] = {kCodeConditionRows,     kThresholdConditionRows, kArithmeticConditionRows,
                                  kInterLeadConditionRows, kCompositeRuleRows,      kCountRuleRows,
                                  kStatementCount,         kPhraseRows,             kComparisonConditionRows,
                                  kDynamicsConditionRows,  kIncreaseDecreaseRows};
        // Kinds count from 1 and the array from 0, hence k - 1. Declaring each table full lets a
        // test use whichever row number it likes; ErrorLines lowers slot 2 to 10 in order to make
        // row 11 invalid.
        for (int k = 1; k <= kTableCountSlots; ++k) t.TableRowCounts[k] = static_cast<int16_t>(capacities[k - 1]);
        // Slots 5 and 6 are again the composite and count rule kinds, this time for the bank
        // chosen by DynamicsBank.
        t.DynamicsBankRowCounts[5] = kCompositeRuleRows;
        t.DynamicsBankRowCounts[6] = kCountRuleRows;
    }

    // The flags are split by kind, so the flag of row n of kind 2 is V2[n]. Explaining a row
    // clears its flag, and a test that explains the same row again must set it anew.
    static Sled& Flags() { return CA().ecg.findings.FindingFlags; }
    static FindingState& Findings() { return CA().ecg.findings; }
    // Both arrays in use here take the lead first: LeadCodes[7][5] is property 5 in V1, and
    // Values[7][12] is parameter 12 (ST) in V1.
    static Tpar& Meas() { return WA().meas.Measurements; }

    // Slots count from 1, and those not given keep the default. Lead numbers run I, II, III, AVR,
    // AVL, AVF as 1 to 6 and V1 to V6 as 7 to 12.
    static Ott LeadList(std::initializer_list<int32_t> leads) {
        Ott list;
        int j = 1;
        for (int32_t l : leads) list[j++] = l;
        return list;
    }
    // Builds the leads in which a row is taken to have held. A 0 is a slot without a lead, so
    // Kept(0) describes a row that held for the whole ECG.
    static RowLeads Kept(uint8_t a, uint8_t b = 0, uint8_t c = 0) {
        RowLeads r;
        r[1] = a, r[2] = b, r[3] = c;
        return r;
    }

    // A parameter-versus-threshold row of group 1, flagged as holding.
    static Usl2& Threshold(int n, int32_t param, int32_t relation, float threshold) {
        // Only these five fields are written. Lead mode, listed leads and tolerance keep what the
        // row had before, which matters when a test fills the same row twice without a reset.
        Usl2& r = CA().tables.ThresholdConditions[n];
        r.Number = n, r.Group = 1, r.Param = param, r.Relation = relation, r.Threshold = threshold;
        Flags().V2[n] = 1;
        return r;
    }

    // A composite rule of the single-ECG bank, flagged as holding.
    struct Term {
        // One operand of a rule: the kind number of a table, a row in it, and whether the rule
        // uses its negation.
        int32_t kind, row, negated = 0;
    };
    // Terms go into slots from 1 upwards and the remaining slots stay as they were. Combination
    // decides which terms are explained; CombinationChoosesTheExplainedTerms lists the choices.
    static Usl5& Rule(int n, int32_t combination, std::initializer_list<Term> terms) {
        Usl5& r = CA().tables.CompositeRules[n];
        r.Number = n, r.Group = 1, r.Combination = combination;
        int j = 1;
        for (const Term& t : terms) {
            r.TermKinds[j] = t.kind, r.TermRows[j] = t.row, r.TermNegated[j] = t.negated;
            ++j;
        }
        Flags().V5[n] = 1;
        return r;
    }

    // The negated member of a term is not copied, so setting it in a count rule built here has no
    // effect.
    static Usl6& CountRule(int n, int32_t min_true, std::initializer_list<Term> terms) {
        Usl6& r = CA().tables.CountRules[n];
        r.Number = n, r.MinTrue = min_true;
        int j = 1;
        for (const Term& t : terms) r.TermKinds[j] = t.kind, r.TermRows[j] = t.row, ++j;
        Flags().V6[n] = 1;
        return r;
    }

    // The last entry is the line still open for writing. After a closed line it is empty, which is
    // why most expected lists end in ""; a channel nothing was written to gives an empty list.
    static Lines Channel() { return ConclusionChannel0(); }
};

// ---------------------------------------------------------------------------
// The printers, byte for byte.

TEST_F(Explanations, ThresholdRowsNameParameterRelationPaddedValueAndUnit) {
    struct Case {
        int32_t param, relation;
        float threshold;
        std::string line;
    };
    // The padding explains the uneven gaps: 0.12 in five places becomes " 0.12" and leaves two
    // spaces after ">=", while 100 fills its three places and 50 gets one leading space. Relation
    // 1 prints as "<" for the heart rate but as "ниже" for ST.
    const std::vector<Case> cases = {
        {28, 4, 0.12f, " длит. QRS >=  0.12 сек "},  // durations: 5 wide, 2 decimals
        {12, 1, -1.0f, " ST ниже -1.0 мм "},        // ST below a level
        {12, 3, 2.0f, " ST >  2.0 мм "},
        {31, 3, 100.0f, " ЧСС > 100 "},             // rates: 3 wide, whole
        {31, 1, 50.0f, " ЧСС <  50 "},
        {16, 2, -30.0f, " Элект.Ось <=  -30 град "}, // angles: 4 wide, whole
        {15, 4, 60.0f, "  Возраст  >=  60 лет "},
        {39, 5, 35.0f, " Сокол отл35.0 мм "},
        {46, 3, 0.45f, " QTc >  0.45 сек "},
        {0, 3, 1.0f, " ***** > "},                 // no column: no value either
        {5, 7, 1.0f, " R^ *****  1.0 мм "},  // a relation outside 1..5
    };
    // The channel gathers lines over successive calls, so each case needs a full reset; otherwise
    // its expected list would have to include the lines of the cases before it.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ResetProcessState();
        SetUp();
        const Case& c = cases[i];
        Threshold(7, c.param, c.relation, c.threshold);
        ExplainCondition(2, 7);
        EXPECT_EQ(Channel(), (Lines{c.line, ""})) << "case " << i;
        EXPECT_EQ(Flags().V2[7], 0) << "case " << i;
    }
}

TEST_F(Explanations, TwoValueRowsByOperation) {
    struct Case {
        int32_t p1, p2, operation, relation;
        float c;
        std::string line;
    };
    // Operation 1 states a difference, and its "на" part is dropped when the threshold is 0.
    // Operation 2 prints the threshold as a divisor with no needless decimals: 1.5 gives 1/1.5,
    // 2.0 gives 1/2. Operation 4 prints it as a factor with two decimals, 0.5 as 0.50. Operation 3
    // states a sum compared with the threshold and its unit.
    const std::vector<Case> cases = {
        {29, 28, 1, 3, 0.04f, " длит. QT >  длит. QRS на  0.04 сек "},
        {29, 28, 1, 3, 0.0f, " длит. QT >  длит. QRS"},
        {5, 10, 2, 3, 1.5f, " R^ > 1/1.5  S"},
        {5, 10, 2, 3, 2.0f, " R^ > 1/2  S"},
        {5, 10, 2, 3, 12.0f, " R^ > 1/12  S"},
        {5, 10, 4, 1, 0.5f, " R^ < 0.50 S"},
        {13, 14, 3, 4, 3.0f, " T+ +  T- >=  3.0 мм "},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ResetProcessState();
        SetUp();
        const Case& c = cases[i];
        Usl3& r = CA().tables.ArithmeticConditions[4];
        r.Number = 4, r.Group = 2, r.Params[1] = c.p1, r.Params[2] = c.p2;
        r.Operation = c.operation, r.Relation = c.relation, r.Threshold = c.c, r.Tolerance = 0.25f;
        Flags().V3[4] = 1;
        ExplainCondition(3, 4);
        EXPECT_EQ(Channel(), (Lines{c.line, ""})) << "case " << i;  // the tolerance only in listings
    }
}

TEST_F(Explanations, InterLeadRowsNameTheirLeadsAndFormatTheCoefficient) {
    struct Case {
        int32_t operation;
        float c;
        std::string line;
    };
    // A factor loses its trailing zero here, so 1.5 prints as "1.5", unlike the two-value rows,
    // which show 0.5 as "0.50". Operation 1 prints an amount four places wide with its unit.
    const std::vector<Case> cases = {
        {4, 1.25f, " R^ (I)  > 1.25 R^ (III) "},
        {4, 1.5f, " R^ (I)  > 1.5 R^ (III) "},
        {1, 0.5f, " R^ (I)  >  R^ (III)  на  0.5 мм "},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ResetProcessState();
        SetUp();
        Usl4& r = CA().tables.InterLeadConditions[9];
        r.Number = 9, r.Params[1] = 5, r.Params[2] = 5, r.Leads[1] = 1, r.Leads[2] = 3;
        r.Operation = cases[i].operation, r.Relation = 3, r.Threshold = cases[i].c;
        Flags().V4[9] = 1;
        ExplainCondition(4, 9);
        EXPECT_EQ(Channel(), (Lines{cases[i].line, ""})) << "case " << i;
    }
}

TEST_F(Explanations, ComparisonRowsNameBothEcgs) {
    Usl9& r = CA().tables.ComparisonConditions[2];
    // PreviousParam is left unset: with operation 1 the line names Param for both ECGs.
    r.Number = 2, r.Group = 1, r.Param = 31, r.Operation = 1, r.Relation = 3, r.Threshold = 20.0f;
    ExplainCondition(9, 2);  // no gate: explained without a flag
    // The same row is explained a second time. With operation 3 the earlier ECG's side comes from
    // PreviousParam, so QRS of one ECG is added to QT of the other.
    r.Param = 28, r.PreviousParam = 29, r.Operation = 3, r.Relation = 4, r.Threshold = 0.5f;
    ExplainCondition(9, 2);
    EXPECT_EQ(Channel(), (Lines{" ЧСС 2-ой ЭКГ  >   ЧСС 1-й ЭКГ  на  20 ",
                                " длит. QRS 2-ой ЭКГ  +  длит. QT 1-й ЭКГ  >=  0.50 сек ", ""}));
}

TEST_F(Explanations, DynamicsRowsNameTheEcgTheWallsAndTheStatementCodes) {
    LoadedDecisionTables& t = CA().tables;
    t.Statements[44].Text = " QRS широкий";
    t.Statements[44].Code = "I44.7";
    t.Statements[45].Text = " ";
    Usl10& r = t.DynamicsConditions[3];
    // Statement 44 is listed twice to force a third entry. Codes print two to a line, the first
    // line indented, and the third starts a new line. Statement 45 has a blank text and no code
    // set, and prints as asterisks.
    r.Number = 3, r.StatementNumbers[1] = 44, r.StatementNumbers[2] = 45, r.StatementNumbers[3] = 44;
    r.UseCurrent = 1, r.UseStatus = 1, r.CombineMode = 1, r.Walls[1] = 2, r.Walls[2] = 5;
    // The row number travels through this pointer and not as an argument, so it must be set before
    // the call.
    CA().ecg.current.DynamicsConditionPtr = 3;
    ExplainDynamicsCondition();
    EXPECT_EQ(Channel(), (Lines{"Усл.10. 3  в текущей ЭКГ есть   нижней  боковой",
                                "           I44.7,  *******", "I44.7,  ", ""}));

    ResetProcessState();
    SetUp();
    // With neither statements nor use marks the row still prints its number, followed by
    // asterisks, and closes the line.
    Usl10& empty = CA().tables.DynamicsConditions[4];
    empty.Number = 4;
    CA().ecg.current.DynamicsConditionPtr = 4;
    ExplainDynamicsCondition();
    EXPECT_EQ(Channel(), (Lines{"Усл.10. 4  *********", ""}));
}

// A coded-property row lists its own values when it states them plainly
// (Sense 1) or held for the whole ECG, and otherwise the values actually
// found in the leads in which it held.
TEST_F(Explanations, CodedPropertyRowsFoundAndListedForms) {
    // Refills the row and sets its flag before each explanation, since the previous one cleared
    // it.
    auto row = [](int32_t sense, RowLeads kept) {
        Usl1& r = CA().tables.CodeConditions[11];
        r.Number = 11, r.Group = 1, r.Property = 5, r.Values[1] = 3, r.Sense = sense;
        // Lead mode 6 is a share mode: the leads named are the ones kept in the findings, not a
        // list stored in the row.
        r.LeadMode = 6, r.MinLeads = 2;
        Findings().CodeConditionLeads[11] = kept;
        Flags().V1[11] = 1;
    };
    // The codes found in V1 and V2 differ from the row's own value 3. The output therefore shows
    // which source was used: "положит., двухфазн." comes from the leads, "отрицат." from the row.
    Meas().LeadCodes[7][5] = 2;
    Meas().LeadCodes[8][5] = 4;
    row(2, Kept(7, 8));
    ExplainCondition(1, 11);
    row(1, Kept(7, 8));
    ExplainCondition(1, 11);
    // With no kept lead there is nothing to read values from, so the row's value is printed with
    // "не" for Sense 2, and the lead text ends without a lead name.
    row(2, Kept(0));
    ExplainCondition(1, 11);
    Meas().LeadCodes[8][5] = 0;  // a lead without the property ends the found values
    row(2, Kept(7, 8));
    // Only the list of values stops at the 0 in V2; the lead text still names both kept leads.
    ExplainCondition(1, 11);
    EXPECT_EQ(Channel(), (Lines{" T положит., двухфазн. в отв V1 V2 ", " T  отрицат. в отв V1 V2 ",
                                " T  не отрицат. в отв ", " T положит. в отв V1 V2 ", ""}));
}

TEST_F(Explanations, CodedPropertyNamesAndValueTables) {
    struct Case {
        int32_t property;
        CheckedArray<int32_t, 1, 4> values;
        int32_t sense;
        std::string line;
    };
    // Fills slots from 1, as LeadList does. The array has four slots, so a case can give at most
    // four values.
    auto values = [](std::initializer_list<int32_t> v) {
        CheckedArray<int32_t, 1, 4> a;
        int i = 1;
        for (int32_t x : v) a[i++] = x;
        return a;
    };
    // Sense 3 puts "или" before each value, so 9 and 10 read as alternatives, while the unset
    // slots print nothing. Value 21 of property 19 has an empty text, and its line ends after the
    // property name.
    const std::vector<Case> cases = {
        {21, values({9, 10}), 3, " Ритм:  или Мерц.аритм. или AV.Мобитц-1"},
        {17, values({6}), 1, " Электр.ось  откл.влево"},
        {49, values({2}), 1, " N:1 2:1"},
        {30, values({3}), 1, " Перех.Зона  V3"},
        {19, values({21}), 1, " Диагноз:  "},
        {2, values({3}), 1, " WPW  ярко"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ResetProcessState();
        SetUp();
        Usl1& r = CA().tables.CodeConditions[20];
        r.Number = 20, r.Group = 1, r.Property = cases[i].property, r.Values = cases[i].values;
        r.Sense = cases[i].sense;
        Flags().V1[20] = 1;
        ExplainCondition(1, 20);
        EXPECT_EQ(Channel(), (Lines{cases[i].line, ""})) << "case " << i;
    }
    // The AV conduction ratio read from the ECG: N:1, or "нет " for 1.
    EXPECT_EQ(CodedValueText(49, 3, true), "3:1");
    EXPECT_EQ(CodedValueText(49, 1, true), "нет ");
    // With the last argument false the number is a table value and not a measured ratio, so 3
    // prints as "3,4:1" instead of "3:1".
    EXPECT_EQ(CodedValueText(49, 3, false), "3,4:1");
    // A value outside its text table ends the explanation with a range error.
    EXPECT_THROW(CodedValueText(1, 12, false), RangeError);
    // A negative value is refused just like one beyond the end. Property 19 takes 21, as a case
    // above shows, but not 23.
    EXPECT_THROW(CodedValueText(17, -1, false), RangeError);
    EXPECT_THROW(CodedValueText(19, 23, false), RangeError);
}

TEST_F(Explanations, CodedPropertyOutsideItsTableLeavesTheLineOpen) {
    Usl1& r = CA().tables.CodeConditions[3];
    r.Number = 3, r.Group = 1, r.Property = kLastCodedProperty + 1, r.Values[1] = 1;
    Flags().V1[3] = 1;
    ExplainCondition(1, 3);
    // This write shows that the line was left open: the "3" lands in the first entry. Had the
    // explanation closed its line, the list would begin with an empty one. The flag is cleared all
    // the same.
    ConclWriteLn(ONEECG, "3");
    EXPECT_EQ(Channel(), (Lines{"3", ""}));
    EXPECT_EQ(Flags().V1[3], 0);
}

// A row whose flag is 0 writes only its closing: the earlier-ECG note, or
// an empty line; an inter-lead row an empty line.
TEST_F(Explanations, RowsWithoutFlagWriteOnlyTheirClosing) {
    Usl2& earlier = Threshold(1, 31, 3, 90.0f);
    // Group 15 is what makes a threshold row close with the earlier-ECG note, even when the row
    // itself is not printed.
    earlier.Group = 15;
    Flags().V2[1] = 0;
    ExplainCondition(2, 1);
    Threshold(2, 31, 3, 90.0f);
    Flags().V2[2] = 0;
    ExplainCondition(2, 2);
    // Filling only the number leaves V4[1] at 0, the case under test. In the expected list the
    // second and third entries are the empty lines of threshold row 2 and of this row, and the
    // last is the open line.
    CA().tables.InterLeadConditions[1].Number = 1;
    ExplainCondition(4, 1);
    EXPECT_EQ(Channel(), (Lines{" в предыд.ЭКГ ", "", "", ""}));
}

TEST_F(Explanations, KindsWithoutPrinterWriteNothingAndRowsAreChecked) {
    ExplainCondition(0, 1);
    // Kinds 7, 8 and 10 do have tables, but ExplainCondition prints nothing for them. Rows of kind
    // 10 are explained through ExplainDynamicsCondition instead.
    ExplainCondition(7, 44);
    ExplainCondition(8, 1);
    ExplainCondition(10, 1);
    EXPECT_EQ(Channel(), Lines{});
    // A row number outside the table throws when passed in directly. The same mistake inside a
    // rule's term writes an error line instead, as ErrorLines shows.
    EXPECT_THROW(ExplainCondition(2, kThresholdConditionRows + 1), RangeError);
    EXPECT_THROW(ExplainCondition(5, 0), RangeError);
}

// ---------------------------------------------------------------------------
// Lead texts and lead marks.

TEST_F(Explanations, ListedLeadsAreNamedAsRecordedAndMarkedForTheStatement) {
    struct Case {
        int32_t lead_mode;
        std::string leads;
        bool marked;
    };
    // Modes 2, 3, 5 and 9 name the leads listed in the row, modes 6 and 8 the kept lead V5, and
    // mode 1 none. Naming a lead does not imply marking it: mode 5 names the exceptions and mode 8
    // the kept lead, yet neither leaves a mark.
    const std::vector<Case> cases = {
        {2, " в отв V1 V2 V4 ", true},
        {3, " во всех отв V1 V2 V4 ", true},
        {5, " во всех, кроме указ. отв V1 V2 V4 ", false},
        {9, " в двух из указ. отв V1 V2 V4 ", true},
        {6, " в отв V5 ", true},  // share modes: the leads in which the row held
        {8, " в отв V5 ", false},
        {1, "", false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ResetProcessState();
        SetUp();
        // V3 (lead 9) is not recorded.
        WA().layout.LeadOrder[9] = 0;
        // The comparison mode and the current statement decide where marks go: mode 2 sends them
        // to the current ECG's table, in the row of statement 44.
        CA().carried.DynamicsMode = 2;
        CA().ecg.current.StatementPtr = 44;
        Usl2& r = Threshold(6, 12, 3, 1.0f);
        r.LeadMode = cases[i].lead_mode, r.MinLeads = 2;
        r.ShownLeads = LeadList({7, 8, 9, 10});
        // V5 is deliberately absent from the listed leads, so the text reveals whether the kept or
        // the listed leads were used.
        Findings().ThresholdConditionLeads[6] = Kept(11);
        ExplainCondition(2, 6);
        EXPECT_EQ(Channel(), (Lines{" ST >  1.0 мм " + cases[i].leads, ""})) << "case " << i;
        const auto& marks = CA().ecg.explanation.StatementLeadMarks[44];
        int marked = 0;
        // The sum starts at index 0, so a mark set for an empty lead slot would be counted too.
        for (int lead = 0; lead <= 12; ++lead) marked += marks[lead];
        EXPECT_EQ(marked > 0, cases[i].marked) << "case " << i;
        EXPECT_EQ(marks[9], 0) << "case " << i;
    }
}

TEST_F(Explanations, LeadMarksFollowTheComparisonMode) {
    // Threshold() sets the flag on each call, without which the second and third explanations
    // would leave no marks.
    auto explain = [](int16_t mode) {
        CA().carried.DynamicsMode = mode;
        CA().ecg.current.StatementPtr = 7;
        Usl2& r = Threshold(6, 12, 3, 1.0f);
        r.LeadMode = 2, r.ShownLeads = LeadList({8});
        ExplainCondition(2, 6);
    };
    // Mode 1 writes to the carried table and leaves the current ECG's table untouched; mode 2
    // writes to the current ECG's; mode 0 writes to neither.
    explain(1);
    EXPECT_EQ(CA().carried.StatementLeadMarksSingle[7][8], 1);
    EXPECT_EQ(CA().ecg.explanation.StatementLeadMarks[7][8], 0);
    explain(2);
    EXPECT_EQ(CA().ecg.explanation.StatementLeadMarks[7][8], 1);
    // Both marks are wiped first, so that the zeros checked after mode 0 prove that nothing was
    // written.
    CA().carried.StatementLeadMarksSingle[7][8] = 0;
    CA().ecg.explanation.StatementLeadMarks[7][8] = 0;
    explain(0);
    EXPECT_EQ(CA().carried.StatementLeadMarksSingle[7][8], 0);
    EXPECT_EQ(CA().ecg.explanation.StatementLeadMarks[7][8], 0);
    // The earlier ECG's marks outlive the reset before the current ECG.
    CA().carried.StatementLeadMarksSingle[7][8] = 1;
    ResetConclusionForEcg();
    EXPECT_EQ(CA().carried.StatementLeadMarksSingle[7][8], 1);
}

// ---------------------------------------------------------------------------
// Rules.

// Two statements whose branches share a condition: the second explanation
// finds the flag cleared and adds no text.
TEST_F(Explanations, ConditionSharedByTwoStatementsIsExplainedOnce) {
    Threshold(5, 28, 4, 0.12f);
    Rule(10, 3, {{2, 5}});
    Rule(11, 3, {{2, 5}});
    ExplainCondition(5, 10);
    ExplainCondition(5, 11);
    // The empty second entry is the closing of row 5, reached again through rule 11 with its flag
    // already 0. Sharing a condition removes the text but not that line.
    EXPECT_EQ(Channel(), (Lines{" длит. QRS >=  0.12 сек ", "", ""}));
    EXPECT_EQ(Flags().V2[5], 0);
    EXPECT_EQ(Flags().V5[10], 0);
    EXPECT_EQ(Flags().V5[11], 0);
    EXPECT_EQ(CA().ecg.rules.RuleStackDepth, 0);
}

TEST_F(Explanations, ReplacementLineStandsForTheRuleEvenWithoutItsFlag) {
    CA().tables.ExplanationLines[3] = "Признаки гипертрофии по сумме критериев";
    Threshold(5, 28, 4, 0.12f);
    Usl5& r = Rule(10, 3, {{2, 5}});
    // A non-zero value is an index into ExplanationLines. Rule() leaves the field alone, so the
    // other tests get their rules explained term by term.
    r.ExplanationLine = 3;
    Flags().V5[10] = 0;
    ExplainCondition(5, 10);
    EXPECT_EQ(Channel(), (Lines{"Признаки гипертрофии по сумме критериев", ""}));
    EXPECT_EQ(Flags().V2[5], 1);  // its term is not explained
}

TEST_F(Explanations, RuleWithoutItsFlagIsNotExplainedUnlessItHoldsOnlyInsideRules) {
    Threshold(5, 28, 4, 0.12f);
    Rule(10, 3, {{2, 5}});
    Flags().V5[10] = 0;
    ExplainCondition(5, 10);
    EXPECT_EQ(Channel(), Lines{});
    // Lead mode 1 is what marks a rule that holds only inside others, and such a rule is explained
    // although its flag is 0. Without it a rule with no flag writes nothing, not even the closing
    // line a threshold row would leave.
    CA().tables.CompositeRules[10].LeadMode = 1;
    ExplainCondition(5, 10);
    EXPECT_EQ(Channel(), (Lines{" длит. QRS >=  0.12 сек ", ""}));
}

TEST_F(Explanations, CombinationChoosesTheExplainedTerms) {
    struct Case {
        int32_t combination;
        int16_t first_true;
        std::vector<int> explained;  // rows of the explained terms
    };
    // Combinations 1 and 5 explain the first term only; 2 and 4 explain the term recorded in
    // FirstTrueTerm, so {4, 3} prints the third. When nothing is recorded, as in {2, 0}, nothing
    // is printed. Combinations 3 and 0 explain all terms.
    const std::vector<Case> cases = {
        {1, 0, {1}}, {5, 0, {1}}, {2, 2, {2}}, {4, 3, {3}}, {2, 0, {}}, {3, 0, {1, 2, 3}}, {0, 0, {1, 2, 3}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ResetProcessState();
        SetUp();
        // The thresholds become 60, 70 and 80, so each printed line identifies its term.
        for (int n = 1; n <= 3; ++n) Threshold(n, 31, 3, 50.0f + 10.0f * n);
        Rule(10, cases[i].combination, {{2, 1}, {2, 2}, {2, 3}});
        Findings().FirstTrueTerm[10] = cases[i].first_true;
        ExplainCondition(5, 10);
        Lines expected;
        for (int n : cases[i].explained) expected.push_back(" ЧСС > " + IntToStrPadded(50 + 10 * n, 3) + " ");
        expected.push_back("");
        // A rule that explains no term never opens a line, so the channel is empty and lacks even
        // the trailing entry.
        if (cases[i].explained.empty()) expected.clear();
        EXPECT_EQ(Channel(), expected) << "case " << i;
    }
}

TEST_F(Explanations, RecordedTermKeepsItsNegation) {
    Threshold(2, 31, 3, 60.0f);
    // Row 1 is never filled, because only the recorded second term is printed. Its negation
    // appears as "не" in front of the condition's own text.
    Rule(10, 2, {{2, 1}, {2, 2, 1}});
    Findings().FirstTrueTerm[10] = 2;
    ExplainCondition(5, 10);
    EXPECT_EQ(Channel(), (Lines{" не  ЧСС >  60 ", ""}));
}

TEST_F(Explanations, CountRuleExplainsAtMostMinTrueHoldingTerms) {
    for (int n = 1; n <= 4; ++n) Threshold(n, 31, 3, 50.0f + 10.0f * n);
    Flags().V2[1] = 0;  // does not hold: skipped without counting
    Flags().V7[44] = 4;  // a statement term has no printer
    // With a limit of 2, the walk passes 7.44, which prints nothing and does not use up the limit,
    // then 2.1, whose flag is 0. It explains 2.2 and 2.3, the lines with 70 and 80, and stops
    // before 2.4.
    CountRule(3, 2, {{7, 44}, {2, 1}, {2, 2}, {2, 3}, {2, 4}});
    ExplainCondition(6, 3);
    EXPECT_EQ(Channel(), (Lines{" ЧСС >  70 ", " ЧСС >  80 ", ""}));
    // The term beyond the limit keeps its flag, so another rule could still explain it.
    EXPECT_EQ(Flags().V2[4], 1);
    EXPECT_EQ(Flags().V6[3], 0);
    EXPECT_EQ(CA().ecg.rules.RuleStackDepth, 0);

    // Once explained the count rule is not explained again.
    ExplainCondition(6, 3);
    EXPECT_EQ(Channel().size(), 3u);
}

// The lead text of a rule goes on the line before its terms; when none of
// them prints, it stays on an open line, which the next text continues.
TEST_F(Explanations, RuleWhoseTermsPrintNothingLeavesItsLeadTextOpen) {
    // Neither term can print: kind 7 has no printer, and count rule 2 has no flag set.
    Usl5& r = Rule(10, 3, {{7, 44}, {6, 2}});
    r.LeadMode = 6, r.MinLeads = 2;
    Findings().CompositeRuleLeads[10] = Kept(7, 8);
    ExplainCondition(5, 10);
    EXPECT_EQ(Channel(), (Lines{" в отв V1 V2 "}));
    ConclWriteLn(ONEECG, "3");
    EXPECT_EQ(Channel(), (Lines{" в отв V1 V2 3", ""}));
}

TEST_F(Explanations, RuleLeadTextPrecedesItsFirstTermOnTheSameLine) {
    Threshold(5, 31, 3, 90.0f);
    Usl5& r = Rule(10, 3, {{2, 5}});
    r.LeadMode = 3, r.ShownLeads = LeadList({1, 2});
    ExplainCondition(5, 10);
    EXPECT_EQ(Channel(), (Lines{" во всех отв I II  ЧСС >  90 ", ""}));
}

// A term that holds only inside rules is reported in the kept leads of the
// enclosing rule in which it holds now.
TEST_F(Explanations, RuleLeadTermsAreCheckedAgainInTheRulesLeads) {
    Usl2& term = Threshold(5, 12, 3, 1.0f);
    // Lead mode 1 makes this a term that holds only inside rules, which is why it is explained
    // although its flag is set to 0 below.
    term.LeadMode = 1;
    Flags().V2[5] = 0;
    // Against "ST > 1.0" the rule's leads give 2.0 in V1, which holds, 0.5 in V3, which does not,
    // and 1.5 in V4, which holds.
    Meas().Values[7][12] = 2.0f;
    Meas().Values[9][12] = 0.5f;
    Meas().Values[10][12] = 1.5f;
    // Stale leads from an earlier check; the new check must overwrite all three slots.
    Findings().ThresholdConditionLeads[5] = Kept(4, 4, 4);
    Usl5& r = Rule(10, 3, {{2, 5}});
    r.LeadMode = 6, r.MinLeads = 1;
    Findings().CompositeRuleLeads[10] = Kept(7, 9, 10);
    ExplainCondition(5, 10);
    EXPECT_EQ(Findings().ThresholdConditionLeads[5][1], 7);
    // A lead that fails becomes 0 in its own slot and the later ones do not move up, so code
    // reading kept leads can meet a 0 before a valid lead. The printed text still names all three
    // leads, because it is the rule's own.
    EXPECT_EQ(Findings().ThresholdConditionLeads[5][2], 0);
    EXPECT_EQ(Findings().ThresholdConditionLeads[5][3], 10);
    EXPECT_EQ(Channel(), (Lines{" в отв V1 V3 V4  ST >  1.0 мм ", ""}));
}

TEST_F(Explanations, NestedRulesAreExplainedThroughTheStack) {
    Threshold(5, 31, 3, 90.0f);
    Threshold(6, 28, 4, 0.12f);
    Rule(20, 3, {{2, 6}});
    // The inner rule is the first term, so its QRS line must come before the heart rate line of
    // the outer rule's second term.
    Rule(10, 3, {{5, 20}, {2, 5}});
    ExplainCondition(5, 10);
    EXPECT_EQ(Channel(), (Lines{" длит. QRS >=  0.12 сек ", " ЧСС >  90 ", ""}));
    EXPECT_EQ(CA().ecg.rules.RuleStackDepth, 0);
    // Once the inner rule has returned, the pointer names the outer rule again and not rule 20.
    EXPECT_EQ(CA().ecg.current.CompositeRulePtr, 10);
}

TEST_F(Explanations, DynamicsBankRulesAreTakenFromTheirBank) {
    // Bank 1 takes composite rules from DynamicsCompositeRules, while the flags stay in the same
    // V5. Rule() fills the other bank, so the row is written out by hand here.
    Findings().DynamicsBank = 1;
    Threshold(5, 31, 3, 90.0f);
    Usl5& r = CA().tables.DynamicsCompositeRules[10];
    r.Number = 10, r.Combination = 3, r.TermKinds[1] = 2, r.TermRows[1] = 5;
    Flags().V5[10] = 1;
    ExplainCondition(5, 10);
    EXPECT_EQ(Channel(), (Lines{" ЧСС >  90 ", ""}));
}

TEST_F(Explanations, ErrorLines) {
    CA().tables.TableRowCounts[2] = 10;
    Threshold(5, 31, 3, 90.0f);
    // With a row count of 10, row 11 is too high and row 0 too low. Each gives its own error line,
    // and the rule goes on to the valid term 2.5.
    Rule(10, 3, {{2, 11}, {2, 0}, {2, 5}});
    ExplainCondition(5, 10);
    EXPECT_EQ(Channel(), (Lines{"       ******* не верен номер 2.11", "       ******* не верен номер 2.0",
                                " ЧСС >  90 ", ""}));

    ResetProcessState();
    SetUp();
    Threshold(5, 31, 3, 90.0f);
    Rule(10, 3, {{2, 5}});
    CountRule(3, 1, {{2, 5}});
    // Setting the depth to its limit imitates rules nested as deeply as the stack allows, without
    // building such a chain.
    CA().ecg.rules.RuleStackDepth = kRuleStackLevels;
    ExplainCondition(5, 10);
    ExplainCondition(6, 3);
    // ExplainRule accepts only the rule kinds 5 and 6, so 7 gets its own error line, independent
    // of the full stack.
    ExplainRule(7);
    // The overflow line is written once in an ECG; after it nothing nests.
    EXPECT_EQ(Channel(), (Lines{"     ***** зацикливание STEKa ", "неверно обращение к Pec56", ""}));
    // The term of the refused rules keeps its flag, and the depth stays at the limit because
    // nothing was pushed or popped.
    EXPECT_EQ(Flags().V2[5], 1);
    EXPECT_EQ(CA().ecg.rules.RuleStackDepth, kRuleStackLevels);

    // A term kind without a table fails at the row-count check.
    ResetProcessState();
    SetUp();
    Rule(10, 3, {{12, 1}});
    EXPECT_THROW(ExplainCondition(5, 10), RangeError);
}

// ---------------------------------------------------------------------------
// The listing format, reached by the switch only.

TEST_F(Explanations, ListingFormatPrintsWholeRows) {
    // Mode 0 selects the listing and 1 the explanation. The listing prints tolerances, row numbers
    // and group marks that explanations leave out.
    CA().ecg.explanation.ExplanationMode = 0;
    Usl1& code = CA().tables.CodeConditions[4];
    // Mark adds the notice on a line of its own after the row number. Group 15 puts the
    // earlier-ECG note at the end, after the lead text.
    code.Number = 4, code.Group = 15, code.Mark = 1, code.Property = 21, code.Values[1] = 9, code.Sense = 1;
    code.LeadMode = 2, code.ShownLeads = LeadList({2});
    Findings().CodeConditionLeads[4] = Kept(2);
    ExplainCondition(1, 4);
    Usl2& threshold = Threshold(5, 31, 3, 100.0f);
    // Group 0 shows as asterisks after the row number. The tolerance prints in brackets with two
    // decimals, 0.5 as [ 0.50], while 0.125 in the next row needs three.
    threshold.Group = 0, threshold.Tolerance = 0.5f;
    Flags().V2[5] = 0;  // the listing shows every row
    ExplainCondition(2, 5);
    Usl3& two = CA().tables.ArithmeticConditions[6];
    two.Number = 6, two.Group = 1, two.Params[1] = 29, two.Params[2] = 28, two.Operation = 1, two.Relation = 3;
    two.Tolerance = 0.125f, two.LeadMode = 7, two.MinLeads = 3, two.ShownLeads = LeadList({7, 8});
    ExplainCondition(3, 6);
    Usl4& inter = CA().tables.InterLeadConditions[12];
    // Leads[2] stays unset, so the second parameter is printed without a lead in parentheses.
    inter.Number = 12, inter.Group = 1, inter.Params[1] = 5, inter.Params[2] = 5, inter.Leads[1] = 7;
    inter.Operation = 1, inter.Relation = 3, inter.Tolerance = 0.1f;
    ExplainCondition(4, 12);
    Usl9& cmp = CA().tables.ComparisonConditions[8];
    cmp.Number = 8, cmp.Group = 1, cmp.Param = 31, cmp.Operation = 1, cmp.Relation = 3, cmp.Threshold = 15.0f;
    ExplainCondition(9, 8);
    EXPECT_EQ(Channel(), (Lines{
                             "Усл.1. 4 ИСПОЛЬЗУЕТСЯ В ПРОГРАММЕ ! ",
                             " Ритм:  Мерц.аритм.         в отв II  в предыд.ЭКГ ",
                             " Усл.2. 5  ****** ЧСС > 100  [ 0.50] ",
                             " Усл.3. 6  длит. QT >  длит. QRS [0.125]          хоть в 3 из указ.  отв V1 V2 ",
                             " Усл.4.12  R^ (V1)  >  R^ [ 0.10] ",
                             "Усл.9. 8  ЧСС 2-ой ЭКГ  >   ЧСС 1-й ЭКГ  на  15 ",
                             "",
                         }));
}

// A row over most of the leads the recording holds is listed as the share
// it makes on the recording: more than half of its listed leads recorded,
// and at least its minimum.
TEST_F(Explanations, ListingFormatNamesMostOfTheRecordedLeadsAsTheirShare) {
    struct Case {
        std::vector<int16_t> leads;
        int32_t minimum;
        std::string line;
    };
    // The share is half of the listed leads that are recorded, rounded down, plus one, and then
    // raised to the minimum if that is larger. Twelve leads give 7 and six give 4; a single lead
    // gives 1, which a minimum of 2 raises to 2.
    const std::vector<Case> cases = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, " Усл.2. 5  Трем >=  6.0 мм          хоть в 7 отв I II III AVR AVL AVF V1 V2 V3 V4 V5 V6 "},
        {{1, 2, 3, 4, 5, 6}, 0, " Усл.2. 5  Трем >=  6.0 мм          хоть в 4 отв I II III AVR AVL AVF "},
        {{1, 2}, 0, " Усл.2. 5  Трем >=  6.0 мм          хоть в 2 отв I II "},
        {{2}, 2, " Усл.2. 5  Трем >=  6.0 мм          хоть в 2 отв II "},
    };
    for (const Case& c : cases) {
        ResetProcessState();
        SetUp();
        CA().ecg.explanation.ExplanationMode = 0;
        LeadLayoutState& layout = WA().layout;
        // SetUp has just laid out twelve leads, so the order is emptied and rebuilt with only this
        // case's leads, counting slots from 1.
        layout.LeadOrder.Fill(0);
        layout.LeadCount = static_cast<uint8_t>(c.leads.size());
        for (std::size_t k = 0; k < c.leads.size(); ++k) layout.LeadOrder[static_cast<int>(k) + 1] = c.leads[k];
        Usl2& row = Threshold(5, 44, 4, 6.0f);
        row.LeadMode = kLeadModeMostRecorded, row.MinLeads = c.minimum;
        row.ShownLeads = LeadList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        ExplainCondition(2, 5);
        EXPECT_EQ(Channel(), (Lines{c.line, ""}));
    }
}

// The fast-wide mark of the beats (coded property 50) is named with its
// value and closes its line, listed or explained.
TEST_F(Explanations, FastWideRhythmRowNamesTheMark) {
    CA().ecg.explanation.ExplanationMode = 0;
    Usl1& code = CA().tables.CodeConditions[4];
    code.Number = 4, code.Group = 1, code.Property = 50, code.Values[1] = 2, code.Sense = 1;
    ExplainCondition(1, 4);
    // No flag was set and none is needed in the listing, so the same row can be printed again at
    // once with another value. Value 2 reads "есть" and value 1 "нет".
    code.Values[1] = 1;
    ExplainCondition(1, 4);
    const Lines lines = Channel();
    ASSERT_EQ(lines.size(), 3u);
    for (int k = 0; k < 2; ++k) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(lines[k].rfind("Усл.1. 4", 0), 0u) << lines[k];
        EXPECT_NE(lines[k].find("Быстр.ритм шир.QRS"), std::string::npos) << lines[k];
    }
    EXPECT_NE(lines[0].find("есть"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("нет"), std::string::npos) << lines[1];
}

// The property of a heart's complexes under muscle noise (coded property
// 51) is named with its value and closes its line, as the fast-wide mark.
TEST_F(Explanations, ComplexesUnderNoiseRowNamesTheProperty) {
    CA().ecg.explanation.ExplanationMode = 0;
    Usl1& code = CA().tables.CodeConditions[4];
    code.Number = 4, code.Group = 1, code.Property = kPropertyComplexesUnderNoise, code.Values[1] = 2, code.Sense = 1;
    ExplainCondition(1, 4);
    code.Values[1] = 1;
    ExplainCondition(1, 4);
    const Lines lines = Channel();
    // Two closed lines and the open one. An ASSERT is used because the code below indexes the
    // first two entries.
    ASSERT_EQ(lines.size(), 3u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(lines[k].rfind("Усл.1. 4", 0), 0u) << lines[k];
        EXPECT_NE(lines[k].find("Комплексы под миошумом"), std::string::npos) << lines[k];
    }
    EXPECT_NE(lines[0].find("есть"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("нет"), std::string::npos) << lines[1];
}

TEST_F(Explanations, ListingFormatOfRules) {
    CA().ecg.explanation.ExplanationMode = 0;
    Threshold(5, 31, 3, 100.0f);
    // In the listing a term with a printer appears as its row, with "не" when negated, while 7.44
    // appears only as its number.
    Usl5& r = Rule(12, 3, {{2, 5, 1}, {7, 44}});
    r.Group = 0, r.Comment = "комментарий", r.LeadMode = 3, r.ShownLeads = LeadList({1, 2});
    Flags().V5[12] = 0;
    ExplainCondition(5, 12);
    // Seven terms show the wrapping: a count rule lists bare kind and row numbers, five to a line,
    // so terms 6 and 7 go to a second one.
    Usl6& c = CountRule(3, 2, {{2, 5}, {1, 7}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 6}});
    c.Comment = "счёт", c.Wall = 2;
    ExplainCondition(6, 3);
    EXPECT_EQ(Channel(),
              (Lines{
                  " Усл.5.12  ****** Комм:комментарий",
                  " во всех отв I II ",
                  "         и  не  Усл.2. 5  ЧСС > 100 ",
                  "         и  Усл.7.44",
                  " Усл.6. 3  счёт  нижней       ( хоть 2 усл.) ",
                  "  1- 2.  5        2- 1.  7        3- 2.  1        4- 2.  2        5- 2.  3      ",
                  "  6- 2.  4        7- 2.  6      ",
                  "",
              }));
}

}  // namespace

namespace {

TEST_F(Explanations, ResetRestoresTheExplanationFormatAndKeepsTheEarlierEcgsMarks) {
    ExplanationState& x = CA().ecg.explanation;
    x.ExplanationMode = 0;
    x.RuleLeads[3] = 12;
    x.LeadCheckResult = 1;
    // Marking the last statement and the last lead catches a reset that clears only part of the
    // table.
    x.StatementLeadMarks[kStatementCount][12] = 1;
    CA().ecg.current.DynamicsConditionPtr = 75;
    CA().carried.StatementLeadMarksSingle[7][12] = 1;
    ResetConclusionForEcg();
    const ExplanationState& y = CA().ecg.explanation;
    // The reset selects the explanation format, so the listing has to be chosen again after each
    // one.
    EXPECT_EQ(y.ExplanationMode, 1);
    EXPECT_EQ(y.RuleLeads[3], 0);
    EXPECT_EQ(y.LeadCheckResult, 0);
    EXPECT_EQ(y.StatementLeadMarks[kStatementCount][12], 0);
    EXPECT_EQ(CA().ecg.current.DynamicsConditionPtr, 0);
    EXPECT_EQ(CA().carried.StatementLeadMarksSingle[7][12], 1);
}

TEST_F(Explanations, StatementListingWithPhrasesChecksAndBranches) {
    CA().ecg.explanation.ExplanationMode = 0;
    LoadedDecisionTables& t = CA().tables;
    Usl7& s = t.Statements[44];
    s.Number = 44, s.Text = "Блокада", s.Code = "I44", s.Severity = 4, s.StatementKind = 1, s.WriteOption = 0;
    // The third and fourth values name condition 2.5 and the fifth negates it, which gives "при
    // не 2.5" in the recommendation line.
    s.DynamicsValues[1] = 2, s.DynamicsValues[2] = 9, s.DynamicsValue3 = 2, s.DynamicsValue4 = 5;
    s.DynamicsValue5 = 1, s.Phrases[2] = 3;
    // Slot 2 is left empty between the two checks: the listing skips it and still prints 5.20. The
    // flag set on the first check appears as an asterisk after 1.7.
    s.CheckKinds[1] = 1, s.CheckRows[1] = 7, s.CheckFlags[1] = 1, s.CheckKinds[3] = 5, s.CheckRows[3] = 20;
    s.BranchKinds[1] = 5, s.BranchRows[1] = 12, s.BranchWalls[1] = 3, s.BranchFlags[1] = 1;
    // The exception belongs to branch 1 and is printed on that branch's line after "искл", its
    // flag again shown as an asterisk.
    s.ExceptionKinds[1][1] = 2, s.ExceptionRows[1][1] = 5, s.ExceptionFlags[1][1] = 1;
    Usl8& p = t.PhraseRecords[3];
    p.Number = 3, p.Spacing = 1, p.Texts[1] = "с нарушением";
    // The prerequisite state of 1 is printed as "не" before 7.44.
    p.PrereqKinds[1][1] = 7, p.PrereqRows[1][1] = 44, p.PrereqStates[1][1] = 1;
    // ListStatementRecord takes no argument and lists the statement this pointer names.
    CA().ecg.current.StatementPtr = 44;
    ListStatementRecord();
    EXPECT_EQ(Channel(), (Lines{
                             "",
                             " Усл.7. 44 Блокада",
                             " I44 исключить    Обратиться к врачу в ближайшее время без объяснений ",
                             "2.Динамика ЭКГ не требует обращения к врачу-функционалисту",
                             " Рек.***  при  не 2.5",
                             " Уточн. Усл.8. 3 после закл. ",
                             " текст 1  с нарушением",
                             "      если  не 7.44",
                             " Подавл.   1.7*  5.20",
                             "1- 5. 12 передне-п искл   2.5*",
                             "",
                         }));
}

}  // namespace
