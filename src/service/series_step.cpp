#include "service/series_step.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/checked_vector.h"
#include "base/conclusion_store.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "conclusion/recommendations/recommendations.h"
#include "records/patient_info.h"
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
// as the earlier ECG of the comparison.  The snapshot keeps no mark of what
// the item's leads could not read: its results are compared as those of a
// recording of fewer leads are.
void TakeEarlierResults(const TDinamicParams& snap) {
    WA().meas.PreviousMeasurements = snap.dp_tpr;
    CA().carried.PreviousStatementResults = snap.dp_din1;
    CA().carried.PreviousReadWithItsLeads = 0;
}

// The leads of the earlier ECG from its layout, over every slot its analysis
// lays out: a recording in groups holds the other groups' leads after the
// first group's, so it is compared over the same leads as its one-group
// form.  The item before the current one keeps lead 6 of the split lead
// system apart (and sets the layout code); a base ECG further back is marked
// by its lead numbers alone.  A slot without a lead (0) marks nothing.
void MarkEarlierLeads(const Otved& layout, bool split_lead_six) {
    auto& e = WA().earlier;
    const int slots = AnalysedLeadSlots(layout);
    e.PreviousLeadCount = ToByte(slots);
    if (split_lead_six) e.PreviousLayoutCode = ToByte(layout.LayoutMode);
    e.PreviousLeadPresent.Fill(uint8_t{0});
    for (int i = 1; i <= slots; ++i) {
        const int16_t lead = layout.LeadOrderList[i];
        if (lead == 0) continue;
        if (split_lead_six && lead == kSplitLead && e.PreviousLayoutCode == kSplitLeadSystem)
            e.PreviousLeadPresent[kSplitLeadSlot] = 1;
        else
            e.PreviousLeadPresent[lead] = 1;
    }
}

// Loads item k, the item before the current one, as the earlier ECG of the
// analysis.
void PrepareEarlierItem(int k, TCGMProcessor& proc) {
    const auto& dates = ServiceProcess().SeriesItemDates;
    TPacientInfo& earlier = *proc.PreviousPatient;
    // The earlier patient is numbered by its series index plus 1, which is
    // its item number; its loader sets the number from the item again.
    earlier.SetEcgId(k + 1);
    earlier.SetEcgDateTime(ItemAt(dates, k));
    LoadPreviousECGData(proc, ItemAt(proc.Items, k), earlier);
    // The analysis keeps the earlier ECG's statement results in its own
    // snapshot.
    earlier.SeriesItemNumber = k + 1;
    TakeEarlierResults(ItemAt(proc.Snapshots, k));
    MarkEarlierLeads(earlier.LeadLayout, true);
    CA().carried.DynamicsMode = 2;
}

// The series as the base ECG selection and the recommendations of item n
// read it: the items before n that n may be compared with
// (ComparableEarlierItem), then n.  Refused items, items that could not be
// loaded and, before an item that is not paced, paced items are left out,
// so that the item before n is the one it was compared with and every
// earlier comparison read is that of an item with the analysed item before
// it.  When no item before n is left out, the series is the processor's
// own; otherwise the view holds copies, and what the selection and the
// composer write into the snapshot of n is copied back.
class AnalysedSeries {
public:
    AnalysedSeries(int n, TCGMProcessor& proc) : proc_(proc), n_(n) {
        const auto& dates = ServiceProcess().SeriesItemDates;
        for (int k = 0; k < n; ++k)
            if (ComparableEarlierItem(k, n, proc)) list_index_.push_back(k);
        if (static_cast<int>(list_index_.size()) == n) return;
        list_index_.push_back(n);
        for (const int k : list_index_) {
            snapshots_.push_back(ItemAt(proc.Snapshots, k));
            dates_.push_back(ItemAt(dates, k));
        }
        usable_.assign(list_index_.size(), 1);
        view_.emplace(SeriesItems{snapshots_, dates_, usable_});
    }
    AnalysedSeries(const AnalysedSeries&) = delete;
    AnalysedSeries& operator=(const AnalysedSeries&) = delete;

    bool Own() const { return !view_.has_value(); }
    const SeriesItems& Items() const { return Own() ? own_ : *view_; }
    // Index of item n in the series read.
    int16_t Current() const { return static_cast<int16_t>(Own() ? n_ : static_cast<int>(list_index_.size()) - 1); }
    // Index in the list of item k of the series read.
    int ListIndex(int k) const { return Own() ? k : ItemAt(list_index_, k); }
    TDinamicParams& Snapshot() { return ItemAt(Items().Snapshots, Current()); }

