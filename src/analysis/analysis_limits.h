// Limits of the analysis of one ECG and the table shapes they give: the
// leads, lead groups, samples and cycles that every stage sizes its arrays
// by, and the sample rate and lengths every stage counts in.
//
// Units, everywhere below unless a comment says otherwise:
//   positions  sample indexes at 250 samples per second, from 1 (0 = none);
//   amplitudes signal units of 10 microvolts;
//   intervals  samples (4 ms each).
// Leads are numbered 1..12 (I, II, III, aVR, aVL, aVF, V1..V6), lead groups
// 1..3, cycles 1..300 within a group; entry 0 of the per-cycle tables stands
// for the averaged cycle and is cleared with the rest.
#pragma once

#include <cstdint>

#include "base/checked.h"

namespace ecg {

// ---------------------------------------------------------------------------
// Limits of the analysis.

inline constexpr int kLeadCount = 12;             // leads of a full recording
inline constexpr int kMaxGroups = 3;              // one, two or three lead groups
inline constexpr int kMaxSamples = 70000;         // bound of every signal array
inline constexpr int kMaxCycles = 300;            // cycles per group, entries per lead
inline constexpr int kAnalysisRate = 250;         // samples per second of the analysis
inline constexpr int kMaxAnalysisSamples = 15000; // 60 s: the analysis reads no further
inline constexpr int kTenSeconds = 2500;          // samples in 10 s at 250 per second
inline constexpr int kAveragedCycleLength = 200;  // samples of the pasted averaged cycle
inline constexpr int16_t kNoSample = -32000;      // missing or blanked sample

// Sample arrays: [lead 1..12][sample 1..70000].
using LeadSignals = CheckedArray<CheckedArray<int16_t, 1, kMaxSamples>, 1, kLeadCount>;
using OneLeadSignal = CheckedArray<int16_t, 1, kMaxSamples>;
// Per-lead, per-entry tables: [lead 1..12][entry 0..300].
template <typename T>
using LeadCycleTable = CheckedArray<CheckedArray<T, 0, kMaxCycles>, 1, kLeadCount>;
template <typename T>
using PerLead = CheckedArray<T, 1, kLeadCount>;
template <typename T>
using PerGroup = CheckedArray<T, 1, kMaxGroups>;

}  // namespace ecg
