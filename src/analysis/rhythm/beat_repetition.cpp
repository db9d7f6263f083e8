// The repetition of the beat intervals.  The group's RR intervals run from
// one consensus QRS onset to the next; a flutter wave that merges with the
// onset in some leads, or the notch of a wide complex, moves that fiducial by
// up to a tenth or more of the interval while the beats themselves keep
// their time.  So the repetition is read on each recorded lead's main peaks
// instead, and the steadiest lead decides: a regular rhythm is regular in
// the lead whose peak no wave moves.  A lead that misses the peak of a beat
// gives no series.
//
// An interval series is sorted and cut into classes: a class holds the
// intervals that exceed its shortest by at most 6 % of it, and by at least
// 6 samples (24 ms) (the sampling step and noise move a
// peak by a sample or two).  One class is a strictly regular rhythm; two,
// each holding at least two intervals, a rhythm that repeats two intervals.
// A bigeminy repeats two intervals also where its ectopic beats are found
// at different points of their complexes (the wide QRS in some beats, its
// tall T wave in others): each pair of successive intervals runs from one
// sinus beat to the next, the coupling no longer than the pause, and the
// sums of five pairs or more fall into one class.
// Intervals are samples at 250 per second.
#include "analysis/rhythm/beat_repetition.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

// Width of an interval class: a share of its shortest interval, per cent,
// and at least a number of samples.
constexpr int kClassWidthPercent = 6;
constexpr int kClassWidthMin = 6;
// Intervals each of two classes must hold.
constexpr int kMinClassMembers = 2;
// Samples in a minute at 250 per second.
constexpr double kSamplesPerMinute = 15000.0;
// The share of the group's mean RR below which its first or last interval
// is short: the first-beat tests' mark of an artefact at the record's start.
constexpr long double kShortIntervalShare = 0.88;

// The width of a class whose shortest interval is `first`.
int ClassWidth(int first) { return std::max(kClassWidthMin, first * kClassWidthPercent / 100); }

// The members of each class of a series of intervals, shortest class first.
std::vector<int> ClassMembers(std::vector<int> rr) {
    std::sort(rr.begin(), rr.end());
    std::vector<int> members;
    int first = rr.front();
    members.push_back(0);
    for (int v : rr) {
        if (v - first > ClassWidth(first)) {
            first = v;
            members.push_back(0);
        }
        ++members.back();
    }
    return members;
}

// Whether the successive pairs of intervals, from the first interval or
// from the second, sum to one value, no pair's first interval longer than
// its second by more than a class width: every other beat keeps one
// interval, whatever point of the beats between them was found.
bool PairsRepeatOneSum(const std::vector<int>& rr) {
    for (std::size_t from = 0; from <= 1; ++from) {
        std::vector<int> sums;
        bool coupled = true;
        for (std::size_t i = from; i + 1 < rr.size() && coupled; i += 2) {
            coupled = rr[i] - rr[i + 1] <= ClassWidth(rr[i + 1]);
            sums.push_back(rr[i] + rr[i + 1]);
        }
        if (coupled && static_cast<int>(sums.size()) >= kMinRepeatIntervals && ClassMembers(sums).size() == 1)
            return true;
    }
    return false;
}

// The repetition of one series of intervals, in their order.
BeatRepetition RepetitionOf(const std::vector<int>& rr) {
    if (static_cast<int>(rr.size()) < kMinRepeatIntervals) return BeatRepetition::kUneven;
    const std::vector<int> members = ClassMembers(rr);
    if (members.size() == 1) return BeatRepetition::kOneInterval;
    if ((members.size() == 2 && members.front() >= kMinClassMembers && members.back() >= kMinClassMembers) ||
        PairsRepeatOneSum(rr))
        return BeatRepetition::kTwoIntervals;
    return BeatRepetition::kUneven;
}

// The intervals between the lead's main peaks of the group's beats; none
// where a beat has no peak in the lead.
std::vector<int> PeakIntervals(int g, int16_t lead, bool twice_detected_kept = false) {
    const WorkArea& wa = WA();
    std::vector<int> rr;
    const auto& peaks = wa.lead_complexes.LeadMainPeak[lead];
    for (int c = 1; c <= wa.cycles.CycleCount[g] - 1; ++c) {
        if (peaks[c] <= 0 || peaks[c + 1] <= 0 || (peaks[c + 1] <= peaks[c] && !twice_detected_kept)) return {};
        rr.push_back(peaks[c + 1] - peaks[c]);
    }
    return rr;
}

// Whether the group's RR interval k is short against its mean, as the
// first-beat tests find an early artefact (a share below 0.88).
bool ShortInterval(int g, int k) {
    const BeatPassTables& b = WA().beatpass;
    const int16_t mean = b.GroupMeanRrInterval[g];
    return k >= 1 && mean > 0 && static_cast<long double>(b.CycleRrIntervals[g][k]) < kShortIntervalShare * mean;
}

// The repetition that holds in every lead group (JudgeBeatRepetition), each
// group's first and last intervals left out where `past_short_edges` and
// they are short.
BeatRepetition JudgeRepetition(bool past_short_edges) {
    const WorkArea& wa = WA();
    BeatRepetition record = BeatRepetition::kOneInterval;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int last = wa.cycles.CycleCount[g] - 1;
        const bool skip_first = past_short_edges && ShortInterval(g, 1);
        const bool skip_last = past_short_edges && last > 1 && ShortInterval(g, last);
        BeatRepetition best = BeatRepetition::kUneven;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            std::vector<int> rr = PeakIntervals(g, LeadOfSlot(g, k));
            if (skip_last && !rr.empty()) rr.pop_back();
            if (skip_first && !rr.empty()) rr.erase(rr.begin());
            best = std::max(best, RepetitionOf(rr));
        }
        record = std::min(record, best);
    }
    return wa.layout.GroupCount >= 1 ? record : BeatRepetition::kUneven;
}

// Under muscle noise over the complexes a beat at either edge of the record
// may go undetected while a noise peak stands beside its place (a peak
// 0.6 s before the first detected beat at 150 per minute, another 1.6 steps
// after the last), so that no chain of the beats starts or ends within one
// step of the series' edges: there it may reach within two.
constexpr int kEdgeStepsUnderNoise = 2;

