// The share of the analysis work area that the measurement of the averaged
// cycles owns: its whole-ECG values.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"

namespace ecg {

// ---------------------------------------------------------------------------
// Whole-ECG values of the measurement of the averaged cycles.  MeasureQt
// sets MeasuredQt at each of its two calls; the global measurements limit
// the first value by the RR interval and set ReportedQtLimit, the QT limit
// that the result documents report.
struct MeasurementValues {
    float MeasuredQt = 0.0f;       // seconds, 0 = not measured
    float ReportedQtLimit = 0.0f;  // seconds, 0 = none
    PerLead<int16_t> ReferenceDeflection;
    int16_t SegmentDeflectionValue = 0;
};

}  // namespace ecg
