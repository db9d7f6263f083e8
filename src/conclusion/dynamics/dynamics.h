// The dynamics: the comparison of an ECG with an earlier ECG of the same
// patient and the conclusion's share of the series step.
//
// Steps:
//   comparison          CompareWithPreviousEcg (comparison.cpp): the paced
//                       shortcut, the dynamics bank evaluated against the
//                       earlier ECG's measurements and statement results
//                       (dynamics_tables.cpp: EvaluateDynamicsCondition),
//                       lead and wall visibility, the interval changes
//                       (interval_changes.cpp: WriteIntervalChanges) and the
//                       closing lines, into the din_rez of ComparisonState
//   change statements   the passes after the interval line
//                       (change_statements.h): the change rows on both sides
//                       (change_rows.cpp), the adjustments with the increase
//                       and decrease lines and the wall statements
//                       (change_adjustments.cpp), the graded dynamics
//                       statements (dynamics_statements.cpp)
//   series statistics   CountSingleEcgStatistics, CountDynamicsStatistics,
//                       RecountBaseChangeStatements: the statement, wall,
//                       change-row, grade and rhythm counts of the series
//                       (stat_rez), carried through the snapshots
//   base ECG            SelectReferenceEcg: the most recent earlier item that
//                       covers the current leads and is a sensible reference,
//                       with CoversCurrentLeads, QrsWidthAllowsBase and
//                       DaysBetweenEcgs
//
// Entry points: CompareWithPreviousEcg (the conclusion of the current ECG of
// a pair, the series step for a base ECG), SelectReferenceEcg and the series
// statistics (the series step).
#pragma once

#include <cstdint>
#include <vector>

#include "base/checked.h"
#include "base/datetime.h"
#include "records/series_snapshot.h"

namespace ecg {

// The comparison of the current ECG with the earlier ECG: writes its lines
// into channel 0 and leaves its result in ComparisonState::DynamicsResult;
// sets DynamicsRecommendationCode, Class8StatementSeen, FinalMarksWritten,
// statement statuses and walls of the comparison, and adds the codes of the
// dynamics statements to the code list.  The rule engine stays on the
// dynamics bank afterwards.  An ECG whose evaluation was refused because
// its rules overflowed the rule stack is compared with nothing: the result
// stays empty and no line is written.
void CompareWithPreviousEcg();

// Decides the dynamics condition (Usl10 row) at DynamicsConditionPtr into
// its V10 result byte: relation 0 none of the statements present, 1 one of
// them definite, 2 none definite, 3 one present, in the current or the
// earlier ECG, optionally only where localised in the row's walls.
void EvaluateDynamicsCondition();

// The comparison heading: "8", "3", the heading with the earlier ECG's
// number and date.
void WriteComparisonHeading();

// The comparison heading and the interval-change line: the heading, "0",
// the changes of PQ, P, QRS, QT, QTc, heart rate and axis, "1".
void WriteIntervalChanges();

// Every member of the comparison result to 0.
void ClearDynamicsResult();

// Positions of the change record's kod_za: position i holds the class of the
// dynamics statement DynamicsStatementCodes()[i] (0 = a free position).
inline constexpr int kDynamicsStatementPositions = 32;
inline const CheckedArray<int16_t, 1, kDynamicsStatementPositions>& DynamicsStatementCodes() {
    static const auto codes = [] {
        const int16_t list[kDynamicsStatementPositions] = {69, 106, 112, 113, 70, 108, 101, 77, 119, 20, 72,
                                                           66, 79,  80,  0,   84, 74,  68,  85, 75,  0,  76,
                                                           81, 0,   0,   0,   71, 82,  83,  89, 0,   114};
        CheckedArray<int16_t, 1, kDynamicsStatementPositions> a;
        for (int i = 1; i <= kDynamicsStatementPositions; ++i) a[i] = list[i - 1];
        return a;
    }();
    return codes;
}

// The items of a list request as the series step and the base ECG selection
// read them: one snapshot, one recording date-time (days) and one usable
// mark per item, index from 0.  An item is usable as a base ECG when its
// snapshot holds the results of a series step (made in this request, or
// restored from the item's stored snapshot); an item whose analysis was
// refused never is.
struct SeriesItems {
    std::vector<TDinamicParams>& Snapshots;
    const std::vector<TDateTime>& ItemDates;
    const std::vector<uint8_t>& Usable;
};

// Whole days from item a to item b of the series: the date difference
// rounded half to even, as a 16-bit value (a range error beyond it).
int16_t DaysBetweenEcgs(int16_t a, int16_t b, const SeriesItems& items);

// Loads the lead layout of snapshot `k` as the candidate and decides whether
// it has every lead of the current ECG (CandidateCoversLeads).  An item that
// is not usable covers nothing.
void LoadCandidate(int16_t k, const SeriesItems& items);
// 1 when every lead of the current ECG is among the candidate's leads.
uint8_t CoversCurrentLeads();
// 0 when the QRS width or the statements of QRS widening (24, 25, 44) or of
// the atrial statements 35 and 55 changed between the preceding item and the
// current ECG so that the preceding comparison is no fair reference.
uint8_t QrsWidthAllowsBase();

// Chooses the base ECG of series item n (n >= 1) among the items before it:
// sets BaseEcgIndex, the lead-coverage flags and dp_base of snapshot n (the
// base index plus 1).  Leaves DynamicsResult holding candidates' stored
// comparisons.
void SelectReferenceEcg(int16_t n, const SeriesItems& items);

// Series statistics of the ECG just concluded, added to
// SeriesStatementCounts: its present statements (not those of the dynamics
// conclusion) with their walls, its rhythm flags and its per-lead atrial
// waves and code 2.
void CountSingleEcgStatistics();
// Series statistics of a comparison: the present dynamics-conclusion
// statements with their walls, the change rows of DynamicsResultB above
// class 1 and the recommendation grade left by the last composition.
void CountDynamicsStatistics();
// The dynamics statements of positions 16..20 that the comparison with the
// base ECG found (class 2 or more) but the comparison with the preceding item
// did not, counted once more when present now and the base comparison saw no
// change of the QRS-width or atrial statements (sm_bl_ma 0).
void RecountBaseChangeStatements();

}  // namespace ecg
