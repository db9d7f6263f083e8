// Stand-ins of the atypical-cycle marking and of the selection of the cycles
// for averaging: they mark no cycle atypical, re-admit nothing and include
// no cycle in an averaged cycle.
#include "analysis/delineation/delineation.h"

namespace ecg {

void MarkAtypicalCycles() {}
void SelectCyclesForAveraging() {}

}  // namespace ecg
