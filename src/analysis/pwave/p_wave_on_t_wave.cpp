// The P wave of a regular wide-complex rhythm at 100 per minute or more (or
// of any at 100 to 180 per minute whose II shows no P wave: see
// FastRhythmWithoutPInII) that stands on the T wave before its QRS.  With a long PQ at such a rate each P
// wave falls on the T wave of the preceding complex: the T end found runs
// over it and no single cycle shows a P wave of its own, so the ECG is left
// without a PQ.  Averaged over the regular cycles, aligned on the QRS onset
// that follows, the stretch between one complex's end and the next onset
// holds two waves of their own lead vectors: the T wave of the complex
// before and the P wave of the complex after.  The T wave's lead vector is
// the principal direction of the stretch's earlier half (the ST-T next to
// the complex before); what is left once each instant is cleared of that
// vector is the part of the P wave the T wave does not share.  A P wave is
// taken where that residue rises to one narrow hump, P-shaped, upright in II
// and in I or aVF, its apex 0.06 s or more before the QRS onset (a PQ of
// 0.12 s or more, a P wave reaching its apex in half its width of some
// 0.12 s: at 130-150 per minute even an ordinary PQ puts the P wave on the
// T wave's down-slope) and kApexInside samples inside the
// stretch: a residue largest nearer the complex before is that complex's
// tail, and the hump is then sought short of it.  The P wave's height in
// each lead is fitted over the hump (its part along the T wave's lead
// vector included), and these heights decide the form.  Its onset
// gives the PQ of the ECG, and leads without a P wave of their own (no
// phase of 0.3 mm) take its height measured against the T wave under it as
// their P wave: the fitted height, or the residue at the apex where that
// is smaller (the T wave's limb the fit counts into the P wave is left
// out), and none where it reaches 0.5 mV (a wave of the complex before).
// On a T wave inverted in II, III and aVF an inferior lead's own P wave
// that is negative only, where the stretch's stands upright, is measured
// against the T wave's climb and gives way to the stretch's.
//
// A P wave right after the complex before draws that complex's end found
// out over it in some cycles, and the shortest stretch of the cycles then
// ends short of it.  Where the stretch shows no P wave it is taken again,
// each complex before ending no later than the group's median QRS width
// after its onset, then the width a quarter of its complexes stay within;
// a P wave found there stands clear of the stretch's ends on both sides
// (the tail of a complex that ends later rises to the stretch's earlier
// end, a flutter wave's sawtooth all the way from the QRS onset).
// Where a P wave starts right where a wide complex ends (at 150 per minute
// or slower), the fused end runs over it in every cycle, and the median and
// quartile widths end past its apex too: the stretch is then taken from the median, over the complexes,
// of the earliest of their leads' own ends (leads whose own P wave is small
// end where the complex ends), and its P wave too stands clear on both sides,
// its apex beyond the stretch already searched, or at an instant where
// that stretch judged no hump: a hump inside that was judged there (the T
// wave of a tachycardia whose R' ends late stands alone there, and the
// longer stretch, reaching into that R', reads the R''s lead vector for
// the T wave's).
//
// Where the residue's largest hump is a wave of the complex before (0.5 mV
// or more over the leads: the late R' of a right bundle-branch block
// running on past the end found) and no P wave, a P wave starting under
// that wave's tail is the hump left once that wave's lead vector is
// cleared too, between its apex and the QRS.
//
// At 130 per minute or more the T wave of a wide complex runs up to the P
// wave on its down-slope, and from 100 per minute the P wave of a long PQ
// stands on the summit of the wide complex's T wave: the residue's largest
// hump may be the T wave's, inverted in II, and the P wave is then sought
// as a hump of its own nearer the QRS, or another summit, clear on both
// sides.
//
// A ventricular tachycardia keeps its reading: its dissociated P waves fall
// at random before the complexes and average away, its retrograde P waves
// are inverted in II, and its T wave is cleared by its own lead vector.  Of
// wide complexes a hump standing on an upright T wave is no P wave where
// the stretch between it and the QRS dips below the baseline in II, III
// and aVF: the retrograde P wave stands nearer the QRS, and the hump is
// the T wave's departure from its own lead vector.  P waves of an atrial
// rhythm of its own at half the rate of the complexes stand before every
// other complex, and at nearly their rate drift slowly through the cycle:
// with the T wave's own departure from its lead vector they may leave one
// hump in the average over all the cycles, yet another in the average over
// the odd or the even cycles, or over either half of the recording.
// A P wave that leads the complexes stands alike in every part.  A hump
// where the stretch is inverted in II, III and aVF is taken only on a T
// wave inverted in those leads and upright in I, and only where II rises
// there to a summit of its own: a sinus P wave on an inferiorly inverted T
// wave.  A P wave the single cycles give at a short PQ where II climbs
// back from such a T wave's trough to the QRS without a hump of its own is
// that T wave's return, and the stretch is searched as where they give none.
//
// Steps: the gate (twelve leads in one or more groups, no PQ or one whose
// P wave II does not show upright (one it shows, of wide complexes, kept
// only where the cycles' PQs hold to it or the stretch shows a P wave too),
// or any under a light tremor between the
// beats of wide complexes or with their cycles' PQs spread over a range,
// or a PQ short of 0.12 s whose cycles' P onsets stand at the T ends (no
// PQ left where the stretch then shows no P wave and the cycles' PQs
// scatter),
// wide complexes at a mean RR of 150 samples or less or a mean RR of 83 to
// 150 without a P phase in II,
// most intervals regular in every group); of wide complexes at 130 per
// minute or more, a P wave rising under the end of the complex before (a
// summit of II and aVF past the fused ends, or of II at the very end of
// the stretch to the leads' earliest ends); the averaged stretch; the T wave's lead vector, taken again
// with the first residue's hump left out; the residue and its hump; the
// fitted P heights (short of a wave of the complex before, that wave's
// lead vector cleared too; of wide complexes the residue's nearer hump and
// other summits; short of wide complexes, its next largest peaks where the
// largest hump is none; under muscle noise over the complexes, where the
// cycles read a PQ, or over wide complexes whose cycles are placed on
// their complexes, heights above the noise the average keeps); of wide
// complexes the same P wave in every part of the cycles; the PQ and the
// lead P waves; where none is found, the same from the complexes' typical
// end, and for wide complexes from their leads' earliest ends.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/least_squares.h"
#include "analysis/measurement/measurement_operations.h"
#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/onsets_placed_on_complexes.h"
#include "analysis/pwave/onset_stretch.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {
namespace {

using namespace tpar;

constexpr int16_t kLeadI = 1, kLeadII = 2, kLeadIII = 3, kLeadAvf = 6;
constexpr int kFewestCycles = 5;           // regular cycles averaged
constexpr int kShortestStretch = 30;       // samples between a complex's end and the next onset
constexpr int kStretchMargin = 2;          // samples kept clear of the complex before
constexpr int kNearestPApex = 15;          // samples before the QRS onset: a PQ of 0.12 s or more
constexpr int kShortPq = 25;               // samples before the QRS onset: a PQ short of 0.10 s
constexpr int kApexInside = 8;             // samples the apex stays inside the stretch's earlier end
constexpr int kLeastSummitInside = 3;      // samples a summit near that end stands inside it
constexpr int16_t kShortestRrAt180 = 83;   // samples: the mean RR of a narrow-complex rhythm at 180 per minute
constexpr int16_t kShortestRrAt150 = 100;  // samples: the mean RR at 150 per minute
// Samples: the mean RR a lead group measures of wide complexes at 130 per
// minute where another group measures kLongestRrAt130.  Their RR is 115.4
// samples, and the onsets of wide complexes stand a sample or two early or
// late from beat to beat: one group may measure 116 (129 per minute) where
// the others measure 115.
constexpr int16_t kLongestMeasuredRrAt130 = 116;
constexpr int kStReach = 20;               // samples (80 ms) after the QRS end within which the ST level is read
constexpr int kHumpHalfWidth = 20;         // samples either side within which the hump falls to half
constexpr int kPeakShoulder = 3;           // samples either side of the largest hump that are its own
constexpr std::size_t kPeaksTried = 2;     // next largest peaks of the residue tried for the P wave
constexpr int kBumpReach = 6;              // samples either side of a P apex over which II's course is read
constexpr int kFitHalfWidth = 15;          // samples either side of the apex fitted for the P heights
constexpr int kLargestShift = 2;           // samples a lead group may move against the first (kStretchMargin)
constexpr int kShiftSteps = 4;             // steps of a group's move in a sample
constexpr double kLeastUpright = 3.0;      // signal units: 0.3 mm, an upright P wave
constexpr double kOnsetShare = 0.1;        // the onset where the residue falls to this share of the apex
constexpr double kUnitsPerMm = 10.0;       // 10-microvolt signal units in one millimetre
constexpr float kLeastPhaseMm = 0.3f;      // mm: the smallest P phase a lead's own P wave shows
constexpr double kTallestPMm = 5.0;        // mm: 0.5 mV, above the tallest P wave of right-atrial overload
constexpr int kCycleParts = 4;             // the odd and the even cycles, the earlier and the later half
constexpr int kQuarters = 4;               // quarters of the recording averaged apart
// The cycles of every third and of every fifth complex, each set from each
// of its complexes, averaged apart: P waves of an atrial rhythm at one or two
// thirds of the complexes' rate, or at one to four fifths of it, repeat over
// that many complexes, and every set of one place in that run holds them
// at one place before its QRS.
constexpr std::array<int, 2> kEveryNthCycle = {3, 5};
constexpr int kEveryNthParts = kEveryNthCycle[0] + kEveryNthCycle[1];  // the sets of kEveryNthCycle together
constexpr int kFewestPartCycles = 3;       // cycles of each group a part holds to be judged
constexpr double kPartSpread = 0.25;       // share of the whole average's P wave a part may differ by
// The leads' swing between the beats (NoiseLevel, 10-microvolt units)
// summed over the leads: a tremor where it reaches a unit for every
// kLeadsPerTremorUnit leads, one that holds the noise of a quarter's few
// cycles above a P wave's share where it passes a unit for every
// kLeadsPerStrongTremorUnit leads.
constexpr int kLeadsPerTremorUnit = 3;
constexpr int kLeadsPerStrongTremorUnit = 2;
constexpr int kOnsetAtTEnd = 6;            // samples a cycle's P onset may follow the T end before it
constexpr float kPreexcitedPq = 0.12f;     // s: a PQ shorter than this passes for a pre-excitation's
constexpr float kSteadyPqReach = 0.01f;    // s: a cycle's PQ this close to the ECG's stands at it
constexpr float kScatteredPqRange = 0.04f; // s: second smallest to second largest PQ of scattered P waves
constexpr int kFewestScatteredPqs = 4;     // cycles with a PQ the range is read over
constexpr int kFewestOwnPShare = 3;        // a group with a P onset in fewer than one in this many cycles
// Times the noise the averaged stretch keeps at a hump's apex that the P
// heights fitted there reach under muscle noise over the complexes.
constexpr double kPOverAveragedNoise = 1.5;
constexpr int kQuartersPerWidth = 4;       // a complex's width counted in quarters of the typical width
constexpr int kRunOnQuarters = 5;          // quarters of the typical width a fused end that ran on reaches
constexpr int kSameBeatReach = 6;          // samples apart the fused onsets of one beat stand in two lead groups

// Lead `lead`'s own P wave (a phase of kLeastPhaseMm or more, `p` mm)
// stands beside the P wave on the T wave.  Under a tremor between the beats
// a limb lead's is the single cycles' P wave, the noise's as often as the
// heart's, and the averaged stretch's gives the lead its P wave; a chest
// lead keeps its own, where the stretch's fit may take the terminal wave
// of a wide complex before.
bool KeepsOwnPWave(int lead, float p, bool tremor) {
    return p >= kLeastPhaseMm && !(tremor && lead <= kLeadAvf);
}

// The regular cycles `cycles` of a group of `n` cycles are enough to
// average: at least kFewestCycles, two in three of the group's intervals.
bool EnoughRegularCycles(const std::vector<int>& cycles, int n) {
    return static_cast<int>(cycles.size()) >= kFewestCycles && 3 * static_cast<int>(cycles.size()) >= 2 * (n - 1);
}

// The complex of cycle `c` of lead group `g` stands, within kSameBeatReach
// samples of its fused onset, at a complex of every other lead group, and
// the beat pass keeps each of those (status below kExcludedCycle).  A
// ventricular complex changes its form in every lead; a complex set apart
// in the few leads of one group alone, while the others record the same
// beat as one of the rhythm, was set apart for what those leads' fused end
// made of it.  Groups recorded one after another hold no beat at its
// instant, and the complex stays set apart.
bool KeptInOtherGroups(int g, int c) {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 2) return false;
    const int32_t at = wa.beatpass.FusedQrsOnset[g][c];
    for (int h = 1; h <= wa.layout.GroupCount; ++h) {
        if (h == g) continue;
        bool kept = false;
        for (int d = 1; d <= wa.cycles.CycleCount[h]; ++d) {
            const int32_t o = wa.beatpass.FusedQrsOnset[h][d];
            if (o > 0 && std::abs(SubInt32(o, at)) <= kSameBeatReach) {
                kept = wa.cycles.CycleStatus[h][d] < kExcludedCycle;
                break;
            }
        }
        if (!kept) return false;
    }
    return true;
}

