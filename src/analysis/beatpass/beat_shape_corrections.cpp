// Point corrections of the beat shape test in groups of fewer than five
// leads (four, three or one), on the points that the localization has just
// found (p) against the points the lead held before (LQO, LQE, LMP):
//   1. earlier onset: an onset moved to an earlier wave is dropped again when
//      the wave's fall to the old onset is not steep (below 1.2 units per
//      sample, or below 2.2 and less than a quarter of the group's beat
//      amplitude);
//   2. later end: the same test for an end moved past a further descent;
//   3. drift from the previous beat: when onset and peak both drift from the
//      previous beat's by more than 0.3 units per sample in one direction,
//      the onset moves to the left foot;
//   4. first cycle: an onset more than 30 units above the end moves to the
//      left foot;
//   5. narrowing: while the complex is wider than 1.25 x the lead's reference
//      width (and was wider than the reference + 6), the flatter of the start
//      step and the end step, when below 20 units, is trimmed off;
//   6. a complex narrower than before by more than 2 samples is counted.
//
// The ratios of the first two tests are formed in double precision; a zero
// divisor follows IEEE arithmetic (an infinite ratio for a non-zero
// numerator keeps the point when positive and drops it when negative; 0 / 0
// compares false both ways and keeps it).  The drift slopes are single
// precision.
#include "analysis/beatpass/beat_shape_steps.h"
#include "analysis/cycle_geometry.h"
#include "analysis/qrs/qrs_walks.h"
#include "analysis/work_area.h"

namespace ecg::shape {
namespace {

// Slopes of the earlier or later wave, units per sample: below the first the
// wave is dropped, below the second only when it is small.
constexpr double kFlatWaveSlope = 1.2;
constexpr double kSteepWaveSlope = 2.2;
// A small wave: four times its fall is below the group's beat amplitude.
constexpr int32_t kSmallWaveFactor = 4;
// Drift from the previous beat, units per sample.
constexpr double kDriftSlope = 0.3;
// A first onset this far above the end is taken for a step.
constexpr int32_t kFirstOnsetStep = 30;
// Trimming towards the reference width.
constexpr float kWideFactor = 1.25f;
constexpr int32_t kWideMargin = 6;
constexpr int32_t kLargestTrim = 19;
// Narrower than before by more than this counts.
constexpr int32_t kNarrowedBy = 2;

// The earlier or later wave is dropped by the steepness of its fall.
bool DropWave(double ratio, int32_t fall, int16_t group_amplitude) {
    if (ratio < kFlatWaveSlope) return true;
    return ratio >= kFlatWaveSlope && ratio < kSteepWaveSlope && kSmallWaveFactor * fall < group_amplitude;
}

double Quotient(int32_t numerator, int32_t denominator) {
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

void DropEarlierOnset(const LeadInWork& work, QrsPoints& p) {
    const WorkArea& wa = WA();
    const int32_t old_onset = wa.lead_complexes.LeadQrsOnset[work.lead][work.cycle];
    if (!(p[2] >= 1 && p[2] < old_onset && p[0] < wa.beatpass.FusedQrsOnset[work.group][work.cycle] - 1)) return;
    const int32_t fall = W(p[2]) - W(old_onset);
    if (!DropWave(Quotient(fall, old_onset - p[0]), fall, wa.cycles.GroupBeatAmplitude[work.cycle])) return;
    p[2] = 0;
    p[3] = 0;
    p[1] = 0;
    p[0] = old_onset;
    const int32_t old_peak = wa.lead_complexes.LeadMainPeak[work.lead][work.cycle];
    if (p[4] < p[0]) p[4] = old_peak;
}

void DropLaterEnd(const LeadInWork& work, QrsPoints& p) {
    const WorkArea& wa = WA();
    const int32_t old_end = wa.lead_complexes.LeadQrsEnd[work.lead][work.cycle];
    if (!(p[6] >= old_end)) return;
    const int32_t e = p[7] >= 1 ? p[7] : p[8];
    const int32_t fall = W(p[6]) - W(e);
    if (!DropWave(Quotient(fall, e - p[5]), fall, wa.cycles.GroupBeatAmplitude[work.cycle])) return;
    p[6] = 0;
    p[7] = 0;
    p[8] = old_end < p[5] ? p[5] : old_end;
}

void FollowDriftFromPreviousBeat(const LeadInWork& work, QrsPoints& p) {
    const CandidateTables& t = WA().lead_complexes;
    const int16_t c = work.cycle;
    if (!(p[0] < p[1] && c >= 2 && t.LeadQrsOnset[work.lead][c - 1] >= 1)) return;
    const int32_t previous_onset = t.LeadQrsOnset[work.lead][c - 1];
    const int32_t previous_peak = t.LeadMainPeak[work.lead][c - 1];
    const float s0 = ChordSlope(W(previous_onset) - W(p[0]), p[0] - previous_onset);
    const float s1 = ChordSlope(W(previous_peak) - W(p[4]), p[4] - previous_peak);
    const double a = s0, b = s1;
    if ((a > kDriftSlope && b > kDriftSlope) || (a < -kDriftSlope && b < -kDriftSlope)) p[0] = p[1];
}

void MoveHighFirstOnset(const LeadInWork& work, QrsPoints& p) {
    if (p[0] < p[1] && work.cycle == 1 && W(p[0]) - W(p[8]) > kFirstOnsetStep) p[0] = p[1];
}

// Start step: the rise from the onset to the left foot, or the fall from an
// earlier wave back to the onset; 0 when neither exists.
int32_t StartStep(const QrsPoints& p) {
    if (p[0] < p[1]) return W(p[0]) - W(p[1]);
    if (p[2] >= 1 && p[3] >= 1) return W(p[2]) - W(p[0]);
    return 0;
}

// End step: the climb of the last rise to the end, or the descent from the
// first end candidate; 0 when neither exists.
int32_t EndStep(const QrsPoints& p) {
    if (p[7] >= 1) return W(p[8]) - W(p[7]);
    if (p[6] >= 1) return W(p[6]) - W(p[8]);
    return 0;
}

void NarrowTowardsReference(const LeadInWork& work, QrsPoints& p) {
    const int32_t reference = WA().refs.RefBeatScore[work.lead];
    const float wide = kWideFactor * static_cast<float>(reference);
    while (static_cast<float>(p[8] - p[0]) > wide && work.previous_width > reference + kWideMargin) {
        const int32_t a = StartStep(p);
        const int32_t b = EndStep(p);
        if (a >= 1 && a <= kLargestTrim && (b == 0 || a < b)) {
            if (p[0] < p[1]) {
                p[0] = p[1];
                p[1] = 0;
            } else {
                p[0] = p[3];
                p[2] = 0;
                p[3] = 0;
            }
        } else if (b >= 1 && b <= kLargestTrim && (a == 0 || b <= a)) {
            if (p[7] >= 1) {
                p[8] = p[7];
                p[7] = 0;
            } else {
                p[8] = p[6];
                p[6] = 0;
            }
        } else {
            break;
        }
    }
}

}  // namespace

bool CorrectPoints(const LeadInWork& work, QrsPoints& p) {
    DropEarlierOnset(work, p);
    DropLaterEnd(work, p);
    FollowDriftFromPreviousBeat(work, p);
    MoveHighFirstOnset(work, p);
    NarrowTowardsReference(work, p);
    return p[8] - p[0] < work.previous_width - kNarrowedBy;
}

}  // namespace ecg::shape
