#include "conclusion/conclusion_area.h"

namespace ecg {

ConclusionArea& CA() {
    // Made once and never destroyed: the tables are far too large for a
    // stack, and a request processor freed at process exit still clears the
    // finding flags.
    static ConclusionArea* const area = new ConclusionArea();
    return *area;
}

void ResetConclusionForEcg() { CA().ecg = EcgConclusionState{}; }

}  // namespace ecg
