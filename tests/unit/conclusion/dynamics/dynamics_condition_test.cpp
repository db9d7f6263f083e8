// The dynamics conditions of the comparison: a relation over up to five
// statements, looked up in the current ECG or in the earlier one, counted
// only where localised in the row's walls when the row asks for it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/work_area.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Checks EvaluateDynamicsCondition by tables of cases. Each case fills one condition row, puts
// statuses and walls into the current and the earlier ECG's statement data, points
// DynamicsConditionPtr at the row and reads the verdict from FindingFlags.V10. The first test
// varies relation, source ECG and walls between two twelve-lead ECGs; the second keeps one
// relation and varies the lead counts. Input and verdict travel through the global work and
// conclusion areas, so the reset comes first and the call last.
class DynamicsCondition : public ProcessStateTest {};

// Keeps the lead-count rule out of the relation cases: with fewer than twelve leads in either ECG,
// a statement such as 11 would count as absent whatever its status.
void TwelveLeadsEach() {
    WA().layout.LeadCount = 12;
    WA().earlier.PreviousLeadCount = 12;
}

// A statement with its status and the walls it is localised at.
struct Named {
    // Serves as the direct index into the status and localisation tables of either ECG.
    int statement;
    // The cases fix the scale: 1 is absent, 2 and above is present, 3 is present but not yet
    // definite, while 4 and 5 are definite.
    uint8_t status;
    std::vector<int> walls = {};
};

