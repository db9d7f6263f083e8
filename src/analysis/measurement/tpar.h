// The measurement record of one ECG.
#pragma once

#include <cstdint>

#include "base/checked.h"

namespace ecg {

// Row 0 of Values is the whole ECG, rows 1..12 the leads I, II, III, aVR,
// aVL, aVF, V1..V6.  Durations are seconds, amplitudes millivolts.
// Whole-ECG codes 4 and 5 hold the rhythm code (21 = paced rhythm).
struct Tpar {
    int32_t EcgNumber = 0;
    CheckedArray<CheckedArray<float, 1, 46>, 0, 12> Values;
    CheckedArray<CheckedArray<int16_t, 1, 15>, 1, 12> LeadCodes;
    CheckedArray<int16_t, 1, 34> EcgCodes;
    bool operator==(const Tpar&) const = default;
};

}  // namespace ecg
