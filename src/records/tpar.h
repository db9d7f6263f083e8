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
// The fields and codes, each with its meaning and unit, are named below the
// record, in one group per part it indexes.
#pragma once

#include <cstdint>

#include "base/checked.h"

namespace ecg {

// Bounds of the record's parts: fields per row, codes per lead, whole-ECG codes.
inline constexpr int kTparFields = 46;
inline constexpr int kTparLeadCodes = 15;
inline constexpr int kTparEcgCodes = 34;

struct Tpar {
    int32_t EcgNumber = 0;
    CheckedArray<CheckedArray<float, 1, kTparFields>, 0, 12> Values;
    CheckedArray<CheckedArray<int16_t, 1, kTparLeadCodes>, 1, 12> LeadCodes;
    CheckedArray<int16_t, 1, kTparEcgCodes> EcgCodes;
    bool operator==(const Tpar&) const = default;
};

// The record's vocabulary.  Each group below names the indices of one part
// of the record, with the unit of a value field or the values of a code.  A
// number has its meaning only in its own group: field 44 is the noise level
// of a lead in a lead row and the noise value of the ECG in row 0; field 46
// is the QTc in row 0 and the upper QT limit in row 1.  The decision tables
// address the same cells by these numbers.
namespace tpar {

// Fields of row 0 of Tpar::Values, the whole ECG.  Fields 1..14, 17..23, 26,
// 27, 30, 40..43 and 45 of row 0 are never written.  Rows 1 and 2 carry some
// whole-ECG values under the same field numbers: row 1 fields 31..33 (heart
// rate, lowest, highest), rows 1 and 2 field 35 (lowest and highest episode
// rate), and row 1 field 46 (kUpperQtLimit).
namespace ecg_field {
inline constexpr int kAge = 15;          // patient age, whole years
inline constexpr int kAxis = 16;         // electrical axis of the QRS, whole degrees
inline constexpr int kPDuration = 24;    // P-wave duration, s
inline constexpr int kPq = 25;           // PQ interval, s
inline constexpr int kQrs = 28;          // QRS duration, s, in steps of 0.01
inline constexpr int kQt = 29;           // QT interval, s
inline constexpr int kHeartRate = 31;    // per minute
inline constexpr int kLowestRate = 32;   // per minute; 0 when the heart rate lies outside 32..33
inline constexpr int kHighestRate = 33;  // per minute
inline constexpr int kDayCount = 34;     // day count of the patient record, 0 when none
inline constexpr int kEpisodeRate = 35;  // rate of an ectopic or migration episode, per minute
inline constexpr int kAtrialRate = 36;   // per minute
inline constexpr int kSmallestPq = 37;   // shortest PQ of the cycles, s
inline constexpr int kLargestPq = 38;    // longest PQ of the cycles, s
inline constexpr int kSokolow = 39;      // S of V1 plus the larger R of V5 and V6, mm
inline constexpr int kNoise = 44;        // noise value of a one-lead-per-group recording (its lead's field 44), else 0
inline constexpr int kQtc = 46;          // QT / sqrt(mean RR in s), s
inline constexpr int kUpperQtLimit = 46; // row 1 only: the upper QT limit, s, to 0.01
}  // namespace ecg_field

// Fields of a lead row (rows 1..12) of Tpar::Values.  Fields 1..30 are the
// lead's typical-cycle measures, numbered as the cycle measures
// (cycle_field) they are taken from: 1..14 amplitudes in mm (negative waves
// as magnitudes), 17..21 angles and shape measures, 22..30 durations in s.
// Fields 15, 16, 31..39 and 46 are not lead values (see ecg_field for the
// whole-ECG values that rows 1 and 2 carry there).
namespace lead_field {
inline constexpr int kPPositive = 1;    // positive phase of the P wave, mm
inline constexpr int kPNegative = 2;    // negative phase of the P wave, magnitude, mm
inline constexpr int kP = 3;            // P amplitude: finally the larger of 1 and 2, mm
inline constexpr int kQ = 4;            // Q wave, magnitude, mm
inline constexpr int kFirstR = 5;       // first R wave, mm
inline constexpr int kSecondR = 6;      // second R wave (R'), mm
inline constexpr int kR = 7;            // main R wave, the larger of the two, mm; used for the QRS sums
inline constexpr int kFirstS = 8;       // first S wave, magnitude, mm
inline constexpr int kSecondS = 9;      // second S wave (S'), magnitude, mm
inline constexpr int kS = 10;           // main S wave, magnitude, mm
inline constexpr int kStT = 11;         // height of the T apex above the ST level, mm
inline constexpr int kSt = 12;          // ST deviation at the end of the QRS, signed, mm
inline constexpr int kTPositive = 13;   // positive phase of the T wave, mm
inline constexpr int kTNegative = 14;   // negative phase of the T wave, magnitude, mm
inline constexpr int kPAngle = 17;      // angle of the P wave's slope, degrees
inline constexpr int kTAngle = 18;      // angle of the T wave's slope, degrees
inline constexpr int kStAngle = 19;     // angle of the ST segment, signed, degrees
inline constexpr int kStConvexity = 20; // convexity of the ST segment (mean over the usable cycles)
inline constexpr int kTSymmetry = 21;   // symmetry measure of the T wave
inline constexpr int kRToS = 22;        // R-to-S time, s
inline constexpr int kIntrinsicoid = 23;// intrinsicoid deflection time, s
inline constexpr int kPDuration = 24;   // P-wave duration, s
inline constexpr int kPq = 25;          // PQ interval of the lead, s
inline constexpr int kQDuration = 26;   // Q-wave duration, s
inline constexpr int kSDuration = 27;   // S-wave duration, s
inline constexpr int kQrs = 28;         // QRS duration of the lead, s
inline constexpr int kQt = 29;          // QT interval of the lead, s
inline constexpr int kSWidth = 30;      // S-wave width, s
inline constexpr int kLastCycleField = 30;  // fields 1..30 mirror the cycle measures
inline constexpr int kUpperLimit = 40;  // the lead's first limit value
inline constexpr int kLowerLimit = 41;  // minus the lead's second limit value
inline constexpr int kTDifference = 42; // field 13 minus field 14, mm
inline constexpr int kAtrialWave = 43;  // amplitude of the atrial (fibrillation or flutter) waves, mm
inline constexpr int kNoise = 44;       // noise level of the lead / 10
inline constexpr int kRPlusQOrS = 45;   // field 7 plus the larger of 4 and 10 (10 when equal), mm
}  // namespace lead_field

// Per-lead codes of Tpar::LeadCodes, lead 1..12.  Codes 1..15 start as the
// averaged cycle's shape codes (cycle_code), then the lead's writers set them.
namespace lead_code {
inline constexpr int kPPhase = 1;           // P phase type: 1 none, 2 positive, 3 negative, 4 two-phase
inline constexpr int kPreExcitation = 2;    // QRS-onset shape found in most cycles: 2 present, 0 absent
inline constexpr int kRSize = 3;            // R size class: 1 when field 7 <= 0.3, 2 when above 0.8
inline constexpr int kSSize = 4;            // S size class: 1 when field 10 <= 0.3, else 3 when field 7 > 0.8
inline constexpr int kTType = 5;            // T-wave type: 2, 3, 4 (two-phase), 7, 10
inline constexpr int kQrsShape = 6;         // QRS shape class over the cycles: 0, 5, 6
inline constexpr int kCharacteristicP = 7;  // characteristic P code: 5 or 0
inline constexpr int kComplexType = 8;      // QRS complex type: 7 (kSmallComplex), 8, 9, 11
inline constexpr int kPShape = 9;           // P shape over the cycles: 5, 3 or 0
inline constexpr int kPAngleClass = 10;     // 1 when field 17 >= 90, else 2
inline constexpr int kTAngleClass = 11;     // 1 when field 18 > 115, else 2
inline constexpr int kStAngleClass = 12;    // 0..5
inline constexpr int kStConvexityClass = 13;// 1..3
inline constexpr int kStTPattern = 14;      // ST-T pattern found in many cycles: 2, 3, 4, 5
inline constexpr int kTSymmetryClass = 15;  // 1 when |field 21| < 13, else 2
inline constexpr int16_t kSmallComplex = 7;  // complex type of a small or unrecognised QRS
}  // namespace lead_code

// Whole-ECG codes of Tpar::EcgCodes.  The analysis driver starts codes 1..6,
// 8, 10, 15 and 16 at 0 and the others at 1 (1 = nothing found).  The
// extrasystole class codes 17, 21 and 26 take 2 single, 3 every third cycle,
// 4 every second cycle, 5 two in a row, 6 several; they only grow.
namespace ecg_code {
inline constexpr int kSex = 1;                        // 1 male, 2 otherwise
inline constexpr int kAxisClass = 2;                  // electrical axis class 1..8, 0 not determined
inline constexpr int kRaisedPressure = 3;             // 2 raised mean arterial pressure for the age, 1 not, 0 unknown
inline constexpr int kDiagnosis1 = 4;                 // diagnosis codes of the patient record
inline constexpr int kDiagnosis2 = 5;                 //   (21 = artificial pacemaker)
inline constexpr int kRhythmClass = 6;                // rhythm class 0..15, numbered as rhythm_flag
inline constexpr int kEscape = 7;                     // "ВыскЭ": 2 a ventricular episode starts after a pause
inline constexpr int kEpisode = 8;                    // "Эпизо": the highest episode flag 1..6 set
inline constexpr int kIrregularity = 9;               // "Аритм": 1 regular, 2 coded cycles, 3 irregular
inline constexpr int kElectricalPosition = 10;        // electrical position of the heart 1..6
inline constexpr int kAlternation = 11;               // 2 QRS amplitude alternation
inline constexpr int kLowVoltage = 12;                // 2 low QRS voltage in the limb leads, 3 in the chest leads only
inline constexpr int kMedication = 13;                // medication code of the patient record
inline constexpr int kPqChange = 14;                  // "ИзмPQ": 1 for rhythm classes without a single PQ
inline constexpr int kTransitionZone = 15;            // chest lead 1..6 (V1..V6)
inline constexpr int kConstitution = 16;              // constitution of the patient record
inline constexpr int kSupraventricularClass = 17;     // "Над.Э": class 2..6
inline constexpr int kSupraventricularPolytopic = 18; // "Н.п/т": 2 varying coupling
inline constexpr int kSupraventricularEarly = 19;     // "Н.ран": 2 early, 3 one hidden in the preceding T wave
// "ВыскН": supraventricular escape complexes, 2, or 4 after a pause above 1.7
// group mean RR; the rhythm analysis writes it for a normal cycle with a
// changed P wave after a long cycle (the blocked P wave of that cycle).
inline constexpr int kSupraventricularEscape = 20;
inline constexpr int kVentricularClass = 21;          // "Жел.Э": class 2..6
inline constexpr int kVentricularPolytopic = 22;      // "Ж.п/т": 2 coupling spread, 3 deviating, 4 multiples
inline constexpr int kVentricularPolymorphic = 23;    // "Ж.п/м": 2 differing forms
inline constexpr int kVentricularEarly = 24;          // "Ж.ран": 2 early, 4 interpolated
inline constexpr int kVentricularEscape = 25;         // "ВыскЖ": 2 late, 4 after a long pause, 3 a pair
inline constexpr int kAberrantClass = 26;             // "Абер.": class 2..6
inline constexpr int kAberrantPolytopic = 27;         // "А.п/т": 2 varying coupling
inline constexpr int kAberrantPolymorphic = 28;       // "А.п/м": 2 differing forms
inline constexpr int kAberrantEarly = 29;             // "А.ран": 3 short coupling, or an atrial wave in the T wave
inline constexpr int kAberrantEscape = 30;            // "ВыскА": 2 late, 4 after a long pause, 3 a pair
// "Прех ": the QRS-form class 2..4 of transient ventricular-kind cycles.
inline constexpr int kTransientForm = 31;
inline constexpr int kRateCategory = 32;              // "Тахи ": 1 normal, 2 low, 3 high heart rate
// "ВырЖЭ": 2 when ventricular extrasystoles stand well above the lead's R or S.
inline constexpr int kPronouncedVentricular = 33;
// " N:1 ": AV conduction 2 or 3 to 1; 4 runs of normal cycles without a P wave.
inline constexpr int kConductionRatio = 34;
}  // namespace ecg_code

// Rhythm flags, index of RhythmFlags [0..15]; the same numbers are the
// rhythm classes, value of whole-ECG code 6.
namespace rhythm_flag {
inline constexpr int kNoFinding = 0;          // "Нет"
inline constexpr int kArrhythmia = 1;         // "Аритмия"
inline constexpr int kPossibleMigration = 2;  // "Мигр.?"
inline constexpr int kPossibleFlutter = 3;    // "Трепет ?"
inline constexpr int kWanderingPacemaker = 4; // "Мигр.водит."
inline constexpr int kTransientAvBlock = 5;   // "Прех.AV-бл."
inline constexpr int kCompleteAvBlock = 6;    // "Полн.AV-бл."
inline constexpr int kSinoauricularBlock = 7; // "Синоаур.бл."
inline constexpr int kMobitz2 = 8;            // "AV.Мобитц-2"
inline constexpr int kFibrillation = 9;       // "Мерц.аритм."
inline constexpr int kMobitz1 = 10;           // "AV.Мобитц-1"
inline constexpr int kWenckebachRuns = 11;    // "SA-бл.Венке"
inline constexpr int kFlutterRegular = 12;    // "Треп. прав."
inline constexpr int kFlutterIrregular = 13;  // "Треп.не пр."
inline constexpr int kAtrialTachycardia = 14; // "Предс.тахи."
inline constexpr int kBlockedAtrialExtrasystoles = 15;  // "Бл_предс_Э."
}  // namespace rhythm_flag

// Episode flags, index of EpisodeFlags [1..9]; an episode search sets its
// flag to 1, and the highest of 1..6 becomes whole-ECG code 8.
namespace episode_flag {
inline constexpr int kSupraventricular = 1;  // supraventricular episode, or a migration episode of type 1
inline constexpr int kWithoutP = 2;          // migration: runs of normal cycles without a P wave
inline constexpr int kMigrationType3 = 3;    // migration episode of type 3
inline constexpr int kIrregularWithP = 4;    // irregular supraventricular episode with P waves
inline constexpr int kWithAberrant = 5;      // episode containing aberrant cycles
inline constexpr int kVentricular = 6;       // plain ventricular episode
inline constexpr int kVentricularForm7 = 7;  // ventricular episodes of the QRS-form kinds 7, 8, 9
inline constexpr int kVentricularForm8 = 8;
inline constexpr int kVentricularForm9 = 9;
}  // namespace episode_flag

}  // namespace tpar

// The last name of each group is the last index of its part.
static_assert(tpar::ecg_field::kQtc == kTparFields && tpar::lead_field::kRPlusQOrS < kTparFields);
static_assert(tpar::lead_code::kTSymmetryClass == kTparLeadCodes);
static_assert(tpar::ecg_code::kConductionRatio == kTparEcgCodes);

static_assert(sizeof(Tpar) == 2824, "the measurement record keeps its packed size");

}  // namespace ecg
