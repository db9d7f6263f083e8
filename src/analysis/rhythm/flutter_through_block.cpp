// Flutter conducted 2:1 through a bundle-branch block.
//
// A flutter conducted 2:1 at 120 to 175 per minute through a wide complex
// leaves one flutter wave between the complexes: the other runs through
// the complex and its ST segment, so the atrial-wave search, which blanks
// the complexes, finds one wave a beat, as it would a P wave, and the
// stretch before each QRS has no twin half an RR earlier outside the
// complex before (flutter_wave_repeat.cpp reads only narrow rhythms so).
// What tells the flutter wave from a P wave, a retrograde P wave or the
// T wave running into the next complex is its shape: the waves of typical
// flutter are a negative sawtooth in II, III and aVF, a slow fall through
// the flutter cycle and a fast rise at its end, while a P wave and a
// T wave rise and fall at slopes of one order.  The stretch between the
// complexes, averaged over the regular beats, is searched in the three
// inferior leads for its steepest rise and its steepest fall over 12 ms:
// a rise of at least 0.1 mV, steeper than any fall there by half again in
// each lead and twice in II, where the flutter waves are largest, is a
// flutter wave's fast limb.  Where the complex ends late, its fused end
// may take in the fast limb itself (the limb's rise merges with the end of
// the complex), and the stretch shows only the slow fall; and the fall of
// a T wave before the limb is no part of the sawtooth.  So the stretch is
// searched again from 48 ms inside the complex before: its steepest rise,
// steeper than any fall after it by the same ratios, that brings the wave
// near its top (it climbs on after the limb by no more than the limb's
// 12 ms rise) and whose slow fall takes back at least half the swing from
// the lowest point before the rise to the highest after it by the next
// complex, as the sawtooth returns to its trough.  The terminal S wave's
// return of a complex, wide or conducted, rises on into an upright T wave
// (and a P wave on it) and ends the cycle well above the S wave.  The
// stretch between the complexes read at first must also fall back over
// the wave's slow limb: a stretch that only rises is the upstroke of a T
// wave.  The rhythm is strictly regular past the record's first and last
// intervals where they are short: in the stretch before the first complex
// or after the last, one RR or longer, a flutter wave of 0.4 mV stands
// alone, and the beats may take it for a complex.  Tall flutter waves
// conducted 2:1 through a narrow complex run on from its edges in the leads
// that show them best, so that the span fused over the leads grows as wide
// as a wide complex's and the atrial-wave search, blanking each lead's own
// swollen complex, again finds one wave a beat there; the leads measure
// their own complexes narrower than that span by far, and the shorter
// stretch left between the spans is searched the same way.
//
// Tall flutter waves conducted 3:1 (the ventricles at 84 to 116 per
// minute) run into the complexes in the leads that show them best: a wave's
// fast limb fused onto the upstroke or the end of the complex widens those
// leads' own complexes, and blanking them leaves the atrial-wave search too
// little of the waves to find them (or a wave before the QRS is taken for a
// P wave).  The two waves between the complexes show the same sawtooth, a
// slow fall and a fast rise in II, III and aVF, over the averaged stretch
// between the complexes, whatever their width; where the beats are strictly
// regular at a third of a flutter rate the rhythm reads regular flutter
// 3:1, its rate three times the heart rate where the search measured none
// near that.
#include <algorithm>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/rhythm/beat_repetition.h"
#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/waves/flutter_sawtooth.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace tpar::rhythm_flag;

