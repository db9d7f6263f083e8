// The measurement record of one ECG: every number and coded property that
// the analysis produces for the decision tables and the result documents.
//
// Layout, packed without gaps (2824 bytes, also its size inside a series
// snapshot):
//
//   part             type    index ranges          meaning
//   ---------------  ------  --------------------  ---------------------------------
//   EcgNumber        int32   -                     number of an ECG (set by the
//                                                  request driver, not the analysis)
//   Values           single  row 0..12, field 1..46  row 0 the whole ECG, rows 1..12
//                                                  the leads by lead number (1 I,
//                                                  2 II, 3 III, 4 aVR, 5 aVL, 6 aVF,
//                                                  7..12 V1..V6), never by slot
//   LeadCodes        int16   lead 1..12, code 1..15  coded properties of each lead
//   EcgCodes         int16   code 1..34            coded properties of the ECG
//
// Units.  Amplitudes are millimetres at the standard gain: signal units of
// 10 microvolts divided by 10 (1.0 = 0.1 mV).  Negative waves (P-, Q, S, T-)
// are stored as positive magnitudes; ST is signed.  Durations and intervals
// are seconds (samples / 250), angles and the axis degrees, rates per minute
// as whole numbers.  A code of 0 means absent unless its column says
// otherwise.
//
// Column labels are phrase slots: value field f at 531 + f, per-lead code c
// at 577 + c, whole-ECG code k at 592 + k.
//
// Lead-row fields 1..30 are the lead's measures of its typical cycle (1..14
// amplitudes, 15..21 angles and shape measures, 22..30 durations), first
// from the averaged cycle's delineation and then settled field by field by
// the per-lead assembly from the lead's summary cycle or the medoid of its
// cycles:
//   1 P+   2 P- (magnitude)   3 P (the larger of 1 and 2)   4 Q   5 first R
//   6 R'   7 R (main R, used for the QRS sums)   8 first S   9 S'   10 S (main)
//   11 ST-T (T apex above the ST level)   12 ST (signed)   13 T+   14 T-
//   17 P slope angle   18 T slope angle   19 ST angle (signed)
//   20 ST convexity (mean over the usable cycles)   21 T symmetry
//   22 R-to-S time   23 intrinsicoid deflection   24 P duration   25 PQ
//   26 Q duration   27 S duration   28 QRS   29 QT   30 S width
// and further: 40, 41 the lead's limit values, 42 T+ minus T-, 43 atrial
// wave amplitude, 44 noise level / 10, 45 R plus the larger of Q and S (S
// when equal).  Fields 15, 16, 31..39 and 46 are unused in lead rows, except
// row 1 fields 31..33 (heart rate, lowest, highest), rows 1 and 2 field 35
// (lowest and highest episode rate) and row 1 field 46 (upper QT limit).
//
// Row 0: 15 age in years, 16 electrical axis, 24 P duration, 25 PQ, 28 QRS,
// 29 QT, 31 heart rate, 32 lowest and 33 highest rate, 34 day count, 35
// episode rate, 36 atrial rate, 37 shortest and 38 longest cycle PQ, 39
// Sokolow index (mm), 44 noise value, 46 QTc.
//
// Per-lead codes: 1 P phase type (1 none, 2 positive, 3 negative, 4 two-
// phase), 2 pre-excitation shape (2 present), 3 R size class, 4 S size
// class, 5 T-wave type, 6 QRS shape class, 7 characteristic P code, 8 QRS
// complex type (7 small or unrecognised), 9 P shape over the cycles, 10 P
// angle class, 11 T angle class, 12 ST angle class, 13 ST convexity class,
// 14 ST-T pattern, 15 T symmetry class.
//
// Whole-ECG codes: 1 sex, 2 axis class, 3 raised pressure, 4 and 5 the two
// diagnosis codes of the patient record (21 = artificial pacemaker), 6
// rhythm class, 7..34 the rhythm, ectopy and episode indicators.  The
// analysis driver starts codes 1..6, 8, 10, 15, 16 at 0 and the others at 1.
#pragma once

#include <cstdint>

#include "base/checked.h"

namespace ecg {

struct Tpar {
    int32_t EcgNumber = 0;
    CheckedArray<CheckedArray<float, 1, 46>, 0, 12> Values;
    CheckedArray<CheckedArray<int16_t, 1, 15>, 1, 12> LeadCodes;
    CheckedArray<int16_t, 1, 34> EcgCodes;
    bool operator==(const Tpar&) const = default;
};

// Lead-row value fields of Tpar::Values.
namespace tpar_field {
inline constexpr int kPPositive = 1;
inline constexpr int kPNegative = 2;
inline constexpr int kP = 3;
inline constexpr int kQ = 4;
inline constexpr int kFirstR = 5;
inline constexpr int kSecondR = 6;
inline constexpr int kR = 7;
inline constexpr int kFirstS = 8;
inline constexpr int kSecondS = 9;
inline constexpr int kS = 10;
inline constexpr int kStT = 11;
inline constexpr int kSt = 12;
inline constexpr int kTPositive = 13;
inline constexpr int kTNegative = 14;
inline constexpr int kPAngle = 17;
inline constexpr int kTAngle = 18;
inline constexpr int kStAngle = 19;
inline constexpr int kStConvexity = 20;
inline constexpr int kTSymmetry = 21;
inline constexpr int kPDuration = 24;
inline constexpr int kPq = 25;
inline constexpr int kQDuration = 26;
inline constexpr int kQrs = 28;
inline constexpr int kQt = 29;
inline constexpr int kRPlusQOrS = 45;
inline constexpr int kLastCycleField = 30;  // fields 1..30 mirror the cycle measures
}  // namespace tpar_field

// Per-lead codes of Tpar::LeadCodes.
namespace tpar_code {
inline constexpr int kPPhase = 1;
inline constexpr int kPreExcitation = 2;
inline constexpr int kRSize = 3;
inline constexpr int kSSize = 4;
inline constexpr int kTType = 5;
inline constexpr int kQrsShape = 6;
inline constexpr int kComplexType = 8;
inline constexpr int kPShape = 9;
inline constexpr int kPAngleClass = 10;
inline constexpr int kTAngleClass = 11;
inline constexpr int kStAngleClass = 12;
inline constexpr int kStConvexityClass = 13;
inline constexpr int kStTPattern = 14;
inline constexpr int kTSymmetryClass = 15;
inline constexpr int16_t kSmallComplex = 7;  // complex type of a small or unrecognised QRS
}  // namespace tpar_code

static_assert(sizeof(Tpar) == 2824, "the measurement record keeps its packed size");

}  // namespace ecg
