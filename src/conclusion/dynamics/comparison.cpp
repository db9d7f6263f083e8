// The comparison of the current ECG with an earlier ECG of the same patient.
//
// The driver, in order:
//   start            the dynamics code and the closing marks cleared (every
//                    statement written from here on begins with "-"), the
//                    result record and the working classes to 0
//   paced shortcut   with a pacemaker rhythm in either ECG no table is
//                    evaluated: only a rate change beyond 9 per minute into
//                    tachycardia or bradycardia is reported, as a suspected
//                    pacing fault, under the comparison heading as every
//                    comparison's findings are
//   evaluation       the dynamics bank switched in, the comparison's
//                    condition rows, the lead and wall visibility, the wall
//                    gate of statement 74, the dynamics rule list, the
//                    comparison's phrases
//   lines            the interval changes, then the change statements
//                    (change_statements.h)
//   closing          " без динамики" when nothing changed, the dynamics code
//                    1 when only improvements were named, " Cito" for an
//                    urgent change, the overall class, the line "7"
#include <string>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/change_statements.h"
#include "conclusion/dynamics/dynamics.h"
#include "conclusion/rules/rule_engine.h"
#include "conclusion/tables/condition_evaluators.h"
#include "conclusion/tables/decision_tables.h"

#include "conclusion/conclusion_area.h"
#include "conclusion/tables/fixed_rows.h"