// A regular chain among extra detections in one series of intervals (see
// RegularBeatsAmongExtraDetections).
bool ChainRegularAmongExtras(const std::vector<int>& intervals) {
    const int edge_steps = MuscleNoiseOverComplexes() && !FastWideRhythm() ? kEdgeStepsUnderNoise : 1;
    return !RegularChainReaching(intervals, edge_steps).empty();
}

// The group's RR intervals, from one consensus QRS onset to the next.
std::vector<int> GroupIntervals(int g) {
    const WorkArea& wa = WA();
    std::vector<int> rr;
    for (int k = 1; k <= wa.cycles.CycleCount[g] - 1; ++k) rr.push_back(wa.beatpass.CycleRrIntervals[g][k]);
    return rr;
}

// The group's regular chain among extra detections, on the group's RR
// intervals or on one recorded lead's main peaks.  Under muscle noise the
// onset of the beat after a noise peak moves by some tens of milliseconds,
// so that the two parts of a split interval no longer sum to the step, while
// the beat's main peak keeps its time in most leads.
//
// Under the noise a complex may also be detected twice, the second
// detection's main peak at or before the first's: the lead's series keeps
// it at that time, off the chain, as the beats' rate under the noise reads
// it (LeadPeakIntervals), rather than giving no series at all.
bool GroupRegularAmongExtras(int g) {
    if (ChainRegularAmongExtras(GroupIntervals(g))) return true;
    const bool twice_detected_kept = MuscleNoiseOverComplexes() && !FastWideRhythm();
    for (int k = 1; k <= WA().layout.ChannelsPerGroup; ++k)
        if (ChainRegularAmongExtras(PeakIntervals(g, LeadOfSlot(g, k), twice_detected_kept))) return true;
    return false;
}

// A wide-complex rhythm at 130 per minute or faster: a mean RR of this many
// samples or fewer.
constexpr int16_t kLongestWideRhythmRr = kLongestRrAt130;
// At most one interval in this many ends at an early beat.
constexpr std::size_t kIntervalsPerEarlyBeat = 5;
// A complex narrower than this share of the group's usual fused width
// (p / q) is of another form, whatever its lead vector: a fused edge never
// shortens a width (see the fast-wide mark), and a capture conducted over
// the bundle branches is narrow where the ventricular complex of a left
// bundle-branch form points the same way in the leads.
constexpr int kNarrowerWidthP = 4;
constexpr int kNarrowerWidthQ = 5;
// A fusion beat comes less than this share of the median interval early
// (1 / den): the sinus impulse meets the ventricular one about its time.
constexpr int kFusionEarlyDen = 10;
// The fewest leads of a group whose widths give a lower quartile.
constexpr std::size_t kFewestLeadsForNarrowWidths = 8;

// The median of widths, samples (the upper one of an even count; 0 where
// there are none).
int32_t MedianOfWidths(std::vector<int32_t> widths) {
    if (widths.empty()) return 0;
    std::sort(widths.begin(), widths.end());
    return widths[widths.size() / 2];
}

// The fused QRS width of the group's cycle, samples (0 where the cycle has
// no onset and end after it).
int32_t FusedWidth(int g, int16_t cycle) {
    const BeatPassTables& b = WA().beatpass;
    const int32_t onset = b.FusedQrsOnset[g][cycle], end = b.FusedQrsEnd[g][cycle];
    return onset > 0 && end > onset ? end - onset : 0;
}

// The median fused width of the given cycles of group g (0 where none is
// measured).
int32_t MedianFusedWidth(int g, const std::vector<int16_t>& cycles) {
    std::vector<int32_t> widths;
    for (const int16_t c : cycles)
        if (const int32_t w = FusedWidth(g, c); w > 0) widths.push_back(w);
    return MedianOfWidths(std::move(widths));
}

// The cycle's own QRS widths over the group's leads that measured both its
// points, samples.
std::vector<int32_t> LeadWidths(int g, int16_t cycle) {
    const WorkArea& wa = WA();
    const CandidateTables& t = wa.lead_complexes;
    std::vector<int32_t> widths;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(g, k);
        const int32_t onset = t.LeadQrsOnset[lead][cycle], end = t.LeadQrsEnd[lead][cycle];
        if (t.LeadMainPeak[lead][cycle] > 0 && onset > 0 && end > onset) widths.push_back(end - onset);
    }
    return widths;
}

// The median of the cycle's own QRS widths over the group's leads that
// measured both its points, samples (0 where none did).  The fused onset
// takes the second earliest of the leads' onsets within reach of the
// reference: where a capture's P wave runs into its complex in the leads
// that face the atria (V1-V3), their onsets stand on the P wave, and the
// fused width of a narrow capture comes out as wide as the ventricular
// complexes (0.14 to 0.19 s), while most leads measure the capture about
// 0.08 s wide.
int32_t MedianLeadWidth(int g, int16_t cycle) { return MedianOfWidths(LeadWidths(g, cycle)); }

// The lower quartile of the cycle's own QRS widths over the group's leads,
// samples (0 where fewer than kFewestLeadsForNarrowWidths measured both its
// points).  A capture a sixth of an interval or less early starts on the T
// wave of the complex before it, and where its P wave runs into it as well
// the leads that see either take their onsets on them: half of the leads
// or more measure it 0.12 to 0.15 s, as wide as the ventricular complexes,
// and the others 0.07 to 0.08 s.  The narrowest quarter of the leads keeps
// the width the capture was conducted with.
int32_t NarrowLeadWidth(int g, int16_t cycle) {
    std::vector<int32_t> widths = LeadWidths(g, cycle);
    if (widths.size() < kFewestLeadsForNarrowWidths) return 0;
    std::sort(widths.begin(), widths.end());
    return widths[widths.size() / 4];
}

// The median of the given cycles' widths by `width` (0 where
// none is measured).
template <typename Width>
int32_t MedianOfCycleWidths(const std::vector<int16_t>& cycles, Width width) {
    std::vector<int32_t> widths;
    for (const int16_t c : cycles)
        if (const int32_t w = width(c); w > 0) widths.push_back(w);
    return MedianOfWidths(std::move(widths));
}

