// Consensus beat positions and RR intervals of a lead group, right after the
// R-peak detection and before any fusion across leads.
//
// In a group of several leads each beat is placed at the QRS onset of the
// candidate lead (strongest leads first) whose onset lies closest to those of
// all other leads: the smallest sum of absolute differences wins, ties keep
// the stronger lead.  A single-lead group uses one point kind for all beats:
// the QRS onset, the main peak or the right foot of the peak, chosen by which
// extra points the complexes carry.
//
// The intervals between consecutive positions are the group's RR intervals;
// entry 0 is the stretch from the 20-sample start margin to the first beat,
// entry CycleCount the stretch from the last beat to the end margin.  A beat
// without a position ends the chain: no later beat gets an interval.  The
// group mean RR is the rounded mean of the inner intervals.
//
// A lead's onset that lies before the end of its own previous complex and
// further before its main peak than that lead's complexes usually begin
// places no beat: after a short interval the onset walk of a wide complex
// runs back into the previous complex (its ST segment or the T wave that
// rises out of it) and would put the beat early.  Complexes that meet
// without a baseline between them (a ventricular flutter) have their
// onsets at the previous complexes' ends, at their usual distance from the
// peaks, and keep them.  A first beat
// within the start margin or a last beat within 86 samples of the end margin
// is excluded, and an edge stretch shorter than 0.93 x the mean counts as none.
//
// Two consecutive beats placed under 0.2 s apart are no two ventricular
// complexes: the leads of a wide complex (a left bundle-branch block) begin
// it at two distances from their main peaks, those whose first deflection
// rises slowly some 50 ms after the others, and the onset that agrees
// best with the others falls now in the early set, now in the late one, or
// after a short interval the early set runs back into the previous complex's
// T wave.  Such a pair is placed again from the main peaks, where each lead
// of a steady lead-in that holds both complexes puts its beats at its main
// peaks less its typical lead-in and each beat stands at the middle of those
// points; the peaks keep their distances from beat to beat whichever set
// begins first, while the middle of another set of leads for each beat (a
// lead that missed one of the two complexes) does not.  Where the middles
// of the two beats still stand off the interval at which most of those
// leads hold their peaks (each middle in another set), the later beat
// stands that interval after the earlier one.  The pair takes these
// positions only where that lengthens the shortest of the intervals around
// it.
//
// In a group of four leads or fewer below 130 per minute the same two sets
// move a beat by a whole set's distance at a normal interval: the late set
// outnumbers the early one until the noise walks one late lead's onset
// back to the complex's first deflection.  A beat whose consensus onset
// stands off the peaks by more than 20 ms from where the group's beats
// usually begin, its leads' main peaks where they usually stand, is placed
// at that usual distance before its peaks (KeepOnsetsAtThePeaks).
//
// In such a group at any rate, a beat that one or more leads miss is placed
// from the main peaks of the leads that hold it, each at its usual distance
// from the group's positions: without a late lead the consensus onset falls
// in the early set and the beat stands some 40 to 70 ms before its place
// (PlaceBeatsMissedByALead).
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"
#include "base/rounding.h"

