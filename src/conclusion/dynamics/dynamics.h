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
//   series statistics   the statement, wall, change-row and rhythm counts of
//                       the series (stat_rez), carried through the snapshots
//   base ECG            SelectReferenceEcg: the most recent earlier item that
//                       covers the current leads and is a sensible reference
//
// Entry points: CompareWithPreviousEcg (the conclusion of the current ECG of
// a pair, the series step for a base ECG), ConcludeSeriesItem.
#pragma once

#include "records/series_snapshot.h"

namespace ecg {

// The comparison of the current ECG with the earlier ECG: writes its lines
// into channel 0 and leaves its result in ComparisonState::DynamicsResult;
// sets DynamicsRecommendationCode, Class8StatementSeen, FinalMarksWritten,
// statement statuses and walls of the comparison, and adds the codes of the
// dynamics statements to the code list.  The rule engine stays on the
// dynamics bank afterwards.
void CompareWithPreviousEcg();

// Decides the dynamics condition (Usl10 row) at DynamicsConditionPtr into
// its V10 result byte: relation 0 none of the statements present, 1 one of
// them definite, 2 none definite, 3 one present, in the current or the
// earlier ECG, optionally only where localised in the row's walls.
void EvaluateDynamicsCondition();

// The comparison heading and the interval-change line: "8", "3", the
// heading with the earlier ECG's number and date, "0", the changes of PQ,
// P, QRS, QT, QTc, heart rate and axis, "1".
void WriteIntervalChanges();

// Every member of the comparison result to 0.
void ClearDynamicsResult();

// The conclusion's share of the series step for one item, after the item
// and the one before it were analysed: `earlier` is the snapshot of the item
// before it (nullptr for the first item of the series), `current` the item's
// own snapshot.  Leaves both snapshots and the series statistics as they
// are.
void ConcludeSeriesItem(const TDinamicParams* earlier, TDinamicParams& current);

}  // namespace ecg