// One lead's main-peak intervals of group g repeat one value but for single
// early beats of another form (see RegularWideRhythmWithCaptures).
bool RegularWithCapturesInLead(int g, int16_t lead) {
    const std::vector<int> rr = PeakIntervals(g, lead);
    if (static_cast<int>(rr.size()) < kMinRepeatIntervals) return false;
    std::vector<int> sorted = rr;
    std::sort(sorted.begin(), sorted.end());
    const int median = sorted[sorted.size() / 2];
    // Earlier than the median by half a class width: a fusion beat comes a
    // few hundredths of a second early, the peaks of a steady run stand a
    // sample or two apart.
    const int early_below = median - (ClassWidth(median) + 1) / 2;
    // Interval i runs from cycle i + 1 to cycle i + 2.
    std::vector<bool> early(rr.size(), false);
    std::size_t count = 0;
    for (std::size_t i = 0; i < rr.size(); ++i) {
        if (rr[i] >= early_below) continue;
        if (i > 0 && early[i - 1]) return false;
        early[i] = true;
        ++count;
    }
    // A capture shows as such by the tachycardia keeping its own time after
    // it: an early detection that ends the record's last interval has no
    // beat after it and shows no capture (a tall flutter wave standing alone
    // after the last complex of a flutter conducted 2:1 is detected so).  It
    // stays early beside the beat before it.
    const std::size_t last = rr.size() - 1;
    const bool early_at_end = early[last];
    if (early_at_end) --count;
    if (count == 0 || count * kIntervalsPerEarlyBeat > rr.size()) return false;
    std::vector<int16_t> others;
    for (std::size_t i = 0; i < rr.size(); ++i)
        if (!early[i]) others.push_back(static_cast<int16_t>(i + 2));
    const std::vector<double> usual = MedianLeadVector(static_cast<int16_t>(g), others);
    if (usual.empty()) return false;
    const int32_t usual_width = MedianFusedWidth(g, others);
    const int32_t usual_lead_width =
        MedianOfCycleWidths(others, [g](int16_t c) { return MedianLeadWidth(g, c); });
    const int32_t usual_narrow_width =
        MedianOfCycleWidths(others, [g](int16_t c) { return NarrowLeadWidth(g, c); });
    // A complex narrower than the usual one, by the median of its leads' own
    // widths, by their lower quartile or by its fused width.  The fused end
    // of a wide complex whose tail runs into its ST segment stops early in
    // some cycles (a sinus rhythm through a bundle-branch block, its
    // intervals spread a few samples, shows such a beat early by chance): a
    // fused width narrower counts only where the leads' own widths stand
    // narrower than the others' too, as a capture's do.
    const auto narrower = [&](int16_t cycle) {
        const int32_t own = MedianLeadWidth(g, cycle);
        if (own > 0 && kNarrowerWidthQ * own < kNarrowerWidthP * usual_lead_width) return true;
        const int32_t narrow = NarrowLeadWidth(g, cycle);
        if (narrow > 0 && kNarrowerWidthQ * narrow < kNarrowerWidthP * usual_narrow_width) return true;
        return kNarrowerWidthQ * FusedWidth(g, cycle) < kNarrowerWidthP * usual_width &&
               (own == 0 || own < usual_lead_width);
    };
    // A complex unlike the usual one in its lead vector, or narrower.
    const auto another_form = [&](int16_t cycle) {
        const std::vector<double> own = BeatLeadVector(static_cast<int16_t>(g), cycle);
        if (own.empty()) return false;
        return !SameComplex(own, usual) || narrower(cycle);
    };
    // Every early beat is of another form, but for a fusion, early by less
    // than a tenth of the median interval, which may point as the complexes
    // do beside a capture that does not; one early beat at least is of
    // another form and narrower: a capture conducted over the bundle
    // branches.  The early beats of a sinus rhythm with a bundle-branch
    // block are ventricular extrasystoles, of another form but no narrower
    // than the blocked complexes, and make no capture.  The beat right after
    // an early one may be of another form too, at its time (a fusion after a
    // capture: the interval the capture lengthened ends at it); it is then
    // left out with its intervals as the early ones are.
    const int fusion_from = median - median / kFusionEarlyDen;
    bool capture = false;
    std::vector<bool> odd = early;
    for (std::size_t i = 0; i < rr.size(); ++i) {
        if (early[i] && !(i == last && early_at_end)) {
            if (another_form(static_cast<int16_t>(i + 2)))
                capture = capture || narrower(static_cast<int16_t>(i + 2));
            else if (rr[i] < fusion_from)
                return false;
        }
        if (i > 0 && early[i - 1] && another_form(static_cast<int16_t>(i + 2))) odd[i] = true;
    }
    if (!capture) return false;
    std::vector<int> steady;
    for (std::size_t i = 0; i < rr.size(); ++i) {
        const bool touches = odd[i] || (i > 0 && odd[i - 1]);
        if (!touches) steady.push_back(rr[i]);
    }
    return static_cast<int>(steady.size()) >= kMinRepeatIntervals && ClassMembers(steady).size() == 1;
}

// A peak standing within this share of the mean RR after the one before it
// (or at or before it) is that same complex's, found for a second beat.
constexpr int kSameComplexShareDen = 4;
// An interval of one and a half steps or more and under two and a half
// spans a complex whose own peak no beat found; at most one interval in
// this many may.
constexpr int kSpannedComplexesPerInterval = 4;

