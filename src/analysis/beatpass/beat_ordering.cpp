// Reference beat of every lead of a group and the group's reference width.
//
// The eligible beats of a lead (normal status, a main peak, amplitude above
// 15 units, a width of at least one sample) are listed widest QRS first.
// The reference beat is taken from the narrower part of that list: the beat
// whose shape measures lie closest to those of all other regularly timed
// beats there (a medoid).  Its measures become the lead's references, which
// every later complex is graded against.
//
// Where the group's detections hold a regular chain among extra detections
// (peaks of skeletal-muscle noise found between the beats of a regular
// rhythm), only the beats of the chain serve as reference.  The noise widens
// the heart's complexes beat by beat, while the peaks it raises between them
// are narrow and small: they gather at the narrow end of the list, and the
// choice there, which favours the lowest R wave, would settle on such a
// peak, a fraction of the heart's complex in size.  Graded against it, every
// beat of the heart would deviate in amplitude and heights in several leads
// and be classed of ventricular kind, leaving too few normal beats to read
// the recording.  The chain's beats keep one interval from the first
// detection to the last; the peaks between them keep none.
#include <cstdlib>
#include <vector>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/beatpass/regular_chain.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int16_t kMinEligibleAmplitude = 16;  // BeatAmplitude above 15 units
constexpr int kMinReferenceBeats = 3;          // fewer listed beats: no reference
// Share of the list (from its wide end) left out of the first search:
// 60 % with several channels; with one channel the list is first cut to
// 90 % and the search starts at its middle.
constexpr long double kMultiChannelStart = 0.6;
constexpr long double kSingleChannelKeep = 0.9;
constexpr long double kSingleChannelStart = 0.5;
// A single-channel reference counts as unchanged within these differences.
constexpr int kSameWidth = 2;    // samples
constexpr int kSameHeight = 20;  // signal units
// Reference widths at or above this are never set aside as the smallest.
constexpr int32_t kNarrowWidthLimit = 100;

// The eligible beats of the lead, widest QRS first; among equal
// widths the lower cycle number first.
void ListEligibleBeats(int16_t group, int16_t lead) {
    WorkArea& wa = WA();
    const int count = wa.cycles.CycleCount[group];
    CheckedArray<uint8_t, 1, kMaxCycles> listed;
    wa.lead_complexes.LeadCandidateCount[lead] = 0;
    for (int round = 1; round <= count; ++round) {
        int best = 0;
        int16_t best_width = 0;
        for (int m = 1; m <= count; ++m) {
            if (listed[m] || wa.lead_complexes.LeadMainPeak[lead][m] <= 0 ||
                wa.cycles.CycleStatus[group][m] != kStatusNormal ||
                wa.lead_complexes.BeatAmplitude[lead][m] < kMinEligibleAmplitude)
                continue;
            const int16_t width = wa.lead_complexes.BeatWidth[lead][m];
            if (width >= 1 && width > best_width) {
                best = m;
                best_width = width;
            }
        }
        if (best == 0) break;
        listed[best] = 1;
        const int16_t position = ToInt16(wa.lead_complexes.LeadCandidateCount[lead] + 1);
        wa.lead_complexes.LeadCandidateCount[lead] = position;
        wa.lead_complexes.LeadBeatOrder[lead][position] = ToInt16(best);
    }
}

// A beat that is not regularly timed, or whose baseline the shape
// test found disturbed, does not serve as reference.  Timing: the two
// intervals around it last about one normal interval (an interpolated or
// split beat), the first is premature, or a short one is followed by a long
// one.  The timing tests need both intervals and a positive group mean.
bool IsLeftOut(int16_t group, int16_t lead, int x) {
    const WorkArea& wa = WA();
    if (wa.beatpass.BeatBaselineDisturbed[lead][x] != 0) return true;
    const int before = wa.beatpass.CycleRrIntervals[group][x - 1];
    const int after = wa.beatpass.CycleRrIntervals[group][x];
    const int mean = wa.beatpass.GroupMeanRrInterval[group];
    if (before <= 0 || after <= 0 || mean <= 0) return false;
    const long double m = mean;
    const long double pair = (before + after) / m;
    const long double first = before / m;
    const long double second = after / m;
    return (Extended(0.85) < pair && pair < Extended(1.13)) || first < Extended(0.8) ||
           (first < Extended(0.94) && second > Extended(1.06));
}

// The cycles of the group's regular chain among extra detections
// (RegularChainAmongExtras over the group's RR intervals), flagged 1; none
// flagged where the detections hold no such chain (every detection on one
// interval, or no interval kept between the first and the last).
using CycleFlags = CheckedArray<uint8_t, 1, kMaxCycles>;

