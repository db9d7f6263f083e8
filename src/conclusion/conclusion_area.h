// The process-wide state of the conclusion: the decision tables, the
// findings of the ECG being concluded and the values carried from one ECG to
// the next.
//
// It is kept in three parts so that a reset can never reach the wrong one:
// `tables` lives from one standards initialisation to the next (the loader
// fills it, nothing else clears it); `carried` holds what passes from one ECG
// to the next on purpose (the comparison mode, the earlier ECG's statement
// results, the series counts and position); `ecg` is the state of one ECG,
// brought back to its state at library load by ResetConclusionForEcg at the
// start of every ECG's interpretation.
//
// Index origins: rows, statements, walls, branches and lead slots count from
// 1, as the tables number them; a lead argument counts from 0 (0 the whole
// ECG, 1..12 the leads).
#pragma once

#include <cstdint>
#include <string>

#include "base/checked.h"
#include "conclusion/tables/table_records.h"
#include "records/conclusion_records.h"

namespace ecg {

// Row counters of the loaded tables, indexed by condition kind.
inline constexpr int kTableCountSlots = 11;  // kinds 1..10, and 11 for "ud91.dta"
inline constexpr int kUd91CountSlot = 11;
// Leads a row keeps of those in which it held.
inline constexpr int kRowLeadSlots = 3;
// Nesting depth of composite rules: one level per rule interrupted by a
// nested one; a deeper rule is refused with the stack-overflow line.
inline constexpr int kRuleStackLevels = 16;
// Entries of the transfer ledger; an absorption that needs a 31st leaves
// the walls where they are.
inline constexpr int kLedgerEntries = 30;
// Statement categories whose highest severity is kept.
inline constexpr int kStatementCategories = 16;

// Up to three leads of one row: 0 = an empty slot.
using RowLeads = CheckedArray<uint8_t, 1, kRowLeadSlots>;

// ---------------------------------------------------------------------------
// The decision tables as loaded from the "us" folder, each table indexed by
// row number, and their row counts.  Filled by LoadDecisionTables at the
// standards initialisation (once per list request, whose later
// initialisations and every analysis put back what the conclusion wrote
// into them: conclusion/tables/loaded_set.h); read by the condition
// evaluators, the rules, the statement writer, the inference, the comparison
// and the recommendations.
// Never reset per ECG.  Each table (and each single-record target) is
// zeroed before its file is read, so a shorter file or a partial last row
// leaves nothing of an earlier load behind; a file the loading never reached
// keeps what the earlier load left.  The composite rules of lead mode 10 keep
// the companion leads written into their TestLeads until the next load or
// put-back.
struct LoadedDecisionTables {
    Usl0 RuleList;         // "us0.dta", single-ECG bank
    Usl0 DynamicsRuleList; // "ud0.dta", dynamics bank
    CheckedArray<Usl1, 1, kCodeConditionRows> CodeConditions;
    CheckedArray<Usl2, 1, kThresholdConditionRows> ThresholdConditions;
    CheckedArray<Usl3, 1, kArithmeticConditionRows> ArithmeticConditions;
    CheckedArray<Usl4, 1, kInterLeadConditionRows> InterLeadConditions;
    CheckedArray<Usl5, 1, kCompositeRuleRows> CompositeRules;
    CheckedArray<Usl5, 1, kCompositeRuleRows> DynamicsCompositeRules;
    CheckedArray<Usl6, 1, kCountRuleRows> CountRules;
    CheckedArray<Usl6, 1, kCountRuleRows> DynamicsCountRules;
    CheckedArray<Usl7, 1, kStatementCount> Statements;  // one table for both banks
    CheckedArray<Usl8, 1, kPhraseRows> PhraseRecords;
    CheckedArray<Usl9, 1, kComparisonConditionRows> ComparisonConditions;
    CheckedArray<Usl10, 1, kDynamicsConditionRows> DynamicsConditions;
    CheckedArray<Usl91, 1, kIncreaseDecreaseRows> Ud91Records;
    Usl92 Ud92Record;
    Uslp StatementTables;
    CheckedArray<std::string, 1, kExplanationLines> ExplanationLines;  // lines of "ust.dta"

