// Rows, rules and statements over leads that a recording of the six limb
// leads and V1, V2 lacks: a term over V3 shows nothing, neither for a
// statement nor against it, where the same tables on twelve leads decide it.
#include <gtest/gtest.h>

#include <vector>

#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"
#include "conclusion/rules/rule_rows.h"
#include "conclusion/tables/shown_leads.h"
#include "support/process_state.h"
#include "support/rule_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int kRField = 5;
constexpr int kInsideRule = 1;
constexpr int kOneLead = 2;
constexpr int kShare = 6;
constexpr int kAll = 1;
constexpr int kAny = 2;
constexpr int kLeadII = 2, kLeadIII = 3, kLeadV1 = 7, kLeadV2 = 8, kLeadV3 = 9, kLeadV4 = 10;
const std::vector<int> kTwelveLeads = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::vector<int> kLimbLeadsV1V2 = {1, 2, 3, 4, 5, 6, 7, 8};

Sled& F() { return CA().ecg.findings.FindingFlags; }
Sled& NotShown() { return CA().ecg.findings.NotShown; }

class LimbLeadReading : public ProcessStateTest {
protected:
    // Threshold row 1 (R above 1 mm) decided in a rule's lead; R high in II
    // and III, low in V3 and everywhere else.
    //   rule 20  the row in V3                      (one lead)
    //   rule 21  not rule 20                        (against the row)
    //   rule 22  rule 20 or the row in II           (any term)
    //   rule 23  the row in II                      (one lead)
    //   rule 24  rule 20 and rule 23                (every term)
    //   rule 25  the row in at least 2 of II, V3, V4        (a share)
    //   rule 26  the row in at least 2 of II, III, V3, V4   (a share)
    //   rule 27  the row in at least 2 of V1, V2, V3        (a share)
    //   rule 28  rule 20, read false where it shows nothing, and rule 23
    //   rule 29  rule 23 and not rule 28                    (against it)
    //   statement 12: branch rule 23, exception rule 20
    //   statement 13: branch rule 21
    //   statement 14: branch rule 23, check rule 20
    //   statement 15: branch rule 23 with a wall, check statement 12
    static void Walk(const std::vector<int>& leads) {
        SetEcgLeads(leads);
        ThresholdAbove(1, kRField, 1.0f, kInsideRule);
        SetField({kLeadII, kLeadIII}, kRField, 2.0f);
        CompositeRule(20, {{2, 1}}, kAll, kOneLead).TestLeads = LeadList({kLeadV3});
        CompositeRule(21, {{5, 20, 1}});
        CompositeRule(22, {{5, 20}, {5, 23}}, kAny);
        CompositeRule(23, {{2, 1}}, kAll, kOneLead).TestLeads = LeadList({kLeadII});
        CompositeRule(24, {{5, 20}, {5, 23}});
        Usl5& share = CompositeRule(25, {{2, 1}}, kAll, kShare);
        share.TestLeads = LeadList({kLeadII, kLeadV3, kLeadV4});
        share.MinLeads = 2;
        Usl5& wider = CompositeRule(26, {{2, 1}}, kAll, kShare);
        wider.TestLeads = LeadList({kLeadII, kLeadIII, kLeadV3, kLeadV4});
        wider.MinLeads = 2;
        Usl5& chest = CompositeRule(27, {{2, 1}}, kAll, kShare);
        chest.TestLeads = LeadList({kLeadV1, kLeadV2, kLeadV3});
        chest.MinLeads = 2;
        CompositeRule(28, {{5, 20, rule_rows::kUnshownReadsFalse}, {5, 23}});
        CompositeRule(29, {{5, 23}, {5, 28, 1}});
        SetBranch(12, 1, 5, 23);
        SetException(12, 1, 1, 5, 20);
        SetBranch(13, 1, 5, 21);
        SetBranch(14, 1, 5, 23);
        SetCheck(14, 1, 5, 20);
        SetBranch(15, 1, 5, 23, 1);
        SetCheck(15, 1, 7, 12);
        SetRuleList({23, 20, 21, 22, 24, 25, 26, 27, 28, 29, -7, 12, 13, 14, 15, 0});
        RunRuleList();
    }
};

}  // namespace

