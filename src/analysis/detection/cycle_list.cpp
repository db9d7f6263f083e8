// Cycle list of a lead group, second half of the R-peak detection: the
// complexes of the two leading leads are merged in time order, a cycle is
// opened wherever enough leads of the group have a complex at the same place,
// cycles that the leading leads missed but other leads see are added (in a
// group of two leads, also those one leading lead sees alone where they look
// like that lead's own beats or the other lead's signal shows them), in a
// twelve-lead group the flutter waves that opened cycles of their own
// between the clear beats are dropped, and complexes that belong to no cycle
// are dropped.  The anchors and the refill of missing complexes follow
// (cycle_refill.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "analysis/detection/detection_internal.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg::detection {
namespace {

// A lead's references count as strong above this share of the leader's.
constexpr long double kStrongShare = 0.45;
// An orphan complex in a gap longer than this many mean intervals opens a cycle.
constexpr long double kLongGap = 1.7;
// The median interval of the merged cycles judged as the step of a fast
// rhythm (FastMergedStep), samples: from 56 (270 per minute) to 90 (167
// per minute).  A sinus tachycardia keeps steps of 100 samples (150 per
// minute) and more, and a complex in the middle of a gap of two of its
// steps is as likely a noise peak as a beat its leads missed; a turning
// ventricular tachycardia from 180 per minute (83 samples) keeps fast
// steps.  Nearer 300 per minute a lobe of one complex stands within
// a quarter of a step of the next one's, and the middle of a gap tells no
// missed complex from a lobe.  Three in five of the intervals lie within
// a tenth (1 / kStepShareDen) of the median where it is a step: the steps
// of a turning complex missed one beat in four stand within a few samples
// of each other, 60 to 75 % of the intervals, the rest gaps of two steps.
// Noise peaks split a sinus interval at instants of their own, and under
// heavy muscle noise the parts spread over a third to two thirds of it (48
// to 92 samples of 143 at 105 per minute): their median falls among fast
// steps, and up to two in three of them lie within a fifth of it but
// hardly more than half within a tenth.
constexpr int32_t kShortestJudgedStep = 56;
constexpr int32_t kLongestFastStep = 90;
constexpr int32_t kStepShareDen = 10;
constexpr int kStepShareNum = 3, kStepShareOf = 5;
// In a group of two leads the other lead's vote is the only one, and a lead
// of small complexes misses some of them: a complex of a leading lead that
// looks like the lead's own beats (those the other lead saw too) is a beat
// whether or not the other lead saw it.  Its main deflection lies between
// this share of the own beats' median and its inverse ...
constexpr long double kClearShare = 0.7;
// ... its other deflection within half the own beats' median of it, or
// within this share of their main deflection where that is more ...
constexpr long double kOtherDeflectionShare = 0.5;
constexpr long double kOtherDeflectionSlack = 0.05;
// ... its width (onset to end) and the width of its main deflection at 40 %
// within a quarter of the own beats' medians, or within 3 samples (12 ms) and
// 1 sample (4 ms) where those are more.
constexpr long double kWidthShare = 0.25;
constexpr int32_t kWidthSlack = 3;        // samples
constexpr int32_t kPeakWidthSlack = 1;    // samples
// Fewer own beats than this leave the lead without a known beat form.
constexpr int kMinOwnBeats = 3;
// A complex of another form (a ventricular extrasystole) is a beat where
// the other lead, whose detection missed it, shows it: its signal swings
// over the complex's onset to end by this share of its own beats' amplitude.
// A bump of electrode motion in one lead leaves the other at its baseline,
// or on a P or T wave that stays well below this share.
constexpr long double kOtherLeadShare = 0.4;

// A complex whose peak and trough lie this far apart spans two beats of a
// fast rhythm: 30 samples (120 ms), more than the R apex and S trough of one
// complex lie apart.
constexpr int32_t kSpanningExtremes = 30;
// Outside the leading leads, the placement of a lead's spanning complexes is
// fixed only where at most this share of them take the other extreme.
constexpr long double kFewerPlacementShare = 1.0 / 3.0;
// A complex whose smaller deflection of R and S reaches this share of the
// larger one may be placed at either extreme (OtherExtremeNear).
constexpr long double kBalancedShare = 0.7;

// In a group of all twelve leads (kWholeGroup), a cycle that all but
// kBroadMissing leads see is a clear beat; a cycle that at least
// kQuietShare of the leads, each seeing every clear beat, do not see, that
// two of the leads where flutter waves stand tallest (II, III, aVF, V1) see,
// and that stands off a beat's place of a flutter conducted 2:1 or 3:1 (the
// clear beats' median interval divided into 2 or 3 waves at
// kFlutterLow..kFlutterHigh per minute; a beat's place lies a whole number
// of intervals after a clear beat, within kLatticeSlack of a wave) is no
// beat, where every other cycle between the clear beats stands at a beat's
// place and the waves are at least kMinLatticeWaves; at least
// kMinBroadCycles clear beats judge the leads.
constexpr int kBroadMissing = 2;
constexpr int kMinBroadCycles = 4;
constexpr long double kQuietShare = 0.5;
constexpr int kWholeGroup = 12;
constexpr int kMinTallWaveSight = 2;
constexpr long double kFlutterLow = 240.0, kFlutterHigh = 350.0;  // waves per minute
constexpr long double kLatticeSlack = 0.3;
// One wave is enough: a beat, of whatever origin, shows in nearly every
// lead, so a cycle half the reliable leads do not see is no beat even where
// the tall flutter waves reached the detection only once or twice.
constexpr int kMinLatticeWaves = 1;
constexpr long double kSamplesPerMinute = 15000.0;  // at 250 per second
constexpr int kLeadII = 2, kLeadIII = 3, kLeadAvf = 6, kLeadV1 = 7;

// The extreme each complex of a lead is placed at in the cycle list.
constexpr uint8_t kByOwnWaves = 0;  // by its own R and S
constexpr uint8_t kAtPeak = 1;
constexpr uint8_t kAtTrough = 2;

// Per lead of the group: kByOwnWaves, kAtPeak or kAtTrough.
using PlacedExtremes = PerLead<uint8_t>;

int Count(int lead) { return WA().lead_complexes.LeadCandidateCount[lead]; }

// The middle value (of an even count, the lower of the two middle ones).
int32_t Median(std::vector<int32_t> v) {
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) / 2];
}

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
// position of the same lead's next complex (0 = none); and the complex of
// the other leading lead that the merge passed over as the same wide
// complex though it lies beyond the tolerance (lead 0 = none).
struct Chosen {
    const PlacedExtremes* placed;
    int lead;
    int k;
    int32_t cur;
    int32_t next;
    int partner_lead = 0;
    int partner_k = 0;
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
    if (l == ch.partner_lead && WA().lead_complexes.CandidateCycle[l][ch.partner_k] == 0) return ch.partner_k;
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

// Whether complex k of a lead, placed at `mark`, has its other extreme
// within the tolerance of `other` (the other leading lead's place) and an R
// and S of about one size (the smaller at least kBalancedShare of the
// larger): an rSR' whose S outweighs the R' by a little is placed at the S.
bool OtherExtremeNear(int lead, int k, int32_t mark, int32_t other) {
    const CandidateTables& t = WA().lead_complexes;
    const int32_t peak = t.LeadMainPeak[lead][k], trough = t.LeadPeakRightFoot[lead][k];
    const int32_t r = t.BeatHR[lead][k], s = t.BeatHS[lead][k];
    return std::abs((mark == peak ? trough : peak) - other) < kMatchTolerance &&
           std::min(r, s) >= kBalancedShare * std::max(r, s);
}

// Whether complex p of lead A (placed at a) and complex q of lead B (placed
// at b) are one complex: each holds one beat (its peak and trough lie
// closer than kSpanningExtremes), they share, from onset to end, more than
// half the shorter one's span, and one of them is placed at the extreme
// other than the one the other lead's place lies near (OtherExtremeNear).
bool OneComplex(int leadA, int p, int32_t a, int leadB, int q, int32_t b) {
    const CandidateTables& t = WA().lead_complexes;
    for (const auto& [l, k] : {std::pair{leadA, p}, std::pair{leadB, q}})
        if (t.LeadPeakRightFoot[l][k] - t.LeadMainPeak[l][k] >= kSpanningExtremes ||
            t.LeadQrsEnd[l][k] <= t.LeadQrsOnset[l][k])
            return false;
    const int32_t shared = std::min(t.LeadQrsEnd[leadA][p], t.LeadQrsEnd[leadB][q]) -
                           std::max(t.LeadQrsOnset[leadA][p], t.LeadQrsOnset[leadB][q]);
    const int32_t shorter = std::min(t.LeadQrsEnd[leadA][p] - t.LeadQrsOnset[leadA][p],
                                     t.LeadQrsEnd[leadB][q] - t.LeadQrsOnset[leadB][q]);
    return 2 * shared > shorter && (OtherExtremeNear(leadA, p, a, b) || OtherExtremeNear(leadB, q, b, a));
}

// Merge of the complexes of A and B in time order.  A complex of
// the other lead within the tolerance is the same beat and is passed over.
// So is one that covers the same stretch of the signal and whose place
// differs by the extreme one of them is placed at (OneComplex): a wide
// complex of two lobes, an rSR' of a right bundle-branch block, is placed
// at its R in one leading lead and at its S, after the R', in the other,
// the two places up to the complex's width apart, and the two would open
// two cycles for one beat.  The passed-over complex joins the chosen one's
// cycle.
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
        const bool both = p <= nA && q <= nB;
        const bool near = both && std::abs(a - b) < kMatchTolerance;
        const bool one_complex = both && !near && ll.A != ll.B && OneComplex(ll.A, p, a, ll.B, q, b);
        Chosen ch{};
        if (!chooseB) {
            ch = {&ll.placed, ll.A, p, a, p < nA ? MergePos(ll.placed, ll.A, p + 1) : 0};
            if (one_complex) {
                ch.partner_lead = ll.B;
                ch.partner_k = q;
            }
            if (near || one_complex) ++q;
            ++p;
        } else {
            ch = {&ll.placed, ll.B, q, b, q < nB ? MergePos(ll.placed, ll.B, q + 1) : 0};
            if (one_complex) {
                ch.partner_lead = ll.A;
                ch.partner_k = p;
            }
            if (near || one_complex) ++p;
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

// Where a cycle opened by an orphan complex stands.  An orphan that spans
// two beats of a fast rhythm of wide complexes (its peak and trough 120 ms
// apart or more, see FixPlacedExtremes) may be placed at a beat's T wave, up
// to the tolerance after the beat that the other leads place at its R or S:
// its cycle stands at the median of its own merge position and those of the
// complexes that voted for it (in each other lead the one nearest the
// orphan), at the beat rather than at its T wave.  Any other orphan opens
// its cycle where it lies.
int32_t OrphanCyclePosition(int group, const PlacedExtremes& pe, int self, int k) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    const int32_t cur = MergePos(pe, self, k);
    if (t.LeadPeakRightFoot[self][k] - t.LeadMainPeak[self][k] < kSpanningExtremes) return cur;
    std::vector<int32_t> at{cur};
    for (int s = 1; s <= wa.layout.ChannelsPerGroup; ++s) {
        const int l = LeadOfSlot(group, s);
        if (l == self) continue;
        int nearest = 0;
        for (int i = 1; i <= Count(l); ++i) {
            if (t.CandidateCycle[l][i] != 0) continue;
            const int32_t d = std::abs(t.LeadMainPeak[l][i] - cur);
            if (d < kMatchTolerance && (nearest == 0 || d < std::abs(t.LeadMainPeak[l][nearest] - cur))) nearest = i;
        }
        if (nearest > 0) at.push_back(MergePos(pe, l, nearest));
    }
    return Median(at);
}

// The step of a fast rhythm the merged cycles keep, samples: the median of
// the intervals as first merged where it lies from kShortestJudgedStep to
// kLongestFastStep and three in five of the intervals lie within a tenth
// of it; 0 where they keep none.
int32_t FastMergedStep() {
    const WorkArea& wa = WA();
    std::vector<int32_t> intervals;
    for (int c = 1; c <= kMaxCycles; ++c)
        if (wa.detect.CycleIntervals[c] > 0) intervals.push_back(wa.detect.CycleIntervals[c]);
    if (intervals.empty()) return 0;
    const int32_t median = Median(intervals);
    if (median < kShortestJudgedStep || median > kLongestFastStep) return 0;
    const auto near = std::count_if(intervals.begin(), intervals.end(), [median](int32_t v) {
        return kStepShareDen * std::abs(v - median) <= median;
    });
    return kStepShareOf * near >= kStepShareNum * static_cast<std::ptrdiff_t>(intervals.size()) ? median : 0;
}

// Whether the complex stands where the leading leads missed a beat of a
// fast rhythm: the merged cycles keep a fast step (FastMergedStep), the
// gap between the cycles on either side of the complex lies within a third
// of a step of two steps, and the complex within a quarter of a step of
// the gap's middle.
bool InGapOfTwoFastSteps(int32_t peak) {
    const WorkArea& wa = WA();
    int last = 0, next = 0;
    for (int c = 1; c <= kMaxCycles; ++c) {
        const int32_t pos = wa.cycles.CyclePosition[c];
        if (pos > 0 && pos < peak) last = c;
        if (pos > peak && next == 0) next = c;
    }
    if (last == 0 || next == 0) return false;
    const int32_t step = FastMergedStep();
    const int32_t from = wa.cycles.CyclePosition[last], to = wa.cycles.CyclePosition[next];
    return step > 0 && 3 * std::abs(to - from - 2 * step) <= step && 2 * std::abs(2 * peak - from - to) <= step;
}

// Whether the complex lies in a gap longer than 1.7 mean intervals (by the
// intervals as first merged, read at the current cycle numbers).  Where the
// leading leads of a fast rhythm miss its complex in runs (a complex that
// turns its axis from beat to beat passes through their null every few
// beats), the gaps of two steps draw the mean up past 1.7 times a step's
// half of them: steps of 63 samples with one gap of 125 in three intervals
// make a mean of 84, and no gap is long.  Where the merged cycles keep a
// fast step (FastMergedStep), a gap between the cycles on either side of
// the complex within a third of a step of two steps is long as well, where
// the complex is `seen_elsewhere` (another lead of the group has a complex
// without a cycle near it) and stands within a quarter of a step of the
// gap's middle, as a complex the leading leads missed does (a lobe of the
// complex before or after the gap stands near its edge).
bool InLongGap(int32_t peak, bool seen_elsewhere) {
    const WorkArea& wa = WA();
    int last = 0;
    for (int c = 1; c <= kMaxCycles; ++c) {
        const int32_t pos = wa.cycles.CyclePosition[c];
        if (pos > 0 && pos < peak) last = c;
    }
    if (last == 0) return false;
    if (wa.detect.CycleIntervals[last] > kLongGap * wa.cycles.MeanRrInterval) return true;
    return seen_elsewhere && InGapOfTwoFastSteps(peak);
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

// The form of a lead's own beats: the medians of its complexes that a cycle
// took (those the other lead saw too), before any complex of its own opens
// one.
struct OwnBeatForm {
    bool known = false;
    int32_t r = 0, s = 0;               // R height and S depth
    int32_t width = 0;                  // onset to end, samples
    int32_t peak40 = 0, trough40 = 0;   // widths of the R and the S at 40 %, samples
    int32_t amplitude = 0;              // peak to trough
};

// Where the other lead saw fewer than kMinOwnBeats of the lead's complexes,
// all of them stand for its beats.
OwnBeatForm OwnBeats(int lead) {
    const CandidateTables& t = WA().lead_complexes;
    int seen = 0;
    for (int i = 1; i <= Count(lead); ++i)
        if (t.CandidateCycle[lead][i] != 0) ++seen;
    std::vector<int32_t> r, s, width, peak40, trough40, amplitude;
    for (int i = 1; i <= Count(lead); ++i) {
        if (t.CandidateCycle[lead][i] == 0 && seen >= kMinOwnBeats) continue;
        r.push_back(t.BeatHR[lead][i]);
        s.push_back(t.BeatHS[lead][i]);
        width.push_back(t.BeatWidth[lead][i]);
        peak40.push_back(t.BeatPeakWidth40[lead][i]);
        trough40.push_back(t.BeatTroughWidth40[lead][i]);
        amplitude.push_back(t.BeatAmplitude[lead][i]);
    }
    OwnBeatForm f;
    if (static_cast<int>(r.size()) < kMinOwnBeats) return f;
    f = {true, Median(r), Median(s), Median(width), Median(peak40), Median(trough40), Median(amplitude)};
    return f;
}

// The swing of a lead's signal over the span of entry k of lead `of`:
// what the lead shows at a complex of the other lead.
int32_t SwingOver(int lead, int of, int k) {
    const WorkArea& wa = WA();
    const int32_t from = std::max<int32_t>(1, wa.lead_complexes.LeadQrsOnset[of][k]);
    const int32_t to = std::min<int32_t>(wa.time.SampleCount, wa.lead_complexes.LeadQrsEnd[of][k]);
    if (to < from) return 0;
    int32_t low = wa.sig.AnalysisSignal[lead][from], high = low;
    for (int32_t n = from + 1; n <= to; ++n) {
        low = std::min<int32_t>(low, wa.sig.AnalysisSignal[lead][n]);
        high = std::max<int32_t>(high, wa.sig.AnalysisSignal[lead][n]);
    }
    return high - low;
}

bool Near(long double value, long double reference, long double share, long double slack) {
    return std::abs(value - reference) <= std::max(share * reference, slack);
}

// Whether entry k of a leading lead looks like the lead's own beats: the
// deflection that dominates them (the R where their R is the larger, else
// the S) as large, the other deflection, the width and the width of the
// main deflection alike.  A wave of the other direction, such as an inverted
// T wave after an upright complex, never counts however large; neither does
// a smooth bump of electrode motion, which lacks the complex's second
// deflection or its width.
bool LooksLikeOwnBeats(int lead, int k, const OwnBeatForm& own) {
    if (!own.known) return false;
    const CandidateTables& t = WA().lead_complexes;
    const bool r_dominant = own.r >= own.s;
    const long double main = r_dominant ? t.BeatHR[lead][k] : t.BeatHS[lead][k];
    const long double other = r_dominant ? t.BeatHS[lead][k] : t.BeatHR[lead][k];
    const long double main_ref = r_dominant ? own.r : own.s;
    const long double other_ref = r_dominant ? own.s : own.r;
    const long double main_width = r_dominant ? t.BeatPeakWidth40[lead][k] : t.BeatTroughWidth40[lead][k];
    const long double main_width_ref = r_dominant ? own.peak40 : own.trough40;
    return main_ref > 0 && main >= kClearShare * main_ref && kClearShare * main <= main_ref &&
           Near(other, other_ref, kOtherDeflectionShare, kOtherDeflectionSlack * main_ref) &&
           Near(t.BeatWidth[lead][k], own.width, kWidthShare, kWidthSlack) &&
           Near(main_width, main_width_ref, kWidthShare, kPeakWidthSlack);
}

// The other lead of a group of two.
int OtherOfTwo(int group, int lead) {
    const int first = LeadOfSlot(group, 1);
    return first == lead ? LeadOfSlot(group, 2) : first;
}

// Whether the other lead of two shows entry k of `lead` as a complex: its
// swing over the entry's span reaches the share of its own beats' amplitude.
bool OtherLeadShowsComplex(int other, const OwnBeatForm& other_own, int lead, int k) {
    return other_own.known && other_own.amplitude > 0 &&
           SwingOver(other, lead, k) >= kOtherLeadShare * other_own.amplitude;
}

// Complexes of the leading ranks that no cycle took.  One that
// enough other leads see opens a cycle; with just enough, or when it is a
// complex of A, it needs a gap that is too long.  In a group of all twelve
// leads (kWholeGroup), so does one that one lead fewer sees where it
// stands in a gap of two fast steps
// (InGapOfTwoFastSteps): where a complex that turns its axis from beat to
// beat passes the null of both leading leads, the leads that see it find
// it at lobes of their own, and fewer of them than the quorum stand within
// the tolerance of any one of them.  In a group of two leads a
// complex of A or B opens a cycle by itself where it looks like that lead's
// own beats, or where the other lead shows it though its detection missed it.
void AddOrphanCycles(int group, const LeadingLeads& ll) {
    WorkArea& wa = WA();
    const int quorum = wa.params.LeadQuorum4;
    const bool two = wa.layout.ChannelsPerGroup == 2;
    // The beat forms of the two leads, taken before any orphan opens a cycle.
    const int first = LeadOfSlot(group, 1), second = two ? LeadOfSlot(group, 2) : first;
    const OwnBeatForm own_first = two ? OwnBeats(first) : OwnBeatForm{};
    const OwnBeatForm own_second = two ? OwnBeats(second) : OwnBeatForm{};
    for (int s = 1; s <= wa.params.LeadQuorum8; ++s) {
        const int L = wa.ranking.LeadOrderByHS0[group][s];
        for (int j = 1; j <= Count(L); ++j) {
            if (wa.lead_complexes.CandidateCycle[L][j] != 0) continue;
            const int32_t cur = MergePos(ll.placed, L, j);
            const int votes = VotesNear(group, L, cur);
            bool open = votes > quorum;
            if (!open && two && (L == ll.A || L == ll.B)) {
                const bool is_first = L == first;
                open = LooksLikeOwnBeats(L, j, is_first ? own_first : own_second) ||
                       OtherLeadShowsComplex(OtherOfTwo(group, L), is_first ? own_second : own_first, L, j);
            }
            if (!open && ((L == ll.A && (votes > 0 || wa.layout.LayoutLeadCount < 12)) || votes == quorum))
                open = InLongGap(wa.lead_complexes.LeadMainPeak[L][j], votes > 0);
            if (!open && wa.layout.ChannelsPerGroup >= kWholeGroup && votes >= quorum - 1 && votes > 0)
                open = InGapOfTwoFastSteps(wa.lead_complexes.LeadMainPeak[L][j]);
            if (open && wa.cycles.CycleCount[group] < kMaxCycles)
                InsertCycle(group, OrphanCyclePosition(group, ll.placed, L, j));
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

// Cycles of a twelve-lead group that the waves of a flutter opened.  A
// ventricular complex, of whatever form, shows in nearly every lead; the
// waves of a flutter, tall in the inferior leads and V1, may reach the
// detection there and stay below it in the leads whose complexes are the
// clearest, and they keep the atrial rate, a whole fraction of the
// interval between the conducted beats.  A cycle that all leads but
// kBroadMissing see is a clear beat; a lead that sees every clear beat
// reads the complexes reliably.  Between the first and the last clear beat
// a cycle off a beat's place, unseen by at least kQuietShare of the leads
// that read reliably and seen by two of II, III, aVF and V1, is a flutter
// wave and is dropped, provided every other cycle there stands at a beat's
// place and the waves are at least kMinLatticeWaves (one cycle off a
// beat's place that is no such wave keeps them all).

// Per cycle 1..CycleCount, per lead: whether the lead has an entry in the cycle.
using CycleSight = CheckedArray<PerLead<bool>, 0, kMaxCycles>;
using CycleFlags = CheckedArray<bool, 0, kMaxCycles>;

void SightOfCycles(int group, int n, CycleSight& sees) {
    const WorkArea& wa = WA();
    for (int c = 0; c <= kMaxCycles; ++c) sees[c].Fill(false);
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int l = LeadOfSlot(group, k);
        for (int i = 1; i <= Count(l); ++i) {
            const int c = wa.lead_complexes.CandidateCycle[l][i];
            if (c >= 1 && c <= n) sees[c][l] = true;
        }
    }
}

// The flutter lattice of the clear beats: the median interval between
// consecutive clear beats divided into 2 or 3 waves in the flutter band
// (the fewer waves where both fit); waves 0 where neither fits.
struct FlutterLattice {
    int waves = 0;
    long double wave = 0;
};

FlutterLattice LatticeOfBeats(int n, const CycleFlags& broad) {
    const auto& pos = WA().cycles.CyclePosition;
    std::vector<int32_t> intervals;
    for (int c = 1, last = 0; c <= n; ++c) {
        if (!broad[c]) continue;
        if (last > 0) intervals.push_back(pos[c] - pos[last]);
        last = c;
    }
    FlutterLattice lattice;
    if (intervals.empty()) return lattice;
    const long double rr = Median(intervals);
    for (int waves = 2; waves <= 3 && lattice.waves == 0; ++waves) {
        const long double rate = kSamplesPerMinute * waves / rr;
        if (rate >= kFlutterLow && rate <= kFlutterHigh) lattice = {waves, rr / waves};
    }
    return lattice;
}

// Where cycle c stands, counted from the clear beat before it: 0 at a
// beat's place, 1 elsewhere (between the beats, where the waves stand), -1
// with no clear beat before it.
int LatticePlace(int c, const CycleFlags& broad, const FlutterLattice& lattice) {
    const auto& pos = WA().cycles.CyclePosition;
    int before = 0;
    for (int b = c - 1; b >= 1 && before == 0; --b)
        if (broad[b]) before = b;
    if (before == 0) return -1;
    const long double phase = (pos[c] - pos[before]) / lattice.wave;
    const int32_t nearest = RoundHalfAway(static_cast<double>(phase));
    return std::abs(phase - nearest) <= kLatticeSlack && nearest % lattice.waves == 0 ? 0 : 1;
}

// The cycles to drop (none where too few beats stand out, where their
// interval fits no flutter, or where a cycle off a beat's place is no
// flutter wave).
void CyclesOfSomeLeads(int group, int n, const CycleSight& sees, CycleFlags& drop) {
    const int channels = WA().layout.ChannelsPerGroup;
    drop.Fill(false);
    CycleFlags broad;
    broad.Fill(false);
    int broad_count = 0;
    for (int c = 1; c <= n; ++c) {
        int leads = 0;
        for (int k = 1; k <= channels; ++k) leads += sees[c][LeadOfSlot(group, k)] ? 1 : 0;
        broad[c] = leads >= channels - kBroadMissing;
        if (broad[c]) ++broad_count;
    }
    if (broad_count < kMinBroadCycles || broad_count == n) return;
    PerLead<bool> reliable;
    reliable.Fill(false);
    for (int k = 1; k <= channels; ++k) {
        const int l = LeadOfSlot(group, k);
        bool all = true;
        for (int c = 1; c <= n; ++c) all = all && (!broad[c] || sees[c][l]);
        reliable[l] = all;
    }
    const FlutterLattice lattice = LatticeOfBeats(n, broad);
    if (lattice.waves == 0) return;
    int first = 0, last = 0;
    for (int c = 1; c <= n; ++c)
        if (broad[c]) {
            if (first == 0) first = c;
            last = c;
        }
    int inside = 0;
    for (int c = first + 1; c < last; ++c) {
        if (broad[c]) continue;
        int quiet = 0;
        for (int k = 1; k <= channels; ++k) {
            const int l = LeadOfSlot(group, k);
            if (reliable[l] && !sees[c][l]) ++quiet;
        }
        int tall = 0;
        for (const int l : {kLeadII, kLeadIII, kLeadAvf, kLeadV1}) tall += sees[c][l] ? 1 : 0;
        const bool atrial = quiet >= kQuietShare * channels && tall >= kMinTallWaveSight;
        // Between the clear beats every other cycle stands at a beat's place
        // or is such a wave.
        const int place = LatticePlace(c, broad, lattice);
        if (place == 0) continue;
        if (place < 0 || !atrial) {
            drop.Fill(false);
            return;
        }
        drop[c] = true;
        ++inside;
    }
    if (inside < kMinLatticeWaves) drop.Fill(false);
}

void DropCyclesOfSomeLeads(int group) {
    WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    if (channels < kWholeGroup) return;
    int16_t& count = wa.cycles.CycleCount[group];
    const int n = count;
    CycleSight sees;
    SightOfCycles(group, n, sees);
    CycleFlags drop;
    CyclesOfSomeLeads(group, n, sees, drop);
    // Kept cycles renumbered in order; the entries of a dropped one lose their cycle.
    CheckedArray<int16_t, 0, kMaxCycles> renumbered;
    renumbered.Fill(0);
    int kept = 0;
    for (int c = 1; c <= n; ++c) {
        if (drop[c]) continue;
        ++kept;
        renumbered[c] = ToInt16(kept);
        wa.cycles.CyclePosition[kept] = wa.cycles.CyclePosition[c];
    }
    if (kept == n) return;
    for (int c = kept + 1; c <= n; ++c) wa.cycles.CyclePosition[c] = 0;
    for (int k = 1; k <= channels; ++k) {
        const int l = LeadOfSlot(group, k);
        for (int i = 1; i <= Count(l); ++i) {
            int16_t& c = wa.lead_complexes.CandidateCycle[l][i];
            if (c >= 1 && c <= n) c = renumbered[c];
        }
    }
    count = ToInt16(kept);
    MeasureCycleIntervals(group);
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
    DropCyclesOfSomeLeads(group);
    RemoveUnassigned(group);
    AnchorAndRefillCycles(state, group);
}

}  // namespace ecg::detection
