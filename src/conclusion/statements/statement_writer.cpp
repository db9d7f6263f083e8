// The statement writer: one conclusion statement as a marked block of
// channel 0.
//
// A block is the marker line "1", the statement line, the marker line "0"
// and, for a statement that asks for it, the explanation lines of the
// branches that made it true.  The statement line is built from pieces that
// carry their own blanks: "-" (until the closing marks are written), the
// phrases that stand before the text, the text, the walls the statement is
// localised to, the phrases that follow the text and the rates it names.
//
// Leads are gathered from the kept leads of the conditions and rules behind
// a statement's branches (CollectLeads): they decide between the names of a
// large anterior localisation, and they keep a branch whose leads another
// branch already explained from being explained twice.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"
#include "conclusion/rules/rule_rows.h"
#include "conclusion/statements/statements.h"
#include "conclusion/tables/fixed_rows.h"

namespace ecg {
namespace {

// Fixed texts of the statement line (phrase table slots).
constexpr int kWallNameBase = 17;             // wall w 1..7 is slot 17 + w
constexpr int kApicalWallName = 21;           // "верхушечной"
constexpr int kHighLateralWallName = 23;      // "высокой боковой"
constexpr int kWrongRowText = 927;            // "       ******* не верен номер "
constexpr int kUnconfirmedDynamics = 942;     // " Исключить "
constexpr int kFocalChangesText = 943;        // " Очаговые изменения миокарда "
constexpr int kPreInfarctZoneText = 944;      // " в прединфарктной зоне "
constexpr int kExtensiveAnteroInferior = 945; // " обширн. передне-нижн. "
constexpr int kAnterolateral = 946;           // " передне-боковой"
constexpr int kCircularApical = 947;          // " циркулярно-верхушечн. "
constexpr int kExtensiveAnterior = 948;       // " обширн. передн. "
constexpr int kWallListEnd = 949;             // " обл. "
constexpr int kRateUnit = 950;                // " уд/мин. "
constexpr int kAtrialRateText = 951;          // " (ЧПС "
constexpr int kHeartRateText = 952;           // " с ЧСС "
constexpr int kHistoryPrefix = 953;           // "С учётом анамнеза, "
constexpr int kDurationText = 954;            // "длительностью "
constexpr int kLongestPauseText = 955;        // ", макс. пауза "
constexpr int kTWaveSuffix = 956;             // " и зубца Т "

// Statement status: 4 and above present; wall localisation: 1 involved,
// 3 possibly involved.
constexpr uint8_t kPresent = 4;
constexpr uint8_t kWallInvolved = 1;
constexpr uint8_t kWallPossible = 3;

// Phrase rows stand before the statement's text (Spacing 2) or after it (1).
constexpr int kPhraseAfter = 1;
constexpr int kPhraseBefore = 2;

// Statements with fixed writing.
constexpr int kStatementHistory = kStatementPossibleOldInfarction;       // prefixed by the history note
constexpr int kStatementSevenNoText = kStatementFocalConductionBlock;    // written without its text while V2[15] holds
constexpr int kStatementFocal = kStatementStElevationStrong;         // focal changes
constexpr int kStatementPreInfarct = kStatementPeriInfarctIschaemia;   // pre-infarct zone
constexpr int kStatementDuration = kStatementPause;     // written with its duration
constexpr int kStatementSevenRow = kThresholdWideQrs;      // the threshold row that suppresses 7's text
constexpr int kStatementHistoryRow = kCodeInfarctionHistory;    // the code row that calls for the history note

// Statements written with the heart rate.
constexpr std::initializer_list<int> kRateShown = {35, 37, 39, 40, 41, 45, 46, 48, 55, 107};
constexpr std::initializer_list<int> kTWaveTaking = {14, 98, 11, 100};
constexpr std::initializer_list<int> kAtrialRateShown = {48, 49, 54, 55};
constexpr std::initializer_list<int> kEpisodeRateShown = {62, 86, 87, 109, 110};
constexpr std::initializer_list<int> kConductionRatioShown = {48, 49};
constexpr std::initializer_list<int> kPauseShown = {49, 50, 51, 54, 96};

// Leads V1, V2, V3, V5, and the anterior-lateral group I, aVL, V1..V6.
constexpr int kLeadV1 = 7;
constexpr int kLeadV2 = 8;
constexpr int kLeadV3 = 9;
constexpr int kLeadV5 = 11;
constexpr std::initializer_list<int> kAnteriorLateralLeads = {1, 5, 7, 8, 9, 10, 11, 12};
// Anterior-lateral leads from which a wide anterior localisation is named.
constexpr int kWideAnteriorLeads = 4;
// Walls 1 anterior, 2 inferior, 3 anteroseptal, 4 apical, 5 lateral,
// 6 high lateral.
constexpr int kAnterior = 1, kInferior = 2, kAnteroseptal = 3, kApical = 4, kLateral = 5, kHighLateral = 6;

// A lowest rate below 30 per minute means a pause worth naming.
constexpr float kPauseRate = 30.0f;

bool IsOneOf(int c, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), c) != set.end(); }
template <std::size_t N>
bool IsOneOf(int c, const int (&set)[N]) {
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

void Write(const std::string& text) { ConclWrite(ONEECG, text); }
void EndLine() { ConclWriteLn(ONEECG, ""); }

uint8_t Status(int c) { return CA().ecg.findings.FindingFlags.V7[c]; }
uint8_t& Wall(int c, int w) { return CA().ecg.statements.StatementLocalisation[c][w]; }
// Involved or possibly involved.
bool In(int c, int w) { return Wall(c, w) == kWallInvolved || Wall(c, w) == kWallPossible; }

float Value(int row, int field) { return WA().meas.Measurements.Values[row][field]; }

// A rate or count as a whole number in three places.
std::string Rate(float v) { return FloatToStrPadded(3, 0, v); }
// Seconds of one beat at `rate` per minute, to a tenth, in four places.
std::string SecondsAt(float rate) { return FloatToStrPadded(4, 1, Extended(60.0) / rate); }

// The ledger entry of statement c, 0 when it has none.
int LedgerEntryOf(int c) {
    const TransferLedger& t = CA().ecg.ledger;
    for (int e = 1; e <= t.LedgerCount; ++e)
        if (t.LedgerStatements[e] == c) return e;
    return 0;
}

// Rows of the table of `kind` 1..11 (the bank in force for kinds 5 and 6).
// A kind without a table is a RangeError, as when the rule is explained.
int RowCountOf(int kind) {
    const LoadedDecisionTables& t = CA().tables;
    if ((kind == 5 || kind == 6) && rule_rows::InDynamicsBank()) return t.DynamicsBankRowCounts[kind];
    return t.TableRowCounts[kind];
}

// Follows one term of the rule on top of the walk: the row is checked
// against its table, the interrupted rule is kept on the rule stack.  The
// first overflow of the stack in the ECG writes the overflow line; after it
// no term is followed.
// `restore` puts the rule's row back into its current-row reference.
template <typename Restore>
void FollowTerm(LeadMarks& marks, int term, int rule, int kind, int row, Restore restore) {
    if (row < 1 || row > RowCountOf(kind)) {
        ConclWriteLn(ONEECG, Phrase(kWrongRowText) + std::to_string(kind) + "." + std::to_string(row));
        return;
    }
    RuleStack& stack = CA().ecg.rules;
    if (stack.StackOverflowed != 0) return;
    if (stack.RuleStackDepth >= kRuleStackLevels) {
        ConclWriteLn(ONEECG, kRuleStackOverflowLine);
        stack.StackOverflowed = 1;
        return;
    }
    ++stack.RuleStackDepth;
    stack.RuleStackTerm[stack.RuleStackDepth] = ToInt16(term);
    stack.RuleStackRule[stack.RuleStackDepth] = ToInt16(rule);
    CollectLeads(marks, kind, row);
    restore(stack.RuleStackRule[stack.RuleStackDepth]);
    --stack.RuleStackDepth;
}

void MarkKeptLeads(LeadMarks& marks, const RowLeads& leads) {
    for (int k = 1; k <= kRowLeadSlots; ++k)
        if (leads[k] >= 1 && leads[k] <= 12) marks[leads[k]] = 1;
}

// Leads of the holding branches of statement c and of the branches its
// ledger entry recorded, into `marks`.
void CollectStatementLeads(LeadMarks& marks, int c, const Usl7& st) {
    const auto& holds = CA().ecg.statements.StatementLeadListFlags[c];
    for (int i = 1; i <= kStatementBranches; ++i)
        if (holds[i] != 0 && st.BranchKinds[i] > 0) CollectLeads(marks, st.BranchKinds[i], st.BranchRows[i]);
    const int e = LedgerEntryOf(c);
    if (e == 0) return;
    const TransferLedger& t = CA().ecg.ledger;
    for (int w = 1; w <= kHeartWalls; ++w)
        if (t.LedgerKinds[e][w] > 0) CollectLeads(marks, t.LedgerKinds[e][w], t.LedgerIndexes[e][w]);
}

// The involved walls as a list: " name" each, "," between, " обл. " after;
// wall 1 is left out when the anteroseptal wall is involved.
void WriteWallList(int c) {
    int written = 0;
    for (int w = 1; w <= kHeartWalls; ++w) {
        if (Wall(c, w) != kWallInvolved) continue;
        if (w == kAnterior && Wall(c, kAnteroseptal) == kWallInvolved) continue;
        if (written > 0) Write(",");
        Write(" " + Phrase(kWallNameBase + w));
        ++written;
    }
    if (written > 0) Write(Phrase(kWallListEnd));
}

// The anterior wall with others: the extensive names, or, from the leads of
// the statement's branches, the anterolateral or extensive anterior name, or
// a wall list that keeps the anteroseptal wall only with V1 among the leads.
void WriteAnteriorLocalisation(int c, const Usl7& st) {
    if (In(c, kInferior) && In(c, kAnteroseptal) && In(c, kLateral)) {
        Write(Phrase(kExtensiveAnteroInferior));
        return;
    }
    if (In(c, kInferior) && In(c, kLateral)) {
        Write(Phrase(kCircularApical));
        return;
    }
    int walls = 1;
    for (int w : {kAnteroseptal, kApical, kLateral})
        if (Wall(c, w) == kWallInvolved) ++walls;
    if (walls >= 3) {
        Write(Phrase(kExtensiveAnterior));
        return;
    }
    LeadMarks marks;
    CollectStatementLeads(marks, c, st);
    int anterior_lateral = 0;
    for (int lead : kAnteriorLateralLeads)
        if (marks[lead] != 0) ++anterior_lateral;
    if (anterior_lateral >= kWideAnteriorLeads) {
        const bool anterolateral = marks[kLeadV2] == 0 && marks[kLeadV3] == 0 && marks[kLeadV5] != 0;
        Write(Phrase(anterolateral ? kAnterolateral : kExtensiveAnterior));
        return;
    }
    if (Wall(c, kAnteroseptal) == kWallInvolved && marks[kLeadV1] == 0) Wall(c, kAnteroseptal) = 0;
    WriteWallList(c);
}

void WriteLocalisation(int c, const Usl7& st) {
    const auto only = [c](std::initializer_list<int> in, std::initializer_list<int> out) {
        for (int w : in)
            if (!In(c, w)) return false;
        for (int w : out)
            if (In(c, w)) return false;
        return true;
    };
    if (only({kInferior, kApical}, {kAnterior, kAnteroseptal, kLateral, kHighLateral})) {
        Write(Phrase(kApicalWallName) + Phrase(kWallListEnd));
    } else if (only({kLateral, kHighLateral}, {kAnterior, kInferior, kAnteroseptal, kApical})) {
        Write(" " + Phrase(kHighLateralWallName) + Phrase(kWallListEnd));
    } else if (In(c, kAnterior)) {
        WriteAnteriorLocalisation(c, st);
    } else {
        WriteWallList(c);
    }
}

// "(rate уд/мин. )" with the lowest and highest value around it when they
// bracket it.
void WriteRateRange(float low, float rate, float high, bool bracketed) {
    Write(" (");
    if (bracketed)
        Write(Rate(low) + " - " + Rate(rate) + " - " + Rate(high));
    else
        Write(Rate(rate));
    Write(Phrase(kRateUnit) + ")");
}

// The measured values a statement names after its text.
void WriteMeasuredValues(int c) {
    if (IsOneOf(c, kAtrialRateShown) && Value(0, tpar::ecg_field::kAtrialRate) > 0)
        Write(Phrase(kAtrialRateText) + Rate(Value(0, tpar::ecg_field::kAtrialRate)) + Phrase(kRateUnit) + ")");

    const float rate = Value(1, tpar::ecg_field::kHeartRate);
    if (IsOneOf(c, kRateShown) && rate > 0) {
        // The lowest rate is held against this rate, the highest against the
        // whole ECG's.
        const float low = Value(1, tpar::ecg_field::kLowestRate);
        const float high = Value(1, tpar::ecg_field::kHighestRate);
        Write(Phrase(kHeartRateText));
        if (low > 0 && low < rate && high > Value(0, tpar::ecg_field::kHeartRate))
            Write(Rate(low) + " - " + Rate(rate) + " - " + Rate(high));
        else
            Write(Rate(rate));
        Write(Phrase(kRateUnit));
    }

    const float lowest = Value(0, tpar::ecg_field::kLowestRate);
    if (c == kStatementDuration && lowest > 0) Write(Phrase(kDurationText) + SecondsAt(lowest) + " с ");

    const float episode = Value(0, tpar::ecg_field::kEpisodeRate);
    if (IsOneOf(c, kEpisodeRateShown) && episode > 0) {
        const float low = Value(1, tpar::ecg_field::kEpisodeRate);
        const float high = Value(2, tpar::ecg_field::kEpisodeRate);
        WriteRateRange(low, episode, high, low > 0 && low < episode && high > episode);
    }

    const int16_t ratio = WA().meas.Measurements.EcgCodes[tpar::ecg_code::kConductionRatio];
    if (IsOneOf(c, kConductionRatioShown) && (ratio == 2 || ratio == 3)) Write(" " + std::to_string(ratio) + ":1");

    if (IsOneOf(c, kPauseShown) && lowest > 0 && lowest < kPauseRate)
        Write(Phrase(kLongestPauseText) + SecondsAt(lowest) + " с ");
}

// The phrase rows of the statement that stand on the given side of its text.
void WriteStatementPhrases(const Usl7& st, int spacing) {
    for (int k = 1; k <= kStatementPhrases; ++k) {
        const int row = st.Phrases[k];
        if (row == 0) continue;
        CA().ecg.current.PhraseRecordPtr = ToInt16(row);
        if (CA().tables.PhraseRecords[row].Spacing == spacing) WritePhrases();
    }
}

// The statement line up to its end; false when the block ends with the line
// (the pre-infarct zone).
bool WriteStatementLine(int c, const Usl7& st) {
    const EcgConclusionState& ecg = CA().ecg;
    StatementRuleFlags& flags = CA().ecg.statementRules;
    if (ecg.selection.FinalMarksWritten == 0) Write("-");
    if (CA().carried.DynamicsMode == 2 && st.StatementKind == 2 && Status(c) < kPresent)
        Write(Phrase(kUnconfirmedDynamics));
    if (c == kStatementHistory && Status(c) < kPresent && ecg.findings.FindingFlags.V1[kStatementHistoryRow] != 0)
        Write(Phrase(kHistoryPrefix));
    WriteStatementPhrases(st, kPhraseBefore);
    if (c == kStatementSevenNoText && ecg.findings.FindingFlags.V2[kStatementSevenRow] != 0) {
        EndLine();
        return true;
    }
    if (c == kStatementFocal && flags.FocalChangesCase == 2) {
        Write(Phrase(kFocalChangesText));
    } else {
        Write(st.Text);
        if (IsOneOf(c, kTWaveTaking) && flags.TWavePhrasePending != 0) {
            flags.TWavePhrasePending = 0;
            Write(Phrase(kTWaveSuffix));
        }
    }
    if (c == kStatementPreInfarct && flags.PreInfarctZoneCase != 0) {
        Write(Phrase(kPreInfarctZoneText));
        EndLine();
        return false;
    }
    if (IsOneOf(c, kWallLocalisedStatements)) WriteLocalisation(c, st);
    WriteStatementPhrases(st, kPhraseAfter);
    WriteMeasuredValues(c);
    EndLine();
    return true;
}

// Explains (kind, row) unless every lead it held in is already explained;
// a condition that kept no lead is always explained.
void ExplainOnce(LeadMarks& explained, int kind, int row) {
    LeadMarks found;
    CollectLeads(found, kind, row);
    for (int lead = 1; lead <= 12; ++lead)
        if (found[lead] != 0 && explained[lead] != 0) return;
    ExplainCondition(ToInt16(kind), ToInt16(row));
    for (int lead = 1; lead <= 12; ++lead)
        if (found[lead] != 0) explained[lead] = 1;
}

void ExplainStatement(int c, const Usl7& st) {
    LeadMarks explained;
    const auto& holds = CA().ecg.statements.StatementLeadListFlags[c];
    for (int i = 1; i <= kStatementBranches; ++i)
        if (holds[i] != 0 && st.BranchKinds[i] > 0) ExplainOnce(explained, st.BranchKinds[i], st.BranchRows[i]);
    const int e = LedgerEntryOf(c);
    if (e != 0) {
        const TransferLedger& t = CA().ecg.ledger;
        for (int w = 1; w <= kHeartWalls; ++w)
            if (t.LedgerKinds[e][w] > 0) ExplainOnce(explained, t.LedgerKinds[e][w], t.LedgerIndexes[e][w]);
    }
    // A rule whose terms printed nothing leaves its own text on the open
    // line; it is ended so that the next marker stays a line of its own.
    const std::vector<std::string>& lines = TConclLogger::GetInstance().Lines(ONEECG);
    if (!lines.empty() && !lines.back().empty()) EndLine();
}

}  // namespace

