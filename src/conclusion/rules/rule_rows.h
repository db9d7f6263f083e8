// The rows the rule engine reads: composite and count rules of the bank in
// force, and the stored finding of a (kind, row) reference.
//
//   kind  finding                                   holds when
//   ----  ----------------------------------------  -----------------------
//   1..6  V1..V6: condition rows, composite rules,  the byte is not 0
//         count rules
//   7     V7: statement status                      possible or present (2+)
//   9,10  V9, V10: comparison and dynamics rows     the byte is not 0
//
// Kind 8 (phrases) and any other kind name no finding.
#pragma once

#include <cstdint>

#include "base/checked.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/tables/condition_evaluators.h"

namespace ecg::rule_rows {

// DynamicsBank of the single-ECG and of the dynamics bank.
inline constexpr uint8_t kSingleEcgBank = 0;
inline constexpr uint8_t kDynamicsBank = 1;

// TermNegated of a composite rule's term: above 0 inverts the term's value
// (the compiler writes kNegatedTerm), except kUnshownReadsFalse, which reads
// a term that shows nothing (a recording without the leads it needs) as not
// holding.
inline constexpr int32_t kNegatedTerm = 1;
inline constexpr int32_t kUnshownReadsFalse = 2;

// Statement status from which a statement counts as established.
inline constexpr uint8_t kEstablished = 2;

inline bool InDynamicsBank() { return CA().ecg.findings.DynamicsBank == kDynamicsBank; }

// Composite rule row n of the bank in force.
inline Usl5& CompositeRuleRow(long long n) {
    LoadedDecisionTables& t = CA().tables;
    return InDynamicsBank() ? t.DynamicsCompositeRules[n] : t.CompositeRules[n];
}

// Count rule row n of the bank in force.
inline Usl6& CountRuleRow(long long n) {
    LoadedDecisionTables& t = CA().tables;
    return InDynamicsBank() ? t.DynamicsCountRules[n] : t.CountRules[n];
}

// True for the kinds that name a stored finding (1..7, 9, 10).
inline bool NamesFinding(int32_t kind) { return (kind >= 1 && kind <= 7) || kind == 9 || kind == 10; }

// The stored finding of (kind, row) as a byte (the condition evaluators'
// reading: a row outside its table is a RangeError).
using ::ecg::StoredFinding;

}  // namespace ecg::rule_rows