namespace ecg {
namespace {

// A last beat whose stretch to the end margin is shorter than this is
// excluded, samples.
constexpr int16_t kMinEndStretch = 86;

// An onset inside the lead's previous complex is ignored when it lies more
// than this much further before its main peak than the lead's median, 20 ms
// at 250 per second.
constexpr int32_t kLongerLeadIn = 5;

// A group of this many leads or fewer may see a wide complex begin in two
// sets of leads of which the early one can outnumber the late one (see
// KeepOnsetsAtThePeaks); more leads keep the consensus onset in one set.
constexpr int kFewLeads = 4;

// The median interval of the consensus onsets above which the beats are
// placed again from their peaks, samples: slower than 130 per minute.  At
// 130 per minute and faster the intervals of a rhythm of wide complexes
// are read on their main peaks, and its onsets stay as the consensus
// finds them for the stages that read the stretch before the complexes.
constexpr int32_t kLongestFastRr = 115;

// Two beats closer than this are no two ventricular complexes, 0.2 s at 250
// per second.
constexpr int32_t kShortestTwoBeats = 50;

// The median of `values` (the later of the two middle ones of an even
// count); `values` is reordered.
int32_t Median(std::vector<int32_t>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Each lead's median lead-in (main peak less QRS onset) over the group's
// beats, samples; -1 where the lead has no beat with both points, where
// its own lead-in is not steady (fewer than three in four of its lead-ins
// within kLongerLeadIn of the median), and in every lead where fewer than
// half of the group's leads have a steady lead-in: the peaks of noise begin
// at no steady distance before their peaks, and a lead whose complexes are
// found now at one extreme, now at the other (a ventricular tachycardia
// whose R and S are alike in size) begins them at no steady distance
// either; a longer lead-in there tells nothing.
using LeadIns = CheckedArray<int32_t, 1, kLeadCount>;

// Point kinds of a single-lead group.
enum class PointKind { QrsOnset, MainPeak, RightFoot };

// The point kind of a single lead: complexes with an earlier onset or a
// first QRS end (count A) favour the main peak, complexes with an earlier
// left foot or a second QRS end before the end (count B) the right foot;
// with both kinds present the QRS onset; with neither, the main peak when
// the S wave is the smaller, else the right foot.
PointKind ChoosePointKind(int lead, int count) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    int a = 0, b = 0;
    for (int c = 1; c <= count; ++c) {
        if (t.LeadEarlierQrsOnset[lead][c] > 0 || t.LeadQrsEndFirst[lead][c] > 0) ++a;
        if (t.LeadEarlierLeftFoot[lead][c] > 0 ||
            (t.LeadQrsEndSecond[lead][c] > 0 && t.LeadQrsEndSecond[lead][c] < t.LeadQrsEnd[lead][c]))
            ++b;
    }
    if (a == 0 && b == 0) return wa.refs.HS0[lead] < wa.refs.HR0[lead] ? PointKind::MainPeak : PointKind::RightFoot;
    if (a == 0) return PointKind::MainPeak;
    if (b == 0) return PointKind::RightFoot;
    return PointKind::QrsOnset;
}

// Position of beat c in a single-lead group, 0 when the lead has none.
int32_t SingleLeadPosition(int lead, int c, PointKind kind) {
    const CandidateTables& t = WA().lead_complexes;
    const int32_t onset = t.LeadQrsOnset[lead][c];
    switch (kind) {
        case PointKind::QrsOnset: return onset >= 1 ? onset : t.LeadMainPeak[lead][c];
        case PointKind::MainPeak: return t.LeadMainPeak[lead][c] >= 1 ? t.LeadMainPeak[lead][c] : onset;
        case PointKind::RightFoot: return t.LeadPeakRightFoot[lead][c] >= 1 ? t.LeadPeakRightFoot[lead][c] : onset;
    }
    return 0;
}

// The typical lead-in of each lead of the group over beats 1..count.
LeadIns TypicalLeadIns(int16_t group, int count) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    LeadIns typical;
    int measured = 0, steady_leads = 0;
    for (int s = 1; s <= wa.layout.ChannelsPerGroup; ++s) {
        const int lead = LeadOfSlot(group, s);
        std::vector<int32_t> lead_ins;
        for (int c = 1; c <= count; ++c) {
            const int32_t onset = t.LeadQrsOnset[lead][c];
            if (onset > 0 && t.LeadMainPeak[lead][c] >= onset) lead_ins.push_back(t.LeadMainPeak[lead][c] - onset);
        }
        typical[lead] = -1;
        if (lead_ins.empty()) continue;
        const auto middle = lead_ins.begin() + static_cast<std::ptrdiff_t>(lead_ins.size() / 2);
        std::nth_element(lead_ins.begin(), middle, lead_ins.end());
        const int32_t median = *middle;
        const auto steady = std::count_if(lead_ins.begin(), lead_ins.end(), [median](int32_t lead_in) {
            return std::abs(lead_in - median) <= kLongerLeadIn;
        });
        ++measured;
        if (4 * steady >= 3 * static_cast<std::ptrdiff_t>(lead_ins.size())) {
            typical[lead] = median;
            ++steady_leads;
        }
    }
    if (2 * steady_leads < measured)
        for (int s = 1; s <= wa.layout.ChannelsPerGroup; ++s) typical[LeadOfSlot(group, s)] = -1;
    return typical;
}

// The lead's onset of beat c, 0 when it has none or, with `after_previous`,
// when it does not lie after the lead's own main peak of beat c - 1, or when
// it lies before the end of the lead's complex of beat c - 1 with a lead-in
// longer than the lead's typical one by more than kLongerLeadIn: an onset
// walk that ran back across or into a close preceding complex (a wide
// complex after a short interval) has found that complex's onset or a point
// inside it, not this beat's.
int32_t OnsetOfBeat(int lead, int c, bool after_previous, const LeadIns& typical) {
    const CandidateTables& t = WA().lead_complexes;
    const int32_t onset = t.LeadQrsOnset[lead][c];
    if (onset <= 0) return 0;
    if (!after_previous || c <= 1) return onset;
    if (onset <= t.LeadMainPeak[lead][c - 1]) return 0;
    const bool inside_previous = onset < t.LeadQrsEnd[lead][c - 1];
    const bool long_lead_in = typical[lead] >= 0 && t.LeadMainPeak[lead][c] - onset > typical[lead] + kLongerLeadIn;
    return inside_previous && long_lead_in ? 0 : onset;
}

// Position of beat c in a group of several leads: the QRS onset of the
// candidate lead that agrees best with the others.  The strongest
// ChannelsPerGroup - LeadQuorum3 leads are always candidates; the weaker ones
// only while no candidate had an onset.  With `after_previous` only onsets
// past their lead's previous main peak count.
int32_t ConsensusPosition(int16_t group, int c, bool after_previous, const LeadIns& typical) {
    const WorkArea& wa = WA();
    const int channels = wa.layout.ChannelsPerGroup;
    const int always = channels - wa.params.LeadQuorum3;
    int32_t position = 0;
    long long best_spread = 0;
    for (int k = 1; k <= always || (k <= channels && position == 0); ++k) {
        const int candidate = wa.ranking.LeadOrderByHS0[group][k];
        const int32_t onset = OnsetOfBeat(candidate, c, after_previous, typical);
        if (onset <= 0) continue;
        long long spread = 0;
        for (int s = 1; s <= channels; ++s) {
            const int32_t other = OnsetOfBeat(LeadOfSlot(group, s), c, after_previous, typical);
            if (other > 0) spread += std::llabs(static_cast<long long>(onset) - other);
        }
        if (position == 0 || spread < best_spread) {
            position = onset;
            best_spread = spread;
        }
    }
    return position;
}

// The beat list stays in time order: the position comes from the onsets
// that lie past their leads' previous main peaks (and out of their previous
// complexes, OnsetOfBeat), and from every onset only where no lead has such
// an onset.
int32_t GroupPosition(int16_t group, int c, const LeadIns& typical) {
    const int32_t position = ConsensusPosition(group, c, true, typical);
    return position > 0 ? position : ConsensusPosition(group, c, false, typical);
}

// Positions of the group's beats, samples (0: the beat has none).
using BeatPositions = CheckedArray<int32_t, 1, kMaxCycles>;

// Beat c placed from the main peaks: the middle (the later of two) of the
// points main peak less typical lead-in over the leads of a steady lead-in
// that have the beat (and, with `also` > 0, beat `also` as well), 0 where
// none has it.
int32_t PeakReferredPosition(int16_t group, int c, const LeadIns& typical, int also = 0) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    std::vector<int32_t> points;
    for (int s = 1; s <= wa.layout.ChannelsPerGroup; ++s) {
        const int lead = LeadOfSlot(group, s);
        const int32_t peak = t.LeadMainPeak[lead][c];
        if (also > 0 && t.LeadMainPeak[lead][also] <= 0) continue;
        if (typical[lead] >= 0 && peak > typical[lead]) points.push_back(peak - typical[lead]);
    }
    if (points.empty()) return 0;
    const auto middle = points.begin() + static_cast<std::ptrdiff_t>(points.size() / 2);
    std::nth_element(points.begin(), middle, points.end());
    return *middle;
}