// One lead's main peaks of group g, each complex counted once, step at one
// interval (see OneIntervalOnDistinctPeaks).  Where they do, the intervals
// of one step (a span of two left out) are added to `sum` and counted in
// `count`.
bool OneIntervalOnDistinctPeaksInLead(int g, int16_t lead, int mean_rr, int32_t& sum, int32_t& count) {
    const WorkArea& wa = WA();
    const auto& peaks = wa.lead_complexes.LeadMainPeak[lead];
    std::vector<int> times;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        if (peaks[c] <= 0) return false;
        if (!times.empty() && peaks[c] - times.back() <= mean_rr / kSameComplexShareDen) continue;
        times.push_back(peaks[c]);
    }
    std::vector<int> rr;
    for (std::size_t i = 1; i < times.size(); ++i) rr.push_back(times[i] - times[i - 1]);
    if (static_cast<int>(rr.size()) < kMinRepeatIntervals) return false;
    std::vector<int> sorted = rr;
    std::sort(sorted.begin(), sorted.end());
    const int median = sorted[sorted.size() / 2];
    std::vector<int> steps;
    std::size_t spanned = 0;
    for (int v : rr) {
        if (2 * v < 3 * median) {
            steps.push_back(v);
        } else if (2 * v < 5 * median) {
            ++spanned;
            steps.push_back((v + 1) / 2);
        } else {
            return false;
        }
    }
    if (spanned * kSpannedComplexesPerInterval > rr.size()) return false;
    if (static_cast<int>(steps.size() - spanned) < kMinRepeatIntervals || ClassMembers(steps).size() != 1)
        return false;
    for (int v : rr) {
        if (2 * v >= 3 * median) continue;
        sum += v;
        ++count;
    }
    return true;
}

// The main peak of beat c in the lead of slot `first` of group g, else in
// the first lead of the group that has one (0 where none has).
int32_t BeatAnchor(int g, int c, int first = 1) {
    const WorkArea& wa = WA();
    int32_t peak = wa.lead_complexes.LeadMainPeak[LeadOfSlot(g, first)][c];
    for (int k = 1; k <= wa.layout.ChannelsPerGroup && peak <= 0; ++k)
        peak = wa.lead_complexes.LeadMainPeak[LeadOfSlot(g, k)][c];
    return peak;
}

// The slot of the group's lead whose main peaks anchor the beats' waves:
// the first lead with the fewest pairs of neighbouring beats, their onsets
// half a `span` apart or more, whose peaks stand within a quarter span of
// each other.  On a ventricular flutter's wave a lead's main peak of one
// beat in two may stand on the next complex, found again for the beat
// after it, and the waves about the two peaks are one wave.
int AnchorSlot(int g, int32_t span) {
    const WorkArea& wa = WA();
    int best = 1;
    int fewest = -1;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const auto& peaks = wa.lead_complexes.LeadMainPeak[LeadOfSlot(g, k)];
        int close = 0;
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c)
            if (peaks[c - 1] > 0 && peaks[c] > 0 && 4 * (peaks[c] - peaks[c - 1]) <= span &&
                2 * wa.beatpass.CycleRrIntervals[g][c - 1] >= span)
                ++close;
        if (fewest < 0 || close < fewest) {
            fewest = close;
            best = k;
        }
    }
    return best;
}

// The group's leads over `span` samples from `start`, each lead less its
// mean over the stretch, as one vector; false where the stretch leaves the
// record or holds a blanked sample.
bool GroupStretch(int g, int32_t start, int32_t span, std::vector<double>& out) {
    const WorkArea& wa = WA();
    out.clear();
    if (start < 1 || start + span - 1 > wa.time.SampleCount) return false;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const auto& x = wa.sig.AnalysisSignal[LeadOfSlot(g, k)];
        const std::size_t first = out.size();
        double sum = 0;
        for (int32_t i = start; i < start + span; ++i) {
            if (x[i] == kNoSample) return false;
            out.push_back(static_cast<double>(x[i]));
            sum += x[i];
        }
        for (std::size_t i = first; i < out.size(); ++i) out[i] -= sum / span;
    }
    return true;
}

// The interval from beat `earlier` to beat `later` at which the wave of one
// `span` about the later beat's main peak best matches the wave about the
// earlier one's (moved by up to half a span either way), and the cosine of
// that best match in `cosine`; -1 where no stretch matches.  A complex that
// turns its axis slowly matches its neighbour where its peaks in each lead
// have moved from one lobe to another.  With `distinct` (the beats' fused
// onsets half a span apart or more) no match is taken within a quarter
// span of the later wave: where the peaks of two beats stand close, the
// earlier stretch moved that far is the later wave itself.
int32_t AlignedInterval(int g, int earlier, int later, int32_t span, bool distinct, int anchor, double& cosine) {
    const int32_t a0 = BeatAnchor(g, earlier, anchor), a1 = BeatAnchor(g, later, anchor);
    std::vector<double> own, other;
    if (a0 <= 0 || a1 <= 0 || !GroupStretch(g, a1 - span / 2, span, own)) return -1;
    double best = -2;
    int32_t shift = 0;
    for (int32_t d = -span / 2; d <= span / 2; ++d) {
        if (distinct && 4 * (a1 - (a0 + d)) <= span) continue;
        if (!GroupStretch(g, a0 - span / 2 + d, span, other)) continue;
        double dot = 0, p = 0, q = 0;
        for (std::size_t i = 0; i < own.size(); ++i) {
            dot += own[i] * other[i];
            p += own[i] * own[i];
            q += other[i] * other[i];
        }
        if (p <= 0 || q <= 0) continue;
        const double match = dot / std::sqrt(p * q);
        if (match > best) {
            best = match;
            shift = d;
        }
    }
    cosine = best;
    return best > -2 ? a1 - (a0 + shift) : -1;
}

