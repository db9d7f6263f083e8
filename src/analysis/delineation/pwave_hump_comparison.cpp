// The hump comparison and the junction of the P-wave walk.
//
// The hump comparison judges two humps or phases between points 1 and 6:
// point 2 the earlier apex, point 3 the turn between the two, point 4 the
// later apex.  With the heights taken along the isoline line from the
// window's left end (or the onset) to the P end, in the sense of the P
// wave's polarity,
//   d1 = A2 - A1  the earlier hump over the onset,
//   d2, d3        the depth of the turn below the lower and the higher hump,
//   d4 = A4       the later hump,
// the first rule of a fixed list that matches decides which hump is the P
// wave, whether the two are one notched wave or the two phases of a
// biphasic one, and where the walk goes on (the flat walk, the second-hump
// onset walk, the onset walk or the junction).
//
// The junction drops a turn far from the apex without an onset, follows the
// onset of an inverted P wave close to the QRS down the falling trace, and
// takes the apex as the onset of an opposite wave when the QRS-onset side
// marked a wave before the QRS and no onset was found; then the validation.
#include <cstdlib>

#include "analysis/delineation/pwave_stage.h"

namespace ecg {

using namespace tpar;

namespace {

int Abs(int x) { return std::abs(x); }

}  // namespace

PWavePart PWaveCycle::HumpComparison() {
    constexpr PWavePart kQ = PWavePart::kFlatWalk;
    constexpr PWavePart kJ = PWavePart::kJunction;
    constexpr PWavePart kW = PWavePart::kSecondHumpOnsetWalk;
    constexpr PWavePart kO = PWavePart::kOnsetWalk;

    // The isoline line from the window's left end (or the onset) to the P
    // end (or the QRS onset).
    int32_t e = work.WindowLeft;
    if (points[1] > work.WindowLeft && window_onset > 0) {
        e = points[1];
        work.WindowLeftLevel = delineation[points[1]];
    }
    if (points[8] == 0) points[8] = points[6];
    if (points[5] > 0) {
        work.IsolineRefPos = points[5];
        work.IsolineRefLevel = delineation[points[5]];
    } else if (points[6] > 0) {
        work.IsolineRefPos = points[6];
        work.IsolineRefLevel = delineation[points[6]];
    }
    FitIsolineSlope(e);
    for (int i = 1; i <= 4; ++i) levels[i] = points[i] == 0 ? 0 : polarity * Height(points[i]);

    const int32_t a1 = levels[1], a2 = levels[2], a3 = levels[3], a4 = levels[4];
    const int32_t d1 = a2 - a1;
    const int32_t d2 = a2 > a4 ? a4 - a3 : a2 - a3;
    const int32_t d3 = a2 > a4 ? a2 - a3 : a4 - a3;
    const int32_t d4 = a4;
    const int16_t nl = wa.noise.NoiseLevel[lead];
    // Both humps taken for one: onset, apex and end of the later, or the
    // turn as the onset.
    auto flip = [&] {
        if (polarity < 0 && points[5] == 0) {
            points[5] = points[4];
            points[4] = points[3];
            points[1] = points[2];
            points[2] = points[3] = 0;
            polarity = 1;
        } else {
            points[1] = points[3];
            points[2] = points[3] = 0;
        }
    };
    auto times = [](float factor, int32_t x) { return factor * static_cast<float>(x); };

    if (points[6] - points[3] >= 30 && (points[4] - points[2] >= 25 || points[4] - points[1] >= 35) &&
        d4 > ExtendedProduct(0.7, d1)) {
        if (Abs(a2) <= Abs(a3) || (polarity < 0 && a2 - a3 > 2)) {
            points[1] = points[2];
        } else {
            points[1] = points[3];
            points[3] = 0;
        }
        stage_values.POnsetFallbackPos = 0;
        points[2] = 0;
        return kJ;
    }
    if (polarity < 0 && window_onset == 0 && times(1.5f, a4) < static_cast<float>(-a1) && a4 < 3) {
        points[5] = points[4];
        points[4] = points[3];
        points[3] = points[2];
        points[2] = points[1];
        points[1] = 0;
        polarity = static_cast<int16_t>(-polarity);
        return kW;
    }
    if (d1 >= times(2.5f, d2) && d1 >= times(2.5f, d4)) {
        points[4] = points[2];
        points[5] = points[3];
        points[2] = points[3] = 0;
        if (window_onset == 0 && points[1] > 0) {
            points[3] = points[1];
            points[1] = 0;
            return kQ;
        }
        return kJ;
    }
    if (d4 >= times(2.5f, d2) && d4 >= times(2.5f, d1)) {
        if (window_onset != 0) {
            if (times(0.25f, d4) >= static_cast<float>(d2)) {
                points[1] = points[3];
                points[3] = 0;
            } else {
                points[1] = points[2];
            }
            points[2] = 0;
            return kJ;
        }
        if (points[4] - points[1] >= 20 && points[6] - points[1] >= 40) {
            points[1] = points[3];
            points[3] = points[2] = 0;
            return kJ;
        }
        points[1] = points[2] = 0;
        return kQ;
    }
    if (d2 >= times(2.5f, d1) && d2 >= times(2.5f, d4)) {
        points[1] = points[2];
        points[2] = 0;
        points[5] = points[4];
        points[4] = points[3];
        points[3] = 0;
        polarity = static_cast<int16_t>(-polarity);
        if (window_onset != 0) return kJ;
        while (candidates.pos(cursor) < points[4] - 2 && cursor > 1) --cursor;
        points[1] = 0;
        return kO;
    }
    if (d3 >= times(2.5f, d1) && d3 >= times(2.5f, d4)) {
        if (d4 >= d1 && a2 < a4 && points[6] - points[4] >= 8) {
            if (window_onset != 0 || points[6] - points[2] >= 45) {
                points[1] = points[2];
                points[2] = 0;
                return kJ;
            }
            points[1] = points[2] = 0;
            return kQ;
        }
        points[5] = points[4];
        points[4] = points[3];
        polarity = static_cast<int16_t>(-polarity);
        if (window_onset != 0) {
            points[3] = 0;
            points[1] = points[2];
            points[2] = 0;
            return kJ;
        }
        points[3] = points[2];
        points[1] = points[2] = 0;
        return kQ;
    }
    if (d2 <= times(0.5f, d4) && d2 <= times(0.5f, d1) && points[6] - points[2] <= 30) {
        if (a2 >= a4) points[4] = points[2];
        points[2] = 0;
        if (window_onset != 0 && points[6] - points[1] >= 67) {
            points[3] = 0;
            return kJ;
        }
        points[3] = points[1];
        points[1] = 0;
        return kQ;
    }
    if (d2 < ExtendedProduct(0.3, d4) && d2 < ExtendedProduct(0.3, d1) && points[4] - points[2] <= 15) {
        if (a2 > a4) points[4] = points[2];
        points[2] = 0;
        if (window_onset != 0 || points[1] <= 0 || (work.ExpectedPoint1 != 0 && points[1] <= work.ExpectedPoint1 + 2)) {
            points[3] = 0;
            return kJ;
        }
        points[3] = points[1];
        points[1] = 0;
        return kQ;
    }
    if (static_cast<long double>(a4) / Extended(1.8) < a2 && a2 < ExtendedProduct(1.8, a4) && Abs(a3) < a4 &&
        (points[6] - points[3] > 62 || (points[1] > 0 && points[6] - points[1] > 55 && points[6] - points[3] >= 30))) {
        flip();
        return kJ;
    }
    if (d1 <= d2 && d1 <= d4) {
        if (window_onset != 0) {
            points[1] = points[2];
            points[2] = 0;
            return kJ;
        }
        if (points[8] - points[2] > 38 && (nl > 0 || 2 * Abs(a2 - a1) < Abs(a3) || 2 * Abs(a2 - a1) < Abs(a4))) {
            points[1] = points[2];
            points[2] = 0;
            return kJ;
        }
        points[2] = points[1] = 0;
        return kQ;
    }
    if ((points[4] - points[2] >= 30 && -3 < a3 && a3 < 3) ||
        (points[4] - points[2] >= 25 && d1 < ExtendedProduct(1.6, a4 - a3) && a4 - a3 < ExtendedProduct(1.6, d1) &&
         a3 < 0)) {
        bool earlier = false;
        if (points[6] - points[4] < 25 && points[6] - points[2] <= 50 && a2 >= a4) {
            earlier = true;
        } else if ((points[6] - points[4] < 30 && points[6] - points[2] <= 60 && a2 >= ExtendedProduct(1.4, a4)) ||
                   a2 >= ExtendedProduct(1.7, a4)) {
            earlier = true;
        } else if (window_onset != 0 || points[6] - points[4] >= 20 || a4 - a3 > 4) {
            points[1] = points[3];
            points[3] = points[2] = 0;
            return kJ;
        } else {
            earlier = true;
        }
        if (earlier) {
            // Take the earlier hump.
            points[4] = points[2];
            points[2] = 0;
            points[5] = points[3];
            points[3] = 0;
            if (window_onset != 0) return kJ;
            points[3] = points[1];
            points[1] = 0;
            return kQ;
        }
    }
    if (d4 < d1 && d4 < d2) {
        if (d4 >= 4 && points[6] - points[3] > 30 && points[6] - points[1] > 50) {
            flip();
            return kJ;
        }
        points[5] = points[4];
        points[4] = points[3];
        points[3] = points[2];
        polarity = static_cast<int16_t>(-polarity);
        if (window_onset == 0) {
            points[2] = points[1];
            points[1] = 0;
            return kW;
        }
        points[2] = 0;
        return kJ;
    }
    if (d2 > kPHumpNotchDepth || points[4] - points[2] >= 30) {
        flip();
        return kJ;
    }
    // Any other case: one wave with a notch.
    if (points[6] - points[4] >= 15) shape_codes[7] = kTwoHumpedP;
    if (a2 > a4) points[4] = points[2];
    points[2] = 0;
    if (window_onset != 0) {
        if (a4 > ExtendedProduct(1.4, a2 - a1)) points[1] = points[3];
        points[3] = 0;
        return kJ;
    }
    if (points[8] - points[1] > 38 && 2 * (a2 - a1) < a4) {
        if (a4 > ExtendedProduct(1.4, a2 - a1)) points[1] = points[3];
        points[3] = 0;
        return kJ;
    }
    if (a1 >= 0) {
        points[3] = 0;
        return kJ;
    }
    points[3] = points[1];
    points[1] = 0;
    return kQ;
}

PWavePart PWaveCycle::Junction() {
    if (points[3] > 0 && points[4] - points[3] > 50 && points[1] == 0) points[3] = 0;

    // An inverted P wave close to the QRS: its onset follows the trace down
    // to the lowest sample before it.
    if (polarity < 0 && points[6] - points[4] < 20 && points[1] > 0 && points[6] - points[1] <= 35 && points[3] == 0) {
        int32_t b = points[1], t = points[1] - 1;
        while (t >= 1) {
            while (t > work.WindowLeft && t > points[1] - 20 && delineation[t] == kNoSample) --t;
            if (t < 1 || delineation[t] <= kNoSample) break;
            if (delineation[t] < delineation[b] || (delineation[t] == delineation[b] && points[1] - t <= 10)) {
                b = t;
                --t;
            } else {
                break;
            }
        }
        if (delineation[points[1]] - 2 > delineation[b]) {
            points[3] = points[1];
            points[1] = b;
        }
    }

    // No onset: the apex is the onset of an opposite wave next to a wave the
    // QRS-onset side marked before the QRS.
    if (points[1] == 0 && points[3] == 0) {
        const bool marked = shape_codes[cycle_code::kPreExcitation] == kWaveBeforeQrs ||
                            (cycle == 0 &&
                             wa.meas.Measurements.LeadCodes[lead][lead_code::kPreExcitation] == kWaveBeforeQrs);
        if (!OverlapsPreviousT() && marked && points[4] > 0 && points[6] - points[4] < 40) {
            points[1] = points[4];
            if (points[5] > 0) {
                points[4] = points[5];
            } else {
                points[4] = NearestValued(static_cast<long long>(points[6]) - 3);
                const int32_t anchor = work.CycleAnchor;
                if (polarity > 0 && points[6] < anchor && points[7] == 0 && points[9] > anchor) {
                    points[6] = NearestValued(anchor);
                    points[8] = points[6];
                }
            }
            points[5] = 0;
            polarity = static_cast<int16_t>(-polarity);
        }
    }
    return PWavePart::kValidation;
}

}  // namespace ecg
