// Supraventricular cycles under muscle noise over the complexes.
//
// The peaks of skeletal-muscle noise between the beats are detected as
// early complexes.  The RR tests take such a peak, or the beat after it, for
// a supraventricular extrasystole; a peak measured wide, the noise
// excursions before it read as an atrial wave on the preceding T wave or as
// a P wave of its own, for one conducted with aberration.  The noise also
// moves the fused onset of a beat by some tens of milliseconds, so that a
// beat of the rhythm comes early on the group's intervals.  The beats keep
// their time and their complex all the same: in most leads their main peaks
// step at one interval, and their lead vectors show the dominant complex.
// A noise peak shows no complex of the heart's (it is small beside the
// dominant one, or of another direction) and stands within one step of the
// beats.  A supraventricular extrasystole is conducted as the beats are and
// shows their complex (widened where aberrant, its lead vector nearly the
// same); it comes early on the main peaks too, and, the sinus node reset,
// the beat after it comes later than one step after the beat before it.
//
// Under the noise, for each lead group with a dominant complex:
//   1. the beats: the cycles, whatever their status, whose lead vector
//      shows the dominant complex (a cosine of 0.7 or more with it, at
//      least half its size);
//   2. the step: the interval between the main peaks of successive beats,
//      at three quarters of their sorted series (premature beats give
//      shorter ones);
//   3. a supraventricular cycle (status 1, or 5 conducted with aberration)
//      that is no beat but stands one step after the beat before it and one
//      step before the beat after it (within a tenth) is the beat due
//      there, its complex deformed by the noise: normal, and a beat for the
//      steps below;
//   4. a supraventricular cycle that is no beat and stands between two
//      beats one step apart (within a fifth of it) is a noise peak: it
//      goes aside (status 3); so does one at the edge of the record within
//      one step of its only beat;
//   5. a supraventricular cycle that is a beat and whose main peaks come at
//      nine tenths of the step or later after the beat before it (the
//      first beat: one step, within a tenth, before the beat after it) is
//      a beat of the rhythm: normal; not where the cycle just before it is
//      no beat but a complex of another form as large as the dominant one
//      (an interpolated ventricular extrasystole, which these tests leave
//      as the sequence read it).
// The mark of supraventricular cycles then goes where none is left (the
// census of the sequence counts the aberrant ones).
//
// Under heavier noise the peaks between the beats are taken for ventricular
// extrasystoles as well (measured wide, or left without a lead vector),
// singly, in pairs and interpolated, and a beat of the rhythm whose complex
// the noise deformed likewise.  Steps 1 to 4 settle such cycles as they
// settle the supraventricular ones, but for a complex nearly as large as
// the dominant one or larger between two beats one step apart: an
// interpolated ventricular extrasystole stands there too.  Intervals are
// samples at 250 per second.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/ectopy/ectopy.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"

namespace ecg {

using namespace rhythm;

namespace {

// A cycle shows the dominant complex where the cosine of its lead vector
// with the dominant one is this or more (as the fast-wide mark's), and it
// is at least half its size.
constexpr double kSameComplexCosine = 0.7;
// The fewest intervals between successive beats that give a step.
constexpr std::size_t kFewestStepIntervals = 3;
// The step: the interval at three quarters of the sorted series.
constexpr std::size_t kStepQuantileNum = 3;
constexpr std::size_t kStepQuantileDen = 4;
// Two beats stand one step apart where their interval is within a fifth of
// the step: the noise moves a main peak by a sample or two, the onset of
// the beat after a noise peak by more.
constexpr int32_t kStepToleranceDivisor = 5;
// A beat at nine tenths of the step or later after the beat before it is
// on time (compared as 10 * interval >= 9 * step).
constexpr int32_t kOnTimeTenths = 9;
// The first beat of the record is on time where the beat after it follows
// within a tenth of the step.
constexpr int32_t kFirstBeatToleranceDivisor = 10;
// A cycle of a deformed complex stands where a beat is due where the beats
// before and after it stand one step away, within a tenth of the step (an
// extrasystole comes a fifth of the step early or more).
constexpr int32_t kDueBeatToleranceDivisor = 10;
// A complex of another form as large as the dominant one or larger (this
// share of its size) is an extrasystole's, not a noise peak's.
constexpr double kLargeComplexShare = 1.0;
// A beat's complex is at least half the dominant one's size.
constexpr double kHalfSize = 0.5;
// An interpolated ventricular extrasystole's complex under the noise is this
// share of the dominant one's size or more; the noise peaks between the
// beats measure 0.5 to 0.8 of it.
constexpr double kInterpolatedShare = 0.9;

uint8_t& Status(int g, int c) { return WA().cycles.CycleStatus[g][c]; }

bool Supraventricular(uint8_t s) { return s == kSupraventricular || s == kAberrant; }

// The lead vector shows the dominant complex: a cosine of
// kSameComplexCosine or more, and at least half its size.  A cycle without
// a lead vector shows none.
bool ShowsDominantComplex(const std::vector<double>& v, const std::vector<double>& dominant) {
    if (v.empty()) return false;
    const ComplexComparison x = CompareComplexes(v, dominant);
    return x.Like(kSameComplexCosine) && x.Reaches(kHalfSize);
}

// The interval from the main peaks of cycle a to those of cycle b: the
// median over the group's leads in which both cycles have a main peak, b's
// after a's; 0 where fewer than half the leads do.
int32_t PeakInterval(int16_t g, int16_t a, int16_t b) {
    const WorkArea& wa = WA();
    std::vector<int32_t> intervals;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const auto& peaks = wa.lead_complexes.LeadMainPeak[LeadOfSlot(g, k)];
        if (peaks[a] > 0 && peaks[b] > peaks[a]) intervals.push_back(peaks[b] - peaks[a]);
    }
    if (intervals.empty() || 2 * static_cast<int>(intervals.size()) < wa.layout.ChannelsPerGroup) return 0;
    const auto mid = intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2);
    std::nth_element(intervals.begin(), mid, intervals.end());
    return *mid;
}