namespace {

inline constexpr int16_t kLeadII = 2;
inline constexpr int16_t kLeadIII = 3;
inline constexpr int16_t kLeadAvf = 6;
// The share of the mean RR below which an interval is a part of one split
// by a detection between two complexes.
inline constexpr double kShortIntervalShare = 0.88;
// The placed complexes' intervals, at least kFewestRegularIntervals, stand
// within kMostSpread of their median, all but one in kIntervalsPerOddOne at
// most (an interval joined from parts, or one off the median so).
inline constexpr int kFewestRegularIntervals = 5;
inline constexpr double kMostSpread = 0.06;
inline constexpr int kIntervalsPerOddOne = 5;
// The leads whose averaged stretch before the QRS must repeat half an RR
// earlier where the complexes are narrow under noise.
inline constexpr int kLeastRepeatingLeads = 2;

// Whether the complexes, each placed on its own form in II, III or aVF,
// repeat one interval.  Under muscle noise the main peaks of wide
// complexes move by some samples from beat to beat, so that a strictly
// regular rhythm's peak intervals spread over two classes; the placed
// complexes keep their time.  The first and last intervals are left out
// (a detection at the record's edge, or a complex cut by it), and a noise
// peak detected between two complexes splits one interval into parts
// shorter than kShortIntervalShare of the mean RR: those are joined into
// the interval they split.  An irregular rhythm's complexes, placed so,
// stay irregular: most of its intervals stand off their median.  Where
// `joins_are_odd`, an interval joined from parts counts as an odd one too;
// tall flutter waves conducted 3:1 may be detected between many complexes
// (two waves in each stretch), and the parts, joined, then repeat the
// complexes' interval as a whole interval does: there only the joined
// intervals off the median count.  With `none_odd` no odd interval may
// stand at all.
bool PlacedComplexesRepeatOneInterval(bool joins_are_odd, bool none_odd = false) {
    const int32_t rr = WA().cycles.MeanRrInterval;
    const double short_interval = kShortIntervalShare * rr;
    for (const int16_t lead : {kLeadII, kLeadIII, kLeadAvf}) {
        std::vector<int> intervals = IntervalsOfComplexesPlacedInLead(lead);
        if (intervals.size() < 2) continue;
        intervals.pop_back();
        intervals.erase(intervals.begin());
        std::vector<int> joined;
        int part = 0, joins = 0;
        for (const int v : intervals) {
            if (part > 0) ++joins;
            part += v;
            if (part >= short_interval) joined.push_back(part), part = 0;
        }
        if (static_cast<int>(joined.size()) < kFewestRegularIntervals) continue;
        std::vector<int> sorted = joined;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        const auto apart = std::count_if(joined.begin(), joined.end(), [median](int v) {
            return v < (1.0 - kMostSpread) * median || v > (1.0 + kMostSpread) * median;
        });
        const long odd = apart + (joins_are_odd ? joins : 0);
        if (none_odd ? odd == 0 : kIntervalsPerOddOne * odd <= static_cast<long>(joined.size())) return true;
    }
    return false;
}

}  // namespace

bool ComplexesPlacedOnTheirFormKeepOneInterval() { return PlacedComplexesRepeatOneInterval(true, true); }

namespace {

// How the complexes placed on their own form may stand for the beats'
// repetition: not at all, with the joined intervals counted odd, or with
// only the joined intervals off the median counted odd.
enum class PlacedComplexes { kUnused, kJoinsOdd, kJoinsKept };

// Regular flutter read off the sawtooth between the complexes: where no
// fibrillation or flutter is set, `sawtooth` holds and the beats repeat one
// interval past short edge intervals, or the complexes placed on their own
// form do as `placed` allows (no regular wide rhythm with captures), the
// flutter flag is set and the atrial readings it replaces are cleared.
// True where it was set.
bool FlagFlutterOffSawtooth(bool (*sawtooth)(), PlacedComplexes placed) {
    auto& flags = WA().final_stage.RhythmFlags;
    if (flags[kFibrillation] > 0 || flags[kFlutterRegular] > 0 || flags[kFlutterIrregular] > 0) return false;
    if (!sawtooth()) return false;
    // A beat early on one lead's main peaks may be a tall flutter wave
    // that peak moved onto: where the complexes placed on their own form
    // repeat one interval without an odd one, no capture stands among them.
    if ((JudgeBeatRepetitionPastShortEdgeIntervals() != BeatRepetition::kOneInterval &&
         !(placed != PlacedComplexes::kUnused &&
           PlacedComplexesRepeatOneInterval(placed == PlacedComplexes::kJoinsOdd))) ||
        (RegularWideRhythmWithCaptures() && !ComplexesPlacedOnTheirFormKeepOneInterval()))
        return false;
    flags[kFlutterRegular] = 1;
    flags[kPossibleFlutter] = 0;
    flags[kAtrialTachycardia] = 0;
    flags[kWanderingPacemaker] = 0;
    return true;
}

// An interval shorter than this share of the group's mean RR ends at a
// detection between two complexes; at most kMostTailDetections such
// detections stand after the record's last complex, and the groups hold at
// least kFewestCycles cycles.
inline constexpr double kShortIntervalShareAtEnd = 0.88;
inline constexpr int16_t kMostTailDetections = 2;
inline constexpr int16_t kFewestCycles = 6;

// The cycles of group `g` after its last complex: the detections at the
// record's end that each end an interval short of the mean RR (or were left
// without an onset), at most kMostTailDetections; 0 where the beats before
// them, the first interval left out where short, repeat no one interval.
int16_t DetectionsAfterTheLastComplex(int16_t g) {
    const WorkArea& wa = WA();
    const int16_t n = wa.cycles.CycleCount[g];
    const int32_t mean = wa.beatpass.GroupMeanRrInterval[g];
    if (n < kFewestCycles || mean <= 0) return 0;
    const auto short_into = [&](int16_t c) {
        return wa.beatpass.CycleRrIntervals[g][c - 1] < kShortIntervalShareAtEnd * mean ||
               wa.beatpass.FusedQrsOnset[g][c] <= 0;
    };
    int16_t last = n;
    while (n - last < kMostTailDetections && last > kFewestCycles && short_into(last)) --last;
    if (last == n) return 0;
    // The beats before the tail on one lead's main peaks, as the beats'
    // repetition is judged.
    const int32_t channels = wa.layout.ChannelsPerGroup;
    for (int32_t i = 1; i <= channels; ++i) {
        const auto& peaks = wa.lead_complexes.LeadMainPeak[wa.layout.LeadOrder[(g - 1) * channels + i]];
        std::vector<int> rr;
        bool whole = true;
        for (int16_t c = 1; c < last && whole; ++c) {
            whole = peaks[c] > 0 && peaks[c + 1] > peaks[c];
            const int v = peaks[c + 1] - peaks[c];
            if (whole && !(c == 1 && v < kShortIntervalShareAtEnd * mean)) rr.push_back(v);
        }
        if (whole && RepeatsOneInterval(rr)) return static_cast<int16_t>(n - last);
    }
    return 0;
}

}  // namespace