// The interval at which the leads of a steady lead-in see beats c - 1 and c
// as two complexes of the heart, 0 where they see none: more than half of
// those that have both main peaks hold them within kLongerLeadIn of the
// middle of their intervals, which is returned.  Every lead sees the two
// complexes of a heart one interval apart; the close peaks of noise stand at
// no common distance.
int32_t IntervalThePeaksKeep(int16_t group, int c, const LeadIns& typical) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    std::vector<int32_t> intervals;
    for (int s = 1; s <= wa.layout.ChannelsPerGroup; ++s) {
        const int lead = LeadOfSlot(group, s);
        const int32_t earlier = t.LeadMainPeak[lead][c - 1], later = t.LeadMainPeak[lead][c];
        if (typical[lead] >= 0 && earlier > 0 && later > earlier) intervals.push_back(later - earlier);
    }
    if (intervals.empty()) return 0;
    const auto middle = intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2);
    std::nth_element(intervals.begin(), middle, intervals.end());
    const int32_t median = *middle;
    const auto agreeing = std::count_if(intervals.begin(), intervals.end(), [median](int32_t interval) {
        return std::abs(interval - median) <= kLongerLeadIn;
    });
    return 2 * agreeing > static_cast<std::ptrdiff_t>(intervals.size()) ? median : 0;
}