void WritePhrases() {
    const int row = CA().ecg.current.PhraseRecordPtr;
    const Usl8& phrase = CA().tables.PhraseRecords[row];
    const auto& flags = CA().ecg.findings.FindingFlags.PhraseFlags[row];
    for (int m = 1; m <= kPhrasesPerRow; ++m) {
        if (flags[m] == 0) continue;
        if (phrase.Spacing == kPhraseAfter) Write(" ");
        Write(phrase.Texts[m]);
        if (phrase.Spacing == kPhraseBefore) Write(" ");
    }
}

void CollectLeads(LeadMarks& marks, int kind, int row) {
    EcgConclusionState& ecg = CA().ecg;
    switch (kind) {
    case 1: MarkKeptLeads(marks, ecg.findings.CodeConditionLeads[row]); break;
    case 2: MarkKeptLeads(marks, ecg.findings.ThresholdConditionLeads[row]); break;
    case 3: MarkKeptLeads(marks, ecg.findings.ArithmeticConditionLeads[row]); break;
    case 5: {
        ecg.current.CompositeRulePtr = ToInt16(row);
        const Usl5& rule = rule_rows::CompositeRuleRow(row);
        MarkKeptLeads(marks, ecg.findings.CompositeRuleLeads[row]);
        const int last = rule.Combination == 1 ? 1 : kRuleTerms;
        for (int j = 1; j <= last; ++j) {
            const int term_kind = rule.TermKinds[j];
            if (term_kind == 0 || rule.TermNegated[j] == 1) continue;
            FollowTerm(marks, j, row, term_kind, rule.TermRows[j],
                       [](int16_t r) { CA().ecg.current.CompositeRulePtr = r; });
        }
        break;
    }
    case 6: {
        ecg.current.CountRulePtr = ToInt16(row);
        const Usl6& rule = rule_rows::CountRuleRow(row);
        for (int j = 1; j <= kCountRuleTerms; ++j) {
            const int term_kind = rule.TermKinds[j];
            if (term_kind == 0) continue;
            FollowTerm(marks, j, row, term_kind, rule.TermRows[j],
                       [](int16_t r) { CA().ecg.current.CountRulePtr = r; });
        }
        break;
    }
    default: break;
    }
}

void WriteStatement() {
    const Usl7& st = CA().tables.Statements[CA().ecg.current.StatementPtr];
    const int c = st.Number;
    ConclWriteTrue(ONEECG);
    if (!WriteStatementLine(c, st)) return;
    ConclWriteFalse(ONEECG);
    if (st.WriteOption == 1) ExplainStatement(c, st);
}

}  // namespace ecg
