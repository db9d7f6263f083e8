// Lead processing order of a group and relocation of outlying QRS complexes.
//
//   1. The reference heights HR0 and HS0 of every lead become the rounded
//      means of its R heights and S depths over the normal beats with a main
//      peak (0 when it has none).
//   2. LeadProcessingOrder[g] ranks the leads by the larger of their two
//      reference heights, largest first; among equal heights the later lead in
//      slot order comes first.  The later stages visit the leads in this
//      order.
//   3. In every lead other than the first two of that order, a normal beat
//      whose main peak lies more than 5 samples before the QRS onsets of both
//      leading leads, or after both their QRS ends, belongs to another
//      deflection: its QRS is located again on the lead between the first
//      leading lead's onset and end, and its nine QRS points replaced.  Its
//      amplitudes, widths and classes are not measured again.
#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/qrs/qrs_geometry.h"
#include "analysis/qrs/qrs_localization.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

// A main peak this far or less before the leading leads' onsets still lies
// in their QRS.
constexpr int32_t kPeakBeforeOnsetMargin = 5;
// The relocation window keeps the reach of the localization inside the
// record: it starts at sample 6 at the earliest and ends 5 samples before
// the record end at the latest.
constexpr int32_t kFirstWindowStart = 6;
constexpr int32_t kWindowEndMargin = 5;

// Rounded mean of the table over the normal beats of the group in which the
// lead has a main peak; 0 when there is none.
int32_t MeanOverNormalBeats(const LeadCycleTable<int16_t>& table, int16_t group, int16_t lead) {
    const WorkArea& wa = WA();
    int32_t sum = 0;
    int n = 0;
    for (int c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        if (wa.cycles.CycleStatus[group][c] != kStatusNormal || wa.lead_complexes.LeadMainPeak[lead][c] <= 0) continue;
        sum = AddInt32(sum, table[lead][c]);
        ++n;
    }
    return n > 0 ? RoundHalfEven(static_cast<double>(sum) / n) : 0;
}

void RefreshReferenceHeights(int16_t group) {
    WorkArea& wa = WA();
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        wa.refs.HR0[lead] = MeanOverNormalBeats(wa.lead_complexes.BeatHR, group, lead);
        wa.refs.HS0[lead] = MeanOverNormalBeats(wa.lead_complexes.BeatHS, group, lead);
    }
}

void BuildProcessingOrder(int16_t group) {
    WorkArea& wa = WA();
    auto& order = wa.ranking.LeadProcessingOrder[group];
    const int channels = wa.layout.ChannelsPerGroup;
    for (int k = 1; k <= kLeadCount; ++k) order[k] = 0;
    for (int k = 1; k <= channels; ++k) {
        int32_t best = -32000;
        for (int slot = 1; slot <= channels; ++slot) {
            const int16_t lead = LeadOfSlot(group, slot);
            bool placed = false;
            for (int i = 1; i < k; ++i) placed = placed || order[i] == lead;
            if (placed) continue;
            if (wa.refs.HR0[lead] >= best) {
                best = wa.refs.HR0[lead];
                order[k] = ToByte(lead);
            }
            if (wa.refs.HS0[lead] >= best) {
                best = wa.refs.HS0[lead];
                order[k] = ToByte(lead);
            }
        }
    }
}

// The lead's main peak at the beat lies wholly before or wholly after the
// QRS of both leading leads.
bool Outlying(int16_t lead, int16_t first, int16_t second, int16_t cycle) {
    const CandidateTables& t = WA().lead_complexes;
    const int32_t peak = t.LeadMainPeak[lead][cycle];
    const bool before = peak < t.LeadQrsOnset[first][cycle] - kPeakBeforeOnsetMargin &&
                        peak < t.LeadQrsOnset[second][cycle] - kPeakBeforeOnsetMargin;
    const bool after = peak > t.LeadQrsEnd[first][cycle] && peak > t.LeadQrsEnd[second][cycle];
    return before || after;
}

void RelocateBeat(int16_t group, int16_t lead, int16_t first, int16_t cycle) {
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    LoadWorkLead(wa.sig.AnalysisSignal, lead);
    int32_t start = t.LeadQrsOnset[first][cycle];
    if (start < kFirstWindowStart) start = kFirstWindowStart;
    int32_t end = t.LeadQrsEnd[first][cycle];
    if (end > wa.time.SampleCount - kWindowEndMargin) end = wa.time.SampleCount - kWindowEndMargin;
    LocateQrsOnWorkLead(start, end, wa.beatpass.FusedQrsOnset[group][cycle], lead, cycle);
    const QrsLocalizationResults& q = wa.qrs;
    t.LeadQrsOnset[lead][cycle] = q.WorkQrsPoint0;
    t.LeadPeakLeftFoot[lead][cycle] = q.WorkQrsPoint1;
    t.LeadEarlierQrsOnset[lead][cycle] = q.WorkQrsPoint2;
    t.LeadEarlierLeftFoot[lead][cycle] = q.WorkQrsPoint3;
    t.LeadMainPeak[lead][cycle] = q.WorkQrsPoint4;
    t.LeadPeakRightFoot[lead][cycle] = q.WorkQrsPoint5;
    t.LeadQrsEndFirst[lead][cycle] = q.WorkQrsPoint6;
    t.LeadQrsEndSecond[lead][cycle] = q.WorkQrsPoint7;
    t.LeadQrsEnd[lead][cycle] = q.WorkQrsPoint8;
}

void RelocateOutlyingQrs(int16_t group) {
    WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    const int16_t first = wa.ranking.LeadProcessingOrder[group][1];
    const int16_t second = wa.ranking.LeadProcessingOrder[group][2];
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        if (lead == first || lead == second) continue;
        for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
            if (wa.cycles.CycleStatus[group][c] != kStatusNormal || t.LeadMainPeak[lead][c] <= 0 ||
                t.LeadQrsOnset[first][c] <= 0 || t.LeadQrsEnd[first][c] <= 0)
                continue;
            if (Outlying(lead, first, second, c)) RelocateBeat(group, lead, first, c);
        }
    }
}

}  // namespace

void OrderLeadsAndRelocateQrs(int16_t group) {
    RefreshReferenceHeights(group);
    BuildProcessingOrder(group);
    RelocateOutlyingQrs(group);
}

}  // namespace ecg
