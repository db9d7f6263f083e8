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
    int32_t e = w.WindowLeft;
    if (p[1] > w.WindowLeft && window_onset > 0) {
        e = p[1];
        w.WindowLeftLevel = s[p[1]];
    }
    if (p[8] == 0) p[8] = p[6];
    if (p[5] > 0) {
        w.IsolineRefPos = p[5];
        w.IsolineRefLevel = s[p[5]];
    } else if (p[6] > 0) {
        w.IsolineRefPos = p[6];
        w.IsolineRefLevel = s[p[6]];
    }
    FitIsolineSlope(e);
    for (int i = 1; i <= 4; ++i) a[i] = p[i] == 0 ? 0 : pol * HeightS(p[i]);

    const int32_t a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4];
    const int32_t d1 = a2 - a1;
    const int32_t d2 = a2 > a4 ? a4 - a3 : a2 - a3;
    const int32_t d3 = a2 > a4 ? a2 - a3 : a4 - a3;
    const int32_t d4 = a4;
    const int16_t nl = wa.noise.NoiseLevel[lead];
    // Both humps taken for one: onset, apex and end of the later, or the
    // turn as the onset.
    auto flip = [&] {
        if (pol < 0 && p[5] == 0) {
            p[5] = p[4];
            p[4] = p[3];
            p[1] = p[2];
            p[2] = p[3] = 0;
            pol = 1;
        } else {
            p[1] = p[3];
            p[2] = p[3] = 0;
        }
    };
    auto times = [](float factor, int32_t x) { return factor * static_cast<float>(x); };

    if (p[6] - p[3] >= 30 && (p[4] - p[2] >= 25 || p[4] - p[1] >= 35) && d4 > ExtendedProduct(0.7, d1)) {
        if (Abs(a2) <= Abs(a3) || (pol < 0 && a2 - a3 > 2)) {
            p[1] = p[2];
        } else {
            p[1] = p[3];
            p[3] = 0;
        }
        st.POnsetFallbackPos = 0;
        p[2] = 0;
        return kJ;
    }
    if (pol < 0 && window_onset == 0 && times(1.5f, a4) < static_cast<float>(-a1) && a4 < 3) {
        p[5] = p[4];
        p[4] = p[3];
        p[3] = p[2];
        p[2] = p[1];
        p[1] = 0;
        pol = static_cast<int16_t>(-pol);
        return kW;
    }
    if (d1 >= times(2.5f, d2) && d1 >= times(2.5f, d4)) {
        p[4] = p[2];
        p[5] = p[3];
        p[2] = p[3] = 0;
        if (window_onset == 0 && p[1] > 0) {
            p[3] = p[1];
            p[1] = 0;
            return kQ;
        }
        return kJ;
    }
    if (d4 >= times(2.5f, d2) && d4 >= times(2.5f, d1)) {
        if (window_onset != 0) {
            if (times(0.25f, d4) >= static_cast<float>(d2)) {
                p[1] = p[3];
                p[3] = 0;
            } else {
                p[1] = p[2];
            }
            p[2] = 0;
            return kJ;
        }
        if (p[4] - p[1] >= 20 && p[6] - p[1] >= 40) {
            p[1] = p[3];
            p[3] = p[2] = 0;
            return kJ;
        }
        p[1] = p[2] = 0;
        return kQ;
    }
    if (d2 >= times(2.5f, d1) && d2 >= times(2.5f, d4)) {
        p[1] = p[2];
        p[2] = 0;
        p[5] = p[4];
        p[4] = p[3];
        p[3] = 0;
        pol = static_cast<int16_t>(-pol);
        if (window_onset != 0) return kJ;
        while (v.pos(k) < p[4] - 2 && k > 1) --k;
        p[1] = 0;
        return kO;
    }
    if (d3 >= times(2.5f, d1) && d3 >= times(2.5f, d4)) {
        if (d4 >= d1 && a2 < a4 && p[6] - p[4] >= 8) {
            if (window_onset != 0 || p[6] - p[2] >= 45) {
                p[1] = p[2];
                p[2] = 0;
                return kJ;
            }
            p[1] = p[2] = 0;
            return kQ;
        }
        p[5] = p[4];
        p[4] = p[3];
        pol = static_cast<int16_t>(-pol);
        if (window_onset != 0) {
            p[3] = 0;
            p[1] = p[2];
            p[2] = 0;
            return kJ;
        }
        p[3] = p[2];
        p[1] = p[2] = 0;
        return kQ;
    }
    if (d2 <= times(0.5f, d4) && d2 <= times(0.5f, d1) && p[6] - p[2] <= 30) {
        if (a2 >= a4) p[4] = p[2];
        p[2] = 0;
        if (window_onset != 0 && p[6] - p[1] >= 67) {
            p[3] = 0;
            return kJ;
        }
        p[3] = p[1];
        p[1] = 0;
        return kQ;
    }
    if (d2 < ExtendedProduct(0.3, d4) && d2 < ExtendedProduct(0.3, d1) && p[4] - p[2] <= 15) {
        if (a2 > a4) p[4] = p[2];
        p[2] = 0;
        if (window_onset != 0 || p[1] <= 0 || (w.ExpectedPoint1 != 0 && p[1] <= w.ExpectedPoint1 + 2)) {
            p[3] = 0;
            return kJ;
        }
        p[3] = p[1];
        p[1] = 0;
        return kQ;
    }
    if (static_cast<long double>(a4) / Extended(1.8) < a2 && a2 < ExtendedProduct(1.8, a4) && Abs(a3) < a4 &&
        (p[6] - p[3] > 62 || (p[1] > 0 && p[6] - p[1] > 55 && p[6] - p[3] >= 30))) {
        flip();
        return kJ;
    }
    if (d1 <= d2 && d1 <= d4) {
        if (window_onset != 0) {
            p[1] = p[2];
            p[2] = 0;
            return kJ;
        }
        if (p[8] - p[2] > 38 && (nl > 0 || 2 * Abs(a2 - a1) < Abs(a3) || 2 * Abs(a2 - a1) < Abs(a4))) {
            p[1] = p[2];
            p[2] = 0;
            return kJ;
        }
        p[2] = p[1] = 0;
        return kQ;
    }
    if ((p[4] - p[2] >= 30 && -3 < a3 && a3 < 3) ||
        (p[4] - p[2] >= 25 && d1 < ExtendedProduct(1.6, a4 - a3) && a4 - a3 < ExtendedProduct(1.6, d1) && a3 < 0)) {
        bool earlier = false;
        if (p[6] - p[4] < 25 && p[6] - p[2] <= 50 && a2 >= a4) {
            earlier = true;
        } else if ((p[6] - p[4] < 30 && p[6] - p[2] <= 60 && a2 >= ExtendedProduct(1.4, a4)) ||
                   a2 >= ExtendedProduct(1.7, a4)) {
            earlier = true;
        } else if (window_onset != 0 || p[6] - p[4] >= 20 || a4 - a3 > 4) {
            p[1] = p[3];
            p[3] = p[2] = 0;
            return kJ;
        } else {
            earlier = true;
        }
        if (earlier) {
            // Take the earlier hump.
            p[4] = p[2];
            p[2] = 0;
            p[5] = p[3];
            p[3] = 0;
            if (window_onset != 0) return kJ;
            p[3] = p[1];
            p[1] = 0;
            return kQ;
        }
    }
    if (d4 < d1 && d4 < d2) {
        if (d4 >= 4 && p[6] - p[3] > 30 && p[6] - p[1] > 50) {
            flip();
            return kJ;
        }
        p[5] = p[4];
        p[4] = p[3];
        p[3] = p[2];
        pol = static_cast<int16_t>(-pol);
        if (window_onset == 0) {
            p[2] = p[1];
            p[1] = 0;
            return kW;
        }
        p[2] = 0;
        return kJ;
    }
    if (d2 > kPSearchParam4 || p[4] - p[2] >= 30) {
        flip();
        return kJ;
    }
    // Any other case: one wave with a notch.
    if (p[6] - p[4] >= 15) code[7] = kTwoHumpedP;
    if (a2 > a4) p[4] = p[2];
    p[2] = 0;
    if (window_onset != 0) {
        if (a4 > ExtendedProduct(1.4, a2 - a1)) p[1] = p[3];
        p[3] = 0;
        return kJ;
    }
    if (p[8] - p[1] > 38 && 2 * (a2 - a1) < a4) {
        if (a4 > ExtendedProduct(1.4, a2 - a1)) p[1] = p[3];
        p[3] = 0;
        return kJ;
    }
    if (a1 >= 0) {
        p[3] = 0;
        return kJ;
    }
    p[3] = p[1];
    p[1] = 0;
    return kQ;
}

