// Last step of the cycle list: the consensus QRS onset and end of every
// cycle from the leading leads, and for every lead that has no complex for a
// cycle an entry of its own, filled by a refill scan of a narrow window
// around the cycle where the other leads found their complexes.
#include <algorithm>
#include <cstdlib>

#include "analysis/detection/detection_internal.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg::detection {
namespace {

// Onsets (ends) of two leads closer than this add to the consensus score.
constexpr int32_t kAnchorTolerance = 5;
// The refill window: 25 samples before the cycle's position, at least 15;
// 4 samples beyond a consensus onset or end.
constexpr int32_t kRefillLead = 25;
constexpr int32_t kRefillMinLead = 15;
constexpr int32_t kAnchorMargin = 4;
constexpr int32_t kRefillMinStart = 7;

int Count(int lead) { return WA().lead_complexes.LeadCandidateCount[lead]; }

// The first of the lead's entries 1..CycleCount for cycle c, or 0.
int EntryForCycle(int lead, int group, int c) {
    const WorkArea& wa = WA();
    for (int i = 1; i <= wa.cycles.CycleCount[group]; ++i)
        if (wa.lead_complexes.CandidateCycle[lead][i] == c) return i;
    return 0;
}

// The onset (end) on which the leading ranks 1..K agree best,
// each pair weighted by the ranks of its two leads.
void SetAnchors(int group, int c, int K) {
    WorkArea& wa = WA();
    const auto& rank = wa.ranking.LeadOrderByHS0[group];
    const CandidateTables& t = wa.lead_complexes;
    int32_t bestOnsetScore = 0, bestEndScore = 0;
    int bestOnsetLead = 0, bestOnsetEntry = 0, bestEndLead = 0, bestEndEntry = 0;
    // The entry of each leading lead for the cycle, looked up once.
    CheckedArray<int, 1, kLeadCount> entry;
    for (int s = 1; s <= K; ++s) entry[s] = EntryForCycle(rank[s], group, c);
    for (int s = 1; s <= K; ++s) {
        const int l = rank[s];
        const int e = entry[s];
        if (e == 0) continue;
        int32_t son = 0, send = 0;
        for (int r = 1; r <= K; ++r) {
            if (r == s) continue;
            const int l2 = rank[r];
            const int e2 = entry[r];
            if (e2 == 0) continue;
            const int32_t w = (K + 1 - s) * (K + 1 - r);
            const int32_t don = std::abs(t.LeadQrsOnset[l][e] - t.LeadQrsOnset[l2][e2]);
            if (don < kAnchorTolerance) son += (kAnchorTolerance - don) * w;
            const int32_t dend = std::abs(t.LeadQrsEnd[l][e] - t.LeadQrsEnd[l2][e2]);
            if (dend < kAnchorTolerance) send += (kAnchorTolerance - dend) * w;
        }
        if (son > bestOnsetScore) {
            bestOnsetScore = son;
            bestOnsetLead = l;
            bestOnsetEntry = e;
        }
        if (send > bestEndScore) {
            bestEndScore = send;
            bestEndLead = l;
            bestEndEntry = e;
        }
    }
    const int32_t needed = 5 * wa.layout.ChannelsPerGroup;
    if (bestOnsetScore > needed) wa.cycles.CycleOnsetAnchor[c] = t.LeadQrsOnset[bestOnsetLead][bestOnsetEntry];
    if (bestEndScore > needed) wa.cycles.CycleEndAnchor[c] = t.LeadQrsEnd[bestEndLead][bestEndEntry];
}

bool HasEntryForCycle(int lead, int c) {
    const CandidateTables& t = WA().lead_complexes;
    for (int i = 1; i <= Count(lead); ++i)
        if (t.CandidateCycle[lead][i] == c) return true;
    return false;
}

// An empty entry for cycle c in time order.  A full
// list loses its last entry.
int OpenEntry(int lead, int c) {
    CandidateTables& t = WA().lead_complexes;
    const int n = Count(lead);
    int i = 0;
    for (int j = 1; j <= n; ++j)
        if (t.CandidateCycle[lead][j] > c) {
            i = j;
            break;
        }
    const int count = std::min(n + 1, kMaxCycles);
    t.LeadCandidateCount[lead] = ToInt16(count);
    if (i == 0) {
        i = count;
    } else {
        for (int j = count; j >= i + 1; --j) {
            t.LeadMainPeak[lead][j] = t.LeadMainPeak[lead][j - 1];
            t.LeadPeakRightFoot[lead][j] = t.LeadPeakRightFoot[lead][j - 1];
            t.LeadQrsEnd[lead][j] = t.LeadQrsEnd[lead][j - 1];
            t.LeadQrsOnset[lead][j] = t.LeadQrsOnset[lead][j - 1];
            t.BeatAmplitude[lead][j] = t.BeatAmplitude[lead][j - 1];
            t.BeatWidth[lead][j] = t.BeatWidth[lead][j - 1];
            t.BeatPeakWidth40[lead][j] = t.BeatPeakWidth40[lead][j - 1];
            t.BeatTroughWidth40[lead][j] = t.BeatTroughWidth40[lead][j - 1];
            t.BeatHR[lead][j] = t.BeatHR[lead][j - 1];
            t.BeatHS[lead][j] = t.BeatHS[lead][j - 1];
            t.LeadCycleClass[lead][j] = t.LeadCycleClass[lead][j - 1];
            t.CandidateCycle[lead][j] = t.CandidateCycle[lead][j - 1];
        }
    }
    t.LeadMainPeak[lead][i] = 0;
    t.LeadPeakRightFoot[lead][i] = 0;
    t.LeadQrsEnd[lead][i] = 0;
    t.LeadQrsOnset[lead][i] = 0;
    t.BeatAmplitude[lead][i] = 0;
    t.BeatWidth[lead][i] = 0;
    t.BeatPeakWidth40[lead][i] = 0;
    t.BeatTroughWidth40[lead][i] = 0;
    t.BeatHR[lead][i] = 0;
    t.BeatHS[lead][i] = 0;
    t.LeadCycleClass[lead][i] = 0;
    t.CandidateCycle[lead][i] = ToInt16(c);
    return i;
}

}  // namespace

