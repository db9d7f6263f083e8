// Rhythm classes (global code 6 of the measurement record, one rhythm flag
// each), the cycle statuses the rhythm and ectopy rules test, and the
// record fields they read and write.
#pragma once

#include <cstdint>

namespace ecg::rhythm {

// Rhythm classes, index of RhythmFlags and value of global code 6.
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

// Complete AV block, fibrillation and the two flutters: the classes in
// which the atria do not drive the ventricles beat by beat.
inline bool IsDissociatedClass(int cls) {
    return cls == kCompleteAvBlock || cls == kFibrillation || cls == kFlutterRegular || cls == kFlutterIrregular;
}

// Cycle statuses.
inline constexpr uint8_t kNormal = 0;
inline constexpr uint8_t kSupraventricular = 1;
inline constexpr uint8_t kSupraventricularKind = 2;
inline constexpr uint8_t kExcluded = 3;
inline constexpr uint8_t kVentricular = 4;
inline constexpr uint8_t kAberrant = 5;
inline constexpr uint8_t kVentricularRun = 6;
inline constexpr uint8_t kEpisodeClass7 = 7;
inline constexpr uint8_t kEpisodeClass8 = 8;
inline constexpr uint8_t kEpisodeClass9 = 9;
inline constexpr uint8_t kVentricularKind = 10;
inline constexpr uint8_t kFurtherClass = 11;

// Codes of the RR irregularity tests (CycleRhythmCode).
inline bool IsEarlyCode(int rc) { return rc == 1 || rc == 5 || rc == 7; }
inline bool IsLateCode(int rc) { return rc == 6 || rc == 8; }

// Whole-ECG fields (row 0) and global codes of the measurement record.
inline constexpr int kFieldPDuration = 24;     // s
inline constexpr int kFieldPq = 25;            // s
inline constexpr int kFieldHeartRate = 31;     // per minute
inline constexpr int kFieldLowestRate = 32;
inline constexpr int kFieldHighestRate = 33;
inline constexpr int kFieldEpisodeRate = 35;   // per minute; rows 1 and 2 the lowest and highest
inline constexpr int kFieldAtrialRate = 36;    // per minute
inline constexpr int kFieldSmallestPq = 37;    // s
inline constexpr int kFieldLargestPq = 38;     // s
inline constexpr int kFieldBeatHeight = 44;
inline constexpr int kFieldQtc = 46;           // s
inline constexpr int kCodeRhythmClass = 6;
inline constexpr int kCodeNoEctopy = 7;
inline constexpr int kCodeEpisode = 8;
inline constexpr int kCodeRrRegularity = 9;
inline constexpr int kCodeSingleChannelP = 14;
// Extrasystole codes: a class code (2 single, 3 every third cycle, 4 every
// second cycle, 5 pairs, 6 several; it only grows over the groups) and the
// findings of each kind; 1 = nothing found.
inline constexpr int kCodeSupraventricularClass = 17;      // "Над.Э"
inline constexpr int kCodeSupraventricularPolytopic = 18;  // "Н.п/т": 2
inline constexpr int kCodeSupraventricularEarly = 19;      // "Н.ран": 2 early, 3 atrial wave in the T wave
inline constexpr int kCodeBlockedP = 20;
inline constexpr int kCodeVentricularClass = 21;       // "Жел.Э"
inline constexpr int kCodeVentricularPolytopic = 22;   // "Ж.п/т": 2 coupling spread, 3 deviating, 4 multiples
inline constexpr int kCodeVentricularPolymorphic = 23; // "Ж.п/м": 2
inline constexpr int kCodeVentricularEarly = 24;       // "Ж.ран": 2 early, 4 interpolated
inline constexpr int kCodeVentricularEscape = 25;      // "ВыскЖ": 2 late, 4 after a long pause, 3 pair
inline constexpr int kCodeAberrantClass = 26;          // "Абер."
inline constexpr int kCodeAberrantPolytopic = 27;      // "А.п/т": 2
inline constexpr int kCodeAberrantPolymorphic = 28;    // "А.п/м": 2
inline constexpr int kCodeAberrantEarly = 29;          // "А.ран": 3
inline constexpr int kCodeAberrantEscape = 30;         // "ВыскА": 2 late, 4 after a long pause, 3 pair
inline constexpr int kCodeEpisodeClass = 31;
inline constexpr int kCodeVentricularAmplitude = 33;
inline constexpr int kCodeConduction = 34;

}  // namespace ecg::rhythm
