// The conclusion area: the reset at the start of every ECG brings the state
// of one ECG back to its state at library load and leaves the loaded tables
// and the values carried from ECG to ECG as they are.
#include <gtest/gtest.h>

#include "conclusion/conclusion_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Writes non-zero values into the conclusion area, calls ResetConclusionForEcg and reads the same
// slots back. The area returned by CA() has three parts that matter here: ecg, which the reset
// must clear, and tables and carried, which it must leave alone. SoilEcgState dirties the first
// part for both reset tests; the keeping test also fills the other two before the reset. The last
// test needs no reset, since it only checks which indexes the area's arrays accept.
class ConclusionAreaReset : public ProcessStateTest {
protected:
    // Leaves a value in the first and last element of every per-ECG table,
    // as an evaluated ECG would.
    static void SoilEcgState() {
        // Bound by reference so that the writes land in the shared area. With a copy, the area
        // itself would stay clean and the clearing test could pass without the reset doing
        // anything.
        EcgConclusionState& e = CA().ecg;
        e.findings.FindingFlags.V1[1] = 1;
        // The size constants name the last valid row, not one past it: row kCompositeRuleRows is
        // accepted, while kCompositeRuleRows + 1 throws in the bounds test. The clearing test
        // reads back the slots written here, so a slot added here needs its own expectation there.
        e.findings.FindingFlags.V5[kCompositeRuleRows] = 2;
        e.findings.FindingFlags.V7[kStatementCount] = 5;
        e.findings.FindingFlags.PhraseFlags[kPhraseRows][kPhrasesPerRow] = 1;
        e.findings.FindingFlags.V10[kDynamicsConditionRows] = 1;
        e.findings.DynamicsBank = 1;
        e.findings.CodeConditionLeads[1][1] = 7;
        e.findings.ThresholdConditionLeads[kThresholdConditionRows][kRowLeadSlots] = 12;
        e.findings.ArithmeticConditionLeads[kArithmeticConditionRows][2] = 3;
        e.findings.CompositeRuleLeads[kCompositeRuleRows][1] = 5;
        e.findings.ComparisonConditionLeads[kComparisonConditionRows][3] = 9;
        e.findings.FirstTrueTerm[kCompositeRuleRows] = 4;
        e.statements.StatementLocalisation[kStatementCount][kHeartWalls] = 2;
        e.statements.StatementLeadListFlags[1][kStatementBranches] = 3;
        e.rules.RuleStackDepth = 16;
        e.rules.RuleStackTerm[kRuleStackLevels] = 5;
        e.rules.RuleStackRule[1] = 1020;
        e.rules.ConditionLeads[kRowLeadSlots] = 11;
        e.rules.ConditionLeadCount = 3;
        e.ledger.LedgerCount = kLedgerEntries;
        e.ledger.LedgerStatements[kLedgerEntries] = 127;
        e.ledger.LedgerKinds[kLedgerEntries][kHeartWalls] = 5;
        e.ledger.LedgerIndexes[1][1] = 1020;
        e.statementRules.ReciprocalFound = 1;
        e.statementRules.InfarctionContext = 1;
        e.statementRules.AnteriorReciprocal = 2;
        e.statementRules.InferiorReciprocal = 2;
        e.statementRules.AnteriorOverlap = 1;
        e.statementRules.InferiorOverlap = 1;
        e.statementRules.PeriInfarctWalls[kHeartWalls] = 1;
        e.statementRules.FocalChangesCase = 2;
        e.statementRules.PreInfarctZoneCase = 1;
        e.statementRules.TWavePhrasePending = 1;
        e.statementRules.Statement88Case = 1;
        e.statementRules.InfarctWallCount = 7;
        e.result.ConclusionSeverity = 7;
        e.result.CoreConclusion.Level = 5;
        // Fill dirties the whole array instead of one end, so a reset that cleared only part of it
        // would leave a 7 behind.
        e.result.CoreConclusion.Codes.Fill(uint8_t{7});
        e.result.CategorySeverity.Fill(uint8_t{6});
        // Status, localisation and phrase flags are each dirtied once, because the clearing test
        // compares the whole struct with an empty one and not field by field.
        e.result.CurrentStatementResults.Status[kStatementCount] = 4;
        e.result.CurrentStatementResults.Localisation[1][8] = 1;
        e.result.CurrentStatementResults.PhraseFlags[kPhraseRows][3] = 1;
    }
};

}  // namespace