    // Copies the base ECG (as a list index), the management code and the
    // recommendation record into the snapshot of item n.
    void WriteBack() {
        if (Own()) return;
        TDinamicParams& own = ItemAt(proc_.Snapshots, n_);
        const TDinamicParams& read = Snapshot();
        own.dp_base = read.dp_base > 0 ? ListIndex(read.dp_base - 1) + 1 : 0;
        own.dp_takt = read.dp_takt;
        own.dp_zu_din = read.dp_zu_din;
    }

private:
    TCGMProcessor& proc_;
    int n_;
    std::vector<int> list_index_;
    std::vector<TDinamicParams> snapshots_;
    std::vector<TDateTime> dates_;
    std::vector<uint8_t> usable_;
    SeriesItems own_{proc_.Snapshots, ServiceProcess().SeriesItemDates, proc_.SeriesItemUsable};
    std::optional<SeriesItems> view_;
};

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

bool ComparableEarlierItem(int k, int n, const TCGMProcessor& proc) {
    if (ItemAt(proc.SeriesItemUsable, k) == 0) return false;
    return ItemAt(proc.SeriesItemPaced, n) != 0 || ItemAt(proc.SeriesItemPaced, k) == 0;
}

int PreviousAnalysedItem(int n, const TCGMProcessor& proc) {
    for (int k = n - 1; k >= 0; --k)
        if (ComparableEarlierItem(k, n, proc)) return k;
    return -1;
}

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
    // Paced when marked, or when the item's own analysis found its stimuli
    // without the mark.
    const bool paced = IsPacedItem(*proc.CurrentPatient) || ItemAt(proc.SeriesItemPaced, n) != 0;
    ItemAt(proc.SeriesItemPaced, n) = paced ? 1 : 0;
    const int previous = PreviousAnalysedItem(n, proc);
    if (previous < 0) {
        carried.RecommendationRecord = Zaklu{};
        proc.PreviousPatient->SetEcgId(0);
        carried.DynamicsMode = 0;
    } else {
        PrepareEarlierItem(previous, proc);
    }
    carried.series.CurrentEcgLeadCount = ToInt16(AnalysedLeadSlots(proc.CurrentPatient->LeadLayout));
    carried.series.CurrentLeadSystem = ToByte(proc.CurrentPatient->LeadLayout.LayoutMode);

    RunAnalysis(proc);
    TDinamicParams& snap = ItemAt(proc.Snapshots, n);
    StoreAnalysisSnapshot(snap, kSnapshotCyclePositions);
    if (!WA().run.AbortFlag) CountSingleEcgStatistics();
    if (carried.DynamicsMode == 2) CountDynamicsStatistics();
    snap.dp_stat_z = carried.SeriesStatementCounts;
    ItemAt(proc.SeriesItemUsable, n) = 1;
    // Without an earlier item that was analysed with this one, or when the
    // tables in force made no comparison (a paced ECG, a verification), there
    // is nothing to compare: no base ECG, no recommendations, and no line that
    // calls an ECG unchanged which was never compared.
    const bool compared =
        carried.DynamicsMode == 2 && (CA().tables.TablesInForce == 0 || CA().ecg.result.ComparisonRan != 0);
    if (previous < 0 || !compared) return;

    din_rez& dynamics = CA().ecg.comparison.DynamicsResult;
    snap.dp_rez_din = dynamics;
    carried.series.DynamicsResultB = dynamics;
    // A paced ECG has no conclusion of the tables to weigh against a base ECG
    // or to recommend from: its comparison is the rate check against the
    // item before it, and channel 2 stays clear.
    if (paced) return;
    AnalysedSeries series(n, proc);
    SelectReferenceEcg(series.Current(), series.Items());
    const int base_in_series = carried.series.BaseEcgIndex;
    const int base = series.ListIndex(base_in_series);
    if (base < previous)
        CompareWithBase(base, proc);
    else
        ClearDynamicsResult();
    snap.dp_rezdin_op = dynamics;
    series.Snapshot().dp_rezdin_op = dynamics;
    carried.series.DynamicsResultA = dynamics;
    // Without decision tables in force there is nothing to recommend from:
    // channel 2 stays clear and the snapshot carries no management code.
    if (CA().tables.TablesInForce)
        ComposeRecommendations(series.Current(), series.Items());
    else
        series.Snapshot().dp_takt = 0;
    series.WriteBack();
    carried.series.BaseEcgIndex = static_cast<int16_t>(base);
    RecountBaseChangeStatements();
    snap.dp_stat_z = carried.SeriesStatementCounts;
}

}  // namespace ecg
