// The series step of a list request: one item of the series after its
// analysis by the series loop.
#pragma once

#include <cstdint>

namespace ecg {

class TCGMProcessor;

// Series step for item n (from 0), whose own analysis was not refused.  The
// item before n is the nearest earlier item that was analysed (or restored):
// a refused item, or one that could not be loaded, is passed over as if the
// list did not hold it, and so is a paced item when n is not paced.
//   1. channel 2 cleared; an index outside the series ends the step here
//   2. the series statistics restored from the nearest earlier item whose
//      snapshot holds them (none: all 0)
//   3. the item loaded again, and, when there is one, the item before it as
//      the earlier ECG with its measurements, statement results and leads
//      taken from that item's snapshot
//   4. both analysed again, the item compared with the one before it; its
//      snapshot filled, the single-ECG and comparison statistics counted
//   5. when the item was compared: the comparison kept; for an item that is
//      not paced, the base ECG chosen
//      and, when it is not the item before, the item compared with it
//      (channel 0 then holds only that comparison); both comparisons kept in
//      the snapshot, the recommendations composed, and the dynamics
//      statements that only the base comparison found counted once more
void ProcessSeriesItem(int16_t n, TCGMProcessor& proc);

// Whether item k, before item n, may be the earlier or base ECG of n: its
// snapshot holds the results of a series step (SeriesItemUsable), and it is
// not paced unless n is paced too (SeriesItemPaced).
bool ComparableEarlierItem(int k, int n, const TCGMProcessor& proc);

// The nearest item before item n that n may be compared with
// (ComparableEarlierItem); -1 when there is none.
int PreviousAnalysedItem(int n, const TCGMProcessor& proc);

}  // namespace ecg