TEST_F(DynamicsCondition, RelationOverTheStatementsOfEitherEcg) {
    struct Case {
        const char* name;
        // Goes into CombineMode: 0 holds when no statement is present, 1 when at least one is
        // definite, 2 when none is definite, 3 when at least one is present. The value 5 gives 0
        // even with a definite statement.
        int relation;
        std::vector<int> statements;
        int useCurrent;
        // Switches the wall check on, despite its name. With 1, a statement localised at none of
        // the row's walls counts as absent, which makes relation 0 true and relation 3 false.
        int useStatus;
        // A zero entry does not end the list: {0, 2} still matches a statement localised at wall
        // 2.
        std::vector<int> walls;
        std::vector<Named> now;
        std::vector<Named> before;
        uint8_t expected;
    } cases[] = {
        {"none present: all absent", 0, {10, 11}, 1, 0, {}, {{10, 1}, {11, 1}}, {}, 1},
        {"none present: one possible", 0, {10, 11}, 1, 0, {}, {{10, 1}, {11, 2}}, {}, 0},
        {"one definite: possible with walls is not", 1, {10, 11}, 1, 0, {}, {{11, 3}}, {}, 0},
        {"one definite: present", 1, {10, 11}, 1, 0, {}, {{11, 4}}, {}, 1},
        {"one definite: a later absent statement leaves it", 1, {10, 11}, 1, 0, {}, {{10, 4}, {11, 1}}, {}, 1},
        {"none definite: possible with walls", 2, {10, 11}, 1, 0, {}, {{10, 3}}, {}, 1},
        {"none definite: present with walls", 2, {10, 11}, 1, 0, {}, {{10, 5}}, {}, 0},
        {"none definite: present", 2, {10, 11}, 1, 0, {}, {{10, 4}}, {}, 0},
        {"one present: possible", 3, {10, 11}, 1, 0, {}, {{11, 2}}, {}, 1},
        {"one present: absent", 3, {10, 11}, 1, 0, {}, {{11, 1}}, {}, 0},
        {"another relation is never true", 5, {10, 11}, 1, 0, {}, {{11, 5}}, {}, 0},
        {"only the first five statements count", 3, {1, 2, 3, 4, 5, 11}, 1, 0, {}, {{11, 5}}, {}, 0},
        {"the earlier ECG's statuses", 3, {11}, 0, 0, {}, {}, {{11, 2}}, 1},
        {"the earlier ECG's statuses, not the current ones", 3, {11}, 0, 0, {}, {{11, 5}}, {}, 0},
        {"the current ECG's statuses, not the earlier ones", 3, {11}, 1, 0, {}, {}, {{11, 5}}, 0},
        {"current statement localised at a wall of the row", 3, {11}, 1, 1, {0, 2}, {{11, 5, {2}}}, {}, 1},
        {"current statement localised at another wall", 3, {11}, 1, 1, {0, 2}, {{11, 5, {3}}}, {}, 0},
        {"earlier statement localised at a wall of the row", 3, {11}, 0, 1, {2}, {}, {{11, 5, {2}}}, 1},
        {"earlier statement localised at the wall before", 3, {11}, 0, 1, {2}, {}, {{11, 5, {1}}}, 0},
        {"earlier statement localised at the wall after", 3, {11}, 0, 1, {2}, {}, {{11, 5, {3}}}, 0},
        {"earlier walls, not the current ones", 3, {11}, 0, 1, {2}, {{11, 5, {2}}}, {{11, 5, {4}}}, 0},
        {"none present: a statement outside the walls does not count", 0, {11}, 1, 1, {2}, {{11, 5, {5}}}, {}, 1},
        {"none present: a statement at the walls does", 0, {11}, 1, 1, {2}, {{11, 5, {2}}}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share global state, so a status or wall left by the case before could decide
        // this one.
        ResetProcessState();
        TwelveLeadsEach();
        Usl10& row = CA().tables.DynamicsConditions[1];
        // Differs from the row's index 1 on purpose: the row is found by its index, but its
        // verdict is stored under its Number.
        row.Number = 7;
        // Row slots count from 1. The six-statement case puts 11 into slot 6, where its status 5
        // must have no effect.
        for (std::size_t i = 0; i < c.statements.size(); ++i)
            row.StatementNumbers[static_cast<long long>(i) + 1] = c.statements[i];
        row.UseCurrent = static_cast<uint8_t>(c.useCurrent);
        row.UseStatus = static_cast<uint8_t>(c.useStatus);
        row.CombineMode = c.relation;
        for (std::size_t i = 0; i < c.walls.size(); ++i) row.Walls[static_cast<long long>(i) + 1] = c.walls[i];
        for (const Named& s : c.now) {
            CA().ecg.findings.FindingFlags.V7[s.statement] = s.status;
            for (int w : s.walls) CA().ecg.statements.StatementLocalisation[s.statement][w] = 1;
        }
        // The earlier ECG's walls count from the byte after element 0.
        din_& earlier = CA().carried.PreviousStatementResults;
        for (const Named& s : c.before) {
            earlier.Status[s.statement] = s.status;
            // Wall 2 is stored at index 3. The cases with walls 1 and 3 catch a read that is off
            // by one: wall 1 sits at index 2, which an unshifted lookup of wall 2 would hit.
            for (int w : s.walls) earlier.Localisation[s.statement][w + 1] = 1;
        }
        // Neither possible verdict is 9, so an expected 0 shows that the evaluation really wrote
        // its result.
        CA().ecg.findings.FindingFlags.V10[7] = 9;
        CA().ecg.current.DynamicsConditionPtr = 1;
        EvaluateDynamicsCondition();
        EXPECT_EQ(CA().ecg.findings.FindingFlags.V10[7], c.expected);
    }
}

// Where either ECG has fewer than twelve leads, a statement outside the
// rhythm statements counts as absent in both ECGs; a rhythm statement, and
// every statement between two twelve-lead ECGs, counts as it stands.
TEST_F(DynamicsCondition, FewerLeadsLeaveTheRhythmStatementsAlone) {
    // One statement from each side of the rule: 35 belongs to the rhythm statements, 11 does not.
    constexpr int kStDepression = 11, kAtrialFibrillation = 35;
    struct Case {
        const char* name;
        // One short ECG is enough to silence statement 11 in both, so the earlier ECG's finding is
        // dropped even where that ECG itself had twelve leads.
        int leadsNow, leadsBefore;
        int statement;
        int useCurrent;
        uint8_t expected;
    } cases[] = {
        {"twelve leads each: ST depression now", 12, 12, kStDepression, 1, 1},
        {"twelve leads each: ST depression before", 12, 12, kStDepression, 0, 1},
        {"one lead now: ST depression now", 1, 12, kStDepression, 1, 0},
        {"one lead now: ST depression before", 1, 12, kStDepression, 0, 0},
        {"one lead before: ST depression now", 12, 1, kStDepression, 1, 0},
        {"one lead before: ST depression before", 12, 1, kStDepression, 0, 0},
        {"one lead now: atrial fibrillation before", 1, 12, kAtrialFibrillation, 0, 1},
        {"one lead before: atrial fibrillation now", 12, 1, kAtrialFibrillation, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        WA().layout.LeadCount = static_cast<uint8_t>(c.leadsNow);
        WA().earlier.PreviousLeadCount = static_cast<uint8_t>(c.leadsBefore);
        Usl10& row = CA().tables.DynamicsConditions[1];
        row.Number = 7;
        row.StatementNumbers[1] = c.statement;
        row.UseCurrent = static_cast<uint8_t>(c.useCurrent);
        row.CombineMode = 1;  // one definite
        // Both ECGs carry the same definite status, so a verdict of 0 can come only from the lead
        // counts and not from the ECG that useCurrent selects.
        CA().ecg.findings.FindingFlags.V7[c.statement] = 4;
        CA().carried.PreviousStatementResults.Status[c.statement] = 4;
        CA().ecg.current.DynamicsConditionPtr = 1;
        EvaluateDynamicsCondition();
        EXPECT_EQ(CA().ecg.findings.FindingFlags.V10[7], c.expected);
    }
}

}  // namespace
