// Merging of statements: the status and walls one statement takes over from
// another, the transfer ledger that follows the walls, and the walls one
// statement loses to another.
#include <gtest/gtest.h>

#include <vector>

#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class StatementMerging : public ProcessStateTest {
protected:
    static uint8_t& S(int k) { return CA().ecg.findings.FindingFlags.V7[k]; }
    static uint8_t& L(int k, int w) { return CA().ecg.statements.StatementLocalisation[k][w]; }
    static uint8_t& Holds(int k, int branch) { return CA().ecg.statements.StatementLeadListFlags[k][branch]; }
    static TransferLedger& Ledger() { return CA().ecg.ledger; }

    // Branch `branch` of statement k names `wall` and is established by
    // (kind, row); `flag` is its holding flag after the walk.
    static void SetBranch(int k, int branch, int wall, int kind, int row, uint8_t flag) {
        Usl7& s = CA().tables.Statements[k];
        s.Number = k;
        s.BranchWalls[branch] = wall;
        s.BranchKinds[branch] = kind;
        s.BranchRows[branch] = row;
        Holds(k, branch) = flag;
    }

    // Appends a ledger entry for `statement` recording (kind, row) at walls.
    struct Recorded {
        int wall, kind, row;
    };
    static int AddEntry(int statement, const std::vector<Recorded>& walls) {
        TransferLedger& t = Ledger();
        const int e = ++t.LedgerCount;
        t.LedgerStatements[e] = static_cast<uint8_t>(statement);
        for (const Recorded& r : walls) {
            t.LedgerKinds[e][r.wall] = static_cast<int16_t>(r.kind);
            t.LedgerIndexes[e][r.wall] = static_cast<int16_t>(r.row);
        }
        return e;
    }

    static void ExpectEntry(int e, int statement, const std::vector<Recorded>& walls) {
        const TransferLedger& t = Ledger();
        EXPECT_EQ(t.LedgerStatements[e], statement) << "entry " << e;
        for (int w = 1; w <= kHeartWalls; ++w) {
            int kind = 0, row = 0;
            for (const Recorded& r : walls)
                if (r.wall == w) kind = r.kind, row = r.row;
            EXPECT_EQ(t.LedgerKinds[e][w], kind) << "entry " << e << " wall " << w;
            EXPECT_EQ(t.LedgerIndexes[e][w], row) << "entry " << e << " wall " << w;
        }
    }

    static void ExpectWalls(int k, const std::vector<int>& walls) {
        for (int w = 1; w <= kHeartWalls; ++w) EXPECT_EQ(L(k, w), walls[w - 1]) << "statement " << k << " wall " << w;
    }
};

}  // namespace

// 27 takes in 13 as present with walls: 13's walls that 27 lacks move, and
// the branches that established them are recorded for 27.
TEST_F(StatementMerging, WallsMoveWithTheirBranches) {
    S(13) = 5;
    S(27) = 1;
    L(13, 1) = L(13, 2) = L(13, 5) = 1;
    L(27, 5) = 1;
    SetBranch(13, 1, 1, 5, 300, 1);
    SetBranch(13, 2, 2, 2, 40, 3);
    SetBranch(13, 3, 5, 5, 301, 1);

    AbsorbStatement(13, 27, 5);

    EXPECT_EQ(S(27), 5);
    EXPECT_EQ(S(13), 1);
    ExpectWalls(13, {2, 2, 0, 0, 1, 0, 0});  // wall 5 stays: 27 has it already
    ExpectWalls(27, {1, 1, 0, 0, 1, 0, 0});
    EXPECT_EQ(Ledger().LedgerCount, 1);
    ExpectEntry(1, 27, {{1, 5, 300}, {2, 2, 40}});
    EXPECT_EQ(Holds(13, 1), 0);
    EXPECT_EQ(Holds(13, 2), 0);
    EXPECT_EQ(Holds(13, 3), 1);
}

TEST_F(StatementMerging, StatusTakenOverOrSet) {
    struct Case {
        uint8_t a, b, v, expected;
    };
    const std::vector<Case> cases = {
        {3, 5, 0, 5},  // v = 0 keeps the stronger status
        {5, 3, 0, 5},
        {0, 4, 0, 4},
        {4, 0, 0, 4},
        {3, 5, 2, 2},  // a value is set even when it lowers the status
        {2, 2, 3, 3},
    };
    for (const Case& c : cases) {
        ResetProcessState();
        S(30) = c.a;
        S(23) = c.b;
        L(30, 4) = L(23, 4) = 1;  // a shared wall does not move
        AbsorbStatement(30, 23, c.v);
        EXPECT_EQ(S(23), c.expected) << int{c.a} << " into " << int{c.b} << " v " << int{c.v};
        EXPECT_EQ(S(30), 1);
        EXPECT_EQ(L(30, 4), 1);
        EXPECT_EQ(Ledger().LedgerCount, 0) << "no wall moved, no entry";
    }
}

// 27 took 13's walls; when 52 takes in 27, 27's entry is handed to 52 with
// 13's branches, and 27's own branch is added for its own wall.
TEST_F(StatementMerging, SecondAbsorptionHandsTheEntryOn) {
    S(13) = 5;
    L(13, 1) = 1;
    SetBranch(13, 1, 1, 5, 300, 1);
    S(27) = 4;
    L(27, 5) = 1;
    SetBranch(27, 1, 5, 6, 70, 1);
    AbsorbStatement(13, 27, 5);
    ASSERT_EQ(Ledger().LedgerCount, 1);

    AbsorbStatement(27, 52, 0);

    EXPECT_EQ(S(52), 5);
    EXPECT_EQ(S(27), 1);
    ExpectWalls(27, {2, 0, 0, 0, 2, 0, 0});
    ExpectWalls(52, {1, 0, 0, 0, 1, 0, 0});
    EXPECT_EQ(Ledger().LedgerCount, 1);
    ExpectEntry(1, 52, {{1, 5, 300}, {5, 6, 70}});
    EXPECT_EQ(Holds(27, 1), 0);
}

