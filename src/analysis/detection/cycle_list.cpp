// Cycle list of a lead group, second half of the R-peak detection: the
// complexes of the two leading leads are merged in time order, a cycle is
// opened wherever enough leads of the group have a complex at the same place,
// cycles that the leading leads missed but other leads see are added (in a
// group of two leads, also those one leading lead clearly sees alone), and
// complexes that belong to no cycle are dropped.  The anchors and the refill
// of missing complexes follow (cycle_refill.cpp).
#include <algorithm>
#include <cstdlib>

#include "analysis/detection/detection_internal.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg::detection {
namespace {

// A lead's references count as strong above this share of the leader's.
constexpr long double kStrongShare = 0.45;
// An orphan complex in a gap longer than this many mean intervals opens a cycle.
constexpr long double kLongGap = 1.7;
// In a group of two leads the other lead's vote is the only one, and a lead
// of small complexes misses some of them: a complex of a leading lead whose
// main deflection reaches this share of the lead's reference is a beat
// whether or not the other lead saw it.
constexpr long double kClearShare = 0.7;

// A complex whose peak and trough lie this far apart spans two beats of a
// fast rhythm: 30 samples (120 ms), more than the R apex and S trough of one
// complex lie apart.
constexpr int32_t kSpanningExtremes = 30;
// Outside the leading leads, the placement of a lead's spanning complexes is
// fixed only where at most this share of them take the other extreme.
constexpr long double kFewerPlacementShare = 1.0 / 3.0;

// The extreme each complex of a lead is placed at in the cycle list.
constexpr uint8_t kByOwnWaves = 0;  // by its own R and S
constexpr uint8_t kAtPeak = 1;
constexpr uint8_t kAtTrough = 2;

// Per lead of the group: kByOwnWaves, kAtPeak or kAtTrough.
using PlacedExtremes = PerLead<uint8_t>;

int Count(int lead) { return WA().lead_complexes.LeadCandidateCount[lead]; }

// Merge position: the peak of an R-dominant complex, else its trough (the
// lead's fixed extreme where it has one).
int32_t MergePos(const PlacedExtremes& pe, int lead, int k) {
    const CandidateTables& t = WA().lead_complexes;
    const uint8_t placed = pe[lead];
    if (placed != kByOwnWaves) return placed == kAtPeak ? t.LeadMainPeak[lead][k] : t.LeadPeakRightFoot[lead][k];
    return t.BeatHR[lead][k] >= t.BeatHS[lead][k] ? t.LeadMainPeak[lead][k] : t.LeadPeakRightFoot[lead][k];
}

// Vote position: as the merge position, but an equal R and S take the trough.
int32_t VotePos(const PlacedExtremes& pe, int lead, int k) {
    const CandidateTables& t = WA().lead_complexes;
    const uint8_t placed = pe[lead];
    if (placed != kByOwnWaves) return placed == kAtPeak ? t.LeadMainPeak[lead][k] : t.LeadPeakRightFoot[lead][k];
    return t.BeatHR[lead][k] > t.BeatHS[lead][k] ? t.LeadMainPeak[lead][k] : t.LeadPeakRightFoot[lead][k];
}

// In a fast rhythm of wide complexes with a large T wave (a ventricular
// tachycardia of left bundle-branch form in V1 and V2), a lead's complex may
// run from the T wave of one beat (its peak) to the S of the next (its
// trough).  Its R and S are then of about one size, and which of them is the
// larger changes from beat to beat as the baseline moves: placed by its own R
// and S, the lead's complexes stand at one beat's T wave in some cycles and
// at the next beat's S in others, so that one complex opens two cycles or
// two beats fall into one.  Where most complexes of a lead span two beats in
// this way, every complex of the lead is placed at the extreme most of them
// take: in a leading lead whenever both placements occur, in another lead
// only where no more than a third of them take the other one (a lead whose
// complexes split about evenly keeps its own placements).
PlacedExtremes FixPlacedExtremes(int leadA, int leadB) {
    const CandidateTables& t = WA().lead_complexes;
    PlacedExtremes pe;
    pe.Fill(kByOwnWaves);
    for (int l = 1; l <= kLeadCount; ++l) {
        int spanning = 0, atPeak = 0, atTrough = 0;
        for (int i = 1; i <= Count(l); ++i) {
            if (t.LeadPeakRightFoot[l][i] - t.LeadMainPeak[l][i] < kSpanningExtremes) continue;
            ++spanning;
            if (t.BeatHR[l][i] >= t.BeatHS[l][i])
                ++atPeak;
            else
                ++atTrough;
        }
        uint8_t placed = kByOwnWaves;
        const bool leading = l == leadA || l == leadB;
        const int fewer = std::min(atPeak, atTrough);
        if (2 * spanning > Count(l) && fewer > 0 && (leading || fewer <= kFewerPlacementShare * spanning))
            placed = atTrough > atPeak ? kAtTrough : kAtPeak;
        pe[l] = placed;
    }
    return pe;
}

struct LeadingLeads {
    int A = 0;  // strong lead with the most complexes
    int B = 0;  // strong lead with the second most (A itself when none)
    PlacedExtremes placed;  // the extreme each lead's complexes are placed at
};

// The two leading leads among the strong ones (references above 45 % of
// the leader's): A with the most complexes, B with the second most.
LeadingLeads ChooseLeadingLeads(int group, int m) {
    const WorkArea& wa = WA();
    const auto& rank = wa.ranking.LeadOrderByHS0[group];
    const int first = rank[1];
    const int32_t top = std::max(wa.refs.HR0[first], wa.refs.HS0[first]);
    LeadingLeads ll;
    ll.A = first;
    int nA = 0, nB = 0;
    bool haveB = false;
    for (int s = 1; s <= m; ++s) {
        const int lead = rank[s];
        if (!(wa.refs.HR0[lead] > kStrongShare * top || wa.refs.HS0[lead] > kStrongShare * top)) continue;
        const int n = Count(lead);
        if (n > nA) {
            if (nA > 0) {
                ll.B = ll.A;
                haveB = true;
            }
            nB = nA;
            ll.A = lead;
            nA = n;
        } else if (n > nB) {
            ll.B = lead;
            nB = n;
            haveB = true;
        }
    }
    if (!haveB) ll.B = ll.A;
    return ll;
}

// The complex the merge chose: the extremes the leads are placed at, its
// lead, its entry, its position and the
// position of the same lead's next complex (0 = none).
struct Chosen {
    const PlacedExtremes* placed;
    int lead;
    int k;
    int32_t cur;
    int32_t next;
};

// Entry i of lead l matches the chosen complex when it has no
// cycle yet, lies within the tolerance, is closer to it than the chosen
// lead's next complex, and its own next complex is not closer.
bool Matches(int l, int i, const Chosen& ch) {
    const CandidateTables& t = WA().lead_complexes;
    if (t.CandidateCycle[l][i] != 0) return false;
    const PlacedExtremes& pe = *ch.placed;
    const int32_t c = VotePos(pe, l, i);
    const int32_t d = std::abs(c - ch.cur);
    if (d >= kMatchTolerance) return false;
    if (ch.k != Count(ch.lead) && !(d < std::abs(c - ch.next))) return false;
    if (i != Count(l) && !(d < std::abs(VotePos(pe, l, i + 1) - ch.cur))) return false;
    return true;
}

int FirstMatch(int l, const Chosen& ch) {
    for (int i = 1; i <= Count(l); ++i)
        if (Matches(l, i, ch)) return i;
    return 0;
}

// The vote of the other leads on the chosen complex, and the new cycle
// when enough of them see it.
void VoteAndOpen(int group, const Chosen& ch) {
    WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    int votes = 0;
    for (int k = 1; k <= channels; ++k) {
        const int l = LeadOfSlot(group, k);
        if (l == ch.lead && channels != 1) continue;
        if (FirstMatch(l, ch) > 0) ++votes;
    }
    if (votes < wa.params.LeadQuorum4) return;
    int16_t& count = wa.cycles.CycleCount[group];
    count = ToInt16(count + 1);
    wa.cycles.CyclePosition[count] = ch.cur;
    for (int k = 1; k <= channels; ++k) {
        const int l = LeadOfSlot(group, k);
        const int i = FirstMatch(l, ch);
        if (i > 0) wa.lead_complexes.CandidateCycle[l][i] = count;
    }
}

// Merge of the complexes of A and B in time order.  A complex of
// the other lead within the tolerance is the same beat and is passed over.
void MergeLeadingLeads(int group, const LeadingLeads& ll) {
    WorkArea& wa = WA();
    const int nA = Count(ll.A), nB = Count(ll.B);
    int p = 1, q = 1;
    int32_t a = 0, b = 0;
    while (p <= nA || q <= nB) {
        // The list has room for 300 cycles; the merge stops there.
        if (wa.cycles.CycleCount[group] >= kMaxCycles) break;
        if (p <= nA) a = MergePos(ll.placed, ll.A, p);
        if (q <= nB) b = MergePos(ll.placed, ll.B, q);
        const bool chooseB = p > nA ? true : q > nB ? false : b < a;
        Chosen ch{};
        if (!chooseB) {
            if (q <= nB && std::abs(a - b) < kMatchTolerance) ++q;
            ch = {&ll.placed, ll.A, p, a, p < nA ? MergePos(ll.placed, ll.A, p + 1) : 0};
            ++p;
        } else {
            if (p <= nA && std::abs(a - b) < kMatchTolerance) ++p;
            ch = {&ll.placed, ll.B, q, b, q < nB ? MergePos(ll.placed, ll.B, q + 1) : 0};
            ++q;
        }
        VoteAndOpen(group, ch);
    }
}

// Intervals between the merged cycles and their mean.
void MeasureCycleIntervals(int group) {
    WorkArea& wa = WA();
    auto& iv = wa.detect.CycleIntervals;
    iv.Fill(0);
    const int n = wa.cycles.CycleCount[group];
    int64_t sum = 0;
    int count = 0;
    for (int c = 1; c <= n - 1; ++c) {
        const int32_t here = wa.cycles.CyclePosition[c], there = wa.cycles.CyclePosition[c + 1];
        if (here > 0 && there > 0) iv[c] = ToInt16(there - here);
        if (iv[c] != 0) {
            sum += iv[c];
            ++count;
        }
    }
    wa.cycles.MeanRrInterval =
        count > 0 ? ToInt16(RoundHalfEven(static_cast<double>(static_cast<long double>(sum) / count))) : int16_t{0};
}

// Entries of the group's other leads without a cycle within the tolerance
// of a position.
int VotesNear(int group, int self, int32_t cur) {
    const WorkArea& wa = WA();
    int votes = 0;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int l = LeadOfSlot(group, k);
        if (l == self) continue;
        for (int i = 1; i <= Count(l); ++i)
            if (wa.lead_complexes.CandidateCycle[l][i] == 0 &&
                std::abs(wa.lead_complexes.LeadMainPeak[l][i] - cur) < kMatchTolerance)
                ++votes;
    }
    return votes;
}