    // Rows loaded per table: [kind] for kinds 1..10, [11] for "ud91.dta".
    CheckedArray<int16_t, 1, kTableCountSlots> TableRowCounts;
    // Rows of the dynamics bank's composite (5) and count (6) rules.
    CheckedArray<int16_t, 5, 6> DynamicsBankRowCounts;
    // Record counts of the two order lists (1 for a complete file).
    int16_t RuleListLength = 0;
    int16_t CurrentRuleListLength = 0;
    // The order list in force: kSingleEcgRuleList designates RuleList,
    // kDynamicsRuleList DynamicsRuleList.  Set by the loader; the rule-list
    // walk sets it again from DynamicsBank before every walk.
    uint8_t RuleListPtr = 0;

    // 1 when the tables are in force: the last loading ran to its end and found a statement with a text in "us7.dta",
    // an entry in the order list of "us0.dta" and a statement in the order of
    // "usp.dta", every table file of whole records and as its manifest lists
    // it, and every reference within its table.  0 from the start of every
    // loading until then, and after a loading that stopped at a file or found
    // the set lacking or damaged (the loader logs the "ERROR loadus " line
    // naming why).  With 0 the inference evaluates nothing and refuses the
    // conclusion.
    uint8_t TablesInForce = 0;
};

inline constexpr uint8_t kSingleEcgRuleList = 0;
inline constexpr uint8_t kDynamicsRuleList = 1;

// ---------------------------------------------------------------------------
// The finding of every table row for the ECG being concluded.  Written by
// the condition evaluators, the rule-list walk, the statement rules and the
// merging; cleared by ClearFindingFlags (and, for the dynamics bank's part,
// by the clearing before the comparison); read by the rules, the statement
// writer, the explanations, the comparison, the code lists and the XML
// finding items.
struct FindingState {
    Sled FindingFlags;
    // 0: the single-ECG bank of composite and count rules and rule list is in
    // force, 1: the dynamics bank.  Set by the two clearing operations.
    uint8_t DynamicsBank = 0;
    // Leads in which a row held, per row of the tables that keep them.
    CheckedArray<RowLeads, 1, kCodeConditionRows> CodeConditionLeads;
    CheckedArray<RowLeads, 1, kThresholdConditionRows> ThresholdConditionLeads;
    CheckedArray<RowLeads, 1, kArithmeticConditionRows> ArithmeticConditionLeads;
    CheckedArray<RowLeads, 1, kCompositeRuleRows> CompositeRuleLeads;
    CheckedArray<RowLeads, 1, kComparisonConditionRows> ComparisonConditionLeads;
    // Per rule that holds when any term holds: the index 1..5 of its first
    // true term.
    CheckedArray<int16_t, 1, kCompositeRuleRows> FirstTrueTerm;
    // Walls 1..7 localised in the current ECG by a wall statement, 1 =
    // localised: filled by the comparison before its rule-list walk, read by
    // that walk for statement 74; cleared by ClearFindingFlags so that a
    // single-ECG walk never reads a comparison's walls.
    CheckedArray<uint8_t, 1, kHeartWalls> DynamicsWallGate;
    // The composite (V5) and count (V6) rule results and the phrase flags of
    // the single-ECG walk, kept aside by ClearDynamicsFindingFlags when it
    // switches from the single-ECG bank to the dynamics bank
    // (SingleEcgRulesKept 1), so that the code lists and the finding items of
    // the answer still report the ECG's own rules and phrases after a
    // comparison.  ClearFindingFlags forgets them.
    uint8_t SingleEcgRulesKept = 0;
    CheckedArray<uint8_t, 1, kCompositeRuleRows> SingleEcgV5;
    CheckedArray<uint8_t, 1, kCountRuleRows> SingleEcgV6;
    decltype(Sled::PhraseFlags) SingleEcgPhraseFlags;
    // Work space of ReportedFindingFlags.
    Sled ReportedFlags;
    // Per finding of kinds 1..7, 1 where a recording of the limb leads and
    // some chest leads shows neither that it holds nor that it does not: it
    // rests on a lead the recording lacks (shown_leads.h).  Written by the
    // single-ECG walk beside FindingFlags, cleared with them.
    Sled NotShown;
};

// Walls and branches of every statement, by statement code.  Written by the
// rule-list walk, the statement rules and the merging; cleared with the
// finding flags; read by the statement writer, the explanations, the
// comparison and the series statistics.
struct StatementState {
    // [statement][wall]: 0 not involved, 1 involved, 2 taken from the
    // statement (or a holding branch's candidate wall during its walk), 3
    // possibly involved (only while the statement is evaluated).
    CheckedArray<CheckedArray<uint8_t, 1, kHeartWalls>, 1, kStatementCount> StatementLocalisation;
    // [statement][branch]: 0 does not hold or cancelled, 1 holds, 3 holds as
    // possible.
    CheckedArray<CheckedArray<uint8_t, 1, kStatementBranches>, 1, kStatementCount> StatementLeadListFlags;
};

// The nesting of composite rules and the leads of the last lead-quantified
// evaluation.  The rule-list walk and the inference set the depth to 0; a
// complete evaluation returns with the depth it started from.  Read and
// written only by the rules and the explanations.
struct RuleStack {
    uint8_t RuleStackDepth = 0;  // 0..16
    // 1 once a nested rule would have gone deeper than the stack in this
    // ECG (the overflow line is written then, once): no rule nests another
    // any more, the rule-list walk stops and the inference refuses the
    // ECG's conclusion.  Cleared with the ECG's selection.
    uint8_t StackOverflowed = 0;
    // Per level: the term index and the Number of the interrupted rule.
    CheckedArray<int16_t, 1, kRuleStackLevels> RuleStackTerm;
    CheckedArray<int16_t, 1, kRuleStackLevels> RuleStackRule;
    // Leads kept by the last lead quantifier (entries above the count keep
    // older values); the callers copy them into the row's lead slots.
    RowLeads ConditionLeads;
    uint8_t ConditionLeadCount = 0;  // 0..3
    // 1 when the last decision of a row, rule or lead quantifier rests on a
    // lead the recording lacks (shown_leads.h): its result shows nothing.
    uint8_t DecisionNotShown = 0;
};

// Per absorbing statement and wall, the branch of an absorbed statement
// that established the wall, so the statement writer can still list its
// leads.  Emptied by the inference before it evaluates anything; entries are
// added, handed on and filled by the merging, never removed during the ECG.
struct TransferLedger {
    uint8_t LedgerCount = 0;  // entries in use, 0..30
    CheckedArray<uint8_t, 1, kLedgerEntries> LedgerStatements;  // owning statement code
    // [entry][wall]: term kind (0 none) and row number of the branch.
    CheckedArray<CheckedArray<int16_t, 1, kHeartWalls>, 1, kLedgerEntries> LedgerKinds;
    CheckedArray<CheckedArray<int16_t, 1, kHeartWalls>, 1, kLedgerEntries> LedgerIndexes;
};

// The switches and counts of the fixed statement rules (ApplyStatementRules)
// for the ECG being concluded; statements are named by their codes.  The
// rules set them afresh for every ECG except FocalChangesCase,
// PreInfarctZoneCase and Statement88Case, which the inference clears before
// the rules run.  Read by the rules themselves; ReciprocalFound also by the
// statement selection, which clears it when it writes the reciprocal line;
// FocalChangesCase, PreInfarctZoneCase and TWavePhrasePending by the
// statement writer, which clears TWavePhrasePending when it uses it.
struct StatementRuleFlags {
    // Reciprocal changes were found and taken from their statements.
    uint8_t ReciprocalFound = 0;
    // The statements point to an infarction (read by the rules on 14, 11,
    // 100 and 88).
    uint8_t InfarctionContext = 0;
    // Opposite walls of the infarction statements: 1 the changes may be
    // reciprocal (anterior: walls 1, 3, 6; inferior: wall 2), 2 they were
    // taken away as reciprocal.
    uint8_t AnteriorReciprocal = 0;
    uint8_t InferiorReciprocal = 0;
    // 27, 13 or 98 share wall 1, 3 or 6 (anterior), or wall 2 (inferior),
    // with 19 or 57.
    uint8_t AnteriorOverlap = 0;
    uint8_t InferiorOverlap = 0;
    // Walls next to the involved walls of the infarction group, 1 = marked.
    CheckedArray<uint8_t, 1, kHeartWalls> PeriInfarctWalls;
    // 2: statement 98 shares a wall with 57, 19 or 3 and is written as focal
    // changes.
    uint8_t FocalChangesCase = 0;
    // 1: statement 103 was made from peri-infarct walls of 19, 57 or 3 and is
    // written as the pre-infarct zone.
    uint8_t PreInfarctZoneCase = 0;
    // 1: 14, 98, 11 or 100 took in 19 or 57; the writer adds the T-wave
    // phrase to the next of them.
    uint8_t TWavePhrasePending = 0;
    // 1: statement 88 is confirmed.
    uint8_t Statement88Case = 0;
    // Walls 0..7 involved in any of 19, 57, 27, 13, 53, 122, 98, 100, 14,
    // counted before the statements are merged.
    uint8_t InfarctWallCount = 0;
};

// The conclusion of the ECG.  Written by the inference (and the severity by
// the statement rules); the request side copies it into the patient object,
// the snapshots and the earlier ECG's statement results; read by the answer
// documents.
struct ConclusionResult {
    Zaklu CoreConclusion;  // level and the codes of the first ten statements
    // Highest severity class 1..7 of the written statements: the inference
    // starts it at 1 and raises it, the statement rules set 7 for a heart
    // rate of 35 or less.
    uint8_t ConclusionSeverity = 0;
    // Highest severity class per statement category.
    CheckedArray<uint8_t, 1, kStatementCategories> CategorySeverity;
    din_ CurrentStatementResults;
    // Code 0..7 of the recommendation of the comparison with the earlier
    // ECG: 0 until a comparison sets it, so an ECG that is refused, paced,
    // verified or compared with nothing reports none.
    uint8_t DynamicsRecommendationCode = 0;
    // 1 once the ECG was compared with the earlier ECG of the pair: only
    // then does the dynamics code carry a recommendation.
    uint8_t ComparisonRan = 0;
    // 1 when the inference refused the conclusion of the reported ECG: its
    // tables not in force, its rules nesting past the rule stack, or its own
    // paced rhythm.
    uint8_t ConclusionRefused = 0;
};

// The statement selection of the inference and the switches it hands to the
// statement writer.  Cleared by the inference before it selects anything;
// read by the selection itself, the closing lines and the writer.
struct StatementSelection {
    // A statement of severity class 2 or more was written.
    uint8_t AbnormalStatementWritten = 0;
    // A statement with status 2, 3 or 7 exists: the section of statements
    // to exclude follows the main ones.
    uint8_t PossibleStatementsSeen = 0;
    // A statement of the closing group (class 8) was met in the main pass.
    uint8_t Class8StatementSeen = 0;
    // Statements counted for the ten result codes (also beyond ten).
    int16_t WrittenStatementCount = 0;
    // The closing "3" and "9" lines are written: later statement lines lose
    // their leading "-".
    uint8_t FinalMarksWritten = 0;
};

// The row each condition evaluator decides: the caller sets the reference
// of a table before it calls that table's evaluator, which reads its row from
// it and never changes it (the composite rules set it for each term).  Row
// numbers count from 1; 0 designates no row and is refused by the evaluator.
struct CurrentConditionRows {
    int16_t CodeConditionPtr = 0;        // row of CodeConditions (kind 1)
    int16_t ThresholdConditionPtr = 0;   // row of ThresholdConditions (kind 2)
    int16_t ArithmeticConditionPtr = 0;  // row of ArithmeticConditions (kind 3)
    int16_t InterLeadConditionPtr = 0;   // row of InterLeadConditions (kind 4)
    int16_t ComparisonConditionPtr = 0;  // row of ComparisonConditions (kind 9)
    int16_t PhraseRecordPtr = 0;         // row of PhraseRecords (kind 8)
    // The rows the rule engine works on, in the tables of the bank in force
    // (FindingState::DynamicsBank): the composite rule being decided (also
    // the rule a nested term has switched to), the count rule, and the
    // statement of the rule-list walk.
    int16_t CompositeRulePtr = 0;        // row of CompositeRules or DynamicsCompositeRules (kind 5)
    int16_t CountRulePtr = 0;            // row of CountRules or DynamicsCountRules (kind 6)
    int16_t StatementPtr = 0;            // row of Statements (kind 7)
    int16_t DynamicsConditionPtr = 0;    // row of DynamicsConditions (kind 10)
    int16_t Ud91RecordPtr = 0;           // row of Ud91Records (increase and decrease lines)
};

// Lead marks of the statements: [statement][lead], 1 where an explanation
// named the lead as one in which a condition of the statement held.  Lead 0
// (the whole ECG) is never marked.  Element 13 stands for lead 6 recorded
// under lead-system code 6 in the lead-presence vectors: no explanation marks
// it, but the comparison counts the marks over 1..13 against those vectors,
// so it exists and stays 0.
inline constexpr int kMarkedLeadSlots = 13;
using StatementLeadMarkTable = CheckedArray<CheckedArray<uint8_t, 0, kMarkedLeadSlots>, 1, kStatementCount>;

// The explanations of the written statements.  ExplanationMode is set to 1
// by the inference for every interpretation and read by every printer; the
// printers write RuleLeads and LeadCheckResult while they explain a
// composite rule, and mark the leads they name in StatementLeadMarks while
// the current ECG of a comparison is concluded (DynamicsMode 2); the
// comparison reads the marks of statement 7.
struct ExplanationState {
    // 1 the explanation format (the holding conditions in words, each
    // explained once), 0 the listing format of whole table rows.
    uint8_t ExplanationMode = 1;
    // Listing format: rows marked "not to be printed" (Mark 2) are named
    // only.  Nothing sets it; the tables are always listed in full.
    uint8_t DoNotPrintSwitch = 0;
    // Kept leads of the composite rule whose terms are being explained: the
    // leads in which a rule term of lead mode 1 is checked again.
    RowLeads RuleLeads;
    uint8_t LeadCheckResult = 0;  // result of one such single-lead check
    StatementLeadMarkTable StatementLeadMarks;
};

// The comparison with the earlier ECG: its result record and its working
// values.  Set afresh by CompareWithPreviousEcg at its start (the visibility
// values when it evaluates the tables); DynamicsResult stays until the next
// comparison or the next ECG, so the series step can copy it into the
// snapshot; read by the comparison's passes, the series step, the
// recommendations and the answer's dynamic decisions.
struct ComparisonState {
    din_rez DynamicsResult;
    // Highest class of the worsening changes written, and 1 when an
    // improving change was found; r_din ends as the larger of the two.
    uint8_t WorstChangeClass = 0;
    uint8_t ImprovementSeen = 0;
    // Leads 1..12 analysed in the current ECG; element 13 stands for lead 6
    // under lead-system code 6 (element 6 then stays 0).
    CheckedArray<uint8_t, 1, 13> CurrentLeadPresent;
    // 1 when both ECGs have the same lead count and the same presence vector.
    uint8_t SameLeadSet = 0;
    // Heart walls 1..7 that both ECGs show, 1 = comparable.
    CheckedArray<uint8_t, 1, kHeartWalls> WallVisible;
};

// Everything of the conclusion that belongs to one ECG.
struct EcgConclusionState {
    CurrentConditionRows current;
    FindingState findings;
    StatementState statements;
    RuleStack rules;
    TransferLedger ledger;
    StatementRuleFlags statementRules;
    StatementSelection selection;
    ConclusionResult result;
    ExplanationState explanation;
    ComparisonState comparison;
};

// ---------------------------------------------------------------------------
// The base ECG of a series item and the two comparisons of the item.  The
// series step sets the current ECG's lead count and lead system before the
// item is analysed and keeps the two comparison records; the base ECG
// selection sets the rest afresh for every item, except CandidateConsulting,
// which changes only when a candidate's consultation mark is read.  Read by
// the series statistics, the recommendations and the next item's step.
struct SeriesReferenceState {
    // The current ECG's leads: the first CurrentEcgLeadCount slots of the
    // layout's LeadOrder, and its lead-system code (6: lead 6 counts as the
    // extra element 13 of a lead-presence vector).
    int16_t CurrentEcgLeadCount = 0;
    uint8_t CurrentLeadSystem = 0;
    // Index (from 0) of the chosen base item, 0..n-1 for item n.
    int16_t BaseEcgIndex = 0;
    // Lead layout of the candidate being examined, from its snapshot.
    uint8_t CandidateLeadCount = 0;
    CheckedArray<int16_t, 1, 12> CandidateLeads;
    uint8_t CandidateLeadSystem = 0;
    // Leads 1..12 of the candidate, 1 = recorded; element 13 is lead 6 of a
    // recording whose lead-system code is 6.
    CheckedArray<uint8_t, 1, 13> CandidateLeadPresent;
    uint8_t CandidateCoversLeads = 0;  // the last candidate has every current lead
    uint8_t PreviousCoversLeads = 0;   // the preceding item has every current lead
    uint8_t BaseCoversLeads = 0;       // the chosen base has every current lead
    uint8_t CandidateConsulting = 0;   // low byte of the last consultation mark read
    // The comparison with the base ECG (all 0 when the base is the preceding
    // item) and with the preceding item; B is what the next item's step
    // finds as the comparison of the step before it.
    din_rez DynamicsResultA;
    din_rez DynamicsResultB;
};

// ---------------------------------------------------------------------------
// Values carried on purpose from one ECG to the next.  DynamicsMode and the
// earlier ECG's statement results are set by the analysis runner around the
// two ECGs of a comparison; the series values by the series loop and the
// series step.  Read by the inference, the comparison and the series step;
// the analysis runner reads SeriesPosition and SeriesStatementCounts.
struct CarriedConclusionState {
    // 1 while the earlier ECG of a comparison is interpreted, 2 while the
    // current ECG is interpreted against an analysed earlier ECG, else 0.
    int16_t DynamicsMode = 0;
    din_ PreviousStatementResults;
    // What the earlier ECG's leads could read, kept with its statement
    // results after its own conclusion: 1 in PreviousReadWithItsLeads when it
    // is a recording of the six limb leads and some chest leads read with the
    // leads it holds (shown_leads.h), and the statements it could not read
    // (V7 of its FindingState::NotShown).  Results taken from a snapshot
    // alone keep none of this (0).
    uint8_t PreviousReadWithItsLeads = 0;
    CheckedArray<uint8_t, 1, kStatementCount> PreviousNotShown;
    stat_rez SeriesStatementCounts;
    int16_t SeriesEcgCount = 0;  // items of the request
    int16_t SeriesPosition = 0;  // index of the series item being processed
    // Lead marks of the earlier ECG's statements, made by its explanations
    // (DynamicsMode 1) and read by the comparison while the current ECG is
    // concluded, so they outlive the reset between the two ECGs.  The
    // inference clears them when it starts on an earlier ECG.
    StatementLeadMarkTable StatementLeadMarksSingle;
    SeriesReferenceState series;
    // Urgency grade 0..7 the last composition of the series recommendations
    // left (counted by the next item's series statistics), and its record:
    // the grade and the statements of the first ten recommendation blocks.
    // The series loop sets both to 0 before the first item of a request.
    int16_t RecommendationGrade = 0;
    Zaklu RecommendationRecord;
};

struct ConclusionArea {
    LoadedDecisionTables tables;
    CarriedConclusionState carried;
    EcgConclusionState ecg;
};

ConclusionArea& CA();

// Brings the state of one ECG (`ecg`) back to its state at library load;
// the tables and the carried values stay.
void ResetConclusionForEcg();

// The finding flags that the answer documents report: the current flags,
// with the composite and count rule results and the phrase flags of the
// single-ECG walk in place of the dynamics bank's once a comparison has
// switched the banks.
const Sled& ReportedFindingFlags();

}  // namespace ecg
