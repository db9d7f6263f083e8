// The condition evaluators: each decides the current row of one condition
// table (conclusion_area.h, CurrentConditionRows) in one lead of the
// measurement record and writes one result byte, 0 false and 1 true.
//
// A lead argument is 0 for the whole-ECG row and 1..12 for the lead rows
// (I, II, III, aVR, aVL, aVF, V1..V6).  A row of Group below 15 reads the
// current ECG (Measurements), 15 and above the earlier ECG
// (PreviousMeasurements).  All values and the threshold are single
// precision.  Every index is checked: a lead, column, property, phrase or row
// outside its table is a RangeError that ends the evaluation.
#pragma once

#include <cstdint>

namespace ecg {

// The relation test every evaluator shares: the value against threshold +
// tolerance (summed in single precision) by relation 1 <, 2 <=, 3 >, 4 and 5
// >=.  A relation outside 1..5 leaves `result` as it was; a NaN compares
// false.  `param` names the tested column and takes no part in the test.
void CompareWithTolerance(uint8_t& result, int relation, int param, float value, float threshold,
                          float tolerance);

// The current coded-property row (kind 1) in `lead`; a per-lead property read
// for lead 0 reads lead I.
void EvalCodeCondition(uint8_t& result, int16_t lead);

// The current parameter-versus-threshold row (kind 2) in `lead` 0..12.
void EvalThresholdCondition(uint8_t& result, int16_t lead);

// The current two-parameter row (kind 3) in `lead` 0..12.
void EvalArithmeticCondition(uint8_t& result, int16_t lead);

// The current current-versus-earlier row (kind 9) in `lead` 0..12.
void EvalDynamicsCondition(uint8_t& result, int16_t lead);

// The current inter-lead row (kind 4); its two rows are named in the row.
void EvalInterLeadCondition(uint8_t& result);

// The three prerequisites of phrase `phrase` (1 or 2) of the current phrase
// row (kind 8).
void EvalPhrase(int phrase, uint8_t& result);

// The stored finding of row `row` of kind `kind`: the result byte of kinds
// 1..6, 9 and 10, and for kind 7 1 when the statement is possible or present
// (status 2 or more); 0 for any other kind.
uint8_t StoredFinding(int32_t kind, int32_t row);

// 1 when `lead` 1..12 is one of the ECG's leads and, with the dynamics bank
// in force, also one of the earlier ECG's; lead 0 never is.  `kind` names
// the row's kind and takes no part.
int16_t IsLeadAvailable(int kind, int16_t lead);

}  // namespace ecg
