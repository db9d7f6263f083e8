// The two clearings of the findings: exactly the parts each one names.
#include <gtest/gtest.h>

#include "conclusion/conclusion_area.h"
#include "conclusion/tables/decision_tables.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Both tests fill the parts through FillEverything, run one clearing and compare each part with 0
// or with its fill value. Every fill value is nonzero, so a part that was skipped cannot pass for
// a cleared one.
class FindingFlagClearing : public ProcessStateTest {
protected:
    // Every result of every part set, statements 1, 2 and 3 of kinds 0, 1
    // and 2.
    static void FillEverything() {
        // The dynamics clearing picks statements by kind, so one of each kind is needed:
        // statements 1 and 2 must survive it, and statement 3 must not.
        CA().tables.Statements[1].StatementKind = 0;
        CA().tables.Statements[2].StatementKind = 1;
        CA().tables.Statements[3].StatementKind = 2;
        FindingState& f = CA().ecg.findings;
        f.FindingFlags.V1.Fill(1);
        f.FindingFlags.V2.Fill(2);
        f.FindingFlags.V3.Fill(3);
        f.FindingFlags.V4.Fill(4);
        f.FindingFlags.V5.Fill(5);
        f.FindingFlags.V6.Fill(6);
        // StatementKept expects this 5, together with the 1 and 3 filled into the two statement
        // arrays below, so change them together.
        f.FindingFlags.V7.Fill(5);
        f.FindingFlags.PhraseFlags.Fill(1);
        f.FindingFlags.V9.Fill(9);
        f.FindingFlags.V10.Fill(10);
        f.FirstTrueTerm.Fill(int16_t{3});
        f.CodeConditionLeads.Fill(1);
        f.ThresholdConditionLeads.Fill(2);
        f.ArithmeticConditionLeads.Fill(3);
        f.CompositeRuleLeads.Fill(4);
        f.ComparisonConditionLeads.Fill(5);
        f.DynamicsWallGate.Fill(1);
        CA().ecg.statements.StatementLocalisation.Fill(1);
        CA().ecg.statements.StatementLeadListFlags.Fill(3);
    }
    template <typename A, typename V>
    static bool All(const A& a, V v) {
        // Comparing whole objects covers every element without an index loop; the type needs a
        // default constructor, Fill and ==.
        A expected;
        expected.Fill(v);
        return a == expected;
    }
    // All three parts must be 0. A half-cleared statement fails both this check and StatementKept.
    static bool StatementCleared(int k) {
        return CA().ecg.findings.FindingFlags.V7[k] == 0 && All(CA().ecg.statements.StatementLocalisation[k], 0) &&
               All(CA().ecg.statements.StatementLeadListFlags[k], 0);
    }
    static bool StatementKept(int k) {
        return CA().ecg.findings.FindingFlags.V7[k] == 5 && All(CA().ecg.statements.StatementLocalisation[k], 1) &&
               All(CA().ecg.statements.StatementLeadListFlags[k], 3);
    }
};

TEST_F(FindingFlagClearing, SingleClearingKeepsOnlyTheComparisonLeads) {
    FillEverything();
    // Set to 1 first, so that the 0 expected below can only come from the clearing.
    CA().ecg.findings.DynamicsBank = 1;
    ClearFindingFlags();
    const FindingState& f = CA().ecg.findings;
    EXPECT_EQ(f.DynamicsBank, 0);
    // One comparison with a value-initialised Sled covers all the flag arrays, V7 included; the
    // loop below adds the localisation and lead lists of each statement.
    EXPECT_TRUE(f.FindingFlags == Sled{});
    EXPECT_TRUE(All(f.FirstTrueTerm, 0));
    for (int k = 1; k <= kStatementCount; ++k) EXPECT_TRUE(StatementCleared(k)) << "statement " << k;
    EXPECT_TRUE(All(f.CodeConditionLeads, 0));
    EXPECT_TRUE(All(f.ThresholdConditionLeads, 0));
    EXPECT_TRUE(All(f.ArithmeticConditionLeads, 0));
    EXPECT_TRUE(All(f.CompositeRuleLeads, 0));
    EXPECT_TRUE(All(f.DynamicsWallGate, 0));
    EXPECT_TRUE(All(f.ComparisonConditionLeads, 5)) << "the comparison conditions' leads survive";
}

TEST_F(FindingFlagClearing, DynamicsClearingKeepsTheSingleConditionsAndOtherStatements) {
    FillEverything();
    ClearDynamicsFindingFlags();
    const FindingState& f = CA().ecg.findings;
    // Nothing in this test sets the bank, so the 1 comes from the clearing, where
    // ClearFindingFlags leaves 0.
    EXPECT_EQ(f.DynamicsBank, 1);
    // Cleared: the rules, their first true terms and leads, the phrases, the
    // comparison and dynamics conditions and the comparison leads.
    EXPECT_TRUE(All(f.FindingFlags.V5, 0));
    EXPECT_TRUE(All(f.FirstTrueTerm, 0));
    EXPECT_TRUE(All(f.FindingFlags.V6, 0));
    EXPECT_TRUE(All(f.FindingFlags.PhraseFlags, 0));
    EXPECT_TRUE(All(f.FindingFlags.V9, 0));
    EXPECT_TRUE(All(f.FindingFlags.V10, 0));
    EXPECT_TRUE(All(f.CompositeRuleLeads, 0));
    EXPECT_TRUE(All(f.ComparisonConditionLeads, 0));
    // Statements: only those of the dynamics conclusion.
    EXPECT_TRUE(StatementKept(1)) << "kind 0";
    EXPECT_TRUE(StatementKept(2)) << "kind 1";
    EXPECT_TRUE(StatementCleared(3)) << "kind 2";
    // Kept: V1..V4 and their leads, and the wall gate the comparison fills.
    EXPECT_TRUE(All(f.FindingFlags.V1, 1));
    EXPECT_TRUE(All(f.FindingFlags.V2, 2));
    EXPECT_TRUE(All(f.FindingFlags.V3, 3));
    EXPECT_TRUE(All(f.FindingFlags.V4, 4));
    EXPECT_TRUE(All(f.CodeConditionLeads, 1));
    EXPECT_TRUE(All(f.ThresholdConditionLeads, 2));
    EXPECT_TRUE(All(f.ArithmeticConditionLeads, 3));
    // The wall gate and the comparison leads trade places between the clearings: the single one
    // clears the gate and keeps those leads, this one does the reverse.
    EXPECT_TRUE(All(f.DynamicsWallGate, 1));
}

}  // namespace
