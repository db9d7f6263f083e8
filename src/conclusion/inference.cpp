#include "conclusion/inference.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "conclusion/process_context.h"
#include "conclusion/rhythm_statements.h"
#include "conclusion/rules/rule_engine.h"
#include "conclusion/statements/statements.h"
#include "conclusion/tables/condition_evaluators.h"
#include "conclusion/tables/decision_tables.h"
#include "conclusion/tables/fixed_rows.h"
#include "conclusion/tables/shown_leads.h"

namespace ecg {
namespace {

// Marker lines of channel 0.
constexpr const char* kFindingMark = "1";
constexpr const char* kStatusMark = "2";
constexpr const char* kSectionMark = "3";
constexpr const char* kMainEndMark = "9";
constexpr const char* kReferralMark = "10";

// Fixed texts (phrase table slots).
constexpr int kReciprocalText = 744;     // "-Реципрокные изменения "
constexpr int kExcludeHeading = 745;     // "Исключить "
constexpr int kNormText = 746;           // " Норма "
constexpr int kCitoText = 747;           // " Cito"
constexpr int kUrgentReferral = 757;     // "-Срочно показать врачу "
constexpr int kReferral = 759;           // "-Показать врачу  "
// The conclusion of an ECG whose decision tables are not in force.
constexpr const char* kNoTablesText = " Таблицы решающих правил не загружены, заключение не сформировано ";
// The conclusion of a paced ECG, which the tables do not evaluate.
constexpr const char* kPacedText = " Ритм электрокардиостимулятора, автоматическое заключение не сформировано ";
// The line of a recording of fewer than twelve leads, read for its rhythm alone.
constexpr const char* kRhythmOnlyText = " Заключение ограничено анализом ритма (менее 12 отведений) ";
// The line of a recording of the six limb leads and some chest leads, read
// with the leads it holds: the chest leads it lacks, one (" Заключение
// сформировано без отведения V4 (менее 12 отведений) ") or more, runs of
// consecutive leads joined (" Заключение сформировано без отведений V1, V3-V6
// (менее 12 отведений) ").
constexpr const char* kWithoutLeadText = " Заключение сформировано без отведения ";
constexpr const char* kWithoutLeadsText = " Заключение сформировано без отведений ";
constexpr const char* kFewerLeadsTail = " (менее 12 отведений) ";
constexpr int kFirstChestLead = 7;
constexpr const char* kRefusalCode = "отказ";
// The heading of the section to exclude stands 25 blanks in.
constexpr int kExcludeIndent = 25;
// The norm's code list: two blanks before the norm text.
constexpr const char* kNormCodePrefix = "  ";

// Result codes kept of the written statements.
constexpr int kResultCodes = 10;
// Diagnosis code of an artificial pacemaker.
constexpr int16_t kPacedRhythm = 21;
// Severity classes: 1 normal variant, 2 the first abnormal class, 4.. shown
// to a doctor, 7 urgent, 8 the closing group (an additional recording
// advised).
constexpr uint8_t kNormalClass = 1;
constexpr uint8_t kFirstAbnormalClass = 2;
constexpr uint8_t kReferralClass = 4;
constexpr uint8_t kCitoClassCap = 6;
constexpr uint8_t kUrgentClass = 7;
// The level of a recording read beside a measure left unmeasured.
constexpr uint8_t kUnmeasuredValueClass = 3;
// The level of a recording of fewer than twelve leads none of whose
// statements is of the first abnormal class or above: a recording of all
// twelve leads is advised, since the leads it lacks were never read.  Such
// a recording never reads normal.
constexpr uint8_t kReRecordingLevel = 8;
// Statement statuses: 2 possible, 3 possible with walls, 4 present, 5
// present with walls; the statement rules also set 7, a possible one.
constexpr uint8_t kPossible = 2;
constexpr uint8_t kPossibleWithWalls = 3;
constexpr uint8_t kPresent = 4;
constexpr uint8_t kPresentWithWalls = 5;
constexpr uint8_t kPossibleByRule = 7;
// Condition rows of the current ECG: groups 1..14; lead mode 1 rows are
// decided only inside a rule.
constexpr int kFirstCurrentGroup = 1;
constexpr int kLastCurrentGroup = 14;
constexpr int kInsideRuleLeadMode = 1;
// The closing-group statements written whatever the recording.
constexpr int kAlwaysClosingStatements[] = {kStatementArmElectrodesReversed, kStatementUnreadableRecording};
// Six or more leads recorded together.
constexpr int kFullGroup = 6;
// Rows and statements named by the selection.
constexpr int kUrgencyCapRow = kCodeDiagnosisNotUrgent;  // code row that caps an urgent class at 6

uint8_t Status(int c) { return CA().ecg.findings.FindingFlags.V7[c]; }
bool IsPossible(uint8_t s) { return s == kPossible || s == kPossibleWithWalls || s == kPossibleByRule; }

void Line(const std::string& text) { ConclWriteLn(ONEECG, text); }

bool IsPaced(const Tpar& t) {
    return t.EcgCodes[tpar::ecg_code::kDiagnosis1] == kPacedRhythm ||
           t.EcgCodes[tpar::ecg_code::kDiagnosis2] == kPacedRhythm;
}

// The severity a written statement counts with: its class, changed for a
// few statements by their walls, a rule or the heart rate (a later line
// overrides an earlier one).  A class below 8 raises the conclusion's.
void RaiseSeverity(int c, bool possible_pass) {
    const Sled& f = CA().ecg.findings.FindingFlags;
    const int16_t rate = WA().beatresults.HeartRate;
    uint8_t s = CA().tables.Statements[c].Severity;
    if (c == kStatementPronouncedIschaemicStT && Status(kStatementScarInfarction) == kPresentWithWalls) s = 4;
    if (c == kStatementNegativeT && possible_pass && Status(kStatementNegativeT) == kPossibleWithWalls) s = 6;
    if (c == kStatementNegativeT && f.V1[kCodeDiagnosisNegativeT] != 0) s = 4;
    if ((c == kStatementRightBundleBranchBlock || c == kStatementLeftBundleBranchBlock) && f.V5[kRuleCompleteBlockWidth] == 0) s = 2;
    if (c == kStatementWanderingPacemaker && rate > 40) s = 2;
    if (c == kStatementBradycardia && rate < 40) s = 3;
    if (c == kStatementSaBlockType1 && rate < 40) s = 7;
    if (c == kStatementAtrialFibrillation && !possible_pass && f.V5[kRulePreexcitedFibrillation] != 0) s = kUrgentClass;
    // Another recording asked for beside what was read (a QRS duration or QT
    // left unmeasured under noise): no normal value was read, so the level
    // stands above the normal classes, but no finding waits for the new one.
    if (c == kStatementUnreadableRecording && possible_pass) s = kUnmeasuredValueClass;
    uint8_t& severity = CA().ecg.result.ConclusionSeverity;
    if (s < kClosingStatementClass && s > severity) severity = s;
}

// Counts a written statement; the first ten are the result codes.
void CountResultCode(int c) {
    StatementSelection& sel = CA().ecg.selection;
    ++sel.WrittenStatementCount;
    if (sel.WrittenStatementCount <= kResultCodes)
        CA().ecg.result.CoreConclusion.Codes[sel.WrittenStatementCount] = ToByte(c);
}

// Appends the statement's code to the code list, "," first when the list
// holds something; the stored list keeps at most 100 bytes.
void AppendCode(int c) {
    const Cp1251Field field = ConclusionCodeListField();
    std::string list = Cp1251FieldToString(field);
    if (list > " ") list += ",";
    const std::string& code = CA().tables.Statements[c].Code;
    if (!code.empty()) list = list.empty() ? code : list + code;
    String_ToByteArray(list, field);
}

void Write(int c) {
    CA().ecg.current.StatementPtr = ToInt16(c);
    WriteStatement();
}

// The result codes are cleared, the severity starts at the normal class,
// the switches of the selection and the statement rules are off, the
// ledger and the code list are empty, the explanation marks of the ECG are
// cleared.
void ResetSelection() {
    EcgConclusionState& ecg = CA().ecg;
    ecg.selection = StatementSelection{};
    ecg.statementRules.FocalChangesCase = 0;
    ecg.statementRules.PreInfarctZoneCase = 0;
    ecg.statementRules.Statement88Case = 0;
    String_ToByteArray("", ConclusionCodeListField());
    ecg.result.ConclusionSeverity = kNormalClass;
    ecg.result.CoreConclusion.Codes.Fill(uint8_t{0});
    ecg.rules.RuleStackDepth = 0;
    ecg.ledger = TransferLedger{};
}

bool FewerThanTwelveLeads() { return WA().layout.LeadCount < kTwelveLeads; }

// A recording of fewer than twelve leads that holds the six limb leads is
// read with the leads it holds (shown_leads.h); any other recording of
// fewer leads for its rhythm alone.
bool ReadWithItsLeads() { return FewerThanTwelveLeads() && ReadsLimbLeadRecording(); }

// The line naming the chest leads that a recording read with its leads
// lacks.
std::string WithoutChestLeadsLine() {
    std::vector<std::string> runs;
    int missing = 0;
    for (int lead = kFirstChestLead; lead <= kTwelveLeads; ++lead) {
        if (LeadRecorded(ToInt16(lead))) continue;
        ++missing;
        int last = lead;
        while (last < kTwelveLeads && !LeadRecorded(ToInt16(last + 1))) ++last;
        missing += last - lead;
        const std::string first = "V" + std::to_string(lead - kFirstChestLead + 1);
        runs.push_back(last == lead ? first : first + "-V" + std::to_string(last - kFirstChestLead + 1));
        lead = last;
    }
    std::string line = missing == 1 ? kWithoutLeadText : kWithoutLeadsText;
    for (std::size_t k = 0; k < runs.size(); ++k) line += (k == 0 ? "" : ", ") + runs[k];
    return line + kFewerLeadsTail;
}

// A recording of fewer than twelve leads keeps its rhythm statements alone:
// the others are cleared with their walls, before the results are kept for
// a comparison.
void KeepRhythmStatementsOnly() {
    EcgConclusionState& ecg = CA().ecg;
    for (int c = 1; c <= kStatementCount; ++c) {
        if (IsRhythmStatement(c, CA().tables.Statements[c].Severity)) continue;
        ecg.findings.FindingFlags.V7[c] = 0;
        for (int w = 1; w <= kHeartWalls; ++w) ecg.statements.StatementLocalisation[c][w] = 0;
    }
}

// Copies the kept leads of the last lead-quantified evaluation.
void KeepLeads(RowLeads& leads) {
    const RuleStack& r = CA().ecg.rules;
    for (int k = 1; k <= r.ConditionLeadCount; ++k) leads[k] = r.ConditionLeads[k];
}

template <typename Row>
bool DecidedAlone(const Row& row) {
    return row.Group >= kFirstCurrentGroup && row.Group <= kLastCurrentGroup && row.LeadMode != kInsideRuleLeadMode;
}

// Keeps beside row `number` of `kind` whether its last decision showed
// nothing (shown_leads.h).
void KeepNotShown(int kind, int number) {
    SetFindingNotShown(kind, number, ReadsLimbLeadRecording() && CA().ecg.rules.DecisionNotShown != 0);
}

// The quality rows read a mean rate above 300 per minute as noise detected
// as complexes.  A fast rhythm of wide complexes that repeat from beat to
// beat (the analysis marks it on the beats) is a heart's, a ventricular
// flutter or the fastest ventricular tachycardia, whatever its mean rate:
// the rows do not hold for it, so that nothing of the recording is cleared
// and the recording is not asked for again on its rate.
void LeaveQualityRowsUnderFastWideRhythm() {
    if (!FastWideRhythm()) return;
    Sled& f = CA().ecg.findings.FindingFlags;
    f.V2[kThresholdQualityGroupsBC] = 0;
    f.V2[kThresholdQualityGroupA] = 0;
}

// The condition rows of the current ECG, each under its lead quantifier,
// then every inter-lead row.
void EvaluateSingleConditions() {
    LoadedDecisionTables& t = CA().tables;
    EcgConclusionState& ecg = CA().ecg;
    Sled& f = ecg.findings.FindingFlags;
    for (int r = 1; r <= t.TableRowCounts[1]; ++r) {
        const Usl1& row = t.CodeConditions[r];
        if (!DecidedAlone(row)) continue;
        ecg.current.CodeConditionPtr = ToInt16(r);
        EvalInLeads(f.V1[row.Number], 1, ToInt16(row.LeadMode), ToInt16(row.MinLeads), row.TestLeads);
        KeepLeads(ecg.findings.CodeConditionLeads[row.Number]);
        KeepNotShown(1, row.Number);
    }
    for (int r = 1; r <= t.TableRowCounts[2]; ++r) {
        const Usl2& row = t.ThresholdConditions[r];
        if (!DecidedAlone(row)) continue;
        ecg.current.ThresholdConditionPtr = ToInt16(r);
        EvalInLeads(f.V2[row.Number], 2, ToInt16(row.LeadMode), ToInt16(row.MinLeads), row.TestLeads);
        KeepLeads(ecg.findings.ThresholdConditionLeads[row.Number]);
        KeepNotShown(2, row.Number);
    }
    LeaveQualityRowsUnderFastWideRhythm();
    for (int r = 1; r <= t.TableRowCounts[3]; ++r) {
        const Usl3& row = t.ArithmeticConditions[r];
        if (!DecidedAlone(row)) continue;
        ecg.current.ArithmeticConditionPtr = ToInt16(r);
        EvalInLeads(f.V3[row.Number], 3, ToInt16(row.LeadMode), ToInt16(row.MinLeads), row.TestLeads);
        KeepLeads(ecg.findings.ArithmeticConditionLeads[row.Number]);
        KeepNotShown(3, row.Number);
    }
    for (int r = 1; r <= t.TableRowCounts[4]; ++r) {
        ecg.current.InterLeadConditionPtr = ToInt16(r);
        EvalInterLeadCondition(f.V4[t.InterLeadConditions[r].Number]);
        KeepNotShown(4, t.InterLeadConditions[r].Number);
    }
}

// The phrases of the single-ECG conclusion whose text is more than a blank.
void EvaluatePhrases() {
    const LoadedDecisionTables& t = CA().tables;
    EcgConclusionState& ecg = CA().ecg;
    for (int r = 1; r <= t.TableRowCounts[8]; ++r) {
        const Usl8& row = t.PhraseRecords[r];
        if (row.PhraseBank != 0 || row.Spacing <= 0) continue;
        for (int m = 1; m <= kPhrasesPerRow; ++m) {
            if (!(row.Texts[m] > " ")) continue;
            ecg.current.PhraseRecordPtr = ToInt16(r);
            EvalPhrase(m, ecg.findings.FindingFlags.PhraseFlags[row.Number][m]);
        }
    }
}

// The statuses, walls and phrase flags kept for the comparison; the walls
// and phrases of a statement result count from the byte after element 0.
void KeepStatementResults() {
    const EcgConclusionState& ecg = CA().ecg;
    din_& out = CA().ecg.result.CurrentStatementResults;
    for (int k = 1; k <= kStatementCount; ++k) {
        out.Status[k] = ecg.findings.FindingFlags.V7[k];
        for (int w = 1; w <= kHeartWalls; ++w) out.Localisation[k][w + 1] = ecg.statements.StatementLocalisation[k][w];
    }
    for (int r = 1; r <= kPhraseRows; ++r)
        for (int m = 1; m <= kPhrasesPerRow; ++m) out.PhraseFlags[r][m + 1] = ecg.findings.FindingFlags.PhraseFlags[r][m];
}

bool CallsForReciprocalLine(int c) {
    if (c == kStatementInfarction) return CA().ecg.findings.FindingFlags.V5[kRuleAcuteInfarction] != 0;
    return c == kStatementNonQInfarction || c == kStatementStElevation || c == kStatementStElevationStrong || c == kStatementAcuteInjury;
}

// The main statements in output order; possible and closing-group ones are
// only noted.
void SelectMainStatements() {
    const LoadedDecisionTables& t = CA().tables;
    EcgConclusionState& ecg = CA().ecg;
    for (int place = 1; place <= kStatementCount; ++place) {
        const int c = t.StatementTables.StatementOrder[place];
        if (c < 1) break;
        const Usl7& st = t.Statements[c];
        if (Status(c) <= 1 || st.StatementKind == kStatementKindDynamics) continue;
        if (IsPossible(Status(c))) {
            ecg.selection.PossibleStatementsSeen = 1;
            continue;
        }
        if (st.Severity == kClosingStatementClass) {
            ecg.selection.Class8StatementSeen = 1;
            continue;
        }
        if (st.Severity > kNormalClass) ecg.selection.AbnormalStatementWritten = 1;
        RaiseSeverity(c, false);
        CountResultCode(c);
        AppendCode(c);
        Write(c);
        if (CallsForReciprocalLine(c) && ecg.statementRules.ReciprocalFound != 0) {
            ecg.statementRules.ReciprocalFound = 0;
            Line(kFindingMark);
            Line(Phrase(kReciprocalText));
        }
    }
}

// The section of statements to exclude: its heading, then every possible
// statement in output order; those above the normal class count.
void SelectPossibleStatements() {
    const LoadedDecisionTables& t = CA().tables;
    EcgConclusionState& ecg = CA().ecg;
    Line(kSectionMark);
    Line(std::string(kExcludeIndent, ' ') + Phrase(kExcludeHeading));
    for (int place = 1; place <= kStatementCount; ++place) {
        const int c = t.StatementTables.StatementOrder[place];
        if (c < 1) break;
        const Usl7& st = t.Statements[c];
        if (!IsPossible(Status(c)) || st.StatementKind == kStatementKindDynamics) continue;
        if (st.Severity > kNormalClass) {
            ecg.selection.AbnormalStatementWritten = 1;
            RaiseSeverity(c, true);
            CountResultCode(c);
            AppendCode(c);
        }
        Write(c);
    }
}

void WriteNorm() {
    Line(kStatusMark);
    String_ToByteArray(std::string(kNormCodePrefix) + Phrase(kNormText), ConclusionCodeListField());
    Line(Phrase(kNormText));
    Line(kFindingMark);
}

// Cito for an urgent class (unless a code row caps it, or the comparison
// wrote its own), then the end of the main conclusion.
void WriteMainEnd() {
    EcgConclusionState& ecg = CA().ecg;
    uint8_t& severity = ecg.result.ConclusionSeverity;
    if (severity > kCitoClassCap && ecg.findings.FindingFlags.V1[kUrgencyCapRow] != 0) severity = kCitoClassCap;
    if (severity > kCitoClassCap && ecg.result.DynamicsRecommendationCode != kUrgentClass) {
        Line(kStatusMark);
        Line(Phrase(kCitoText));
    }
    Line(kSectionMark);
    Line(kMainEndMark);
    ecg.selection.FinalMarksWritten = 1;
}

// The closing group: present statements of class 8 in row order, the last
// loaded row left out.  The walk stops at the first one other than
// statement 64 and the statement of a recording that holds no ECG to read
// whenever the recording has fewer than six leads per group or the client
// is the library's own.  Returns whether it wrote a statement.
bool WriteClosingGroup() {
    const LoadedDecisionTables& t = CA().tables;
    const bool stops = WA().layout.ChannelsPerGroup < kFullGroup || ConclusionProcess().ClientType == 1;
    bool written = false;
    for (int i = 1; i <= kStatementCount && i < t.TableRowCounts[7]; ++i) {
        const Usl7& st = t.Statements[i];
        if (Status(i) < kPresent || st.Severity != kClosingStatementClass) continue;
        if (stops && std::ranges::find(kAlwaysClosingStatements, st.Number) == std::end(kAlwaysClosingStatements))
            break;
        CountResultCode(i);
        Write(i);
        written = true;
    }
    return written;
}

// The level is the severity of the conclusion, except for a recording of
// fewer than twelve leads with no statement of the first abnormal class or
// above: its level advises a recording of all twelve leads (in the JSON
// common advice, a change of dynamics code 2 or more takes its place; no
// change or an improvement alone leaves it).  A statement of the closing
// group written (the arm electrodes exchanged, a recording that holds no ECG
// to read) makes the repeated recording the level too, below the urgent
// class: what was read from such a recording waits for the new one, an
// urgent finding does not.  The referral line follows the severity of a
// level below 8.
void WriteLevelAndReferral(bool closing_written) {
    ConclusionResult& result = CA().ecg.result;
    const uint8_t severity = result.ConclusionSeverity;
    const bool re_record = (FewerThanTwelveLeads() && severity < kFirstAbnormalClass) ||
                           (closing_written && severity < kUrgentClass);
    result.CoreConclusion.Level = re_record ? kReRecordingLevel : severity;
    if (re_record || severity < kReferralClass) return;
    Line(kReferralMark);
    Line(kSectionMark);
    Line(Phrase(severity >= kUrgentClass ? kUrgentReferral : kReferral));
}

// A reported ECG left without a conclusion: the reason, then the refusal.
void WriteRefusal(const char* reason) {
    CA().ecg.result.ConclusionRefused = 1;
    Line(reason);
    Line(kStatusMark);
    Line(Phrase(kPhraseRefusal));
    String_ToByteArray(kRefusalCode, ConclusionCodeListField());
}

// Whether a nested rule overflowed the rule stack in this ECG: its
// evaluation ends and its conclusion is refused.
bool StackOverflowed() { return CA().ecg.rules.StackOverflowed != 0; }

// Channel 0 as it was before the inference of this ECG.
void RestoreChannel0(const std::vector<std::string>& lines) {
    ConclClear(ONEECG);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size())
            ConclWriteLn(ONEECG, lines[i]);
        else
            ConclWrite(ONEECG, lines[i]);
    }
}

