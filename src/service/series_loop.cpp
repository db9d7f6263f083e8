#include "service/series_loop.h"

#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/log.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/inference.h"
#include "results/json/json_answer.h"
#include "conclusion/process_context.h"
#include "service/analysis_runner.h"
#include "service/full_param.h"
#include "service/processor.h"
#include "service/request_driver.h"
#include "service/series_step.h"

namespace ecg {
namespace {

// The conclusion level of a refused ECG.
constexpr uint8_t kRefusalLevel = 0;

// Whether a snapshot's measurement record carries the pacemaker diagnosis.
bool RecordsPacedEcg(const TDinamicParams& snap) {
    const auto& codes = snap.dp_tpr.EcgCodes;
    return codes[tpar::ecg_code::kDiagnosis1] == Ishod::kPacemakerDiagnosis ||
           codes[tpar::ecg_code::kDiagnosis2] == Ishod::kPacemakerDiagnosis;
}

// Loads item i as the current ECG.  An item that cannot be loaded (its
// document or its recording is unreadable) is taken as refused: logged with
// its reason, it is never compared with, and the series goes on.
bool LoadCurrentItem(TCGMProcessor& proc, int16_t i) {
    const auto idx = static_cast<std::size_t>(i);
    try {
        LoadECGDataORVEX(proc, proc.Items[idx], *proc.CurrentPatient);
        return true;
    } catch (const std::exception& e) {
        WriteLog(std::string("ERROR fillDinamicParams ") + e.what() + " (item " + std::to_string(i + 1) +
                 " is taken as refused)");
        proc.SeriesItemRefused.at(idx) = 1;
        return false;
    }
}

void ProcessItem(TCGMProcessor& proc, int16_t i) {
    auto& wa = WA();
    const auto idx = static_cast<std::size_t>(i);
    proc.WorkList.clear();
    // Channel 2 holds the recommendations of this item alone: an item that
    // is refused or restored writes none and shows none of an earlier item.
    ConclClear(TAKTECG);
    InitStandardECGORVEX(proc);
    ConclusionProcess().ClientType = 1;
    if (!LoadCurrentItem(proc, i)) return;
    proc.SeriesItemPaced.at(idx) = IsPacedItem(*proc.CurrentPatient) ? 1 : 0;
    proc.CurrentPatient->SeriesItemNumber = i + 1;
    TDinamicParams& snap = proc.Snapshots.at(idx);
    snap.dp_oo = proc.CurrentPatient->LeadLayout;
    snap.dp_consulting = 0;
    snap.dp_base = 0;
    // The earlier ECG is the nearest item before this one that was analysed
    // (or restored), passing over paced items before one that is not paced;
    // none when there is no such item.
    if (i > 0) {
        const int earlier = PreviousAnalysedItem(i, proc);
        if (earlier >= 0) {
            LoadPreviousECGData(proc, proc.Items[static_cast<std::size_t>(earlier)], *proc.PreviousPatient);
            proc.PreviousPatient->SeriesItemNumber = earlier + 1;
        } else {
            proc.PreviousPatient->SetEcgId(0);
        }
    }
    if (ReadFullParam(proc, proc.Items[idx], snap)) {
        // A stored snapshot of a paced ECG marks the item paced; one that
        // records a refusal (level 0) of an ECG that is not paced, or a
        // recording read as holding no ECG, marks it refused, as its analysis
        // here would have.
        if (RecordsPacedEcg(snap)) proc.SeriesItemPaced.at(idx) = 1;
        if ((snap.dp_zu.Level == kRefusalLevel && proc.SeriesItemPaced.at(idx) == 0) || ResultsReadNoEcg(snap.dp_din1))
            proc.SeriesItemRefused.at(idx) = 1;
        else
            proc.SeriesItemUsable.at(idx) = 1;
        return;
    }

    RunAnalysis(proc);
    // An ECG whose stimuli the analysis found without the mark was marked
    // paced by it.
    if (IsPacedItem(*proc.CurrentPatient)) proc.SeriesItemPaced.at(idx) = 1;
    StoreAnalysisSnapshot(snap, kSnapshotCodeText | kSnapshotCyclePositions);
    // A recording read as holding no ECG (noise taken for complexes) is
    // passed over as a refused one: nothing of it is compared with.
    if (!wa.run.AbortFlag && !ResultsReadNoEcg(snap.dp_din1)) {
        ProcessSeriesItem(i, proc);
        proc.SeriesPreviousNumber = wa.earlier.PreviousEcgNumber;
        proc.SeriesPreviousDate = wa.earlier.PreviousEcgDate;
    } else {
        proc.SeriesItemRefused.at(idx) = 1;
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
        proc.SeriesItemRefused.assign(proc.Items.size(), 0);
        proc.SeriesItemPaced.assign(proc.Items.size(), 0);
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

const TByteArray* AnswerEarlierItem(const TCGMProcessor& proc) {
    const std::size_t n = proc.Items.size();
    if (n < 2) return nullptr;
    const auto flag = [](const std::vector<uint8_t>& flags, std::size_t k) { return k < flags.size() && flags[k] != 0; };
    // A last item read as holding no ECG is reported alone.
    if (n - 1 < proc.Snapshots.size() && ResultsReadNoEcg(proc.Snapshots[n - 1].dp_din1)) return nullptr;
    const bool last_paced = flag(proc.SeriesItemPaced, n - 1);
    for (std::size_t k = n - 1; k-- > 0;)
        if (!flag(proc.SeriesItemRefused, k) && (last_paced || !flag(proc.SeriesItemPaced, k))) return &proc.Items[k];
    return nullptr;
}

}  // namespace ecg
