#include "analysis/beatpass/fast_wide_rhythm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "analysis/work_area.h"

namespace ecg {
namespace {

// The size spread of a disorganised ventricular wave's beats
// (BeatSizesSpreadAsAnUndulation): at least this many measured beats, the
// largest tenth this many times the size of the smallest tenth.
constexpr std::size_t kFewestBeatsForTheSizeSpread = 10;
constexpr double kUndulationSizeSpread = 1.6;

constexpr int16_t kLongestFastRr = 115;  // samples: 130 per minute at 250 samples per second
constexpr int32_t kWideQrs = 30;         // samples: 0.12 s
// The width from which the complex of one lead group counts as wide where
// another group of the recording shows it 0.12 s wide, samples (0.10 s):
// leads that see a left bundle-branch form's complex as one broad
// monophasic R (aVR, aVL, aVF and V4-V6) lose its slurred edges to the T
// waves that run into them at 230 per minute and more, and measure it 0.10
// to 0.12 s, while the leads of its deep S waves (V1-V3) measure it whole.
constexpr int32_t kCutShortWideQrs = 25;
// The fusion of a beat's QRS onset takes no onset closer than this after
// the fused QRS end of the beat before it, samples.
constexpr int32_t kOnsetPastPreviousEnd = 20;
// The cosine between a beat's lead vector and the group's median one at or
// above which the beat shows the group's complex.
constexpr double kSameComplexCosine = 0.7;
// The fewest leads of a group, and the fewest measured beats, whose lead
// vectors tell whether one complex repeats among the beats.
constexpr int16_t kFewestLeadsForComplexFamilies = 3;
constexpr std::ptrdiff_t kFewestBeatsForComplexFamilies = 3;
// A cycle between two beats of the repeating complex that shows another
// complex under this share of its size is a noise peak; a ventricular
// extrasystole under heavy muscle noise measures 1.0 to 1.5 of it.
constexpr double kNoisePeakSize = 0.9;
// The inter-beat swing of a lead under muscle noise, signal units (60
// microvolts): a quiet lead's swing is 10 to 30 microvolts.
constexpr int16_t kNoisyLeadLevel = 6;
// The fewest lead vectors a median complex is taken over.
constexpr std::size_t kFewestMedianVectors = 3;
// The span about the apex of the averaged complex that holds half its
// energy, samples: a narrow complex holds it within 5 or 6 (20 to 24 ms),
// a ventricular complex of 0.14 s or more spreads it over 12 and more.
constexpr int32_t kWideAveragedSpan = 9;
// The width of the averaged complex (AveragedComplexWidth): the stretch
// averaged on each side of the apex (0.16 s), the reach of the search for
// the complex on each side of it (0.1 s), and the share of the peak energy
// that counts as the complex.  A narrow complex measures 13 to 16 samples
// (52 to 64 ms) under muscle noise up to 0.45 mV, a bundle-branch block 25
// to 32 (0.10 to 0.13 s) alike clean and under that noise.
constexpr int32_t kAveragedWidthStretch = 40;
constexpr int32_t kAveragedWidthReach = 25;
constexpr double kAveragedWidthShare = 0.1;
// The broadband scatter (BroadbandScatter) from which a beat's stretch shows
// muscle noise, signal units (30 microvolts).
constexpr double kBroadbandScatter = 3.0;
// The averaged width from which the complex is wide, samples (88 ms).
constexpr int32_t kWideAveragedWidth = 22;
// The broadband scatter between the beats from which a light tremor
// stands over the recording, signal units (20 microvolts): the smooth T
// and flutter waves of a clean recording bend by 1 at most, muscle noise
// of 0.1 mV per limb electrode by 2 to 3, of 0.2 mV by 4 to 6.  The
// stretch between two beats keeps 2 samples off their fused points and
// is measured from 8 samples (32 ms).
constexpr double kTremorScatter = 2.0;
constexpr int32_t kBetweenBeatsMargin = 2;
constexpr int32_t kShortestBetweenBeats = 8;

// The cosine of a beat's wave with the wave of the beat before it at or
// above which a complex that turns its axis from beat to beat stays alike
// to its neighbour: a polymorphic tachycardia turning once in 8 to 12 beats
// matches its neighbours at 0.5 to 0.95 in most pairs, the undulations of
// ventricular fibrillation in a third to two thirds of them.
constexpr double kTurningComplexCosine = 0.5;
// The same cosine over the pairs of neighbouring beats of a rhythm that
// keeps one step: a complex turning once in 8 beats, its two axes of other
// sizes, matches its neighbour at 0.46 or more as it passes a null.
constexpr double kTurningNeighbourCosine = 0.45;

// The fused QRS widths of the group's beats that have both points, samples.
std::vector<int32_t> FusedWidths(int16_t group) {
    const WorkArea& wa = WA();
    std::vector<int32_t> widths;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        const int32_t onset = wa.beatpass.FusedQrsOnset[group][c];
        const int32_t end = wa.beatpass.FusedQrsEnd[group][c];
        if (onset > 0 && end > onset) widths.push_back(end - onset);
    }
    return widths;
}

// The beat has a fused QRS onset and an end after it.
bool Measured(int16_t group, int16_t c) {
    const BeatPassTables& b = WA().beatpass;
    return b.FusedQrsOnset[group][c] > 0 && b.FusedQrsEnd[group][c] > b.FusedQrsOnset[group][c];
}

// The lead vector of a beat: in each lead of the group, the largest
// departure of the analysis signal between the fused QRS onset and end from
// its value at the onset, with its sign, in signal units (blanked samples
// left out).
std::vector<double> LeadVector(int16_t group, int16_t c) {
    const WorkArea& wa = WA();
    const int32_t onset = wa.beatpass.FusedQrsOnset[group][c];
    const int32_t end = std::min(wa.beatpass.FusedQrsEnd[group][c], wa.time.SampleCount);
    std::vector<double> vector;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        const int16_t base = wa.sig.AnalysisSignal[lead][onset];
        int32_t largest = 0;
        for (int32_t i = onset; i <= end && base != kNoSample; ++i) {
            const int16_t v = wa.sig.AnalysisSignal[lead][i];
            if (v != kNoSample && std::abs(v - base) > std::abs(largest)) largest = v - base;
        }
        vector.push_back(static_cast<double>(largest));
    }
    return vector;
}

// One complex repeating as a heart's does: the same deflection, of the same
// sign and a like size, at the same beat in the group's leads, from beat to
// beat.  At least three in four of the measured beats have a lead vector
// whose cosine with the group's median vector (each lead's median) is 0.7
// or more.  A ventricular tachycardia or pre-excited fibrillation shows its
// complex in nearly every beat; the peaks of muscle noise stand in each
// electrode's signal on their own, of either sign, and few beats match.
bool ComplexRepeats(int16_t group) {
    const WorkArea& wa = WA();
    std::vector<std::vector<double>> vectors;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c)
        if (Measured(group, c)) vectors.push_back(LeadVector(group, c));
    if (vectors.empty()) return false;
    const std::size_t leads = vectors.front().size();
    std::vector<double> median(leads, 0.0);
    for (std::size_t k = 0; k < leads; ++k) {
        std::vector<double> values;
        for (const std::vector<double>& v : vectors) values.push_back(v[k]);
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        median[k] = values[values.size() / 2];
    }
    std::ptrdiff_t like = 0;
    for (const std::vector<double>& v : vectors)
        if (CompareComplexes(v, median).Like(kSameComplexCosine)) ++like;
    return 4 * like >= 3 * static_cast<std::ptrdiff_t>(vectors.size());
}

