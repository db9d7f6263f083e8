// Stand-ins of the P-onset choice and of the P-wave search in the RR
// interval: no candidate is chosen as the onset and no further wave is
// looked for.
#include "analysis/delineation/pwave_steps.h"

namespace ecg {

void ChooseCandidateByAngle(int16_t /*k*/, int16_t /*lead*/) {}
void FindPWaves(int16_t /*group*/, int16_t /*lead*/, int16_t /*cycle*/) {}

}  // namespace ecg
