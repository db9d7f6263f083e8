// Validation of the placed P wave.  Its steps:
//   V1. no apex clears the P points; an onset at or after the apex ends
//       the stage with the apex cleared;
//   V2, V3. an onset the walk did not find is taken from the fallback;
//   V4. the window's left end moves to a confirmed onset; without one the
//       onset is the window's left end or the expected onset, and a chord
//       far from the QRS loses the long-chord mark;
//   V5. the isoline from the window's left end to the QRS onset;
//   V6. an upright P wave far from the QRS without a confirmed onset is
//       dropped;
//   V7. heights of points 1 to 11 above the isoline (points 3 and 4 at the
//       analysis signal's local extreme);
//   V8. without a found onset, an apex standing at the expected onset is
//       read as the onset of a wave of the other polarity;
//   V9. a P wave on the previous T wave keeps only apexes of its polarity;
//   V10. heights of a P wave whose onset lies below the isoline are taken
//       from the onset level;
//   V11. an upright P wave below a falling isoline much steeper than before
//       is rejected;
//   V12. the boundary rules, once per call, then the parameters.
#include <cmath>
#include <numbers>

#include "analysis/delineation/cycle_points.h"
#include "analysis/delineation/pwave_stage.h"
#include "base/rounding.h"

namespace ecg {
namespace {

constexpr int32_t kShortOnset = 20;      // samples: a confirmed onset further from the QRS moves the window
constexpr int32_t kInvertedReach = 30;   // samples: an inverted P without onset this far from the window end fails
constexpr int32_t kLongChord = 60;       // samples from the onset to the QRS onset
constexpr int32_t kLongP = 50;           // samples from the onset to the P end
constexpr int32_t kFarOnset = 87;        // samples: an upright P this far from the QRS needs a confirmed onset
constexpr int32_t kFarthestOnset = 250;  // samples: beyond this only a low P end keeps it
constexpr int32_t kOnTOnsetShift = 5;    // samples from the onset to the apex of a P on the T wave

}  // namespace

PWavePart PWaveCycle::Validation() {
    // V1.
    if (p[4] == 0) {
        for (int i = 1; i <= 5; ++i) p[i] = 0;
    } else if (p[1] >= p[4]) {
        p[4] = 0;
        return PWavePart::kDone;
    }
    // V2, V3.
    onset_missing = p[1] == 0 ? 1 : 0;
    const int32_t fallback = st.POnsetFallbackPos;
    if (p[1] == 0 && fallback > 0 && p[4] > fallback && (p[3] == 0 || p[3] >= fallback)) p[1] = fallback;

    // V4.
    const int32_t ep1 = w.ExpectedPoint1;
    if (p[1] != 0) {
        if (!OverlapsPreviousT() && p[6] - p[1] > kShortOnset) {
            w.WindowLeft = p[1];
            st.PLongChordFlag = 1;
        }
    } else {
        p[1] = w.WindowLeft;
        if (ep1 > 0) {
            if (p[4] > ep1 && (p[2] == 0 || p[2] - 10 >= ep1) && (p[3] == 0 || p[3] - 10 >= ep1))
                p[1] = Nvs(ep1);
            else if (p[4] - p[1] >= kInvertedReach && pol < 0)
                return PWavePart::kReject;
        }
        if (p[6] - p[1] > kLongChord && !OverlapsPreviousT() && (p[5] == 0 || p[5] - p[1] > kLongP))
            st.PLongChordFlag = 0;
    }

    // V5.
    previous_slope = w.IsolineSlope;
    w.WindowLeftLevel = s[w.WindowLeft];
    if (p[6] > w.WindowLeft) {
        w.IsolineRefPos = p[6];
        w.IsolineRefLevel = s[p[6]];
    }
    if (w.WindowLeft >= w.IsolineRefPos) return PWavePart::kReject;
    FitIsolineSlope(w.WindowLeft);
    const float half = w.IsolineSlope / 2.0f;
    w.IsolineAngle = static_cast<float>(-(180 / std::numbers::pi_v<long double>) *
                                        std::atan(static_cast<long double>(half)));

    // V6.
    if (((p[6] - p[1] >= kFarOnset && st.PLongChordFlag == 0) || p[6] - p[1] > kFarthestOnset) && p[3] == 0 &&
        pol > 0) {
        if (!(p[5] > 0 && r[p[1]] >= r[p[5]])) p[2] = p[3] = p[4] = p[5] = 0;
    }

    // V7.
    for (int i = 1; i <= 11; ++i) {
        if (p[i] == 0) {
            a[i] = 0;
        } else if ((i == 3 || i == 4) && p[3] > 3) {
            const bool top = (pol > 0 && i == 4) || (pol < 0 && i == 3);
            const int32_t x = top ? PosOfLocalMax(lead, p[i]) : PosOfLocalMin(lead, p[i]);
            a[i] = HeightR(x);
        } else {
            a[i] = HeightS(p[i]);
        }
    }

    // V8.
    if (onset_missing == 1) {
        const bool bare = p[2] == 0 && p[3] == 0 && p[4] < ep1 + 10 && p[6] - p[5] > 10;
        if (bare && pol > 0 && a[5] < -2 && -a[5] > a[4]) {
            pol = -1;
            p[1] = p[4];
            p[4] = p[5];
            p[5] = 0;
            return PWavePart::kValidation;
        }
        if (bare && pol < 0 && a[5] > 2 && -a[4] < a[5]) {
            pol = 1;
            p[1] = p[4];
            p[4] = p[5];
            p[5] = 0;
            return PWavePart::kValidation;
        }
        if ((pol > 0 && a[4] < 0) || (pol < 0 && a[4] > 0)) {
            p[4] = 0;
            return PWavePart::kDone;
        }
    }

    // V9.
    if (OverlapsPreviousT()) {
        if (pol > 0) {
            if (a[4] < 0) p[4] = a[4] = 0;
            if (a[3] > 0) p[3] = a[3] = 0;
        } else {
            if (a[4] > 0) p[4] = a[4] = 0;
            if (a[3] < 0) p[3] = a[3] = 0;
        }
        if (a[1] > 0 && a[1] > a[3] && a[1] > a[4]) {
            // The onset itself is the top of the wave.
            if (a[4] < 0 || a[3] < 0) {
                pol = -1;
                if (a[3] < a[4]) {
                    p[4] = p[3];
                    a[4] = a[3];
                }
                p[3] = Nvs(static_cast<long long>(p[1]) + kOnTOnsetShift);
                a[3] = HeightS(p[3]);
            } else {
                pol = 1;
                p[4] = Nvs(static_cast<long long>(p[1]) + kOnTOnsetShift);
                a[4] = HeightS(p[4]);
            }
        }
    }

    // V10.
    if (a[1] < 0) {
        if (a[3] < 0) {
            a[3] -= a[1];
            if (a[3] >= 0) {
                p[1] = p[3];
                p[3] = a[3] = 0;
            }
        }
        if (a[4] < 0) {
            a[4] -= a[1];
            if (a[4] >= 0) p[4] = a[4] = 0;
        }
    }

    // V11.
    if (pol > 0 && a[4] < 0 && static_cast<double>(w.IsolineSlope) < -0.1 &&
        0.75f * std::fabs(w.IsolineSlope) > std::fabs(previous_slope))
        return PWavePart::kReject;

    // V12.
    if (pwaves_moved == 1 || relabelled == 1) return PWavePart::kParameters;
    return PWavePart::kBoundaryRules;
}

}  // namespace ecg
