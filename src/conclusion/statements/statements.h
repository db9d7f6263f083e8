// The statements of the conclusion: choosing and writing them into
// conclusion channel 0 with their explanations.
//
// Steps:
//   inference      InferConclusion: clear, decide the single conditions, walk
//                  the rule list, decide the phrases, apply the statement
//                  rules, select and write the statements, compare with the
//                  earlier ECG, write the closing lines, set the conclusion
//                  result and the code list
//   writer         WriteStatement, WritePhrases, CollectLeads: a statement's
//                  marked block with its phrases, walls, rates and leads
//   explanations   ExplainCondition, ExplainRule: the conditions and rules
//                  that established a statement, in words, clearing the
//                  flags they explain (condition_explanations,
//                  rule_explanations; the printers of each condition kind and
//                  their shared parts in explanation_printers.h)
//   listings       ListStatementRecord, ListPhraseRecord,
//                  ListRecommendationRecord, ListDynamicsItems: whole table
//                  records in the listing format of the same printers
#pragma once

#include <cstdint>

namespace ecg {

// Clears the finding flags; selects no statement.
void InferConclusion();

// Explains the condition or rule (kind, row) that established a statement,
// as lines of conclusion channel 0: kinds 1, 2, 3, 4 and 9 by the printer of
// their kind, composite (5) and count (6) rules of the bank in force by
// ExplainRule; other kinds write nothing.  A row outside its table's
// capacity is a RangeError.  In the explanation format a row is explained
// only while its finding flag is set, and the flag is cleared.
void ExplainCondition(int16_t kind, int16_t row);

// Explains the current composite rule (kind 5, CompositeRulePtr) or count
// rule (kind 6, CountRulePtr) by the terms that made it true, recursively on
// the rule stack.  Any other kind writes an error line.
void ExplainRule(int kind);

// The listing format of whole records, each the current record of its
// table: the statement (StatementPtr) with its phrases, exceptions and
// branches; a phrase row (PhraseRecordPtr); an increase and decrease row
// of the comparison (Ud91RecordPtr); the change rows of the comparison.
void ListStatementRecord();
void ListPhraseRecord();
void ListRecommendationRecord();
void ListDynamicsItems();

}  // namespace ecg
