// Composite rules over stored findings and fresh per-lead decisions, nested
// rules on the rule stack (in the parent's lead, over companion leads, and
// past the stack's depth), and count rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/checked.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"
#include "support/process_state.h"
#include "support/rule_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kAll = 1;    // Combination: every term
constexpr int kAny = 2;    // any term
constexpr int kAny4 = 4;   // any term
constexpr int kFirst = 5;  // the first evaluated term
constexpr int kRField = 5;

Sled& F() { return CA().ecg.findings.FindingFlags; }

class CompositeRules : public ProcessStateTest {};

// Rules over stored findings: V2[1] = 0, V2[2] = 1, V2[3] = 1, V6[4] = 3
// (a lead count), statement 9 possible, statement 10 absent.
struct RuleCase {
    const char* name;
    std::vector<Term> terms;
    int combination;
    int startTerm;
    uint8_t expected;
    int16_t firstTrue;  // FirstTrueTerm of the rule afterwards
};

void PresetFindings() {
    F().V2[1] = 0;
    F().V2[2] = 1;
    F().V2[3] = 1;
    F().V6[4] = 3;
    F().V7[9] = 2;
    F().V7[10] = 1;
}

Usl5& RuleFromTerms(int n, const std::vector<Term>& terms, int combination) {
    Usl5& r = CompositeRule(n, {}, combination);
    for (size_t i = 0; i < terms.size(); ++i) {
        r.TermKinds[static_cast<long long>(i) + 1] = terms[i].kind;
        r.TermRows[static_cast<long long>(i) + 1] = terms[i].row;
        r.TermNegated[static_cast<long long>(i) + 1] = terms[i].negated;
    }
    return r;
}

TEST_F(CompositeRules, CombineStoredFindings) {
    const std::vector<RuleCase> cases = {
        {"empty rule, every term", {}, 3, 0, 1, 0},
        {"empty rule, any term (2)", {}, kAny, 0, 0, 0},
        {"empty rule, any term (4)", {}, kAny4, 0, 0, 0},
        {"every term true", {{2, 2}, {2, 3}}, kAll, 0, 1, 0},
        {"every term, one false", {{2, 2}, {2, 1}, {2, 3}}, kAll, 0, 0, 0},
        {"a phrase term repeats the true value before it", {{2, 2}, {8, 1}}, kAll, 0, 1, 0},
        {"a negated phrase term inverts the value before it", {{2, 2}, {8, 1, 1}}, kAll, 0, 0, 0},
        {"a phrase term after a false term stays false", {{2, 1}, {8, 1}}, kAny, 0, 0, 0},
        {"an unknown kind repeats the value as well", {{2, 2}, {11, 1, 1}}, kAll, 0, 0, 0},
        {"any term: the first true one is recorded", {{2, 1}, {2, 2}, {2, 3}}, kAny, 0, 1, 2},
        {"any term (4), negated first term", {{2, 2, 1}, {2, 1, 1}}, kAny4, 0, 1, 2},
        {"any term, none true", {{2, 1}, {7, 10}}, kAny, 0, 0, 0},
        {"first term decides, false", {{2, 1}, {2, 2}}, kFirst, 0, 0, 0},
        {"first term decides with its count", {{6, 4}, {2, 1}}, kFirst, 0, 3, 0},
        {"a possible statement holds", {{7, 9}}, kAll, 0, 1, 0},
        {"an absent statement does not", {{7, 10}}, kAll, 0, 0, 0},
        {"start term 2 alone", {{2, 1}, {2, 2}}, kAll, 2, 1, 0},
        {"start term 2 of an any-term rule", {{2, 1}, {2, 2}}, kAny, 2, 1, 2},
        {"start term without a first term", {{0, 0}, {2, 2}}, kAny, 2, 0, 0},
        {"start term 1 of every term", {{2, 2}, {2, 1}}, kAll, 1, 1, 0},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        PresetFindings();
        RuleFromTerms(30, c.terms, c.combination);
        EXPECT_EQ(DecideRule(30, 0, static_cast<int16_t>(c.startTerm)), c.expected);
        EXPECT_EQ(CA().ecg.findings.FirstTrueTerm[30], c.firstTrue);
        EXPECT_EQ(CA().ecg.rules.RuleStackDepth, 0);
    }
}

