// Operations of the measurement of the averaged cycles that the final
// analysis stage, the P-wave analyses and the ectopy analyses call.  All
// work on the work area; the ones that may refuse the ECG set AbortFlag
// after writing their message line into conclusion channel 0.
//
// Names.  These operations reach state that other stages own under the
// stages' own names; the first column is the name used in this folder, the
// second the name the operations are also described with.
//
//   name used here                          also known as
//   --------------------------------------  ------------------------------
//   PWaveState::LargestCyclePq              PqMin (the largest cycle PQ)
//   PWaveState::SmallestCyclePq             PqMax (the smallest cycle PQ)
//   Values, LeadCodes, EcgCodes of          the value fields, per-lead codes
//     WA().meas.Measurements                  and whole-ECG codes of Measurements
//   WA().time                               SampleCount, AveragedCycleStart,
//                                           AveragedCycleEnd
//   WA().sig                                AnalysisSignal, LeadWorkBuffer
//   WA().delin                              DelineationSignal
//   WA().qrs                                WorkQrsPoint0..8
//   WA().cand, cycle 0                      the nine QRS point tables
//   WA().beatpass, cycle 0                  LeadIsolineReference,
//                                           LeadIsolineSlope, LeadIsolineLength
//   WA().averaging                          AveragedCycle, AtypicalCycle
//   WA().selection                          AveragedCycleAnchor,
//                                           Point1Offset .. Point20Offset
//   WA().dwork (CycleDelineationWork)       CycleAnchor, ExpectedPoint1..20,
//                                           window ends and levels, isoline
//                                           reference, slope and angle,
//                                           CycleParams, CycleShapeCodes,
//                                           CyclePoints
//   CycleDelineationWork::IsolineRise       IsolineElevation
//   WA().dctl                               AveragedCycleMode
//   WA().points (DelineationTables)         CycleMeasures, LeadCycleShapeCodes,
//                                           DelineationFailed, CycleReference
//   NearestDelineationSample                NearestValidSample
//   WA().cycles                             CycleStatus, CycleCount,
//                                           MeanRrInterval
//   WA().noise                              LeadWidthLimit, NoiseLevel
//   WA().params                             DiagnosisGroupFlag
//   WA().pwave                              SimilarCycleCount, Ap1, Ap2,
//                                           PDuration, dpq0
//   Phrase(kPhraseLeadUnclear)              PhraseTable[743]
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
// Measured values snapped to the nominal test levels (verification mode).
void ApplyAmplitudeLimits();

}  // namespace ecg