// The best likeness of two beats' waves over the group's leads: the
// signal of one RR (`span` samples) from sample `from` (the later beat's
// QRS onset), against the same stretch from `base` (the earlier beat's)
// moved by up to half an RR either way, each lead less its mean over the
// stretch; the largest cosine of the two stretches as one vector (-1 where
// a stretch leaves the record or holds a blanked sample).  On a wave
// without an isoelectric line (a ventricular flutter, the fastest
// tachycardias) the fused onset lands
// anywhere along the wave, up to half a cycle from where it landed in the
// beat before; within a quarter of an RR such a pair matched its waves at
// a cosine of 0.3 to 0.65 only.
double WaveLikenessFrom(int16_t group, int32_t base, int32_t from, int32_t span) {
    const WorkArea& wa = WA();
    const int32_t shift = span / 2;
    const int leads = wa.layout.ChannelsPerGroup;
    const int32_t samples = wa.time.SampleCount;
    const auto inside = [&](int32_t start) { return start >= 1 && start + span - 1 <= samples; };
    // The later beat's stretch, lead after lead, each lead less its mean.
    if (!inside(from)) return -1;
    std::vector<double> own;
    for (int k = 1; k <= leads; ++k) {
        const auto& x = wa.sig.AnalysisSignal[LeadOfSlot(group, k)];
        const std::size_t first = own.size();
        double sum = 0;
        for (int32_t i = from; i < from + span; ++i) {
            const int16_t v = x[i];
            if (v == kNoSample) return -1;
            own.push_back(static_cast<double>(v));
            sum += v;
        }
        const double mean = sum / span;
        for (std::size_t i = first; i < own.size(); ++i) own[i] -= mean;
    }
    double own_energy = 0;
    for (const double v : own) own_energy += v * v;
    // The earlier beat's stretches at every shift read their lead means and
    // blanked samples off running sums over the stretch they all lie in
    // (the samples are integers: the sums are exact, the means those of a
    // sum sample by sample), and are compared sample by sample without
    // being stored.
    const int32_t lo = std::max<int32_t>(1, base - shift);
    const int32_t hi = std::min<int32_t>(samples, base + shift + span - 1);
    if (hi < lo) return -1;
    const std::size_t length = static_cast<std::size_t>(hi - lo) + 2;
    std::vector<long long> sums(static_cast<std::size_t>(leads) * length, 0);
    std::vector<int32_t> blanks(static_cast<std::size_t>(leads) * length, 0);
    for (int k = 1; k <= leads; ++k) {
        const auto& x = wa.sig.AnalysisSignal[LeadOfSlot(group, k)];
        const std::size_t row = static_cast<std::size_t>(k - 1) * length;
        for (int32_t i = lo; i <= hi; ++i) {
            const std::size_t at = row + static_cast<std::size_t>(i - lo) + 1;
            const int16_t v = x[i];
            sums[at] = sums[at - 1] + v;
            blanks[at] = blanks[at - 1] + (v == kNoSample ? 1 : 0);
        }
    }
    double best = -1;
    for (int32_t d = -shift; d <= shift; ++d) {
        const int32_t start = base + d;
        if (!inside(start)) continue;
        const std::size_t first = static_cast<std::size_t>(start - lo), last = first + static_cast<std::size_t>(span);
        bool blank = false;
        for (int k = 1; k <= leads && !blank; ++k) {
            const std::size_t row = static_cast<std::size_t>(k - 1) * length;
            blank = blanks[row + last] != blanks[row + first];
        }
        if (blank) continue;
        double dot = 0, energy = 0;
        std::size_t j = 0;
        for (int k = 1; k <= leads; ++k) {
            const auto& x = wa.sig.AnalysisSignal[LeadOfSlot(group, k)];
            const std::size_t row = static_cast<std::size_t>(k - 1) * length;
            const double mean = static_cast<double>(sums[row + last] - sums[row + first]) / span;
            for (int32_t i = start; i < start + span; ++i, ++j) {
                const double other = static_cast<double>(x[i]) - mean;
                dot += own[j] * other;
                energy += other * other;
            }
        }
        if (own_energy > 0 && energy > 0) best = std::max(best, dot / std::sqrt(own_energy * energy));
    }
    return best;
}

// WaveLikenessFrom for two measured beats, each read from its fused QRS
// onset.
double WaveLikeness(int16_t group, int16_t earlier, int16_t later, int32_t span) {
    const BeatPassTables& b = WA().beatpass;
    return WaveLikenessFrom(group, b.FusedQrsOnset[group][earlier], b.FusedQrsOnset[group][later], span);
}

// One wave repeating from beat to beat, or changing slowly as the complexes
// of a polymorphic tachycardia do: at least three in four of the measured
// beats after the first show the wave of the measured beat before them, one
// RR of the group's leads matched at its best alignment, with a cosine of
// 0.7 or more.  Where the T wave of each complex runs into the next one,
// the fused onset lands on the complex in some beats and on the wave before
// it in others, and the largest departure from the value there (the lead
// vector) turns its sign from beat to beat; the whole wave of an RR does
// not.  The noise peaks of muscle or broadband noise are no wave that
// repeats.
bool WaveRepeatsFromBeatToBeat(int16_t group) {
    const WorkArea& wa = WA();
    const int32_t span = wa.beatpass.GroupMeanRrInterval[group];
    if (span <= 0) return false;
    std::ptrdiff_t pairs = 0, like = 0;
    int16_t previous = 0;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        if (!Measured(group, c)) continue;
        if (previous > 0) {
            ++pairs;
            if (WaveLikeness(group, previous, c, span) >= kSameComplexCosine) ++like;
        }
        previous = c;
    }
    return pairs > 0 && 4 * like >= 3 * pairs;
}

// The median of the intervals between consecutive beats the detection
// found in the group, samples (0 where none is measured).  Unlike the mean
// of the regular intervals between normal beats, it stands where the
// complexes change from beat to beat and few beats are classed normal.
int32_t MedianBeatInterval(int16_t group) {
    const WorkArea& wa = WA();
    std::vector<int32_t> intervals;
    for (int16_t c = 1; c < wa.cycles.CycleCount[group]; ++c)
        if (wa.beatpass.CycleRrIntervals[group][c] > 0) intervals.push_back(wa.beatpass.CycleRrIntervals[group][c]);
    if (intervals.empty()) return 0;
    const auto mid = intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2);
    std::nth_element(intervals.begin(), mid, intervals.end());
    return *mid;
}

bool EndTakesNextOnset(int16_t group, int16_t c);

// The sample a beat's wave is read from: the fused QRS onset of a measured
// beat; with `covered`, for a beat left without one because the fused end
// of the measured beat before it took its onset (EndTakesNextOnset), that
// onset, one RR after the beat before's, where that RR is more than half
// of `span` (the wave of the beat before, moved by up to half a span, would
// reach the stretch itself); 0 for any other beat.
int32_t WaveOnset(int16_t group, int16_t c, int32_t span, bool covered) {
    const BeatPassTables& b = WA().beatpass;
    if (Measured(group, c)) return b.FusedQrsOnset[group][c];
    if (!covered || c <= 1 || !EndTakesNextOnset(group, static_cast<int16_t>(c - 1))) return 0;
    const int32_t rr = b.CycleRrIntervals[group][c - 1];
    return 2 * rr > span ? b.FusedQrsOnset[group][c - 1] + rr : 0;
}