TEST_F(LimbLeadReading, TermsOverALeadNotRecordedShowNothing) {
    struct Expect {
        int kind, row;
        uint8_t twelve, limb;  // the finding on twelve leads, on the limb leads and V1, V2
        uint8_t limb_not_shown;
    };
    const Expect expected[] = {
        {5, 23, 1, 1, 0},  // II recorded: shown
        {5, 20, 0, 0, 1},  // V3 not recorded: nothing shown
        {5, 21, 1, 0, 1},  // against the row: nothing shown either
        {5, 22, 1, 1, 0},  // any term: II holds, shown
        {5, 24, 0, 0, 1},  // every term: II holds, V3 shows nothing
        {5, 25, 0, 0, 1},  // a share: II alone, V3 and V4 could make it up
        {5, 26, 2, 2, 0},  // a share: II and III reach it
        {5, 27, 0, 0, 0},  // a share V1 and V2 fail: V3 alone cannot make it up
        {5, 28, 0, 0, 0},  // V3 read false where not recorded: decided, not holding
        {5, 29, 1, 1, 0},  // so the rule against it holds on II alone
        {7, 12, 4, 0, 1},  // the exception over V3 shows nothing: so does the statement
        {7, 13, 4, 0, 1},  // the branch over V3 (against the row) shows nothing
        {7, 14, 4, 0, 1},  // the check over V3 shows nothing
        {7, 15, 1, 0, 1},  // a check statement that shows nothing claims no wall: nothing shown
    };
    Walk(kTwelveLeads);
    for (const Expect& e : expected) {
        SCOPED_TRACE(testing::Message() << "twelve leads, kind " << e.kind << " row " << e.row);
        EXPECT_EQ(e.kind == 5 ? F().V5[e.row] : F().V7[e.row], e.twelve);
        EXPECT_EQ(StoredFindingNotShown(e.kind, e.row), 0);
    }
    ResetProcessState();
    Walk(kLimbLeadsV1V2);
    ASSERT_TRUE(ReadsLimbLeadRecording());
    for (const Expect& e : expected) {
        SCOPED_TRACE(testing::Message() << "limb leads, V1, V2: kind " << e.kind << " row " << e.row);
        EXPECT_EQ(e.kind == 5 ? F().V5[e.row] : F().V7[e.row] >= 2 ? F().V7[e.row] : 0, e.limb);
        EXPECT_EQ(StoredFindingNotShown(e.kind, e.row), e.limb_not_shown);
    }
}

// Leads II, III and V1 alone (a limb lead missing) keep the reading of
// fewer leads: a lead not recorded flags nothing.
TEST_F(LimbLeadReading, FewerLeadsWithoutTheLimbLeadsFlagNothing) {
    Walk({2, 3, 7});
    EXPECT_FALSE(ReadsLimbLeadRecording());
    for (int row : {20, 21, 24, 25}) EXPECT_EQ(NotShown().V5[row], 0) << row;
    EXPECT_EQ(NotShown().V7[12], 0);
}

// The earlier ECG of a series is compared lead by lead, not read as a
// recording of the limb leads.
TEST_F(LimbLeadReading, TheEarlierEcgOfASeriesIsNotALimbLeadRecording) {
    SetEcgLeads(kLimbLeadsV1V2);
    CA().ecg.findings.DynamicsBank = 0;
    EXPECT_TRUE(ReadsLimbLeadRecording());
    CA().ecg.findings.DynamicsBank = 1;
    EXPECT_FALSE(ReadsLimbLeadRecording());
}

// The Sokolow index (S of V1 plus the larger R of V5 and V6) shows nothing
// on a recording of the limb leads that lacks any of V1, V5 and V6.
TEST_F(LimbLeadReading, TheSokolowIndexNeedsV1V5AndV6) {
    constexpr int kSokolowColumn = 39;
    struct Case {
        const char* name;
        std::vector<int> leads;
        bool not_shown;
    };
    const Case cases[] = {
        {"twelve leads", kTwelveLeads, false},
        {"limb leads, V1, V5, V6", {1, 2, 3, 4, 5, 6, 7, 11, 12}, false},
        {"limb leads, V5, V6", {1, 2, 3, 4, 5, 6, 11, 12}, true},
        {"limb leads, V1, V6", {1, 2, 3, 4, 5, 6, 7, 12}, true},
        {"limb leads, V1, V5", {1, 2, 3, 4, 5, 6, 7, 11}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetEcgLeads(c.leads);
        EXPECT_EQ(WholeEcgColumnNotShown(kSokolowColumn), c.not_shown);
    }
}
