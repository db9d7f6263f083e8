// Operations of the measurement of the averaged cycles, the ectopy
// analyses and the P-wave, PQ and pacemaker-migration analyses that the
// final analysis stage and the rhythm analysis call.  All work on the work
// area; the ones that may refuse the ECG set AbortFlag after writing their
// message line into conclusion channel 0.
#pragma once

#include <cstdint>

namespace ecg {

// ---------------------------------------------------------------------------
// Measurement of the averaged cycles (analysis/measurement/).

// Delineates every lead's averaged cycle as cycle 0 behind the recorded
// samples.  Pass 0 fills the lead rows and per-lead codes of Measurements,
// pass 1 updates their P-wave values from the cycles chosen for migration.
void DelineateAveragedCycle(uint8_t pass);
// Decides the P phases of the lead's row (fields 1, 2, 3, 17; codes 1, 10).
void ClassifyWavePhases(int16_t lead);
// Settles each lead row and per-lead code; refuses an ECG with a flat lead.
void AssembleLeadResults();
// QT of the ECG into MeasuredQt (seconds, 0 when none is found).
void MeasureQt();
// Whole-ECG cells of Measurements, the T-P segment tables and the rates.
void ComputeGlobalMeasurements();
// Whole-ECG intervals to hundredths of a second; the QT limit into row 1.
void RoundResults();
// Takes out of each lead's small amplitudes what its atrial waves or noise
// can explain; reviews the T-wave type and QRS shape codes (codes 5, 6).
void AdjustLowAmplitudes();
// Whole-ECG code 32: 1 normal, 2 low, 3 high heart rate.
void ClassifyHeartRate();
// A narrow extra wave between the previous T end and the P wave of the
// cycle: ExtraWavePosition / ExtraWaveHeight of the lead and cycle.
void FindTpPeak(int16_t group, int16_t cycle, int16_t lead);

// ---------------------------------------------------------------------------
// Ectopy analyses.

// Whether there is a P wave in the RR interval before the cycle other than
// its own (mode 1 counts into counter, mode 0 sets the rhythm flags).
void FindBlockedPWave(int16_t group, int16_t cycle, uint8_t mode, int16_t& counter);
// Deflection of the lead's ST-T segment in the cycle, signal units (0 =
// nothing measured); also kept in SegmentDeflectionValue.
int16_t SegmentDeflection(int16_t group, int16_t lead, int16_t cycle);
// Grades the cycle's leads against the reference cycle (0 = the averaged
// cycle's lead rows).
void CompareCycleMorphology(int16_t group, int16_t cycle, int16_t reference, int16_t& total, int16_t& deviating,
                            int16_t& similar);
// 1 when the cycle's form agrees with the group's, 0 when it deviates.
int16_t CountLeadPolarities(int16_t group, int16_t cycle);
// Keeps the premature cycles of status 4 ventricular, gives the others a
// form status (0, 7..11) and sets VentricularEctopyCode.
void CheckPrematurity();
// return_pass 0: with the pass that turns aberrant cycles back.
void DetectAberrantCycles(uint8_t return_pass);
void FindVentricularEpisode();
void FindDominantEctopicClass();
void FindSupraventricularEpisode();
void ClassifyVentricularExtrasystoles();
void ClassifyAberrantExtrasystoles();
void ClassifyNarrowComplexExtrasystoles();

// ---------------------------------------------------------------------------
// P wave, PQ and pacemaker migration (analysis/pwave/).

void ComputePWaveWeights();
// May refuse the ECG.
void SelectCharacteristicPCycles();
// PQ of the ECG (dpq0) and of the cycles; may refuse the ECG.
void An_pq();
void SelectSimilarCyclesForMigration();
void AnalysePPIntervals();
void AnalysePacemakerMigration();
void FindMigrationEpisodes();

}  // namespace ecg