// A complex that turns its axis slowly from beat to beat, as the complexes
// of a polymorphic ventricular tachycardia twist about the baseline: at
// least three in four of the measured beats after the first show the wave
// of the measured beat before them, one median interval of the group's
// leads matched at its best alignment, with a cosine of `cosine` or more,
// and the beats are more alike to their neighbours than to the beats two
// before them (the mean cosine with the beat before above the mean with
// the one two before).  With `neighbours_only` a pair counts only where no
// beat stands between its two (nor between the three of a pair two apart).  Each beat is alike to its neighbours, none need be
// alike to one median complex: the lead vector, largest where the complex
// is largest, turns with the axis, and beats farther apart differ more.
// Complexes that flip between two forms are more alike two beats apart.
// With `neighbours_only` a beat whose onset the fused end of the beat
// before it took (WaveOnset) shows its wave from there too: at 260 per
// minute the end walk of one beat in two crosses the T wave to the next
// complex, and the measured beats alone stand two steps apart, a
// polymorphic complex turned twice as far between them (below 0.5 in more
// than one pair in four for a turn of 8 or 10 beats).  The undulations of
// ventricular fibrillation, whose intervals keep no step, are weighed on
// their measured beats alone.
bool ComplexTurnsFromBeatToBeat(int16_t group, int32_t span, double cosine, bool neighbours_only) {
    const WorkArea& wa = WA();
    if (span <= 0) return false;
    std::ptrdiff_t pairs = 0, like = 0, far_pairs = 0;
    double near_sum = 0, far_sum = 0;
    int16_t previous = 0, before_previous = 0;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        const int32_t onset = WaveOnset(group, c, span, neighbours_only);
        if (onset <= 0) continue;
        if (previous > 0 && (!neighbours_only || previous == c - 1)) {
            const double near = WaveLikenessFrom(group, WaveOnset(group, previous, span, neighbours_only), onset, span);
            ++pairs;
            near_sum += near;
            if (near >= cosine) ++like;
        }
        if (before_previous > 0 && (!neighbours_only || (previous == c - 1 && before_previous == c - 2))) {
            ++far_pairs;
            far_sum += WaveLikenessFrom(group, WaveOnset(group, before_previous, span, neighbours_only), onset, span);
        }
        before_previous = previous;
        previous = c;
    }
    return pairs > 0 && far_pairs > 0 && 4 * like >= 3 * pairs &&
           near_sum / static_cast<double>(pairs) > far_sum / static_cast<double>(far_pairs);
}

// The intervals between the group's consecutive beats keep one step: three
// in four of them or more lie within a quarter of their median `median`.
// A tachycardia's beats do so, a complex missed or split now and then and
// the detected point moving from lobe to lobe as the complex turns (at 200
// per minute intervals of 0.21 to 0.37 s about 0.30 s); the undulations
// of ventricular fibrillation come at intervals that spread from a third
// below their median to two thirds above it, half of them or more outside
// the quarter.
bool IntervalsKeepOneStep(int16_t group, int32_t median) {
    const WorkArea& wa = WA();
    if (median <= 0) return false;
    std::ptrdiff_t intervals = 0, close = 0;
    for (int16_t c = 1; c < wa.cycles.CycleCount[group]; ++c) {
        const int32_t rr = wa.beatpass.CycleRrIntervals[group][c];
        if (rr <= 0) continue;
        ++intervals;
        // Within a quarter: 4 |rr - median| <= median.
        if (4 * std::abs(rr - median) <= median) ++close;
    }
    return intervals > 0 && 4 * close >= 3 * intervals;
}

// The complex turns from beat to beat (ComplexTurnsFromBeatToBeat) at
// kTurningComplexCosine over every pair of measured beats, or, where the
// beats keep one step (IntervalsKeepOneStep), at kTurningNeighbourCosine
// over the pairs of neighbouring beats alone.  Turning once in 8 beats at
// 180 to 200 per minute, a complex whose two axes differ in size matches
// its neighbour at 0.46 to 0.52 as it passes the null of the larger one,
// and a pair of beats with an unmeasured beat between them has turned
// twice as far (0.31 to 0.36): a quarter of the pairs or more fell below
// 0.5, and such draws were refused.  At 300 per minute the detection
// misses one complex in three and its point moves along the turning
// complex, so that the intervals between the beats found spread from 0.6
// to 2.5 steps about a median of 1.3 and keep no step; the waves at their
// best alignment (`aligned_step`, where given) keep the rhythm's own step,
// shorter than that median as complexes stand between the beats found.
// Such a step, a fast one below the median interval, holds in place of the
// beats' own; a ventricular fibrillation's waves align, where at all, at a
// step no shorter than its beats' median interval.
bool ComplexTurns(int16_t group, int32_t span, AlignedStepOfGroup aligned_step) {
    if (ComplexTurnsFromBeatToBeat(group, span, kTurningComplexCosine, false)) return true;
    if (!IntervalsKeepOneStep(group, span)) {
        const int32_t step = aligned_step != nullptr ? aligned_step(group) : 0;
        if (step <= 0 || step > kLongestFastRr || step >= span) return false;
    }
    return ComplexTurnsFromBeatToBeat(group, span, kTurningNeighbourCosine, true);
}

// The shares of the fused widths that show a wide complex: the share wide
// (0.12 s or more) and the share close to the median, each as n in d (none
// asked where n is 0), and the lower edge of the close band, a part of the
// median (m * p / q); the upper edge is a half above the median.  With
// `counted_from`, a width counts towards the share wide from that many
// samples where the width the median must reach is larger.
struct WidthShares {
    int wide_n, wide_d;
    int close_n, close_d;
    int low_p, low_q;
    int32_t counted_from = 0;
};

// One complex: nine in ten wide, three in four from a fifth below the
// median: a P wave or the preceding T wave fused onto the edge of a complex
// lengthens its width, never shortens it; noise gives narrow ones among
// them.
constexpr WidthShares kOneComplexWidths{9, 10, 3, 4, 4, 5};
// A complex that turns its axis from beat to beat, alike to no one median
// complex: three in four wide, however the widths spread about their
// median.  Its form changes as it turns, and with it the stretch the onset
// and end walks find: in a tachycardia of 0.16 s complexes 0.11 s wide in
// one beat in ten to one in five, and widths of 0.15 to 0.29 s about a
// median of 0.21 to 0.23 s; in a group of a few leads the complex comes,
// once a turn, to a form whose first and last parts stand near the
// baseline of every lead of the group, so that one beat in eight to four
// measures 0.10 to 0.12 s and the widths run from 0.10 to 0.34 s.  A steady
// complex matches its neighbours about as well as the beats two before it,
// and where it repeats (a sinus tachycardia at 190 per minute, P waves
// fused onto some of its complexes) its widths are those of one complex.
constexpr WidthShares kTurningComplexWidths{3, 4, 0, 1, 2, 3};
// The same complex where the T wave of each complex runs into the next one
// (EndsReachTheNextOnset): three in four 0.10 s wide (kCutShortWideQrs) or
// more, the median still 0.12 s or more.  At 280 and 300 per minute the end
// walk of a fifth to a half of the beats crosses the T wave to the next
// onset, and the beats whose walks stop at the complex itself measure it,
// at the forms of the turn whose edges stand near the baseline, 0.10 to
// 0.12 s: one beat in eight to one in two (a quarter as a rule) there,
// under one in six below 0.10 s.
constexpr WidthShares kTurningComplexWidthsAcrossTheTWave{3, 4, 0, 1, 2, 3, kCutShortWideQrs};
// The same complex in a group of at most kFewLeadsOfATurningComplex
// recorded leads (I, II, III and aVR; I and II; II and V1; V1 and V5):
// half wide (and so the median).  The complex's edges stay near the
// baseline of so few leads over much of the turn, and a quarter to a half
// of the beats measure 0.09 to 0.12 s about a median of 0.14 to 0.16 s.
// The undulations of ventricular fibrillation measure wide in nearly every
// beat there too, and only their likeness from beat to beat tells them
// apart.
constexpr WidthShares kTurningComplexWidthsInFewLeads{1, 2, 0, 1, 2, 3};
constexpr int16_t kFewLeadsOfATurningComplex = 4;

