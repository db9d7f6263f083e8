// T-wave refinement, T measures and the T end of one lead and cycle, after
// the ST-T points are placed:
//   1. without a T apex (point 16) only the polarity code is set;
//   2. a raised ST start marks ST elevation;
//   3. a deep T onset (point 15) becomes the first of two humps;
//   4. a flat T apex after a deep T onset: the onset becomes the first hump;
//   5. of two humps, a small first one before a larger second is dropped;
//   6. a small second hump is the T end, or a wave after it;
//   7. the T-wave search, and the levels of points 14 to 17 again;
//   8. the angle at the T apex;  9. the sharpness of the T apex;
//  10. the upright and inverted T heights;  11. the level after the T wave;
//  12. the T end by the tangent to the steepest T downslope, and the QT,
//      with the check of the QT against its norms;
//  13. the polarity code of a two-humped T wave.
#include <cmath>
#include <cstdlib>

#include "analysis/delineation/cycle_points.h"
#include "analysis/delineation/st_t_stage.h"

namespace ecg {
namespace {

constexpr double kQtcLow = 0.36;   // seconds: a rate-corrected QT below this is checked
constexpr double kQtcHigh = 0.44;  // seconds: a corrected QT from here on is beyond the norm
constexpr int kShortTWindow = 10;  // samples: a shorter apex-to-end window is its own tangent
constexpr int kSharpHump = 80;     // degrees: a sharper second hump is no T-end bend

class TWaveMeasures {
public:
    explicit TWaveMeasures(StTCycle& c) : c_(c), p_(c.points), levels_(c.levels) {}

    void Run();

private:
    void ShiftUp();
    void ShiftDown();
    void Refine();
    void SmallSecondHump();
    void TangentEnd();
    double Qtc(int32_t pos) const;

