#include "service/series_loop.h"

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/log.h"
#include "conclusion/conclusion_area.h"
#include "results/json/json_answer.h"
#include "conclusion/process_context.h"
#include "service/analysis_runner.h"
#include "service/full_param.h"
#include "service/processor.h"
#include "service/request_driver.h"
#include "service/series_step.h"

namespace ecg {
namespace {

void ProcessItem(TCGMProcessor& proc, int16_t i) {
    auto& wa = WA();
    const auto idx = static_cast<std::size_t>(i);
    proc.WorkList.clear();
    InitStandardECGORVEX(proc);
    ConclusionProcess().ClientType = 1;
    LoadECGDataORVEX(proc, proc.Items[idx], *proc.CurrentPatient);
    proc.CurrentPatient->SeriesItemNumber = i + 1;
    TDinamicParams& snap = proc.Snapshots.at(idx);
    snap.dp_oo = proc.CurrentPatient->LeadLayout;
    snap.dp_consulting = 0;
    snap.dp_base = 0;
    if (i > 0) {
        LoadPreviousECGData(proc, proc.Items[idx - 1], *proc.PreviousPatient);
        proc.PreviousPatient->SeriesItemNumber = i;
    }
    if (ReadFullParam(proc, proc.Items[idx], snap)) {
        proc.SeriesItemUsable.at(idx) = 1;
        return;
    }

    RunAnalysis(proc);
    StoreAnalysisSnapshot(snap, kSnapshotCodeText | kSnapshotCyclePositions);
    if (!wa.run.AbortFlag) {
        ProcessSeriesItem(i, proc);
        proc.SeriesPreviousNumber = wa.earlier.PreviousEcgNumber;
        proc.SeriesPreviousDate = wa.earlier.PreviousEcgDate;
    }
    // Once more: the series step fills the work area again by its own analysis.
    StoreAnalysisSnapshot(snap, kSnapshotCodeText);
}

}  // namespace

void fillDinamicParams(TCGMProcessor& proc) {
    try {
        auto& carried = CA().carried;
        carried.SeriesEcgCount = ToInt16(static_cast<long long>(proc.Items.size()));
        if (proc.Snapshots.size() < proc.Items.size()) proc.Snapshots.resize(proc.Items.size());
        proc.SeriesItemUsable.assign(proc.Items.size(), 0);
        // The series starts afresh: no grade of a composition and no
        // comparison of an earlier request is counted for its first items.
        carried.RecommendationGrade = 0;
        carried.RecommendationRecord = Zaklu{};
        carried.series.DynamicsResultA = din_rez{};
        carried.series.DynamicsResultB = din_rez{};
        for (int16_t i = 0; i < carried.SeriesEcgCount; ++i) ProcessItem(proc, i);
    } catch (const std::exception& e) {
        WriteLog(std::string("ERROR fillDinamicParams ") + e.what());
    }
}

}  // namespace ecg