// The shortest of the intervals from beat c - 2 to beat c + 1 with beats
// c - 1 and c at `earlier` and `later`; the neighbours without a position
// bound nothing.
int32_t ShortestAround(const BeatPositions& positions, int c, int n, int32_t earlier, int32_t later) {
    int32_t shortest = later - earlier;
    if (c > 2 && positions[c - 2] > 0) shortest = std::min(shortest, earlier - positions[c - 2]);
    if (c < n && positions[c + 1] > 0) shortest = std::min(shortest, positions[c + 1] - later);
    return shortest;
}

// Places each pair of consecutive beats kShortestTwoBeats apart or closer
// again from the main peaks, where that lengthens the shortest interval
// around the pair: two beats 0.2 s apart at the analysis rate are as likely
// one complex's onsets taken in two sets of leads as two complexes.
void SpreadClosePairs(int16_t group, int n, const LeadIns& typical, BeatPositions& positions) {
    for (int c = 2; c <= n; ++c) {
        const int32_t earlier = positions[c - 1], later = positions[c];
        if (earlier < 1 || later < 1 || later - earlier > kShortestTwoBeats) continue;
        const int32_t new_earlier = PeakReferredPosition(group, c - 1, typical, c);
        int32_t new_later = PeakReferredPosition(group, c, typical, c - 1);
        const int32_t kept = IntervalThePeaksKeep(group, c, typical);
        if (new_earlier < 1 || kept == 0) continue;
        // The middle of the points of each beat may fall in the early set of
        // leads for one beat and in the late set for the other (twelve leads
        // of a steady lead-in that split five to four): the pair stays 0.2 s
        // apart or closer though most leads hold their peaks one interval of
        // 0.24 s apart.  Where the two middles stand further apart or closer
        // than the peaks' interval allows, the later beat stands that
        // interval after the earlier one.
        if (std::abs(new_later - new_earlier - kept) > kLongerLeadIn) new_later = new_earlier + kept;
        if (new_later - new_earlier < kShortestTwoBeats) continue;
        if (ShortestAround(positions, c, n, new_earlier, new_later) <=
            ShortestAround(positions, c, n, earlier, later) + kLongerLeadIn)
            continue;
        positions[c - 1] = new_earlier;
        positions[c] = new_later;
    }
}