    StTCycle& c_;
    CheckedArray<int32_t, 1, kCyclePoints>& p_;
    CheckedArray<int32_t, 1, kCyclePoints>& levels_;
};

void TWaveMeasures::ShiftUp() {
    p_[17] = p_[16];
    levels_[17] = levels_[16];
    p_[16] = p_[15];
    levels_[16] = levels_[15];
    c_.polarity = ToInt16(-c_.polarity);
}

void TWaveMeasures::ShiftDown() {
    p_[15] = p_[16];
    levels_[15] = levels_[16];
    p_[16] = p_[17];
    levels_[16] = levels_[17];
    p_[17] = 0;
    levels_[17] = 0;
    c_.polarity = ToInt16(-c_.polarity);
}

void TWaveMeasures::Run() {
    if (p_[16] != 0) {
        Refine();
        // Step 7.
        FindTWave(c_);
        for (int n = 14; n <= 17; ++n) levels_[n] = c_.PointLevel(n, true);
        const int wp = c_.polarity;
        // Step 8.
        if (-levels_[17] * wp <= levels_[16] * wp)
            VertexAngle(c_.lead, p_[15] >= 1 ? 15 : 13, 16, p_[17] >= 1 ? 17 : 18);
        else
            VertexAngle(c_.lead, 16, 17, 18);
        // Step 9.
        c_.measures[18] = std::fabs(MeasureSlopeAngle(c_.lead, p_[16]));
        if (p_[17] > 0) {
            const float m17 = std::fabs(MeasureSlopeAngle(c_.lead, p_[17]));
            if (m17 > c_.measures[18]) c_.measures[18] = m17;
        }
        // Step 10.
        if (c_.polarity > 0) {
            c_.measures[13] = static_cast<float>(levels_[16]);
            c_.measures[14] = static_cast<float>(-levels_[17]);
        } else {
            c_.measures[13] = static_cast<float>(levels_[17]);
            c_.measures[14] = static_cast<float>(-levels_[16]);
        }
        // Step 11.
        if (0 < p_[19] && p_[19] < p_[20]) c_.work.PostTWaveLevel = ToInt16(levels_[19]);
        TangentEnd();
    }
    // Step 13.
    if (p_[17] > 0) c_.work.CycleTPolarity = levels_[16] > 0 ? int16_t{1} : int16_t{-1};
}

// Steps 2 to 6.
void TWaveMeasures::Refine() {
    const int wp = c_.polarity;
    // Step 2.
    if (c_.shape_codes[14] < 2 && wp > 0 && p_[14] == 0 && p_[15] > 0 && p_[15] - p_[13] <= 10 &&
        levels_[15] + 3 < levels_[13] && levels_[13] + 30 < levels_[16])
        c_.shape_codes[14] = 2;
    // Step 3.
    if (p_[17] == 0 && levels_[15] * wp < 0 && p_[15] - p_[13] > 30 &&
        (std::abs(levels_[15]) > 10 || 3 * std::abs(levels_[15]) > std::abs(levels_[16])) &&
        std::abs(levels_[15] - levels_[13]) > 10 && (p_[14] == 0 || std::abs(levels_[15] - levels_[14]) > 10)) {
        ShiftUp();
        p_[15] = 0;
        levels_[15] = 0;
    }
    // Step 4.
    if (p_[17] == 0) {
        if (std::abs(levels_[16]) < 6 && p_[15] > 0 && p_[15] > p_[13] + 15 && levels_[15] * c_.polarity < -20) {
            ShiftUp();
            if (p_[14] >= 1) {
                p_[15] = p_[14];
                levels_[15] = levels_[14];
                p_[14] = 0;
                levels_[14] = 0;
            } else {
                p_[15] = 0;
                levels_[15] = 0;
            }
        }
        return;
    }
    // Step 5.
    if (std::abs(levels_[16]) < 10 && std::abs(levels_[17]) < 10) return;
    const int w2 = c_.polarity;
    if (-levels_[17] * w2 > levels_[16] * w2) {
        const int first = levels_[16] * w2;
        const bool near = p_[16] - p_[13] < 40;
        bool drop = false;
        if (w2 > 0)
            drop = first <= 3 || (first == 4 && 3 * std::abs(levels_[16]) < std::abs(levels_[17]) && near);
        else
            drop = first <= 4 || (first == 5 && Extended(2.5) * std::abs(levels_[16]) < std::abs(levels_[17]) && near);
        if (drop) {
            if (p_[15] > 0 && std::abs(levels_[14]) < std::abs(levels_[15])) {
                p_[14] = p_[15];
                levels_[14] = levels_[15];
            }
            ShiftDown();
        }
        return;
    }
    SmallSecondHump();
}

// Step 6: the second hump no larger than the first.
void TWaveMeasures::SmallSecondHump() {
    WorkArea& wa = c_.wa;
    CycleDelineationWork& w = c_.work;
    const float m = std::fabs(MeasureSlopeAngle(c_.lead, p_[17]));
    const int32_t late = wa.qtnorms.ExpectedQtSamples - 5;
    const long double l16 = levels_[16];
    const long double neg17 = -levels_[17];
    if (c_.polarity < 0 && (levels_[17] < -l16 / 5 || (levels_[17] < 3 && p_[17] - p_[6] > late))) {
        p_[18] = FindIsolineCrossing(c_.lead, 16, 17);
        p_[19] = p_[17];
        p_[17] = 0;
        levels_[17] = 0;
        return;
    }
    if (c_.polarity > 0 && ((neg17 < Extended(0.2) * l16 && m < kSharpHump) || neg17 < Extended(0.1) * l16 ||
                      (-levels_[17] <= 3 && p_[17] - p_[6] > late))) {
        // The second hump is the end of the T wave: the window and the
        // isoline line end there.
        if (p_[19] == 0) p_[19] = p_[18];
        p_[18] = p_[17];
        p_[17] = 0;
        levels_[17] = 0;
        w.WindowRight = p_[18];
        w.WindowRightLevel = c_.delineation[w.WindowRight];
        c_.SetIsoline(w.WindowRight, w.WindowRightLevel);
        for (int n = 9; n <= kCyclePoints; ++n) {
            levels_[n] = c_.PointLevel(n, true);
            // A rising isoline counts half where it would put a point of
            // the ST-T below it.
            if (n >= 13 && p_[n] != 0 && levels_[n] < 0 && w.IsolineSlope > 0.05f) {
                const float half = LineAt(w.IsolineRefPos, w.IsolineRefLevel, w.IsolineSlope * 0.5f, p_[n]);
                const int32_t v = HeightAbove(c_.delineation, p_[n], half);
                levels_[n] = std::abs(v) < 32000 ? v : 0;
            }
        }
        return;
    }
    if (c_.polarity > 0 && neg17 < Extended(0.3) * l16 && m < kSharpHump && p_[17] - p_[6] > late &&
        c_.analysis[p_[18]] > c_.analysis[p_[6]]) {
        // Follow the rise after point 18, up to 10 samples before the next
        // complex; the last cycle of a group has none and does not move.
        int32_t limit = 0;
        if (c_.cycle == 0)
            limit = wa.lead_complexes.LeadQrsOnset[c_.lead][1];
        else if (c_.cycle < wa.cycles.CycleCount[c_.group])
            limit = wa.lead_complexes.LeadQrsOnset[c_.lead][c_.cycle + 1];
        int32_t s = p_[18];
        int32_t v = levels_[18];
        while (s < limit - 10 && (c_.analysis[s + 1] > v || c_.analysis[s + 2] > v)) {
            ++s;
            v = c_.analysis[s];
        }
        if (s - p_[17] >= 15 && levels_[17] > -20) {
            p_[17] = 0;
            levels_[17] = 0;
        }
    }
}

double TWaveMeasures::Qtc(int32_t pos) const {
    return (static_cast<double>(pos - p_[6]) / 250) / std::sqrt(static_cast<double>(c_.wa.cycles.MeanRrInterval) / 250);
}

// Step 12.
void TWaveMeasures::TangentEnd() {
    WorkArea& wa = c_.wa;
    float& steepness = wa.points.TWaveHeight[c_.lead][c_.cycle];
    steepness = 0.0f;
    const int32_t lo = ToInt16(c_.work.IsolineRefPos + wa.qtnorms.QtNormMinSamples);
    const int32_t hi = ToInt16(c_.work.IsolineRefPos + wa.qtnorms.QtNormMaxSamples);
    const int32_t l16 = std::abs(levels_[16]), l17 = std::abs(levels_[17]);
    int32_t from = 0, to = 0;
    if (p_[17] > 0 && !(l17 <= 10 && (l17 <= 6 || p_[17] >= lo + 10)) && !(3 * l17 < l16 && p_[17] > hi - 10 && l17 < 15)) {
        from = p_[17];
        to = p_[18];
    } else if (p_[16] > 0 && l16 > 5) {
        from = p_[16];
        to = p_[17] >= 1 ? p_[17] : p_[18];
    }
    const auto& a = c_.analysis;
    int32_t tend = 0;
    // The window moves once at most, to the second hump.
    for (int pass = 0; pass < 2; ++pass) {
        if (from == 0 || to == 0 || to <= from) return;
        if (to - from < kShortTWindow) {
            tend = to;
            steepness = static_cast<float>(std::abs(a[from] - a[to])) / 10;
            break;
        }
        // The steepest 10-sample fall (rise for an inverted T) of the window.
        // Each slope is compared unrounded with the steepest one kept in
        // single precision, so a later equal slope whose tenth single
        // precision rounds down (0.7 -> 0.69999999) moves the tangent point.
        const int sense = a[from] > a[to] ? 1 : -1;
        float steepest = 0.0f;
        int32_t at = 0;
        for (int32_t x = from + 5; x <= to - 5; ++x) {
            const long double g = static_cast<long double>(sense * (a[x - 5] - a[x + 5])) / 10;
            if (g > steepest) {
                steepest = static_cast<float>(g);
                at = x + 5;
            }
        }
        if (at == 0) return;
        // Walk the tangent there down to the isoline; the tangent, its
        // distance to the isoline and the signal's height are extended.
        // Past the tangent's crossing the walk follows a slow tail while
        // the signal stands higher above the isoline than the tangent lies
        // below it.  In a single cycle of a lead with broadband noise that
        // height on the tail is the noise's swing, which only ever carries
        // the end later: there the crossing alone is the end.
        const bool follows_tail = c_.cycle == 0 || wa.noise.NoiseLevel[c_.lead] < kBroadbandNoiseLevel;
        tend = at;
        for (int32_t x = at; x < to; ++x) {
            const long double iso = c_.Isoline(x);
            bool taken = false;
            if (sense > 0) {
                const long double t = a[at] - static_cast<long double>(x - at) * steepest;
                const long double e = t - iso;
                const long double h = a[x] - iso;
                taken = e >= 0 || (follows_tail && h > 2 && -e < h);
            } else {
                const long double t = a[at] + static_cast<long double>(x - at) * steepest;
                taken = t - iso <= 0;
            }
            if (!taken) break;
            tend = x;
        }
        steepness = std::fabs(steepest);
        // The QT check: a corrected QT under its lower norm moves the end to
        // point 17 or 18 when that one lies within the norms.
        if (wa.cycles.MeanRrInterval <= 0 || Qtc(tend) >= kQtcLow) break;
        if (p_[17] > 0 && p_[17] >= to) {
            if (Qtc(p_[18]) < kQtcHigh && pass == 0) {
                from = p_[17];
                to = p_[18];
                continue;
            }
            if (p_[17] > tend && Qtc(p_[17]) >= kQtcLow && Qtc(p_[17]) < kQtcHigh) {
                tend = p_[17];
                break;
            }
            return;
        }
        if (Qtc(p_[18]) >= kQtcLow && Qtc(p_[18]) < kQtcHigh) tend = p_[18];
        break;
    }
    c_.measures[29] = static_cast<float>(tend - p_[6]);
}

}  // namespace

void MeasureTWave(StTCycle& c) { TWaveMeasures(c).Run(); }

}  // namespace ecg