// Cycle `c` of lead group `g`, set apart by the beat pass as a deviating
// complex (kStatusVentricular), is a beat of the rhythm whose fused end ran
// on: the complexes before and after it stand within `spread` of the mean
// RR on either side (an extrasystole comes early and a pause follows it),
// and its fused end is missing or stands kRunOnQuarters quarters or more of
// the typical width (`typical`, samples) after its onset.  The beat pass
// compares a complex's width: the wide QRS whose end runs on over the T wave
// and the P wave after it is found wider than the others, where a
// ventricular complex of the same width as the rest is set apart for its
// form, which the averaged stretch does not take.  A complex of the usual
// width joins too where the other lead groups keep the same beat
// (KeptInOtherGroups): in V3-V6 of a left bundle-branch block under a
// tremor the fused end is found at only some beats, and the beat pass sets
// apart those whose end it found, of the usual width, every other one at
// times, while the other groups keep every beat.
bool DeviatingComplexOnTime(int g, int c, int typical, int spread) {
    const WorkArea& wa = WA();
    if (wa.cycles.CycleStatus[g][c] != kStatusVentricular || c < 2 || c >= wa.cycles.CycleCount[g]) return false;
    const int mean_rr = wa.cycles.MeanRrInterval;
    const auto& onset = wa.beatpass.FusedQrsOnset[g];
    const auto& end = wa.beatpass.FusedQrsEnd[g];
    if (onset[c - 1] <= 0 || onset[c] <= 0 || onset[c + 1] <= 0) return false;
    if (end[c] > onset[c] && kQuartersPerWidth * SubInt32(end[c], onset[c]) < kRunOnQuarters * typical &&
        !KeptInOtherGroups(g, c))
        return false;
    return std::abs(SubInt32(onset[c], onset[c - 1]) - mean_rr) <= spread &&
           std::abs(SubInt32(onset[c + 1], onset[c]) - mean_rr) <= spread;
}

// Where the complexes are taken to end a typical width after their onset
// (`typical`, samples) and too few of lead group `g`'s cycles are regular,
// more join them (`cycles`, in their order):
//   - the cycles whose complex before has no fused end, where they keep the
//     rhythm's interval: in a group of leads that see a left bundle-branch
//     block's complex as one broad R, its T wave running into the next
//     complex, the fused end is found in only some beats, while the
//     complexes themselves keep their width;
//   - under a tremor between the beats (TremorBetweenWideBeats), the cycles
//     whose interval from onset to onset stays within a tenth of the mean
//     RR (a twentieth without it): the fused onset of a group of a few
//     leads walks to a noise excursion a few samples early or late, which
//     twelve leads fused together hold down, and the averaged stretch still
//     holds the P wave that stands before every cycle;
//   - under that tremor, cycles the beat pass set apart (excluded, not
//     ventricular) where they and the cycle before keep the interval so:
//     in V5 and V6 of a left bundle-branch block the detection's window
//     ends on the slope of the broad R, and the step mark this makes is
//     read at some beats and missed at others as the noise moves the
//     window's end.  Marked at fewer than three in four beats the marks
//     are not taken for the rhythm's own, and the beats both leads mark
//     are set apart: at 100 per minute the group of V3 to V6 kept 2 or 3
//     regular cycles of 16, no stretch was averaged, and without the P
//     wave on the T wave (a PQ of 0.30 s) the wide complexes read as the
//     wide-QRS tachycardia.  On time, such a beat still stands after the
//     P wave before it;
//   - where those are still too few, the cycles whose complexes the beat
//     pass set apart as deviating while they stand on time
//     (DeviatingComplexOnTime): a group of a few leads whose fused end
//     runs on over the T wave and the P wave after it in some beats of a
//     sinus tachycardia through a bundle-branch block (the limb leads of a
//     left block at 130-150 per minute) sees those complexes wider than
//     the others, and at a tremor a third of its cycles and more, every
//     other one at times, are set apart so.
void JoinCyclesOfTheRhythm(int g, int typical, std::vector<int>& cycles) {
    const WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[g];
    const int mean_rr = wa.cycles.MeanRrInterval;
    const bool tremor = TremorBetweenWideBeats();
    const int spread = tremor ? mean_rr / 10 : mean_rr / 20;
    const auto& onset = wa.beatpass.FusedQrsOnset[g];
    const auto& end = wa.beatpass.FusedQrsEnd[g];
    const auto of_the_rhythm = [&](int c, bool deviating_on_time) {
        const uint8_t status = wa.cycles.CycleStatus[g][c];
        return status < kExcludedCycle ||
               (deviating_on_time && ((tremor && status == kExcludedCycle) ||
                                      DeviatingComplexOnTime(g, c, typical, spread)));
    };
    std::vector<int> joined;
    for (const bool deviating_on_time : {false, true}) {
        if (deviating_on_time && EnoughRegularCycles(joined, n)) break;
        joined.clear();
        for (int c = 2; c <= n; ++c) {
            if (std::find(cycles.begin(), cycles.end(), c) != cycles.end()) {
                joined.push_back(c);
                continue;
            }
            if (onset[c] <= 0 || onset[c - 1] <= 0 || onset[c - 1] + typical >= onset[c]) continue;
            // A complex before with its fused end was left out for its
            // interval alone: it joins only under the tremor.  Where it or
            // the complex after was set apart as deviating, on time, it
            // joins without the tremor too (its end is taken no later than
            // the typical width after its onset): in I, II, III and aVR of a
            // right bundle-branch block at 150 per minute the fused end of
            // some complexes runs on over the T wave, and those complexes
            // and the ones after them are the cycles missing.
            const bool ended = end[c - 1] > onset[c - 1];
            if ((ended ? (tremor || deviating_on_time) && end[c - 1] < onset[c] : true) &&
                of_the_rhythm(c, deviating_on_time) &&
                of_the_rhythm(c - 1, deviating_on_time) &&
                std::abs(SubInt32(onset[c], onset[c - 1]) - mean_rr) <= spread)
                joined.push_back(c);
        }
    }
    cycles = std::move(joined);
}

// The width that one in `width_divisor` of the complexes of lead group `g`
// stay within (2: the median), from their fused onset to their fused end; 0
// where no complex has both.
int TypicalWidth(int g, int width_divisor) {
    const WorkArea& wa = WA();
    const auto& onset = wa.beatpass.FusedQrsOnset[g];
    const auto& end = wa.beatpass.FusedQrsEnd[g];
    std::vector<int> widths;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c)
        if (onset[c] > 0 && end[c] > onset[c]) widths.push_back(SubInt32(end[c], onset[c]));
    if (widths.empty()) return 0;
    const std::size_t rank = widths.size() / static_cast<std::size_t>(width_divisor);
    const auto typical = widths.begin() + static_cast<std::ptrdiff_t>(rank);
    std::nth_element(widths.begin(), typical, widths.end());
    return *typical;
}

// The typical width (TypicalWidth) the complexes of every lead group are
// taken to end within: the least over the groups that measure one.  The
// groups record one heart's complex, and a group whose leads carry a T wave
// running on from the complex's end (the limb leads alone of a left
// bundle-branch block at 150 per minute) measures it longer by a quarter
// and more than the chest leads do: the shortest stretch over the groups
// would end short of the P wave that stands on that T wave.
int TypicalWidthOfGroups(int width_divisor) {
    int least = 0;
    for (int g = 1; g <= WA().layout.GroupCount; ++g) {
        const int w = TypicalWidth(g, width_divisor);
        if (w > 0 && (least == 0 || w < least)) least = w;
    }
    return least;
}

// The regular cycles of lead group `g` and the stretch length they all
// hold, kept clear of the complex before: at least kFewestCycles, two in
// three of the group's intervals.
//
// With `width_divisor` above 0 a complex before is taken to end no later
// than a typical width of the complexes after its onset (TypicalWidthOfGroups).
// A P wave right after a complex's end draws the end found out over it in
// some cycles, and their shortest stretch then ends short of that P wave.
bool RegularCycles(int g, int width_divisor, std::vector<int>& cycles, int& stretch) {
    RegularCyclesOfGroup(g, kStretchMargin, cycles, stretch);
    const WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[g];
    const int typical =
        width_divisor > 0 && TypicalWidth(g, width_divisor) > 0 ? TypicalWidthOfGroups(width_divisor) : 0;
    if (typical > 0 && !cycles.empty()) {
        const auto& onset = wa.beatpass.FusedQrsOnset[g];
        const auto& end = wa.beatpass.FusedQrsEnd[g];
        if (!EnoughRegularCycles(cycles, n)) JoinCyclesOfTheRhythm(g, typical, cycles);
        for (std::size_t i = 0; i < cycles.size(); ++i) {
            const int c = cycles[i];
            const int32_t before =
                end[c - 1] > onset[c - 1] ? std::min(end[c - 1], onset[c - 1] + typical) : onset[c - 1] + typical;
            const int room = SubInt32(onset[c], before) - kStretchMargin;
            stretch = i == 0 ? room : std::min(stretch, room);
        }
    }
    return EnoughRegularCycles(cycles, n) && stretch >= kShortestStretch;
}

// The median, over the complexes of lead group `g`, of the earliest of
// their leads' own ends after the fused onset, samples from that onset; 0
// where no complex has one.
int EarliestLeadWidth(int g) {
    const WorkArea& wa = WA();
    const auto& onset = wa.beatpass.FusedQrsOnset[g];
    std::vector<int> widths;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        int32_t earliest = 0;
        for (int slot = 1; slot <= wa.layout.ChannelsPerGroup; ++slot) {
            const int32_t e = wa.lead_complexes.LeadQrsEnd[LeadOfSlot(g, slot)][c];
            if (e > onset[c] && (earliest == 0 || e < earliest)) earliest = e;
        }
        if (onset[c] > 0 && earliest > onset[c]) widths.push_back(SubInt32(earliest, onset[c]));
    }
    if (widths.empty()) return 0;
    const auto typical = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
    std::nth_element(widths.begin(), typical, widths.end());
    return *typical;
}

// The regular cycles of lead group `g` (as RegularCycles) and the stretch
// they all hold where each complex before is taken to end no later than the
// median, over the group's complexes, of the earliest of their leads' own
// ends after the fused onset (EarliestLeadWidth).  A P wave starting right
// where the wide complex before ends draws the fused end out over it in
// every cycle, and the median and lower-quartile fused widths then end past
// it too; the leads whose own P wave is small end at the complex's end.
// With `least_of_groups` each group takes the least of those widths over the
// groups: they record one heart's complex, and a group of leads that all
// carry a terminal wave (the S waves of a right bundle-branch block in aVL,
// aVF and V4-V6) ends its complexes later than one holding a lead without
// it.  Where too few cycles are regular, those whose complex before has no
// fused end join them (JoinCyclesOfTheRhythm), that complex taken to end
// the same width after its onset.
bool RegularCyclesToEarliestLeadEnd(int g, bool least_of_groups, std::vector<int>& cycles, int& stretch) {
    RegularCyclesOfGroup(g, kStretchMargin, cycles, stretch);
    const WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[g];
    const auto& onset = wa.beatpass.FusedQrsOnset[g];
    const auto& end = wa.beatpass.FusedQrsEnd[g];
    int typical = EarliestLeadWidth(g);
    if (typical == 0) return false;
    for (int h = 1; least_of_groups && h <= wa.layout.GroupCount; ++h) {
        const int w = EarliestLeadWidth(h);
        if (w > 0 && w < typical) typical = w;
    }
    if (!EnoughRegularCycles(cycles, n)) JoinCyclesOfTheRhythm(g, typical, cycles);
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const int c = cycles[i];
        const int32_t before =
            end[c - 1] > onset[c - 1] ? std::min(end[c - 1], onset[c - 1] + typical) : onset[c - 1] + typical;
        const int room = SubInt32(onset[c], before) - kStretchMargin;
        stretch = i == 0 ? room : std::min(stretch, room);
    }
    return EnoughRegularCycles(cycles, n) && stretch >= kShortestStretch;
}

// Any group's complexes end earlier, by their leads' earliest ends, than
// another's (EarliestLeadWidth).
bool GroupsEndApart() {
    const WorkArea& wa = WA();
    int least = 0, most = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int w = EarliestLeadWidth(g);
        if (w == 0) continue;
        least = least == 0 ? w : std::min(least, w);
        most = std::max(most, w);
    }
    return least < most;
}

using Stretch = OnsetStretch;

// The stretch (k 1..k_max) of the leads of groups 1..last, each group's
// moved `shift` samples earlier by linear interpolation in `wide` (as
// AveragedOnsetStretch gives it, `reach` samples beyond either end); the leads
// of later groups zero.
Stretch ShiftedStretch(const Stretch& wide, const std::vector<double>& shift, int last, int k_max, int reach) {
    const WorkArea& wa = WA();
    Stretch x(kStretchLeads + 1, std::vector<double>(static_cast<std::size_t>(k_max) + 1, 0.0));
    for (int g = 1; g <= last; ++g) {
        const double t0 = shift[static_cast<std::size_t>(g)] + reach;
        for (int slot = 1; slot <= wa.layout.ChannelsPerGroup; ++slot) {
            const int lead = LeadOfSlot(g, slot);
            for (int k = 1; k <= k_max; ++k) {
                const double t = k + t0;
                const std::size_t i = static_cast<std::size_t>(std::floor(t));
                const double f = t - std::floor(t);
                x[lead][k] = f > 0.0 ? (1.0 - f) * wide[lead][i] + f * wide[lead][i + 1] : wide[lead][i];
            }
        }
    }
    return x;
}

// The T wave's lead vector: the principal direction of the stretch's
// earlier half, less the samples within kFitHalfWidth of `left_out` where
// that is above 0.  Empty when the stretch is flat.
std::vector<double> TWaveVector(const Stretch& x, int k_max, int left_out) {
    return EarlierHalfDirection(x, k_max, left_out, kFitHalfWidth);
}

// The energy of the stretch's earlier half off the principal direction
// there: what one lead vector of the T wave leaves unexplained.
double EnergyOffTWaveVector(const Stretch& x, int k_max) {
    const std::vector<double> v = TWaveVector(x, k_max, 0);
    if (v.empty()) return 0.0;
    double e = 0.0;
    for (int k = k_max / 2; k <= k_max; ++k) {
        double d = 0.0;
        for (int lead = 1; lead <= kStretchLeads; ++lead) d += x[lead][k] * v[lead];
        for (int lead = 1; lead <= kStretchLeads; ++lead) {
            const double r = x[lead][k] - d * v[lead];
            e += r * r;
        }
    }
    return e;
}

