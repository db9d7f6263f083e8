// The printers of the explanations: one per condition kind and the pieces
// they share (parameter names, relations, values, lead texts).  They write
// into conclusion channel 0, a piece of the open line at a time, in the
// format that ExplanationMode selects:
//
//   explanation format (1)  the row in words, only while its finding flag is
//                           set, clearing the flag: a condition is explained
//                           at most once per interpretation
//   listing format (0)      the row with its number and bookkeeping marks
//
// A printer reads its row from the current-row reference of its table
// (CurrentConditionRows).  A code value, relation or lead mode outside its
// text table is a RangeError.
#pragma once

#include <cstdint>
#include <string>

#include "conclusion/tables/table_records.h"

namespace ecg {

// True while the listing format is selected (ExplanationMode 0).
bool ListingFormat();

// The per-kind printers; each ends its line (apart from a coded-property
// row whose property is outside 1..49, which leaves the line open).
void ExplainCodeCondition();        // kind 1, CodeConditionPtr
void ExplainThresholdCondition();   // kind 2, ThresholdConditionPtr
void ExplainArithmeticCondition();  // kind 3, ArithmeticConditionPtr
void ExplainInterLeadCondition();   // kind 4, InterLeadConditionPtr
void ExplainComparisonCondition();  // kind 9, ComparisonConditionPtr
void ExplainDynamicsCondition();    // kind 10, DynamicsConditionPtr

// The lead text of a row: how many of which leads, and the leads themselves
// (ConditionLeads for the share quantifiers, the recorded ones of `leads`
// for the others).  Named leads are marked for the current statement.
// `caller_kind` 5 is a composite rule, whose listing is not indented.
void PrintConditionLeads(int caller_kind, int32_t mark, int32_t lead_mode, int32_t minimum, Ott leads);

// " " + the short name of measurement column 1..46 (" *****" outside).
void PrintParameterName(int32_t column);
// The relation 1..5 as text (" ниже " for ST below a level).
void PrintRelation(int32_t column, int32_t relation);
// A value of a column in the column's unit; nothing for a column outside
// 1..46.
void PrintParameterValue(int32_t column, float value);

// The coefficient of a quotient-form condition after "1/": one decimal when
// it has a fractional part, else a whole number.
void PrintQuotientCoefficient(float c);

// Marks `lead` 1..12 for the statement being written (StatementPtr): in
// StatementLeadMarksSingle while the earlier ECG of a comparison is
// concluded, in StatementLeadMarks while the current one is; nothing
// otherwise.
void MarkStatementLead(int lead);

// The short name of lead 1..12 of the recording ("I" .. "V6").
std::string LeadName(int lead);

// The text of value `v` of coded property `property` 1..49.  `found` selects
// the form of a value read from the measurements rather than listed in the
// row (it differs for the AV conduction ratio).
std::string CodedValueText(int32_t property, int32_t v, bool found);

}  // namespace ecg
