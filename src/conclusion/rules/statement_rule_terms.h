// The terms the fixed statement rules (and the merging they call) are
// written in, over the state of the ECG being concluded, and the groups of
// rules in the order they run.
//
// Statements and condition rows are named by their numbers in the decision
// tables: the rules depend on the numbers only, what the statements mean is
// the tables' content.
//
//   Status(k)    status of statement k: 0 not established, 1 absent,
//                2 possible, 3 possible with walls, 4 present, 5 present
//                with walls
//   Wall(k, w)   wall w of statement k: 0 none, 1 involved, 2 taken away
//                (walls 1 anterior, 2 inferior, 3 anteroseptal, 4 apical,
//                5 lateral, 6 high lateral, 7 posterior)
//   V1(n) .. V6(n)  the finding of code condition n, threshold condition n,
//                composite rule n, count rule n holds (is not 0)
//   Absorb(a, b[, v])  b takes in a (AbsorbStatement; v = 0 keeps the
//                stronger status)
//   Subtract(a, b)     b loses the walls a involves (SubtractLocalisation)
//   Clear(k)     k becomes absent (1), whatever its status
//   Drop(k)      an established k (2 or more) becomes absent
//   DropAbove2(k)  k with walls or present (3 or more) becomes absent
//   Trim(k)      k becomes absent when it involves no wall
//   In(k, w)     k involves w or possibly involves it (1 or 3)
#pragma once

#include <cstdint>
#include <initializer_list>

#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"

namespace ecg::statement_rules {

inline constexpr uint8_t kAbsent = 1;
inline constexpr uint8_t kPossible = 2;
inline constexpr uint8_t kPossibleWithWalls = 3;
inline constexpr uint8_t kPresent = 4;
inline constexpr uint8_t kPresentWithWalls = 5;
inline constexpr uint8_t kWallNone = 0;
inline constexpr uint8_t kWallInvolved = 1;
inline constexpr uint8_t kWallTakenAway = 2;
inline constexpr uint8_t kWallPossible = 3;

inline uint8_t& Status(int k) { return CA().ecg.findings.FindingFlags.V7[k]; }
inline uint8_t& Wall(int k, int w) { return CA().ecg.statements.StatementLocalisation[k][w]; }
inline StatementRuleFlags& Flags() { return CA().ecg.statementRules; }

inline bool V1(int n) { return CA().ecg.findings.FindingFlags.V1[n] != 0; }
inline bool V2(int n) { return CA().ecg.findings.FindingFlags.V2[n] != 0; }
inline bool V5(int n) { return CA().ecg.findings.FindingFlags.V5[n] != 0; }
inline bool V6(int n) { return CA().ecg.findings.FindingFlags.V6[n] != 0; }

inline void Absorb(int a, int b, uint8_t v = 0) { AbsorbStatement(ToInt16(a), ToInt16(b), v); }
inline void Subtract(int a, int b) { SubtractLocalisation(ToInt16(a), ToInt16(b)); }

inline void Clear(int k) { Status(k) = kAbsent; }
inline void Drop(int k) {
    if (Status(k) > 1) Status(k) = kAbsent;
}
inline void DropAbove2(int k) {
    if (Status(k) > 2) Status(k) = kAbsent;
}
inline bool InvolvesAnyWall(int k) {
    for (int w = 1; w <= kHeartWalls; ++w)
        if (Wall(k, w) == kWallInvolved) return true;
    return false;
}
inline void Trim(int k) {
    if (!InvolvesAnyWall(k)) Status(k) = kAbsent;
}
inline bool In(int k, int w) { return Wall(k, w) == kWallInvolved || Wall(k, w) == kWallPossible; }

// Some wall w with In(a, w) and In(b, w).
inline bool ShareWall(int a, int b) {
    for (int w = 1; w <= kHeartWalls; ++w)
        if (In(a, w) && In(b, w)) return true;
    return false;
}
// An involved wall w of k is taken away.
inline void TakeWall(int k, int w) {
    if (Wall(k, w) == kWallInvolved) Wall(k, w) = kWallTakenAway;
}
inline bool AnyStatusAbove(std::initializer_list<int> ks, int level) {
    for (int k : ks)
        if (Status(k) > level) return true;
    return false;
}
inline bool AnyInvolves(std::initializer_list<int> ks, int w) {
    for (int k : ks)
        if (Wall(k, w) == kWallInvolved) return true;
    return false;
}
inline void ClearAll(std::initializer_list<int> ks) {
    for (int k : ks) Clear(k);
}

// The infarction group: the statements of an infarction and its stages.
inline constexpr int kInfarctionGroup[] = {27, 119, 118, 13, 53, 122, 52, 98, 121};

// The groups of rules, run in this order by ApplyStatementRules.  The rules
// are numbered 1 to 61 in the order they run; each group lists its own.
void ApplyOpeningRules();        // 1..10
void RunReciprocalPass();        // 11
void ApplyInfarctionMerges();    // 12..27
void ApplyWallConflictRules();   // 28..38
void ApplyIschemiaRules();       // 39..48
void ApplyClosingMerges();       // 49..58
void ApplyStatementGroupRules(); // 59..61

}  // namespace ecg::statement_rules
