// How the beats of the record repeat their intervals, judged on the beats'
// own times rather than on one fiducial of them.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/beatpass/regular_chain.h"

namespace ecg {

enum class BeatRepetition {
    kUneven,        // the intervals follow no one or two values: the beats are irregular
    kTwoIntervals,  // two values, each at least twice: a bigeminy's pairs, or beats missed at regular places;
                    // or successive pairs of one sum, the first no longer than the second
    kOneInterval,   // one value: a strictly regular rhythm
};

// The repetition that holds in every lead group: in each, the best of its
// recorded leads' main-peak intervals.  A group of fewer than five
// intervals, or whose every lead misses a peak, shows none.
BeatRepetition JudgeBeatRepetition();

// The same, each group's first and last intervals left out where they are
// short of 0.88 of the group's mean RR: a detection at the record's start
// before the first complex, or at its end after the last one (a tall
// flutter wave standing alone in the stretch there, with no complex beyond
// it to set it in the rhythm), that the first-beat tests kept.
BeatRepetition JudgeBeatRepetitionPastShortEdgeIntervals();

// Irregularity shown on the beats themselves: every lead group gives at
// least one lead's series of five intervals or more, and the repetition
// judged on them is uneven.  A group without such a series shows nothing,
// and so the beats are not shown uneven.
bool UnevenBeatsShown();

// Beats in groups closed by pauses, the groups alike: in every lead group
// one recorded lead's main peaks give five intervals or more that repeat
// one group of 2 to 6 intervals (each interval within a class width of the
// one a group later, two groups at least), closed by a pause longer than
// 1.3 times the shortest interval and shorter than twice it, two pauses at
// least, none shorter than 0.4 s; or so once the detections that stand no
// group's span from another (a noise peak detected between two beats), one
// in four at most, are left out, or once each interval shorter than half
// the median is joined to the next (a wave in each pause detected).  Atria that keep their rate while the AV node drops a beat
// at the end of each group beat so (the pause shorter than two P-P
// intervals); a fibrillation's intervals repeat no group.
bool BeatsRepeatGroupsClosedByPauses();

// Beats in groups closed by pauses (as BeatsRepeatGroupsClosedByPauses)
// whose shape is that of AV conduction lengthening by ever less until a P
// wave is dropped: averaged over the groups, the conducted intervals after
// each pause shorten or keep their length, none lengthening by more than
// half a class width and the last no longer than the first, and the pause
// is shorter than 1.9 times their mean.  A block that drops a P wave at one
// PQ keeps its conducted intervals equal and leaves a pause of two of
// them.
bool BeatsRepeatWenckebachGroups();

// A regular rhythm among extra detections: in every lead group a chain of
// the group's detections, from the record's first interval to its last,
// steps at one interval from beat to beat (within a tenth of it), holds
// half the detections or more and at least five intervals, and leaves
// detections out between its beats.  Peaks of noise detected between the
// beats of a regular rhythm split its intervals at random; a fibrillation's
// own intervals do not step at one interval when some are left out.
bool RegularBeatsAmongExtraDetections();

// A regular rhythm of wide complexes with single early beats of another
// form among them (the captures and fusions of a ventricular tachycardia):
// in every lead group the mean RR is 115 samples or less (130 per minute
// or faster), the median fused QRS width 0.12 s or more, and one recorded
// lead's main peaks, from five intervals on, show early beats, each ending
// an interval shorter than the median interval less half a class width and
// neither of its neighbours early, at most one interval in five, each of
// a complex of another form than the group's others (its lead vector's
// cosine with their median below 0.7, or the median of its leads' own
// widths below four fifths of the others' median, or, measured in eight
// leads or more, their lower quartile so (a capture starting on the T wave
// before it), or its fused width so while those widths stand below the
// others' median (the fused end of a wide complex stops early in some
// cycles): a capture among complexes of a left bundle-branch form points as they do,
// but is narrow, and where its P wave runs into it the leads facing the
// atria move its fused onset onto that wave), or a fusion early
// by less than a tenth of the median interval beside one such beat at
// least, and one early beat at least narrower than the others (a capture
// conducted over the bundle branches; the extrasystoles of a sinus rhythm
// with a bundle-branch block are of another form but no narrower), while
// the intervals that neither end nor start at an early beat, five or more,
// repeat one value.  A beat of another form right after an
// early one (a fusion after a capture, at its time) is left out with its
// intervals as the early ones are.  A fibrillation's intervals repeat none
// however its beats are thinned, and its early beats show the complex of
// the others.  An early detection that ends the record's last interval is
// no capture (it still stands early beside the beat before it): no beat
// after it shows the tachycardia keeping its own time (a tall flutter wave
// standing alone after the last complex of a flutter conducted 2:1 is
// detected so).
bool RegularWideRhythmWithCaptures();

// A strictly regular rhythm on the complexes themselves: in every lead
// group one recorded lead's main peaks, each complex counted once (a peak
// within a quarter of the mean RR after the one before it, or at or before
// it, is that complex's again, found for the next beat on a wave without a
// baseline), give five intervals or more that repeat one value, an interval
// of one and a half to two and a half times the median counted as two
// halves (a complex whose own peak no beat found), at most one in four of
// those.  A fibrillation's intervals repeat none however its peaks are
// merged.
bool OneIntervalOnDistinctPeaks();

// The rate of such a rhythm, per minute: of the mean of the one-step
// intervals between the distinct main peaks of the lead that shows it
// first in each group, over all groups; 0 where the rhythm shows none (see
// OneIntervalOnDistinctPeaks).
int16_t DistinctPeakRate();

// A strictly regular rhythm of complexes that turn their axis from beat to
// beat (a polymorphic ventricular tachycardia): in every lead group the
// intervals between neighbouring beats at the best alignment of their
// waves (one median interval about each beat's main peak over the group's
// leads, moved by up to half of it; the peaks those of the group's first
// lead with the fewest neighbouring beats, their onsets half an interval
// apart or more, whose peaks stand within a quarter of it: on a
// ventricular flutter's wave a lead's peak of one beat in two may stand
// on the next complex), each complex counted once and an
// interval of one and a half to two and a half steps (over a complex no
// beat was found on) counted as two, of two and a half to three and a
// half as three, of three and a half to four and a half as four (it is
// read on beats under the fast-wide mark alone), where its parts fall in
// the class or it lies within a third of a step of its whole number of
// steps (the waves about the missed complexes turned) while the
// one-step intervals keep the class, left out where not (at most one
// interval in three), give five steps or more, three in four of them in
// the class of the median step (or, where that fails, of the median
// one-step interval, five or more of them, three in four within half a
// class width of it: where the detection misses one complex in four, the
// spans' parts, aligned late, move the median step off the one-step
// intervals); where the median interval lies more than a class width above
// the lower quartile of the intervals (the detection finding about one
// complex in two, the median stands between one step and two), the spans
// counted off that quartile, at the step of the median one-step interval
// between waves that match as one complex, where nine in ten of the
// intervals between such waves, half the intervals or more, lie within a
// class width of a whole number of steps.  Each
// lead's own peak moves within the complex from lobe to lobe as its axis
// turns, while the whole wave keeps its time; a fibrillation's waves keep
// no one interval.
bool OneIntervalOnAlignedWaves();

// The interval of such a rhythm, samples at 250 per second: the mean of the
// steps in the class of the median step over all lead groups (a span
// counted off its whole number of steps measures none); 0 where the
// rhythm shows none (see OneIntervalOnAlignedWaves).
int32_t AlignedWaveInterval();

// The interval whose rate such a rhythm reads, samples at 250 per second:
// the mean of the one-step intervals in that class, the waves of
// neighbouring beats (a span's waves turned from one another align some
// samples late); AlignedWaveInterval where none is; 0 where that is 0.
int32_t AlignedWaveRateInterval();

// The same interval of one lead group, read on its beats alone (0 where
// the group shows none), no interval spanning more than three complexes:
// the evidence of the fast-wide mark on the waves.
int32_t GroupAlignedWaveInterval(int16_t group);

// The intervals between the lead's main peaks of the group's beats, in
// their order; none where a beat has no peak in the lead.  A complex
// detected twice (the second detection's peak at or before the first's)
// gives an interval of 0 or less.
std::vector<int> LeadPeakIntervals(int g, int16_t lead);

// Whether a series of intervals, five or more, repeats one value: its
// intervals fall into one class (see BeatRepetition::kOneInterval).
bool RepeatsOneInterval(const std::vector<int>& rr);

}  // namespace ecg