TEST_F(CompositeRules, ARowOfLeadModeOneIsDecidedInTheRulesLead) {
    SetEcgLeads({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ThresholdAbove(40, kRField, 1.0f, 1);
    SetField({3}, kRField, 2.0f);
    F().V2[40] = 0;  // the stored finding of the row is not read
    CompositeRule(30, {{2, 40}});
    EXPECT_EQ(DecideRule(30, 3), 1);
    EXPECT_EQ(DecideRule(30, 4), 0);
    EXPECT_EQ(CA().ecg.current.ThresholdConditionPtr, 40);

    // Any other lead mode reads the stored finding, whatever the lead.
    ThresholdAbove(40, kRField, 1.0f, 3);
    F().V2[40] = 1;
    EXPECT_EQ(DecideRule(30, 4), 1);
}

TEST_F(CompositeRules, ANestedRuleOfLeadModeOneIsDecidedInTheParentsLead) {
    SetEcgLeads({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ThresholdAbove(40, kRField, 1.0f, 1);
    SetField({3}, kRField, 2.0f);
    CompositeRule(31, {{2, 40}}, kAll, 1);
    F().V5[31] = 1;  // stored, but a lead-mode-1 rule is decided afresh
    CompositeRule(30, {{2, 2}, {5, 31}}, kAll, 0);
    F().V2[2] = 1;

    EXPECT_EQ(DecideRule(30, 3), 1);
    EXPECT_EQ(DecideRule(30, 4), 0);
    EXPECT_EQ(CA().ecg.rules.RuleStackDepth, 0);
    EXPECT_EQ(CA().ecg.current.CompositeRulePtr, 30);
    EXPECT_EQ(CA().ecg.rules.RuleStackRule[1], 30);
    EXPECT_EQ(CA().ecg.rules.RuleStackTerm[1], 2);

    // A nested rule of another lead mode gives its stored finding.
    CompositeRule(31, {{2, 40}}, kAll, 0);
    EXPECT_EQ(DecideRule(30, 4), 1);
    F().V5[31] = 0;
    EXPECT_EQ(DecideRule(30, 3), 0);
}

TEST_F(CompositeRules, ANestedRuleOfLeadModeTenIsDecidedOverTheCompanionLeads) {
    SetEcgLeads({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ThresholdAbove(40, kRField, 1.0f, 1);
    // True in III, aVF, V5, V6 (the companions of V1) and in V1 itself.
    SetField({3, 6, 11, 12, 7}, kRField, 2.0f);
    Usl5& nested = CompositeRule(31, {{2, 40}}, kAll, 10);
    nested.MinLeads = 4;
    nested.TestLeads = LeadList({1, 2});  // overwritten with the companions
    CompositeRule(30, {{5, 31}}, kFirst, 0);

    EXPECT_EQ(DecideRule(30, 7), 4);  // held in four leads
    EXPECT_EQ(nested.TestLeads, LeadList({3, 6, 11, 12}));
    EXPECT_EQ(CA().ecg.rules.ConditionLeadCount, 3);
    EXPECT_EQ(CA().ecg.rules.ConditionLeads[1], 3);
    EXPECT_EQ(CA().ecg.rules.ConditionLeads[3], 11);

    // Lead II has no companions: false, and the test leads are emptied.
    EXPECT_EQ(DecideRule(30, 2), 0);
    EXPECT_EQ(nested.TestLeads, LeadList({}));

    // Three of the four companions are not enough for a minimum of 4.
    SetField({12}, kRField, 0.0f);
    EXPECT_EQ(DecideRule(30, 7), 0);
    EXPECT_EQ(CA().ecg.rules.RuleStackDepth, 0);

    // There are no companions of the whole ECG.
    EXPECT_THROW(DecideRule(30, 0), RangeError);
}

TEST_F(CompositeRules, NestingPastTheStackWritesTheOverflowLineOnce) {
    // Rule k nests rule k + 1 in the same lead; rule 18 would fail on its
    // row, so it must not be decided.
    for (int k = 1; k <= 17; ++k) CompositeRule(k, {{5, k + 1}}, kAll, 1);
    CompositeRule(18, {{2, 461}}, kAll, 1);
    F().V5[18] = 0;

    EXPECT_EQ(DecideRule(1, 0), 1);  // rule 17 keeps its starting value
    EXPECT_EQ(CA().ecg.rules.RuleStackDepth, 0);
    EXPECT_EQ(CA().ecg.current.CompositeRulePtr, 1);
    const std::vector<std::string> lines = ConclusionChannel0();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("     ***** зацикливание STEKa ")), 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "     ***** зацикливание STEKa ");

    // Sixteen nested rules fit: in the next ECG rule 17 is decided on its row.
    ResetConclusionForEcg();
    CompositeRule(17, {{2, 461}}, kAll, 1);
    EXPECT_THROW(DecideRule(1, 0), RangeError);
}

// After the first overflow of an ECG no rule nests another: a rule that
// nests itself twice over ends at once instead of running every path down
// to the stack's depth, and a later decision of the same ECG writes no
// second line.
TEST_F(CompositeRules, AfterAnOverflowNothingNestsInThatEcg) {
    CompositeRule(1, {{5, 1}, {5, 1}}, kAll, 1);
    EXPECT_EQ(DecideRule(1, 0), 1);
    EXPECT_EQ(CA().ecg.rules.RuleStackDepth, 0);
    // Rule 2 would fail on its row if it were nested.
    CompositeRule(2, {{2, 461}}, kAll, 1);
    CompositeRule(3, {{5, 2}, {2, 1}}, kAll, 0);
    F().V2[1] = 1;
    EXPECT_EQ(DecideRule(3, 0), 1) << "the nested term ends the rule with its starting value";
    const std::vector<std::string> lines = ConclusionChannel0();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("     ***** зацикливание STEKa ")), 1);

    // The next ECG nests again.
    ResetConclusionForEcg();
    EXPECT_THROW(DecideRule(3, 0), RangeError);
}

TEST_F(CompositeRules, TheOuterRuleGoesOnAfterAnOverflow) {
    for (int k = 2; k <= 17; ++k) CompositeRule(k, {{5, k + 1}}, kAll, 1);
    CompositeRule(18, {{5, 18}}, kAll, 1);
    // Rule 1: the nested chain, then a false term that decides it.
    CompositeRule(1, {{5, 2}, {2, 1}}, kAll, 0);
    F().V2[1] = 0;
    EXPECT_EQ(DecideRule(1, 0), 0);
    ResetConclusionForEcg();
    F().V2[1] = 1;
    EXPECT_EQ(DecideRule(1, 0), 1);
    const std::vector<std::string> lines = ConclusionChannel0();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("     ***** зацикливание STEKa ")), 2);
}