// Whether the complex lies in a gap longer than 1.7 mean intervals (by the
// intervals as first merged, read at the current cycle numbers).
bool InLongGap(int32_t peak) {
    const WorkArea& wa = WA();
    int last = 0;
    for (int c = 1; c <= kMaxCycles; ++c) {
        const int32_t pos = wa.cycles.CyclePosition[c];
        if (pos > 0 && pos < peak) last = c;
    }
    return last > 0 && wa.detect.CycleIntervals[last] > kLongGap * wa.cycles.MeanRrInterval;
}

// A new cycle at cur, numbered in time order.
void InsertCycle(int group, int32_t cur) {
    WorkArea& wa = WA();
    int16_t& count = wa.cycles.CycleCount[group];
    const int channels = wa.layout.ChannelsPerGroup;
    int fresh = count + 1;
    for (int c = count; c >= 1; --c) {
        if (!(cur < wa.cycles.CyclePosition[c])) continue;
        wa.cycles.CyclePosition[c + 1] = wa.cycles.CyclePosition[c];
        for (int k = 1; k <= channels; ++k) {
            const int l = LeadOfSlot(group, k);
            for (int i = 1; i <= Count(l); ++i)
                if (wa.lead_complexes.CandidateCycle[l][i] == c)
                    wa.lead_complexes.CandidateCycle[l][i] = ToInt16(c + 1);
        }
        fresh = c;
    }
    count = ToInt16(count + 1);
    wa.cycles.CyclePosition[fresh] = cur;
    for (int k = 1; k <= channels; ++k) {
        const int l = LeadOfSlot(group, k);
        for (int i = 1; i <= Count(l); ++i)
            if (wa.lead_complexes.CandidateCycle[l][i] == 0 &&
                std::abs(wa.lead_complexes.LeadMainPeak[l][i] - cur) < kMatchTolerance)
                wa.lead_complexes.CandidateCycle[l][i] = ToInt16(fresh);
    }
}

