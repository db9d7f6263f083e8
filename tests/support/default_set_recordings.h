// Recordings of the synthetic generator that the tests read against the
// project's default decision tables, and the helpers that read the
// answers' lines (the fixture that puts those tables into a working folder
// is in default_tables_test.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/synthetic_ecg.h"

namespace ecg::test {

// A normal recording: 72 per minute at 500 samples per second, 5 microvolts
// of noise.
SyntheticEcgOptions PlainRecording(uint32_t seed = 11);

// Anterior injury: ST raised 0.3 mV at the J point in V1..V4 (above the
// 0.2 mV of V2-V3 for a man over 40), T waves of 0.6 mV there.
SyntheticEcgOptions AnteriorStElevation(uint32_t seed = 11);

// Left bundle-branch block: a QRS of about 140 ms, QS in V1..V3, a broad
// monophasic R without q or s in I, V5, V6 whose apex comes late on a
// notched plateau (an R-peak time above 60 ms), and discordant T waves.
SyntheticEcgOptions LeftBundleBranchBlock(uint32_t seed = 11);

// Right bundle-branch block: a QRS of about 150 ms, rsR' in V1 and V2 (the
// late R' taller than the r), a broad terminal S in I, V5 and V6, T waves
// discordant to the R' in V1..V3.
SyntheticEcgOptions RightBundleBranchBlock(uint32_t seed = 11);

// The early-repolarisation pattern drawn into a recording: a J wave (a
// terminal R' of 0.25 mV after a small s) and a J elevation of 0.15-0.17 mV
// in II, III, aVF, V5 and V6, no reciprocal depression.
SyntheticEcgOptions WithEarlyRepolarisation(SyntheticEcgOptions o);

// Leads 1 (I) .. 12 (V6).
std::vector<int> AllLeads();

// The EDF file of the recording with only the given leads (1 I .. 12 V6),
// each under its own label, in the order given.
std::vector<uint8_t> EdfOfLeads(const SyntheticEcgOptions& o, const std::vector<int>& leads);

// The EDF file of the recording's twelve leads as recorded with the
// electrodes of the two arms exchanged: I inverted, II and III exchanged,
// aVR and aVL exchanged, aVF as it was (each signal keeps its lead's label).
std::vector<uint8_t> EdfWithArmElectrodesExchanged(const SyntheticEcgOptions& o);

// Lead groups named in the recording field of an EDF file.
enum class LeadGroups { kOne, kTwoOfSix, kThreeOfFour };

// The EDF file of the recording's twelve leads, each under its own label,
// recorded in the given lead groups, its signals stored in the standard
// order (I..V6) or chest leads first (V1..V6, then I..aVF).  The labels
// place the signals at their leads whatever the groups.
std::vector<uint8_t> EdfInGroups(const SyntheticEcgOptions& o, LeadGroups groups, bool chest_first = false);

// A normal recording (as `PlainRecording`) at `bpm` per minute.
SyntheticEcgOptions SinusAt(uint32_t seed, double bpm);

// `o` in atrial fibrillation, its RR intervals uniform in mean +- spread.
SyntheticEcgOptions WithFibrillation(SyntheticEcgOptions o, double rr_mean_s, double rr_spread_s);

// `o` in atrial flutter at 300 per minute, conducted `ratio`:1.
SyntheticEcgOptions WithFlutter(SyntheticEcgOptions o, int ratio);

// Whether one of the lines holds `part`.
bool Holds(const std::vector<std::string>& lines, const std::string& part);

// The lines, one per row in brackets, for a failure message.
std::string Joined(const std::vector<std::string>& lines);

}  // namespace ecg::test
