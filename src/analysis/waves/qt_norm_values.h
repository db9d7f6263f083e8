// QT norms of the ECG being analysed, from heart rate, sex and age.  Set by
// the T-wave stage before its T-wave end search; read by that search, the
// atrial-wave decision and the delineation.
#pragma once

#include <cstdint>

namespace ecg {

struct QtNormValues {
    float QtLimit = 0.0f;            // upper QT limit, seconds
    int16_t QtNormMinSamples = 0;    // shortest normal QT, samples
    int16_t QtNormMaxSamples = 0;    // longest normal QT, samples
    int16_t ExpectedQtSamples = 0;   // QT expected at the ECG's heart rate, samples
};

}  // namespace ecg
