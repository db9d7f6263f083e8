#include "conclusion/tables/condition_evaluators.h"

#include <cmath>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/tables/fixed_rows.h"
#include "conclusion/tables/shown_leads.h"

namespace ecg {
namespace {

// Rows of Group 15 and above describe the earlier ECG of a comparison.
constexpr int kEarlierEcgGroup = 15;
// Whole-ECG codes 4 and 5 are the ECG's two diagnosis codes; properties 19
// and 20 both test them.
constexpr int kDiagnosisProperty1 = 19;
constexpr int kDiagnosisProperty2 = 20;
constexpr int kDiagnosisCode1 = 4;
constexpr int kDiagnosisCode2 = 5;
// Per-lead properties are 1..15, whole-ECG properties 16..49 address code
// property - 15.
constexpr int kFirstEcgProperty = 16;
constexpr int kEcgPropertyOffset = 15;
// Per-lead code 5 lists the value 7 as an alias of its code 1.
constexpr int kAliasedProperty = 5;
constexpr int kAliasValue = 7;
constexpr int kAliasedCode = 1;
// Sense 2 inverts a coded-property row: it holds when no value matches.
constexpr int kSenseNoneMatches = 2;

// The inter-lead rows with a rule of their own, by number.
constexpr int kWidenedRowsFirst = kLeadPairWidenedFirst;  // 101..110: the threshold widens while code row 44 holds
constexpr int kWidenedRowsLast = kLeadPairWidenedLast;
constexpr int kWideningCodeRow = kCodeWidensLeadPairs;
constexpr float kWidening = 2.0f;
constexpr int kRowsPlusV6First = kLeadPairPlusV6First;  // 126, 127: plus field 45 of V6
constexpr int kRowsPlusV6Last = kLeadPairPlusV6Last;
constexpr int kRowPlusChestLeads = kLeadPairPlusChestLeads;  // plus field 45 of V2..V6
constexpr int kRowPlusLeadsFrom3 = kLeadPairPlusLeadsFromIII; // plus field 45 of III..V6
constexpr int kLeadV2 = 8;
constexpr int kLeadV6 = 12;
constexpr int kLeadIII = 3;
// Field 45 of a lead: its amplitude plus the larger of Q and S.
constexpr int kSpanField = 45;
// Two R amplitudes (field 5) are compared only where no large Q (field 4)
// stands beside a small R' (field 6).
constexpr int kRField = 5;
constexpr int kQField = 4;
constexpr int kRPrimeField = 6;

enum Operation { kDifference = 1, kQuotientForm = 2, kSum = 3, kProductForm = 4 };
enum Relation { kLess = 1, kLessEqual = 2, kGreater = 3, kGreaterEqual = 4, kDiffersByAtLeast = 5 };

void CheckLead(int16_t lead) {
    if (lead < 0 || lead > 12) ThrowIndexError(lead, 0, 12);
}

const Tpar& RecordOfGroup(int32_t group) {
    const MeasurementRecords& m = WA().meas;
    return group < kEarlierEcgGroup ? m.Measurements : m.PreviousMeasurements;
}

// The value, threshold and relation that two values combined by `operation`
// are tested with.  False when the combination is undefined (a quotient by a
// coefficient of 0): the row then does not hold.
struct Combined {
    float value = 0.0f;
    float threshold = 0.0f;
    int relation = 0;
};

bool Combine(int32_t operation, int32_t relation, float a, float b, float coefficient, Combined& out) {
    out.relation = relation;
    out.threshold = coefficient;
    switch (operation) {
    case kDifference:
        // Relations 1 and 2 ask whether the second value exceeds the first,
        // 3 and 4 whether the first exceeds the second, 5 whether they differ.
        if (relation == kDiffersByAtLeast) {
            out.value = std::fabs(a - b);
        } else if (relation == kLess || relation == kLessEqual) {
            out.value = b - a;
            out.relation = relation + 2;
        } else {
            out.value = a - b;
        }
        return true;
    case kQuotientForm:
        if (coefficient == 0.0f) return false;
        out.value = a - b / coefficient;
        out.threshold = 0.0f;
        return true;
    case kSum:
        out.value = a + b;
        return true;
    case kProductForm:
        out.value = a - b * coefficient;
        out.threshold = 0.0f;
        return true;
    default:
        out.value = 0.0f;
        return true;
    }
}

// Field 45 summed over the lead rows first..last, in single precision; the
// sum is added to the value as a whole.
float SpanSum(const Tpar& rec, int first, int last) {
    float sum = 0.0f;
    for (int l = first; l <= last; ++l) sum = sum + rec.Values[l][kSpanField];
    return sum;
}

// A whole-ECG row of the current ECG (lead 0) over a column measured on a
// lead the recording lacks shows nothing; the decision's flag says so.
bool WholeEcgRowNotShown(int32_t group, int16_t lead, int32_t first, int32_t second) {
    const bool not_shown = group < kEarlierEcgGroup && lead == 0 &&
                           (WholeEcgColumnNotShown(first) || WholeEcgColumnNotShown(second));
    CA().ecg.rules.DecisionNotShown = not_shown ? 1 : 0;
    return not_shown;
}

// An inter-lead row over a lead the recording of the limb leads lacks: its
// two leads and the leads whose spans it adds.
bool InterLeadRowNotShown(const Usl4& row) {
    if (!ReadsLimbLeadRecording()) return false;
    const auto lacks = [](int first, int last) {
        for (int l = first; l <= last; ++l)
            if (!LeadRecorded(ToInt16(l))) return true;
        return false;
    };
    for (int k = 1; k <= 2; ++k)
        if (row.Leads[k] > 0 && lacks(row.Leads[k], row.Leads[k])) return true;
    if (row.Number >= kRowsPlusV6First && row.Number <= kRowsPlusV6Last) return lacks(kLeadV6, kLeadV6);
    if (row.Number == kRowPlusChestLeads) return lacks(kLeadV2, kLeadV6);
    if (row.Number == kRowPlusLeadsFrom3) return lacks(kLeadIII, kLeadV6);
    return false;
}

}  // namespace

uint8_t StoredFinding(int32_t kind, int32_t row) {
    const Sled& f = CA().ecg.findings.FindingFlags;
    switch (kind) {
    case 1: return f.V1[row];
    case 2: return f.V2[row];
    case 3: return f.V3[row];
    case 4: return f.V4[row];
    case 5: return f.V5[row];
    case 6: return f.V6[row];
    case 7: return f.V7[row] >= 2 ? 1 : 0;  // possible or present
    case 9: return f.V9[row];
    case 10: return f.V10[row];
    default: return 0;
    }
}

void CompareWithTolerance(uint8_t& result, int relation, int /*param*/, float value, float threshold,
                          float tolerance) {
    const float t = threshold + tolerance;
    switch (relation) {
    case kLess: result = value < t; break;
    case kLessEqual: result = value <= t; break;
    case kGreater: result = value > t; break;
    case kGreaterEqual:
    case kDiffersByAtLeast: result = value >= t; break;
    default: break;  // not a relation: the caller's byte stays
    }
}

void EvalCodeCondition(uint8_t& result, int16_t lead) {
    CheckLead(lead);
    const Usl1& row = CA().tables.CodeConditions[CA().ecg.current.CodeConditionPtr];
    CA().ecg.rules.DecisionNotShown = 0;
    const Tpar& rec = RecordOfGroup(row.Group);
    const bool inverted = row.Sense == kSenseNoneMatches;
    result = inverted ? 1 : 0;
    for (int b = 1; b <= 4; ++b) {
        const int32_t v = row.Values[b];
        if (v <= 0) break;
        bool match = false;
        if (row.Property == kDiagnosisProperty1 || row.Property == kDiagnosisProperty2) {
            match = v == rec.EcgCodes[kDiagnosisCode1] || v == rec.EcgCodes[kDiagnosisCode2];
            if (row.Group < kEarlierEcgGroup) {
                const PatientInputs& p = WA().patient;
                match = match || v == p.CarriedDiagnosisCode1 || v == p.CarriedDiagnosisCode2;
            }
        } else if (row.Property == kPropertyFastWideRhythm) {
            // Not a code of the measurement record: unknown, so unmarked,
            // for an earlier ECG.
            match = v == (row.Group < kEarlierEcgGroup && FastWideRhythm() ? kFastWideRhythmMarked
                                                                           : kFastWideRhythmNotMarked);
        } else if (row.Property == kPropertyComplexesUnderNoise) {
            // Likewise no code of the record: 1 for an earlier ECG.
            const bool under_noise = row.Group < kEarlierEcgGroup && MuscleNoiseOverComplexes() && !FastWideRhythm() &&
                                     WA().beatresults.NoRepeatingComplex == 0;
            match = v == (under_noise ? kComplexesUnderNoise : kComplexesUnderNoiseNot);
        } else if (row.Property < kFirstEcgProperty) {
            const int16_t code = rec.LeadCodes[lead == 0 ? 1 : lead][row.Property];
            match = v == code || (row.Property == kAliasedProperty && v == kAliasValue && code == kAliasedCode);
        } else {
            match = v == rec.EcgCodes[row.Property - kEcgPropertyOffset];
        }
        if (match) {
            result = inverted ? 0 : 1;
            return;
        }
    }
}

void EvalThresholdCondition(uint8_t& result, int16_t lead) {
    CheckLead(lead);
    const Usl2& row = CA().tables.ThresholdConditions[CA().ecg.current.ThresholdConditionPtr];
    if (WholeEcgRowNotShown(row.Group, lead, row.Param, row.Param)) {
        result = 0;
        return;
    }
    const float value = RecordOfGroup(row.Group).Values[lead][row.Param];
    CompareWithTolerance(result, row.Relation, row.Param, value, row.Threshold, row.Tolerance);
}

void EvalArithmeticCondition(uint8_t& result, int16_t lead) {
    CheckLead(lead);
    const Usl3& row = CA().tables.ArithmeticConditions[CA().ecg.current.ArithmeticConditionPtr];
    if (WholeEcgRowNotShown(row.Group, lead, row.Params[1], row.Params[2])) {
        result = 0;
        return;
    }
    const auto& values = RecordOfGroup(row.Group).Values[lead];
    Combined c;
    if (!Combine(row.Operation, row.Relation, values[row.Params[1]], values[row.Params[2]], row.Threshold, c)) {
        result = 0;
        return;
    }
    CompareWithTolerance(result, c.relation, row.Params[1], c.value, c.threshold, row.Tolerance);
}

void EvalDynamicsCondition(uint8_t& result, int16_t lead) {
    CheckLead(lead);
    CA().ecg.rules.DecisionNotShown = 0;
    const Usl9& row = CA().tables.ComparisonConditions[CA().ecg.current.ComparisonConditionPtr];
    const MeasurementRecords& m = WA().meas;
    const float a = m.Measurements.Values[lead][row.Param];
    const float b = m.PreviousMeasurements.Values[lead][row.PreviousParam == 0 ? row.Param : row.PreviousParam];
    Combined c;
    if (!Combine(row.Operation, row.Relation, a, b, row.Threshold, c)) {
        result = 0;
        return;
    }
    CompareWithTolerance(result, c.relation, row.Param, c.value, c.threshold, row.Tolerance);
}

void EvalInterLeadCondition(uint8_t& result) {
    const Usl4& row = CA().tables.InterLeadConditions[CA().ecg.current.InterLeadConditionPtr];
    if (InterLeadRowNotShown(row)) {
        CA().ecg.rules.DecisionNotShown = 1;
        result = 0;
        return;
    }
    CA().ecg.rules.DecisionNotShown = 0;
    const Tpar& rec = WA().meas.Measurements;
    const auto& first = rec.Values[row.Leads[1]];
    const auto& second = rec.Values[row.Leads[2]];
    float a = first[row.Params[1]];
    float b = second[row.Params[2]];
    if (row.Operation == kDifference && row.Params[1] == kRField && row.Params[2] == kRField) {
        if (first[kQField] > 1.0f && first[kRPrimeField] < 1.0f) a = 0.0f;
        if (second[kQField] > 1.0f && second[kRPrimeField] < 1.0f) b = 0.0f;
    }
    Combined c;
    if (!Combine(row.Operation, row.Relation, a, b, row.Threshold, c)) {
        result = 0;
        return;
    }
    if (row.Number >= kWidenedRowsFirst && row.Number <= kWidenedRowsLast &&
        CA().ecg.findings.FindingFlags.V1[kWideningCodeRow] != 0) {
        c.threshold = c.threshold + kWidening;
    } else if (row.Number >= kRowsPlusV6First && row.Number <= kRowsPlusV6Last) {
        c.value = c.value + rec.Values[kLeadV6][kSpanField];
    } else if (row.Number == kRowPlusChestLeads) {
        c.value = c.value + SpanSum(rec, kLeadV2, kLeadV6);
    } else if (row.Number == kRowPlusLeadsFrom3) {
        c.value = c.value + SpanSum(rec, kLeadIII, kLeadV6);
    }
    CompareWithTolerance(result, c.relation, row.Params[1], c.value, c.threshold, row.Tolerance);
}

void EvalPhrase(int phrase, uint8_t& result) {
    const Usl8& row = CA().tables.PhraseRecords[CA().ecg.current.PhraseRecordPtr];
    const auto& kinds = row.PrereqKinds[phrase];
    result = 1;
    for (int c = 1; c <= kPhrasePrerequisites; ++c) {
        const int32_t kind = kinds[c];
        if (kind == 0) continue;
        const bool holds = StoredFinding(kind, row.PrereqRows[phrase][c]) != 0;
        const int32_t wanted = row.PrereqStates[phrase][c];
        if ((holds && wanted == 1) || (!holds && wanted == 0)) {
            result = 0;
            return;
        }
    }
}

int16_t IsLeadAvailable(int /*kind*/, int16_t lead) {
    if (lead == 0) return 0;
    const LeadLayoutState& layout = WA().layout;
    bool present = false;
    for (int slot = 1; slot <= layout.LeadCount && !present; ++slot) present = layout.LeadOrder[slot] == lead;
    if (!present) return 0;
    if (CA().ecg.findings.DynamicsBank == 1 && WA().earlier.PreviousLeadPresent[lead] != 1) return 0;
    return 1;
}

}  // namespace ecg