TEST_F(ConclusionAreaReset, ClearsEveryPartOfTheEcgState) {
    SoilEcgState();
    ResetConclusionForEcg();
    const EcgConclusionState& e = CA().ecg;
    EXPECT_EQ(e.findings.FindingFlags.V1[1], 0);
    EXPECT_EQ(e.findings.FindingFlags.V5[kCompositeRuleRows], 0);
    EXPECT_EQ(e.findings.FindingFlags.V7[kStatementCount], 0);
    EXPECT_EQ(e.findings.FindingFlags.PhraseFlags[kPhraseRows][kPhrasesPerRow], 0);
    EXPECT_EQ(e.findings.FindingFlags.V10[kDynamicsConditionRows], 0);
    EXPECT_EQ(e.findings.DynamicsBank, 0);
    EXPECT_EQ(e.findings.CodeConditionLeads[1][1], 0);
    EXPECT_EQ(e.findings.ThresholdConditionLeads[kThresholdConditionRows][kRowLeadSlots], 0);
    EXPECT_EQ(e.findings.ArithmeticConditionLeads[kArithmeticConditionRows][2], 0);
    EXPECT_EQ(e.findings.CompositeRuleLeads[kCompositeRuleRows][1], 0);
    EXPECT_EQ(e.findings.ComparisonConditionLeads[kComparisonConditionRows][3], 0);
    EXPECT_EQ(e.findings.FirstTrueTerm[kCompositeRuleRows], 0);
    EXPECT_EQ(e.statements.StatementLocalisation[kStatementCount][kHeartWalls], 0);
    EXPECT_EQ(e.statements.StatementLeadListFlags[1][kStatementBranches], 0);
    EXPECT_EQ(e.rules.RuleStackDepth, 0);
    EXPECT_EQ(e.rules.RuleStackTerm[kRuleStackLevels], 0);
    EXPECT_EQ(e.rules.RuleStackRule[1], 0);
    EXPECT_EQ(e.rules.ConditionLeads[kRowLeadSlots], 0);
    EXPECT_EQ(e.rules.ConditionLeadCount, 0);
    EXPECT_EQ(e.ledger.LedgerCount, 0);
    EXPECT_EQ(e.ledger.LedgerStatements[kLedgerEntries], 0);
    EXPECT_EQ(e.ledger.LedgerKinds[kLedgerEntries][kHeartWalls], 0);
    EXPECT_EQ(e.ledger.LedgerIndexes[1][1], 0);
    EXPECT_EQ(e.statementRules.ReciprocalFound, 0);
    EXPECT_EQ(e.statementRules.InfarctionContext, 0);
    EXPECT_EQ(e.statementRules.AnteriorReciprocal, 0);
    EXPECT_EQ(e.statementRules.InferiorReciprocal, 0);
    EXPECT_EQ(e.statementRules.AnteriorOverlap, 0);
    EXPECT_EQ(e.statementRules.InferiorOverlap, 0);
    EXPECT_EQ(e.statementRules.PeriInfarctWalls[kHeartWalls], 0);
    EXPECT_EQ(e.statementRules.FocalChangesCase, 0);
    EXPECT_EQ(e.statementRules.PreInfarctZoneCase, 0);
    EXPECT_EQ(e.statementRules.TWavePhrasePending, 0);
    EXPECT_EQ(e.statementRules.Statement88Case, 0);
    EXPECT_EQ(e.statementRules.InfarctWallCount, 0);
    EXPECT_EQ(e.result.ConclusionSeverity, 0);
    // Comparing with a value-initialised Zaklu checks the level and the codes in one step, relying
    // on the type's own equality.
    EXPECT_EQ(e.result.CoreConclusion, Zaklu{});
    // Categories count from 1 up to and including kStatementCategories. EXPECT_EQ does not stop
    // the test, so every category left at 6 is reported with its number.
    for (int c = 1; c <= kStatementCategories; ++c) EXPECT_EQ(e.result.CategorySeverity[c], 0) << "category " << c;
    EXPECT_EQ(e.result.CurrentStatementResults, din_{});
}