// An interval of one and a half to two and a half steps between the waves
// of a turning complex spans a complex no beat was found on; at most one
// interval in this many may be left out of the class test.  The complex
// turns through each lead's null twice a turn, and the beats of a turn of
// 8 miss one every fourth beat.
constexpr int kSpannedTurningComplexesPerInterval = 3;
// An interval spans at most this many complexes: a lead group of few leads
// misses two complexes in a row where the turning complex passes through
// its null (an interval of two and a half to three and a half steps).
constexpr int kMostSpannedComplexes = 3;
// Beats already marked as a fast run of alike wide complexes may span one
// complex more: at 300 per minute, a complex turning once in 12 beats stays
// near the null of most leads of a twelve-lead group over three beats, and
// the detection misses all three (an interval of 216 samples among steps
// of 50).  The mark's own evidence on the waves (GroupAlignedWaveInterval)
// takes no such span: the undulations of a ventricular fibrillation, their
// peaks missed as often, step so as well and are no evidence of a rhythm.
constexpr int kMostSpannedComplexesUnderTheMark = 4;
// The waves on either side of a missed complex have turned by two or three
// beats from one another, and their best alignment stands up to a quarter
// of a step off their time (139 to 144 samples for the 125 of two steps
// at 240 per minute, 203 for the 188 of three): such a span counts as its
// whole number of steps where it lies within this share of a step of them.
constexpr int kTurnedSpanShareDen = 3;
// The cosine of the best match below which two neighbouring waves are no
// longer one complex (as a beat's lead vector against the median one): a
// complex turning once in 8 beats matches its neighbour at 0.6 where it
// turns through the null of most leads, and the best alignment of the two
// unlike waves stands some samples off their time (an interval of 75
// samples among steps of 63).
constexpr double kAlignedComplexCosine = 0.7;
// At most one one-step interval in this many may be left out between
// unlike waves: where the beat at each null of a turn of 8 is found, the
// intervals into and out of it are both aligned some samples off (76 and
// 52 samples among steps of 63), up to one interval in two.  The waves of
// a fibrillation match closely and leave none out.
constexpr int kUnlikeIntervalsPerInterval = 2;

// The steps in the class measured on their own, summed and counted: all
// of them, and the one-step intervals among them.  The waves on either side
// of a missed complex have turned by two beats or more from one another,
// and their best alignment stands some samples late even where each part
// of the span falls in the class (116 samples for the 100 of two steps at
// 300 per minute, 126 for the 111 of two steps at 270): the spans drew the
// mean of the steps up by a twentieth, a rate of 278 to 288 read for a
// tachycardia at 300.  The waves of neighbouring beats keep the step.
struct AlignedSteps {
    int32_t sum = 0;
    int32_t count = 0;
    int32_t one_step_sum = 0;
    int32_t one_step_count = 0;
};

// The class test of OneIntervalOnAlignedWaves at the step `step`: rr the
// intervals between neighbouring waves, complexes the complexes each spans,
// unlike whether its waves matched below kAlignedComplexCosine.  The steps
// in the class measured on their own added to `steps` where the test
// holds.
bool StepsKeepOneClass(const std::vector<int>& rr, const std::vector<int>& complexes, const std::vector<bool>& unlike,
                       int step, AlignedSteps& steps) {
    const auto in_step_class = [step](int v) { return std::abs(v - step) <= ClassWidth(step); };
    // Every one-step interval is tested but one outside the class between
    // unlike waves, which is left out; a span counts as its steps in the
    // class where each of its parts falls in it, or where it lies near
    // their whole number (the waves about it turned), and is left out
    // where neither.
    int32_t tested = 0, in_class = 0, in_class_sum = 0, measured = 0, one_step_tested = 0, one_step_in_class = 0,
            one_step_sum = 0;
    std::size_t left_out = 0, unlike_left_out = 0, turned = 0;
    for (std::size_t i = 0; i < rr.size(); ++i) {
        const int v = rr[i];
        const int n = complexes[i];
        if (n == 1) {
            if (!in_step_class(v) && unlike[i]) {
                ++unlike_left_out;
                continue;
            }
            ++tested;
            ++one_step_tested;
            if (!in_step_class(v)) continue;
            ++in_class;
            ++one_step_in_class;
            ++measured;
            in_class_sum += v;
            one_step_sum += v;
            continue;
        }
        bool parts_in_class = true;
        for (int k = 1; k < n; ++k) parts_in_class = parts_in_class && in_step_class(v / n);
        if (parts_in_class && in_step_class(v - (n - 1) * (v / n))) {
            tested += n;
            in_class += n;
            measured += n;
            in_class_sum += v;
        } else if (std::abs(v - n * step) <= step / kTurnedSpanShareDen) {
            tested += n;
            in_class += n;
            ++turned;
        } else {
            ++left_out;
        }
    }
    if (left_out * kSpannedTurningComplexesPerInterval > rr.size() ||
        unlike_left_out * kUnlikeIntervalsPerInterval > rr.size())
        return false;
    if (tested < kMinRepeatIntervals || 4 * in_class < 3 * tested) return false;
    if (turned > 0 && (one_step_tested < kMinRepeatIntervals || 4 * one_step_in_class < 3 * one_step_tested))
        return false;
    steps.sum += in_class_sum;
    steps.count += measured;
    steps.one_step_sum += one_step_sum;
    steps.one_step_count += one_step_in_class;
    return true;
}

// The complexes each interval spans counted off `base`: one below one and
// a half times it, two below two and a half, and so on; false where one
// spans more than `most_spanned`.
bool CountSpannedComplexes(const std::vector<int>& rr, int base, int most_spanned, std::vector<int>& complexes) {
    complexes.clear();
    for (int v : rr) {
        const int n = (2 * v + base) / (2 * base);
        if (n > most_spanned) return false;
        complexes.push_back(std::max(n, 1));
    }
    return true;
}

// The class test of OneIntervalOnAlignedWaves on intervals whose spanned
// complexes are counted: at the median step, a span taken as its equal
// parts, else at the median one-step interval.
bool StepsKeepOneClassOfCount(const std::vector<int>& rr, const std::vector<int>& complexes,
                              const std::vector<bool>& unlike, AlignedSteps& measured) {
    std::vector<int> steps;
    for (std::size_t i = 0; i < rr.size(); ++i) {
        const int v = rr[i], parts = complexes[i];
        for (int k = 1; k < parts; ++k) steps.push_back(v / parts);
        steps.push_back(v - (parts - 1) * (v / parts));
    }
    std::sort(steps.begin(), steps.end());
    if (StepsKeepOneClass(rr, complexes, unlike, steps[steps.size() / 2], measured)) return true;
    // Where a complex is missed as often as one is found between (one in
    // four, in a turn of 8 beats), the parts of the spans, aligned some
    // samples late (70 or 71 samples each among steps of 63), are as many
    // as the one-step intervals and move the median step off them.  One-step
    // intervals, five or more, three in four of them within half a class
    // width of their median, give the step then; a fibrillation's spread
    // over the class and more.
    std::vector<int> one_step;
    for (std::size_t i = 0; i < rr.size(); ++i)
        if (complexes[i] == 1) one_step.push_back(rr[i]);
    if (static_cast<int>(one_step.size()) < kMinRepeatIntervals) return false;
    std::sort(one_step.begin(), one_step.end());
    const int one_step_median = one_step[one_step.size() / 2];
    const auto close = std::count_if(one_step.begin(), one_step.end(), [one_step_median](int v) {
        return 2 * std::abs(v - one_step_median) <= ClassWidth(one_step_median);
    });
    if (4 * close < 3 * static_cast<std::ptrdiff_t>(one_step.size())) return false;
    return StepsKeepOneClass(rr, complexes, unlike, one_step_median, measured);
}