// The median of the absolute departures of `values` from their median (0
// where there are none).
int32_t MedianDeparture(std::vector<int32_t> values) {
    if (values.empty()) return 0;
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    const int32_t median = *mid;
    for (int32_t& v : values) v = std::abs(v - median);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

// The fused QRS ends of the group's measured beats, each against the
// measured beat before it, keep their interval more closely than the onsets
// do: the median departure of the end-to-end intervals from their median
// is below that of the onset-to-onset intervals.  A T wave fused onto the
// onset of some complexes moves their onsets alone.
bool EndsSteadierThanOnsets(int16_t group) {
    const BeatPassTables& b = WA().beatpass;
    std::vector<int32_t> onsets, ends;
    int16_t previous = 0;
    for (int16_t c = 1; c <= WA().cycles.CycleCount[group]; ++c) {
        if (!Measured(group, c)) continue;
        if (previous > 0) {
            onsets.push_back(b.FusedQrsOnset[group][c] - b.FusedQrsOnset[group][previous]);
            ends.push_back(b.FusedQrsEnd[group][c] - b.FusedQrsEnd[group][previous]);
        }
        previous = c;
    }
    return !onsets.empty() && MedianDeparture(ends) < MedianDeparture(onsets);
}

// The fused end of measured beat `c` takes the next complex's onset: it
// reaches within kOnsetPastPreviousEnd of the QRS onset that follows it one
// RR later, and the beat after it is left without a fused onset.
bool EndTakesNextOnset(int16_t group, int16_t c) {
    const BeatPassTables& b = WA().beatpass;
    return c < WA().cycles.CycleCount[group] && Measured(group, c) && !Measured(group, c + 1) &&
           b.CycleRrIntervals[group][c] > 0 &&
           b.FusedQrsEnd[group][c] + kOnsetPastPreviousEnd >= b.FusedQrsOnset[group][c] + b.CycleRrIntervals[group][c];
}

// The T wave of each complex runs into the next one: a fifth of the
// group's measured beats or more have a fused end at or past the QRS onset
// that follows one RR later, the end walk having crossed the T wave.  A
// polymorphic tachycardia at 280 and 300 per minute shows it in a fifth to
// a half of its beats as a rule, one at 240 per minute in under a tenth;
// a turning complex at steady intervals whose widths spread up to one RR,
// in its few longest beats.
bool EndsReachTheNextOnset(int16_t group) {
    const BeatPassTables& b = WA().beatpass;
    int32_t measured = 0, reaching = 0;
    for (int16_t c = 1; c <= WA().cycles.CycleCount[group]; ++c) {
        if (!Measured(group, c)) continue;
        ++measured;
        const int32_t rr = c < WA().cycles.CycleCount[group] ? b.CycleRrIntervals[group][c] : 0;
        if (rr > 0 && b.FusedQrsEnd[group][c] >= b.FusedQrsOnset[group][c] + rr) ++reaching;
    }
    // A fifth or more: 5 * reaching >= measured.
    return measured > 0 && 5 * reaching >= measured;
}

// The beats of the group a width can be measured on: all but those left
// without a fused onset right after a measured beat whose fused end reaches
// within kOnsetPastPreviousEnd of the QRS onset that follows it one RR
// later (EndTakesNextOnset).  A beat's onset is fused only past that
// distance after the fused end of the beat before it; where the T wave of
// each complex runs into the next one (a left bundle-branch form at 250
// per minute), the end of one beat in two lands on the next complex, whose
// onset is then not fused, and only every other beat is measured.
int32_t MeasurableBeats(int16_t group) {
    const WorkArea& wa = WA();
    int32_t count = wa.cycles.CycleCount[group];
    for (int16_t c = 1; c < wa.cycles.CycleCount[group]; ++c)
        if (EndTakesNextOnset(group, c)) --count;
    return count;
}

// The share tests of WidthsOfWideComplex over the measured beats `beats`
// of the group: the median width `wide_from` (0.12 s) or more, and the
// shares `shares` wide (`wide_from` or more, or their `counted_from`) and
// close to the median.
bool WidthSharesOfWideComplex(int16_t group, const std::vector<int16_t>& beats, const WidthShares& shares,
                              int32_t wide_from) {
    const BeatPassTables& b = WA().beatpass;
    std::vector<int32_t> widths;
    for (const int16_t c : beats) widths.push_back(b.FusedQrsEnd[group][c] - b.FusedQrsOnset[group][c]);
    if (widths.empty()) return false;
    const auto n = static_cast<std::ptrdiff_t>(widths.size());
    const int32_t counted_from = shares.counted_from > 0 ? std::min(shares.counted_from, wide_from) : wide_from;
    const auto wide =
        std::count_if(widths.begin(), widths.end(), [counted_from](int32_t w) { return w >= counted_from; });
    if (shares.wide_d * wide < shares.wide_n * n) return false;
    std::sort(widths.begin(), widths.end());
    const int32_t median = widths[widths.size() / 2];
    if (median < wide_from) return false;
    // The share of the widths close to `m`: in integers q * w >= p * m and
    // 2w <= 3m.
    const auto close_to = [&widths, &shares, n](int32_t m) {
        const auto close = std::count_if(widths.begin(), widths.end(), [m, &shares](int32_t w) {
            return shares.low_q * w >= shares.low_p * m && 2 * w <= 3 * m;
        });
        return shares.close_d * close >= shares.close_n * n;
    };
    // The same share, the beats whose fused end took the next complex's
    // onset (EndTakesNextOnset) counted with the band: such a width is
    // lengthened by the whole T wave, however long it comes out.
    const auto close_with_crossing_to = [group, &beats, &shares, &b, n](int32_t m) {
        std::ptrdiff_t close = 0;
        for (const int16_t c : beats) {
            const int32_t w = b.FusedQrsEnd[group][c] - b.FusedQrsOnset[group][c];
            if (EndTakesNextOnset(group, c) || (shares.low_q * w >= shares.low_p * m && 2 * w <= 3 * m)) ++close;
        }
        return shares.close_d * close >= shares.close_n * n;
    };
    // Where the T wave before the complex fuses onto the onset of most
    // beats (the fused onset landing on the T wave's descent, 60 to 80 ms
    // early), the median is such a lengthened width, and the beats whose
    // onset lands on the complex itself fall more than a fifth below it.
    // A fused edge never shortens a width: the complex's own width stands at
    // the low end, and where the lengthening lies at the onsets (the ends
    // keep the rhythm's interval more closely than the onsets do) the band
    // is taken about the lower quartile as well.
    if (close_to(median)) return true;
    // Where the T wave of each complex runs into the next one (300 per
    // minute, or a left bundle-branch form at 230), the end walk of some
    // beats crosses it and stops at the next complex's onset, up to half a
    // median width and more past the band above the median (0.26 s for a
    // median of 0.17 s), while the others stop at the T wave's start: the
    // band about the median holds the one run, and the crossing beats count
    // with it.
    if (close_with_crossing_to(median)) return true;
    // A width of one beat interval or more runs from a complex's onset to
    // the next one's: the end walk crossed the T wave that fills the rest of
    // the interval.  Where the median width does so (a tachycardia at 300
    // per minute, the ends of some beats stopping at the T wave's start,
    // of others at the next onset: 0.14 against 0.20 s and more),
    // the median is such a lengthened width, and the band is taken about
    // the lower quartile as well.  There the width of a beat whose fused
    // end took the next complex's onset (EndTakesNextOnset) is lengthened
    // by the whole T wave, however long it comes out, and counts with the
    // band: at 230 per minute a complex of 0.16 s measures 0.16 to 0.20 s
    // where the end walk stops at the T wave and 0.25 to 0.32 s where it
    // crosses it, and the band about the lower quartile takes only the one.
    const int32_t interval = MedianBeatInterval(group);
    const int32_t lower_quartile = widths[widths.size() / 4];
    if (interval > 0 && median >= interval) return close_with_crossing_to(lower_quartile);
    return EndsSteadierThanOnsets(group) && close_to(lower_quartile);
}

// The median size of the second difference of the analysis signal over
// samples `from`..`to` in each of the group's leads, the median over the
// leads, signal units: the broadband scatter of the stretch.  A complex and
// its T wave bend by 1 or 2 units from sample to sample at 250 per second
// over most of such a stretch (a narrow complex bends more only over its
// few steep samples); muscle noise of 0.15 to 0.2 mV per limb electrode
// scatters most samples by 3 to 11.
double BroadbandScatter(int16_t group, int32_t from, int32_t to) {
    const WorkArea& wa = WA();
    std::vector<double> leads;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int16_t lead = LeadOfSlot(group, k);
        std::vector<double> bends;
        for (int32_t i = std::max<int32_t>(2, from); i <= std::min(to, wa.time.SampleCount - 1); ++i) {
            const int16_t a = wa.sig.AnalysisSignal[lead][i - 1];
            const int16_t v = wa.sig.AnalysisSignal[lead][i];
            const int16_t z = wa.sig.AnalysisSignal[lead][i + 1];
            if (a == kNoSample || v == kNoSample || z == kNoSample) continue;
            bends.push_back(std::abs(static_cast<double>(a) - 2.0 * static_cast<double>(v) + static_cast<double>(z)));
        }
        if (bends.empty()) continue;
        const auto mid = bends.begin() + static_cast<std::ptrdiff_t>(bends.size() / 2);
        std::nth_element(bends.begin(), mid, bends.end());
        leads.push_back(*mid);
    }
    if (leads.empty()) return 0;
    const auto mid = leads.begin() + static_cast<std::ptrdiff_t>(leads.size() / 2);
    std::nth_element(leads.begin(), mid, leads.end());
    return *mid;
}

