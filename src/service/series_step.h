// The series step of a list request: one item of the series after its
// analysis by the series loop.
#pragma once

#include <cstdint>

namespace ecg {

class TCGMProcessor;

// Series step for item n (from 0): hands the conclusion the item's snapshot
// and the snapshot of the item before it (none for the first item).  It
// neither loads nor analyses an item; an index outside the snapshots does
// nothing.
void ProcessSeriesItem(int16_t n, TCGMProcessor& proc);

}  // namespace ecg
