#include "conclusion/dynamics/dynamics.h"

#include "conclusion/conclusion_area.h"

namespace ecg {

// Compares the ECG with the earlier one; this build writes no comparison
// lines and leaves the dynamics code at 0.
void CompareWithPreviousEcg() {}

void ClearDynamicsResult() { CA().ecg.result.DynamicsResult = din_rez{}; }

}  // namespace ecg
