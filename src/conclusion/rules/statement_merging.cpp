// Merging of conclusion statements: one statement taken into another with
// its status and walls, and walls removed from a statement that another one
// already involves.
//
// Walls of a statement (StatementLocalisation): 0 not involved, 1 involved,
// 2 taken away.  A wall "moves" from a to b when a involves it (1) and b does
// not (0 or 2).  The transfer ledger keeps, per absorbing statement and wall,
// the kind and row of the absorbed branch that had established the wall; an
// entry belongs to one statement, is found by a search from the front (the
// first match counts) and is handed on when its statement is absorbed in
// turn.
#include <cstdint>

#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"
#include "conclusion/rules/statement_rule_terms.h"

namespace ecg {

namespace {

using statement_rules::kAbsent;
using statement_rules::kWallInvolved;
using statement_rules::kWallNone;
using statement_rules::kWallTakenAway;
using statement_rules::Status;
using statement_rules::Wall;

// A statement code names a row of the statement table, 1..127; both codes
// are checked before anything changes.
void CheckStatementCode(int statement) {
    if (statement < 1 || statement > kStatementCount) ThrowIndexError(statement, 1, kStatementCount);
}

bool WallMoves(int a, int b, int wall) {
    return Wall(a, wall) == kWallInvolved && (Wall(b, wall) == kWallNone || Wall(b, wall) == kWallTakenAway);
}

bool AnyWallMoves(int a, int b) {
    for (int w = 1; w <= kHeartWalls; ++w)
        if (WallMoves(a, b, w)) return true;
    return false;
}

// Place of the first ledger entry owned by `statement`, 0 when it has none.
int FindLedgerEntry(int statement) {
    const TransferLedger& ledger = CA().ecg.ledger;
    for (int e = 1; e <= ledger.LedgerCount; ++e)
        if (ledger.LedgerStatements[e] == statement) return e;
    return 0;
}

// The entry in which b records the walls it takes from a: b's own; else a's,
// handed to b; else a new one.  When both have one, the walls a's entry
// records and b does not involve are copied into b's entry and become b's.
// The ledger has room for one more entry.
int LedgerEntryForAbsorption(int a, int b) {
    TransferLedger& ledger = CA().ecg.ledger;
    const int la = FindLedgerEntry(a);
    int lb = FindLedgerEntry(b);
    if (la != 0 && lb == 0) {
        ledger.LedgerStatements[la] = ToByte(b);
        lb = la;
    } else if (la != 0 && lb != 0) {
        for (int w = 1; w <= kHeartWalls; ++w) {
            if (ledger.LedgerKinds[la][w] <= 0) continue;
            if (Wall(b, w) != kWallNone && Wall(b, w) != kWallTakenAway) continue;
            ledger.LedgerKinds[lb][w] = ledger.LedgerKinds[la][w];
            ledger.LedgerIndexes[lb][w] = ledger.LedgerIndexes[la][w];
            Wall(b, w) = kWallInvolved;
        }
    }
    if (lb == 0) {
        lb = ledger.LedgerCount + 1;
        ledger.LedgerCount = ToByte(lb);
        ledger.LedgerStatements[lb] = ToByte(b);
        ledger.LedgerKinds[lb].Fill(int16_t{0});
        ledger.LedgerIndexes[lb].Fill(int16_t{0});
    }
    return lb;
}

bool HasHoldingBranchAt(int statement, int wall) {
    const Usl7& row = CA().tables.Statements[statement];
    for (int i = 1; i <= kStatementBranches; ++i)
        if (row.BranchWalls[i] == wall && CA().ecg.statements.StatementLeadListFlags[statement][i] != 0) return true;
    return false;
}

// Moves one wall from a to b.  A wall that b had taken away while one of its
// own branches still holds there stays established by that branch;
// otherwise the holding branches of a at the wall are recorded in b's entry
// (the last one counts) and no longer hold in a.
void MoveWall(int a, int b, int wall, int lb) {
    TransferLedger& ledger = CA().ecg.ledger;
    Wall(a, wall) = kWallTakenAway;
    if (!(Wall(b, wall) == kWallTakenAway && HasHoldingBranchAt(b, wall))) {
        const Usl7& row = CA().tables.Statements[a];
        auto& flags = CA().ecg.statements.StatementLeadListFlags[a];
        for (int i = 1; i <= kStatementBranches; ++i) {
            if (row.BranchWalls[i] != wall || flags[i] == 0) continue;
            ledger.LedgerKinds[lb][wall] = ToInt16(row.BranchKinds[i]);
            ledger.LedgerIndexes[lb][wall] = ToInt16(row.BranchRows[i]);
            flags[i] = 0;
        }
    }
    Wall(b, wall) = kWallInvolved;
}

}  // namespace

void AbsorbStatement(int16_t a, int16_t b, uint8_t v) {
    CheckStatementCode(a);
    CheckStatementCode(b);
    if (v != 0)
        Status(b) = v;
    else if (Status(a) > Status(b))
        Status(b) = Status(a);
    Status(a) = kAbsent;

    if (CA().ecg.ledger.LedgerCount >= kLedgerEntries) return;
    if (!AnyWallMoves(a, b)) return;
    const int lb = LedgerEntryForAbsorption(a, b);
    for (int w = 1; w <= kHeartWalls; ++w)
        if (WallMoves(a, b, w)) MoveWall(a, b, w, lb);
}

void SubtractLocalisation(int16_t a, int16_t b) {
    CheckStatementCode(a);
    CheckStatementCode(b);
    bool keepsWall = false;
    for (int w = 1; w <= kHeartWalls; ++w) {
        if (Wall(b, w) != kWallInvolved) continue;
        if (Wall(a, w) == kWallInvolved)
            Wall(b, w) = kWallTakenAway;
        else
            keepsWall = true;
    }
    if (!keepsWall) Status(b) = kAbsent;

    const int lb = FindLedgerEntry(b);
    if (lb == 0) return;
    TransferLedger& ledger = CA().ecg.ledger;
    for (int w = 1; w <= kHeartWalls; ++w) {
        if (Wall(b, w) == kWallInvolved || ledger.LedgerKinds[lb][w] <= 0) continue;
        ledger.LedgerKinds[lb][w] = 0;
        ledger.LedgerIndexes[lb][w] = 0;
    }
}

}  // namespace ecg
