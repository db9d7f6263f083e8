// Stand-ins of the steps that follow each delineation round: they choose no
// leading lead, mark no atypical cycle, compute no representative value or
// point offset, leave the T ends and marks as they are, select no cycle for
// averaging and never refuse the ECG.
#include "analysis/delineation/delineation.h"

namespace ecg {

void ChooseLeadingLead(int16_t /*group*/) {}
void MarkAtypicalCycles() {}
void ComputeRepresentativeValues() {}
void SummarizeLeadCycles() {}
void ComputeGroupPointOffsets(int16_t /*group*/) {}
void CheckCyclesAndHandOver() {}
void SelectCyclesForAveraging() {}

}  // namespace ecg
