// The statements of the dynamics conclusion (StatementKind 2) that the
// dynamics walk established, in output order: a statement of the closing
// group is only noted; the others raise the dynamics code and join the code
// list, the infarction-change statements keep only the walls both ECGs show
// (and mark inf_), and each is written with the statement writer and graded
// into kod_za, the worst change class or the improvement.
#include <initializer_list>
#include <string>

#include "analysis/work_area.h"
#include "base/text_encoding.h"
#include "conclusion/dynamics/change_statements.h"
#include "conclusion/dynamics/dynamics.h"
#include "conclusion/inference.h"
#include "conclusion/statements/statements.h"
#include "conclusion/tables/fixed_rows.h"

namespace ecg::comparison {
namespace {

// Statements of infarction changes, localised by walls.
constexpr int kInfarctionChangeStatements[] = {20, 66, 72, 79, 80, 82};
constexpr int kMildInfarctionChange = kStatementChangeInfarctionBetter;
// Statement 66 is graded by the walls of 84, 74 and 68.
constexpr int kRefinedStatement = kStatementChangeInfarction;
constexpr int kRefiningStatements[] = {84, 74, 68};
constexpr int kRefinedClass = 7;
// A class of 6 for a statement 66 that is not definite becomes 4.
constexpr int kHighClass = 6;
constexpr int kLoweredClass = 4;

bool IsOneOf(int s, std::initializer_list<int> set) {
    for (int v : set)
        if (v == s) return true;
    return false;
}

template <std::size_t N>
bool InSet(int s, const int (&set)[N]) {
    for (int v : set)
        if (v == s) return true;
    return false;
}

// The last position of s among the dynamics statement codes, 0 when none.
int CodePosition(int s) {
    int found = 0;
    for (int i = 1; i <= kDynamicsStatementPositions; ++i)
        if (DynamicsStatementCodes()[i] == s) found = i;
    return found;
}

void AppendCode(const Usl7& st) {
    const Cp1251Field field = ConclusionCodeListField();
    std::string list = Cp1251FieldToString(field);
    if (list > " ") list += ",";
    String_ToByteArray(list + st.Code, field);
}

// Infarction changes keep only the walls both ECGs show; false when none is
// left.  The walls kept mark inf_ (1 for the mild change, 2 otherwise).
bool KeepVisibleWalls(int s, const Usl7& st) {
    auto& walls = CA().ecg.statements.StatementLocalisation[s];
    if (WA().layout.LeadCount != WA().earlier.PreviousLeadCount) {
        for (int k = 1; k <= kStatementBranches; ++k) {
            const int32_t w = st.BranchWalls[k];
            if (w >= 1 && w <= kHeartWalls && Work().WallVisible[w] == 0) walls[w] = 0;
        }
        bool kept = false;
        for (int k = 1; k <= kStatementBranches; ++k) {
            const int32_t w = st.BranchWalls[k];
            if (w >= 1 && w <= kHeartWalls && walls[w] == 1) kept = true;
        }
        if (!kept) {
            SetStatus(s, kAbsent);
            return false;
        }
    }
    for (int k = 1; k <= kStatementBranches; ++k) {
        const int32_t w = st.BranchWalls[k];
        if (w < 1 || w > kHeartWalls || walls[w] != 1) continue;
        uint8_t& inf = Result().inf_[w];
        if (s == kMildInfarctionChange) {
            if (inf == 0) inf = 1;
        } else {
            inf = 2;
        }
    }
    return true;
}

// Statement 66 rises to class 7 where a wall statement shares a wall with an
// infarction change; a class of 6 falls to 4 while 66 is not definite.
int RefineClass(int s, int cls, bool gateSatisfied) {
    if (s != kRefinedStatement) return cls;
    const LoadedDecisionTables& t = CA().tables;
    for (int k = 1; k <= kStatementBranches; ++k)
        for (int other : kRefiningStatements) {
            if (Status(other) == 0) continue;
            const int32_t w = t.Statements[other].BranchWalls[k];
            if (w < 1 || w > kHeartWalls) continue;
            const uint8_t loc = CA().ecg.statements.StatementLocalisation[other][w];
            const bool localised = gateSatisfied ? loc == 1 : loc != 0;
            if (localised && Result().inf_[w] > 1) cls = kRefinedClass;
        }
    if (cls == kHighClass && Status(kRefinedStatement) < kPresent) cls = kLoweredClass;
    return cls;
}

// The change class of a written dynamics statement.
void Grade(int s, const Usl7& st) {
    const int i = CodePosition(s);
    if (i == 0) return;
    din_rez& res = Result();
    const bool gated = st.DynamicsValue3 > 0 && st.DynamicsValue4 > 0;
    bool satisfied = false;
    if (gated) {
        const uint8_t v = GateValue(st.DynamicsValue3, st.DynamicsValue4);
        satisfied = (st.DynamicsValue5 == 0 && v == 1) || (st.DynamicsValue5 == 1 && v == 0);
    }
    const int32_t x = satisfied ? st.DynamicsValues[2] : st.DynamicsValues[1];
    if (x == 1) {
        Work().ImprovementSeen = 1;
        if (satisfied || res.kod_za[i] < 1) res.kod_za[i] = 1;
        return;
    }
    if (x <= 1) return;
    const int cls = RefineClass(s, x, satisfied);
    if (satisfied || res.kod_za[i] < cls) res.kod_za[i] = ToByte(cls);
    RaiseWorstChange(cls);
    if (IsOneOf(s, {kStatementChangeStTWorseStrongC, kStatementChangeStTWorseStrongB, kStatementChangeStTWorseModerateB, kStatementChangeStTWorseStrongA, kStatementChangeStTWorseModerateA}) && res.Uh_Ul < cls) res.Uh_Ul = ToByte(cls);
}

}  // namespace

void WriteDynamicsStatements() {
    const LoadedDecisionTables& t = CA().tables;
    EcgConclusionState& ecg = CA().ecg;
    for (int place = 1; place <= kStatementCount; ++place) {
        const int32_t s = t.StatementTables.StatementOrder[place];
        if (s < 1) break;
        const Usl7& st = t.Statements[s];
        if (Status(s) <= 1 || st.StatementKind != kStatementKindDynamics) continue;
        ecg.current.StatementPtr = ToInt16(s);
        if (st.Severity == kClosingStatementClass) {
            ecg.selection.Class8StatementSeen = 1;
            continue;
        }
        if (st.Severity > 1) {
            RaiseDynamicsCode(st.Severity);
            AppendCode(st);
        }
        if (InSet(s, kInfarctionChangeStatements) && !KeepVisibleWalls(s, st)) continue;
        WriteStatement();
        Result().r_din = 1;
        Grade(s, st);
    }
}

}  // namespace ecg::comparison
