// The cycle statuses the rhythm and ectopy rules test, and tests of the
// rhythm classes (tpar::rhythm_flag) and of the RR irregularity codes.
#pragma once

#include <cstdint>

#include "records/tpar.h"

namespace ecg::rhythm {

// Complete AV block, fibrillation and the two flutters: the classes in
// which the atria do not drive the ventricles beat by beat.
inline bool IsDissociatedClass(int cls) {
    using namespace tpar::rhythm_flag;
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

}  // namespace ecg::rhythm
