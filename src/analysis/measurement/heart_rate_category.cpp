// Heart-rate category of the ECG (whole-ECG code 32): 1 normal, 2 low,
// 3 high.  Children up to 15 years are judged by limits per year of age;
// older patients by 60 and 100 per minute, where a rate at a limit, or
// within two beats below the upper one, is decided by the mean-RR rate of
// the beat pass.
#include "analysis/measurement/measurement_operations.h"
#include "analysis/work_area.h"
#include "base/checked.h"

namespace ecg {

using namespace tpar;

namespace {

inline constexpr int kOldestChild = 15;  // years: the age tables end here

// Lower and upper limits of a normal heart rate by age 1..15, per minute.
CheckedArray<int16_t, 1, kOldestChild> MakeLimits(const int16_t (&v)[kOldestChild]) {
    CheckedArray<int16_t, 1, kOldestChild> a;
    for (int i = 0; i < kOldestChild; ++i) a.begin()[i] = v[i];
    return a;
}
const CheckedArray<int16_t, 1, kOldestChild> HeartRateLowerByAge =
    MakeLimits({100, 100, 95, 85, 85, 80, 75, 70, 70, 68, 68, 65, 62, 62, 60});
const CheckedArray<int16_t, 1, kOldestChild> HeartRateUpperByAge =
    MakeLimits({145, 135, 125, 120, 110, 105, 100, 100, 100, 100, 100, 100, 100, 100, 100});

inline constexpr int16_t kNormalRate = 1, kLowRate = 2, kHighRate = 3;

}  // namespace

void ClassifyHeartRate() {
    WorkArea& wa = WA();
    const float rate = wa.meas.Measurements.Values[0][ecg_field::kHeartRate];
    const int16_t mean_rr_rate = wa.beatresults.MeanRrHeartRate;
    int16_t& age = wa.patient.PatientAge;
    int16_t& category = wa.meas.Measurements.EcgCodes[ecg_code::kRateCategory];

    category = kNormalRate;
    if (age <= kOldestChild) {
        // An infant is judged as a one-year-old, and counts as one from here on.
        if (age < 1) age = 1;
        if (rate < HeartRateLowerByAge[age])
            category = kLowRate;
        else if (rate >= HeartRateUpperByAge[age])
            category = kHighRate;
        return;
    }
    if (rate < 60 || (rate == 60 && mean_rr_rate < 60))
        category = kLowRate;
    else if (rate >= 100 || (rate >= 98 && mean_rr_rate >= 100))
        category = kHighRate;
}

}  // namespace ecg
