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
#include "analysis/delineation/remembered_arctan.h"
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
    if (points[4] == 0) {
        for (int i = 1; i <= 5; ++i) points[i] = 0;
    } else if (points[1] >= points[4]) {
        points[4] = 0;
        return PWavePart::kDone;
    }
    // V2, V3.
    onset_missing = points[1] == 0 ? 1 : 0;
    const int32_t fallback = stage_values.POnsetFallbackPos;
    if (points[1] == 0 && fallback > 0 && points[4] > fallback && (points[3] == 0 || points[3] >= fallback))
        points[1] = fallback;

    // V4.
    const int32_t ep1 = work.ExpectedPoint1;
    if (points[1] != 0) {
        if (!OverlapsPreviousT() && points[6] - points[1] > kShortOnset) {
            work.WindowLeft = points[1];
            stage_values.PLongChordFlag = 1;
        }
    } else {
        points[1] = work.WindowLeft;
        if (ep1 > 0) {
            if (points[4] > ep1 && (points[2] == 0 || points[2] - 10 >= ep1) &&
                (points[3] == 0 || points[3] - 10 >= ep1))
                points[1] = NearestValued(ep1);
            else if (points[4] - points[1] >= kInvertedReach && polarity < 0) {
                // Under broadband noise the averaged cycle's stretch before
                // the QRS keeps a residual dip that reads as an inverted P
                // without an onset; its complex and ST-T are still the
                // lead's best measure: the cycle keeps them without a P.
                if (cycle == 0 && wa.noise.NoiseLevel[lead] >= kBroadbandNoiseLevel) {
                    points[4] = 0;
                    return PWavePart::kDone;
                }
                return PWavePart::kReject;
            }
        }
        if (points[6] - points[1] > kLongChord && !OverlapsPreviousT() &&
            (points[5] == 0 || points[5] - points[1] > kLongP))
            stage_values.PLongChordFlag = 0;
    }

    // V5.
    previous_slope = work.IsolineSlope;
    work.WindowLeftLevel = delineation[work.WindowLeft];
    if (points[6] > work.WindowLeft) {
        work.IsolineRefPos = points[6];
        work.IsolineRefLevel = delineation[points[6]];
    }
    if (work.WindowLeft >= work.IsolineRefPos) return PWavePart::kReject;
    FitIsolineSlope(work.WindowLeft);
    const float half = work.IsolineSlope / 2.0f;
    work.IsolineAngle = static_cast<float>(-(180 / std::numbers::pi_v<long double>) *
                                        RememberedArctan(static_cast<long double>(half)));

    // V6.
    if (((points[6] - points[1] >= kFarOnset && stage_values.PLongChordFlag == 0) ||
         points[6] - points[1] > kFarthestOnset) &&
        points[3] == 0 && polarity > 0) {
        if (!(points[5] > 0 && analysis[points[1]] >= analysis[points[5]]))
            points[2] = points[3] = points[4] = points[5] = 0;
    }

    // V7.
    for (int i = 1; i <= 11; ++i) {
        if (points[i] == 0) {
            levels[i] = 0;
        } else if ((i == 3 || i == 4) && points[3] > 3) {
            const bool top = (polarity > 0 && i == 4) || (polarity < 0 && i == 3);
            const int32_t x = top ? PosOfLocalMax(lead, points[i]) : PosOfLocalMin(lead, points[i]);
            levels[i] = AnalysisHeight(x);
        } else {
            levels[i] = Height(points[i]);
        }
    }

    // V8.
    if (onset_missing == 1) {
        const bool bare = points[2] == 0 && points[3] == 0 && points[4] < ep1 + 10 && points[6] - points[5] > 10;
        if (bare && polarity > 0 && levels[5] < -2 && -levels[5] > levels[4]) {
            polarity = -1;
            points[1] = points[4];
            points[4] = points[5];
            points[5] = 0;
            return PWavePart::kValidation;
        }
        if (bare && polarity < 0 && levels[5] > 2 && -levels[4] < levels[5]) {
            polarity = 1;
            points[1] = points[4];
            points[4] = points[5];
            points[5] = 0;
            return PWavePart::kValidation;
        }
        if ((polarity > 0 && levels[4] < 0) || (polarity < 0 && levels[4] > 0)) {
            points[4] = 0;
            return PWavePart::kDone;
        }
    }

    // V9.
    if (OverlapsPreviousT()) {
        if (polarity > 0) {
            if (levels[4] < 0) points[4] = levels[4] = 0;
            if (levels[3] > 0) points[3] = levels[3] = 0;
        } else {
            if (levels[4] > 0) points[4] = levels[4] = 0;
            if (levels[3] < 0) points[3] = levels[3] = 0;
        }
        if (levels[1] > 0 && levels[1] > levels[3] && levels[1] > levels[4]) {
            // The onset itself is the top of the wave.
            if (levels[4] < 0 || levels[3] < 0) {
                polarity = -1;
                if (levels[3] < levels[4]) {
                    points[4] = points[3];
                    levels[4] = levels[3];
                }
                points[3] = NearestValued(static_cast<long long>(points[1]) + kOnTOnsetShift);
                levels[3] = Height(points[3]);
            } else {
                polarity = 1;
                points[4] = NearestValued(static_cast<long long>(points[1]) + kOnTOnsetShift);
                levels[4] = Height(points[4]);
            }
        }
    }

    // V10.
    if (levels[1] < 0) {
        if (levels[3] < 0) {
            levels[3] -= levels[1];
            if (levels[3] >= 0) {
                points[1] = points[3];
                points[3] = levels[3] = 0;
            }
        }
        if (levels[4] < 0) {
            levels[4] -= levels[1];
            if (levels[4] >= 0) points[4] = levels[4] = 0;
        }
    }

    // V11.
    if (polarity > 0 && levels[4] < 0 && static_cast<double>(work.IsolineSlope) < -0.1 &&
        0.75f * std::fabs(work.IsolineSlope) > std::fabs(previous_slope))
        return PWavePart::kReject;

    // V12.
    if (pwaves_moved == 1 || relabelled == 1) return PWavePart::kParameters;
    return PWavePart::kBoundaryRules;
}

}  // namespace ecg