CycleFlags BeatsOfTheRegularChain(int16_t group) {
    const WorkArea& wa = WA();
    std::vector<int> intervals;
    for (int c = 1; c < wa.cycles.CycleCount[group]; ++c) intervals.push_back(wa.beatpass.CycleRrIntervals[group][c]);
    CycleFlags on;
    // The chain's indices count the detections from 0, the group's first cycle.
    for (const int i : RegularChainAmongExtras(intervals)) on[i + 1] = 1;
    return on;
}

bool AnyFlagged(int16_t group, const CycleFlags& flags) {
    for (int c = 1; c <= WA().cycles.CycleCount[group]; ++c)
        if (flags[c] != 0) return true;
    return false;
}

// The shape measures of one beat of a lead that the distance compares.
struct BeatShape {
    int16_t width = 0, peak_width40 = 0, trough_width40 = 0, hr = 0, hs = 0;
};

BeatShape ShapeOf(int16_t lead, int x) {
    const CandidateTables& t = WA().lead_complexes;
    return {t.BeatWidth[lead][x], t.BeatPeakWidth40[lead][x], t.BeatTroughWidth40[lead][x], t.BeatHR[lead][x],
            t.BeatHS[lead][x]};
}

// Distance of beat j to beat m of the lead; hr0 is HR0 of the lead, 0
// while a reference is being chosen.
int32_t ShapeDistance(const BeatShape& j, const BeatShape& m, long long hr0) {
    const long long d = 10LL * std::abs(j.width - m.width) + 10LL * std::abs(j.peak_width40 - m.peak_width40) +
                        10LL * std::abs(j.trough_width40 - m.trough_width40) + std::abs(j.hr - m.hr) +
                        std::abs(j.hs - m.hs) + std::llabs(j.hr - hr0) + std::llabs(m.hr - hr0);
    return ToInt32(d);
}

// One pass over the list positions from..to: the cycle of
// the chosen beat, 0 when every beat there is left out.  A beat off the
// group's regular chain (`chain`, where it flags any) is left out too.  The
// measures of the usable beats are read once; the sums run in the same
// order.
int ChooseInPositions(int16_t group, int16_t lead, int from, int to, const CycleFlags& chain, bool chained) {
    WorkArea& wa = WA();
    wa.refs.RefBeatAmplitude[lead] = 0;
    wa.refs.RefBeatScore[lead] = 0;
    wa.refs.HR0[lead] = 0;
    wa.refs.HS0[lead] = 0;

    CheckedArray<uint8_t, 1, kMaxCycles> usable;
    CheckedArray<BeatShape, 1, kMaxCycles> shape;
    for (int pos = from; pos <= to; ++pos) {
        const int x = wa.lead_complexes.LeadBeatOrder[lead][pos];
        usable[pos] = IsLeftOut(group, lead, x) || (chained && chain[x] == 0) ? 0 : 1;
        if (usable[pos]) shape[pos] = ShapeOf(lead, x);
    }
    const long long hr0 = wa.refs.HR0[lead];

    int chosen = 0;
    int32_t chosen_distance = 0;
    for (int pj = from; pj <= to; ++pj) {
        if (!usable[pj]) continue;
        const int j = wa.lead_complexes.LeadBeatOrder[lead][pj];
        const BeatShape& sj = shape[pj];
        int32_t distance = 0;
        for (int pm = from; pm <= to; ++pm)
            if (usable[pm]) distance = AddInt32(distance, ShapeDistance(sj, shape[pm], hr0));
        if (chosen == 0 || distance < chosen_distance) {
            chosen = j;
            chosen_distance = distance;
        }
    }
    return chosen;
}

// Single channel: unless the chosen beat matches the lead's
// reference values as they stand, every ventricular-kind status of the
// group is withdrawn so that the complexes are graded afresh.  At this point
// the width and heights of the reference hold the 0 of the pass, the two
// 40 % widths those of the previous choice.
void WithdrawVentricularUnlessAlike(int16_t group, int16_t lead, int b) {
    WorkArea& wa = WA();
    const LeadReferences& r = wa.refs;
    const CandidateTables& t = wa.lead_complexes;
    const bool alike = std::llabs(r.RefBeatScore[lead] - t.BeatWidth[lead][b]) <= kSameWidth &&
                       std::llabs(r.RefBeatPeakWidth40[lead] - t.BeatPeakWidth40[lead][b]) <= kSameWidth &&
                       std::llabs(r.RefBeatTroughWidth40[lead] - t.BeatTroughWidth40[lead][b]) <= kSameWidth &&
                       std::llabs(r.HR0[lead] - t.BeatHR[lead][b]) <= kSameHeight &&
                       std::llabs(r.HS0[lead] - t.BeatHS[lead][b]) <= kSameHeight;
    if (alike) return;
    for (int c = 1; c <= wa.cycles.CycleCount[group]; ++c)
        if (wa.cycles.CycleStatus[group][c] == kStatusVentricular) wa.cycles.CycleStatus[group][c] = kStatusNormal;
}

