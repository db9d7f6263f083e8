#include "service/series_step.h"

#include <cstddef>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/checked_vector.h"
#include "base/conclusion_store.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "conclusion/recommendations/recommendations.h"
#include "service/analysis_runner.h"
#include "service/process_context.h"
#include "service/processor.h"

namespace ecg {
namespace {

// Lead-system code under which lead 6 of the earlier ECG is kept apart as
// element 13 of the lead-presence vector.
constexpr int kSplitLeadSystem = 6;
constexpr int kSplitLead = 6;
constexpr int kSplitLeadSlot = 13;

// The statistics of the items before n: those of the nearest earlier item
// whose snapshot holds them, so a refused item in between is passed over;
// all 0 for the first item or when no earlier item holds any.
stat_rez StatisticsBefore(int n, const TCGMProcessor& proc) {
    for (int k = n - 1; k >= 0; --k)
        if (ItemAt(proc.SeriesItemUsable, k) != 0) return ItemAt(proc.Snapshots, k).dp_stat_z;
    return stat_rez{};
}

// Measurements and statement results of an earlier item, from its snapshot,
// as the earlier ECG of the comparison.
void TakeEarlierResults(const TDinamicParams& snap) {
    WA().meas.PreviousMeasurements = snap.dp_tpr;
    CA().carried.PreviousStatementResults = snap.dp_din1;
}

// The leads of the earlier ECG from its layout.  The item before the current
// one keeps lead 6 of the split lead system apart (and sets the layout code);
// a base ECG further back is marked by its lead numbers alone.  A slot
// without a lead (0) marks nothing.
void MarkEarlierLeads(const Otved& layout, bool split_lead_six) {
    auto& e = WA().earlier;
    e.PreviousLeadCount = ToByte(layout.GroupLeadCount);
    if (split_lead_six) e.PreviousLayoutCode = ToByte(layout.LayoutMode);
    e.PreviousLeadPresent.Fill(uint8_t{0});
    for (int i = 1; i <= layout.GroupLeadCount; ++i) {
        const int16_t lead = layout.LeadOrderList[i];
        if (lead == 0) continue;
        if (split_lead_six && lead == kSplitLead && e.PreviousLayoutCode == kSplitLeadSystem)
            e.PreviousLeadPresent[kSplitLeadSlot] = 1;
        else
            e.PreviousLeadPresent[lead] = 1;
    }
}

// Loads the item before n as the earlier ECG of the analysis.
void PrepareEarlierItem(int n, TCGMProcessor& proc) {
    const auto& dates = ServiceProcess().SeriesItemDates;
    TPacientInfo& earlier = *proc.PreviousPatient;
    // The earlier patient is numbered by the series index, which is the item
    // number of item n-1; its loader sets the number from the item again.
    earlier.SetEcgId(n);
    earlier.SetEcgDateTime(ItemAt(dates, n - 1));
    LoadPreviousECGData(proc, ItemAt(proc.Items, n - 1), earlier);
    TakeEarlierResults(ItemAt(proc.Snapshots, n - 1));
    MarkEarlierLeads(earlier.LeadLayout, true);
    CA().carried.DynamicsMode = 2;
}

// The comparison of the current ECG with the base item, in place of the
// comparison with the item before it in channel 0.
void CompareWithBase(int base, TCGMProcessor& proc) {
    const auto& service = ServiceProcess();
    TPacientInfo& earlier = *proc.PreviousPatient;
    earlier.SetEcgId(ItemAt(service.SeriesItemNumbers, base));
    earlier.SetEcgDateTime(ItemAt(service.SeriesItemDates, base));
    auto& e = WA().earlier;
    e.PreviousEcgNumber = earlier.EcgId;
    e.PreviousEcgDate = earlier.GetEcgDateTime();
    LoadPreviousECGData(proc, ItemAt(proc.Items, base), earlier);
    TakeEarlierResults(ItemAt(proc.Snapshots, base));
    MarkEarlierLeads(earlier.LeadLayout, false);
    ConclClear(ONEECG);
    CompareWithPreviousEcg();
    ConclSetDir(ONEECG);
}

}  // namespace

void ProcessSeriesItem(int16_t n, TCGMProcessor& proc) {
    ConclClear(TAKTECG);
    auto& carried = CA().carried;
    if (n < 0 || n >= carried.SeriesEcgCount) return;
    ServiceContext& service = ServiceProcess();
    const int32_t item_number = ItemAt(service.SeriesItemNumbers, n);
    carried.SeriesPosition = n;
    carried.SeriesStatementCounts = StatisticsBefore(n, proc);

    proc.CurrentPatient->SetEcgId(item_number);
    LoadECGDataORVEX(proc, ItemAt(proc.Items, n), *proc.CurrentPatient);
    if (n == 0) {
        carried.RecommendationRecord = Zaklu{};
        proc.PreviousPatient->SetEcgId(0);
        carried.DynamicsMode = 0;
    } else {
        PrepareEarlierItem(n, proc);
    }
    carried.series.CurrentEcgLeadCount = proc.CurrentPatient->LeadLayout.GroupLeadCount;
    carried.series.CurrentLeadSystem = ToByte(proc.CurrentPatient->LeadLayout.LayoutMode);

    RunAnalysis(proc);
    TDinamicParams& snap = ItemAt(proc.Snapshots, n);
    StoreAnalysisSnapshot(snap, kSnapshotCyclePositions);
    if (!WA().run.AbortFlag) CountSingleEcgStatistics();
    if (carried.DynamicsMode == 2) CountDynamicsStatistics();
    snap.dp_stat_z = carried.SeriesStatementCounts;
    ItemAt(proc.SeriesItemUsable, n) = 1;
    if (n == 0) return;

    din_rez& dynamics = CA().ecg.comparison.DynamicsResult;
    snap.dp_rez_din = dynamics;
    carried.series.DynamicsResultB = dynamics;
    const SeriesItems items{proc.Snapshots, service.SeriesItemDates, proc.SeriesItemUsable};
    SelectReferenceEcg(n, items);
    const int base = carried.series.BaseEcgIndex;
    if (base < n - 1)
        CompareWithBase(base, proc);
    else
        ClearDynamicsResult();
    snap.dp_rezdin_op = dynamics;
    carried.series.DynamicsResultA = dynamics;
    // Without decision tables in force there is nothing to recommend from:
    // channel 2 stays clear and the snapshot carries no management code.
    if (CA().tables.TablesInForce)
        ComposeRecommendations(n, items);
    else
        snap.dp_takt = 0;
    RecountBaseChangeStatements();
    snap.dp_stat_z = carried.SeriesStatementCounts;
}

}  // namespace ecg
