// Condition explanations: a condition row behind a statement, in words, in
// conclusion channel 0.
//
// Every printer of a single condition (kinds 1, 2, 3, 4, 9) follows one
// frame:
//   gate      explanation format: the row is explained only while its
//             finding flag is set, and the flag is cleared (rows of lead
//             mode 1 hold only inside a rule and are always explained; a
//             comparison row has no gate); listing format: the row's number
//             and its bookkeeping marks
//   body      the condition itself: property and values, or parameter,
//             relation and threshold
//   leads     the leads in which the row held (not for inter-lead rows,
//             which name their two leads in the body)
//   closing   " в предыд.ЭКГ " for a row of the earlier ECG, and the line
//             ends
// A dynamics row (kind 10) has a frame of its own and is printed in both
// formats alike.
#include <cmath>
#include <string>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/statements/explanation_printers.h"
#include "conclusion/statements/explanation_texts.h"
#include "conclusion/statements/statements.h"
#include "conclusion/tables/fixed_rows.h"

namespace ecg {
namespace {

using namespace explain;

constexpr int kEarlierEcgGroup = 15;  // rows of Group 15 describe the earlier ECG
constexpr int kFirstEcgProperty = 16; // properties 16..49 are whole-ECG codes
constexpr int kLastProperty = 49;
constexpr int kFirstNamedProperty = 8;  // 1..7 name a wave, 8..49 have names of their own

enum Operation { kDifference = 1, kQuotientForm = 2, kSum = 3, kProductForm = 4 };
enum Sense { kSenseListed = 1 };
enum Mark { kMarkUsed = 1 };

void Write(std::string_view text) { ConclWrite(ONEECG, std::string(text)); }
void EndLine(std::string_view text = {}) { ConclWriteLn(ONEECG, std::string(text)); }

// The row's bookkeeping in the listing format: a Group outside 1..15 is
// flagged, a row marked as used by the program gets a line of its own.
void ListingMarks(int32_t group, int32_t mark) {
    if (group < 1 || group > kEarlierEcgGroup) Write(kGroupOutOfRange);
    if (mark == kMarkUsed) EndLine(kUsedMark);
}

// The gate of the rows of kinds 1, 2 and 3: false when the row is not to be
// explained (its flag is 0); the flag is cleared when it is.
bool PassesFlagGate(int32_t lead_mode, uint8_t& flag) {
    if (lead_mode == 1) return true;
    if (flag == 0) return false;
    flag = 0;
    return true;
}

// Closing of the rows of kinds 1, 2 and 3.
void CloseConditionLine(int32_t group) {
    if (group == kEarlierEcgGroup) Write(Phrase(kInEarlierEcg));
    EndLine();
}

// The leads a row kept, as the share quantifiers print them.
void TakeHeldLeads(const RowLeads& kept) { CA().ecg.rules.ConditionLeads = kept; }

// The tolerance of a row, printed by the listing format only.
void ListingTolerance(float tolerance, int decimals) {
    if (ListingFormat() && tolerance != 0.0f) Write(" [" + FloatToStrPadded(5, decimals, tolerance) + "] ");
}

// A product-form coefficient of an inter-lead or comparison row: two
// decimals when its second decimal matters, else one.
void PrintProductCoefficient(float c) {
    const float tenfold = 10.0f * c;
    if (tenfold - std::trunc(tenfold) >= 0.01f)
        Write(FloatToStrPadded(4, 2, c));
    else
        Write(FloatToStrPadded(3, 1, c));
}

// A parameter name, for an inter-lead row followed by its lead.
void PrintNameInLead(int32_t column, int32_t lead) {
    PrintParameterName(column);
    if (lead >= 1 && lead <= 12) Write(" (" + LeadName(lead) + ") ");
}

// The values of a coded-property row: the row's own list (listed form), or
// the values coded in the leads in which the row held (found form).
void PrintCodedValues(const Usl1& row, const RowLeads& kept) {
    const int32_t p = row.Property;
    const bool no_kept_lead = kept[1] == 0 && kept[2] == 0 && kept[3] == 0;
    if (ListingFormat() || row.Sense == kSenseListed || no_kept_lead) {
        for (int b = 1; b <= 4; ++b) {
            const int32_t v = row.Values[b];
            if (v <= 0) continue;
            if (row.Sense < 1 || row.Sense > 3) ThrowIndexError(row.Sense, 1, 3);
            Write(Phrase(kSenseBase + row.Sense) + CodedValueText(p, v, false));
        }
        return;
    }
    const Tpar& m = WA().meas.Measurements;
    for (int i = 1; i <= kRowLeadSlots && kept[i] != 0; ++i) {
        const int32_t v = p < kFirstEcgProperty ? m.LeadCodes[kept[i]][p] : m.EcgCodes[p - 15];
        if (v == 0) break;
        if (i > 1) Write(", ");
        Write(CodedValueText(p, v, true));
    }
}

}  // namespace

void ExplainCodeCondition() {
    EcgConclusionState& e = CA().ecg;
    const int16_t n = e.current.CodeConditionPtr;
    const Usl1& row = CA().tables.CodeConditions[n];
    if (!ListingFormat()) {
        if (!PassesFlagGate(row.LeadMode, e.findings.FindingFlags.V1[n])) return CloseConditionLine(row.Group);
    } else {
        Write(std::string(kCodeHeader) + IntToStrPadded(row.Number, 2));
        ListingMarks(row.Group, row.Mark);
    }
    const int32_t p = row.Property;
    if (p == kPropertyFastWideRhythm) {  // the beats' mark, no code of the record
        Write(kFastWideRhythmName);
        for (int b = 1; b <= 4 && row.Values[b] > 0; ++b)
            Write(row.Values[b] == kFastWideRhythmMarked ? kFastWideMarked : kFastWideNotMarked);
        e.rules.ConditionLeads.Fill(uint8_t{0});
        PrintConditionLeads(1, row.Mark, row.LeadMode, row.MinLeads, row.ShownLeads);
        return CloseConditionLine(row.Group);
    }
    if (p == kPropertyComplexesUnderNoise) {  // the beats' complexes under the noise, no code of the record
        Write(kComplexesUnderNoiseName);
        for (int b = 1; b <= 4 && row.Values[b] > 0; ++b)
            Write(row.Values[b] == kComplexesUnderNoise ? kFastWideMarked : kFastWideNotMarked);
        e.rules.ConditionLeads.Fill(uint8_t{0});
        PrintConditionLeads(1, row.Mark, row.LeadMode, row.MinLeads, row.ShownLeads);
        return CloseConditionLine(row.Group);
    }
    if (p < 1 || p > kLastProperty) return;  // the line stays open
    if (p < kFirstNamedProperty)
        Write(" " + Phrase(kLeadCodeNameBase + p) + " ");
    else
        Write(Phrase(kPropertyNameBase + p));
    const RowLeads& kept = e.findings.CodeConditionLeads[n];
    PrintCodedValues(row, kept);
    // Whole-ECG properties name no leads of their own.
    if (p < kFirstEcgProperty)
        TakeHeldLeads(kept);
    else
        e.rules.ConditionLeads.Fill(uint8_t{0});
    PrintConditionLeads(1, row.Mark, row.LeadMode, row.MinLeads, row.ShownLeads);
    CloseConditionLine(row.Group);
}

void ExplainThresholdCondition() {
    EcgConclusionState& e = CA().ecg;
    const int16_t n = e.current.ThresholdConditionPtr;
    const Usl2& row = CA().tables.ThresholdConditions[n];
    if (!ListingFormat()) {
        if (!PassesFlagGate(row.LeadMode, e.findings.FindingFlags.V2[n])) return CloseConditionLine(row.Group);
    } else {
        Write(Phrase(kThresholdHeader) + IntToStrPadded(row.Number, 2) + " ");
        ListingMarks(row.Group, row.Mark);
    }
    PrintParameterName(row.Param);
    PrintRelation(row.Param, row.Relation);
    PrintParameterValue(row.Param, row.Threshold);
    ListingTolerance(row.Tolerance, 2);
    TakeHeldLeads(e.findings.ThresholdConditionLeads[n]);
    PrintConditionLeads(2, row.Mark, row.LeadMode, row.MinLeads, row.ShownLeads);
    CloseConditionLine(row.Group);
}

void ExplainArithmeticCondition() {
    EcgConclusionState& e = CA().ecg;
    const int16_t n = e.current.ArithmeticConditionPtr;
    const Usl3& row = CA().tables.ArithmeticConditions[n];
    if (!ListingFormat()) {
        if (!PassesFlagGate(row.LeadMode, e.findings.FindingFlags.V3[n])) return CloseConditionLine(row.Group);
    } else {
        Write(Phrase(kTwoValueHeader) + IntToStrPadded(row.Number, 2) + " ");
        ListingMarks(row.Group, row.Mark);
    }
    const int32_t p1 = row.Params[1], p2 = row.Params[2];
    const float c = row.Threshold;
    PrintParameterName(p1);
    if (row.Operation == kSum) {
        Write(" + ");
        PrintParameterName(p2);
        PrintRelation(p1, row.Relation);
        PrintParameterValue(p1, c);
    } else {
        PrintRelation(p1, row.Relation);
        if (row.Operation == kQuotientForm) PrintQuotientCoefficient(c);
        if (row.Operation == kProductForm) Write(FloatToStrPadded(4, 2, c));
        PrintParameterName(p2);
        if (row.Operation == kDifference && c != 0.0f) {
            Write(Phrase(kBy));
            PrintParameterValue(p1, c);
        }
    }
    ListingTolerance(row.Tolerance, 3);
    TakeHeldLeads(e.findings.ArithmeticConditionLeads[n]);
    PrintConditionLeads(3, row.Mark, row.LeadMode, row.MinLeads, row.ShownLeads);
    CloseConditionLine(row.Group);
}

void ExplainInterLeadCondition() {
    EcgConclusionState& e = CA().ecg;
    const int16_t n = e.current.InterLeadConditionPtr;
    const Usl4& row = CA().tables.InterLeadConditions[n];
    if (!ListingFormat()) {
        uint8_t& flag = e.findings.FindingFlags.V4[n];
        if (flag == 0) return EndLine();
        flag = 0;
    } else {
        Write(Phrase(kInterLeadHeader) + IntToStrPadded(row.Number, 2) + " ");
        ListingMarks(row.Group, row.Mark);
    }
    const int32_t p1 = row.Params[1], p2 = row.Params[2];
    const float c = row.Threshold;
    PrintNameInLead(p1, row.Leads[1]);
    if (row.Operation == kSum) {
        Write(" + ");
        PrintNameInLead(p2, row.Leads[2]);
        PrintRelation(p1, row.Relation);
        PrintParameterValue(p1, c);
    } else {
        PrintRelation(p1, row.Relation);
        if (row.Operation == kQuotientForm) PrintQuotientCoefficient(c);
        if (row.Operation == kProductForm) PrintProductCoefficient(c);
        PrintNameInLead(p2, row.Leads[2]);
        if (row.Operation == kDifference && c != 0.0f) {
            Write(Phrase(kBy));
            PrintParameterValue(p1, c);
        }
    }
    ListingTolerance(row.Tolerance, 2);
    EndLine();
}

void ExplainComparisonCondition() {
    EcgConclusionState& e = CA().ecg;
    const int16_t n = e.current.ComparisonConditionPtr;
    const Usl9& row = CA().tables.ComparisonConditions[n];
    if (ListingFormat()) {
        Write(std::string(kComparisonHeader) + IntToStrPadded(row.Number, 2) + " ");
        ListingMarks(row.Group, row.Mark);
    }
    const int32_t p1 = row.Param;
    const int32_t p2 = row.PreviousParam > 0 ? row.PreviousParam : p1;
    const float c = row.Threshold;
    PrintParameterName(p1);
    Write(Phrase(kSecondEcg));
    if (row.Operation == kSum) {
        Write(" + ");
        PrintParameterName(p2);
        Write(Phrase(kFirstEcg));
        PrintRelation(p1, row.Relation);
        PrintParameterValue(p1, c);
    } else {
        PrintRelation(p1, row.Relation);
        if (row.Operation == kQuotientForm) PrintQuotientCoefficient(c);
        if (row.Operation == kProductForm) PrintProductCoefficient(c);
        Write(" ");
        PrintParameterName(p2);
        Write(Phrase(kFirstEcg));
        if (row.Operation == kDifference && c != 0.0f) {
            Write(Phrase(kBy));
            PrintParameterValue(p1, c);
        }
    }
    ListingTolerance(row.Tolerance, 2);
    TakeHeldLeads(e.findings.ComparisonConditionLeads[n]);
    PrintConditionLeads(9, row.Mark, row.LeadMode, row.MinLeads, row.ShownLeads);
    EndLine();
}

// A dynamics row: which ECG's statements are tested, how they combine and
// on which walls, then a line of the statements' codes.
void ExplainDynamicsCondition() {
    const LoadedDecisionTables& t = CA().tables;
    const Usl10& row = t.DynamicsConditions[CA().ecg.current.DynamicsConditionPtr];
    Write(std::string(kDynamicsHeader) + IntToStrPadded(row.Number, 2) + " ");
    if (row.Mark == kMarkUsed) EndLine(kUsedMark);
    if (row.StatementNumbers[1] == 0) return EndLine(kEmptyRecord);
    if (row.UseCurrent > 1) ThrowIndexError(row.UseCurrent, 0, 1);
    if (row.CombineMode < 0 || row.CombineMode > 3) ThrowIndexError(row.CombineMode, 0, 3);
    Write(Phrase(kIn) + Phrase(kWhichEcgBase + row.UseCurrent) + Phrase(kEcg) +
          Phrase(kCombineModeBase + row.CombineMode));
    if (row.UseStatus != 0) {
        for (int i = 1; i <= kHeartWalls && row.Walls[i] != 0; ++i) {
            const int32_t w = row.Walls[i];
            if (w < 1 || w > 10) ThrowIndexError(w, 1, 10);
            Write("  " + Phrase(kWallNameBase + w));
        }
    } else {
        Write(Phrase(kWithoutWalls));
    }
    EndLine();
    Write(std::string(11, ' '));
    for (int i = 1; i <= 10; ++i) {
        const int32_t s = row.StatementNumbers[i];
        if (s < 1 || s > t.TableRowCounts[7]) break;
        const Usl7& statement = t.Statements[s];
        if (statement.Text != " ")
            Write(statement.Code + ",  ");
        else
            EndLine(kBlankStatement);
    }
    EndLine();
}

void ExplainCondition(int16_t kind, int16_t row) {
    CurrentConditionRows& current = CA().ecg.current;
    auto checked = [row](int capacity) {
        if (row < 1 || row > capacity) ThrowIndexError(row, 1, capacity);
        return row;
    };
    switch (kind) {
    case 1: current.CodeConditionPtr = checked(kCodeConditionRows); return ExplainCodeCondition();
    case 2: current.ThresholdConditionPtr = checked(kThresholdConditionRows); return ExplainThresholdCondition();
    case 3: current.ArithmeticConditionPtr = checked(kArithmeticConditionRows); return ExplainArithmeticCondition();
    case 4: current.InterLeadConditionPtr = checked(kInterLeadConditionRows); return ExplainInterLeadCondition();
    case 9: current.ComparisonConditionPtr = checked(kComparisonConditionRows); return ExplainComparisonCondition();
    case 5: current.CompositeRulePtr = checked(kCompositeRuleRows); return ExplainRule(5);
    case 6: current.CountRulePtr = checked(kCountRuleRows); return ExplainRule(6);
    default: return;  // statements, phrases and dynamics rows are not explained on their own
    }
}

}  // namespace ecg
