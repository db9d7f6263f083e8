// The rule-list walk: the order list's kinds and end, the rules passed over
// under lead-system code 6, per-lead rules, and the status, walls and
// holding branches of the statements it reaches.
#include <gtest/gtest.h>

#include <vector>

#include "base/checked.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"
#include "support/process_state.h"
#include "support/rule_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kRField = 5;
const std::vector<int> kTwelveLeads = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The digit of a member is the kind of the rows behind it: V2 threshold rows, V5 composite rules,
// V6 count rules, V7 statements. Terms name the same kinds, so {2, 1} reads V2[1], and a negative
// list entry such as -7 selects V7.
Sled& F() { return CA().ecg.findings.FindingFlags; }
// Status of statement k as the cases below read it: 0 no branch held, 1 branches held but were
// cancelled or excluded, 2 possible, 3 possible with walls, 4 present, 5 present with walls.
uint8_t& S(int k) { return F().V7[k]; }
// Mark of wall w in statement k: 0 not claimed, 1 claimed by a holding branch, 2 claimed and then
// lost to a check term or to the wall gate.
uint8_t& L(int k, int w) { return CA().ecg.statements.StatementLocalisation[k][w]; }
// Mark of branch b in statement k: 1 holds, 3 holds but weakened, 0 does not hold or was
// cancelled, excluded or gated out.
uint8_t& Branch(int k, int b) { return CA().ecg.statements.StatementLeadListFlags[k][b]; }

// Slots count from 1, so element i of the result is wall i + 1.
std::vector<int> Walls(int k) {
    std::vector<int> w;
    for (int i = 1; i <= kHeartWalls; ++i) w.push_back(L(k, i));
    return w;
}
std::vector<int> Branches(int k) {
    std::vector<int> b;
    for (int i = 1; i <= kStatementBranches; ++i) b.push_back(Branch(k, i));
    return b;
}
// The result has a fixed length, with 0 in unused slots, so expected lists must be padded: one
// kept lead 3 reads {3, 0, 0}.
std::vector<int> RuleLeads(int n) {
    std::vector<int> l;
    for (int m = 1; m <= kRowLeadSlots; ++m) l.push_back(CA().ecg.findings.CompositeRuleLeads[n][m]);
    return l;
}

class RuleList : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        SetEcgLeads(kTwelveLeads);
        // Composite rule 12 and statement 12 both hold when reached.
        CompositeRule(12, {});
        CompositeRule(13, {});
        // The walk reads threshold findings as stored, so a test can state them directly without
        // building threshold rows.
        F().V2[1] = 1;
        SetBranch(12, 1, 2, 1);
    }
};