// Whether entry k of a leading lead is as clear as the lead's own beats: the
// deflection that dominates the lead's references (its R where the R
// reference is the larger, else its S) reaches the clear share of that
// reference.  A wave of the other direction, such as an inverted T wave after
// an upright complex, never counts however large.
bool ClearComplex(int lead, int k) {
    const WorkArea& wa = WA();
    const int32_t hr0 = wa.refs.HR0[lead], hs0 = wa.refs.HS0[lead];
    const bool r_dominant = hr0 >= hs0;
    const int32_t reference = r_dominant ? hr0 : hs0;
    const int32_t height = r_dominant ? wa.lead_complexes.BeatHR[lead][k] : wa.lead_complexes.BeatHS[lead][k];
    return reference > 0 && height >= kClearShare * reference;
}

// Complexes of the leading ranks that no cycle took.  One that
// enough other leads see opens a cycle; with just enough, or when it is a
// complex of A, it needs a gap that is too long.  In a group of two leads a
// clear complex of A or B opens a cycle by itself.
void AddOrphanCycles(int group, const LeadingLeads& ll) {
    WorkArea& wa = WA();
    const int quorum = wa.params.LeadQuorum4;
    for (int s = 1; s <= wa.params.LeadQuorum8; ++s) {
        const int L = wa.ranking.LeadOrderByHS0[group][s];
        for (int j = 1; j <= Count(L); ++j) {
            if (wa.lead_complexes.CandidateCycle[L][j] != 0) continue;
            const int32_t cur = MergePos(ll.placed, L, j);
            const int votes = VotesNear(group, L, cur);
            bool open = votes > quorum;
            if (!open && wa.layout.ChannelsPerGroup == 2 && (L == ll.A || L == ll.B)) open = ClearComplex(L, j);
            if (!open && ((L == ll.A && (votes > 0 || wa.layout.LayoutLeadCount < 12)) || votes == quorum))
                open = InLongGap(wa.lead_complexes.LeadMainPeak[L][j]);
            if (open && wa.cycles.CycleCount[group] < kMaxCycles) InsertCycle(group, cur);
        }
    }
}