// The fused widths of the group's beats show a wide complex: half the beats
// or more measured (of those MeasurableBeats counts), and the share tests
// (WidthSharesOfWideComplex) met by the measured beats, or by those whose
// width noise did not cut.  Under muscle noise the onset or end walk of a
// beat stops at a noise excursion inside the complex: a ventricular
// tachycardia at 160 to 200 per minute under 0.2 mV per limb electrode
// measures one to three beats in twenty-odd 0.06 to 0.12 s against a
// median of 0.22 to 0.27 s, and the nine wide widths in ten fail.  A fused
// edge never shortens a complex's width, and a beat of the repeating
// complex never measures half its median: a width below half the median,
// on a beat whose stretch of one median width from its onset scatters by
// kBroadbandScatter or more (a clean beat, a narrow capture among them
// too, scatters by 1 or 2), is the noise's cut.  Such beats, one in five at most, are left out where the
// complex averaged over the beats from their apices spreads half its
// energy over kWideAveragedSpan or more (AveragedComplexSpan): a narrow
// complex under the noise holds it within 6 samples however its beats
// measure.
bool WidthsOfWideComplex(int16_t group, const WidthShares& shares, int32_t wide_from = kWideQrs) {
    std::vector<int16_t> beats;
    for (int16_t c = 1; c <= WA().cycles.CycleCount[group]; ++c)
        if (Measured(group, c)) beats.push_back(c);
    // Half the beats or more measured: counts compared as 2n >= count.
    if (beats.empty() || 2 * static_cast<int32_t>(beats.size()) < MeasurableBeats(group)) return false;
    if (WidthSharesOfWideComplex(group, beats, shares, wide_from)) return true;
    std::vector<int32_t> widths = FusedWidths(group);
    const auto mid = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
    std::nth_element(widths.begin(), mid, widths.end());
    const int32_t median = *mid;
    const BeatPassTables& b = WA().beatpass;
    std::vector<int16_t> uncut;
    for (const int16_t c : beats) {
        const int32_t onset = b.FusedQrsOnset[group][c];
        const bool cut = 2 * (b.FusedQrsEnd[group][c] - onset) < median &&
                         BroadbandScatter(group, onset, onset + median) >= kBroadbandScatter;
        if (!cut) uncut.push_back(c);
    }
    const auto cut = static_cast<int32_t>(beats.size() - uncut.size());
    // One in five at most: 5 * cut <= measured.
    if (cut == 0 || 5 * cut > static_cast<int32_t>(beats.size())) return false;
    return AveragedComplexSpan(group) >= kWideAveragedSpan && WidthSharesOfWideComplex(group, uncut, shares, wide_from);
}

// The fused ends of a repeating wide complex that run on over its T wave:
// where the complex ends on a tall terminal R' that falls straight into a
// discordant T wave (an rsR' form in V1 and V2), the end walk finds no
// isoelectric point and stops anywhere along the T wave, up to the next
// complex's onset, so that the widths spread from the complex's own
// (0.16 s) to nearly one beat interval (0.24 to 0.38 s at 150 per minute)
// and no fifth-below band holds three in four of them.  Half the beats or
// more measured, nine in ten of their widths and their lower quartile wide,
// the narrowest (a fused edge never shortens a width: the complex's own) at
// most half the median interval between the beats (a T wave as long as the
// complex to run over), the median past that half (most ends lie in the T
// wave), and three in four of the widths from a fifth below the lower
// quartile to one interval and kOnsetPastPreviousEnd past it (the end of
// one beat standing at the next beat's onset).
bool EndsRunOverTheTWave(int16_t group) {
    std::vector<int32_t> widths = FusedWidths(group);
    if (widths.empty() || 2 * static_cast<int32_t>(widths.size()) < MeasurableBeats(group)) return false;
    const int32_t interval = MedianBeatInterval(group);
    if (interval <= 0) return false;
    const auto n = static_cast<std::ptrdiff_t>(widths.size());
    const auto wide = std::count_if(widths.begin(), widths.end(), [](int32_t w) { return w >= kWideQrs; });
    if (10 * wide < 9 * n) return false;
    std::sort(widths.begin(), widths.end());
    const int32_t lower = widths[widths.size() / 4];
    const int32_t median = widths[widths.size() / 2];
    if (lower < kWideQrs || 2 * widths.front() > interval || 2 * median <= interval) return false;
    const auto within = std::count_if(widths.begin(), widths.end(), [lower, interval](int32_t w) {
        return 5 * w >= 4 * lower && w <= interval + kOnsetPastPreviousEnd;
    });
    return 4 * within >= 3 * n;
}

// One complex repeating at 130 per minute or more whose widths alternate
// across the T wave: it counts as the recording's wide complex where
// another lead group shows it 0.12 s wide.  The beats repeat the group's
// lead vector (ComplexRepeats), half of them or more are measured (of those
// MeasurableBeats counts), and a third of the measured beats or more took
// the next complex's onset with their fused end (EndTakesNextOnset), the
// median of their widths 0.12 s or more.  In leads that see the complex
// of a tachycardia at 300 per minute cut short, the end walk stops short of
// the T wave in some runs of beats (0.08 to 0.13 s for a complex of 0.16 s)
// and crosses it to the next complex in others (0.13 to 0.24 s); the lead
// vectors of both runs show the one complex.
bool OneComplexOfAlternatingWidths(int16_t group) {
    const WorkArea& wa = WA();
    const BeatPassTables& b = wa.beatpass;
    const int16_t mean_rr = b.GroupMeanRrInterval[group];
    if (mean_rr <= 0 || mean_rr > kLongestFastRr) return false;
    const auto measured = static_cast<int32_t>(FusedWidths(group).size());
    if (measured == 0 || 2 * measured < MeasurableBeats(group)) return false;
    std::vector<int32_t> crossing;
    for (int16_t c = 1; c < wa.cycles.CycleCount[group]; ++c)
        if (EndTakesNextOnset(group, c)) crossing.push_back(b.FusedQrsEnd[group][c] - b.FusedQrsOnset[group][c]);
    // A third or more: 3 * crossing >= measured.
    if (crossing.empty() || 3 * static_cast<int32_t>(crossing.size()) < measured) return false;
    const auto mid = crossing.begin() + static_cast<std::ptrdiff_t>(crossing.size() / 2);
    std::nth_element(crossing.begin(), mid, crossing.end());
    return *mid >= kWideQrs && ComplexRepeats(group);
}

