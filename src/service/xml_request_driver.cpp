/*
 * Drives one request through a fixed order of stages, in which the loaders fill the processor's
 * patients, the analysis works on them, and the XML builder reads patient, ECG type and interval
 * texts back from the same processor. The store is released last, under its own handler, because
 * that failure text carries no exception message.
 */
#include "service/xml_request_driver.h"

#include <exception>
#include <string>

#include "base/conclusion_store.h"
#include "base/log.h"
#include "conclusion/process_context.h"
#include "results/xml/xml_documents.h"
#include "service/analysis_runner.h"
#include "service/processor.h"
#include "service/request_driver.h"

namespace ecg {

void ProcessECGToXML(TCGMProcessor& proc, TByteArray& result, const TByteArray& item, const TByteArray& earlier) {
    SetWorkPaths(proc);
    if (proc.DebugLog) WriteLog("path2=" + ConclusionProcess().DataFolder);

    RunRequestStage("ERROR InitStandardECGORVEX ", [&] {
        InitStandardECGORVEX(proc);
        ConclusionProcess().ClientType = 1;
    });
    RunRequestStage("ERROR LoadECGDataORVEX ", [&] {
        LoadECGDataORVEX(proc, item, *proc.CurrentPatient);
        if (!earlier.empty()) LoadPreviousECGData(proc, earlier, *proc.PreviousPatient);
    });
    RunRequestStage("ERROR Processing ", [&] { RunAnalysis(proc); });
    RunRequestStage("error in CreateDiagn ", [&] {
        XmlDocumentRequest request{*proc.CurrentPatient, proc.EcgTypeText, proc.RrIntervalsPrevious,
                                   proc.RrIntervals2Text};
        CreateDiagnXML(request, result);
    });
    // The document already stands in `result` here, so a failed release raises an error although
    // the caller's buffer has been filled.
    try {
        TConclLogger::Destroy();
    } catch (const std::exception&) {
        static constexpr const char* kReleaseFailure = "error in destroy TConclLogger.";
        WriteLog(kReleaseFailure);
        throw StageError(kReleaseFailure);
    }
}

}  // namespace ecg
