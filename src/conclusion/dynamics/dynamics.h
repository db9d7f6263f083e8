// The dynamics: the comparison of an ECG with an earlier ECG of the same
// patient and the conclusion's share of the series step.
//
// Steps:
//   comparison          CompareWithPreviousEcg: the dynamics bank evaluated
//                       against the earlier ECG's measurements and statement
//                       results, lead and wall visibility, the interval
//                       changes and the closing lines, into a din_rez
//   change statements   the change rows on both sides, the increase and
//                       decrease lines, the wall statements and the graded
//                       dynamics statements
//   series statistics   the statement, wall, change-row and rhythm counts of
//                       the series (stat_rez), carried through the snapshots
//   base ECG            SelectReferenceEcg: the most recent earlier item that
//                       covers the current leads and is a sensible reference
#pragma once

#include "records/series_snapshot.h"

namespace ecg {

// The comparison of the current ECG with the earlier ECG of the pair,
// called by the conclusion after its statements; writes its lines into
// channel 0 and sets DynamicsRecommendationCode.
void CompareWithPreviousEcg();

// The conclusion's share of the series step for one item, after the item
// and the one before it were analysed: `earlier` is the snapshot of the item
// before it (nullptr for the first item of the series), `current` the item's
// own snapshot.  Leaves both snapshots and the series statistics as they
// are.
void ConcludeSeriesItem(const TDinamicParams* earlier, TDinamicParams& current);

}  // namespace ecg
