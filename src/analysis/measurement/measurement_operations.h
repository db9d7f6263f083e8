// Operations of the measurement of the averaged cycles that the final
// analysis stage, the P-wave analyses and the ectopy analyses call.  All
// work on the work area; the ones that may refuse the ECG set AbortFlag
// after writing their message line into conclusion channel 0.
#pragma once

#include <cstdint>

namespace ecg {

// ---------------------------------------------------------------------------
// Measurement of the averaged cycles (analysis/measurement/).

// Delineates every lead's averaged cycle as cycle 0 behind the recorded
// samples.  Pass 0 fills the lead rows and per-lead codes of Measurements,
// pass 1 updates their P-wave values from the cycles chosen for migration.
void DelineateAveragedCycle(uint8_t pass);
// The width of the lead's averaged-cycle P wave at a fifth of its height,
// at full resolution, into AveragedPWidth (averaged_p_width.cpp).
void MeasureAveragedPWidth(int16_t lead);
// Under broadband noise in the lead, whose averaged P is narrow: a single
// cycle's P onset and end are the noise's, and the lead's P duration is its
// averaged cycle's.
bool PDurationOfAveragedCycle(int16_t lead);
// Decides the P phases of the lead's row (fields 1, 2, 3, 17; codes 1, 10).
void ClassifyWavePhases(int16_t lead);
// Settles each lead row and per-lead code; refuses an ECG with a flat lead.
void AssembleLeadResults();
// QT of the ECG into MeasuredQt (seconds, 0 when none is found).
void MeasureQt();
// The QT of the leads' averaged cycles (seconds, 0 where they read none or
// their cycles were not laid over one another at their complexes).
float AveragedCycleQt();
// Whole-ECG cells of Measurements, the T-P segment tables and the rates.
void ComputeGlobalMeasurements();
// The RR interval the QTc is taken over (Bazett), samples at 250 per second.
double QtcRrInterval();
// Whole-ECG intervals to hundredths of a second; the QT limit into row 1.
void RoundResults();
// Takes out of each lead's small amplitudes what its atrial waves or noise
// can explain; reviews the T-wave type and QRS shape codes (codes 5, 6).
void AdjustLowAmplitudes();
// Whole-ECG code 32: 1 normal, 2 low, 3 high heart rate.
void ClassifyHeartRate();
// Measured values snapped to the nominal test levels (verification mode).
void ApplyAmplitudeLimits();

}  // namespace ecg
