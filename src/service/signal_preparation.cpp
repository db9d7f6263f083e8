#include "service/signal_preparation.h"

#include "analysis/work_area.h"
#include "service/processor.h"

namespace ecg {

// Interim: only the patient record reaches the work area.
void PrepareSignals(TCGMProcessor& proc, bool, bool previousEcg) {
    const TPacientInfo& p = previousEcg ? *proc.PreviousPatient : *proc.CurrentPatient;
    WA().patient.CorePatientRecord = p.AnalysisPatientRecord;
}

}  // namespace ecg