TEST_F(CompositeRules, InTheDynamicsBankAWholeEcgRuleGathersTheLeadsOfItsTerms) {
    SelectBank(Bank::kDynamics);
    FindingState& f = CA().ecg.findings;
    F().V2[5] = 1;
    f.ThresholdConditionLeads[5][1] = 7;
    f.ThresholdConditionLeads[5][2] = 8;
    F().V9[6] = 1;
    f.ComparisonConditionLeads[6][1] = 8;
    f.ComparisonConditionLeads[6][2] = 9;
    f.ComparisonConditionLeads[6][3] = 10;
    F().V4[7] = 1;  // brings no leads
    F().V2[8] = 0;  // negated: true, but brings no leads
    f.ThresholdConditionLeads[8][1] = 2;
    CompositeRule(30, {{2, 5}, {4, 7}, {2, 8, 1}, {9, 6}}, kAll, 0, Bank::kDynamics);

    EXPECT_EQ(DecideRule(30, 0), 1);
    EXPECT_EQ(f.CompositeRuleLeads[30][1], 7);
    EXPECT_EQ(f.CompositeRuleLeads[30][2], 8);
    EXPECT_EQ(f.CompositeRuleLeads[30][3], 9);

    // The single-ECG bank gathers nothing.
    ResetProcessState();
    F().V2[5] = 1;
    CA().ecg.findings.ThresholdConditionLeads[5][1] = 7;
    CompositeRule(30, {{2, 5}});
    EXPECT_EQ(DecideRule(30, 0), 1);
    EXPECT_EQ(CA().ecg.findings.CompositeRuleLeads[30][1], 0);
}

TEST_F(CompositeRules, ATermRowOutsideItsTableFails) {
    CompositeRule(30, {{2, 461}});
    EXPECT_THROW(DecideRule(30, 0), RangeError);
    CompositeRule(30, {{2, 2}}, kAll);
    EXPECT_THROW(DecideRule(30, 0, 6), RangeError);
}

class CountRules : public ProcessStateTest {};

TEST_F(CountRules, CountTheStoredFindingsOfEveryKind) {
    F().V9[3] = 1;
    F().V10[4] = 1;
    F().V7[5] = 2;
    F().V7[6] = 1;
    F().V2[7] = 1;
    // MinTrue 2: true in slots 3 (kind 9) and 9 (kind 10); slot 10 names a
    // row outside its table and is never read.
    CountRule(1, 2, {{1, 2, 1}, {3, 9, 3}, {5, 8, 7}, {9, 10, 4}, {10, 2, 999}});
    CA().ecg.current.CountRulePtr = 1;
    uint8_t result = 7;
    EvalCountRule(result);
    EXPECT_EQ(result, 1);

    // A phrase slot and empty slots are skipped, later slots still read.
    CountRule(2, 2, {{2, 8, 7}, {4, 7, 5}, {16, 2, 7}});
    CA().ecg.current.CountRulePtr = 2;
    EvalCountRule(result);
    EXPECT_EQ(result, 1);

    // Only one of them holds (statement 6 is absent).
    CountRule(3, 2, {{1, 7, 6}, {2, 10, 4}, {3, 2, 1}});
    CA().ecg.current.CountRulePtr = 3;
    EvalCountRule(result);
    EXPECT_EQ(result, 0);

    // The dynamics bank has its own count rules.
    SelectBank(Bank::kDynamics);
    CountRule(3, 1, {{1, 9, 3}}, Bank::kDynamics);
    EvalCountRule(result);
    EXPECT_EQ(result, 1);
}

}  // namespace