// A negative entry sets the kind for the entries after it, a positive one names a row of that
// kind, and 0 ends the walk. In {-3, 12, -5, 13, 0} the 12 falls under -3 and is not decided, then
// -5 returns to composite rules and 13 is.
TEST_F(RuleList, KindsAndTheEndOfTheList) {
    struct Case {
        const char* name;
        std::vector<int32_t> list;
        uint8_t rule12, rule13, statement12;
    };
    const std::vector<Case> cases = {
        {"empty list", {0, 12}, 0, 0, 0},
        {"-7, 12, 0: statement 12 only", {-7, 12, 0}, 0, 0, 4},
        {"12, 0: composite rule 12 (the starting kind)", {12, 0}, 1, 0, 0},
        {"an entry after -3 is passed over", {-3, 12, -5, 13, 0}, 0, 1, 0},
        {"kinds switch back and forth", {-7, 12, -5, 12, -8, 13, 0}, 1, 0, 4},
        {"nothing after the end", {13, 0, 12, -7, 12}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one set-up without a reset, so the findings are cleared here; otherwise
        // a 1 left by an earlier case could pass for a decision of this one.
        F().V5[12] = F().V5[13] = 0;
        S(12) = 0;
        SetRuleList(c.list);
        RunRuleList();
        EXPECT_EQ(F().V5[12], c.rule12);
        EXPECT_EQ(F().V5[13], c.rule13);
        EXPECT_EQ(S(12), c.statement12);
    }
}

TEST_F(RuleList, CountRulesAndTheDynamicsBank) {
    F().V2[3] = 1;
    // Both banks hold the same single term and differ in the minimum: 1 is met here, while the 2
    // of the dynamics bank is out of reach for one term. V6[4] is therefore 1 after the first walk
    // and 0 after the second.
    CountRule(4, 1, {{1, 2, 3}});
    CountRule(4, 2, {{1, 2, 3}}, Bank::kDynamics);
    CompositeRule(12, {{2, 2}}, 1, 0, Bank::kDynamics);  // V2[2] = 0
    SetRuleList({-6, 4, 0});
    SetRuleList({12, -6, 4, 0}, Bank::kDynamics);
    CA().tables.RuleListPtr = kDynamicsRuleList;  // as the loading of the dynamics bank left it
    RunRuleList();
    EXPECT_EQ(F().V6[4], 1);
    EXPECT_EQ(F().V5[12], 0);
    EXPECT_EQ(CA().tables.RuleListPtr, kSingleEcgRuleList);  // the walk names the list it walked

    SelectBank(Bank::kDynamics);
    // Starting from 1 shows that the walk wrote the 0: the dynamics rule 12 rests on V2[2], which
    // is 0, while the single bank's rule 12 has no terms and would give 1.
    F().V5[12] = 1;
    RunRuleList();
    EXPECT_EQ(F().V5[12], 0);  // the dynamics bank's rule 12
    EXPECT_EQ(F().V6[4], 0);   // needs two terms there
    EXPECT_EQ(CA().tables.RuleListPtr, kDynamicsRuleList);
}

// Rule 90 is the control that must still be decided. Rule 89 and statement 89 share a number,
// which shows that the passing over depends on the kind as well as on the number.
TEST_F(RuleList, LeadSystemSixPassesOverFourRules) {
    for (int n : {145, 758, 453, 89, 90}) CompositeRule(n, {});
    for (int n : {145, 758, 453, 89, 90}) CompositeRule(n, {}, 1, 0, Bank::kDynamics);
    SetBranch(89, 1, 2, 1);
    const std::vector<int32_t> list = {145, 758, 453, 89, 90, -7, 89, 0};
    SetRuleList(list);
    SetRuleList(list, Bank::kDynamics);

    SetEcgLeads(kTwelveLeads, 6);
    RunRuleList();
    for (int n : {145, 758, 453, 89}) EXPECT_EQ(F().V5[n], 0) << "rule " << n;
    EXPECT_EQ(F().V5[90], 1);
    EXPECT_EQ(S(89), 4);  // statements are not passed over

    // Another lead system, or the dynamics bank, decides them all.
    SetEcgLeads(kTwelveLeads, 0);
    RunRuleList();
    for (int n : {145, 758, 453, 89}) EXPECT_EQ(F().V5[n], 1) << "rule " << n;
    // The reset drops the 1s of the walk above, so those expected below must come from the
    // dynamics bank's own rules. It also drops the tables, which is why they are built again.
    ResetProcessState();
    for (int n : {145, 758, 453, 89, 90}) CompositeRule(n, {}, 1, 0, Bank::kDynamics);
    Statement(89);
    SetRuleList(list, Bank::kDynamics);
    SetEcgLeads(kTwelveLeads, 6);
    SelectBank(Bank::kDynamics);
    RunRuleList();
    for (int n : {145, 758, 453, 89}) EXPECT_EQ(F().V5[n], 1) << "dynamics rule " << n;
}

// A share gives the number of leads that held, not a plain 1. Row 40 holds in 2, 3, 6 and 7, so
// the finding is 4, while the three lead slots keep 2, 3 and 6 and lead 7 is left out.
TEST_F(RuleList, ARuleKeepsTheLeadsOfItsQuantifier) {
    ThresholdAbove(40, kRField, 1.0f, 1);
    SetField({2, 3, 6, 7}, kRField, 2.0f);
    Usl5& r = CompositeRule(20, {{2, 40}}, 1, 6);
    r.MinLeads = 2;
    r.TestLeads = LeadList({1, 2, 3, 6, 7});
    SetRuleList({20, 0});
    RunRuleList();
    EXPECT_EQ(F().V5[20], 4);
    EXPECT_EQ(RuleLeads(20), std::vector<int>({2, 3, 6}));
    // The rule's stack level must be released by the end of the walk.
    EXPECT_EQ(CA().ecg.rules.RuleStackDepth, 0);
}

TEST_F(RuleList, AWholeEcgRuleOfTheDynamicsBankKeepsTheLeadsItGathered) {
    SelectBank(Bank::kDynamics);
    F().V2[5] = 1;
    // A whole-ECG rule tests no leads itself; those it keeps come from the leads stored with the
    // threshold row its term names, here V1 and V2 of row 5.
    CA().ecg.findings.ThresholdConditionLeads[5][1] = 7;
    CA().ecg.findings.ThresholdConditionLeads[5][2] = 8;
    CompositeRule(20, {{2, 5}}, 1, 0, Bank::kDynamics);
    SetRuleList({20, 0}, Bank::kDynamics);
    RunRuleList();
    EXPECT_EQ(F().V5[20], 1);
    EXPECT_EQ(RuleLeads(20), std::vector<int>({7, 8, 0}));
}

// Per-lead rules (lead mode 9) over I, II, III, V1: term 1 is threshold row
// 40 (field 5), term 2 threshold row 41 (field 7), both decided per lead.
class PerLeadRules : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        ThresholdAbove(40, kRField, 1.0f, 1);
        ThresholdAbove(41, 7, 1.0f, 1);
        Usl5& r = CompositeRule(20, {{2, 40}, {2, 41}}, 1, 9);
        r.TestLeads = LeadList({1, 2, 3, 7});
        // If 13 counted as a lead not recorded, the case with term 1 in one lead and term 2
        // nowhere else would hold instead of giving 0.
        r.TestLeads[6] = 13;  // outside 1..12: passed over
        SetRuleList({20, 0});
    }
};

