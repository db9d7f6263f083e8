// The records of the decision-table files, one type per record, with the
// fields the engine reads.
//
// In a file every record is packed little-endian without gaps (so fields sit
// at odd offsets); the types below hold the decoded fields, not the bytes.
// Arrays keep the files' origin of 1.  A reference from one row to another is
// a pair (kind, row number), the kinds numbered as in conclusion_records.h.
// Texts are held as UTF-8, converted from their length-prefixed Windows-1251
// fields.
//
//   record  bytes  file(s)                 content
//   ------  -----  ----------------------  ---------------------------------
//   Usl0     6000  "us0.dta", "ud0.dta"    rule order list of a bank
//   Usl1      140  "us1.dta"               coded-property conditions
//   Usl2      132  "us2.dta"               parameter-versus-threshold conditions
//   Usl3      140  "us3.dta"               two-parameter conditions
//   Usl4       44  "us4.dta"               inter-lead conditions
//   Usl5      265  "us5.dta", "ud5.dta"    composite rules of a bank
//   Usl6      225  "us6.dta", "ud6.dta"    count rules of a bank
//   Uslp     5251  "usp.dta"               statement order, per-entry statement lists
//   Usl7     1235  "us7.dta"               conclusion statements
//   Usl8      248  "us8.dta"               phrase rows
//   Usl9      140  "ud9.dta"               current-versus-earlier conditions
//   Usl10      82  "ud10.dta"              dynamics conditions over statements
//   Usl91     198  "ud91.dta"              increase and decrease lines
//   Usl92    4576  "ud92.dta"              change rows of the comparison
//   Sled     2532  "uss.tmp", "usd.tmp"    finding flags (conclusion_records.h)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/checked.h"
#include "records/conclusion_records.h"