// Each lead group is aligned on its own QRS onsets, which the leads of one
// group place a sample or two from those of another: a T wave of one lead
// vector over every lead leaves less off that vector the better the groups
// meet.  Each group after the first is moved, in quarter samples up to
// kLargestShift either way, to where the earlier half of the stretch over it
// and the groups before leaves least off its principal direction.
std::vector<double> GroupShifts(const Stretch& wide, int k_max) {
    const int groups = WA().layout.GroupCount;
    std::vector<double> shift(static_cast<std::size_t>(groups) + 1, 0.0);
    for (int g = 2; g <= groups; ++g) {
        double best = -1.0, best_shift = 0.0;
        for (int step = -kShiftSteps * kLargestShift; step <= kShiftSteps * kLargestShift; ++step) {
            shift[static_cast<std::size_t>(g)] = static_cast<double>(step) / kShiftSteps;
            const double e = EnergyOffTWaveVector(ShiftedStretch(wide, shift, g, k_max, kLargestShift), k_max);
            if (best < 0.0 || e < best) {
                best = e;
                best_shift = shift[static_cast<std::size_t>(g)];
            }
        }
        shift[static_cast<std::size_t>(g)] = best_shift;
    }
    return shift;
}

// The stretch with every instant cleared of the T wave's lead vector.
Stretch Residue(const Stretch& x, const std::vector<double>& v, int k_max) {
    Stretch y = x;
    for (int k = 1; k <= k_max; ++k) {
        double d = 0.0;
        for (int lead = 1; lead <= kStretchLeads; ++lead) d += x[lead][k] * v[lead];
        for (int lead = 1; lead <= kStretchLeads; ++lead) y[lead][k] = x[lead][k] - d * v[lead];
    }
    return y;
}

// The instant of the residue's largest size over the leads, from `from` to
// `k_max`.
int ResidueApex(const Stretch& y, int k_max, int from = 1) {
    int apex = 0;
    double best = -1.0;
    for (int k = from; k <= k_max; ++k) {
        double e = 0.0;
        for (int lead = 1; lead <= kStretchLeads; ++lead) e += y[lead][k] * y[lead][k];
        if (e > best) {
            best = e;
            apex = k;
        }
    }
    return apex;
}

// The instant of the first residue `y0` (the stretch cleared of the lead
// vector of its whole earlier half) that is left out of that half when the
// T wave's lead vector is taken again: the residue's largest.  Under a
// tremor between the beats the T wave's own departure from that first
// vector, inverted in II, may outweigh the P wave standing beside it on
// the T wave's down-slope.  Left out in the P wave's stead, it leaves the
// P wave in the earlier half: the lead vector found there takes in the P
// wave's, and the residue keeps a narrowed part of it, its onset drawn
// towards the QRS, or no hump of a P wave's form.  The instant left out is
// then the residue's largest where II stands upright, as the P wave sought
// does; the first residue's largest where none does.
int HumpLeftOutOfTWave(const Stretch& y0, int k_max) {
    const int largest = ResidueApex(y0, k_max);
    if (!TremorBetweenWideBeats() || y0[kLeadII][static_cast<std::size_t>(largest)] >= 0.0) return largest;
    int apex = 0;
    double best = -1.0;
    for (int k = 1; k <= k_max; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        if (y0[kLeadII][i] <= 0.0) continue;
        double e = 0.0;
        for (int lead = 1; lead <= kStretchLeads; ++lead) e += y0[lead][i] * y0[lead][i];
        if (e > best) {
            best = e;
            apex = k;
        }
    }
    return apex > 0 ? apex : largest;
}

// The residue's summits (its size over the leads higher than at the
// instants either side), from kNearestPApex to the stretch's earlier end,
// largest first.
std::vector<int> ResidueSummits(const Stretch& y, int k_max) {
    std::vector<double> e(static_cast<std::size_t>(k_max) + 1, 0.0);
    for (int k = 1; k <= k_max; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        for (int lead = 1; lead <= kStretchLeads; ++lead) e[i] += y[lead][i] * y[lead][i];
    }
    std::vector<int> summits;
    for (int k = std::max(2, kNearestPApex); k < k_max; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        if (e[i] >= e[i - 1] && e[i] > e[i + 1]) summits.push_back(k);
    }
    std::stable_sort(summits.begin(), summits.end(),
                     [&e](int a, int b) { return e[static_cast<std::size_t>(a)] > e[static_cast<std::size_t>(b)]; });
    return summits;
}

// The summits of the residue from kNearestPApex to `last` other than `apex`
// and its shoulders (kPeakShoulder samples either side), the largest
// first, at most kPeaksTried of them.
std::vector<int> NextLargestPeaks(const Stretch& y, int apex, int last) {
    std::vector<int> instants;
    for (const int k : ResidueSummits(y, last)) {
        if (instants.size() == kPeaksTried) break;
        if (std::abs(k - apex) > kPeakShoulder) instants.push_back(k);
    }
    return instants;
}

// The residue along its own direction at the apex (1 there).
std::vector<double> HumpShape(const Stretch& y, int apex, int k_max) {
    const std::size_t at = static_cast<std::size_t>(apex);
    double size = 0.0;
    for (int lead = 1; lead <= kStretchLeads; ++lead) size += y[lead][at] * y[lead][at];
    std::vector<double> h(static_cast<std::size_t>(k_max) + 1, 0.0);
    if (!(size > 0.0)) return h;
    for (int k = 1; k <= k_max; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        for (int lead = 1; lead <= kStretchLeads; ++lead) h[i] += y[lead][i] * y[lead][at] / size;
    }
    return h;
}

// The residue is a narrow hump: along its direction at the apex it falls to
// half its height within kHumpHalfWidth samples towards the QRS, and towards
// the complex before within as many samples or at the stretch's end.
bool NarrowHump(const std::vector<double>& ii, int apex, int k_max) {
    const double half = 0.5 * ii[static_cast<std::size_t>(apex)];
    bool near_side = false, far_side = false;
    for (int k = apex - 1; k >= std::max(1, apex - kHumpHalfWidth); --k)
        if (ii[static_cast<std::size_t>(k)] < half) near_side = true;
    for (int k = apex + 1; k <= std::min(k_max, apex + kHumpHalfWidth); ++k)
        if (ii[static_cast<std::size_t>(k)] < half) far_side = true;
    return near_side && (far_side || apex + kHumpHalfWidth > k_max);
}

// The hump stands clear on both sides: along its direction at the apex it
// falls to kOnsetShare of its height within kHumpHalfWidth samples towards
// the QRS, and to half of it as near towards the complex before, inside the
// stretch.  A sawtooth rising all the way from the QRS onset, or the tail
// of the complex before rising to the stretch's earlier end, does not.
bool HumpClearOnBothSides(const std::vector<double>& h, int apex, int k_max) {
    const double least = kOnsetShare * h[static_cast<std::size_t>(apex)];
    bool near_side = false, far_side = false;
    for (int k = apex - 1; k >= std::max(1, apex - kHumpHalfWidth); --k)
        if (h[static_cast<std::size_t>(k)] < least) near_side = true;
    for (int k = apex + 1; k <= std::min(k_max, apex + kHumpHalfWidth); ++k)
        if (h[static_cast<std::size_t>(k)] < 0.5 * h[static_cast<std::size_t>(apex)]) far_side = true;
    return near_side && far_side;
}

// Along its direction at the apex the hump falls to kOnsetShare of its
// height within kHumpHalfWidth samples towards the QRS.
bool FallsToOnsetShareTowardsQrs(const std::vector<double>& h, int apex) {
    const double least = kOnsetShare * h[static_cast<std::size_t>(apex)];
    for (int k = apex - 1; k >= std::max(1, apex - kHumpHalfWidth); --k)
        if (h[static_cast<std::size_t>(k)] < least) return true;
    return false;
}

// The P onset: the first instant before the apex where the residue along its
// direction falls to a tenth of its height, at most the stretch's end.
int POnset(const std::vector<double>& ii, int apex, int k_max) {
    const double least = kOnsetShare * ii[static_cast<std::size_t>(apex)];
    int k = apex;
    while (k < k_max && ii[static_cast<std::size_t>(k)] > least) ++k;
    return k;
}


// The P wave's height in each lead, its part along the T wave's lead vector
// included: over the hump (kFitHalfWidth samples either side of the apex,
// within the stretch) each lead is fitted as a smooth stretch of the T wave
// (a quadratic in time) plus the hump's own shape, the residue along its
// direction at the apex scaled to 1 there.  Empty when the fit is singular.
std::vector<double> PHeights(const Stretch& x, const Stretch& y, int apex, int k_max) {
    const std::size_t at = static_cast<std::size_t>(apex);
    double size = 0.0;
    for (int lead = 1; lead <= kStretchLeads; ++lead) size += y[lead][at] * y[lead][at];
    size = std::sqrt(size);
    if (!(size > 0.0)) return {};
    const int from = std::max(1, apex - kFitHalfWidth), to = std::min(k_max, apex + kFitHalfWidth);
    constexpr int kTerms = kFitTerms;  // 1, t, t^2 and the hump
    std::vector<std::array<double, kTerms>> rows;
    for (int k = from; k <= to; ++k) {
        double h = 0.0;
        for (int lead = 1; lead <= kStretchLeads; ++lead) h += y[lead][static_cast<std::size_t>(k)] * y[lead][at];
        const double t = static_cast<double>(k - apex) / kFitHalfWidth;
        rows.push_back({1.0, t, t * t, h / (size * size)});
    }
    // Normal equations, solved once for all leads through the inverse of
    // the 4 x 4 matrix.
    NormalMatrix a{}, inv{};
    for (const auto& r : rows)
        for (int i = 0; i < kTerms; ++i)
            for (int j = 0; j < kTerms; ++j) a[i][j] += r[i] * r[j];
    if (!InvertNormalMatrix(a, inv)) return {};
    std::vector<double> heights(kStretchLeads + 1, 0.0);
    for (int lead = 1; lead <= kStretchLeads; ++lead) {
        std::array<double, kTerms> rhs{};
        for (std::size_t n = 0; n < rows.size(); ++n)
            for (int i = 0; i < kTerms; ++i)
                rhs[i] += rows[n][i] * x[lead][static_cast<std::size_t>(from) + n];
        for (int j = 0; j < kTerms; ++j) heights[lead] += inv[kTerms - 1][j] * rhs[j];
    }
    return heights;
}

// Where the complex before ends later than its end found, its tail fills
// the stretch's earlier end (EndOfTailBefore) and the earlier half gives the
// tail's lead vector, not the T wave's: a T wave standing between the tail's
// end and the onset is then left whole in the residue, one hump.  Its apex
// stands short of the tail's end, and the stretch there, cleared of the lead
// vector of the earlier half of the part past the tail, keeps less than
// kOwnWaveShare of its size: the hump is that T wave.
bool TWavePastTail(const Stretch& x, int apex, int k_max) {
    const int tail_end = EndOfTailBefore(x, k_max);
    if (tail_end < kLeastPastTail || apex >= tail_end) return false;
    const std::vector<double> t = EarlierHalfDirection(x, tail_end, 0, 0);
    if (t.empty()) return false;
    const std::size_t at = static_cast<std::size_t>(apex);
    double s = 0.0, d = 0.0;
    for (int lead = 1; lead <= kStretchLeads; ++lead) {
        s += x[lead][at] * x[lead][at];
        d += x[lead][at] * t[lead];
    }
    return std::sqrt(std::max(0.0, s - d * d)) < kOwnWaveShare * std::sqrt(s);
}

// The averaged stretch of the regular cycles and what it was averaged
// from: each group's cycles, its move against the first group and the
// reach of the stretch it was moved in; the apexes of the humps judged in
// it (`judged`, filled as they are judged) and in the shorter stretches
// searched before it (`judged_before`); the T wave's lead vector its
// residue was cleared of (empty where a part is read at that hump alone).
struct CycleAverage {
    const std::vector<std::vector<int>>& cycles;
    const std::vector<double>& shift;
    int reach;
    const Stretch& x;
    std::vector<int>& judged;
    const std::vector<int>& judged_before;
    std::vector<double> t_vector;
};

// A shorter stretch judged a hump whose apex stands within kPeakShoulder
// samples of `apex`.
bool JudgedInShorterStretch(const CycleAverage& avg, int apex) {
    return std::any_of(avg.judged_before.begin(), avg.judged_before.end(),
                       [apex](int k) { return std::abs(k - apex) <= kPeakShoulder; });
}

bool PWaveAtApex(const CycleAverage& avg, const Stretch& x, const Stretch& y, int apex, int k_max,
                 bool clear_on_both_sides, int searched, bool rising_under_complex = false);

