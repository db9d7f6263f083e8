// Grade scales of the comparison of a cycle's form with a reference form,
// lead by lead: how far a QRS amplitude, a duration or the ST-T deflection
// of the cycle lies from the reference value.  CompareCycleMorphology sums
// them; they are declared here so that the scales can be read on their own.
#pragma once

#include <cstdint>

namespace ecg {

// Grade -3..+3 of a QRS amplitude a of the cycle against the reference r
// (millimetres): positive when the cycle's wave is larger.  Each grade
// above 1 is tested only when the one below it holds, the shrinking grades
// after the growing ones; a later grade replaces an earlier one.
int16_t AmplitudeGrade(float a, float r);

// The same scale for a duration (seconds), with its own margins.
int16_t DurationGrade(float a, float r);

// Grade -2..+1 of the ST-T deflection x of the cycle against the reference
// deflection tr (signal units): -2 or -1 for a T wave turned over, -1 for a
// T wave that shrank, +1 for one that grew, 0 alike.
int16_t TWaveGrade(int16_t tr, int16_t x);

}  // namespace ecg