// Term 1 in two leads is enough. In one lead it needs support: term 2 in a different listed lead,
// or a listed lead that is not recorded. Term 1 in III with term 2 in I, V1 and III gives {3, 1,
// 7}: the lead of term 1 comes first and its own term 2 adds nothing. A missing lead never
// replaces term 1 itself, and the leads are kept even when the rule fails.
TEST_F(PerLeadRules, TwoLeadsOrOneLeadAndTheSecondTermElsewhere) {
    struct Case {
        const char* name;
        std::vector<int> ecgLeads;
        std::vector<int> term1, term2;
        uint8_t expected;
        std::vector<int> leads;
    };
    const std::vector<int> all = kTwelveLeads;
    const std::vector<Case> cases = {
        {"no lead holds term 1", all, {}, {1, 2, 3}, 0, {0, 0, 0}},
        {"no lead holds term 1, one lead missing", {1, 2, 3}, {}, {1}, 0, {0, 0, 0}},
        {"term 1 in two leads", all, {2, 7}, {}, 1, {2, 7, 0}},
        {"term 1 in four leads: three kept", all, {1, 2, 3, 7}, {}, 1, {1, 2, 3}},
        {"term 1 in one lead, every lead recorded, term 2 nowhere else", all, {3}, {3}, 0, {3, 0, 0}},
        {"term 1 in one lead, term 2 in two others", all, {3}, {1, 7, 3}, 1, {3, 1, 7}},
        {"term 1 in one lead, V1 not recorded", {1, 2, 3}, {3}, {1}, 1, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        // The reset clears the rule tables too, so the fixture's rows and rule 20 are built again
        // before the case sets its leads and fields.
        SetUp();
        SetEcgLeads(c.ecgLeads);
        for (int l : c.term1) SetField({l}, kRField, 2.0f);
        for (int l : c.term2) SetField({l}, 7, 2.0f);
        RunRuleList();
        EXPECT_EQ(F().V5[20], c.expected);
        EXPECT_EQ(RuleLeads(20), c.leads);
    }
}

TEST_F(PerLeadRules, TheDynamicsBankCountsLeadsTheEarlierEcgLacks) {
    SetEcgLeads(kTwelveLeads);
    SelectBank(Bank::kDynamics);
    // V1 is on the current ECG but not on the earlier one. That alone lets the rule hold with term
    // 1 in III and term 2 nowhere.
    SetEarlierEcgLeads({1, 2, 3});
    Usl5& r = CompositeRule(20, {{2, 40}, {2, 41}}, 1, 9, Bank::kDynamics);
    r.TestLeads = LeadList({1, 2, 3, 7});
    SetRuleList({20, 0}, Bank::kDynamics);
    SetField({3}, kRField, 2.0f);
    RunRuleList();
    EXPECT_EQ(F().V5[20], 1);
}

// Statements: branches of threshold findings V2[1..8] (1 = holds).
class Statements : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        SetEcgLeads(kTwelveLeads);
        for (int n = 1; n <= 4; ++n) F().V2[n] = 1;  // rows 5..8 do not hold
    }
    static void Walk(int k) {
        SetRuleList({-7, k, 0});
        RunRuleList();
    }
};