// The step of the beats (see the steps above); 0 where too few successive
// beats give an interval.
int32_t BeatStep(int16_t g, const std::vector<int16_t>& beats) {
    std::vector<int32_t> intervals;
    for (std::size_t i = 1; i < beats.size(); ++i) {
        const int32_t interval = PeakInterval(g, beats[i - 1], beats[i]);
        if (interval > 0) intervals.push_back(interval);
    }
    if (intervals.size() < kFewestStepIntervals) return 0;
    std::sort(intervals.begin(), intervals.end());
    return intervals[intervals.size() * kStepQuantileNum / kStepQuantileDen];
}

// Whether an interval lies within 1/divisor of the step.
bool WithinStep(int32_t interval, int32_t step, int32_t divisor) {
    return interval > 0 && std::abs(interval - step) * divisor <= step;
}

// A complex that is no beat but as large as the dominant one or larger (its
// lead vector at kLargeComplexShare of the dominant one's size or more): a
// ventricular extrasystole, not a noise peak.
bool LargeOtherComplex(const std::vector<double>& v, const std::vector<double>& dominant) {
    if (v.empty() || v.size() != dominant.size()) return false;
    return CompareComplexes(v, dominant).Reaches(kLargeComplexShare);
}

// A cycle that is no beat is a noise peak where the beats before and after
// it stand one step apart; at the edge of the record, with a beat on one
// side only, where it stands within one step of that beat.
bool NoisePeak(int16_t g, int16_t c, int16_t previous, int16_t next, int32_t step) {
    if (previous > 0 && next > 0) return WithinStep(PeakInterval(g, previous, next), step, kStepToleranceDivisor);
    if (previous > 0) {
        const int32_t interval = PeakInterval(g, previous, c);
        return interval > 0 && interval < step;
    }
    if (next > 0) {
        const int32_t interval = PeakInterval(g, c, next);
        return interval > 0 && interval < step;
    }
    return false;
}

// A beat is on time where its main peaks come at nine tenths of the step
// or later after the beat before it; the first beat of the record, where
// the beat after it follows one step later (within a tenth of it: an
// extrasystole is followed by a longer interval).
bool OnTime(int16_t g, int16_t c, int16_t previous, int16_t next, int32_t step) {
    if (previous > 0) {
        const int32_t interval = PeakInterval(g, previous, c);
        return interval > 0 && 10 * interval >= kOnTimeTenths * step;
    }
    return next > 0 && WithinStep(PeakInterval(g, c, next), step, kFirstBeatToleranceDivisor);
}

// The nearest beats before and after cycle c (0: none).
void NeighbourBeats(const std::vector<int16_t>& beats, int16_t c, int16_t& previous, int16_t& next) {
    const auto before = std::lower_bound(beats.begin(), beats.end(), c);
    const auto after = std::upper_bound(beats.begin(), beats.end(), c);
    previous = before == beats.begin() ? 0 : *(before - 1);
    next = after == beats.end() ? 0 : *after;
}

// A cycle that is no beat stands where a beat is due: one step after the
// beat before it and one step before the beat after it, within a tenth.
bool DueBeat(int16_t g, int16_t c, int16_t previous, int16_t next, int32_t step) {
    return previous > 0 && next > 0 && WithinStep(PeakInterval(g, previous, c), step, kDueBeatToleranceDivisor) &&
           WithinStep(PeakInterval(g, c, next), step, kDueBeatToleranceDivisor);
}

// The cycles of group g that show the dominant complex, in their order, each
// marked in `beat` (by cycle), and the step of their main peaks (BeatStep).
int32_t DominantBeats(int16_t g, const std::vector<double>& dominant, std::vector<int16_t>& beats,
                      std::vector<bool>& beat) {
    const int16_t n = WA().cycles.CycleCount[g];
    beat.assign(static_cast<std::size_t>(n) + 1, false);
    for (int16_t c = 1; c <= n; ++c)
        if (ShowsDominantComplex(BeatLeadVector(g, c), dominant)) {
            beats.push_back(c);
            beat[static_cast<std::size_t>(c)] = true;
        }
    return BeatStep(g, beats);
}

