// The statements of the conclusion: writing them into conclusion channel 0
// as marked blocks with their phrases, walls, rates and explanations.
//
// Steps:
//   writer         WriteStatement, WritePhrases, CollectLeads: a statement's
//                  marked block ("1", its line, "0", its explanations), the
//                  phrases around its text, the walls it is localised to,
//                  the rates it names, and the leads in which the conditions
//                  that made it true held
//   explanations   ExplainCondition, ExplainRule: the conditions and rules
//                  that established a statement, in words, clearing the
//                  flags they explain (condition_explanations,
//                  rule_explanations; the printers of each condition kind and
//                  their shared parts in explanation_printers.h)
//   listings       ListStatementRecord, ListPhraseRecord,
//                  ListRecommendationRecord, ListDynamicsItems: whole table
//                  records in the listing format of the same printers
//
// The selection of the statements and the closing lines of the conclusion
// sit above this folder, in conclusion/inference.h, because they also run
// the comparison with the earlier ECG.
#pragma once

#include <cstdint>

#include "base/checked.h"

namespace ecg {

// One mark per lead 1..12 (I, II, III, aVR, aVL, aVF, V1..V6): 1 marked.
using LeadMarks = CheckedArray<uint8_t, 1, 12>;

// Writes the statement at StatementPtr as one block into channel 0: the line
// "1", the statement line ("-" unless the closing marks are written, the
// phrases before, the text, the walls, the phrases after, the measured
// rates), the line "0" and, for a statement of WriteOption 1, the
// explanation of each holding branch whose leads were not explained yet.
// Statement 103 in the pre-infarct-zone case ends after its line, without
// "0".  May clear wall 3 of the statement's localisation and the pending
// T-wave phrase.
void WriteStatement();

// Appends to the open line of channel 0 the phrases of the phrase row at
// PhraseRecordPtr whose phrase flags are set, with a blank after the
// statement's text (Spacing 1) or before it (Spacing 2).
void WritePhrases();

// Marks in `marks` every lead in which condition (kind, row) held: the kept
// leads of a condition row (kinds 1..3), of a composite rule and of every
// term it follows (kind 5, the bank in force), the terms of a count rule
// (kind 6).  A term naming a row outside its table, or nested deeper than
// the rule stack, is skipped with an error line in channel 0.
void CollectLeads(LeadMarks& marks, int kind, int row);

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