void TakeReferenceValues(int16_t lead, int b) {
    WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    LeadReferences& r = wa.refs;
    r.RefBeatScore[lead] = t.BeatWidth[lead][b];
    r.RefBeatPeakWidth40[lead] = t.BeatPeakWidth40[lead][b];
    r.RefBeatTroughWidth40[lead] = t.BeatTroughWidth40[lead][b];
    r.RefBeatAmplitude[lead] = t.BeatAmplitude[lead][b];
    r.HR0[lead] = t.BeatHR[lead][b];
    r.HS0[lead] = t.BeatHS[lead][b];
}

// The reference beat of one lead; `chain` flags the beats of the group's
// regular chain among extra detections (none where it holds none).
void ChooseReferenceBeat(int16_t group, int16_t lead, const CycleFlags& chain) {
    WorkArea& wa = WA();
    const bool single = wa.layout.ChannelsPerGroup == 1;
    int16_t& count = wa.lead_complexes.LeadCandidateCount[lead];
    if (count < kMinReferenceBeats) {
        wa.refs.HR0[lead] = kNoReference;
        wa.refs.HS0[lead] = kNoReference;
        return;
    }
    int start;
    if (single) {
        count = ToInt16(RoundHalfEven(static_cast<double>(count * kSingleChannelKeep)));
        start = RoundHalfEven(static_cast<double>(count * kSingleChannelStart));
    } else {
        start = RoundHalfEven(static_cast<double>(count * kMultiChannelStart));
    }
    const bool chained = AnyFlagged(group, chain);
    int b = ChooseInPositions(group, lead, start, count, chain, chained);
    if (b == 0) b = ChooseInPositions(group, lead, 1, count, chain, chained);
    if (b == 0) {
        wa.refs.HR0[lead] = kNoReference;
        wa.refs.HS0[lead] = kNoReference;
        return;
    }
    if (single) WithdrawVentricularUnlessAlike(group, lead, b);
    TakeReferenceValues(lead, b);
}

// The group's reference width is the most central reference width of
// its leads, after setting aside the narrowest (three channels or more) and
// the second narrowest (six or more) below 100 samples.
void SetGroupReferenceWidth(int16_t group) {
    WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    const PerLead<int32_t>& score = wa.refs.RefBeatScore;

    int smallest_slot = 0, second_slot = 0;
    int32_t smallest = kNarrowWidthLimit, second = kNarrowWidthLimit;
    for (int k = 1; k <= channels; ++k) {
        const int32_t v = score[LeadOfSlot(group, k)];
        if (v <= 0) continue;
        if (v < smallest) {
            second = smallest;
            second_slot = smallest_slot;
            smallest = v;
            smallest_slot = k;
        } else if (v < second) {
            second = v;
            second_slot = k;
        }
    }
    if (channels < 6) second_slot = 0;
    if (channels < 3) smallest_slot = 0;

    auto counts = [&](int k) { return k != smallest_slot && k != second_slot && score[LeadOfSlot(group, k)] > 0; };
    int chosen_slot = 0;
    long long chosen_sum = 0;
    for (int k = 1; k <= channels; ++k) {
        if (!counts(k)) continue;
        long long sum = 0;
        for (int o = 1; o <= channels; ++o)
            if (counts(o)) sum += std::llabs(static_cast<long long>(score[LeadOfSlot(group, k)]) - score[LeadOfSlot(group, o)]);
        if (chosen_slot == 0 || sum < chosen_sum) {
            chosen_slot = k;
            chosen_sum = sum;
        }
    }
    LeadReferences& r = wa.refs;
    r.RefGroupWidth = chosen_slot == 0 ? int16_t{0} : ToInt16(score[LeadOfSlot(group, chosen_slot)]);
    r.RefScoreThreshold = static_cast<float>(r.RefGroupWidth / static_cast<long double>(kAnalysisRate));
}

}  // namespace

void OrderLeadBeats(int16_t group) {
    WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    for (int k = 1; k <= channels; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        for (int pos = 1; pos <= wa.cycles.CycleCount[group]; ++pos) wa.lead_complexes.LeadBeatOrder[lead][pos] = 0;
    }
    for (int k = 1; k <= channels; ++k) ListEligibleBeats(group, LeadOfSlot(group, k));
    const CycleFlags chain = BeatsOfTheRegularChain(group);
    for (int k = 1; k <= channels; ++k) ChooseReferenceBeat(group, LeadOfSlot(group, k), chain);
    SetGroupReferenceWidth(group);
}

}  // namespace ecg