// The group's beats, each complex counted once, step at one interval by
// their waves: the intervals between neighbours at the best alignment of
// their waves (AlignedInterval over the median interval between the
// detected beats), an interval of a quarter of that median or less (only
// between beats whose onsets stand closer than half of it) the same
// complex again; the median step taken with an interval of one and a
// half to two and a half times the median counted as two equal parts, of
// two and a half to three and a half times as three, and under the mark
// of three and a half to four and a half as four (`most_spanned`: a
// longer one shows none); five steps or more tested, three in four of
// them within one class width of the median step.  A span counts as its steps where each
// of its parts falls in that class; where not, it still counts as its
// steps in the class where it lies within a third of a step of their
// whole number (kTurnedSpanShareDen) and the one-step intervals on their
// own, five or more tested, keep three in four in the class; where
// neither, it is left out (at most one interval in three), and so is a
// one-step interval outside the class whose waves matched below
// kAlignedComplexCosine (at most one in two besides): a wave that turned
// over two beats, or turned through the null of most leads from one beat
// to the next, matches at its best alignment some samples off its own
// time, and such an interval says nothing of the rhythm's step.  The waves
// of a fibrillation's complexes match closely at every interval, and each
// of its one-step intervals is tested.  The steps in the class measured
// on their own (not those of a span counted off its whole number) added
// to `measured`; false where the group shows none.
bool OneIntervalOnAlignedWaves(int g, int most_spanned, AlignedSteps& measured) {
    const WorkArea& wa = WA();
    std::vector<int32_t> detected;
    for (int c = 1; c < wa.cycles.CycleCount[g]; ++c)
        if (wa.beatpass.CycleRrIntervals[g][c] > 0) detected.push_back(wa.beatpass.CycleRrIntervals[g][c]);
    if (static_cast<int>(detected.size()) < kMinRepeatIntervals) return false;
    std::sort(detected.begin(), detected.end());
    const int32_t span = detected[detected.size() / 2];
    const int anchor = AnchorSlot(g, span);
    std::vector<int> rr;
    // Whether the waves of each interval in rr, or of one of the pairs it
    // sums, matched below kAlignedComplexCosine.
    std::vector<bool> unlike;
    int32_t pending = 0;
    bool pending_unlike = false;
    // The beat each wave is aligned against: the last one counted.  A beat
    // whose onset stands half a span or more after that beat's but whose
    // anchor peak stands at or before its peak is that complex, or the one
    // before it, found again (on the sine-like wave of a ventricular flutter
    // at 340 per minute and more a beat's peak may stand on the next
    // complex): no wave is aligned on it, and the next beat is aligned
    // against the last one counted.
    int earlier = 1;
    int32_t onsets_apart = 0;
    for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
        double cosine = 0;
        onsets_apart += wa.beatpass.CycleRrIntervals[g][c - 1];
        const bool distinct = 2 * onsets_apart >= span;
        const int32_t later_peak = BeatAnchor(g, c, anchor);
        if (distinct && later_peak > 0 && later_peak <= BeatAnchor(g, earlier, anchor)) continue;
        const int32_t v = AlignedInterval(g, earlier, c, span, distinct, anchor, cosine);
        earlier = c;
        onsets_apart = 0;
        if (v < 0) return false;
        pending += v;
        pending_unlike = pending_unlike || cosine < kAlignedComplexCosine;
        if (4 * pending <= span) continue;
        rr.push_back(pending);
        unlike.push_back(pending_unlike);
        pending = 0;
        pending_unlike = false;
    }
    if (static_cast<int>(rr.size()) < kMinRepeatIntervals) return false;
    std::vector<int> sorted = rr;
    std::sort(sorted.begin(), sorted.end());
    const int median = sorted[sorted.size() / 2];
    std::vector<int> complexes;
    if (!CountSpannedComplexes(rr, median, most_spanned, complexes)) return false;
    if (StepsKeepOneClassOfCount(rr, complexes, unlike, measured)) return true;
    // Where the detection misses nearly one complex in two (at 310 per
    // minute, the complexes filling the interval, one in two is found),
    // the one-step intervals are no more than the spans of two and three,
    // and the median interval stands between one step and two (65 samples
    // among steps of 48 and spans of 97 and 145): counted off it, a span of
    // two is one complex and the class test fails.  The lower quartile of
    // the intervals is a one-step interval then.  Counted off it, the
    // intervals between waves that match as one complex give the step (the
    // median of their one-step ones, five or more), and nine in ten of
    // them, half the intervals or more, lie within a class width of their
    // whole number of steps; the turned waves about a long span, matched a
    // third of a step off their time, are left out as above.  The
    // undulations of a fibrillation match as closely at intervals that
    // fall between the steps.
    const int lower_quartile = sorted[sorted.size() / 4];
    if (median - lower_quartile <= ClassWidth(lower_quartile) ||
        !CountSpannedComplexes(rr, lower_quartile, most_spanned, complexes))
        return false;
    std::vector<int> alike_one_step;
    for (std::size_t i = 0; i < rr.size(); ++i)
        if (complexes[i] == 1 && !unlike[i]) alike_one_step.push_back(rr[i]);
    if (static_cast<int>(alike_one_step.size()) < kMinRepeatIntervals) return false;
    std::sort(alike_one_step.begin(), alike_one_step.end());
    const int step = alike_one_step[alike_one_step.size() / 2];
    std::size_t alike = 0, on_steps = 0;
    for (std::size_t i = 0; i < rr.size(); ++i) {
        if (unlike[i]) continue;
        ++alike;
        if (std::abs(rr[i] - complexes[i] * step) <= ClassWidth(step)) ++on_steps;
    }
    if (2 * alike < rr.size() || 10 * on_steps < 9 * alike) return false;
    return StepsKeepOneClass(rr, complexes, unlike, step, measured);
}

