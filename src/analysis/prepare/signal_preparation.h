// Signal preparation: the first analysis step of one ECG.
#pragma once

#include <cstdint>

namespace ecg {

class TPacientInfo;

// Test-recording checks of the preparation.
inline constexpr int kSteppedTestSamples = 500;   // samples of lead I the stepped-signal test reads
inline constexpr int kSteppedTestMinPairs = 191;  // equal neighbour pairs of a stepped test signal
inline constexpr int kSteppedTestMaxPairs = 399;
inline constexpr int kInterpolationChecks = 30;   // even samples of lead I the interpolation test checks
// A difference of two samples below this is too small for the pacemaker
// pair rule to choose between them: their mean is kept.
inline constexpr long double kPairSpread = 3.75;

// Starts the ECG's analysis from a fresh work area (ResetWorkAreaForEcg),
// copies the samples the import wrote and the settings of a patient object
// (the earlier ECG of a comparison when previousEcg) into the work area, sets the lead layout and
// the analysis parameters, refuses a layout that names a lead outside 1..12
// (" Не верен Notv " in the log, AbortFlag set), takes up the pacemaker
// switch of the patient record, recognises a stepped test signal (250 per
// second: TestSignalFlag) and an interpolated 500-per-second recording
// (InterpolatedInput: VerificationMode and TestSignalFlag cleared,
// "Roh=true" logged), bridges the stimulus artefacts of a recording not
// marked as paced at its input rate (RemoveStimulusArtefacts), brings 1000
// and 500 samples per second down to 250
// (pairwise means; with a pacemaker the member of a pair that keeps a
// pacing spike), and then group by group removes the mains interference of
// a paced recording, builds the analysis signal with the load-time R peaks,
// processes the 500-per-second form and restores the QRS complexes.  In a
// recording not marked as paced it then asks whether the bridged artefacts
// are pacing stimuli (FindPacingWithoutFlag).  Last
// the prepared signal (GroupSignalCopy) goes back to the patient object and
// "filter fineshed" is logged when the processor's DebugLog is set.
// With applyFilters false nothing is reduced or built after the pacemaker
// decision.  A refusal of a group's R-peak detection ends the preparation
// with AbortFlag set and nothing stored.
void PrepareSignals(TPacientInfo& patient, bool previousEcg, bool applyFilters, bool& testSignalFlag,
                    bool debugLog);

// The pacemaker rule for one pair (a, b) of input samples after the
// previous output sample p: the rounded mean when the pair differs by at
// most 3; otherwise, when the pair lies on both sides of p, both samples
// (a to the previous output position, b to the current one); otherwise the
// member farther from p (b on a tie).
enum class PairChoice { Mean, Both, First, Second };
PairChoice ChoosePacedPair(int32_t a, int32_t b, int32_t p);

// round((a + b) x 0.5), half to even.
int16_t PairMean(int32_t a, int32_t b);

}  // namespace ecg
