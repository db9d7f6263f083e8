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