void LeaveOutFlutterWavesAfterTheLastComplex() {
    WorkArea& wa = WA();
    if (wa.run.PacemakerMode != 0 || wa.layout.GroupCount < 1) return;
    CheckedArray<int16_t, 1, kMaxGroups> tail;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        tail[g] = DetectionsAfterTheLastComplex(g);
        if (tail[g] == 0) return;
    }
    if (wa.atrial.SawtoothBetweenWideComplexes == 0 && !ThreeToOneFlutterSawtoothBetweenComplexes()) return;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g)
        wa.cycles.CycleCount[g] = ToInt16(wa.cycles.CycleCount[g] - tail[g]);
}

namespace {

// The sawtooth of a flutter conducted 2:1 between wide complexes, the
// complexes wide over the noise.  Muscle noise over the complexes, or a
// tremor between the beats, holds the onset and end walks of single beats
// past a narrow complex at its excursions: the fused width is the noise's
// there, and between such spans the S wave's return into the ST segment
// rises fast and the T wave falls slowly in II, III and aVF, as the
// sawtooth's limbs do.  Where the complexes averaged over the recording are
// narrow, the flutter waves must also repeat: the stretch before the QRS,
// averaged over the regular beats, repeats its shape half an RR earlier in
// kLeastRepeatingLeads leads or more, as the evenly spaced waves of a
// narrow flutter conducted 2:1 do.  Before a sinus P wave half an RR
// earlier lies the ST segment or the T wave, of another shape.
bool TwoToOneFlutterSawtoothBetweenComplexesWideOverTheNoise() {
    if (!TwoToOneFlutterSawtoothBetweenWideComplexes()) return false;
    if (!(MuscleNoiseOverComplexes() || TremorBetweenBeats()) || AveragedComplexesWide()) return true;
    return LeadsWhoseAveragedStretchRepeatsHalfAnRrEarlier() >= kLeastRepeatingLeads;
}

}  // namespace

void ReadTwoToOneFlutterThroughBlock() {
    if (!FlagFlutterOffSawtooth(TwoToOneFlutterSawtoothBetweenComplexesWideOverTheNoise, PlacedComplexes::kJoinsOdd))
        return;
    // Two flutter waves to each RR interval.
    WorkArea& wa = WA();
    if (wa.atrial.AtrialRate == 0) wa.atrial.AtrialRate = ToInt16(2 * wa.beatresults.HeartRate);
}

void ReadThreeToOneFlutterFromSawtooth() {
    if (!FlagFlutterOffSawtooth(ThreeToOneFlutterSawtoothBetweenComplexes, PlacedComplexes::kJoinsKept)) return;
    // Three flutter waves to each RR interval, where the atrial-wave search
    // measured no rate near that (the waves it found off a few leads only,
    // the tall ones cut by the complexes they run into).
    WorkArea& wa = WA();
    const int32_t three = 3 * wa.beatresults.HeartRate;
    const int32_t rate = wa.atrial.AtrialRate;
    if (10 * rate <= 9 * three || 10 * rate >= 11 * three) wa.atrial.AtrialRate = ToInt16(three);
}

}  // namespace ecg
