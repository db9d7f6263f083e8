// The conclusion of one ECG: the decision tables evaluated against its
// measurements, the statements selected and written into conclusion
// channel 0 with their markers, the comparison with the earlier ECG, the
// closing lines, the level, the ten result codes and the code list.
//
// Steps of InferConclusion:
//   clearing          the finding flags, the selection switches, the
//                     severity, the result codes, the ledger, the code list
//   refusals          verification: nothing; tables not in force: the
//                     refusal with its reason; the ECG's own paced rhythm:
//                     nothing evaluated, the reported ECG refused with its
//                     reason and, against an earlier ECG, only the
//                     comparison's paced rate check (a comparison only when
//                     it reports a rate change)
//   evaluation        the single conditions of groups 1..14, the rule list,
//                     the phrases, the fixed statement rules, the statement
//                     results kept for the comparison
//   selection         the main statements in output order, the reciprocal
//                     line, the section of statements to exclude, the norm
//                     (never for a recording of fewer than twelve leads)
//   comparison        CompareWithPreviousEcg for the current ECG of a pair
//   closing lines     Cito, the end of the main conclusion, the closing
//                     group, the level and the referral line (a recording
//                     of fewer than twelve leads with nothing of class 2 or
//                     more: level 8, another recording advised)
//   overflow          a rule nesting past the rule stack anywhere in these
//                     steps ends them: channel 0 goes back to its state
//                     before the inference, the findings are cleared, and
//                     the reported ECG gets the overflow line and the
//                     refusal (one log line); the earlier ECG of a pair is
//                     then not compared with (RuleStack::StackOverflowed)
#pragma once

#include "base/text_encoding.h"
#include "records/conclusion_records.h"

namespace ecg {

// The diagnosis stage of the ECG just analysed (DynamicsMode 1 the earlier
// ECG of a comparison: evaluation only; 0 or 2 the reported ECG).
void InferConclusion();

// Whether the answer of the reported ECG names the earlier ECG of its pair
// (its number and date, its RR text).  An answer that reports a comparison
// names the ECG it was compared with, so a paced ECG whose rate change is
// reported names it although its own conclusion is refused.  Any other
// refused reported ECG (its analysis, or its conclusion: tables not in
// force, rules nesting past the rule stack, its own paced rhythm with no
// rate change reported) names none.
bool AnswerNamesEarlierEcg();

// Whether statement results read the recording as one that holds no ECG:
// the statement of an unreadable recording established at the closing
// class of the loaded set (of another class that number is a QRS finding).
// In a list such an ECG counts as refused: it is never the earlier ECG of a
// comparison, and reported it is compared with nothing.
bool ResultsReadNoEcg(const din_& results);

// The conclusion code list: the comment field of the patient record of the
// ECG being interpreted, at most 100 Windows-1251 bytes.
Cp1251Field ConclusionCodeListField();

}  // namespace ecg
