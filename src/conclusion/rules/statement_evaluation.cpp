// One statement of the rule list: status, walls and holding branches.
//
// A statement is established through up to eight branches, each a term that
// may name a heart wall.  The evaluation, in order:
//   branch look     every branch whose term holds is flagged; its wall
//                   becomes a candidate (2).  No holding branch: status 0.
//   exceptions      a branch's exception terms cancel it (flag 0, candidate
//                   wall dropped) or weaken it to possible (flag 3); a
//                   branch flagged as weak starts weakened.  Statement 74
//                   keeps a branch only where the comparison gates its wall.
//   branch status   absent (1), raised by each flagged branch: present with
//                   walls (5), present (4), possible with walls (3, wall
//                   possibly involved), possible (2).
//   check terms     a holding check term excludes the statement or weakens
//                   it; a localised statement named by a check term instead
//                   takes its involved walls away from this one.
//   result          excluded: absent.  Weakened: possible (with walls when
//                   the first branch names one).  Branches whose walls were
//                   taken away are dropped, weakened walls weaken their
//                   branches; no branch left: absent.
//
// On a recording of the limb leads and some chest leads (shown_leads.h) a
// term that shows nothing is passed over: a branch whose term shows nothing
// does not hold and names no wall; an exception that shows nothing leaves
// its branch showing nothing where it would cancel it, and weakens it where
// it would weaken it; a check term that shows nothing leaves the statement
// showing nothing where it would exclude it, and weakens it where it would
// weaken it.  A statement that no branch establishes while a branch shows
// nothing shows nothing itself (NotShown.V7).
//
// Walls of the statement (StatementLocalisation): 0 not involved, 1
// involved, 2 taken from the statement (a candidate while the branches are
// looked at), 3 possibly involved (only during this evaluation).  Branch
// flags (StatementLeadListFlags): 0 not holding or cancelled, 1 holds, 3
// holds as possible.
#include "conclusion/rules/statement_evaluation.h"

#include <algorithm>
#include <cstdint>

#include "base/checked.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_rows.h"
#include "conclusion/tables/shown_leads.h"

