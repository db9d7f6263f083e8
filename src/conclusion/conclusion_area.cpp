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

const Sled& ReportedFindingFlags() {
    FindingState& f = CA().ecg.findings;
    if (f.SingleEcgRulesKept == 0) return f.FindingFlags;
    f.ReportedFlags = f.FindingFlags;
    f.ReportedFlags.V5 = f.SingleEcgV5;
    f.ReportedFlags.V6 = f.SingleEcgV6;
    f.ReportedFlags.PhraseFlags = f.SingleEcgPhraseFlags;
    return f.ReportedFlags;
}

}  // namespace ecg