// A run of alike wide complexes at 130 per minute or more: one complex
// repeating at a mean RR of 115 samples or less, or a complex turning
// slowly from beat to beat at a median interval of 115 samples or less
// (where the complexes change, few beats are classed normal and the mean
// of the regular intervals between them tells little of the rate).
bool GroupIsFastAndWide(int16_t group, AlignedStepOfGroup aligned_step) {
    const int16_t mean_rr = WA().beatpass.GroupMeanRrInterval[group];
    const bool repeats = mean_rr > 0 && mean_rr <= kLongestFastRr;
    const int32_t median_rr = MedianBeatInterval(group);
    const bool turns = median_rr > 0 && median_rr <= kLongestFastRr;
    if (repeats && WidthsOfWideComplex(group, kOneComplexWidths) &&
        (ComplexRepeats(group) || WaveRepeatsFromBeatToBeat(group)))
        return true;
    // One RR of the wave repeating from beat to beat tells the complex
    // repeats where its fused ends run on over its T wave.
    if (repeats && EndsRunOverTheTWave(group) && WaveRepeatsFromBeatToBeat(group)) return true;
    // Where the T wave of each complex runs into the next one at 300 per
    // minute, the end walk crosses it to the next complex's onset in runs
    // of beats and stops anywhere short of it in others, down to a few
    // samples past the onset: no share of the single widths tells the
    // complex's own.  The complex and its wave repeating from beat to beat,
    // a third of the measured beats or more crossing the T wave, the width
    // is read off the complex averaged over the beats from their apices,
    // which spreads half its energy over kWideAveragedSpan or more.
    if (repeats && OneComplexOfAlternatingWidths(group) && WaveRepeatsFromBeatToBeat(group) &&
        AveragedComplexSpan(group) >= kWideAveragedSpan)
        return true;
    if (!turns || !ComplexTurns(group, median_rr, aligned_step)) return false;
    if (ComplexRepeats(group)) return WidthsOfWideComplex(group, kOneComplexWidths);
    if (RecordedChannelsPerGroup() <= kFewLeadsOfATurningComplex)
        return WidthsOfWideComplex(group, kTurningComplexWidthsInFewLeads);
    return WidthsOfWideComplex(group, EndsReachTheNextOnset(group) ? kTurningComplexWidthsAcrossTheTWave
                                                                    : kTurningComplexWidths);
}

// One complex repeating at 130 per minute or more whose widths are those of
// a wide complex cut short (0.10 s or more, see kCutShortWideQrs): it
// counts as the recording's wide complex where another lead group shows it
// 0.12 s wide.
bool OneComplexCutShort(int16_t group) {
    const int16_t mean_rr = WA().beatpass.GroupMeanRrInterval[group];
    return mean_rr > 0 && mean_rr <= kLongestFastRr &&
           WidthsOfWideComplex(group, kOneComplexWidths, kCutShortWideQrs) &&
           (ComplexRepeats(group) || WaveRepeatsFromBeatToBeat(group));
}

// One complex repeating at 130 per minute or more in a group of at most
// kFewLeadsOfATurningComplex recorded leads whose widths spread over the
// complex cut short and whole: it counts as the recording's wide complex
// where another group shows it 0.12 s wide.  The beats repeat the group's
// lead vector (ComplexRepeats) and its wave from beat to beat
// (WaveRepeatsFromBeatToBeat), half of them or more are measured, and
// three in four of their widths and their median are 0.10 s or more,
// however they spread.  In so few leads the end walk of a tachycardia at
// 230 to 300 per minute stops wherever the complex's edges come near the
// baseline of all of them: at 0.10 to 0.12 s in some beats, 0.14 to 0.17 s
// in others and past the T wave's start (0.19 to 0.22 s) in others, and no
// band about the median holds three in four of the widths.
bool OneComplexInFewLeads(int16_t group) {
    const int16_t mean_rr = WA().beatpass.GroupMeanRrInterval[group];
    return RecordedChannelsPerGroup() <= kFewLeadsOfATurningComplex && mean_rr > 0 &&
           mean_rr <= kLongestFastRr && WidthsOfWideComplex(group, kTurningComplexWidths, kCutShortWideQrs) &&
           ComplexRepeats(group) && WaveRepeatsFromBeatToBeat(group);
}

// The group's beats come at 130 per minute or more, but half of them or
// more have no fused onset: their widths tell nothing of the complex, wide
// or narrow.  A beat's onset is fused only where a leading lead of the
// group gives a reference onset less than 30 samples before its apex; in
// the group holding I, II and III of a ventricular tachycardia at 150 per
// minute stored in lead groups, the onset walks of the leading leads run
// back over the preceding T wave to 35 samples and more before the apex in
// most beats, and 1 to 7 beats in 23 are measured, while the other groups
// measure every beat 0.16 to 0.18 s wide.  Such a group leaves the widths
// to the other groups of the recording.  Beats whose onset is fused and
// whose end is not (no leading lead ending within 50 samples of its apex)
// are no such beats: a sinus tachycardia through a bundle-branch block at
// 140 and 150 per minute under a tremor of 0.05 to 0.1 mV loses the ends of
// most beats in V3 to V6, and its widths are not left to the other groups.
bool OnsetsUnmeasured(int16_t group) {
    const WorkArea& wa = WA();
    const int16_t mean_rr = wa.beatpass.GroupMeanRrInterval[group];
    if (mean_rr <= 0 || mean_rr > kLongestFastRr) return false;
    const int32_t count = wa.cycles.CycleCount[group];
    int32_t without_onset = 0;
    for (int16_t c = 1; c <= count; ++c)
        if (wa.beatpass.FusedQrsOnset[group][c] <= 0) ++without_onset;
    // Half or more: 2 * without_onset >= count.
    return count > 0 && 2 * without_onset >= count;
}

// One complex repeats among the group's beats: for some measured beat, at
// least one measured beat in three (itself counted) shows its complex.  A
// heart's beats do so whatever else stands among them: a sinus rhythm with
// its extrasystoles, a bigeminy (its normal beats half the count), a
// fibrillation whose complexes change with the degree of pre-excitation
// (their families reach half the beats and more).  The peaks of muscle or
// broadband noise, each electrode's on its own and of either sign, match
// one another by chance: one beat in ten to one in four.  Groups of fewer
// than three leads, or with fewer than three measured beats, tell too
// little and count as repeating.
bool OneComplexAmongBeats(int16_t group) {
    const WorkArea& wa = WA();
    if (wa.layout.ChannelsPerGroup < kFewestLeadsForComplexFamilies) return true;
    std::vector<std::vector<double>> vectors;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c)
        if (Measured(group, c)) vectors.push_back(LeadVector(group, c));
    const auto n = static_cast<std::ptrdiff_t>(vectors.size());
    if (n < kFewestBeatsForComplexFamilies) return true;
    std::ptrdiff_t largest = 0;
    for (const std::vector<double>& beat : vectors)
        largest = std::max(largest, std::count_if(vectors.begin(), vectors.end(), [&beat](const std::vector<double>& v) {
                               return SameComplex(beat, v);
                           }));
    // At least one in three: 3 * largest >= n.
    return 3 * largest >= n;
}

// The apex of a beat in one lead: the sample between the fused QRS onset
// and end farthest from the value at the onset on the side `sign` gives
// (1 up, -1 down); 0 where a sample is blanked.
int32_t BeatApex(int16_t lead, int32_t onset, int32_t end, double sign) {
    const WorkArea& wa = WA();
    int32_t apex = 0;
    double farthest = 0;
    for (int32_t i = onset; i <= end; ++i) {
        const int16_t v = wa.sig.AnalysisSignal[lead][i];
        if (v == kNoSample) return 0;
        const double departure = sign * static_cast<double>(v - wa.sig.AnalysisSignal[lead][onset]);
        if (apex == 0 || departure > farthest) {
            apex = i;
            farthest = departure;
        }
    }
    return apex;
}