// Under muscle noise over the complexes (MuscleNoiseOverComplexes) the
// stretch averaged over some fifteen cycles still keeps a share of the
// noise, and of the single complexes' onsets walked to its excursions:
// its residue shows humps of the noise's own at any instant, and the
// largest of them, a P wave's size over the leads, stands some 0.2 to 0.4
// s before the QRS of a sinus rhythm at 110 to 130 per minute, on the T
// wave or right after the complex before, where it reads a first-degree
// block.  The noise the average keeps at an instant is the spread of the
// cycles' values there over the square root of their count (its size over
// the leads); the P heights fitted at the apex (`p_heights`, their size
// over the leads) stand above it by kPOverAveragedNoise or more for the
// P wave to take the place of the PQ the single cycles read (dpq0): a
// noise excursion reaches about that size, a P wave averaged from cycles
// that each show it two to four times it.  Where the cycles read no PQ
// (at 150 per minute the P wave of every cycle stands on the T wave
// before) the stretch is the only evidence of the P wave and its hump is
// judged by its form, as it is without such noise; but for a fast rhythm
// of wide complexes under a tremor between its beats (TremorBetweenBeats,
// from about 0.1 mV per limb electrode): at 140 per minute without P waves
// the residue of the averaged stretch there shows a hump of the noise's
// form on the T wave before, 0.3 to 0.9 times the averaged noise, read as
// a sinus P wave at a PQ of 0.14 to 0.19 s, and the tachycardia was read
// as a sinus one.  Its hump stands the same test.  Where the complexes are
// wide under muscle noise over them (WideComplexesUnderMuscleNoise), their
// cycles placed on their complexes, the P wave of a sinus tachycardia
// through a bundle-branch block stands three to six times above the noise
// the average keeps, in its residue (`residue`, the part the T wave does
// not share, its size over the leads) as in its fitted heights, while a
// ventricular tachycardia's stretch shows humps of the noise's size, and
// where its dissociated P waves stand at 0.6 of its rate, a hump whose
// fitted heights reach three times the noise mostly along the T wave's
// lead vector, its residue of the noise's size: there both stand above the
// noise by kPOverAveragedNoise or more for a P wave to be taken.
bool PHeightsAboveAveragedNoise(const std::vector<std::vector<int>>& cycles, int apex,
                                const std::vector<double>& p_heights, double residue) {
    const WorkArea& wa = WA();
    const bool cycles_read_pq = wa.pwave.dpq0 > 0.0f;
    const bool noisy_cycles_pq = MuscleNoiseOverComplexes() && cycles_read_pq;
    const bool tremor_over_wide_beats = !cycles_read_pq && FastWideRhythm() && TremorBetweenBeats();
    const bool placed_wide_beats = !cycles_read_pq && WideComplexesUnderMuscleNoise();
    if (!noisy_cycles_pq && !tremor_over_wide_beats && !placed_wide_beats) return true;
    double noise = 0.0, size = 0.0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const auto& onset = wa.beatpass.FusedQrsOnset[g];
        const auto& group_cycles = cycles[static_cast<std::size_t>(g)];
        const double n = static_cast<double>(group_cycles.size());
        if (!(n > 1.0)) continue;
        for (int slot = 1; slot <= wa.layout.ChannelsPerGroup; ++slot) {
            const int lead = LeadOfSlot(g, slot);
            const auto& a = wa.sig.AnalysisSignal[lead];
            double sum = 0.0, squares = 0.0;
            for (const int c : group_cycles) {
                // Each cycle from the zero of the averaged stretch, the PR
                // segment just before its QRS onset.
                const double base = (a[onset[c] - 1] + a[onset[c] - 2] + a[onset[c] - 3]) / 3.0;
                const double v = a[onset[c] - apex] - base;
                sum += v;
                squares += v * v;
            }
            const double mean = sum / n;
            noise += std::max(0.0, squares / n - mean * mean) / n;
            size += p_heights[static_cast<std::size_t>(lead)] * p_heights[static_cast<std::size_t>(lead)];
        }
    }
    const double least = kPOverAveragedNoise * std::sqrt(noise);
    return std::sqrt(size) >= least && (!placed_wide_beats || residue >= least);
}

// The leads' swing between the beats (NoiseLevel) summed over the leads.
int SwingBetweenBeats() {
    const WorkArea& wa = WA();
    int swing = 0;
    for (int i = 1; i <= wa.layout.LeadCount; ++i) swing += wa.noise.NoiseLevel[wa.layout.LeadOrder[i]];
    return swing;
}

// The cycles of each lead group in the parts averaged apart: the odd and
// the even cycles, those of the earlier and the later half of the
// recording, and with `quarters` those of each quarter of it and those of
// every third and every fifth cycle (kEveryNthCycle, by cycle number, so
// that a cycle left out keeps the others in step).
std::vector<std::vector<std::vector<int>>> CycleParts(const std::vector<std::vector<int>>& cycles, bool quarters) {
    const int groups = WA().layout.GroupCount;
    std::vector<std::vector<std::vector<int>>> parts(
        kCycleParts + (quarters ? kQuarters + kEveryNthParts : 0),
        std::vector<std::vector<int>>(static_cast<std::size_t>(groups) + 1));
    for (int g = 1; g <= groups; ++g) {
        const auto& own = cycles[static_cast<std::size_t>(g)];
        const std::size_t n = own.size();
        for (std::size_t i = 0; i < n; ++i) {
            const int c = own[i];
            const std::size_t gi = static_cast<std::size_t>(g);
            parts[c % 2 == 1 ? 0 : 1][gi].push_back(c);
            parts[2 * i < n ? 2 : 3][gi].push_back(c);
            if (!quarters) continue;
            parts[kCycleParts + kQuarters * i / n][gi].push_back(c);
            int first = kCycleParts + kQuarters;
            for (const int every : kEveryNthCycle) {
                parts[static_cast<std::size_t>(first + c % every)][gi].push_back(c);
                first += every;
            }
        }
    }
    return parts;
}

// A P wave that leads the complexes stands before each of them at one PQ,
// and the stretch averaged over any part of the cycles shows it as the
// whole average does.  P waves of an atrial rhythm of its own beat apart
// from a wide-complex rhythm: at half its rate one stands before every
// other complex, at nearly its rate it drifts slowly through the cycle
// over the recording, and the hump they leave in the whole average (with
// the T wave's own departure from its lead vector) is another in each
// part.  At 0.98 of the complexes' rate or nearer the P wave falls a
// fiftieth of the cycle later at each complex, and either half of the
// recording holds P waves spread over much the same stretch of the cycle:
// the halves differ little, yet the quarters, each a narrower band of the
// drift, show the P wave at one side of the hump or the other, or none.
// At 0.6 of the rate three P waves fall in every five complexes, each at its
// own place before its QRS: the odd and the even cycles, the halves and the
// quarters each hold those places alike, and the hump the three leave in
// the whole average is found in every one of them; the cycles of every
// fifth complex hold the P waves of one place alone, and the hump there
// measures 0.6 to 1.4 times the whole average's.
// The quarters and the sets of every third and fifth complex are judged
// without a tremor between the beats, and under a light one (a swing of
// no more than a unit for every kLeadsPerStrongTremorUnit leads, 0.05 mV
// at each limb electrode); their few cycles hold a stronger tremor's noise
// down less than a half's, and only the odd and even cycles and the
// halves are judged under it.  The P
// heights fitted over the hump of `y` at `apex` in each part of the cycles
// (CycleParts, each group's leads moved as the whole average's), taken
// along the heights of the whole average, stay within kPartSpread of them
// in every part that holds kFewestPartCycles of each group's cycles.  Under
// a tremor the fused onsets of the single cycles walk a few samples to the
// noise's excursions, and a part's average holds the P wave a few samples
// aside or widened: fitted with the whole average's hump at its apex it
// reads 0.55 to 1.6 of the whole's.  A part that so differs is read again
// at its own hump, the summit of its stretch cleared of the T wave's lead
// vector (`avg.t_vector`) within kBumpReach of the apex, fitted with its
// own shape: a P wave that leads the complexes stands there within
// kPartSpread of the whole's, while P waves of their own (at nearly the
// complexes' rate or half of it) leave a part a hump of another height, or
// none.  Only wide complexes at 100 per minute or more are so judged.
bool PWaveBeforeEveryPart(const CycleAverage& avg, const Stretch& y, int apex, int k_max) {
    if (!WideComplexesUpToMeanRr(kLongestRrAt100)) return true;
    const int groups = WA().layout.GroupCount;
    const bool tremor = TremorBetweenWideBeats();
    const bool quarters = !tremor || kLeadsPerStrongTremorUnit * SwingBetweenBeats() <= WA().layout.LeadCount;
    const std::vector<double> whole = PHeights(avg.x, y, apex, k_max);
    double size = 0.0;
    for (std::size_t lead = 1; lead < whole.size(); ++lead) size += whole[lead] * whole[lead];
    if (!(size > 0.0)) return true;
    const auto along_whole = [&whole, size](const std::vector<double>& p) {
        double along = 0.0;
        for (int lead = 1; lead <= kStretchLeads; ++lead)
            along += p[static_cast<std::size_t>(lead)] * whole[static_cast<std::size_t>(lead)];
        return along / size;
    };
    for (const auto& part : CycleParts(avg.cycles, quarters)) {
        bool enough = true;
        for (int g = 1; g <= groups; ++g)
            if (static_cast<int>(part[static_cast<std::size_t>(g)].size()) < kFewestPartCycles) enough = false;
        if (!enough) continue;
        const Stretch wide = AveragedOnsetStretch(part, k_max, avg.reach);
        const Stretch x = avg.reach > 0 ? ShiftedStretch(wide, avg.shift, groups, k_max, avg.reach) : wide;
        const std::vector<double> p = PHeights(x, y, apex, k_max);
        if (p.empty()) return false;
        if (std::fabs(along_whole(p) - 1.0) <= kPartSpread) continue;
        if (!tremor || avg.t_vector.empty()) return false;
        const Stretch yp = Residue(x, avg.t_vector, k_max);
        const int own = ResidueApex(yp, std::min(k_max, apex + kBumpReach), std::max(1, apex - kBumpReach));
        const std::vector<double> q = PHeights(x, yp, own, k_max);
        if (q.empty() || std::fabs(along_whole(q) - 1.0) > kPartSpread) return false;
    }
    return true;
}

// The residue at the apex is kTallestPMm or more over the leads: no P
// wave's, a wave of the complex before (the late R' of a right
// bundle-branch block, whose lead vector is not the T wave's, running on
// past the complex's end found).
bool WaveOfComplexBefore(const Stretch& y, int apex) {
    const std::size_t at = static_cast<std::size_t>(apex);
    double size = 0.0;
    for (int lead = 1; lead <= kStretchLeads; ++lead) size += y[lead][at] * y[lead][at];
    return std::sqrt(size) >= kTallestPMm * kUnitsPerMm;
}

// The stretch at `apex` is inverted in II, III and aVF: a retrograde P
// wave (or a T wave inverted in the inferior leads).
bool InvertedInferior(const Stretch& x, int apex) {
    const std::size_t at = static_cast<std::size_t>(apex);
    return x[kLeadII][at] <= -kLeastUpright && x[kLeadIII][at] <= -kLeastUpright && x[kLeadAvf][at] <= -kLeastUpright;
}

// The T wave of the stretch's earlier half is inverted in II, III and aVF
// and upright in I (its axis up and to the left): over that half each of
// the inferior leads averages kLeastUpright or more below the baseline and
// I as much above it.  A ventricular complex whose T wave is inverted in I
// as well (a left bundle-branch form) is not one.
bool TWaveInvertedInferior(const Stretch& x, int k_max) {
    const int from = k_max / 2;
    for (const int16_t lead : {kLeadI, kLeadII, kLeadIII, kLeadAvf}) {
        double sum = 0.0;
        for (int k = from; k <= k_max; ++k) sum += x[lead][static_cast<std::size_t>(k)];
        const double mean = sum / (k_max - from + 1);
        if (lead == kLeadI ? mean < kLeastUpright : mean > -kLeastUpright) return false;
    }
    return true;
}

// A sinus P wave standing on a T wave inverted in the inferior leads
// (TWaveInvertedInferior): the stretch at its apex is inverted in II, III
// and aVF by the T wave under it, yet II falls from the apex towards the
// QRS, by half kLeastUpright or more within kBumpReach samples (the P wave's
// down-stroke to the PR segment), and stands no more than that below its
// course as far towards the complex before.  A retrograde P wave's return
// towards the baseline leaves II still rising to the QRS, and the end of a
// ventricular complex whose tail falls steeply behind leaves II rising
// past the hump towards the QRS too: the hump the residue shows there is
// the departure of their lead vectors from the T wave's.
bool PWaveOnInferiorlyInvertedTWave(const Stretch& x, int apex, int k_max) {
    if (apex <= kBumpReach || apex + kBumpReach > k_max || !TWaveInvertedInferior(x, k_max)) return false;
    const auto& ii = x[kLeadII];
    const std::size_t at = static_cast<std::size_t>(apex);
    return ii[at] - ii[at - kBumpReach] >= 0.5 * kLeastUpright && ii[at] - ii[at + kBumpReach] > -0.5 * kLeastUpright;
}

// Of wide complexes, between the hump at `apex` and the QRS onset the
// stretch dips below the baseline in II, III and aVF at one instant: a
// retrograde P wave, inverted in the inferior leads, stands there one RP
// after the complex before.  A hump farther from the QRS is then the T
// wave's departure from its own lead vector, never a P wave conducted to
// that QRS: at a steady rate the retrograde P wave stands at one interval
// before every complex, and the rhythm is the ventricles' own.  The
// stretch at the hump less the P heights fitted there (`p_heights`: the T
// wave under the hump) stands upright in those leads: an upright T wave
// returns to the baseline without crossing it, and the dip is no part of
// it.  A P wave standing on a T wave inverted in the inferior leads keeps
// that T wave's dip on either side, and is taken.
bool RetrogradePNearer(const Stretch& x, int apex, const std::vector<double>& p_heights) {
    if (!WideComplexesUpToMeanRr(kLongestRrAt100)) return false;
    const std::size_t at = static_cast<std::size_t>(apex);
    for (const int16_t lead : {kLeadII, kLeadIII, kLeadAvf})
        if (x[lead][at] - p_heights[static_cast<std::size_t>(lead)] < kLeastUpright) return false;
    for (int k = 1; k < apex; ++k)
        if (InvertedInferior(x, k)) return true;
    return false;
}

