// Steps of the choice of the characteristic P cycles (SelectCharacteristicPCycles)
// and the rules they share with the PQ procedure.
//
// The choice runs, in this order:
//   - RemoveTBoundPWaves: in an irregular rhythm, waves that keep their
//     distance to the preceding T end while the RR changes lose their P
//     values;
//   - ClearPWaveResults;
//   - SelectCyclesInWork: the P energy of every cycle, the refusal of a group
//     without cycles that show P waves, the mean P energy and the cycles in
//     work;
//   - ComputeCyclePqAndPDuration: the PQ and P duration of every group cycle
//     (rebuilding a missing group P onset) and their extremes;
//   - ComputePWaveWeights;
//   - TestMergedWidePWaves: wide P waves with a long PQ that begin right
//     after the T wave are T waves merged with P;
//   - AveragePqOfSimilarCycles: PQ similarity of every cycle and dpq0;
//   - RaiseWeightsNearPq;
//   - ChooseCharacteristicCyclePairs: the pair of cycles of each group whose
//     P waves agree best, and the characteristic P of each lead;
//   - SetLeadPValues: the cycles matching the characteristic P, the lead's P
//     values into its row of Measurements, and the phase classification.
#pragma once

#include <cstdint>

#include "analysis/beatpass/beat_pass_operations.h"
#include "base/checked.h"

namespace ecg {

// Lead number of aVR, and the status of an excluded cycle.
inline constexpr int16_t kLeadAVR = 4;
inline constexpr uint8_t kExcludedCycle = kStatusExcluded;

// Noise allowance of a lead's P amplitude, mm: NoiseLevel / 20.
double NoiseAllowance(int16_t lead);
// P amplitude p above the noise allowance, less 0.3 for a P shape code 2 and
// 0.7 for a code 3; may be 0 or negative.
float ReducedPAmplitude(float p, double noise, uint8_t shape_code);

// Whether lead l of group g is used for cycle c by the chest-lead rule: with
// six or more channels per group, V2..V5 count only from the second cycle
// on, when their P onset lies more than 60 samples after the previous QRS
// onset plus the expected QT.
bool ChestLeadShowsP(int g, int16_t lead, int c);

// Amplitude similarity of two P phases (mm): the smaller less half the
// difference, or a fifth of the smaller when they differ by 1.6 times it.
float AmplitudeSimilarity(float a, float b);
// Scales t by the PQ factor of a deviation x (seconds): 1.4 - 20 x up to
// 0.02 s, 1 / (50 x) beyond.
float ApplyPqFactor(float t, float x);

void RemoveTBoundPWaves();
void ClearPWaveResults();
// False when the ECG is refused (message written, AbortFlag set).
bool SelectCyclesInWork();
void ComputeCyclePqAndPDuration();
void TestMergedWidePWaves();
void AveragePqOfSimilarCycles();
void RaiseWeightsNearPq();
void ChooseCharacteristicCyclePairs();
void SetLeadPValues();

}  // namespace ecg