// Steps 1 to 5 in the group.
void SettleGroup(int16_t g) {
    const std::vector<double> dominant = DominantLeadVector(g);
    if (dominant.empty()) return;
    const int16_t n = WA().cycles.CycleCount[g];
    std::vector<int16_t> beats;
    std::vector<bool> beat;
    const int32_t step = DominantBeats(g, dominant, beats, beat);
    if (step <= 0) return;
    int16_t previous = 0, next = 0;
    for (int16_t c = 1; c <= n; ++c) {
        if (!Supraventricular(Status(g, c)) || beat[static_cast<std::size_t>(c)]) continue;
        NeighbourBeats(beats, c, previous, next);
        if (!DueBeat(g, c, previous, next, step)) continue;
        Status(g, c) = kNormal;
        beat[static_cast<std::size_t>(c)] = true;
        beats.insert(std::lower_bound(beats.begin(), beats.end(), c), c);
    }
    for (int16_t c = 1; c <= n; ++c) {
        if (!Supraventricular(Status(g, c))) continue;
        NeighbourBeats(beats, c, previous, next);
        if (!beat[static_cast<std::size_t>(c)]) {
            if (NoisePeak(g, c, previous, next, step)) Status(g, c) = kExcluded;
        } else if (OnTime(g, c, previous, next, step) &&
                   !(c > 1 && !beat[static_cast<std::size_t>(c - 1)] &&
                     LargeOtherComplex(BeatLeadVector(g, ToInt16(c - 1)), dominant))) {
            Status(g, c) = kNormal;
        }
    }
}

// A cycle of ventricular kind: the status of a ventricular extrasystole or
// of one of its form classes, before the episodes are sought.
bool VentricularKind(uint8_t s) {
    return s == kVentricular || s == kEpisodeClass7 || s == kEpisodeClass8 || s == kEpisodeClass9 ||
           s == kVentricularKind || s == kFurtherClass;
}

// Steps 1 to 4 for the cycles of ventricular kind that show no dominant
// complex (those that do were turned back to normal already).  A cycle
// where a beat is due is that beat, deformed by the noise: normal.  A cycle
// standing between two beats one step apart (or at the edge of the record
// within one step of its only beat) is a noise peak and goes aside, but for
// a complex of another form nearly as large as the dominant one or larger
// (kInterpolatedShare of its size): an interpolated ventricular
// extrasystole stands there too.  A cycle without a lead vector shows no
// such complex.  A ventricular extrasystole that is not interpolated is
// followed by a pause: the beats on its two sides stand two steps apart,
// and the beat due in that pause is not conducted; a cycle there, right
// after an extrasystole's complex, is no beat of the rhythm and keeps the
// kind the sequence gave it.
void SettleVentricularCyclesOfGroup(int16_t g) {
    const std::vector<double> dominant = DominantLeadVector(g);
    if (dominant.empty()) return;
    const int16_t n = WA().cycles.CycleCount[g];
    std::vector<int16_t> beats;
    std::vector<bool> beat;
    const int32_t step = DominantBeats(g, dominant, beats, beat);
    if (step <= 0) return;
    const auto extrasystole = [&](int16_t c) {
        if (c < 1 || beat[static_cast<std::size_t>(c)] || !VentricularKind(Status(g, c))) return false;
        const std::vector<double> v = BeatLeadVector(g, c);
        return !v.empty() && v.size() == dominant.size() && CompareComplexes(v, dominant).Reaches(kInterpolatedShare);
    };
    int16_t previous = 0, next = 0;
    for (int16_t c = 1; c <= n; ++c) {
        if (!VentricularKind(Status(g, c)) || beat[static_cast<std::size_t>(c)]) continue;
        NeighbourBeats(beats, c, previous, next);
        if (!DueBeat(g, c, previous, next, step) || extrasystole(static_cast<int16_t>(c - 1))) continue;
        Status(g, c) = kNormal;
        beat[static_cast<std::size_t>(c)] = true;
        beats.insert(std::lower_bound(beats.begin(), beats.end(), c), c);
    }
    for (int16_t c = 1; c <= n; ++c) {
        if (!VentricularKind(Status(g, c)) || beat[static_cast<std::size_t>(c)] || extrasystole(c)) continue;
        NeighbourBeats(beats, c, previous, next);
        if (NoisePeak(g, c, previous, next, step)) Status(g, c) = kExcluded;
    }
}

bool AnyStatus(uint8_t s) {
    const WorkArea& wa = WA();
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
            if (wa.cycles.CycleStatus[g][c] == s) return true;
    return false;
}

}  // namespace

void SetAsideNoisePeaksAmongSupraventricularCycles() {
    if (!MuscleNoiseOverComplexes()) return;
    WorkArea& wa = WA();
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) SettleGroup(g);
    if (!AnyStatus(kSupraventricular)) wa.final_stage.AtrialEctopyCode = 0;
}

void SetAsideNoisePeaksAmongVentricularCyclesBetweenBeats() {
    if (!MuscleNoiseOverComplexes()) return;
    for (int16_t g = 1; g <= WA().layout.GroupCount; ++g) SettleVentricularCyclesOfGroup(g);
}

}  // namespace ecg