TEST_F(Statements, BranchesGiveTheStatus) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture; they work on the process state
        // through the helpers.
        void (*build)();
        uint8_t status;
        std::vector<int> walls;
        std::vector<int> branches;
    };
    // Vector equality compares lengths as well, so this must have as many elements as Walls
    // returns.
    const std::vector<int> none(7, 0);
    const std::vector<Case> cases = {
        {"no branch", [] {}, 0, none, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"no branch holds", [] { SetBranch(30, 1, 2, 5, 2); }, 0, none, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a branch of kind 7 is not a term",
         [] {
             // Statement 31 is made present so that the expected 0 can come only from the kind of
             // the term, not from a finding that fails.
             S(31) = 4;
             SetBranch(30, 1, 7, 31);
         },
         0, none, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"an empty slot does not end the branches", [] { SetBranch(30, 3, 2, 1); }, 4, none, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"present with a wall", [] { SetBranch(30, 1, 2, 1, 2); }, 5, {0, 1, 0, 0, 0, 0, 0},
         {1, 0, 0, 0, 0, 0, 0, 0}},
        {"cancelled by an exception",
         [] {
             // Exception 1 reads row 5 and fails, exception 2 reads row 2 and holds: a failing
             // exception does not end the search. The cancelled branch claims no wall.
             SetBranch(30, 1, 2, 1, 2);
             SetException(30, 1, 1, 2, 5);
             SetException(30, 1, 2, 2, 2);
         },
         1, none, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"exceptions end at the first empty kind",
         [] {
             SetBranch(30, 1, 2, 1);
             // Row 2 holds, but slot 1 is empty and the exception is never reached. Branches
             // differ: there an empty slot is stepped over.
             SetException(30, 1, 2, 2, 2);
         },
         4, none, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"weakened by an exception, with a wall",
         [] {
             SetBranch(30, 1, 2, 1, 5);
             SetException(30, 1, 1, 2, 2, 1);
         },
         3, {0, 0, 0, 0, 1, 0, 0}, {3, 0, 0, 0, 0, 0, 0, 0}},
        {"a weak branch is possible",
         [] { SetBranch(30, 1, 2, 1, 0, 1); }, 2, none, {3, 0, 0, 0, 0, 0, 0, 0}},
        {"weakened, then cancelled",
         [] {
             // The weakening exception holds first, yet the plain one after it still cancels the
             // branch, so weakening must not stop the reading of later exceptions.
             SetBranch(30, 1, 2, 1, 0, 1);
             SetException(30, 1, 1, 2, 2, 1);
             SetException(30, 1, 2, 2, 3);
         },
         1, none, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a present branch beside a cancelled one keeps the cancelled wall out",
         [] {
             SetBranch(30, 1, 2, 1, 1);
             SetBranch(30, 2, 2, 2, 3);
             SetException(30, 2, 1, 2, 3);
         },
         5, {1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"kind 1 with a holding, localised branch is possible with walls",
         [] {
             Statement(30).StatementKind = 1;
             SetBranch(30, 1, 2, 1, 2);
         },
         3, {0, 1, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0, 0}},
        {"kind 1 without walls is possible",
         [] {
             // Without a wall the branch mark stays 1 and only the status drops to possible; with
             // a wall, as in the case above, the mark becomes 3 as well.
             Statement(30).StatementKind = 1;
             SetBranch(30, 1, 2, 1);
         },
         2, none, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the reset would wipe what build() writes, including the status of
        // other statements, and SetUp() supplies the findings the branches rest on.
        ResetProcessState();
        SetUp();
        Statement(30);
        c.build();
        Walk(30);
        EXPECT_EQ(S(30), c.status);
        EXPECT_EQ(Walls(30), c.walls);
        EXPECT_EQ(Branches(30), c.branches);
    }
}

// A holding check term acts on a statement whose branches already held. Unflagged, it excludes the
// statement and turns its claimed walls from 1 to 2; flagged, it weakens. A term on a statement
// with walls acts on the shared walls alone, provided the first branch of the tested statement has
// a wall.
TEST_F(Statements, CheckTermsExcludeWeakenOrTakeWalls) {
    struct Case {
        const char* name;
        void (*build)();
        uint8_t status;
        std::vector<int> walls;
        std::vector<int> branches;
    };
    const std::vector<int> none(7, 0);
    const std::vector<Case> cases = {
        {"a holding check term excludes",
         [] {
             SetBranch(30, 1, 2, 1, 2);
             SetCheck(30, 1, 2, 5);
             SetCheck(30, 2, 2, 3);
         },
         1, {0, 2, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a flagged check term weakens to possible with walls",
         [] {
             SetBranch(30, 1, 2, 1, 2);
             SetCheck(30, 1, 2, 3, 1);
         },
         3, {0, 1, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0, 0}},
        {"check terms end at the first empty kind",
         [] {
             SetBranch(30, 1, 2, 1);
             SetCheck(30, 2, 2, 3);
         },
         4, none, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"a localised statement takes the shared wall",
         [] {
             // Statement 40 is not on the list; its status and wall are written as if it had been
             // decided earlier. Wall 3 is the sole wall of statement 30, so losing it leaves
             // status 1.
             S(40) = 5;
             L(40, 3) = 1;
             SetBranch(30, 1, 2, 1, 3);
             SetCheck(30, 1, 7, 40);
         },
         1, {0, 0, 2, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a localised statement takes only its own walls",
         [] {
             S(40) = 3;
             L(40, 3) = 1;
             // A mark of 2 is a wall statement 40 has lost, so it takes nothing there. Wall 3
             // goes, wall 5 stays with branch 2, and the status remains 5.
             L(40, 5) = 2;
             SetBranch(30, 1, 2, 1, 3);
             SetBranch(30, 2, 2, 2, 5);
             SetCheck(30, 1, 7, 40);
         },
         5, {0, 0, 2, 0, 1, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"a flagged term leaves the shared wall possible",
         [] {
             // Here the weakening shows in the branch mark 3 alone: the wall keeps its 1 and the
             // status stays 5.
             S(40) = 5;
             L(40, 3) = 1;
             SetBranch(30, 1, 2, 1, 3);
             SetCheck(30, 1, 7, 40, 1);
         },
         5, {0, 0, 1, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0, 0}},
        {"a statement term excludes when the first branch has no wall",
         [] {
             S(40) = 5;
             L(40, 3) = 1;
             // With no wall on the first branch the walls are not compared: both branches go, and
             // wall 3 of the second is marked 2.
             SetBranch(30, 1, 2, 1);
             SetBranch(30, 2, 2, 2, 3);
             SetCheck(30, 1, 7, 40);
         },
         1, {0, 0, 2, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a possible statement without walls excludes",
         [] {
             S(40) = 2;
             SetBranch(30, 1, 2, 1, 3);
             SetCheck(30, 1, 7, 40);
         },
         1, {0, 0, 2, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"statement 44 counts only when present",
         [] {
             // A status of 3 is enough for statement 40 above but not for 44, which the next case
             // shows counting at 4.
             S(44) = 3;
             SetBranch(30, 1, 2, 1);
             SetCheck(30, 1, 7, 44);
         },
         4, none, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"statement 44 present excludes",
         [] {
             S(44) = 4;
             SetBranch(30, 1, 2, 1);
             SetCheck(30, 1, 7, 44);
         },
         1, none, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"an absent statement does not count",
         [] {
             S(40) = 1;
             SetBranch(30, 1, 2, 1);
             SetCheck(30, 1, 7, 40);
         },
         4, none, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetUp();
        Statement(30);
        c.build();
        Walk(30);
        EXPECT_EQ(S(30), c.status);
        EXPECT_EQ(Walls(30), c.walls);
        EXPECT_EQ(Branches(30), c.branches);
    }
}

TEST_F(Statements, StatementSeventyFourKeepsTheGatedWalls) {
    // The gate is open for wall 2 alone. Branch 1 passes; branch 2 held too, but its wall 5 is
    // marked 2 and its branch mark cleared.
    CA().ecg.findings.DynamicsWallGate[2] = 1;
    SetBranch(74, 1, 2, 1, 2);
    SetBranch(74, 2, 2, 2, 5);
    Walk(74);
    EXPECT_EQ(S(74), 5);
    EXPECT_EQ(Walls(74), std::vector<int>({0, 1, 0, 0, 2, 0, 0}));
    EXPECT_EQ(Branches(74), std::vector<int>({1, 0, 0, 0, 0, 0, 0, 0}));

    // No gated wall: the branches held, so the statement is absent.
    CA().ecg.findings.DynamicsWallGate[2] = 0;
    Walk(74);
    EXPECT_EQ(S(74), 1);
    EXPECT_EQ(Branches(74), std::vector<int>({0, 0, 0, 0, 0, 0, 0, 0}));

    // A branch without a wall is not gated.
    SetBranch(74, 3, 2, 3, 0);
    Walk(74);
    // Branches 1 and 2 still hold and are still gated out, so the one left has no wall and the
    // status is 4, not 5.
    EXPECT_EQ(S(74), 4);
    EXPECT_EQ(Branches(74), std::vector<int>({0, 0, 1, 0, 0, 0, 0, 0}));

    // Another statement is not gated at all.
    SetBranch(75, 1, 2, 1, 5);
    Walk(75);
    EXPECT_EQ(S(75), 5);
}

TEST_F(Statements, LaterStatementsSeeEarlierOnes) {
    SetBranch(30, 1, 2, 1);
    SetBranch(31, 1, 2, 1);
    SetCheck(31, 1, 7, 30);
    // At its first turn statement 31 finds 30 undecided and becomes present. Then 30 becomes 4,
    // and the second turn excludes 31, so the last decision stands.
    SetRuleList({-7, 31, 30, 31, 0});
    RunRuleList();
    EXPECT_EQ(S(30), 4);
    EXPECT_EQ(S(31), 1);  // the second time it sees 30

    // Statement 130 lies outside the statement range, and the walk must throw instead of skipping
    // the entry as it does under an unused kind.
    SetRuleList({-7, 130, 0});
    EXPECT_THROW(RunRuleList(), RangeError);
}

}  // namespace
