// Measures of a complex in the beat shape test, and the refinement of a
// single-lead complex.
//
// The top of the complex is the main peak, or a higher earlier wave, or a
// higher first end candidate after the peak; the bottom is the right foot,
// or a lower left foot, earlier trough or second end candidate.  R height is
// the top above the onset, S depth the onset above the bottom (each at least
// 0), the amplitude their sum and the width the end less the onset.
//
// Single-lead refinement:
//   1. the adjusted end steps back to the last end candidate when the last
//      step to the end is below 6 units;
//   2. a complex wider than 1.25 x the reference width starts at its left
//      foot when the step up to it is small (below 6 units, or below 10 at
//      less than 1.7 units per sample);
//   3. the onset walks right, and the adjusted end left, over samples that
//      do not both change by more than 1 to the next sample and by more than 3
//      to the one after it;
//   4. the onset and end are stored, the width taken to the adjusted end;
//   5. the widths of the peak and the trough where they stay beyond 40 % of
//      the R height (S depth) from the onset level.
#include "analysis/beatpass/beat_shape_steps.h"
#include "analysis/qrs/qrs_walks.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg::shape {
namespace {

// Last step to the end below this moves the adjusted end back, units.
constexpr int32_t kFlatEndStep = 6;
// Small step from the onset up to the left foot, units; a step below the
// second qualifies at less than kSlowStartSlope units per sample.
constexpr int32_t kSmallStartStep = 6;
constexpr int32_t kSlowStartStep = 10;
constexpr double kSlowStartSlope = 1.7;
constexpr float kWideFactor = 1.25f;
// Share of the R height (S depth) at which the widths are measured.
constexpr long double kWidthLevel = 0.4;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// The sample moves on: it does not change by more than 1 to the next sample
// and by more than 3 to the one after it (dir +1 to the right, -1 left).
bool FlatAt(int32_t x, int dir) { return !(Abs(W(x) - W(x + dir)) > 1 && Abs(W(x) - W(x + 2 * dir)) > 3); }

struct Extremes {
    int32_t top, bottom;
};

Extremes TopAndBottom(const QrsPoints& p) {
    int32_t top = p[2] >= 1 && W(p[2]) > W(p[4]) ? p[2] : p[4];
    if (p[4] < p[6] && W(p[6]) > W(top)) top = p[6];
    int32_t bottom = p[1] >= 1 && W(p[1]) < W(p[5]) ? p[1] : p[5];
    if (p[3] >= 1 && W(p[3]) < W(bottom)) bottom = p[3];
    if (p[7] >= 1 && W(p[7]) < W(bottom)) bottom = p[7];
    return {top, bottom};
}

int32_t AdjustedEnd(const QrsPoints& p) {
    if (p[7] < 1) return p[6] >= 1 && W(p[6]) - W(p[8]) < kFlatEndStep ? p[6] : p[8];
    return W(p[8]) - W(p[6]) < kFlatEndStep ? p[7] : p[8];
}

int32_t RefinedStart(int16_t lead, const QrsPoints& p, int32_t end) {
    const int32_t reference = WA().refs.RefBeatScore[lead];
    if (!(reference > 0 && static_cast<float>(end - p[0]) > kWideFactor * static_cast<float>(reference) &&
          p[0] < p[1]))
        return p[0];
    const int32_t step = W(p[0]) - W(p[1]);
    if (step < kSmallStartStep) return p[1];
    if (step < kSlowStartStep && static_cast<double>(step) / static_cast<double>(p[1] - p[0]) < kSlowStartSlope)
        return p[1];
    return p[0];
}

// Width of the peak above `level`: the crossings on its two flanks, each
// found by a walk towards the top that stops at the first sample at or
// above the level or nearer to it than the next sample beyond it.
int32_t PeakWidth(int32_t level, int32_t left_from, int32_t right_from, int32_t top) {
    int32_t left = left_from;
    while (left < top - 1 && !(W(left) >= level || level - W(left) <= W(left + 1) - level)) ++left;
    int32_t right = right_from;
    while (right > top + 1 && !(W(right) >= level || level - W(right) <= W(right - 1) - level)) --right;
    return right - left;
}

// The same for the trough below `level`.
int32_t TroughWidth(int32_t level, int32_t left_from, int32_t right_from, int32_t bottom) {
    int32_t left = left_from;
    while (left < bottom - 1 && !(W(left) <= level || W(left) - level <= level - W(left + 1))) ++left;
    int32_t right = right_from;
    while (right > bottom + 1 && !(W(right) <= level || W(right) - level <= level - W(right - 1))) --right;
    return right - left;
}

int32_t LevelShare(int16_t height) {
    return RoundHalfEven(static_cast<double>(kWidthLevel * height));
}

}  // namespace

void MeasureComplex(const LeadInWork& work, const QrsPoints& p) {
    CandidateTables& t = WA().lead_complexes;
    const Extremes x = TopAndBottom(p);
    int32_t hr = W(x.top) - W(p[0]);
    int32_t hs = W(p[0]) - W(x.bottom);
    if (hr < 0) hr = 0;
    if (hs < 0) hs = 0;
    t.BeatHR[work.lead][work.cycle] = ToInt16(hr);
    t.BeatHS[work.lead][work.cycle] = ToInt16(hs);
    t.BeatAmplitude[work.lead][work.cycle] = ToInt16(hr + hs);
    t.BeatWidth[work.lead][work.cycle] = ToInt16(p[8] - p[0]);
}

void RefineSingleLead(const LeadInWork& work, QrsPoints& p) {
    CandidateTables& t = WA().lead_complexes;
    const int16_t lead = work.lead;
    const int16_t c = work.cycle;
    const Extremes x = TopAndBottom(p);

    int32_t end = AdjustedEnd(p);
    p[0] = RefinedStart(lead, p, end);
    while (p[0] < p[4] - 1 && FlatAt(p[0], +1)) ++p[0];
    while (end > p[5] + 1 && FlatAt(end, -1)) --end;

    t.LeadQrsOnset[lead][c] = p[0];
    t.LeadQrsEnd[lead][c] = p[8];
    t.BeatWidth[lead][c] = ToInt16(end - p[0]);
    t.BeatPeakWidth40[lead][c] = 0;
    t.BeatTroughWidth40[lead][c] = 0;

    const int16_t hr = t.BeatHR[lead][c];
    if (hr > 0) {
        const int32_t level = W(p[0]) + LevelShare(hr);
        const int32_t left_from = (p[0] < x.bottom && x.bottom < x.top ? x.bottom : p[0]) + 1;
        const int32_t right_from = (x.top < x.bottom ? x.bottom : end) - 1;
        t.BeatPeakWidth40[lead][c] = ToInt16(PeakWidth(level, left_from, right_from, x.top));
    }
    const int16_t hs = t.BeatHS[lead][c];
    if (hs > 0) {
        const int32_t level = W(p[0]) - LevelShare(hs);
        const int32_t left_from = (p[0] < x.top && x.top < x.bottom ? x.top : p[0]) + 1;
        const int32_t right_from = (x.bottom < x.top ? x.top : end) - 1;
        t.BeatTroughWidth40[lead][c] = ToInt16(TroughWidth(level, left_from, right_from, x.bottom));
    }
}

}  // namespace ecg::shape