PWavePart PWaveCycle::Junction() {
    if (p[3] > 0 && p[4] - p[3] > 50 && p[1] == 0) p[3] = 0;

    // An inverted P wave close to the QRS: its onset follows the trace down
    // to the lowest sample before it.
    if (pol < 0 && p[6] - p[4] < 20 && p[1] > 0 && p[6] - p[1] <= 35 && p[3] == 0) {
        int32_t b = p[1], t = p[1] - 1;
        while (t >= 1) {
            while (t > w.WindowLeft && t > p[1] - 20 && s[t] == kNoSample) --t;
            if (t < 1 || s[t] <= kNoSample) break;
            if (s[t] < s[b] || (s[t] == s[b] && p[1] - t <= 10)) {
                b = t;
                --t;
            } else {
                break;
            }
        }
        if (s[p[1]] - 2 > s[b]) {
            p[3] = p[1];
            p[1] = b;
        }
    }

    // No onset: the apex is the onset of an opposite wave next to a wave the
    // QRS-onset side marked before the QRS.
    if (p[1] == 0 && p[3] == 0) {
        const bool marked = code[2] == kWaveBeforeQrs ||
                            (cycle == 0 && wa.meas.Measurements.LeadCodes[lead][2] == kWaveBeforeQrs);
        if (!OverlapsPreviousT() && marked && p[4] > 0 && p[6] - p[4] < 40) {
            p[1] = p[4];
            if (p[5] > 0) {
                p[4] = p[5];
            } else {
                p[4] = Nvs(static_cast<long long>(p[6]) - 3);
                const int32_t anchor = w.CycleAnchor;
                if (pol > 0 && p[6] < anchor && p[7] == 0 && p[9] > anchor) {
                    p[6] = Nvs(anchor);
                    p[8] = p[6];
                }
            }
            p[5] = 0;
            pol = static_cast<int16_t>(-pol);
        }
    }
    return PWavePart::kValidation;
}

}  // namespace ecg
