// The base ECG of a series item: the earlier item that the item is compared
// with besides the item immediately before it.
//
// A base must hold every lead of the current ECG.  Walking back from the
// item two places before the current one, a covering candidate is taken at
// once when it was marked for consultation or when the comparisons show a
// change of the QRS-width or atrial statements; otherwise a candidate is
// taken when its own comparison class was low or when its time gaps to the
// current ECG are long enough.  The preceding item is the last resort.  An
// item that is not usable (its analysis was refused) is never a base: it
// covers no lead, and when the walk ends on such an item the nearest usable
// item before the current one is taken instead.

#include <cmath>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/checked_vector.h"
#include "base/rounding.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "conclusion/tables/fixed_rows.h"
#include "records/patient_info.h"

namespace ecg {
namespace {

// Statements whose change makes the preceding comparison no fair reference:
// QRS widening (24, 25, 44) and the atrial statements 35 and 55.
constexpr int kWideQrsStatements[] = {24, 25, 44};
constexpr int kAtrialStatements[] = {35, 55};
// Statement of a QRS widening that makes an earlier QRS of 0.13 s or more
// count as wide.
constexpr int kWideComplexStatement = kStatementFocalConductionBlock;
constexpr long double kWideComplexQrs = 0.13;  // s
// Difference of QRS duration (s) that counts as a change of width.
constexpr long double kQrsWidthMargin = 0.015;
// Lead-system code under which lead 6 is kept apart as element 13.
constexpr int kSplitLeadSystem = 6;
constexpr int kSplitLead = 6;
constexpr int kSplitLeadSlot = 13;
// A status of 2 or more: the statement is established.
constexpr uint8_t kEstablished = 2;

// Day gaps and rate bounds of the walk.
constexpr int kFallbackGapDays = 45;     // the preceding item as fallback: more than this
constexpr int kSameDayGap = 2;           // a candidate closer than this is never taken in the walk
constexpr int kLowClassGapDays = 21;     // the item before the candidate at least this far back
constexpr int kLongGapDays = 30;         // long gaps: the item before the candidate ...
constexpr int kLongGapCandidateDays = 15;  // ... and the candidate itself
constexpr int kShortGapDays = 15;          // three or more items back: the item before ...
constexpr int kShortGapCandidateDays = 10;  // ... and the candidate
constexpr float kFallbackLowRate = 45;   // per minute, exclusive
constexpr float kFallbackHighRate = 125;  // per minute, exclusive
// Comparison classes: below 6 a candidate may be a fallback, below 4 it is
// taken.
constexpr uint8_t kFallbackClassLimit = 6;
constexpr uint8_t kLowClassLimit = 4;

// Marks a lead of a layout in a lead-presence vector; lead 6 of a recording
// of the split lead system goes to element 13.  A slot without a lead (0)
// marks nothing.
void MarkLead(CheckedArray<uint8_t, 1, 13>& present, int16_t lead, int system) {
    if (lead == 0) return;
    if (lead == kSplitLead && system == kSplitLeadSystem)
        present[kSplitLeadSlot] = 1;
    else
        present[lead] = 1;
}

bool AnyEstablished(const CheckedArray<uint8_t, 1, kStatementCount>& status, const int* begin, const int* end) {
    for (const int* s = begin; s != end; ++s)
        if (status[*s] >= kEstablished) return true;
    return false;
}

int16_t Days(int a, int b, const SeriesItems& items) {
    return DaysBetweenEcgs(static_cast<int16_t>(a), static_cast<int16_t>(b), items);
}

uint8_t ConsultingMark(int k, const SeriesItems& items) { return ToByte(ItemAt(items.Snapshots, k).dp_consulting); }

// The walk back from item n-2 with its fallback; -1 when nothing is chosen.
int WalkBack(int n, const SeriesItems& items) {
    auto& s = CA().carried.series;
    din_rez& dyn = CA().ecg.comparison.DynamicsResult;
    dyn = ItemAt(items.Snapshots, n - 1).dp_rez_din;
    const bool changed = s.DynamicsResultB.sm_bl_ma != 0 || dyn.sm_bl_ma != 0;
    const float rate = WA().meas.Measurements.Values[0][tpar::ecg_field::kHeartRate];

    int fallback = -1;
    if (!changed && s.PreviousCoversLeads && Days(n - 1, n, items) > kFallbackGapDays && rate > kFallbackLowRate &&
        rate < kFallbackHighRate)
        fallback = n - 1;

    int r = -1;
    for (int k = n - 2; k >= 0 && r == -1 && (fallback == -1 || Days(k, n, items) < kFallbackGapDays); --k) {
        LoadCandidate(static_cast<int16_t>(k), items);
        s.CandidateConsulting = ConsultingMark(k, items);
        // The first item has no comparison of its own: the record of item 1
        // stays.
        if (k > 0) dyn = ItemAt(items.Snapshots, k).dp_rez_din;
        if (!s.CandidateCoversLeads || !QrsWidthAllowsBase()) continue;
        if (s.CandidateConsulting != 0 || changed) return k;
        const int16_t d = Days(k, n, items);
        if (d < kSameDayGap) continue;
        if (fallback == -1 && dyn.r_din < kFallbackClassLimit) fallback = k;
        if (dyn.r_din < kFallbackClassLimit && k > 0 && Days(k - 1, n, items) >= kLowClassGapDays)
            r = k;
        else if (dyn.r_din < kLowClassLimit)
            r = k;
        if (k > 0) {
            const int16_t before = Days(k - 1, n, items);
            if ((before > kLongGapDays && d > kLongGapCandidateDays) ||
                (n - k > 2 && before > kShortGapDays && d > kShortGapCandidateDays))
                r = k;
        }
    }
    if (r != -1) return r;
    if (fallback >= 0) return fallback;
    LoadCandidate(static_cast<int16_t>(n - 2), items);
    return s.CandidateCoversLeads ? n - 2 : n - 1;
}

}  // namespace

int16_t DaysBetweenEcgs(int16_t a, int16_t b, const SeriesItems& items) {
    const TDateTime from = ItemAt(items.ItemDates, a);
    const TDateTime to = ItemAt(items.ItemDates, b);
    return ToInt16(RoundHalfEven(to - from));
}

uint8_t CoversCurrentLeads() {
    auto& s = CA().carried.series;
    uint8_t result = 1;
    s.CandidateLeadPresent.Fill(uint8_t{0});
    for (int i = 1; i <= s.CandidateLeadCount; ++i)
        MarkLead(s.CandidateLeadPresent, s.CandidateLeads[i], s.CandidateLeadSystem);
    const auto& order = WA().layout.LeadOrder;
    for (int i = 1; i <= s.CurrentEcgLeadCount; ++i) {
        int16_t lead = order[i];
        if (lead == 0) continue;  // a slot without a lead asks for none
        if (lead == kSplitLead && s.CurrentLeadSystem == kSplitLeadSystem) lead = kSplitLeadSlot;
        if (s.CandidateLeadPresent[lead] == 0) result = 0;
    }
    return result;
}

void LoadCandidate(int16_t k, const SeriesItems& items) {
    auto& s = CA().carried.series;
    const Otved& layout = ItemAt(items.Snapshots, k).dp_oo;
    s.CandidateLeadCount = ToByte(AnalysedLeadSlots(layout));
    s.CandidateLeads = layout.LeadOrderList;
    s.CandidateLeadSystem = ToByte(layout.LayoutMode);
    s.CandidateCoversLeads = CoversCurrentLeads();
    if (ItemAt(items.Usable, k) == 0) s.CandidateCoversLeads = 0;
}

uint8_t QrsWidthAllowsBase() {
    const auto& now = CA().ecg.findings.FindingFlags.V7;
    const auto& before = CA().carried.PreviousStatementResults.Status;
    const long double qrs_now = WA().meas.Measurements.Values[0][tpar::ecg_field::kQrs];
    const long double qrs_before = WA().meas.PreviousMeasurements.Values[0][tpar::ecg_field::kQrs];
    const bool wide_now = AnyEstablished(now, std::begin(kWideQrsStatements), std::end(kWideQrsStatements));
    const bool wide_before = AnyEstablished(before, std::begin(kWideQrsStatements), std::end(kWideQrsStatements));
    const bool atrial_now = AnyEstablished(now, std::begin(kAtrialStatements), std::end(kAtrialStatements));
    const bool atrial_before = AnyEstablished(before, std::begin(kAtrialStatements), std::end(kAtrialStatements));

    uint8_t result = 1;
    if (wide_now) {
        // Widened since: the earlier complex clearly narrower.
        if (!wide_before && qrs_before < qrs_now - kQrsWidthMargin) result = 0;
    } else {
        // Narrowed since: the earlier complex was wide and clearly wider.
        const bool wide_complex_before =
            before[kWideComplexStatement] >= kEstablished && qrs_before >= kWideComplexQrs;
        if ((wide_before || wide_complex_before) && qrs_before > qrs_now + kQrsWidthMargin) result = 0;
    }
    if (!atrial_now && atrial_before) result = 0;
    return result;
}

void SelectReferenceEcg(int16_t n, const SeriesItems& items) {
    auto& s = CA().carried.series;
    int r = -1;
    LoadCandidate(static_cast<int16_t>(n - 1), items);
    s.PreviousCoversLeads = s.CandidateCoversLeads;
    if (s.CandidateCoversLeads) {
        s.CandidateConsulting = ConsultingMark(n - 1, items);
        if (s.CandidateConsulting != 0) r = n - 1;
    }
    if (r == -1) {
        if (n == 1) {
            r = 0;
        } else if (n == 2) {
            LoadCandidate(0, items);
            r = s.CandidateCoversLeads ? 0 : 1;
        } else {
            r = WalkBack(n, items);
        }
    }
    // The last resorts may name an item that is not usable: the nearest
    // usable item before the current one is taken instead, when there is one.
    if (ItemAt(items.Usable, r) == 0)
        for (int k = n - 1; k >= 0; --k)
            if (ItemAt(items.Usable, k) != 0) {
                r = k;
                break;
            }

    s.BaseEcgIndex = static_cast<int16_t>(r);
    ItemAt(items.Snapshots, n).dp_base = r + 1;
    LoadCandidate(static_cast<int16_t>(r), items);
    s.BaseCoversLeads = s.CandidateCoversLeads;
}

}  // namespace ecg