// The ECG whose rules nested past the rule stack: nothing of its
// evaluation stands.  Channel 0 goes back to what it held before the
// inference; the findings and results are cleared; the reported ECG gets
// the overflow line as its reason and the refusal (level 0, code list
// "отказ", no comparison); one log line says why (on the standard error
// stream when the log cannot take it and the reason is new there).
void RefuseStackOverflow(const std::vector<std::string>& channel_before, int16_t mode) {
    EcgConclusionState& ecg = CA().ecg;
    const std::string reason = "ERROR diagn decision rules nest deeper than the rule stack of " +
                               std::to_string(kRuleStackLevels) + " levels";
    WriteReasonOrReport("diagn", reason + ": the conclusion of ECG " + std::to_string(WA().run.EcgNumber) +
                                     " is refused",
                        reason);
    RestoreChannel0(channel_before);
    ClearFindingFlags();
    ResetSelection();
    if (mode == 1) CA().carried.StatementLeadMarksSingle = StatementLeadMarkTable{};
    if (mode == 2) ecg.explanation.StatementLeadMarks = StatementLeadMarkTable{};
    ecg.result.CurrentStatementResults = din_{};
    ecg.result.CoreConclusion = Zaklu{};
    ecg.result.DynamicsRecommendationCode = 0;
    ecg.result.ComparisonRan = 0;
    if (mode != 1) {
        ecg.result.ConclusionRefused = 1;
        Line(kRuleStackOverflowLine);
        Line(kStatusMark);
        Line(Phrase(kPhraseRefusal));
        String_ToByteArray(kRefusalCode, ConclusionCodeListField());
    }
    ConclSetDir(ONEECG);
}