// The P wave standing on the down-slope of a wave of the complex before
// whose apex stands `wave_apex` samples before the QRS onset.  A P wave
// starting under that wave's tail adds no hump of its own to the residue,
// which falls steadily from the wave's apex towards the QRS, and the P
// heights fitted there follow the wave, not the P wave: the stretch and
// its residue are cleared again of the residue's own direction at that
// apex, the wave's lead vector, up to the apex, and the P wave is the hump
// left between that apex and the QRS, standing clear on both sides, and
// upright in II by kLeastUpright or more in that residue itself.  Where II
// shows less of it there, the quadratic fitted over the hump has counted
// the steep limb of the T wave under it into the P heights, which then
// follow that T wave's lead vector (upright in I, inverted in III: the T
// wave of a ventricular tachycardia whose retrograde P wave stands under
// the end of the complex before), and no P wave of its own stands there.
// A shorter stretch that ended under the wave judged the hump beside its
// rising tail, not this one: no apex already searched is passed over.
bool PWaveShortOfWaveBefore(const CycleAverage& avg, const Stretch& x, const Stretch& y, int wave_apex) {
    if (wave_apex - 1 <= kNearestPApex) return false;
    const std::size_t at = static_cast<std::size_t>(wave_apex);
    double size = 0.0;
    for (int lead = 1; lead <= kStretchLeads; ++lead) size += y[lead][at] * y[lead][at];
    size = std::sqrt(size);
    std::vector<double> w(kStretchLeads + 1, 0.0);
    for (int lead = 1; lead <= kStretchLeads; ++lead) w[static_cast<std::size_t>(lead)] = y[lead][at] / size;
    const Stretch z = Residue(y, w, wave_apex);
    const int apex = ResidueApex(z, wave_apex - 1, kNearestPApex);
    if (z[kLeadII][static_cast<std::size_t>(apex)] < kLeastUpright) {
        avg.judged.push_back(apex);
        return false;
    }
    // The parts are read at the whole average's hump alone.
    const CycleAverage at_hump{avg.cycles, avg.shift, avg.reach, avg.x, avg.judged, avg.judged_before, {}};
    return PWaveAtApex(at_hump, Residue(x, w, wave_apex), z, apex, wave_apex, true, 0);
}

// The P wave's height in a lead measured against the T wave under it, from
// its fitted height and the residue at the apex (signal units).  The fit
// splits the stretch along the T wave's lead vector between the T wave's
// smooth course and the hump, and where the P wave stands on the T wave's
// summit or steep limb the quadratic does not follow the T wave under it:
// the T wave's limb is counted into the P wave's height, by as much as the
// P wave itself.  The residue is the part of the P wave the T wave does not
// share.  Where the two agree in sign the smaller is the height (a tall P
// wave shows in both; a height the residue does not show is the T wave's),
// yet never below kLeastUpright where the fit reaches it: a P wave whose
// lead vector runs near the T wave's keeps little of itself in the residue,
// and its phase in each lead stands as the fit found it.  Where the two
// differ in sign the fitted height stands.
double HeightAgainstTWave(double fitted, double residue) {
    if (fitted * residue <= 0.0 || std::fabs(residue) >= std::fabs(fitted)) return fitted;
    const double least = std::min(std::fabs(fitted), kLeastUpright);
    return std::copysign(std::max(std::fabs(residue), least), fitted);
}

// On a T wave inverted in II, III and aVF (`inverted_t`), an inferior
// lead's own P wave that is negative only (no positive phase) where the
// stretch's P wave stands upright there (`mm`, kLeastPhaseMm or more) is
// the T wave's climb back to the baseline under the P wave: the single
// cycles measure the P wave against that slope.  The lead takes the
// stretch's P wave.
bool InferiorPTakenFromTWave(int lead, const CheckedArray<float, 1, kTparFields>& row, double mm, bool inverted_t) {
    return inverted_t && (lead == kLeadII || lead == kLeadIII || lead == kLeadAvf) && mm >= kLeastPhaseMm &&
           row[lead_field::kPPositive] < kLeastPhaseMm && row[lead_field::kPNegative] >= kLeastPhaseMm;
}

// The share of its cycles in which the group of `lead` found a P onset of
// its own is below one in kFewestOwnPShare.
bool FewCyclesShowP(int lead) {
    const WorkArea& wa = WA();
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int slot = 1; slot <= wa.layout.ChannelsPerGroup; ++slot) {
            if (LeadOfSlot(g, slot) != lead) continue;
            const int n = wa.cycles.CycleCount[g];
            int found = 0;
            for (int c = 1; c <= n; ++c)
                if (wa.points.GroupPoint1[g][c] > 0) ++found;
            return n > 0 && kFewestOwnPShare * found < n;
        }
    return false;
}

// A limb lead's own P wave that is negative only (no positive phase) where
// the stretch's P wave stands upright there (`mm`, kLeastPhaseMm or more),
// of a lead group that found a P onset in few of its cycles
// (FewCyclesShowP), is the few cycles' P wave: at 130 per minute and more
// the T wave before runs into the P wave and the P wave of a single cycle
// is found where that T wave ends, inverted, or none.  The lead takes the
// stretch's P wave, averaged over every cycle.
bool LimbPTakenFromFewCycles(int lead, const CheckedArray<float, 1, kTparFields>& row, double mm) {
    return lead <= kLeadAvf && mm >= kLeastPhaseMm && row[lead_field::kPPositive] < kLeastPhaseMm &&
           row[lead_field::kPNegative] >= kLeastPhaseMm && WideComplexesUpToMeanRr(kLongestRrAt130) &&
           FewCyclesShowP(lead);
}

// The P heights fitted over the hump at `apex` are upright in II and aVF
// and not inverted in I: the sinus P wave's form.
bool UprightInferior(const Stretch& x, const Stretch& y, int apex, int k_max) {
    const std::vector<double> p = PHeights(x, y, apex, k_max);
    return !p.empty() && p[kLeadII] >= kLeastUpright && p[kLeadAvf] >= kLeastUpright && p[kLeadI] > -kLeastUpright;
}

// Of wide complexes a long PQ puts the P wave on the summit of the T wave
// before (from 100 per minute), or right where the complex before ends.
// On the T wave's summit the lead vector of the stretch's earlier half is
// the T wave's and the P wave's together, and the residue's largest hump
// is the T wave's own departure from it, inverted in II, with the P wave a
// smaller hump beside it, farther from the QRS.  Right after the complex
// before, the P wave's rise lies under that complex and the residue
// reaches its summit a few samples inside the stretch's earlier end,
// falling a little past it: no hump stands clear on that side, yet the
// tail of a complex that ends later rises to the stretch's end without a
// summit.  Each other summit of the residue is taken, largest first: one
// standing clear on both sides, or, in the stretch taken to the leads'
// earliest ends beyond the one already searched (where a P wave starting
// at the complex's end is sought), one within kApexInside of the stretch's
// earlier end that falls to a tenth of its height towards the QRS,
// kLeastSummitInside samples or more inside (a residue still rising to the
// end is a tail).  The P wave so found stands upright in II and aVF, not
// inverted in I, as the sinus P wave does: a retrograde P wave, inverted
// in the inferior leads, is none, and no hump of a ventricular complex's
// lead vector that only I and II show upright is taken there.
bool PWaveAtOtherSummit(const CycleAverage& avg, const Stretch& x, const Stretch& y, int k_max, int searched,
                        std::initializer_list<int> tried) {
    for (const int summit : ResidueSummits(y, k_max)) {
        if (std::find(tried.begin(), tried.end(), summit) != tried.end()) continue;
        const bool at_end = summit > k_max - kApexInside;
        if ((at_end && (searched <= 0 || summit > k_max - kLeastSummitInside)) || !UprightInferior(x, y, summit, k_max))
            continue;
        if (PWaveAtApex(avg, x, y, summit, k_max, !at_end, searched, at_end)) return true;
    }
    return false;
}

// The P wave in the stretch of `k_max` samples before the QRS onsets,
// averaged over `cycles` (per lead group): true when found, the PQ of the
// ECG and the lead P waves then set.  A stretch taken from the complexes'
// typical end (`typical_end`) may hold the tail of a complex that ends
// later: its P wave must stand clear on both sides.  The apexes of the
// humps judged are added to `judged_apexes`.  A hump whose apex stands
// within the `searched` samples where a shorter stretch already sought its
// apex, and within kPeakShoulder of one it judged (`judged_before`), was
// judged there: only one beyond them, or one that stretch passed over, is
// taken.  A shorter stretch whose largest hump is the T wave's departure
// from its lead vector, inverted in II, III and aVF, reads none of its
// other summits (InvertedInferior), and the P wave standing beside that
// hump, farther from the QRS, is judged first in the longer stretch.
// `judged` is set where the stretch gave the T wave's lead vector and its
// humps were judged: a short stretch whose earlier half is the P wave
// alone (a P wave on the summit of the T wave, the complex before ending
// under the P wave's rise) leaves no T wave once that hump is left out,
// and judges none of its humps.
bool PWaveInStretch(const std::vector<std::vector<int>>& cycles, int k_max, bool typical_end, bool& judged,
                    std::vector<int>& judged_apexes, const std::vector<int>& judged_before, int searched = 0) {
    WorkArea& wa = WA();
    // One group's leads share their QRS onsets; more groups meet where the
    // T wave keeps one lead vector across them.
    const int reach = wa.layout.GroupCount > 1 ? kLargestShift : 0;
    const Stretch wide = AveragedOnsetStretch(cycles, k_max, reach);
    const std::vector<double> shift = reach > 0 ? GroupShifts(wide, k_max)
                                                : std::vector<double>(static_cast<std::size_t>(wa.layout.GroupCount) + 1);
    const Stretch x = reach > 0 ? ShiftedStretch(wide, shift, wa.layout.GroupCount, k_max, reach) : wide;
    // The first residue's hump, left out of the earlier half, gives the T
    // wave's lead vector free of a P wave standing there.
    const std::vector<double> v0 = TWaveVector(x, k_max, 0);
    if (v0.empty()) return false;
    const std::vector<double> v = TWaveVector(x, k_max, HumpLeftOutOfTWave(Residue(x, v0, k_max), k_max));
    if (v.empty()) return false;
    judged = true;
    const CycleAverage avg{cycles, shift, reach, x, judged_apexes, judged_before, v};
    const Stretch y = Residue(x, v, k_max);
    // The residue largest within kApexInside of the stretch's earlier end
    // is the tail of the complex before, whose lead vector is not the T
    // wave's: the P wave is taken at the residue's largest instant short of
    // it.  A P wave starting right at that complex's end still rises there,
    // and its onset is then the stretch's end.
    int apex = ResidueApex(y, k_max);
    if (apex > k_max - kApexInside) apex = ResidueApex(y, k_max - kApexInside);
    if (PWaveAtApex(avg, x, y, apex, k_max, typical_end, searched) ||
        (WaveOfComplexBefore(y, apex) && PWaveShortOfWaveBefore(avg, x, y, apex)))
        return true;
    // A P wave on the summit of the T wave of complexes short of wide ones,
    // its lead vector near the T wave's, turns the lead vector found for
    // the T wave towards its own: the residue's largest hump is then the T
    // wave's own part that vector leaves over, no P wave of an atrial form,
    // and the P wave is one of the next largest peaks of the residue,
    // standing clear on both sides.
    if (!WideComplexesUpToMeanRr(kLongestRrAt100)) {
        for (const int peak : NextLargestPeaks(y, apex, k_max - kApexInside))
            if (PWaveAtApex(avg, x, y, peak, k_max, true, searched)) return true;
        return false;
    }
    // The T wave of a wide complex before keeps more of the residue than the
    // P wave standing on its summit or down-slope (at 130 per minute or
    // more, and from 100 per minute where a long PQ meets the late T wave
    // of a wide complex): the largest hump is the T wave's or the complex's
    // own wave, no P wave of an atrial form.  The P wave is then a hump of
    // its own nearer the QRS, kHumpHalfWidth samples or more short of that
    // apex, standing clear on both sides, or another summit of the residue.
    const int nearer = apex - kHumpHalfWidth;
    const int nearer_apex = nearer > kNearestPApex ? ResidueApex(y, nearer, kNearestPApex) : 0;
    if (nearer_apex > 0 && PWaveAtApex(avg, x, y, nearer_apex, k_max, true, searched)) return true;
    // A largest hump that is a wave of the complex before, or a retrograde
    // P wave (the stretch there inverted in II, III and aVF), leaves beside
    // it humps of its lead vector's own departure from the T wave's: no
    // other summit is read then.
    if (WaveOfComplexBefore(y, apex) || InvertedInferior(x, apex)) return false;
    return PWaveAtOtherSummit(avg, x, y, k_max, searched, {apex, nearer_apex});
}

