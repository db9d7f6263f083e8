// Lead quantifiers: a threshold row (field 5 above 1.0) decided over the
// whole ECG, one lead, every listed lead, a share of them and most of those
// recorded, on ECGs that lack some of the listed leads, with the leads kept.
#include <gtest/gtest.h>

#include <vector>

#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"
#include "support/process_state.h"
#include "support/rule_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kRField = 5;
constexpr int16_t kWholeEcg = 0;
constexpr int16_t kOneLead = 2;
constexpr int16_t kEveryLead = 3;
constexpr int16_t kShare = 6;
constexpr int16_t kMostRecorded = 11;

class LeadQuantifiers : public ProcessStateTest {
protected:
    // Threshold row 1 in force, true in `trueLeads`.
    static void RowTrueIn(std::initializer_list<int> trueLeads) {
        ThresholdAbove(1, kRField, 1.0f);
        CA().ecg.current.ThresholdConditionPtr = 1;
        SetField(trueLeads, kRField, 2.0f);
    }
    static uint8_t Decide(int16_t mode, int16_t minimum, Ott leads, uint8_t start = 0) {
        uint8_t result = start;
        EvalInLeads(result, 2, mode, minimum, leads);
        return result;
    }
    static std::vector<int> Kept() {
        const RuleStack& s = CA().ecg.rules;
        std::vector<int> leads;
        for (int m = 1; m <= s.ConditionLeadCount; ++m) leads.push_back(s.ConditionLeads[m]);
        return leads;
    }
};

const std::vector<int> kTwelveLeads = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST_F(LeadQuantifiers, WholeEcgDecidesRowZero) {
    SetEcgLeads(kTwelveLeads);
    RowTrueIn({0});
    EXPECT_EQ(Decide(kWholeEcg, 0, LeadList({1, 2})), 1);
    EXPECT_EQ(Kept(), std::vector<int>({0}));
    SetField({0}, kRField, 0.0f);
    EXPECT_EQ(Decide(1, 0, LeadList({})), 0);
    EXPECT_EQ(Kept(), std::vector<int>({0}));
}

TEST_F(LeadQuantifiers, OneLeadKeepsItsLeadWhenRecorded) {
    SetEcgLeads({1, 2, 3, 4, 5, 6});
    RowTrueIn({2});
    EXPECT_EQ(Decide(kOneLead, 0, LeadList({2, 7})), 1);
    EXPECT_EQ(Kept(), std::vector<int>({2}));
    // Recorded and false: the lead is kept all the same.
    EXPECT_EQ(Decide(kOneLead, 0, LeadList({3, 2})), 0);
    EXPECT_EQ(Kept(), std::vector<int>({3}));
    // V1 is not recorded: false and nothing kept, whatever came before.
    CA().ecg.rules.ConditionLeadCount = 3;
    EXPECT_EQ(Decide(kOneLead, 0, LeadList({7, 2}), 1), 0);
    EXPECT_EQ(CA().ecg.rules.ConditionLeadCount, 0);
    // An empty list decides the whole ECG's row.
    SetField({0}, kRField, 2.0f);
    EXPECT_EQ(Decide(kOneLead, 0, LeadList({})), 1);
    EXPECT_EQ(Kept(), std::vector<int>({0}));
}