// The energy of the group's averaged stretch, sample by sample, over `half`
// samples on each side of the apex (empty where fewer than three beats give
// one).  Every measured beat is taken from its apex in the group's dominant
// lead (the lead of the largest entry of the median lead vector, on that
// entry's side); the beats are averaged lead by lead, each lead less its
// mean over the stretch, and the energy summed over the leads.
std::vector<double> AveragedEnergy(int16_t group, int32_t half) {
    const WorkArea& wa = WA();
    std::vector<int16_t> cycles;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c)
        if (Measured(group, c)) cycles.push_back(c);
    const std::vector<double> median = MedianLeadVector(group, cycles);
    if (half <= 0 || median.empty()) return {};
    std::size_t dominant = 0;
    for (std::size_t k = 1; k < median.size(); ++k)
        if (std::abs(median[k]) > std::abs(median[dominant])) dominant = k;
    const int16_t dominant_lead = LeadOfSlot(group, static_cast<int>(dominant) + 1);
    const double sign = median[dominant] < 0 ? -1.0 : 1.0;

    const int leads = wa.layout.ChannelsPerGroup;
    const auto width = static_cast<std::size_t>(2 * half + 1);
    std::vector<double> sum(static_cast<std::size_t>(leads) * width, 0.0);
    int beats = 0;
    for (const int16_t c : cycles) {
        const int32_t apex = BeatApex(dominant_lead, wa.beatpass.FusedQrsOnset[group][c],
                                      std::min(wa.beatpass.FusedQrsEnd[group][c], wa.time.SampleCount), sign);
        if (apex - half < 1 || apex + half > wa.time.SampleCount) continue;
        bool blanked = false;
        for (int k = 1; k <= leads && !blanked; ++k)
            for (int32_t d = -half; d <= half && !blanked; ++d)
                blanked = wa.sig.AnalysisSignal[LeadOfSlot(group, k)][apex + d] == kNoSample;
        if (blanked) continue;
        for (int k = 1; k <= leads; ++k)
            for (int32_t d = -half; d <= half; ++d)
                sum[static_cast<std::size_t>(k - 1) * width + static_cast<std::size_t>(d + half)] +=
                    wa.sig.AnalysisSignal[LeadOfSlot(group, k)][apex + d];
        ++beats;
    }
    if (beats < static_cast<int>(kFewestMedianVectors)) return {};
    std::vector<double> energy(width, 0.0);
    for (int k = 0; k < leads; ++k) {
        const double* a = &sum[static_cast<std::size_t>(k) * width];
        double mean = 0;
        for (std::size_t i = 0; i < width; ++i) mean += a[i] / beats;
        mean /= static_cast<double>(width);
        for (std::size_t i = 0; i < width; ++i) {
            const double v = a[i] / beats - mean;
            energy[i] += v * v;
        }
    }
    return energy;
}

}  // namespace

// The median fused QRS width: the lower middle one of an even count.
int32_t MedianFusedQrsWidth(int16_t group) {
    std::vector<int32_t> widths = FusedWidths(group);
    if (widths.empty()) return 0;
    std::sort(widths.begin(), widths.end());
    return widths[(widths.size() + 1) / 2 - 1];
}

// The span about the apex of the group's averaged complex that holds half
// the energy of the averaged stretch, samples (0 where fewer than three
// beats give one).  The stretch (AveragedEnergy) reaches four tenths of
// the mean RR on each side.  The span grows from the apex towards the
// larger energy of its two neighbours.  Averaging holds the noise down
// where the onset and end walks of single beats stop at its excursions.
int32_t AveragedComplexSpan(int16_t group) {
    const int32_t half = 2 * static_cast<int32_t>(WA().beatpass.GroupMeanRrInterval[group]) / 5;
    const std::vector<double> energy = AveragedEnergy(group, half);
    if (energy.empty()) return 0;
    const std::size_t width = energy.size();
    double total = 0;
    for (const double e : energy) total += e;
    double held = energy[static_cast<std::size_t>(half)];
    int32_t left = half, right = half;
    while (held < 0.5 * total) {
        const double l = left > 0 ? energy[static_cast<std::size_t>(left - 1)] : -1;
        const double r = right + 1 < static_cast<int32_t>(width) ? energy[static_cast<std::size_t>(right + 1)] : -1;
        if (l < 0 && r < 0) break;
        if (l >= r) {
            --left;
            held += l;
        } else {
            ++right;
            held += r;
        }
    }
    return right - left + 1;
}

int32_t AveragedComplexWidth(int16_t group) {
    const int32_t half =
        std::min(kAveragedWidthStretch, 2 * static_cast<int32_t>(WA().beatpass.GroupMeanRrInterval[group]) / 5);
    const std::vector<double> energy = AveragedEnergy(group, half);
    if (energy.empty()) return 0;
    const auto at = [&](int32_t i) { return energy[static_cast<std::size_t>(i)]; };
    const int32_t first = std::max(0, half - kAveragedWidthReach);
    const int32_t last = std::min(2 * half, half + kAveragedWidthReach);
    double peak = 0;
    for (int32_t i = first; i <= last; ++i) peak = std::max(peak, at(i));
    int32_t left = half, right = half;
    for (int32_t i = first; i <= last; ++i) {
        if (at(i) < kAveragedWidthShare * peak) continue;
        left = std::min(left, i);
        right = std::max(right, i);
    }
    return right - left + 1;
}

bool SameComplex(const std::vector<double>& a, const std::vector<double>& b) {
    return CompareComplexes(a, b).Like(kSameComplexCosine);
}

void MarkRepeatingComplex() {
    WorkArea& wa = WA();
    bool none = wa.layout.GroupCount > 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount && none; ++g) none = !OneComplexAmongBeats(g);
    wa.beatresults.NoRepeatingComplex = none ? 1 : 0;
}

bool FastWideRhythmEvidence(AlignedStepOfGroup aligned_step) {
    const WorkArea& wa = WA();
    bool all = wa.layout.GroupCount > 0;
    bool whole = false;
    for (int16_t g = 1; g <= wa.layout.GroupCount && all; ++g) {
        if (GroupIsFastAndWide(g, aligned_step))
            whole = true;
        else
            all = wa.layout.GroupCount > 1 &&
                  (OneComplexCutShort(g) || OneComplexOfAlternatingWidths(g) || OneComplexInFewLeads(g) ||
                   OnsetsUnmeasured(g));
    }
    return all && whole;
}

bool NoGroupRepeatsItsComplex() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1) return false;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        if (ComplexRepeats(g)) return false;
    return true;
}

void MarkFastWideRhythm(AlignedStepOfGroup aligned_step) {
    WA().beatresults.FastWideRhythm = FastWideRhythmEvidence(aligned_step) ? 1 : 0;
}

bool FastWideRhythm() { return WA().beatresults.FastWideRhythm != 0; }

void ReviewFastWideRhythmOnAveragedComplexes() {
    WorkArea& wa = WA();
    if (!FastWideRhythm()) return;
    const bool noise = MuscleNoiseOverComplexes();
    if (!noise && !TremorBetweenBeats()) return;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const int32_t span = AveragedComplexSpan(g);
        if (span <= 0 || span >= kWideAveragedSpan) continue;
        // Under the lighter tremor the averaged complex must be narrow by
        // its extent as well: the complex of a right bundle-branch block
        // holds half its energy within 7 to 9 samples of its apex and
        // reaches over 30.
        if (noise || AveragedComplexWidth(g) < kWideAveragedWidth) {
            wa.beatresults.FastWideRhythm = 0;
            return;
        }
    }
}