// Every entry without a cycle is removed; the entries that follow
// move down, and the entry left vacant at the end is cleared.
void RemoveUnassigned(int group) {
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int l = LeadOfSlot(group, k);
        int kept = 0;
        const int n = Count(l);
        for (int i = 1; i <= n; ++i) {
            if (t.CandidateCycle[l][i] == 0) continue;
            ++kept;
            if (kept == i) continue;
            t.LeadMainPeak[l][kept] = t.LeadMainPeak[l][i];
            t.LeadPeakRightFoot[l][kept] = t.LeadPeakRightFoot[l][i];
            t.LeadQrsEnd[l][kept] = t.LeadQrsEnd[l][i];
            t.LeadQrsOnset[l][kept] = t.LeadQrsOnset[l][i];
            t.BeatAmplitude[l][kept] = t.BeatAmplitude[l][i];
            t.BeatWidth[l][kept] = t.BeatWidth[l][i];
            t.BeatPeakWidth40[l][kept] = t.BeatPeakWidth40[l][i];
            t.BeatTroughWidth40[l][kept] = t.BeatTroughWidth40[l][i];
            t.BeatHR[l][kept] = t.BeatHR[l][i];
            t.BeatHS[l][kept] = t.BeatHS[l][i];
            t.LeadCycleClass[l][kept] = t.LeadCycleClass[l][i];
            t.CandidateCycle[l][kept] = t.CandidateCycle[l][i];
        }
        for (int i = kept + 1; i <= n; ++i) {
            t.LeadMainPeak[l][i] = 0;
            t.LeadPeakRightFoot[l][i] = 0;
            t.LeadQrsEnd[l][i] = 0;
            t.LeadQrsOnset[l][i] = 0;
            t.BeatAmplitude[l][i] = 0;
            t.BeatWidth[l][i] = 0;
            t.BeatPeakWidth40[l][i] = 0;
            t.BeatTroughWidth40[l][i] = 0;
            t.BeatHR[l][i] = 0;
            t.BeatHS[l][i] = 0;
            t.LeadCycleClass[l][i] = 0;
            t.CandidateCycle[l][i] = 0;
        }
        t.LeadCandidateCount[l] = ToInt16(kept);
    }
}

}  // namespace

void BuildCycleList(RScanState& state, int group, int m) {
    WorkArea& wa = WA();
    LeadingLeads ll = ChooseLeadingLeads(group, m);
    ll.placed = FixPlacedExtremes(ll.A, ll.B);
    for (int c = 1; c <= kMaxCycles; ++c) {
        wa.cycles.CyclePosition[c] = 0;
        wa.cycles.CycleOnsetAnchor[c] = 0;
        wa.cycles.CycleEndAnchor[c] = 0;
    }
    wa.cycles.CycleCount[group] = 0;

    MergeLeadingLeads(group, ll);
    MeasureCycleIntervals(group);
    // A single lead keeps its entries in order: nothing removed or inserted.
    if (wa.layout.ChannelsPerGroup == 1) return;
    AddOrphanCycles(group, ll);
    RemoveUnassigned(group);
    AnchorAndRefillCycles(state, group);
}

}  // namespace ecg::detection