// The P wave of the hump whose apex stands `apex` samples before the QRS
// onset in the stretch `x` and its residue `y`: true when it is one of an
// atrial form, its apex beyond the `searched` samples, the PQ of the ECG and
// the lead P waves then set.
bool PWaveAtApex(const CycleAverage& avg, const Stretch& x, const Stretch& y, int apex, int k_max,
                 bool clear_on_both_sides, int searched, bool rising_under_complex) {
    WorkArea& wa = WA();
    const std::size_t at = static_cast<std::size_t>(apex);
    const std::vector<double> hump = HumpShape(y, apex, k_max);
    if (apex >= kNearestPApex) avg.judged.push_back(apex);
    if (apex < kNearestPApex || (apex <= searched && JudgedInShorterStretch(avg, apex)) ||
        !NarrowHump(hump, apex, k_max) || (clear_on_both_sides && !HumpClearOnBothSides(hump, apex, k_max)) ||
        (rising_under_complex && !FallsToOnsetShareTowardsQrs(hump, apex)))
        return false;
    double size = 0.0;
    for (int lead = 1; lead <= kStretchLeads; ++lead) size += y[lead][at] * y[lead][at];
    const std::vector<double> p = PHeights(x, y, apex, k_max);
    if (p.empty() || std::sqrt(size) < kLeastUpright || !PHeightsAboveAveragedNoise(avg.cycles, apex, p, std::sqrt(size)))
        return false;
    const bool upright = p[kLeadII] >= kLeastUpright && (p[kLeadI] >= kLeastUpright || p[kLeadAvf] >= kLeastUpright) &&
                         p[kLeadI] > -kLeastUpright;
    // The stretch itself inverted there in II, III and aVF is a retrograde
    // P wave (or a T wave inverted in the inferior leads): the hump left
    // over where its lead vector and the T wave's differ is no P wave, unless
    // II shows a wave of its own there on a T wave inverted in the inferior
    // leads alone.
    const bool inverted_inferior = InvertedInferior(x, apex) && !PWaveOnInferiorlyInvertedTWave(x, apex, k_max);
    if (!upright || inverted_inferior || RetrogradePNearer(x, apex, p) || TWavePastTail(x, apex, k_max) ||
        !PWaveBeforeEveryPart(avg, y, apex, k_max))
        return false;

    PWaveState& pw = wa.pwave;
    pw.dpq0 = static_cast<float>(static_cast<double>(POnset(hump, apex, k_max)) / 250.0);
    pw.wespq = 0.0f;
    const bool tremor = TremorBetweenWideBeats();
    const bool inverted_t = TWaveInvertedInferior(x, k_max);
    for (int lead = 1; lead <= kStretchLeads; ++lead) {
        pw.wespq += static_cast<float>(std::fabs(p[static_cast<std::size_t>(lead)] / kUnitsPerMm));
        const double mm = HeightAgainstTWave(p[static_cast<std::size_t>(lead)], y[lead][at]) / kUnitsPerMm;
        auto& row = wa.meas.Measurements.Values[lead];
        // A height of kTallestPMm or more is no P wave's: the stretch there
        // is a wave of the complex before in that lead (the R' of a right
        // bundle-branch block running on past the end found), and the lead
        // keeps its own P wave.
        if ((KeepsOwnPWave(lead, row[lead_field::kP], tremor) && !InferiorPTakenFromTWave(lead, row, mm, inverted_t) &&
             !LimbPTakenFromFewCycles(lead, row, mm)) ||
            std::fabs(mm) >= kTallestPMm)
            continue;
        row[lead_field::kPPositive] = mm > 0.0 ? static_cast<float>(mm) : 0.0f;
        row[lead_field::kPNegative] = mm < 0.0 ? static_cast<float>(-mm) : 0.0f;
        ClassifyWavePhases(ToInt16(lead));
    }
    return true;
}

// A rhythm at 100 to 180 per minute in every group (mean RR 83 to 150
// samples) whose lead II shows no P phase of its own, upright or inverted.
// Narrow complexes end earlier than wide ones, yet at 130 per minute or
// more even an ordinary PQ puts the P wave on the T wave's down-slope, and
// from 100 per minute a long PQ (0.24 s or more) puts it on the T wave
// (complexes of some 0.11 s, short of a wide complex's 0.12 s, lengthen
// the QT and bring the T wave further under it): the T end found runs over
// it, and no cycle shows a P wave.  An inverted P wave in II, a retrograde
// one, is left as measured.  A regular rhythm of narrow
// complexes faster than 180 per minute is taken for a reentrant
// tachycardia: its short stretch before the QRS is not searched.
bool FastRhythmWithoutPInII() {
    const WorkArea& wa = WA();
    const auto& ii = wa.meas.Measurements.Values[kLeadII];
    if (wa.layout.GroupCount <= 0 || ii[lead_field::kPPositive] >= kLeastPhaseMm ||
        ii[lead_field::kPNegative] >= kLeastPhaseMm)
        return false;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int16_t mean_rr = wa.beatpass.GroupMeanRrInterval[g];
        if (mean_rr < kShortestRrAt180 || mean_rr > kLongestRrAt100) return false;
    }
    return true;
}

// A P wave found starting within kStReach samples of the stretch's earlier
// end, where the complex before ends (wide or narrow), stands on its ST
// segment where the level is read: an ST elevation read there is the P
// wave's rise, not the segment's, and is not kept.
void KeepNoStElevationUnderP(int k_max) {
    WorkArea& wa = WA();
    if (RoundHalfEven(static_cast<double>(wa.pwave.dpq0) * 250.0) < k_max - kStReach) return;
    for (int lead = 1; lead <= kStretchLeads; ++lead) {
        auto& row = wa.meas.Measurements.Values[lead];
        row[lead_field::kSt] = std::min(0.0f, row[lead_field::kSt]);
    }
}

// The P wave rising under the complex before, its summit at `at` samples
// before the QRS onset in the stretch `x` of `k_max` samples and the point
// of II its heights are read over at `trough` (the trough nearer the QRS,
// or on the T wave's down-slope the P wave's foot), taken: its onset where
// II, past the summit, falls to the baseline (the PR segment's level), at
// most the stretch's earlier end; the limb leads without a P wave of their
// own take its height over that point.
void TakePWaveUnderComplexBefore(const Stretch& x, std::size_t at, std::size_t trough, int k_max) {
    WorkArea& wa = WA();
    const auto& ii = x[kLeadII];
    int onset = static_cast<int>(at);
    while (onset < k_max && ii[static_cast<std::size_t>(onset)] > 0.0) ++onset;
    PWaveState& pw = wa.pwave;
    pw.dpq0 = static_cast<float>(static_cast<double>(onset) / 250.0);
    pw.wespq = 0.0f;
    const bool tremor = TremorBetweenWideBeats();
    for (int lead = kLeadI; lead <= kLeadAvf; ++lead) {
        const double mm = (x[lead][at] - x[lead][trough]) / kUnitsPerMm;
        pw.wespq += static_cast<float>(std::fabs(mm));
        auto& row = wa.meas.Measurements.Values[lead];
        if (KeepsOwnPWave(lead, row[lead_field::kP], tremor)) continue;
        row[lead_field::kPPositive] = mm > 0.0 ? static_cast<float>(mm) : 0.0f;
        row[lead_field::kPNegative] = mm < 0.0 ? static_cast<float>(-mm) : 0.0f;
        ClassifyWavePhases(ToInt16(lead));
    }
    KeepNoStElevationUnderP(k_max);
}

// The samples by which the fused QRS onsets of lead group `g` stand after
// those of the first group at the same beats (the nearest within a quarter
// of the mean RR), their mean rounded; 0 where fewer than kFewestCycles
// beats meet.
int GroupOnsetLag(int g) {
    const WorkArea& wa = WA();
    const auto& first = wa.beatpass.FusedQrsOnset[1];
    const auto& own = wa.beatpass.FusedQrsOnset[g];
    const int reach = wa.cycles.MeanRrInterval / 4;
    int sum = 0, beats = 0;
    for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
        if (own[c] <= 0) continue;
        for (int d = 1; d <= wa.cycles.CycleCount[1]; ++d) {
            const int lag = first[d] > 0 ? SubInt32(own[c], first[d]) : reach + 1;
            if (std::abs(lag) <= reach) {
                sum += lag;
                ++beats;
                break;
            }
        }
    }
    return beats >= kFewestCycles ? RoundHalfEven(static_cast<double>(sum) / beats) : 0;
}

// PWaveSummitAtEarliestEnd in the stretch `x` to the leads' earliest ends
// (`k_max` samples), its summit sought up to `beyond` samples past that
// end: true when it is the P wave, which is then taken.
bool SummitAtEarliestEnd(const Stretch& x, int k_max, int beyond) {
    const auto& ii = x[kLeadII];
    int apex = 0;
    for (int k = k_max - kLeastSummitInside + 1; k <= k_max + beyond; ++k)
        if (apex == 0 || ii[static_cast<std::size_t>(k)] > ii[static_cast<std::size_t>(apex)]) apex = k;
    const std::size_t at = static_cast<std::size_t>(apex);
    for (std::size_t k = at - kPeakShoulder; k < at; ++k)
        if (ii[k] > ii[at]) return false;
    double past = ii[at];
    for (std::size_t k = at; k <= static_cast<std::size_t>(std::max(apex, k_max) + kBumpReach); ++k)
        past = std::min(past, ii[k]);
    std::size_t trough = at;
    for (std::size_t k = at - kHumpHalfWidth; k < at; ++k)
        if (ii[k] < ii[trough]) trough = k;
    if (trough == at - kHumpHalfWidth || ii[at] < kLeastUpright || x[kLeadAvf][at] < kLeastUpright ||
        ii[at] - past < 2.0 * kLeastUpright || ii[at] - ii[trough] < kLeastUpright ||
        ii[at] - ii[at - kBumpReach] < kLeastUpright ||
        x[kLeadAvf][at] - x[kLeadAvf][trough] <= -kLeastUpright ||
        x[kLeadI][at] - x[kLeadI][trough] <= -kLeastUpright || ii[at] - ii[trough] >= kTallestPMm * kUnitsPerMm)
        return false;
    TakePWaveUnderComplexBefore(x, at, trough, k_max);
    return true;
}

// At 150 per minute a PQ near the RR interval puts the P wave's summit at
// the very end of the stretch to the leads' earliest ends, where the
// complex before ends: II climbs from its trough on the T wave's
// down-slope to a summit within kLeastSummitInside samples of the
// stretch's earlier end, rising kLeastUpright or more over the kBumpReach
// samples before it (the P wave's up-stroke: the slow limb of a flutter
// wave's sawtooth climbs less), and, followed a few samples under the
// complex (kBumpReach past that end), falls again by twice kLeastUpright
// or more (a flutter wave rising under the complex falls less), while
// aVF, whose P wave there only holds its level against the T wave's fall,
// stands above the baseline and falls no more than kLeastUpright from II's
// trough to that summit.  A tail of the complex before that rises to the
// stretch's end keeps rising under the complex, and a retrograde P wave is
// inverted in II and aVF: neither is taken.  The P wave is taken as in
// PWaveRisingUnderComplexBefore, its onset at the stretch's earlier end.
// Lead groups are aligned each on its own QRS onsets, which place II's
// summit a sample or two further from the QRS than the onset fused over
// all twelve leads does, and aVF, of another group, a sample or two off
// II: where the stretch as averaged shows no such summit, the groups are
// moved to meet on the T wave (GroupShifts) and the summit is sought up to
// kLargestShift samples past the stretch's end.  The group of II may place
// its onsets several samples after another group's at every beat (the
// group of I, II, V1 and V2 of a left bundle-branch block at 130-150 per
// minute, 3 to 7 samples after the others): II's summit then stands that
// much further from its own onsets than the stretch, bounded by the
// groups' shortest, reaches, and it is sought that much further again
// (GroupOnsetLag).
bool PWaveSummitAtEarliestEnd(const std::vector<std::vector<int>>& cycles, int k_max) {
    if (SummitAtEarliestEnd(AveragedOnsetStretch(cycles, k_max + kBumpReach, 0), k_max, 0)) return true;
    const int groups = WA().layout.GroupCount;
    if (groups < 2) return false;
    const int length = k_max + kLargestShift + kBumpReach;
    const Stretch wide = AveragedOnsetStretch(cycles, length, kLargestShift);
    if (SummitAtEarliestEnd(ShiftedStretch(wide, GroupShifts(wide, k_max), groups, length, kLargestShift), k_max,
                            kLargestShift))
        return true;
    const WorkArea& wa = WA();
    int group_of_ii = 0;
    for (int g = 1; g <= groups; ++g)
        for (int slot = 1; slot <= wa.layout.ChannelsPerGroup; ++slot)
            if (LeadOfSlot(g, slot) == kLeadII) group_of_ii = g;
    int late = 0;
    for (int g = 1; g <= groups && group_of_ii > 0; ++g)
        late = std::max(late, GroupOnsetLag(group_of_ii) - GroupOnsetLag(g));
    if (late == 0) return false;
    const int beyond = kLargestShift + late;
    const int longer = k_max + beyond + kBumpReach;
    const Stretch wider = AveragedOnsetStretch(cycles, longer, kLargestShift);
    return SummitAtEarliestEnd(ShiftedStretch(wider, GroupShifts(wider, k_max), groups, longer, kLargestShift), k_max,
                               beyond);
}

// The highest sample of `ii` from `first` to `last` that no sample within
// kPeakShoulder either side (up to `k_max`) exceeds, 0 where none is.
int SummitOfItsOwn(const std::vector<double>& ii, int first, int last, int k_max) {
    int apex = 0;
    for (int k = first; k <= last; ++k) {
        bool summit = true;
        for (int j = k - kPeakShoulder; j <= std::min(k + kPeakShoulder, k_max) && summit; ++j)
            summit = ii[static_cast<std::size_t>(j)] <= ii[static_cast<std::size_t>(k)];
        if (summit && (apex == 0 || ii[static_cast<std::size_t>(k)] > ii[static_cast<std::size_t>(apex)])) apex = k;
    }
    return apex;
}

