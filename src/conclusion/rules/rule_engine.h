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

namespace ecg {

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