// Groups of beats closed by pauses: an interval longer than this share of
// the series' shortest is a pause (a dropped beat leaves one of 1.5 to 1.9
// conducted intervals), and a pause shorter than twice the shortest
// interval is that of one dropped beat of atria that keep their rate.
constexpr long double kPauseShare = 1.3;
constexpr int kPauseMultiple = 2;
// The groups hold this many intervals at most, pause included, and the
// series this many pauses at least.
constexpr std::size_t kLongestGroup = 6;
// A conducted interval within a group is longer than the P-P interval, and
// atria faster than 150 per minute beat no sinus rhythm: no group holds an
// interval shorter than 0.4 s (samples).
constexpr int kShortestGroupInterval = 100;
constexpr int kMinPauses = 2;

// Whether a series of intervals repeats one group of intervals closed by a
// pause (see BeatsRepeatGroupsClosedByPauses): some period of 2 to 6
// intervals such that every interval lies within a class width of the one
// a period later, the series holding two periods or more and two pauses,
// each shorter than twice the shortest interval, none shorter than 0.4 s.
// The shortest such period; 0 where the series repeats no such group.
std::size_t GroupPeriod(const std::vector<int>& rr) {
    if (static_cast<int>(rr.size()) < kMinRepeatIntervals) return 0;
    const int shortest = *std::min_element(rr.begin(), rr.end());
    if (shortest < kShortestGroupInterval) return 0;
    int pauses = 0;
    for (const int v : rr) {
        if (static_cast<long double>(v) <= kPauseShare * shortest) continue;
        if (v >= kPauseMultiple * shortest) return 0;
        ++pauses;
    }
    if (pauses < kMinPauses) return 0;
    for (std::size_t period = 2; period <= kLongestGroup && 2 * period <= rr.size(); ++period) {
        bool repeats = true;
        for (std::size_t i = 0; i + period < rr.size() && repeats; ++i)
            repeats = std::abs(rr[i] - rr[i + period]) <= ClassWidth(std::min(rr[i], rr[i + period]));
        if (repeats) return period;
    }
    return 0;
}

bool RepeatsGroupsClosedByPauses(const std::vector<int>& rr) { return GroupPeriod(rr) > 0; }

// A Wenckebach group's pause is shorter than this many of its mean
// conducted interval.  The pause spans two P-P intervals less the PQ
// lengthening of the group, each conducted interval one P-P interval plus
// that cycle's lengthening: so the pause is short of two conducted
// intervals by the whole lengthening and more (1.86 for a lengthening of
// 0.04 s at 75 per minute), while a block that drops a P wave at one PQ
// leaves a pause of two P-P intervals, two conducted intervals exactly.
constexpr long double kWenckebachPauseShare = 1.9;

// Whether the series repeats groups closed by pauses the Wenckebach way:
// averaged over the groups, each place of the group holds an interval, one
// of them the pause; the conducted intervals after the pause shorten, or
// keep their length, as the PQ lengthens by ever less (none longer than
// the one before it by more than half a class width, the last no longer
// than the first), and the pause is shorter than 1.9 of their mean.
bool RepeatsWenckebachGroups(const std::vector<int>& rr) {
    const std::size_t period = GroupPeriod(rr);
    if (period == 0) return false;
    std::vector<long long> sum(period, 0), count(period, 0);
    for (std::size_t i = 0; i < rr.size(); ++i) {
        sum[i % period] += rr[i];
        ++count[i % period];
    }
    std::vector<int> mean(period);
    for (std::size_t j = 0; j < period; ++j)
        mean[j] = ToInt32(RoundHalfEven(static_cast<double>(sum[j]) / static_cast<double>(count[j])));
    const int shortest = *std::min_element(mean.begin(), mean.end());
    std::size_t pause = 0;
    int pauses = 0;
    for (std::size_t j = 0; j < period; ++j)
        if (static_cast<long double>(mean[j]) > kPauseShare * shortest) {
            pause = j;
            ++pauses;
        }
    if (pauses != 1) return false;
    long long conducted = 0;
    int before = 0;
    for (std::size_t k = 1; k < period; ++k) {
        const int v = mean[(pause + k) % period];
        if (k > 1 && v > before + ClassWidth(before) / 2) return false;
        before = v;
        conducted += v;
    }
    if (mean[(pause + period - 1) % period] > mean[(pause + 1) % period]) return false;
    return static_cast<long double>(mean[pause]) * static_cast<long double>(period - 1) <
           kWenckebachPauseShare * static_cast<long double>(conducted);
}

// Detections that recur a group later: three in four of them at least.
constexpr int kRecurringNum = 3;
constexpr int kRecurringDen = 4;

// The intervals between the detections of a series that each recur one
// group's span later or earlier (within a class width of the group's mean
// interval), where three in four of the detections do.  Muscle noise adds a
// detection now and then that splits an interval in two; such a detection
// keeps no place in the groups, while each beat stands a group's span from
// a beat of the next group.  Empty where no span of 2 to 6 intervals holds
// so many detections.
std::vector<int> IntervalsOfRecurringDetections(const std::vector<int>& rr, std::size_t span) {
    std::vector<long long> t(1, 0);
    for (const int v : rr) t.push_back(t.back() + v);
    const std::size_t n = t.size();
    for (std::size_t i = 0; i + span < n; ++i) {
        const long long length = t[i + span] - t[i];
        const long long tol = ClassWidth(static_cast<int>(length / static_cast<long long>(span)));
        std::vector<long long> kept;
        for (std::size_t j = 0; j < n; ++j) {
            bool partner = false;
            for (std::size_t m = 0; m < n && !partner; ++m)
                partner = std::llabs(std::llabs(t[m] - t[j]) - length) <= tol;
            if (partner) kept.push_back(t[j]);
        }
        if (kRecurringDen * static_cast<long long>(kept.size()) < kRecurringNum * static_cast<long long>(n)) continue;
        std::vector<int> out;
        for (std::size_t k = 1; k < kept.size(); ++k) out.push_back(static_cast<int>(kept[k] - kept[k - 1]));
        if (RepeatsGroupsClosedByPauses(out)) return out;
    }
    return {};
}