// Of wide complexes at 130 per minute or more a PQ near the RR interval
// puts the P wave's onset under the end of the complex before: its apex
// stands just past that complex's fused end, the ST level read there is
// its rise, and the residue of the stretch to that end rises to it like a
// tail, so no hump there is the P wave (the flat stretch before the QRS
// leaves a plateau in the residue that can pass for one).  In the stretch
// from the leads' earliest ends the P wave is a summit of II and aVF, not
// inverted in I, beyond the stretch to the fused ends (a summit inside it
// was judged there): the limb leads rise to it kLeastUpright or more from
// the course nearer the QRS (the T wave's down-slope) and fall again
// towards the complex before, where the chest leads' terminal waves
// outweigh it in the residue.  Its onset lies under the complex, where II
// past the summit falls to the baseline (at most the stretch's earlier
// end), and the limb leads without a P wave of their own take its height
// over the trough nearer the QRS.  Where II still climbs towards the QRS
// at the search's nearer bound, the T wave's down-slope out of the stretch
// to the fused ends stands higher than the P wave (a PQ of 0.32 s at 130
// per minute through a right bundle-branch block): the P wave is then the
// highest summit of II of its own beyond it, over which the T wave's slope
// leaves II only a shallow dip nearer the QRS, so II need only dip there
// and aVF not fall, and the heights are read over the P wave's foot
// towards the complex before.  Fused ends that stop at the P wave's own
// summit, short of that slope, leave the slope past the dip: II climbing
// there above the summit is read the same way.  A ventricular
// tachycardia's retrograde P wave is inverted in II and aVF, its T wave's
// summit stands far from the complex's end, and its dissociated P waves
// average away.  Where no
// summit inside the stretch is the P wave, one at its very end may be
// (PWaveSummitAtEarliestEnd).  The leads' earliest ends are each group's
// own or, with `least_of_groups`, the least over the groups
// (RegularCyclesToEarliestLeadEnd).  The groups record one heart's rhythm:
// at 130 per minute or more in one group, the others' mean RR may stand a
// sample longer (kLongestMeasuredRrAt130).
bool PWaveRisingUnderComplexBefore(bool least_of_groups) {
    WorkArea& wa = WA();
    const int groups = wa.layout.GroupCount;
    if (!WideComplexesUpToMeanRr(kLongestMeasuredRrAt130)) return false;
    bool at_130 = false;
    for (int g = 1; g <= groups; ++g) at_130 = at_130 || wa.beatpass.GroupMeanRrInterval[g] <= kLongestRrAt130;
    if (!at_130) return false;
    std::vector<std::vector<int>> cycles(static_cast<std::size_t>(groups) + 1);
    int k_max = 0, k_fused = 0;
    for (int g = 1; g <= groups; ++g) {
        std::vector<int> fused_cycles;
        int stretch = 0, fused = 0;
        if (wa.beatpass.GroupMeanRrInterval[g] < kShortestRrAt150 ||
            !RegularCyclesToEarliestLeadEnd(g, least_of_groups, cycles[static_cast<std::size_t>(g)], stretch))
            return false;
        k_max = g == 1 ? stretch : std::min(k_max, stretch);
        // A group whose fused ends are missing in too many of its cycles
        // (the broad R of a left bundle-branch block in aVL, aVF and V4-V6
        // runs into its T wave) measures no fused stretch; the groups that
        // do measure it bound the summit's search.
        if (RegularCycles(g, 0, fused_cycles, fused)) k_fused = k_fused == 0 ? fused : std::min(k_fused, fused);
    }
    if (k_fused == 0 || k_max - kLeastSummitInside <= k_fused) return false;
    const Stretch x = AveragedOnsetStretch(cycles, k_max, 0);
    const auto& ii = x[kLeadII];
    const int first = std::max(k_fused, kHumpHalfWidth) + 1, last = k_max - kLeastSummitInside;
    int apex = 0;
    for (int k = first; k <= last; ++k)
        if (apex == 0 || ii[static_cast<std::size_t>(k)] > ii[static_cast<std::size_t>(apex)]) apex = k;
    // The T wave's down-slope runs in from the stretch to the fused ends:
    // II's largest value is the search's nearer bound or, under noise, a
    // wiggle just past it that the slope nearer the QRS outreaches.
    bool outreached = apex == first;
    for (int k = apex - kPeakShoulder; k < first; ++k)
        outreached = outreached || ii[static_cast<std::size_t>(k)] > ii[static_cast<std::size_t>(apex)];
    const bool on_t_slope =
        outreached && ii[static_cast<std::size_t>(first - 1)] >= ii[static_cast<std::size_t>(first)];
    if (on_t_slope) apex = SummitOfItsOwn(ii, first + kPeakShoulder, last, k_max);
    if (apex == 0) return PWaveSummitAtEarliestEnd(cycles, k_max);
    const std::size_t at = static_cast<std::size_t>(apex);
    // The trough of II nearer the QRS, and each lead's rise to the summit
    // from it and from its least value towards the complex before.
    std::size_t trough = at;
    for (std::size_t k = at - kHumpHalfWidth; k < at; ++k)
        if (ii[k] < ii[trough]) trough = k;
    const auto fall_towards_complex = [&](int lead) {
        const auto& v = x[lead];
        double towards_complex = v[at];
        for (std::size_t k = at; k <= static_cast<std::size_t>(k_max); ++k)
            towards_complex = std::min(towards_complex, v[k]);
        return v[at] - towards_complex;
    };
    const auto rise_over_trough = [&](int lead) { return x[lead][at] - x[lead][trough]; };
    for (std::size_t k = at - kPeakShoulder; k <= at + kPeakShoulder; ++k)
        if (k <= static_cast<std::size_t>(k_max) && ii[k] > ii[at]) return PWaveSummitAtEarliestEnd(cycles, k_max);
    // The P wave stands above the baseline in II and aVF, and II dips
    // between it and the T wave nearer the QRS: a summit that is the
    // baseline reached after an inverted T wave has no trough of its own.
    // On the T wave's down-slope the P wave's own summit rises less over
    // the dip nearer the QRS: II dips there at all, aVF does not fall.  Its
    // heights are read over its foot, II's least value towards the complex
    // before, which stands on the baseline: II falling below it there runs
    // into a wave of that complex (the S wave or a late R' running on past
    // its end found), under which the P wave's onset is not read here.
    // Fused ends that stop short of the T wave's slope start the search on
    // the P wave's own summit, and the slope then lies past the dip nearer
    // the QRS: where II and aVF rise less than kLeastUpright over that dip,
    // II climbing past it, within kHumpHalfWidth samples, kLeastUpright or
    // more above the summit is that slope, standing higher than the P wave,
    // and the summit is read as on it.
    bool on_slope = on_t_slope;
    if (!on_slope && (rise_over_trough(kLeadII) < kLeastUpright || rise_over_trough(kLeadAvf) < kLeastUpright))
        for (std::size_t k = trough > static_cast<std::size_t>(kHumpHalfWidth) ? trough - kHumpHalfWidth : 0;
             k < trough && !on_slope; ++k)
            on_slope = ii[k] - ii[at] >= kLeastUpright;
    std::size_t base = trough;
    if (on_slope) {
        base = at;
        for (std::size_t k = at; k <= static_cast<std::size_t>(k_max); ++k)
            if (ii[k] < ii[base]) base = k;
    }
    const bool no_dip = on_slope ? !(rise_over_trough(kLeadII) > 0.0) || rise_over_trough(kLeadAvf) < 0.0 ||
                                       ii[base] <= -kLeastUpright
                                 : rise_over_trough(kLeadII) < kLeastUpright ||
                                       rise_over_trough(kLeadAvf) < kLeastUpright;
    if (trough == at - kHumpHalfWidth || ii[at] < kLeastUpright || x[kLeadAvf][at] < kLeastUpright || no_dip ||
        fall_towards_complex(kLeadII) < kLeastUpright || fall_towards_complex(kLeadAvf) < kLeastUpright ||
        x[kLeadI][at] - x[kLeadI][trough] <= -kLeastUpright || ii[at] - ii[trough] >= kTallestPMm * kUnitsPerMm)
        return PWaveSummitAtEarliestEnd(cycles, k_max);
    TakePWaveUnderComplexBefore(x, at, base, k_max);
    return true;
}

// The T wave before the QRS is inverted in II, III and aVF and upright in
// I (TWaveInvertedInferior) in the stretch averaged over every group's
// regular cycles.
bool RegularCyclesShowInferiorlyInvertedTWave() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1) return false;
    std::vector<std::vector<int>> cycles(static_cast<std::size_t>(wa.layout.GroupCount) + 1);
    int k_max = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        int stretch = 0;
        if (!RegularCycles(g, 0, cycles[static_cast<std::size_t>(g)], stretch)) return false;
        k_max = g == 1 ? stretch : std::min(k_max, stretch);
    }
    return TWaveInvertedInferior(AveragedOnsetStretch(cycles, k_max, 0), k_max);
}

// The P wave the single cycles give at a short PQ (below kShortPq samples,
// 0.10 s) is the climb of a T wave inverted in the inferior leads back to
// the baseline: at 100 to 180 per minute, in the stretch averaged over
// every group's regular cycles, the T wave stands inverted in II, III and
// aVF and upright in I (TWaveInvertedInferior), and II, from its trough
// (kLeastUpright or more below the baseline) to the highest instant it
// reaches between that P wave's onset and the QRS, rises three times as
// far or more as it falls from there to the QRS onset: no hump of its own
// stands there, where a P wave's down-stroke to the PR segment falls as
// far as its up-stroke rose.  The stretch is then searched for the P wave
// standing on the T wave.
bool ShortPqIsReturnOfInvertedTWave() {
    const WorkArea& wa = WA();
    const int onset = RoundHalfEven(static_cast<double>(wa.pwave.dpq0) * 250.0);
    if (wa.layout.GroupCount < 1 || onset <= 0 || onset >= kShortPq) return false;
    std::vector<std::vector<int>> cycles(static_cast<std::size_t>(wa.layout.GroupCount) + 1);
    int k_max = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int16_t mean_rr = wa.beatpass.GroupMeanRrInterval[g];
        int stretch = 0;
        if (mean_rr < kShortestRrAt180 || mean_rr > kLongestRrAt100 ||
            !RegularCycles(g, 0, cycles[static_cast<std::size_t>(g)], stretch))
            return false;
        k_max = g == 1 ? stretch : std::min(k_max, stretch);
    }
    if (onset >= k_max) return false;
    const Stretch x = AveragedOnsetStretch(cycles, k_max, 0);
    if (!TWaveInvertedInferior(x, k_max)) return false;
    const auto& ii = x[kLeadII];
    std::size_t apex = 1;
    for (std::size_t k = 1; k <= static_cast<std::size_t>(onset); ++k)
        if (ii[k] > ii[apex]) apex = k;
    double nearer = ii[apex], trough = ii[apex];
    for (std::size_t k = 0; k < apex; ++k) nearer = std::min(nearer, ii[k]);
    for (std::size_t k = apex; k <= static_cast<std::size_t>(k_max); ++k) trough = std::min(trough, ii[k]);
    return trough <= -kLeastUpright && 3.0 * (ii[apex] - nearer) < ii[apex] - trough;
}

// The P wave found in a stretch of `k_max` samples has its onset at the
// stretch's earlier end: the residue had not fallen to kOnsetShare of the
// apex there, and the P wave's onset lies beyond the stretch.
bool OnsetAtStretchEnd(int k_max) {
    return RoundHalfEven(static_cast<double>(WA().pwave.dpq0) * 250.0) >= k_max;
}

// The measurements and P-wave state as a P wave found in a stretch of
// `k_max` samples set them (or as they stood before any was found).
struct PWaveCutByStretch {
    Tpar measurements;
    PWaveState pwave;
    int k_max;
};

// The stretch from the median of the complexes' leads' earliest ends
// (RegularCyclesToEarliestLeadEnd, each group's own or, with
// `least_of_groups`, the least over the groups) holds the P wave beyond the
// `shortest` stretch already searched or at an instant where no hump was
// judged there (`judged_apexes`): the PQ and the lead P waves then set.
bool PWaveInStretchToEarliestEnds(bool least_of_groups, int shortest, const std::vector<int>& judged_apexes) {
    const WorkArea& wa = WA();
    std::vector<std::vector<int>> cycles(static_cast<std::size_t>(wa.layout.GroupCount) + 1);
    int k_max = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        int stretch = 0;
        if (wa.beatpass.GroupMeanRrInterval[g] < kShortestRrAt150 ||
            !RegularCyclesToEarliestLeadEnd(g, least_of_groups, cycles[static_cast<std::size_t>(g)], stretch))
            return false;
        k_max = g == 1 ? stretch : std::min(k_max, stretch);
    }
    bool judged = false;
    std::vector<int> judged_here;
    if (k_max <= shortest ||
        !PWaveInStretch(cycles, k_max, true, judged, judged_here, judged_apexes, shortest - kApexInside))
        return false;
    KeepNoStElevationUnderP(k_max);
    return true;
}

