// The rule engine: composite and count rules over the condition findings,
// the walk of a bank's rule list, and the fixed rules that merge and adjust
// statements afterwards.  Every step works on the conclusion area and keeps
// its results in it.
//
// Steps:
//   composite rules    EvalRule: up to five terms of any kind combined by
//                      all, any or the first evaluated, with negation and
//                      nested rules on the rule stack
//   count rules        EvalCountRule: at least MinTrue of sixteen stored
//                      findings
//   lead quantifiers   EvalInLeads: a row over the whole ECG, one lead, every
//                      listed lead or a share of them, keeping the leads in
//                      which it held
//   rule-list walk     RunRuleList: the order list of the bank in force,
//                      composite rules, count rules and statements (branches,
//                      exceptions, check terms, walls, status 0..5)
//   merging            AbsorbStatement, SubtractLocalisation: one statement
//                      taken into another with its walls, walls removed that
//                      another statement claims, through the transfer ledger
//   statement rules    ApplyStatementRules: the fixed rules that merge,
//                      weaken and remove statements and their walls
#pragma once

#include <cstdint>

#include "conclusion/tables/table_records.h"

namespace ecg {

// ---------------------------------------------------------------------------
// Composite rules, count rules and lead quantifiers.  They decide the row
// that the current-row reference of its table designates (conclusion_area.h,
// CurrentConditionRows; composite and count rules in the bank that
// DynamicsBank selects) and write one result byte, 0 false and not 0 true.
// A lead argument is 0 for the whole ECG and 1..12 for the leads.

// The line a composite rule writes to conclusion channel 0 when a nested rule
// would go deeper than the rule stack: that rule is left with the value it
// has, the outer rules go on without nesting any rule, and the ECG's
// evaluation ends there (RuleStack::StackOverflowed).  Written once per ECG.
inline constexpr const char* kRuleStackOverflowLine = "     ***** зацикливание STEKa ";

// The current composite rule in `lead`.  Start term 0 evaluates the terms in
// order; a start term 1..5 evaluates that term alone (only when the rule has
// a first term).  The rule holds when every term holds, when any term holds
// (Combination 2 or 4, recording the first true term in FirstTrueTerm), or
// as its first evaluated term (Combination 5); an empty rule holds unless it
// asks for any term.  A term of kind 5 nests another rule on the rule stack.
void EvalRule(uint8_t& result, int16_t lead, int16_t startTerm);

// The current count rule: holds when at least MinTrue of its terms' stored
// findings hold.
void EvalCountRule(uint8_t& result);

// The row that the current-row reference of `kind` designates (kinds 1, 2,
// 3, 9 the condition rows, 5 the composite rule; any other kind evaluates
// nothing) under the lead quantifier `leadMode`: below 2 the whole ECG, 2 the
// first listed lead, 3..5 every listed lead, 6 and above at least `minimum`
// of the listed leads, 11 more than half of the listed leads the recording
// holds and at least `minimum`; the result of these two is the number of
// leads in which the row held.  Keeps up to three of those leads in
// ConditionLeads and their number in ConditionLeadCount.
void EvalInLeads(uint8_t& result, int kind, int16_t leadMode, int16_t minimum, Ott leads);

// ---------------------------------------------------------------------------
// The rule-list walk of the bank in force: composite rules, count rules and
// statements in list order, into the finding flags, the statement walls and
// the holding branches.  The finding flags, walls and branch flags must have
// been cleared for the ECG and the single conditions evaluated before.  The
// walk stops once the rule stack has overflowed in this ECG.
void RunRuleList();

// ---------------------------------------------------------------------------
// Merging.  Both work on the statuses, walls and branch flags of the ECG
// being concluded; statement codes 1..127.

// Statement b takes in statement a.  b's status becomes v (even when that
// lowers it), or for v = 0 a's status when that is higher; a becomes absent
// (1).  Every wall involved in a and not in b (0 or taken away, 2) moves to b
// and is marked taken away in a; the branches of a that established it are
// recorded in b's ledger entry, so the writer can still list their leads.
// With the ledger full (30 entries) only the status moves.
void AbsorbStatement(int16_t a, int16_t b, uint8_t v);

// Statement b loses the walls that statement a involves (they become 2 in b);
// b becomes absent when it keeps no involved wall, and its ledger entry
// forgets the walls it no longer involves.
void SubtractLocalisation(int16_t a, int16_t b);

// ---------------------------------------------------------------------------
// Statement rules.  The fixed sequence that reconciles the statements after
// the rule-list walk: merges statements that share walls, takes reciprocal
// changes away from the statements opposite an infarction, drops statements
// in favour of stronger ones and sets a few directly.  Also writes the
// switches of StatementRuleFlags, the severity 7 for a heart rate of 35 or
// less, and clears the axis class of the measurement record when an
// infarction statement involves the inferior wall (or anterior walls under
// their conditions).
void ApplyStatementRules();

}  // namespace ecg