// Evaluation of a reported or earlier ECG whose tables are in force; its
// own paced rhythm leaves it unevaluated (the rhythm of the ECG it is
// compared with never does).  A walk that overflows the rule stack ends the
// evaluation there.
void EvaluateTables() {
    if (IsPaced(WA().meas.Measurements)) return;
    EvaluateSingleConditions();
    RunRuleList();
    if (StackOverflowed()) return;
    EvaluatePhrases();
    ApplyStatementRules();
    if (FewerThanTwelveLeads() && !ReadsLimbLeadRecording()) KeepRhythmStatementsOnly();
    KeepStatementResults();
}

}  // namespace

Cp1251Field ConclusionCodeListField() {
    Ishod& rec = WA().patient.CorePatientRecord;
    return Cp1251Field(std::span<uint8_t>(rec.Data(), Ishod::kSize), Ishod::kCommentText, Ishod::kCommentTextCapacity);
}

bool AnswerNamesEarlierEcg() {
    if (WA().run.AbortFlag != 0) return false;
    const ConclusionResult& result = CA().ecg.result;
    return result.ConclusionRefused == 0 || result.ComparisonRan != 0;
}

bool ResultsReadNoEcg(const din_& results) {
    return results.Status[kStatementUnreadableRecording] >= kPresent &&
           CA().tables.Statements[kStatementUnreadableRecording].Severity == kClosingStatementClass;
}