// The averaged stretches searched in turn for the P wave on the T wave:
// true when one showed it (dpq0 and the lead P waves then set).
bool PWaveInAveragedStretches() {
    WorkArea& wa = WA();
    // Every lead group shows the regular cycles: its leads are averaged over
    // its own, up to the shortest stretch of all the groups.  Where that
    // stretch holds no P wave, it is taken again from the complexes' typical
    // end, when that lies earlier: their median width, then the width a
    // quarter of them stay within.
    // A P wave starting under the end of the complex before is sought
    // first: the residue's plateau before the QRS can pass for a hump.
    //
    // Under a tremor between the beats the fused ends and onsets of single
    // cycles walk a few samples to the noise's excursions, and the shortest
    // stretch of the cycles may end inside a P wave standing right after the
    // complex before: the P wave found there still rises at the stretch's
    // earlier end, its onset is taken at that end, and the PQ is short of
    // the P wave's by as much as the stretch lost.  Such a P wave is kept
    // aside and the stretch taken again from the complexes' typical end,
    // which reaches further: a P wave found there gives the PQ and the lead
    // P waves, the one kept aside only where none is.
    //
    // Under muscle noise over wide complexes the fused onsets walk up to
    // some 0.07 s from beat to beat: the stretches are averaged over the
    // cycles placed on their complexes (OnsetsPlacedOnComplexes), and a P
    // wave found there stands above the noise the average keeps
    // (PHeightsAboveAveragedNoise).  The P wave rising under the complex
    // before and the search over the earliest ends of lead groups that end
    // apart read II's summits without that test, and keep the beat pass's
    // onsets.
    if (PWaveRisingUnderComplexBefore(false)) return true;
    OnsetsPlacedOnComplexes placed;
    const bool tremor = TremorBetweenWideBeats();
    // The saved states are some 28 KB each: they are kept off the stack.
    std::unique_ptr<PWaveCutByStretch> before, cut;
    if (tremor) before = std::make_unique<PWaveCutByStretch>(PWaveCutByStretch{wa.meas.Measurements, wa.pwave, 0});
    int shortest = 0;  // the stretch whose humps were judged
    std::vector<int> judged_apexes;  // the apexes of the humps judged there
    for (const int width_divisor : {0, 2, 4}) {
        std::vector<std::vector<int>> cycles(static_cast<std::size_t>(wa.layout.GroupCount) + 1);
        int k_max = 0;
        bool regular = true;
        for (int g = 1; g <= wa.layout.GroupCount && regular; ++g) {
            int stretch = 0;
            regular = RegularCycles(g, width_divisor, cycles[static_cast<std::size_t>(g)], stretch);
            k_max = g == 1 ? stretch : std::min(k_max, stretch);
        }
        if (!regular || k_max <= shortest) continue;
        bool judged = false;
        if (PWaveInStretch(cycles, k_max, width_divisor > 0, judged, judged_apexes, {})) {
            if (before && width_divisor < 4 && OnsetAtStretchEnd(k_max)) {
                // The longer stretch is read from the measurements as they
                // stood before this P wave was set.
                cut = std::make_unique<PWaveCutByStretch>(PWaveCutByStretch{wa.meas.Measurements, wa.pwave, k_max});
                wa.meas.Measurements = before->measurements;
                wa.pwave = before->pwave;
                shortest = k_max;
                continue;
            }
            KeepNoStElevationUnderP(k_max);
            return true;
        }
        // A stretch that judged no hump leaves its apexes to the longer
        // stretches.
        if (judged) shortest = k_max;
    }
    if (cut) {
        wa.meas.Measurements = cut->measurements;
        wa.pwave = cut->pwave;
        KeepNoStElevationUnderP(cut->k_max);
        return true;
    }
    // Wide complexes at 150 per minute or slower whose fused ends all run
    // over the P wave: the stretch from the median of their leads' earliest
    // ends, its P wave beyond the stretch already searched or at an instant
    // where no hump was judged there (a T wave standing alone after a late
    // R' is no P wave there; a faster re-entrant tachycardia through a
    // block is not searched so).
    if (!WideComplexesUpToMeanRr(kLongestRrAt100)) return false;
    if (PWaveInStretchToEarliestEnds(false, shortest, judged_apexes)) return true;
    placed.Restore();
    // Lead groups whose complexes end apart take the earliest end of any
    // group for all of them, and the P wave standing right after the
    // complex before is sought again so: a group whose leads all end late
    // cuts every group's stretch short of it.
    return GroupsEndApart() &&
           (PWaveRisingUnderComplexBefore(true) || PWaveInStretchToEarliestEnds(true, shortest, judged_apexes));
}

// The averaged stretches show a P wave on the T wave (PWaveInAveragedStretches),
// the measurements and the P-wave state left as they were.
bool AveragedStretchesShowAPWave() {
    WorkArea& wa = WA();
    // The saved states are some 28 KB together: they are kept off the stack.
    const auto measurements = std::make_unique<Tpar>(wa.meas.Measurements);
    const auto pwave = std::make_unique<PWaveState>(wa.pwave);
    const bool shown = PWaveInAveragedStretches();
    wa.meas.Measurements = *measurements;
    wa.pwave = *pwave;
    return shown;
}

// The cycles' P onsets stand where the T wave before them ends, or before
// it: in two in three of the cycles after the first that have a P onset, or
// more, the group's P onset follows the T end of the cycle before by no
// more than kOnsetAtTEnd samples.  A P wave starting on the T wave's
// down-slope draws the T end found into it, and the P wave of a cycle,
// sought from about that T end on, has its onset found there or a few
// samples before, late: the cycles' PQ is shorter than the P wave's (a
// sinus tachycardia at 130 per minute through a left bundle-branch block,
// PQ 0.14-0.16 s, reads a PQ of 0.09-0.11 s, which with its wide complexes
// passes for a pre-excitation).  A P wave clear of the T wave starts well
// after its end.
bool POnsetsAtTEndBefore() {
    const WorkArea& wa = WA();
    int cycles = 0, at_t_end = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 2; c <= wa.cycles.CycleCount[g]; ++c) {
            const int32_t onset = wa.points.GroupPoint1[g][c], t_end = wa.twave.TEnd[g][c - 1];
            if (onset <= 0 || t_end <= 0) continue;
            ++cycles;
            if (SubInt32(onset, t_end) <= kOnsetAtTEnd) ++at_t_end;
        }
    return cycles > 0 && 3 * at_t_end >= 2 * cycles;
}

// Of two or more lead groups one alone finds P onsets: every other group
// finds one in fewer than one in kFewestOwnPShare of its cycles.  Onsets
// found at the T ends before the complexes (POnsetsAtTEndBefore) stand, at
// a regular rate, at one distance before every QRS, and their PQs do not
// scatter; where the other groups, reading the same beats, find none and
// the averaged stretch shows no P wave, that distance is the few leads' T
// end, not a P wave leading the complexes (a ventricular tachycardia of a
// left bundle-branch form at 200-220 per minute, its P waves dissociated,
// whose limb-lead group placed its onsets on the end of the T wave before
// them and read a sinus rhythm at a PQ of 0.08 s).
bool POnsetsOfOneGroupOnly() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 2) return false;
    int showing = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int n = wa.cycles.CycleCount[g];
        int found = 0;
        for (int c = 1; c <= n; ++c)
            if (wa.points.GroupPoint1[g][c] > 0) ++found;
        if (n > 0 && kFewestOwnPShare * found >= n) ++showing;
    }
    return showing <= 1;
}

// The cycles' PQs scatter about the ECG's: at most half of the cycles that
// are not excluded hold a P wave within kSteadyPqReach of dpq0, and the PQs
// of those with one range over kScatteredPqRange or more from the second
// smallest to the second largest.  The P waves of an atrial rhythm of its
// own fall at any distance before the complexes of a ventricular
// tachycardia, and the T end before each complex stands in for one where
// none is found; the P wave of a conducted rhythm, even where the T end
// found runs into it, keeps one PQ in most cycles.
bool CyclePqsScatter() {
    const WorkArea& wa = WA();
    const float dpq0 = wa.pwave.dpq0;
    std::vector<float> pqs;
    int cycles = 0, steady = 0;
    for (int g = 1; g <= wa.layout.GroupCount; ++g)
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            if (!(wa.cycles.CycleStatus[g][c] < kExcludedCycle)) continue;
            ++cycles;
            const float pq = wa.pwave.CyclePq[g][c];
            if (!(pq > 0.0f)) continue;
            pqs.push_back(pq);
            if (std::fabs(pq - dpq0) <= kSteadyPqReach) ++steady;
        }
    if (static_cast<int>(pqs.size()) < kFewestScatteredPqs || 2 * steady > cycles) return false;
    std::sort(pqs.begin(), pqs.end());
    return pqs[pqs.size() - 2] - pqs[1] >= kScatteredPqRange;
}

// A rhythm of narrow complexes at 100 to 180 per minute in every group whose
// cycles agree on no PQ (dpq0 0) though lead II shows a P phase: under a
// light tremor a noise hump in the T-P stretch of the averaged cycle gives
// II a phase of 0.4-0.5 mm where its own P wave stands on the T wave before
// (a sinus tachycardia at 150 per minute), and the cycles, each reading the
// T wave's slope or a noise hump, scatter over 0.08-0.26 s.  No cycle shows
// a P wave that leads the complexes: the averaged stretch is searched as
// where II shows none.
bool FastNarrowRhythmWithoutCyclePq() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount <= 0 || wa.pwave.dpq0 > 0.0f || WideComplexesUpToMeanRr(kLongestRrOfPOnTWave))
        return false;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int16_t mean_rr = wa.beatpass.GroupMeanRrInterval[g];
        if (mean_rr < kShortestRrAt180 || mean_rr > kLongestRrAt100) return false;
    }
    return true;
}

}  // namespace

// The leads' swing between the beats (NoiseLevel, 10-microvolt units)
// reaches a unit for every kLeadsPerTremorUnit leads: every lead of a clean
// recording, or nearly every one, swings less than 10 (level 0).  At 130
// per minute and more the short stretches between wide complexes leave a
// tremor of 0.05 mV at each limb electrode a level of 1 in only four to
// twelve of the twelve leads, yet its noise scatters the single cycles'
// P waves as a stronger one does.
bool TremorBetweenWideBeats() {
    if (!WideComplexesUpToMeanRr(kLongestRrOfPOnTWave)) return false;
    return kLeadsPerTremorUnit * SwingBetweenBeats() >= WA().layout.LeadCount;
}

void FindPWaveOnTWave() {
    WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1 || wa.layout.LeadCount != kStretchLeads ||
        wa.layout.ChannelsPerGroup * wa.layout.GroupCount != kStretchLeads)
        return;
    const bool wide = WideComplexesUpToMeanRr(kLongestRrOfPOnTWave);
    const bool t_return = ShortPqIsReturnOfInvertedTWave();
    const bool cycles_without_pq = FastNarrowRhythmWithoutCyclePq();
    if (!(wide || FastRhythmWithoutPInII() || t_return || cycles_without_pq)) return;
    // A PQ of the cycles whose P wave II shows upright stands; one without
    // it reads no atrial rhythm, and the stretch may show the P wave, as it
    // may for narrow complexes whose cycles agree on no PQ
    // (FastNarrowRhythmWithoutCyclePq).  Where the stretch shows it after
    // cycles that read none, their PQ range is that of the T wave's slope
    // and the noise humps they read, not of the P wave: it is cleared.  Of
    // wide complexes a PQ of the cycles that scatter about it
    // (CyclePqsScatter) stands only where the stretch shows a P wave
    // before the QRS too: dissociated P waves, found before some complexes
    // at any distance, lead none of them, and the ECG has no PQ.  Under
    // a tremor between the beats of wide complexes the single cycles' P
    // waves are the noise's as often as the heart's: the P wave on the T
    // wave, which the averaged stretch holds the noise down over, decides,
    // and the PQ of the cycles stands only where the stretch shows none.
    // Of wide complexes a PQ of the cycles spread over their range (kSmallestPq
    // to kLargestPq set) may be the T wave's: a P wave standing on the T wave
    // before at one PQ is found on its slope a little earlier or later from
    // cycle to cycle.  The stretch is then searched too, and a P wave it shows
    // before every part of the cycles gives the PQ; the spread of the cycles'
    // PQs is the T wave's, not the P waves'.  Dissociated P waves average away
    // or differ between the parts, and the cycles' PQ and range stand.
    // Of wide complexes a PQ of the cycles short enough for a pre-excitation
    // whose P onsets stand at the T ends before them (POnsetsAtTEndBefore) is
    // the T end's distance from the QRS: the stretch is searched too, and a P
    // wave it shows gives the PQ from its own onset.  Where it shows none
    // and, without a tremor, the cycles' PQs scatter about the ECG's
    // (CyclePqsScatter) or the onsets are one lead group's alone
    // (POnsetsOfOneGroupOnly), the PQ is the distance of the T ends and of
    // dissociated P waves from the QRS, no P wave's that leads the
    // complexes: the ECG has no PQ (dpq0 0).
    auto& row0 = wa.meas.Measurements.Values[0];
    const bool upright_ii = wa.meas.Measurements.Values[kLeadII][lead_field::kPPositive] >= kLeastPhaseMm;
    const bool tremor = TremorBetweenWideBeats();
    const bool spread_on_t_wave = wide && row0[ecg_field::kSmallestPq] > 0.0f;
    const bool cycles_read_no_p = FastRhythmWithoutPInII() || cycles_without_pq;
    const bool onset_at_t_end =
        wide && wa.pwave.dpq0 > 0.0f && wa.pwave.dpq0 < kPreexcitedPq && POnsetsAtTEndBefore();
    if (wa.pwave.dpq0 > 0.0f && upright_ii && !tremor && !spread_on_t_wave && !t_return && !onset_at_t_end) {
        if (wide && CyclePqsScatter() && !AveragedStretchesShowAPWave()) wa.pwave.dpq0 = 0.0f;
        return;
    }
    if (!PWaveInAveragedStretches()) {
        if (onset_at_t_end && !tremor && (CyclePqsScatter() || POnsetsOfOneGroupOnly())) wa.pwave.dpq0 = 0.0f;
        return;
    }
    if (!(tremor || spread_on_t_wave || onset_at_t_end || cycles_read_no_p)) return;
    // The spread of the cycles' PQs is the noise's under the tremor, the T
    // wave's without it (their onsets the T end's), and of cycles that read
    // no P wave the spread of what they read instead: the averaged stretch
    // shows one P wave before every part of the cycles.
    if (tremor) wa.pwave.PWaveOnTWaveUnderTremor = 1;
    row0[ecg_field::kSmallestPq] = 0.0f;
    row0[ecg_field::kLargestPq] = 0.0f;
}

bool FastRhythmOnInferiorlyInvertedTWave() {
    const WorkArea& wa = WA();
    if (wa.layout.GroupCount < 1 || wa.layout.LeadCount != kStretchLeads ||
        wa.layout.ChannelsPerGroup * wa.layout.GroupCount != kStretchLeads)
        return false;
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        const int16_t mean_rr = wa.beatpass.GroupMeanRrInterval[g];
        if (mean_rr < kShortestRrAt180 || mean_rr > kLongestRrAt100) return false;
    }
    return RegularCyclesShowInferiorlyInvertedTWave();
}

}  // namespace ecg