namespace ecg {

// A lead list: lead numbers 1..12 (I, II, III, aVR, aVL, aVF, V1..V6),
// ending at the first entry below 1.
inline constexpr int kLeadListLength = 12;
using Ott = CheckedArray<int32_t, 1, kLeadListLength>;

inline constexpr int kRuleListEntries = 1500;   // entries of one rule order list
inline constexpr int kRuleTerms = 5;            // terms of a composite rule
inline constexpr int kCountRuleTerms = 16;      // terms of a count rule
inline constexpr int kStatementBranches = 8;    // branches that can establish a statement
inline constexpr int kBranchExceptions = 10;    // exception terms of one branch
inline constexpr int kStatementChecks = 15;     // statement-level check terms
inline constexpr int kStatementPhrases = 4;     // phrase rows written around a statement
inline constexpr int kPhrasePrerequisites = 3;  // prerequisites of one phrase
inline constexpr int kHeartWalls = 7;           // anterior .. posterior
inline constexpr int kStatementTableEntries = 55;  // entries of the per-statement lists of Uslp
inline constexpr int kRelatedStatements = 8;       // statements listed per Uslp entry
inline constexpr int kChangeRows = 52;             // change rows of Usl92
inline constexpr int kChangeSides = 2;             // 1 appeared or worsened, 2 disappeared
inline constexpr int kChangeSubConditions = 2;     // sub-conditions of one side of a change row
inline constexpr int kIncreaseDecreaseRows = 4;    // rows of "ud91.dta"
inline constexpr int kExplanationLines = 15;       // lines of "ust.dta" that are kept
// Characters an explanation line holds, those of a length-prefixed text; a
// longer line of "ust.dta" is cut there.
inline constexpr std::size_t kExplanationLineLength = 255;

// Bytes of one packed record in its file.
inline constexpr int kUsl0Bytes = 6000;
inline constexpr int kUsl1Bytes = 140;
inline constexpr int kUsl2Bytes = 132;
inline constexpr int kUsl3Bytes = 140;
inline constexpr int kUsl4Bytes = 44;
inline constexpr int kUsl5Bytes = 265;
inline constexpr int kUsl6Bytes = 225;
inline constexpr int kUsl7Bytes = 1235;
inline constexpr int kUsl8Bytes = 248;
inline constexpr int kUsl9Bytes = 140;
inline constexpr int kUsl10Bytes = 82;
inline constexpr int kUsl91Bytes = 198;
inline constexpr int kUsl92Bytes = 4576;
inline constexpr int kUslpBytes = 5251;
inline constexpr int kSledBytes = 2532;

// Capacities of the text fields (a length byte, then up to this many
// Windows-1251 bytes).
inline constexpr int kTexCapacity = 80;
inline constexpr int kTex10Capacity = 10;
inline constexpr int kTex40Capacity = 40;

// Rule order list.  0 ends the list, -k makes k the current kind (5 at the
// start), a positive entry is a row of the current kind.
struct Usl0 {
    CheckedArray<int32_t, 1, kRuleListEntries> Entries;
};

// Codes shared by the condition rows: Group below 15 tests the current ECG,
// 15 and above the earlier one; Mark is read by the explanations only;
// Relation 1 <, 2 <=, 3 >, 4 >=, 5 differs by at least; LeadMode 0 whole ECG,
// 1 inside a rule in the rule's lead, 2 first listed lead, 3..5 every listed
// lead, 6 and above at least MinLeads of the listed leads (composite rules
// also 9 and 10), except 11: more than half of the listed leads that the
// recording holds, and at least MinLeads of them.
inline constexpr int32_t kLeadModeMostRecorded = 11;

// Coded-property condition (kind 1).
struct Usl1 {
    int32_t Number = 0;
    int32_t Group = 0;
    int32_t Mark = 0;
    int32_t Property = 0;  // 1..15 a per-lead code, 16..49 whole-ECG code Property - 15
    CheckedArray<int32_t, 1, 4> Values;  // accepted values, ending at the first below 1
    int32_t Sense = 0;                   // 2: holds when no listed value matches
    int32_t LeadMode = 0;
    int32_t MinLeads = 0;
    Ott ShownLeads;
    Ott TestLeads;
};

// Parameter-versus-threshold condition (kind 2).
struct Usl2 {
    int32_t Number = 0;
    int32_t Group = 0;
    int32_t Mark = 0;
    int32_t Param = 0;  // measurement-record column 1..46
    int32_t Relation = 0;
    float Threshold = 0.0f;
    float Tolerance = 0.0f;  // added to the threshold before the comparison
    int32_t LeadMode = 0;
    int32_t MinLeads = 0;
    Ott ShownLeads;
    Ott TestLeads;
};

// Two-parameter condition (kind 3): two columns of one row combined by
// Operation (1 difference, 2 quotient form, 3 sum, 4 product form).
struct Usl3 {
    int32_t Number = 0;
    int32_t Group = 0;
    int32_t Mark = 0;
    CheckedArray<int32_t, 1, 2> Params;
    int32_t Operation = 0;
    int32_t Relation = 0;
    float Threshold = 0.0f;  // threshold (operations 1, 3) or coefficient (2, 4)
    float Tolerance = 0.0f;
    int32_t LeadMode = 0;
    int32_t MinLeads = 0;
    Ott ShownLeads;
    Ott TestLeads;
};

// Inter-lead condition (kind 4): a value of one lead row against a value of
// another, always of the current ECG.
struct Usl4 {
    int32_t Number = 0;
    int32_t Group = 0;
    int32_t Mark = 0;
    CheckedArray<int32_t, 1, 2> Params;
    int32_t Operation = 0;
    int32_t Relation = 0;
    float Threshold = 0.0f;
    float Tolerance = 0.0f;
    CheckedArray<int32_t, 1, 2> Leads;  // measurement-record rows 0..12
};

// Composite rule (kind 5), the same in both banks.
struct Usl5 {
    int32_t Number = 0;
    int32_t Group = 0;
    int32_t Mark = 0;
    CheckedArray<int32_t, 1, kRuleTerms> TermKinds;  // ending at the first kind below 1
    CheckedArray<int32_t, 1, kRuleTerms> TermRows;
    // Above 0: the term's value is inverted; 2 (rule_rows::kUnshownReadsFalse)
    // instead reads a term that shows nothing as not holding.
    CheckedArray<int32_t, 1, kRuleTerms> TermNegated;
    int32_t Combination = 0;  // 2 or 4 any term, 5 the first evaluated term, else every term
    int32_t LeadMode = 0;
    int32_t MinLeads = 0;
    Ott ShownLeads;
    Ott TestLeads;  // rewritten with the companion leads under lead mode 10
    std::string Comment;
    int32_t ExplanationLine = 0;  // 1..15: the "ust.dta" line the explanations print
};

// Count rule (kind 6), the same in both banks: holds when at least MinTrue
// of its terms hold.
struct Usl6 {
    int32_t Number = 0;
    int32_t MinTrue = 0;
    int32_t Mark = 0;
    std::string Comment;
    int32_t Wall = 0;  // 0 none, 1..10 a localisation the explanations print
    CheckedArray<int32_t, 1, kCountRuleTerms> TermKinds;  // below 1: an empty slot
    CheckedArray<int32_t, 1, kCountRuleTerms> TermRows;
};

// Conclusion statement (kind 7): up to eight branches, each with a wall and
// up to ten exception terms, and up to fifteen check terms.

// StatementKind of a statement of the comparison's own conclusion.
inline constexpr uint8_t kStatementKindDynamics = 2;

struct Usl7 {
    int32_t Number = 0;
    std::string Text;
    std::string Code;          // joined into the conclusion code list
    uint8_t Severity = 0;      // 1..7; 8 a statement of the closing group
    uint8_t StatementKind = 0; // 0 ordinary, 1 at most possible, 2 of the dynamics conclusion
    uint8_t WriteOption = 0;   // 1: the holding branches are explained after the text
    CheckedArray<uint8_t, 1, kStatementPhrases> Phrases;  // phrase rows 1..50, 0 none
    CheckedArray<int32_t, 1, kStatementChecks> CheckKinds;
    CheckedArray<int32_t, 1, kStatementChecks> CheckRows;
    CheckedArray<uint8_t, 1, kStatementChecks> CheckFlags;  // 0 excludes, else weakens
    CheckedArray<int32_t, 1, kStatementBranches> BranchKinds;
    CheckedArray<int32_t, 1, kStatementBranches> BranchRows;
    CheckedArray<uint8_t, 1, kStatementBranches> BranchFlags;  // not 0: only possible
    CheckedArray<int32_t, 1, kStatementBranches> BranchWalls;  // wall 1..7, 0 none
    CheckedArray<CheckedArray<int32_t, 1, kBranchExceptions>, 1, kStatementBranches> ExceptionKinds;
    CheckedArray<CheckedArray<int32_t, 1, kBranchExceptions>, 1, kStatementBranches> ExceptionRows;
    CheckedArray<CheckedArray<uint8_t, 1, kBranchExceptions>, 1, kStatementBranches> ExceptionFlags;
    CheckedArray<int32_t, 1, 2> DynamicsValues;  // change class without / with the class gate
    int32_t DynamicsValue3 = 0;                  // class gate kind
    int32_t DynamicsValue4 = 0;                  // class gate row
    int32_t DynamicsValue5 = 0;                  // class gate negation
    int32_t AdviceValue1 = 0;
    int32_t TableIndex = 0;    // entry 1..55 of Uslp listing related statements, 0 none
    int32_t AdviceValue2 = 0;  // a second Uslp entry, 0 none
    int32_t TwoDigitCode = 0;  // 1..30, 0 none
};

// Phrase row (kind 8): two phrases, each with three prerequisites.
struct Usl8 {
    int32_t Number = 0;
    int32_t Spacing = 0;     // 1 after the statement's text, 2 before it
    int32_t PhraseBank = 0;  // 0 single-ECG conclusion, 1 comparison
    CheckedArray<std::string, 1, kPhrasesPerRow> Texts;
    CheckedArray<CheckedArray<int32_t, 1, kPhrasePrerequisites>, 1, kPhrasesPerRow> PrereqKinds;
    CheckedArray<CheckedArray<int32_t, 1, kPhrasePrerequisites>, 1, kPhrasesPerRow> PrereqRows;
    // 0 the prerequisite must hold, 1 it must not, other values not tested.
    CheckedArray<CheckedArray<int32_t, 1, kPhrasePrerequisites>, 1, kPhrasesPerRow> PrereqStates;
};

// Current-versus-earlier condition (kind 9).
struct Usl9 {
    int32_t Number = 0;
    int32_t Group = 0;  // rows above 0 are evaluated by the comparison
    int32_t Mark = 0;
    int32_t Param = 0;
    int32_t PreviousParam = 0;  // 0: the same column as Param
    int32_t Operation = 0;
    int32_t Relation = 0;
    float Threshold = 0.0f;
    float Tolerance = 0.0f;
    int32_t LeadMode = 0;
    int32_t MinLeads = 0;
    Ott ShownLeads;
    Ott TestLeads;
};

// Dynamics condition over statements (kind 10).
struct Usl10 {
    int32_t Number = 0;
    int32_t Mark = 0;
    CheckedArray<int32_t, 1, 10> StatementNumbers;  // only the first five are evaluated
    uint8_t UseCurrent = 0;  // 0 the earlier ECG's statement results, else the current ones
    uint8_t UseStatus = 0;   // not 0: a statement counts only when localised in one of the Walls
    int32_t CombineMode = 0;
    CheckedArray<int32_t, 1, kHeartWalls> Walls;
};

// Increase and decrease line of the comparison.
struct Usl91 {
    int32_t Number = 0;
    std::string Text;
    CheckedArray<int32_t, 1, 4> StatementList;
    CheckedArray<int32_t, 1, 2> GateKinds;  // [1] increase test, [2] decrease test
    CheckedArray<int32_t, 1, 2> GateRows;
};

// The change rows of the comparison, r = 1..52, side a = 1..2.
struct Usl92 {
    template <typename T>
    using PerRow = CheckedArray<T, 1, kChangeRows>;
    template <typename T>
    using PerSubCondition =
        PerRow<CheckedArray<CheckedArray<T, 1, kChangeSubConditions>, 1, kChangeSides>>;

    PerRow<int32_t> RowStatement;  // below 1: the row is not used
    PerRow<int32_t> GateNegation;
    PerRow<int32_t> GateKind;
    PerRow<int32_t> GateRow;
    // [r][a][0] the class when no sub-condition matched, [r][a][k] that of sub-condition k.
    PerRow<CheckedArray<CheckedArray<int32_t, 0, kChangeSubConditions>, 1, kChangeSides>> RowClass;
    PerSubCondition<int32_t> SubKind;
    PerSubCondition<int32_t> SubRow;
    PerSubCondition<int32_t> SubNegation;
};

// Statement order and the per-entry statement lists.
struct Uslp {
    CheckedArray<int32_t, 1, kStatementCount> StatementOrder;  // 0 or less ends a walk
    CheckedArray<CheckedArray<int32_t, 1, kRelatedStatements>, 1, kStatementTableEntries> TableRows;
};

}  // namespace ecg