// Window of the refill scan: around the cycle's position, after the lead's previous
// complex and before its next one, widened to the consensus onset and end.
RefillWindow RefillWindowOf(int lead, int i, int c) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    const int32_t pos = wa.cycles.CyclePosition[c];
    int32_t s = pos - kRefillLead;
    if (i > 1 && s < t.LeadMainPeak[lead][i - 1] + kMatchTolerance) s = t.LeadMainPeak[lead][i - 1] + kMatchTolerance;
    if (wa.cycles.CycleOnsetAnchor[c] > 0)
        s = std::min(s, wa.cycles.CycleOnsetAnchor[c] - kAnchorMargin);
    else
        s = std::max(s, pos - kRefillMinLead);
    s = std::max(s, kRefillMinStart);

    int32_t e = pos + kMatchTolerance + kScanMargin;
    if (i < kMaxCycles && t.LeadMainPeak[lead][i + 1] > 0)
        e = std::min(e, t.LeadMainPeak[lead][i + 1] - kMatchTolerance + kScanMargin);
    if (wa.cycles.CycleEndAnchor[c] > 0)
        e = std::max(e, wa.cycles.CycleEndAnchor[c] + kAnchorMargin + kScanMargin);
    else
        e = std::max(e, pos + 20 + kScanMargin);
    e = std::min(e, wa.time.SampleCount - 4);
    return {s, e};
}

int AnchorRankCount(int channels) { return RoundHalfEven(0.6 * channels); }

namespace {

// `copied` is the lead whose copy the work buffer holds from an earlier
// refill of this pass (0 for none): the refill scans change neither the
// analysis signal nor the work buffer, so that copy is still exact.
void Refill(RScanState& state, int group, int c, int& copied) {
    WorkArea& wa = WA();
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int l = LeadOfSlot(group, k);
        if (HasEntryForCycle(l, c)) continue;
        const int i = OpenEntry(l, c);
        const RefillWindow w = RefillWindowOf(l, i, c);
        // No small-complex rejection in the refill.
        wa.refs.LeadReferenceAmplitude[l] = 0;
        state.Lead = static_cast<int16_t>(l);
        state.InsertIndex = ToInt16(i);
        state.RefillCycle = ToInt16(c);
        wa.detect.SlopeScanEnd = w.end;
        if (w.end > w.start) {
            if (copied != l) CopyLeadToWorkBuffer(l);
            copied = l;
            ScanSlopeCandidates(state, kScanRefill, w.start, ToInt16(i - 1));
        }
    }
}

}  // namespace

void AnchorAndRefillCycles(RScanState& state, int group) {
    WorkArea& wa = WA();
    const int K = AnchorRankCount(wa.layout.ChannelsPerGroup);
    int copied = 0;
    for (int c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        SetAnchors(group, c, K);
        Refill(state, group, c, copied);
    }
}

}  // namespace ecg::detection