// Both have entries: the walls a's entry records and b lacks become b's
// before any wall moves, so a wall among them stays involved in a as well.
TEST_F(StatementMerging, BothEntriesJoinInTheAbsorbingOne) {
    AddEntry(11, {{3, 5, 10}, {4, 1, 20}});
    AddEntry(18, {{2, 2, 30}});
    S(11) = 4;
    S(18) = 3;
    L(11, 3) = 2;
    L(11, 4) = L(11, 6) = 1;
    L(18, 2) = 1;

    AbsorbStatement(11, 18, 0);

    EXPECT_EQ(S(18), 4);
    ExpectWalls(18, {0, 1, 1, 1, 0, 1, 0});
    ExpectWalls(11, {0, 0, 2, 1, 0, 2, 0});
    EXPECT_EQ(Ledger().LedgerCount, 2);
    ExpectEntry(1, 11, {{3, 5, 10}, {4, 1, 20}});
    ExpectEntry(2, 18, {{2, 2, 30}, {3, 5, 10}, {4, 1, 20}});
}

// A wall that b had taken away while its own branch there still holds stays
// established by that branch: nothing of a is recorded and a's branch keeps
// its flag.
TEST_F(StatementMerging, OwnHoldingBranchKeepsItsWall) {
    struct Case {
        uint8_t ownFlag;
        int kind, row;
        uint8_t absorbedFlag;
    };
    for (const Case& c : {Case{1, 0, 0, 1}, Case{0, 5, 500, 0}}) {
        ResetProcessState();
        S(19) = 3;
        S(57) = 3;
        L(19, 2) = 1;
        SetBranch(19, 1, 2, 5, 500, 1);
        L(57, 2) = 2;
        SetBranch(57, 2, 2, 4, 12, c.ownFlag);

        AbsorbStatement(19, 57, 0);

        EXPECT_EQ(L(19, 2), 2);
        EXPECT_EQ(L(57, 2), 1);
        ASSERT_EQ(Ledger().LedgerCount, 1);
        EXPECT_EQ(Ledger().LedgerKinds[1][2], c.kind) << "own branch flag " << int{c.ownFlag};
        EXPECT_EQ(Ledger().LedgerIndexes[1][2], c.row);
        EXPECT_EQ(Holds(19, 1), c.absorbedFlag);
    }
}

TEST_F(StatementMerging, FullLedgerMovesOnlyTheStatus) {
    for (int e = 1; e <= kLedgerEntries; ++e) AddEntry(90 + (e % 5), {});
    S(13) = 5;
    L(13, 1) = 1;
    SetBranch(13, 1, 1, 5, 300, 1);
    S(27) = 1;

    AbsorbStatement(13, 27, 5);

    EXPECT_EQ(S(27), 5);
    EXPECT_EQ(S(13), 1);
    EXPECT_EQ(L(13, 1), 1);
    EXPECT_EQ(L(27, 1), 0);
    EXPECT_EQ(Holds(13, 1), 1);
    EXPECT_EQ(Ledger().LedgerCount, kLedgerEntries);
}

TEST_F(StatementMerging, SubtractLocalisation) {
    struct Case {
        const char* what;
        std::vector<int> a, b;  // walls 1..7 of 118 and 11
        uint8_t status;         // of 11 afterwards (4 before)
        std::vector<int> bAfter;
    };
    const std::vector<Case> cases = {
        {"no wall at all", {0, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"keeps wall 1", {0, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}, 4, {1, 2, 0, 0, 0, 0, 0}},
        {"loses its only wall", {0, 1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}, 1, {0, 2, 0, 0, 0, 0, 0}},
        {"a possible wall takes nothing", {0, 3, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}, 4, {0, 1, 0, 0, 0, 0, 0}},
        {"a taken wall is no wall", {0, 0, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0, 0}, 1, {0, 2, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ResetProcessState();
        S(118) = 5;
        S(11) = 4;
        for (int w = 1; w <= kHeartWalls; ++w) {
            L(118, w) = static_cast<uint8_t>(c.a[w - 1]);
            L(11, w) = static_cast<uint8_t>(c.b[w - 1]);
        }
        SubtractLocalisation(118, 11);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(S(11), c.status);
        ExpectWalls(11, c.bAfter);
        ExpectWalls(118, c.a);
        EXPECT_EQ(S(118), 5);
    }
}

// The entry of b forgets the walls b no longer involves.
TEST_F(StatementMerging, SubtractionClearsTheLostWallsOfTheEntry) {
    AddEntry(57, {{1, 5, 11}, {2, 5, 12}, {4, 2, 13}});
    S(57) = 3;
    L(57, 1) = L(57, 2) = 1;
    L(57, 4) = 2;
    L(11, 2) = 1;

    SubtractLocalisation(11, 57);

    EXPECT_EQ(S(57), 3);
    ExpectWalls(57, {1, 2, 0, 2, 0, 0, 0});
    ExpectEntry(1, 57, {{1, 5, 11}});
}

TEST_F(StatementMerging, StatementCodesOutsideTheTableAreRangeErrors) {
    EXPECT_THROW(AbsorbStatement(0, 27, 0), RangeError);
    EXPECT_THROW(AbsorbStatement(13, 128, 0), RangeError);
    EXPECT_THROW(SubtractLocalisation(118, 0), RangeError);
    EXPECT_THROW(SubtractLocalisation(128, 11), RangeError);
}
