#include "service/request_driver.h"

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/file_system.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "base/stage_clock.h"
#include "conclusion/process_context.h"
#include "conclusion/tables/decision_tables.h"
#include "conclusion/tables/loaded_set.h"
#include "results/html/conclusion_html.h"
#include "results/json/json_answer.h"
#include "results/xml/xml_documents.h"
#include "service/analysis_runner.h"
#include "service/full_param.h"
#include "service/process_context.h"
#include "service/processor.h"

namespace ecg {
namespace {

// Releases the conclusion store however the driver ends.
struct ConclusionStoreRelease {
    bool armed = true;
    ~ConclusionStoreRelease() {
        if (armed) TConclLogger::Destroy();
    }
};

// The earlier ECG of the comparison.  One that cannot be loaded is left out
// like a refused one (logged with its reason): only the reported item's own
// failure fails the request.  Without an earlier ECG none is compared, even
// when the processor held one from an earlier use.
void LoadEarlierEcg(TCGMProcessor& proc, const TByteArray* earlier) {
    if (earlier) {
        try {
            LoadPreviousECGData(proc, *earlier, *proc.PreviousPatient);
            return;
        } catch (const std::exception& e) {
            WriteLog(std::string("ERROR LoadPreviousECGData ") + e.what() + " (the earlier ECG is left out)");
        }
    }
    proc.PreviousPatient->SetEcgId(0);
}

// The decision tables of the request.  A processor that keeps repeated
// work loads and checks them at its first call and, at every later one,
// puts back what the conclusion wrote into them since (as every analysis
// does, RunAnalysis): every ECG of a list request is concluded with the set
// as that one loading read it, and a set changed during the request is read
// by the next request.  Any other processor loads them at every call.
void UseRequestTables(TCGMProcessor& proc) {
    if (proc.TableWrites && proc.TablesLoaded) {
        PutBackRequestTables(proc);
        return;
    }
    try {
        LoadDecisionTables();
    } catch (const std::exception& e) {
        WriteReasonOrReport(kTablesReasonSubject, std::string("ERROR loadus ") + e.what());
    }
    if (proc.TableWrites) {
        proc.TableWrites->Take();
        proc.TablesLoaded = true;
    }
}

}  // namespace

void InitStandardECGORVEX(TCGMProcessor& proc) {
    StageTimer timer(RequestStage::kStandards);
    ConclusionProcess().ClientType = 0;
    LoadPhrases();
    UseRequestTables(proc);
    proc.GroupMode = 1;
    proc.ChannelMode = 8;
    for (int slot = 1; slot <= 12; ++slot) {
        WA().layout.LeadOrder[slot] = static_cast<int16_t>(slot);
        proc.CurrentPatient->LeadLayout.LeadOrderList[slot] = static_cast<int16_t>(slot);
        proc.PreviousPatient->LeadLayout.LeadOrderList[slot] = static_cast<int16_t>(slot);
    }
    proc.CurrentPatient->SignalSeconds = 10;
    proc.PreviousPatient->LeadLayout.GroupLeadCount = proc.CurrentPatient->LeadLayout.GroupLeadCount;
    proc.PreviousPatient->LeadLayout.LayoutMode = proc.CurrentPatient->LeadLayout.LayoutMode;
    proc.PreviousPatient->SignalSeconds = proc.CurrentPatient->SignalSeconds;
}

void ProcessECG(TCGMProcessor& proc, std::string& answer, const TByteArray& item, const TByteArray* earlier) {
    ConclClear(ONEECG);
    ConclusionStoreRelease release;
    std::string& data_folder = ConclusionProcess().DataFolder;
    data_folder = CurrentDirectory() + "/us";

    RunRequestStage("ERROR InitStandardECGORVEX ", [&] {
        InitStandardECGORVEX(proc);
        ConclusionProcess().ClientType = 1;
    });
    RunRequestStage("ERROR LoadECGDataORVEX ", [&] {
        LoadECGDataORVEX(proc, item, *proc.CurrentPatient);
        if (proc.DebugLog) WriteLog("path2=" + data_folder);
    });
    LoadEarlierEcg(proc, earlier);
    RunRequestStage("ERROR Processing ", [&] {
        RunAnalysis(proc);
        if (proc.Snapshots.empty()) proc.Snapshots.emplace_back();
        StoreAnalysisSnapshot(proc.Snapshots[0], kSnapshotCyclePositions);
    });
    std::string result;
    StageTimer answer_timer(RequestStage::kAnswer);
    RunRequestStage("error in CreateDiagn ", [&] {
        AnswerRequest request{*proc.CurrentPatient, *proc.PreviousPatient, proc.RrIntervalsPrevious,
                              proc.RrIntervals2Text,  proc.NormCategory,     proc.TestSignalFlag,
                              proc.DebugLog,          [&proc] { return WriteFullParamText(proc); }};
        CreateDiagnJSON(request, result);
    });
    if (ServiceProcess().XmlEnvelopeMode) {
        result = BuildXmlEnvelope(ComposeConclusionHtml(0));
    }
    release.armed = false;
    try {
        TConclLogger::Destroy();
    } catch (const std::exception& e) {
        WriteLog("error in destroy TConclLogger.");
        throw StageError(std::string("error in destroy TConclLogger.") + e.what());
    }
    answer = result;
}

}  // namespace ecg