namespace ecg {
namespace {

using namespace comparison;

constexpr const char* kEndMark = "7";
constexpr const char* kStatusMark = "2";
constexpr const char* kFindingMark = "1";
constexpr int kTachycardiaText = 749;  // "- отмечается появление Тахикардии. Исключить ..."
constexpr int kBradycardiaText = 751;  // "- отмечается появление Брадикардии. Исключить ..."
constexpr int kHeartRateName = 750;    // "ЧСС"
constexpr int kNoChangeText = 756;     // " без динамики"
constexpr int kCitoText = 747;         // " Cito"

// Diagnosis code of an artificial pacemaker.
constexpr int16_t kPacedRhythm = 21;
// A paced rate change counts beyond 9 per minute, into a rate of 90 or more
// (either rate) or of 50 or less.
constexpr long double kPacedRateStep = 9;
constexpr long double kTachycardiaRate = 90;
constexpr long double kBradycardiaRate = 50;
// Class of a paced rate change, and the urgent dynamics code it carries.
constexpr uint8_t kPacedChangeClass = 6;
constexpr uint8_t kUrgentCode = 7;
// The dynamics code of a comparison that names only improvements.
constexpr uint8_t kImprovementCode = 1;
// The statements that name the paced tachycardia and bradycardia, and the
// change rows that carry their class.
constexpr int kTachycardiaStatement = kStatementTachycardia;
constexpr int kBradycardiaStatement = kStatementBradycardia;
constexpr int kTachycardiaRow = 1;
constexpr int kBradycardiaRow = 2;
// Lead-system code under which lead 6 is counted as element 13.
constexpr int16_t kLeadSystem6 = 6;
// Phrase rows of the comparison.
constexpr int32_t kComparisonPhraseBank = 1;

void Line(const std::string& text) { ConclWriteLn(ONEECG, text); }

bool IsPaced(const Tpar& t) {
    return t.EcgCodes[tpar::ecg_code::kDiagnosis1] == kPacedRhythm ||
           t.EcgCodes[tpar::ecg_code::kDiagnosis2] == kPacedRhythm;
}

// The rate change of a paced rhythm.  Its lines stand where the findings of
// every comparison stand, after the comparison heading ("8", "3", the
// heading); a paced comparison has no interval line, so a "7" closes the
// heading's block and the rate lines follow as a finding ("1") that every
// reader of the answer shows.
void ReportPacedRateChange(int changeRow, int text, int statement, long double d) {
    Work().WorstChangeClass = kPacedChangeClass;
    Result().T_92[changeRow] = kPacedChangeClass;
    WriteComparisonHeading();
    Line(kEndMark);
    Line(kFindingMark);
    Line(Phrase(text));
    Line("   " + Phrase(kHeartRateName) + " " + FloatToStrPadded(3, 0, d));
    CA().ecg.result.DynamicsRecommendationCode = kUrgentCode;
    Result().r_din = kPacedChangeClass;
    SetStatus(statement, kPresentWithWalls);
    CA().ecg.result.CoreConclusion.Codes[1] = ToByte(statement);
}

// The shortcut for a paced rhythm; false when it wrote only the end line.
// A heart rate of 0 is not measured, and no change is reported against it.
bool ComparePacedRhythm() {
    using namespace tpar::ecg_field;
    const Tpar& now = WA().meas.Measurements;
    const long double rate = now.Values[0][kHeartRate];
    const long double before = WA().meas.PreviousMeasurements.Values[0][kHeartRate];
    const long double d = rate - before;
    if (rate > 0 && before > 0) {
        if (d > kPacedRateStep && (rate >= kTachycardiaRate || now.Values[0][kEpisodeRate] >= kTachycardiaRate)) {
            ReportPacedRateChange(kTachycardiaRow, kTachycardiaText, kTachycardiaStatement, d);
            return true;
        }
        if (d < -kPacedRateStep && rate <= kBradycardiaRate) {
            ReportPacedRateChange(kBradycardiaRow, kBradycardiaText, kBradycardiaStatement, d);
            return true;
        }
    }
    Line(kEndMark);
    return false;
}

// Which leads the current ECG has, whether both ECGs have the same ones,
// which walls can be compared, and the walls the current ECG localises a
// wall statement at (the gate of statement 74).
void DecideVisibility() {
    const LeadLayoutState& layout = WA().layout;
    const EarlierEcgLayout& earlier = WA().earlier;
    ComparisonState& w = Work();
    w.CurrentLeadPresent.Fill(uint8_t{0});
    for (int slot = 1; slot <= layout.LeadCount; ++slot) {
        const int16_t lead = layout.LeadOrder[slot];
        if (lead == 6 && WA().prep.CurrentLeadSetup.LayoutMode == kLeadSystem6)
            w.CurrentLeadPresent[13] = 1;
        else
            w.CurrentLeadPresent[lead] = 1;
    }
    w.SameLeadSet = layout.LeadCount == earlier.PreviousLeadCount && w.CurrentLeadPresent == earlier.PreviousLeadPresent;
    for (int wall = 1; wall <= kHeartWalls; ++wall) {
        bool visible = w.SameLeadSet != 0;
        for (int k = 1; k <= kWallLeadSlots && !visible; ++k) {
            const int lead = WallLead(wall, k);
            visible = lead != 0 && w.CurrentLeadPresent[lead] == 1 && earlier.PreviousLeadPresent[lead] == 1;
        }
        if (EarlierLacksWall(wall)) visible = false;
        w.WallVisible[wall] = visible ? 1 : 0;
    }
    FindingState& f = CA().ecg.findings;
    f.DynamicsWallGate.Fill(uint8_t{0});
    for (int s : kWallStatements) {
        if (Status(s) == 0) continue;
        for (int wall = 1; wall <= kHeartWalls; ++wall)
            if (w.WallVisible[wall] != 0 && CA().ecg.statements.StatementLocalisation[s][wall] != 0)
                f.DynamicsWallGate[wall] = 1;
    }
}

// The comparison's phrases whose text is more than a blank.
void EvaluateComparisonPhrases() {
    const LoadedDecisionTables& t = CA().tables;
    EcgConclusionState& ecg = CA().ecg;
    for (int r = 1; r <= t.TableRowCounts[8]; ++r) {
        const Usl8& row = t.PhraseRecords[r];
        if (row.PhraseBank != kComparisonPhraseBank || row.Spacing <= 0) continue;
        ecg.current.PhraseRecordPtr = ToInt16(r);
        for (int m = 1; m <= kPhrasesPerRow; ++m)
            if (row.Texts[m] > " ") EvalPhrase(m, ecg.findings.FindingFlags.PhraseFlags[row.Number][m]);
    }
}

void WriteClosingLines() {
    din_rez& r = Result();
    if (r.r_din == 0) Line(Phrase(kNoChangeText));
    // An improvement named (a finding gone, an overload lessened, the
    // repolarisation improved) with no change that raised the code reads as
    // an improvement, never as "no change".
    uint8_t& code = CA().ecg.result.DynamicsRecommendationCode;
    if (code == 0 && Work().ImprovementSeen != 0) code = kImprovementCode;
    if (CA().ecg.result.DynamicsRecommendationCode == kUrgentCode) {
        Line(kStatusMark);
        Line(Phrase(kCitoText));
    }
    r.r_din = Work().WorstChangeClass;
    if (r.r_din < Work().ImprovementSeen) r.r_din = Work().ImprovementSeen;
    Line(kEndMark);
}

}  // namespace

void ClearDynamicsResult() { Result() = din_rez{}; }

void CompareWithPreviousEcg() {
    CA().ecg.result.DynamicsRecommendationCode = 0;
    CA().ecg.selection.FinalMarksWritten = 0;
    ClearDynamicsResult();
    Work().WorstChangeClass = 0;
    Work().ImprovementSeen = 0;
    if (CA().ecg.rules.StackOverflowed != 0) return;

    if (IsPaced(WA().meas.Measurements) || IsPaced(WA().meas.PreviousMeasurements)) {
        if (ComparePacedRhythm()) WriteClosingLines();
        return;
    }

    ClearDynamicsFindingFlags();
    EvaluateComparisonConditions();
    DecideVisibility();
    RunRuleList();
    EvaluateComparisonPhrases();

    WriteIntervalChanges();
    WriteChangeRows();
    AdjustChangedStatements();
    WriteDynamicsStatements();
    WriteClosingLines();
}

}  // namespace ecg