namespace ecg {
namespace {

using rule_rows::StoredFinding;

constexpr uint8_t kNotEstablished = 0;
constexpr uint8_t kAbsent = 1;
constexpr uint8_t kPossible = 2;
constexpr uint8_t kPossibleWithWalls = 3;
constexpr uint8_t kPresent = 4;
constexpr uint8_t kPresentWithWalls = 5;

constexpr uint8_t kWallNone = 0;
constexpr uint8_t kWallInvolved = 1;
constexpr uint8_t kWallTaken = 2;
constexpr uint8_t kWallPossible = 3;

constexpr uint8_t kBranchOff = 0;
constexpr uint8_t kBranchHolds = 1;
constexpr uint8_t kBranchPossible = 3;

constexpr int32_t kStatementKindTerm = 7;
// Statement kind 1: never reported stronger than possible.
constexpr uint8_t kAtMostPossible = 1;
// A statement term naming statement 44 holds only when 44 is present.
constexpr int32_t kPresentOnlyStatement = 44;
// Statement 74 keeps a branch only where the comparison gates its wall.
constexpr int32_t kGatedStatement = 74;

// Outcome of the exceptions and of the check terms: cancelled or excluded
// (0), weakened to possible (-1), standing (+1).
constexpr int kCancelled = 0;
constexpr int kWeakened = -1;
constexpr int kStanding = 1;

// A term of a branch, an exception or a check: true when its stored finding
// is not 0.  A statement term (kind 7, not used by branches) holds from
// status 2, for statement 44 from status 4.
bool TermHolds(int32_t kind, int32_t row) {
    if (kind == kStatementKindTerm) {
        const uint8_t status = CA().ecg.findings.FindingFlags.V7[row];
        return status >= (row == kPresentOnlyStatement ? kPresent : kPossible);
    }
    return StoredFinding(kind, row) != 0;
}

// A term that shows nothing on a recording of the limb leads and some chest
// leads.
bool TermNotShown(int32_t kind, int32_t row) { return StoredFindingNotShown(kind, row) != 0; }

struct StatementView {
    const Usl7& s;
    uint8_t& status;
    CheckedArray<uint8_t, 1, kHeartWalls>& walls;
    CheckedArray<uint8_t, 1, kStatementBranches>& branches;
    bool not_shown = false;  // a branch, exception or check showed nothing
};

// Flags the branches whose terms hold and marks their walls as candidates.
void LookAtBranches(StatementView& v) {
    for (int i = 1; i <= kStatementBranches; ++i) {
        v.branches[i] = kBranchOff;
        const int32_t kind = v.s.BranchKinds[i];
        if (kind <= 0 || kind == kStatementKindTerm) continue;
        if (TermNotShown(kind, v.s.BranchRows[i])) v.not_shown = true;
        if (!TermHolds(kind, v.s.BranchRows[i])) continue;
        v.branches[i] = kBranchHolds;
        const int32_t wall = v.s.BranchWalls[i];
        if (wall > 0) v.walls[wall] = kWallTaken;
        v.status = kPresent;
    }
}

// The exception terms of every holding branch (and statement 74's gate).
void ApplyExceptions(StatementView& v) {
    const bool gated = v.s.Number == kGatedStatement;
    for (int i = 1; i <= kStatementBranches; ++i) {
        if (v.branches[i] == kBranchOff) continue;
        int outcome = v.s.BranchFlags[i] != 0 ? kWeakened : kStanding;
        bool cancel_not_shown = false;  // an exception that shows nothing would cancel it
        const int32_t wall = v.s.BranchWalls[i];
        // A branch without a wall is not gated.
        if (gated && wall != 0 && CA().ecg.findings.DynamicsWallGate[wall] == 0) v.branches[i] = kBranchOff;
        for (int j = 1; j <= kBranchExceptions; ++j) {
            const int32_t kind = v.s.ExceptionKinds[i][j];
            if (kind < 1) break;
            const bool not_shown = TermNotShown(kind, v.s.ExceptionRows[i][j]);
            if (!not_shown && !TermHolds(kind, v.s.ExceptionRows[i][j])) continue;
            if (v.s.ExceptionFlags[i][j] != 0) {
                outcome = kWeakened;
            } else if (not_shown) {
                cancel_not_shown = true;
            } else {
                outcome = kCancelled;
                cancel_not_shown = false;
                break;
            }
        }
        if (cancel_not_shown) {
            outcome = kCancelled;
            v.not_shown = true;
        }
        if (outcome == kCancelled) {
            v.branches[i] = kBranchOff;
            if (wall > 0 && v.walls[wall] == kWallTaken) v.walls[wall] = kWallNone;
        } else if (outcome == kWeakened) {
            v.branches[i] = kBranchPossible;
        }
    }
}

// The status the flagged branches give, from absent up.
void StatusFromBranches(StatementView& v) {
    v.status = kAbsent;
    for (int i = 1; i <= kStatementBranches; ++i) {
        const uint8_t flag = v.branches[i];
        if (flag == kBranchOff) continue;
        const int32_t wall = v.s.BranchWalls[i];
        if (flag == kBranchHolds) {
            if (wall > 0) {
                v.walls[wall] = kWallInvolved;
                v.status = kPresentWithWalls;
            } else {
                v.status = std::max(v.status, kPresent);
            }
        } else if (flag == kBranchPossible) {
            if (wall > 0) {
                v.status = std::max(v.status, kPossibleWithWalls);
                if (v.walls[wall] != kWallInvolved) v.walls[wall] = kWallPossible;
            } else {
                v.status = std::max(v.status, kPossible);
            }
        }
    }
}

// The check terms: kCancelled when one excludes the statement, kWeakened
// when one makes it only possible (or the statement is of kind 1), else
// kStanding.
int ApplyCheckTerms(StatementView& v) {
    int outcome = v.s.StatementKind == kAtMostPossible ? kWeakened : kStanding;
    StatementState& st = CA().ecg.statements;
    bool exclude_not_shown = false;  // a check that shows nothing would exclude it
    for (int j = 1; j <= kStatementChecks; ++j) {
        const int32_t kind = v.s.CheckKinds[j];
        if (kind < 1) break;
        const int32_t row = v.s.CheckRows[j];
        const uint8_t flag = v.s.CheckFlags[j];
        const bool not_shown = TermNotShown(kind, row);
        bool holds = TermHolds(kind, row) || not_shown;
        // A statement that shows nothing claims no walls: whether it would
        // exclude this one shows nothing either.
        if (holds && !not_shown && kind == kStatementKindTerm) {
            const uint8_t other = CA().ecg.findings.FindingFlags.V7[row];
            if (other != kPossible && other != kPresent && v.s.BranchWalls[1] != 0) {
                // A localised statement claims its involved walls: they are
                // taken from this one (or left only possible) instead.
                const auto& claimed = st.StatementLocalisation[row];
                for (int w = 1; w <= kHeartWalls; ++w) {
                    if (claimed[w] == kWallInvolved && (v.walls[w] == kWallInvolved || v.walls[w] == kWallPossible))
                        v.walls[w] = flag == 0 ? kWallTaken : kWallPossible;
                }
                holds = false;
            }
        }
        if (!holds) continue;
        if (flag != 0) {
            outcome = kWeakened;
            continue;
        }
        if (not_shown) {
            exclude_not_shown = true;
            continue;
        }
        for (int w = 1; w <= kHeartWalls; ++w)
            if (v.walls[w] != kWallNone) v.walls[w] = kWallTaken;
        for (int i = 1; i <= kStatementBranches; ++i) v.branches[i] = kBranchOff;
        return kCancelled;
    }
    if (exclude_not_shown) {
        // Whether the statement stands shows nothing: it is not written.
        v.not_shown = true;
        for (int w = 1; w <= kHeartWalls; ++w)
            if (v.walls[w] != kWallNone) v.walls[w] = kWallTaken;
        for (int i = 1; i <= kStatementBranches; ++i) v.branches[i] = kBranchOff;
        return kCancelled;
    }
    return outcome;
}

void SettleResult(StatementView& v, int outcome) {
    if (outcome == kCancelled) {
        v.status = kAbsent;
        return;
    }
    if (outcome == kWeakened) {
        v.status = v.s.BranchWalls[1] > 0 ? kPossibleWithWalls : kPossible;
        for (int w = 1; w <= kHeartWalls; ++w)
            if (v.walls[w] == kWallInvolved) v.walls[w] = kWallPossible;
    }
    bool anyBranch = false;
    for (int i = 1; i <= kStatementBranches; ++i) {
        const int32_t wall = v.s.BranchWalls[i];
        if (v.branches[i] != kBranchOff && wall > 0) {
            if (v.walls[wall] == kWallTaken)
                v.branches[i] = kBranchOff;
            else if (v.walls[wall] == kWallPossible)
                v.branches[i] = kBranchPossible;
        }
        anyBranch = anyBranch || v.branches[i] != kBranchOff;
    }
    if (!anyBranch) v.status = kAbsent;
    for (int w = 1; w <= kHeartWalls; ++w)
        if (v.walls[w] == kWallPossible) v.walls[w] = kWallInvolved;
}

}  // namespace

void EvaluateStatement(int32_t row) {
    CA().ecg.current.StatementPtr = ToInt16(row);
    const Usl7& s = CA().tables.Statements[row];
    const int16_t code = ToInt16(s.Number);
    StatementState& st = CA().ecg.statements;
    StatementView v{s, CA().ecg.findings.FindingFlags.V7[code], st.StatementLocalisation[code],
                    st.StatementLeadListFlags[code]};
    v.status = kNotEstablished;

    LookAtBranches(v);
    if (v.status != kNotEstablished) {
        ApplyExceptions(v);
        StatusFromBranches(v);
        if (v.status >= kPossible) SettleResult(v, ApplyCheckTerms(v));
    }
    // Established, the statement is shown; else it shows nothing where a
    // term passed over could have established it.
    SetFindingNotShown(kStatementKindTerm, code, v.not_shown && v.status < kPossible);
}

}  // namespace ecg
