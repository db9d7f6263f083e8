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
// that the result documents report.  The averaged-cycle delineation sets
// the J-hump entries of each lead of broadband noise, where it finds the
// trough after the R apex; the lead results read them.
struct MeasurementValues {
    float MeasuredQt = 0.0f;       // seconds, 0 = not measured
    float ReportedQtLimit = 0.0f;  // seconds, 0 = none
    PerLead<int16_t> ReferenceDeflection;
    int16_t SegmentDeflectionValue = 0;
    // 1 where the averaged cycle's trace after the QRS end was measured for
    // a J hump, and the height of its peak over the mean of the ST segment
    // after it (signal units; kNoJPeak where no peak rises from the trough
    // above the isoline).
    PerLead<uint8_t> AveragedJMeasured;
    PerLead<long double> AveragedJHump;
    // 1 where the same trace was measured over fixed windows after the
    // trough, and the mean of the J window (16 to 32 ms after the trough)
    // over the mean of the ST window (48 to 80 ms after it), signal units:
    // a height that no noise peak picked within the window raises.
    PerLead<uint8_t> AveragedJWindowMeasured;
    PerLead<long double> AveragedJWindowHump;
    // The QT of each lead's averaged cycle (seconds) and the larger of its
    // T phases (mm), from the first pass of its delineation; 0 where no T
    // end was found there.
    PerLead<float> AveragedQt;
    PerLead<float> AveragedTHeight;
    // The QRS size (main R plus main S, mm) of each lead's averaged cycle,
    // and the mean QRS size of the lead's typical cycles, from the same
    // pass; 0 where not measured.  Cycles laid over one another at the same
    // point of their complexes average to a QRS of about their own size.
    PerLead<float> AveragedQrsSize;
    PerLead<float> CycleQrsSize;
};

// The J-hump height of an averaged cycle whose trace rises to no peak above
// its trough and the isoline: below any height a measured trace can give.
inline constexpr long double kNoJPeak = -1000;

}  // namespace ecg
