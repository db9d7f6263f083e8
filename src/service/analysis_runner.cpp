#include "service/analysis_runner.h"

#include "analysis/work_area.h"
#include "service/processor.h"
#include "service/snapshot.h"

namespace ecg {

// Interim: no analysis runs yet.
void RunAnalysis(TCGMProcessor&) {}

void StoreAnalysisSnapshot(TDinamicParams& snap) {
    auto& wa = WA();
    snap.dp_din1 = wa.concl.CurrentStatementResults;
    snap.dp_zu = wa.concl.CoreConclusion;
    snap.dp_tpr = wa.meas.Measurements;
}

}  // namespace ecg