// Places again from the main peaks each beat whose consensus onset stands
// off them by more than kLongerLeadIn from where the group's beats usually
// begin.  In a group of a few leads that see a wide complex begin at two
// distances from their main peaks (aVL at the complex's first deflection,
// V5 and V6 at their R's steep rise some 70 ms later), the onset that agrees
// best with the others is the late one while the late set outnumbers the
// early one; once the noise walks the onset of one late lead back to the
// first deflection, the early set wins and the beat moves some 70 ms
// earlier: its intervals read 0.07 s short and long while the peaks keep
// their time, a regular rhythm read as an arrhythmia (below 130 per
// minute: kLongestFastRr).  A beat whose leads hold their main peaks where
// they usually stand about the beat's peak-referred position
// (PeakReferredPosition), half of the leads of a steady lead-in or more
// within kLongerLeadIn, keeps the group's form, and stands where the
// group's beats usually begin before the peaks (the median offset of the
// consensus onsets from that position); a beat of another form keeps its
// onset.
void KeepOnsetsAtThePeaks(int16_t group, int n, const LeadIns& typical, BeatPositions& positions) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    std::vector<int32_t> referred(static_cast<std::size_t>(n) + 1, 0);
    std::vector<int32_t> offsets;
    for (int c = 1; c <= n; ++c) {
        referred[static_cast<std::size_t>(c)] = PeakReferredPosition(group, c, typical);
        if (positions[c] > 0 && referred[static_cast<std::size_t>(c)] > 0)
            offsets.push_back(positions[c] - referred[static_cast<std::size_t>(c)]);
    }
    std::vector<int32_t> intervals;
    for (int c = 2; c <= n; ++c)
        if (positions[c - 1] > 0 && positions[c] > positions[c - 1]) intervals.push_back(positions[c] - positions[c - 1]);
    if (offsets.empty() || intervals.empty() || Median(intervals) <= kLongestFastRr) return;
    const int32_t usual = Median(offsets);
    // Each steady lead's usual place of its main peak from the beat's
    // peak-referred position (kNoPlace: none).
    constexpr int32_t kNoPlace = std::numeric_limits<int32_t>::min();
    LeadIns place;
    for (int s = 1; s <= wa.layout.ChannelsPerGroup; ++s) {
        const int lead = LeadOfSlot(group, s);
        std::vector<int32_t> places;
        for (int c = 1; c <= n && typical[lead] >= 0; ++c)
            if (t.LeadMainPeak[lead][c] > 0 && referred[static_cast<std::size_t>(c)] > 0)
                places.push_back(t.LeadMainPeak[lead][c] - referred[static_cast<std::size_t>(c)]);
        place[lead] = places.empty() ? kNoPlace : Median(places);
    }
    for (int c = 1; c <= n; ++c) {
        const int32_t peak_referred = referred[static_cast<std::size_t>(c)];
        if (positions[c] < 1 || peak_referred < 1) continue;
        if (std::abs(positions[c] - peak_referred - usual) <= kLongerLeadIn) continue;
        int steady = 0, in_place = 0;
        for (int s = 1; s <= wa.layout.ChannelsPerGroup; ++s) {
            const int lead = LeadOfSlot(group, s);
            if (typical[lead] < 0 || place[lead] == kNoPlace) continue;
            ++steady;
            const int32_t peak = t.LeadMainPeak[lead][c];
            if (peak > 0 && std::abs(peak - peak_referred - place[lead]) <= kLongerLeadIn) ++in_place;
        }
        if (in_place > 0 && 2 * in_place >= steady) positions[c] = peak_referred + usual;
    }
}

