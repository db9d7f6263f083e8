// Atrial wave analysis of one lead group: each analysed lead is copied into
// OneLeadBuffer with the QRS complex of every cycle blanked, then searched
// by the wave search and by the apex scan, upward and downward.
//
// The blanked stretch of a cycle runs from the QRS onset to the QRS end of
// the lead, shortened at either end where the part it would leave out is
// gentle: it starts at the left foot of the main peak when the stretch from
// the onset to it is longer than 10 samples and descends by less than 5
// units a sample; it ends at an earlier end candidate when the signal from
// that candidate on is gentle (less than 5 units a sample, no drop of 5
// units over 2 or 3 samples for the right foot) and the candidate lies less
// than 15 units below the lowest level after the complex (the floor: the
// lowest sample from the QRS end to 80 samples past the right foot, or 10
// samples before the next complex).  A lead without a complex of its own in
// a cycle is blanked over the complex of the first lead of the group that
// has one.  Where a rule would read a position that is missing (no QRS end
// for the floor; no right foot, nor an earlier left foot, for the end rules
// of the first end candidate or of the right foot), the group's fused QRS
// span is blanked instead, so that no sample outside the record is read;
// a stretch without a start (no onset and no left foot) blanks nothing.
#include "analysis/waves/atrial_waves.h"

#include <algorithm>

#include "analysis/cycle_geometry.h"
#include "analysis/work_area.h"
#include "base/checked_copy.h"

