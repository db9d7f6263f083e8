// The passes of the comparison that turn the evaluated dynamics tables into
// statement changes, and the terms they share.  They run after the interval
// line, in this order:
//
//   change rows     WriteChangeRows: the 52 change rows of "ud92.dta", each
//                   a statement that disappeared ("-Не регистрируется ") or
//                   appeared or changed ("-Отмеч. появление "), with its
//                   gate, sub-conditions and change classes
//   adjustments     AdjustChangedStatements: related statements weakened,
//                   the increase and decrease lines of "ud91.dta", the
//                   transition zone, the wall statements checked against
//                   the leads both ECGs show, the QRS-amplitude test of
//                   statement 72 and the fixed absorptions
//   statements      WriteDynamicsStatements: the present statements of the
//                   dynamics conclusion in output order, written and graded
//
// Status means the statement's byte in V7 of the finding flags (the current
// ECG) or in W72 of the earlier ECG's statement results; 2 or more counts as
// present, 4 or more as definite.
#pragma once

#include <cstdint>

#include "base/checked.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/tables/fixed_rows.h"

namespace ecg::comparison {

// Leads 1..12 (I, II, III, aVR, aVL, aVF, V1..V6) through which a heart wall
// is seen, up to three per wall, 0 = none.
inline constexpr int kWallLeadSlots = 3;
inline constexpr int kWallLeads[kHeartWalls][kWallLeadSlots] = {
    {9, 1, 0},   // anterior: V3, I
    {2, 3, 6},   // inferior: II, III, aVF
    {7, 8, 0},   // anteroseptal: V1, V2
    {10, 0, 0},  // apical: V4
    {11, 12, 0}, // lateral: V5, V6
    {5, 0, 0},   // high lateral: aVL
    {7, 8, 0},   // posterior: V1, V2
};

// Statements whose walls gate statement 74 of the dynamics walk.
inline constexpr int kWallStatements[] = {14, 98, 11, 100, 57, 19, 27, 13, 53, 67, 65, 3, 1, 18, 103};

// Statement statuses.
inline constexpr uint8_t kAbsent = 1;
inline constexpr uint8_t kPresent = 4;
inline constexpr uint8_t kPresentWithWalls = 5;

// A vector of leads 1..12 with element 13 for lead 6 under lead-system code 6.
using LeadPresence = CheckedArray<uint8_t, 1, 13>;

// Lead w-slot k of wall `wall` 1..7 (0 = none); a wall outside 1..7 is a
// RangeError.
int WallLead(int wall, int k);

// 1 when some lead of `wall` is 1 in `present`.
bool WallSeenIn(int wall, const LeadPresence& present);

// Whether a current ECG of twelve leads is compared with an earlier one read
// with its leads (shown_leads.h) that lacks a lead of `wall`: a wall whose
// findings the earlier ECG could not read.
bool EarlierLacksWall(int wall);

// Status of statement s 1..127 in the current ECG, and in the earlier ECG.
// Where either ECG has fewer than twelve leads, a statement of a single
// conclusion outside the rhythm statements (rhythm_statements.h) reads 0 in
// both, but for a recording read with its leads beside one of twelve leads
// (comparison_terms.cpp).
uint8_t Status(int s);
uint8_t EarlierStatus(int s);
void SetStatus(int s, uint8_t v);

// The stored value of term (kind, row): kinds 1..6 the result byte of that
// row (V1..V6), 7 whether statement `row` is present now (1 or 0), 9 and 10
// the comparison and dynamics condition results; any other kind 0, and kind
// 4 also 0 when `interLead` is false.  A lead count stored as a result is
// returned as it is, so it is neither 0 nor 1.
uint8_t GateValue(int kind, int row, bool interLead = true);

// The comparison's result record and working values.
inline din_rez& Result() { return CA().ecg.comparison.DynamicsResult; }
inline ComparisonState& Work() { return CA().ecg.comparison; }

// Raises WorstChangeClass to `c`.
void RaiseWorstChange(int c);

// A statement of the closing class (kClosingStatementClass) asks for the
// recording to be repeated: it names no change and raises no dynamics code.

// Raises the dynamics code to class `c` when it is a change (2) up to the
// urgent class (7); 1 (an improvement) and the closing class raise nothing.
void RaiseDynamicsCode(int c);

// The condition rows of the comparison (dynamics_tables.cpp).
void EvaluateComparisonConditions();

void WriteChangeRows();
void AdjustChangedStatements();
void WriteDynamicsStatements();

}  // namespace ecg::comparison