std::vector<int16_t> BeatsOfTheRepeatingComplex(int16_t group) {
    const WorkArea& wa = WA();
    if (wa.layout.ChannelsPerGroup < kFewestLeadsForComplexFamilies) return {};
    std::vector<int16_t> beats;
    std::vector<std::vector<double>> vectors;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c)
        if (Measured(group, c)) {
            beats.push_back(c);
            vectors.push_back(LeadVector(group, c));
        }
    const auto n = static_cast<std::ptrdiff_t>(vectors.size());
    std::ptrdiff_t largest = 0;
    std::size_t seed = 0;
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        const std::ptrdiff_t shown = std::count_if(vectors.begin(), vectors.end(), [&](const std::vector<double>& v) {
            return SameComplex(vectors[i], v);
        });
        if (shown > largest) {
            largest = shown;
            seed = i;
        }
    }
    if (largest < kFewestBeatsForComplexFamilies || 3 * largest < n) return {};
    std::vector<int16_t> repeating;
    for (std::size_t i = 0; i < vectors.size(); ++i)
        if (SameComplex(vectors[seed], vectors[i])) repeating.push_back(beats[i]);
    return repeating;
}

bool ShownByAThirdOfTheBeats(int16_t group, const std::vector<double>& reference) {
    std::ptrdiff_t n = 0, shown = 0;
    for (int16_t c = 1; c <= WA().cycles.CycleCount[group]; ++c) {
        if (!Measured(group, c)) continue;
        ++n;
        if (SameComplex(LeadVector(group, c), reference)) ++shown;
    }
    return n > 0 && 3 * shown >= n;
}

std::vector<int32_t> HeartStretchesOverNoisePeaks() {
    const WorkArea& wa = WA();
    std::vector<int32_t> stretches;
    bool joined = false;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        const std::vector<int16_t> beats = BeatsOfTheRepeatingComplex(g);
        const std::vector<double> complex = MedianLeadVector(g, beats);
        if (complex.empty()) continue;
        for (std::size_t i = 1; i < beats.size(); ++i) {
            const int16_t from = beats[i - 1], to = beats[i];
            bool noise_only = true;
            for (int16_t c = static_cast<int16_t>(from + 1); c < to && noise_only; ++c) {
                const std::vector<double> v = BeatLeadVector(g, c);
                noise_only = !v.empty() && !CompareComplexes(v, complex).Reaches(kNoisePeakSize);
            }
            const int32_t onset = wa.beatpass.FusedQrsOnset[g][from], next = wa.beatpass.FusedQrsOnset[g][to];
            if (!noise_only || onset <= 0 || next <= onset) continue;
            stretches.push_back(next - onset);
            if (to > from + 1) joined = true;
        }
    }
    if (!joined) return {};
    return stretches;
}

int32_t HeartIntervalOverNoisePeaks() {
    std::vector<int32_t> stretches = HeartStretchesOverNoisePeaks();
    if (stretches.empty()) return 0;
    const auto mid = stretches.begin() + static_cast<std::ptrdiff_t>(stretches.size() / 2);
    std::nth_element(stretches.begin(), mid, stretches.end());
    return *mid;
}

std::vector<double> BeatLeadVector(int16_t group, int16_t cycle) {
    if (!Measured(group, cycle)) return {};
    return LeadVector(group, cycle);
}

bool BeatSizesSpreadAsAnUndulation(int16_t group) {
    std::vector<double> sizes;
    for (int16_t c = 1; c <= WA().cycles.CycleCount[group]; ++c) {
        const std::vector<double> v = BeatLeadVector(group, c);
        if (v.empty()) continue;
        double squares = 0;
        for (const double x : v) squares += x * x;
        sizes.push_back(std::sqrt(squares));
    }
    if (sizes.size() < kFewestBeatsForTheSizeSpread) return false;
    std::sort(sizes.begin(), sizes.end());
    const std::size_t tenth = sizes.size() / 10;
    const double low = sizes[tenth], high = sizes[sizes.size() - 1 - tenth];
    return low > 0 && high >= kUndulationSizeSpread * low;
}

bool ComplexComparison::Like(double cosine) const {
    return own > 0 && reference > 0 && dot >= cosine * std::sqrt(own * reference);
}

ComplexComparison CompareComplexes(const std::vector<double>& v, const std::vector<double>& reference) {
    ComplexComparison x;
    if (v.size() != reference.size()) return x;
    for (std::size_t k = 0; k < v.size(); ++k) {
        x.dot += v[k] * reference[k];
        x.own += v[k] * v[k];
        x.reference += reference[k] * reference[k];
    }
    return x;
}

std::vector<double> MedianLeadVector(int16_t group, const std::vector<int16_t>& cycles) {
    std::vector<std::vector<double>> vectors;
    for (const int16_t c : cycles) {
        std::vector<double> v = BeatLeadVector(group, c);
        if (!v.empty()) vectors.push_back(std::move(v));
    }
    if (vectors.size() < kFewestMedianVectors) return {};
    std::vector<double> median(vectors.front().size(), 0.0);
    for (std::size_t k = 0; k < median.size(); ++k) {
        std::vector<double> values;
        for (const std::vector<double>& v : vectors) values.push_back(v[k]);
        const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), mid, values.end());
        median[k] = *mid;
    }
    return median;
}

// The median over the group's beat intervals of the broadband scatter
// (BroadbandScatter) between one beat's fused end and the next one's onset,
// each stretch two samples in from both and of 8 samples or more; 0 where
// no interval gives one.
double ScatterBetweenBeats(int16_t group) {
    const WorkArea& wa = WA();
    std::vector<double> scatters;
    for (int16_t c = 1; c < wa.cycles.CycleCount[group]; ++c) {
        const auto next = static_cast<int16_t>(c + 1);
        if (!Measured(group, c) || !Measured(group, next)) continue;
        const int32_t from = wa.beatpass.FusedQrsEnd[group][c] + kBetweenBeatsMargin;
        const int32_t to = wa.beatpass.FusedQrsOnset[group][next] - kBetweenBeatsMargin;
        if (to - from < kShortestBetweenBeats) continue;
        scatters.push_back(BroadbandScatter(group, from, to));
    }
    if (scatters.empty()) return 0;
    const auto mid = scatters.begin() + static_cast<std::ptrdiff_t>(scatters.size() / 2);
    std::nth_element(scatters.begin(), mid, scatters.end());
    return *mid;
}

bool TremorBetweenBeats() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1) return false;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        if (ScatterBetweenBeats(g) < kTremorScatter) return false;
    return true;
}

bool AveragedComplexesWide() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1) return false;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        if (AveragedComplexWidth(g) < kWideAveragedWidth) return false;
    return true;
}

bool MuscleNoiseOverComplexes() {
    const WorkArea& wa = WA();
    if (wa.layout.LeadCount <= 0) return false;
    // Most leads: more than half of them.
    return 2 * LeadsUnderMuscleNoise() > wa.layout.LeadCount;
}

int16_t SwingOfMostLeads() {
    const WorkArea& wa = WA();
    std::vector<int16_t> levels;
    for (int i = 1; i <= wa.layout.LeadCount; ++i) levels.push_back(wa.noise.NoiseLevel[wa.layout.LeadOrder[i]]);
    if (levels.empty()) return 0;
    // More than half the leads reach the level ranked n / 2 from the top.
    std::sort(levels.begin(), levels.end(), std::greater<int16_t>());
    return levels[levels.size() / 2];
}

int LeadsUnderMuscleNoise() {
    const WorkArea& wa = WA();
    int noisy = 0;
    for (int i = 1; i <= wa.layout.LeadCount; ++i)
        if (wa.noise.NoiseLevel[wa.layout.LeadOrder[i]] >= kNoisyLeadLevel) ++noisy;
    return noisy;
}

}  // namespace ecg