// The series with each interval shorter than half its median joined to
// the one after it: a second detection within a cycle (a wave in the pause
// found as a beat) ends an interval no conducted beat can.
std::vector<int> ShortIntervalsJoined(const std::vector<int>& rr) {
    if (rr.empty()) return rr;
    std::vector<int> sorted = rr;
    std::sort(sorted.begin(), sorted.end());
    const int median = sorted[sorted.size() / 2];
    std::vector<int> out;
    int carry = 0;
    for (const int v : rr) {
        if (2 * v < median) {
            carry += v;
            continue;
        }
        out.push_back(v + carry);
        carry = 0;
    }
    return out;
}

// Whether the series, its detections that recur no group later left out,
// repeats one group of intervals closed by a pause, of the given shape
// (RepeatsGroupsClosedByPauses, or a narrower one that implies it); or so
// once its short intervals are joined to the next.
bool ShowsGroupsClosedByPauses(const std::vector<int>& rr, bool (*shape)(const std::vector<int>&)) {
    for (const std::vector<int>& series : {rr, ShortIntervalsJoined(rr)}) {
        if (shape(series)) return true;
        for (std::size_t span = 2; span <= kLongestGroup; ++span) {
            const std::vector<int> kept = IntervalsOfRecurringDetections(series, span);
            if (!kept.empty() && shape(kept)) return true;
        }
    }
    return false;
}

// Whether every lead group has a recorded lead whose main peaks show groups
// closed by pauses of the given shape.
bool EveryGroupShowsGroupsClosedByPauses(bool (*shape)(const std::vector<int>&)) {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1) return false;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        bool shown = false;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup && !shown; ++k)
            shown = ShowsGroupsClosedByPauses(PeakIntervals(g, LeadOfSlot(g, k)), shape);
        if (!shown) return false;
    }
    return true;
}

// The steps of every lead group under the mark; false where a group shows
// none.
bool AlignedStepsOfAllGroups(AlignedSteps& steps) {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1) return false;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        if (!OneIntervalOnAlignedWaves(g, kMostSpannedComplexesUnderTheMark, steps)) return false;
    return true;
}

int32_t MeanStep(int32_t sum, int32_t count) {
    return count > 0 ? static_cast<int32_t>(RoundHalfEven(static_cast<double>(sum) / count)) : 0;
}

}  // namespace

int32_t AlignedWaveInterval() {
    AlignedSteps steps;
    return AlignedStepsOfAllGroups(steps) ? MeanStep(steps.sum, steps.count) : 0;
}

int32_t AlignedWaveRateInterval() {
    AlignedSteps steps;
    if (!AlignedStepsOfAllGroups(steps) || steps.count <= 0) return 0;
    return steps.one_step_count > 0 ? MeanStep(steps.one_step_sum, steps.one_step_count)
                                    : MeanStep(steps.sum, steps.count);
}

bool OneIntervalOnAlignedWaves() { return AlignedWaveInterval() > 0; }

int32_t GroupAlignedWaveInterval(int16_t group) {
    AlignedSteps steps;
    if (!OneIntervalOnAlignedWaves(group, kMostSpannedComplexes, steps) || steps.count <= 0) return 0;
    return MeanStep(steps.sum, steps.count);
}

int16_t DistinctPeakRate() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1 || wa.cycles.MeanRrInterval <= 0) return 0;
    int32_t sum = 0, count = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        bool shown = false;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup && !shown; ++k)
            shown = OneIntervalOnDistinctPeaksInLead(g, LeadOfSlot(g, k), wa.cycles.MeanRrInterval, sum, count);
        if (!shown) return 0;
    }
    return count > 0 && sum > 0 ? ToInt16(RoundHalfEven(kSamplesPerMinute * count / sum)) : int16_t{0};
}

bool OneIntervalOnDistinctPeaks() { return DistinctPeakRate() > 0; }

bool RegularWideRhythmWithCaptures() {
    const WorkArea& wa = WA();
    if (!WideComplexesUpToMeanRr(kLongestWideRhythmRr)) return false;
    // Complexes the tremor widened, narrow in the averaged cycle, and its
    // swings taken for captures make no wide rhythm.
    if (MuscleNoiseOverComplexes() && !AveragedComplexesWide()) return false;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        bool shown = false;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup && !shown; ++k)
            shown = RegularWithCapturesInLead(g, LeadOfSlot(g, k));
        if (!shown) return false;
    }
    return true;
}

BeatRepetition JudgeBeatRepetition() { return JudgeRepetition(false); }

BeatRepetition JudgeBeatRepetitionPastShortEdgeIntervals() { return JudgeRepetition(true); }

bool UnevenBeatsShown() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1) return false;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        bool series = false;
        for (int k = 1; k <= wa.layout.ChannelsPerGroup && !series; ++k)
            series = static_cast<int>(PeakIntervals(g, LeadOfSlot(g, k)).size()) >= kMinRepeatIntervals;
        if (!series) return false;
    }
    return JudgeBeatRepetition() == BeatRepetition::kUneven;
}

bool BeatsRepeatGroupsClosedByPauses() { return EveryGroupShowsGroupsClosedByPauses(RepeatsGroupsClosedByPauses); }

bool BeatsRepeatWenckebachGroups() { return EveryGroupShowsGroupsClosedByPauses(RepeatsWenckebachGroups); }

bool RegularBeatsAmongExtraDetections() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1) return false;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        if (!GroupRegularAmongExtras(g)) return false;
    return true;
}

std::vector<int> LeadPeakIntervals(int g, int16_t lead) { return PeakIntervals(g, lead, true); }

bool RepeatsOneInterval(const std::vector<int>& rr) {
    return RepetitionOf(rr) == BeatRepetition::kOneInterval;
}

}  // namespace ecg
