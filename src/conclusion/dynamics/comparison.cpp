#include "conclusion/dynamics/dynamics.h"

namespace ecg {

// Compares the ECG with the earlier one; this build writes no comparison
// lines and leaves the dynamics code at 0.
void CompareWithPreviousEcg() {}

}  // namespace ecg