// A one-lead rule that nests a rule of lead mode 10: the nested rule is
// decided over the companion leads of the tested lead (V1: III, aVF, V5,
// V6) and keeps those in which it held, but the one-lead quantifier then
// keeps its own lead alone.
TEST_F(LeadQuantifiers, OneLeadKeepsItsLeadAloneAfterANestedCompanionRule) {
    SetEcgLeads(kTwelveLeads);
    ThresholdAbove(1, kRField, 1.0f, /*leadMode=*/1);  // decided in the lead asked
    SetField({3, 6}, kRField, 2.0f);
    CompositeRule(21, {{2, 1}}, 1, /*leadMode=*/10).MinLeads = 2;
    CompositeRule(20, {{5, 21}}, 1, kOneLead);
    CA().ecg.current.CompositeRulePtr = 20;
    uint8_t result = 0;
    EvalInLeads(result, 5, kOneLead, 0, LeadList({7}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Kept(), std::vector<int>({7}));
    // What the nested quantifier kept stays above the count.
    EXPECT_EQ(CA().ecg.rules.ConditionLeads[2], 6);
}

TEST_F(LeadQuantifiers, EveryListedLeadOfThoseRecorded) {
    struct Case {
        const char* name;
        std::vector<int> ecgLeads;
        std::vector<int> trueLeads;
        Ott list;
        uint8_t expected;
        std::vector<int> kept;
    };
    const std::vector<Case> cases = {
        {"I, II, III with III missing, true in I and II", {1, 2, 4, 5, 6}, {1, 2}, LeadList({1, 2, 3}), 1, {1, 2}},
        {"I, II, III with III missing, false in II", {1, 2, 4, 5, 6}, {1}, LeadList({1, 2, 3}), 0, {1}},
        {"I..aVL with only I recorded and true: 2 x 1 < 4", {1, 7}, {1}, LeadList({1, 2, 3, 4, 5}), 0, {1}},
        {"I..aVR with only I and II recorded: 2 x 2 >= 2", {1, 2}, {1, 2}, LeadList({1, 2, 3, 4}), 1, {1, 2}},
        {"four true leads keep three", {1, 2, 3, 4}, {1, 2, 3, 4}, LeadList({1, 2, 3, 4}), 1, {1, 2, 3}},
        {"the list ends at its first 0", {1, 2, 3}, {1}, LeadList({1, 0, 2}), 1, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetEcgLeads(c.ecgLeads);
        ThresholdAbove(1, kRField, 1.0f);
        CA().ecg.current.ThresholdConditionPtr = 1;
        for (int l : c.trueLeads) SetField({l}, kRField, 2.0f);
        EXPECT_EQ(Decide(kEveryLead, 0, c.list), c.expected);
        EXPECT_EQ(Kept(), c.kept);
    }
}

TEST_F(LeadQuantifiers, AShareReachesTheMinimumAndItsProportions) {
    struct Case {
        const char* name;
        bool twelveLeadEcg;       // else I, II, III, aVR, aVL alone: a recording of
                                  // fewer leads that lacks a limb lead, whose
                                  // missing leads count towards a share (a
                                  // recording of all six limb leads reads the
                                  // leads it holds: limb_lead_reading_test.cpp)
        std::vector<int> earlier; // leads of the earlier ECG (dynamics bank), empty: single bank
        std::vector<int> trueLeads;
        Ott list;
        int minimum;
        uint8_t expected;
    };
    const Ott limbAndV1V2 = LeadList({1, 2, 3, 4, 7, 8});
    const Ott all = LeadList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const std::vector<int> earlierLimbLeads = {1, 2, 3, 4, 5, 6};
    const std::vector<Case> cases = {
        {"minimum 4, all present, 3 true", true, {}, {1, 2, 3}, LeadList({1, 2, 3, 4, 5}), 4, 0},
        {"minimum 4, all present, 4 true", true, {}, {1, 2, 3, 4}, LeadList({1, 2, 3, 4, 5}), 4, 4},
        {"12 leads, 3 missing, 1 true fails", true, {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {1}, LeadList({1, 2, 3, 10, 11, 12, 4}), 4, 0},
        {"12 leads, 3 missing, 2 true", true, {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {1, 2}, LeadList({1, 2, 3, 10, 11, 12, 4}), 4, 2},
        {"minimum 3, 2 missing, 1 true: 1 < 0.35 x 3", false, {}, {1}, limbAndV1V2, 3, 0},
        {"minimum 3, 2 missing, 2 true", false, {}, {1, 2}, limbAndV1V2, 3, 2},
        {"minimum 10, 7 missing, 4 true on five leads: 4 >= 0.35 x 10", false, {}, {1, 2, 3, 4}, all, 10, 4},
        {"minimum 10, 6 missing, 4 true on twelve leads: 4 < 0.49 x 10", true, earlierLimbLeads,
         {1, 2, 3, 4}, all, 10, 0},
        {"minimum 10, 6 missing, 5 true on twelve leads", true, earlierLimbLeads, {1, 2, 3, 4, 5}, all, 10, 5},
        {"minimum 12, 11 listed: too few leads in all", false, {}, {1, 2, 3, 4, 5},
         LeadList({1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}), 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        if (c.twelveLeadEcg)
            SetEcgLeads(kTwelveLeads);
        else
            SetEcgLeads({1, 2, 3, 4, 5});
        if (!c.earlier.empty()) {
            SelectBank(Bank::kDynamics);
            SetEarlierEcgLeads(c.earlier);
        }
        ThresholdAbove(1, kRField, 1.0f);
        CA().ecg.current.ThresholdConditionPtr = 1;
        for (int l : c.trueLeads) SetField({l}, kRField, 2.0f);
        EXPECT_EQ(Decide(kShare, static_cast<int16_t>(c.minimum), c.list), c.expected);
    }
}

TEST_F(LeadQuantifiers, AShareCountsOnlyValuesOfExactlyOne) {
    SetEcgLeads(kTwelveLeads);
    // A rule that gives a stored lead count (count rule 1) in every lead.
    CompositeRule(20, {{6, 1}}, 5);
    CA().ecg.current.CompositeRulePtr = 20;
    CA().ecg.findings.FindingFlags.V6[1] = 2;
    uint8_t result = 0;
    EvalInLeads(result, 5, kShare, 2, LeadList({1, 2, 3}));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CA().ecg.rules.ConditionLeadCount, 0);

    // Every listed lead takes any true value.
    EvalInLeads(result, 5, kEveryLead, 0, LeadList({1, 2, 3}));
    EXPECT_EQ(result, 1);

    CA().ecg.findings.FindingFlags.V6[1] = 1;
    EvalInLeads(result, 5, kShare, 2, LeadList({1, 2, 3}));
    EXPECT_EQ(result, 3);
    EXPECT_EQ(Kept(), std::vector<int>({1, 2, 3}));
}

// More than half of the listed leads the recording holds, against a share
// of seven of the list: alike on twelve leads, while through two leads or
// the six limb leads (read with the leads they hold) only the count against
// the recorded leads can hold, and with a minimum of two never one lead
// alone.  The leads in which the row held are kept whether or not they are
// most.
TEST_F(LeadQuantifiers, MostOfTheRecordedLeadsCountsAgainstTheLeadsRecorded) {
    struct Case {
        const char* name;
        std::vector<int> ecgLeads;
        std::vector<int> trueLeads;
        Ott list;
        uint8_t expected;
        uint8_t sevenOfTheList;  // the share of seven
        uint8_t notShown;
        std::vector<int> kept;
        int16_t minimum = 0;
    };
    const Ott all = LeadList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const std::vector<int> limb = {1, 2, 3, 4, 5, 6};
    const std::vector<Case> cases = {
        {"twelve leads, 7 true", kTwelveLeads, {1, 2, 3, 4, 5, 6, 7}, all, 7, 7, 0, {1, 2, 3}},
        {"twelve leads, 6 true: half is not most", kTwelveLeads, {1, 2, 3, 4, 5, 6}, all, 0, 0, 0, {1, 2, 3}},
        {"I and II, both true", {1, 2}, {1, 2}, all, 2, 0, 0, {1, 2}},
        {"II and V5, one true", {2, 11}, {2}, all, 0, 0, 0, {2}},
        {"I, II, III, aVR, 3 true", {1, 2, 3, 4}, {1, 2, 4}, all, 3, 3, 0, {1, 2, 4}},
        {"I, II, III, aVR, 2 true", {1, 2, 3, 4}, {1, 2}, all, 0, 0, 0, {1, 2}},
        {"six limb leads, 4 true", limb, {1, 2, 3, 6}, all, 4, 0, 0, {1, 2, 3}},
        {"six limb leads, 3 true", limb, {1, 2, 3}, all, 0, 0, 0, {1, 2, 3}},
        {"six limb leads, a list of chest leads shows nothing", limb, limb, LeadList({7, 8, 9}), 0, 0, 1, {}},
        {"the list ends at its first 0", kTwelveLeads, {1, 2}, LeadList({1, 2, 0, 3}), 2, 0, 0, {1, 2}},
        {"II alone, true", {2}, {2}, all, 1, 0, 0, {2}},
        {"II alone, true, at least two", {2}, {2}, all, 0, 0, 0, {2}, 2},
        {"I and II, both true, at least two", {1, 2}, {1, 2}, all, 2, 0, 0, {1, 2}, 2},
        {"twelve leads, 7 true, at least eight", kTwelveLeads, {1, 2, 3, 4, 5, 6, 7}, all, 0, 7, 0, {1, 2, 3}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetEcgLeads(c.ecgLeads);
        ThresholdAbove(1, kRField, 1.0f);
        CA().ecg.current.ThresholdConditionPtr = 1;
        for (int l : c.trueLeads) SetField({l}, kRField, 2.0f);
        EXPECT_EQ(Decide(kShare, 7, c.list), c.sevenOfTheList);
        EXPECT_EQ(Decide(kMostRecorded, c.minimum, c.list), c.expected);
        EXPECT_EQ(CA().ecg.rules.DecisionNotShown, c.notShown);
        EXPECT_EQ(Kept(), c.kept);
    }
}

TEST_F(LeadQuantifiers, AKindWithoutAnEvaluatorDecidesNothing) {
    SetEcgLeads(kTwelveLeads);
    uint8_t result = 1;
    EvalInLeads(result, 4, kWholeEcg, 0, LeadList({}));
    EXPECT_EQ(result, 1);  // whole ECG: the byte stays
    EvalInLeads(result, 6, kEveryLead, 0, LeadList({1, 2}));
    EXPECT_EQ(result, 0);  // every lead: the value starts at 0
}

}  // namespace