namespace ecg {
namespace {

bool SkippedLead(int16_t lead) {
    return WA().layout.LayoutLeadCount >= 6 && (lead == 4 || lead == 9 || lead == 10 || lead == 11);
}

// The complex of the first lead of the group (strongest first) that has one
// in this cycle.
BlankStretch BorrowedStretch(int16_t group, int16_t cycle) {
    const WorkArea& wa = WA();
    BlankStretch b;
    for (int32_t l = 1; b.start == 0 && l <= wa.layout.ChannelsPerGroup; ++l) {
        const int32_t m = wa.ranking.LeadOrderByHS0[group][l];
        if (m > 0 && wa.lead_complexes.LeadMainPeak[m][cycle] > 0) {
            b.start = wa.lead_complexes.LeadQrsOnset[m][cycle];
            b.end = wa.lead_complexes.LeadQrsEnd[m][cycle];
        }
    }
    return b;
}

// The end of a stretch whose rules would read a missing position.
inline constexpr int32_t kEndUnreadable = -1;

// The end of the stretch by the first rule that applies: the second end
// candidate, the first end candidate (with the earlier left foot), or the
// right foot; kEndUnreadable where that rule would read a foot of 0.
int32_t StretchEnd(int16_t lead, int16_t cycle, int32_t onset, int32_t floor) {
    WorkArea& wa = WA();
    const auto& x = wa.sig.AnalysisSignal[lead];
    CandidateTables& t = wa.lead_complexes;
    const int32_t right_foot = t.LeadPeakRightFoot[lead][cycle];
    const int32_t end_first = t.LeadQrsEndFirst[lead][cycle];
    const int32_t end_second = t.LeadQrsEndSecond[lead][cycle];
    const int32_t qrs_end = t.LeadQrsEnd[lead][cycle];

    if (end_second > 0) {
        if (end_second < qrs_end && x[end_second] > floor - 15)
            return ChordSlope(x[qrs_end] - x[end_second], qrs_end - end_second) < 5 ? end_second : qrs_end;
        return qrs_end;
    }
    if (end_first > onset) {
        if (ChordSlope(x[end_first] - x[qrs_end], qrs_end - end_first) >= 1.5f) return qrs_end;
        if (t.LeadEarlierLeftFoot[lead][cycle] == 0) t.LeadEarlierLeftFoot[lead][cycle] = right_foot;
        const int32_t e = t.LeadEarlierLeftFoot[lead][cycle];
        if (e == 0) return kEndUnreadable;
        if (e < end_first && x[e] > floor - 15)
            return ChordSlope(x[end_first] - x[e], end_first - e) < 5 ? e : end_first;
        return end_first;
    }
    if (right_foot == 0) return kEndUnreadable;
    if (right_foot < qrs_end && x[right_foot] > floor - 15) {
        if (right_foot + 10 >= qrs_end && x[right_foot] <= floor + 10) return qrs_end;
        if (ChordSlope(x[qrs_end] - x[right_foot], qrs_end - right_foot) < 5) {
            int32_t drop = 0;
            for (int32_t m = right_foot + 1; m <= qrs_end - 2; ++m)
                drop = std::max({drop, x[m] - x[m + 2], x[m] - x[m + 3]});
            return drop < 5 ? right_foot : qrs_end;
        }
    }
    return qrs_end;
}

}  // namespace

BlankStretch AtrialBlankStretch(int16_t group, int16_t lead, int16_t cycle) {
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    if (t.LeadMainPeak[lead][cycle] == 0) return BorrowedStretch(group, cycle);

    const auto& x = wa.sig.AnalysisSignal[lead];
    const int32_t left_foot = t.LeadPeakLeftFoot[lead][cycle];
    const int32_t right_foot = t.LeadPeakRightFoot[lead][cycle];
    const int32_t qrs_end = t.LeadQrsEnd[lead][cycle];
    int32_t onset = t.LeadQrsOnset[lead][cycle];
    const BlankStretch fused{wa.beatpass.FusedQrsOnset[group][cycle], wa.beatpass.FusedQrsEnd[group][cycle]};
    if (qrs_end == 0) return fused;

    // The floor after the complex.
    const int16_t cycles = wa.cycles.CycleCount[group];
    int32_t limit = cycle < cycles ? wa.beatpass.FusedQrsOnset[group][cycle + 1] - 10 : wa.time.SampleCount;
    if (right_foot + 80 < limit) limit = right_foot + 80;
    int32_t floor = x[qrs_end];
    for (int32_t s = qrs_end + 1; s <= limit - 1; ++s) floor = std::min<int32_t>(floor, x[s]);

    // Onset repair (the table keeps it) and start.
    if (onset == 0 && left_foot > 0) {
        t.LeadQrsOnset[lead][cycle] = left_foot;
        onset = left_foot;
    }
    BlankStretch b;
    b.start = onset;
    if (onset > 0 && onset < left_foot && ChordSlope(x[onset] - x[left_foot], left_foot - onset) < 5 &&
        left_foot - onset > 10)
        b.start = left_foot;
    b.end = StretchEnd(lead, cycle, onset, floor);
    if (b.start == 0) return {};
    if (b.end == kEndUnreadable) return fused;
    return b;
}

void AnalyseAtrialWaves(int16_t group) {
    WorkArea& wa = WA();
    const int16_t per_group = wa.layout.ChannelsPerGroup;
    for (int32_t i = 1; i <= per_group; ++i) {
        const int16_t lead = wa.layout.LeadOrder[(group - 1) * per_group + i];
        if (SkippedLead(lead)) continue;

        OneLeadSignal& buffer = wa.sig.OneLeadBuffer;
        if (wa.time.SampleCount >= 1) CopyCheckedRange(buffer, wa.sig.AnalysisSignal[lead], 1, wa.time.SampleCount);
        for (int16_t k = 1; k <= wa.cycles.CycleCount[group]; ++k) {
            const BlankStretch b = AtrialBlankStretch(group, lead, k);
            if (b.start > 0 && b.end >= b.start)
                for (int32_t s = b.start; s <= b.end; ++s) buffer[s] = kNoSample;
        }

        FindAtrialWaves(group, lead, kAnalysisRate);
        wa.scratch.WavePolarity = 1;
        EstimateAtrialRate(group, lead);
        wa.scratch.WavePolarity = -1;
        EstimateAtrialRate(group, lead);
    }
}

}  // namespace ecg
