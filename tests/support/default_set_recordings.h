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

// Gaussian noise of `uv` microvolts on every lead and no beat.
SyntheticEcgOptions NoiseOnly(uint32_t seed, double uv);

// A normal recording (as `PlainRecording`) at `bpm` per minute.
SyntheticEcgOptions SinusAt(uint32_t seed, double bpm);

// `o` in atrial fibrillation, its RR intervals uniform in mean +- spread.
SyntheticEcgOptions WithFibrillation(SyntheticEcgOptions o, double rr_mean_s, double rr_spread_s);

// `o` in atrial flutter at 300 per minute, conducted `ratio`:1.
SyntheticEcgOptions WithFlutter(SyntheticEcgOptions o, int ratio);

// A sustained monomorphic ventricular tachycardia at 170 per minute (QRS
// about 0.16 s) with sinus P waves at 78 per minute that conduct none of
// the complexes (AV dissociation).
SyntheticEcgOptions VentricularTachycardia();

// Complete AV block: sinus P waves at 75 per minute, none conducted, and a
// wide ventricular escape rhythm at 34 per minute whose complexes are QS in
// V1..V3.
SyntheticEcgOptions CompleteBlockWideEscape();

// Atrial fibrillation with a ventricular response of about 180 per minute.
SyntheticEcgOptions FibrillationAt180();

// Sinus tachycardia with a complete left bundle-branch block, every RR
// interval the same; at 150 per minute the P wave (PQ 0.10 s) stands at the
// end of the preceding T wave.
SyntheticEcgOptions RegularLbbbTachycardia(double bpm);

// Atrial flutter at 300 per minute conducted 2:1 (150 per minute) through a
// complete right bundle-branch block: negative flutter waves in II, III and
// aVF, a QRS of about 0.20 s that hides every other flutter wave, so that
// the analysis finds neither flutter nor P waves.
SyntheticEcgOptions FlutterTwoToOneWithRbbb();

// The same flutter through a narrow QRS.
SyntheticEcgOptions FlutterTwoToOne();

// Ventricular pacing at 105 per minute: a stimulus artefact of 0.5 mV
// before every wide ventricular complex, no conducted P wave.
SyntheticEcgOptions VentricularPacingAt105();

// Ventricular pacing at `bpm` (9 s of beats) at `rate` samples per second: a
// stimulus artefact of `spike_uv` microvolts before every wide complex, no
// P wave.
SyntheticEcgOptions VentricularPacing(double bpm, int rate, double spike_uv = 2000.0, uint32_t seed = 61);

// A sustained ventricular tachycardia at the given rate with sinus P waves
// at 78 per minute that conduct none of the complexes.
SyntheticEcgOptions VentricularTachycardiaAt(double bpm);

// Atrial fibrillation through a complete left bundle-branch block at about
// 120 per minute.
SyntheticEcgOptions FibrillationWithLbbbAt120();

// Sinus rhythm at 107 per minute with frequent ventricular ectopy: single
// extrasystoles, a run of three at 162 per minute (non-sustained
// ventricular tachycardia), and one extrasystole followed 0.19 s later by
// an aberrant beat, the one pair of complexes closer than 0.2 s.
SyntheticEcgOptions VentricularEctopyWithOneShortPair();

// Atrial fibrillation conducted over an accessory pathway: irregular RR
// from 0.18 to 0.30 s (a mean of 0.235 s), wide complexes (a QRS stretched
// 1.9 times) with a delta slur of 0.05 s.
SyntheticEcgOptions PreexcitedFibrillation();

// Whether one of the lines holds `part`.
bool Holds(const std::vector<std::string>& lines, const std::string& part);

// The lines, one per row in brackets, for a failure message.
std::string Joined(const std::vector<std::string>& lines);

}  // namespace ecg::test