// Each value stored here is non-zero or non-empty, so a reset that reached too far would show up
// as a 0 or an empty text.
TEST_F(ConclusionAreaReset, KeepsTheLoadedTablesAndTheCarriedValues) {
    // The reference stays bound across the reset, so the expectations after it read the live
    // tables, not a snapshot.
    LoadedDecisionTables& t = CA().tables;
    t.RuleList.Entries[1] = -7;
    t.CodeConditions[kCodeConditionRows].Number = kCodeConditionRows;
    // What counts is where a value is stored, not who writes it: this one lies in the loaded
    // tables, so it must still be 3 after the reset.
    t.CompositeRules[1].TestLeads[1] = 3;  // companion leads written by an evaluation
    t.DynamicsCountRules[kCountRuleRows].MinTrue = 2;
    // The spaces around the word are part of the stored text and of the later comparison.
    t.Statements[kStatementCount].Text = " Норма ";
    // The last index starts at 0, unlike the row and side indexes: slot 0 holds the class used
    // when no sub-condition matches.
    t.Ud92Record.RowClass[kChangeRows][kChangeSides][0] = 4;
    t.StatementTables.TableRows[kStatementTableEntries][kRelatedStatements] = 44;
    t.ExplanationLines[kExplanationLines] = "line";
    t.TableRowCounts[kUd91CountSlot] = 4;
    // This array has its own lower bound: 6 is a valid index, while 4 is a range error in the
    // bounds test.
    t.DynamicsBankRowCounts[6] = 110;
    t.CurrentRuleListLength = 1;
    CarriedConclusionState& c = CA().carried;
    c.DynamicsMode = 2;
    c.PreviousStatementResults.Status[35] = 4;
    c.SeriesStatementCounts.stat_zakl[55] = 3;
    c.SeriesEcgCount = 4;
    c.SeriesPosition = 2;
    // Dirtying the ECG part as well gives the reset real work to do next to the values it must
    // keep.
    SoilEcgState();

    ResetConclusionForEcg();

    EXPECT_EQ(t.RuleList.Entries[1], -7);
    EXPECT_EQ(t.CodeConditions[kCodeConditionRows].Number, kCodeConditionRows);
    EXPECT_EQ(t.CompositeRules[1].TestLeads[1], 3);
    EXPECT_EQ(t.DynamicsCountRules[kCountRuleRows].MinTrue, 2);
    EXPECT_EQ(t.Statements[kStatementCount].Text, " Норма ");
    EXPECT_EQ(t.Ud92Record.RowClass[kChangeRows][kChangeSides][0], 4);
    EXPECT_EQ(t.StatementTables.TableRows[kStatementTableEntries][kRelatedStatements], 44);
    EXPECT_EQ(t.ExplanationLines[kExplanationLines], "line");
    EXPECT_EQ(t.TableRowCounts[kUd91CountSlot], 4);
    EXPECT_EQ(t.DynamicsBankRowCounts[6], 110);
    EXPECT_EQ(t.CurrentRuleListLength, 1);
    EXPECT_EQ(c.DynamicsMode, 2);
    EXPECT_EQ(c.PreviousStatementResults.Status[35], 4);
    EXPECT_EQ(c.SeriesStatementCounts.stat_zakl[55], 3);
    EXPECT_EQ(c.SeriesEcgCount, 4);
    EXPECT_EQ(c.SeriesPosition, 2);
}

// The bounds of the state are those of the tables' rows: one past the last
// row of a table is a range error, never another row's slot.
TEST_F(ConclusionAreaReset, IndexesOutsideTheTablesAreRangeErrors) {
    EcgConclusionState& e = CA().ecg;
    EXPECT_THROW(e.findings.CompositeRuleLeads[kCompositeRuleRows + 1][1], RangeError);
    // Row 0 is refused too, since the rows start at 1. An index carried over from zero-based code
    // therefore throws at once.
    EXPECT_THROW(e.findings.CodeConditionLeads[0][1], RangeError);
    // Row 1 is valid, so the exception can only come from the wall index: the inner dimension is
    // checked as well as the outer one.
    EXPECT_THROW(e.statements.StatementLocalisation[1][kHeartWalls + 1], RangeError);
    EXPECT_THROW(e.rules.RuleStackRule[kRuleStackLevels + 1], RangeError);
    EXPECT_THROW(e.ledger.LedgerKinds[kLedgerEntries + 1][1], RangeError);
    EXPECT_THROW(CA().tables.TableRowCounts[kTableCountSlots + 1], RangeError);
    EXPECT_THROW(CA().tables.DynamicsBankRowCounts[4], RangeError);
}
