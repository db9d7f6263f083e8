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
//                  flags they explain
#pragma once

namespace ecg {

// Clears the finding flags; selects no statement.
void InferConclusion();

}  // namespace ecg