void InferConclusion() {
    EcgConclusionState& ecg = CA().ecg;
    const int16_t mode = CA().carried.DynamicsMode;
    // The results of this ECG start empty on every path, so a refused,
    // verified or paced ECG never reports what an earlier one left.
    ecg.result.CurrentStatementResults = din_{};
    ecg.result.CoreConclusion = Zaklu{};
    ecg.result.DynamicsRecommendationCode = 0;
    ecg.result.ComparisonRan = 0;
    ecg.result.ConclusionRefused = 0;
    ecg.explanation.ExplanationMode = 1;
    ClearFindingFlags();
    if (WA().run.VerificationMode != 0) {
        ConclSetDir(ONEECG);
        return;
    }
    ResetSelection();
    ecg.rules.StackOverflowed = 0;
    if (mode == 1) CA().carried.StatementLeadMarksSingle = StatementLeadMarkTable{};
    if (mode == 2) ecg.explanation.StatementLeadMarks = StatementLeadMarkTable{};
    if (CA().tables.TablesInForce == 0) {
        if (mode != 1) WriteRefusal(kNoTablesText);
        ConclSetDir(ONEECG);
        return;
    }
    // A reported paced ECG is not evaluated and says why; its level stays 0,
    // with or without an earlier ECG.  Compared with one, the comparison's
    // paced shortcut checks the rates; only a rate change it reports makes a
    // comparison (its lines follow the refusal), otherwise the answer is the
    // refusal alone.
    if (mode != 1 && IsPaced(WA().meas.Measurements)) {
        WriteRefusal(kPacedText);
        if (mode == 2) {
            CompareWithPreviousEcg();
            ecg.result.ComparisonRan = ecg.result.DynamicsRecommendationCode != 0 ? 1 : 0;
        }
        ConclSetDir(ONEECG);
        return;
    }
    std::vector<std::string> channel_before;
    TConclLogger::GetInstance().ConclCopyTo(ONEECG, &channel_before);
    EvaluateTables();
    if (StackOverflowed()) return RefuseStackOverflow(channel_before, mode);
    if (mode == 1) {
        ConclSetDir(ONEECG);
        return;
    }
    SelectMainStatements();
    if (FewerThanTwelveLeads()) {
        Line(kFindingMark);
        Line(ReadWithItsLeads() ? WithoutChestLeadsLine() : kRhythmOnlyText);
    }
    if (ecg.selection.PossibleStatementsSeen != 0) SelectPossibleStatements();
    // The norm needs all twelve leads: a recording of fewer is never read
    // normal, whatever its rhythm statements say.
    if (ecg.selection.AbnormalStatementWritten == 0 && ecg.selection.PossibleStatementsSeen == 0 &&
        ecg.selection.Class8StatementSeen == 0 && !FewerThanTwelveLeads())
        WriteNorm();
    if (StackOverflowed()) return RefuseStackOverflow(channel_before, mode);
    ecg.result.DynamicsRecommendationCode = 0;
    if (mode == 2) {
        ecg.result.ComparisonRan = 1;
        CompareWithPreviousEcg();
        if (StackOverflowed()) return RefuseStackOverflow(channel_before, mode);
    }
    WriteMainEnd();
    const bool closing_written = WriteClosingGroup();
    WriteLevelAndReferral(closing_written);
    if (StackOverflowed()) return RefuseStackOverflow(channel_before, mode);
    ConclSetDir(ONEECG);
}

}  // namespace ecg