// Places again from the main peaks each beat that one or more leads of the
// group miss.  The leads of a wide complex (a left bundle-branch block)
// begin it at two distances from their main peaks, and the consensus onset
// of a beat found in all of them stands in the late set; where a late lead
// misses one complex, the onset that agrees best with the remaining leads
// falls in the early set and the beat moves some 40 to 70 ms earlier: the
// interval before it reads that much short (fibrillation read at 300 per
// minute and more) and the one after it long.  Each lead whose main peaks
// stand at a steady distance from the group's positions (three in four of
// its beats within kLongerLeadIn of the median) places the beat at its main
// peak less that distance; where more than half of those points of the
// leads that hold the beat lie within kLongerLeadIn of their middle and the
// middle stands off the consensus onset by more than kLongerLeadIn, still
// between the beats around it, the beat takes the middle.  A beat found in
// all the leads keeps its onset.
void PlaceBeatsMissedByALead(int16_t group, int n, BeatPositions& positions) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    constexpr int32_t kNoPlace = std::numeric_limits<int32_t>::min();
    LeadIns place;
    for (int s = 1; s <= wa.layout.ChannelsPerGroup; ++s) {
        const int lead = LeadOfSlot(group, s);
        std::vector<int32_t> places;
        for (int c = 1; c <= n; ++c)
            if (t.LeadMainPeak[lead][c] > 0 && positions[c] > 0) places.push_back(t.LeadMainPeak[lead][c] - positions[c]);
        place[lead] = kNoPlace;
        if (places.empty()) continue;
        const int32_t median = Median(places);
        const auto steady = std::count_if(places.begin(), places.end(), [median](int32_t offset) {
            return std::abs(offset - median) <= kLongerLeadIn;
        });
        if (4 * steady >= 3 * static_cast<std::ptrdiff_t>(places.size())) place[lead] = median;
    }
    for (int c = 1; c <= n; ++c) {
        if (positions[c] < 1) continue;
        bool missed = false;
        std::vector<int32_t> points;
        for (int s = 1; s <= wa.layout.ChannelsPerGroup; ++s) {
            const int lead = LeadOfSlot(group, s);
            if (place[lead] == kNoPlace) continue;
            const int32_t peak = t.LeadMainPeak[lead][c];
            if (peak <= 0) missed = true;
            else points.push_back(peak - place[lead]);
        }
        if (!missed || points.size() < 2) continue;
        const int32_t middle = Median(points);
        const auto agreeing = std::count_if(points.begin(), points.end(), [middle](int32_t point) {
            return std::abs(point - middle) <= kLongerLeadIn;
        });
        if (2 * agreeing <= static_cast<std::ptrdiff_t>(points.size())) continue;
        if (std::abs(middle - positions[c]) <= kLongerLeadIn) continue;
        if (c > 1 && positions[c - 1] > 0 && middle <= positions[c - 1]) continue;
        if (c < n && positions[c + 1] > 0 && middle >= positions[c + 1]) continue;
        positions[c] = middle;
    }
}

}  // namespace

void SetBeatPositionsAndIntervals(int16_t group) {
    WorkArea& wa = WA();
    BeatPassTables& b = wa.beatpass;
    const int n = wa.cycles.CycleCount[group];
    const bool single = wa.layout.ChannelsPerGroup == 1;
    const int leading = wa.ranking.LeadOrderByHS0[group][1];
    const PointKind kind = single ? ChoosePointKind(leading, n) : PointKind::QrsOnset;
    const LeadIns typical = single ? LeadIns{} : TypicalLeadIns(group, n);

    b.GroupMeanRrInterval[group] = 0;
    b.FirstGroupMeanRrInterval[group] = 0;
    int32_t sum = 0;
    int intervals = 0;
    BeatPositions positions;
    for (int c = 1; c <= n; ++c)
        positions[c] = single ? SingleLeadPosition(leading, c, kind) : GroupPosition(group, c, typical);
    if (!single) {
        SpreadClosePairs(group, n, typical, positions);
        if (wa.layout.ChannelsPerGroup <= kFewLeads) {
            KeepOnsetsAtThePeaks(group, n, typical, positions);
            PlaceBeatsMissedByALead(group, n, positions);
        }
    }

    int32_t previous = kRecordEdgeMargin;
    int32_t position = 0;
    for (int c = 1; c <= n; ++c) {
        position = positions[c];
        if (position < 1 || previous < 1) {
            previous = 0;
            continue;
        }
        const int16_t rr = ToInt16(static_cast<long long>(position) - previous);
        b.CycleRrIntervals[group][c - 1] = rr;
        if (c > 1) {
            sum = AddInt32(sum, rr);
            ++intervals;
        }
        previous = position;
    }
    if (intervals > 0)
        b.GroupMeanRrInterval[group] = ToInt16(RoundHalfEven(static_cast<double>(sum) / intervals));
    b.FirstGroupMeanRrInterval[group] = b.GroupMeanRrInterval[group];
    if (position > 0)
        b.CycleRrIntervals[group][n] =
            ToInt16(static_cast<long long>(wa.time.SampleCount) - kRecordEdgeMargin - position);

    const int16_t mean = b.GroupMeanRrInterval[group];
    int16_t& first = b.CycleRrIntervals[group][0];
    if (first < 0) wa.cycles.CycleStatus[group][1] = kStatusExcluded;
    if (ShorterThanEdgeShare(first, mean)) first = 0;
    int16_t& last = b.CycleRrIntervals[group][n];
    if (last < kMinEndStretch) wa.cycles.CycleStatus[group][n] = kStatusExcluded;
    if (ShorterThanEdgeShare(last, mean)) last = 0;
}

}  // namespace ecg
