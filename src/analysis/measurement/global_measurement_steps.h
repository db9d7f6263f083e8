// Steps of the global measurements that stand in files of their own: the
// QRS duration of the ECG, the ST deviation of a flutter and of a 2:1 AV
// block, and the electrical axis with the QRS position codes.  ComputeGlobalMeasurements runs them
// between its other steps; they write only the measurement record
// Measurements.
#pragma once

namespace ecg {

// Row 0 field 28 (QRS duration of the ECG, seconds) from the QRS durations
// of the lead rows; clears lead field 22 (R-S time) in leads whose QRS is
// clearly shorter than it.
void MeasureQrsDuration();

// Lead field 12 (ST deviation, mm) of a flutter whose waves stand in the
// averaged cycles: read against the flutter baseline, where that is the
// smaller deviation.
void MeasureStAgainstFlutterBaseline();

// Lead field 12 (ST deviation, mm) of a 2:1 AV block whose blocked P wave
// stands on the ST segment: read against the conducted P wave half an RR
// interval later, where that is the smaller deviation.
void MeasureStApartFromBlockedPWave();

// Row 0 field 16 (the electrical axis, whole degrees) and whole-ECG code 2
// (the axis class); for twelve leads also codes 15 (transition zone of the
// chest leads), 12 (low voltage) and 10 (electrical position).
void MeasureElectricalAxis();

}  // namespace ecg
