// Fast rhythms of wide complexes drawn by the synthetic generator: the
// ventricular tachycardias whose T waves run into the next complex, and
// fibrillation conducted over an accessory pathway.
#pragma once

#include <cstdint>
#include <vector>

#include "support/synthetic_ecg.h"

namespace ecg::test {

// A sustained monomorphic ventricular tachycardia at `bpm` per minute (QRS
// about 0.16 s) with sinus P waves at `p_bpm` per minute that conduct none
// of the complexes, drawn at `sample_rate` samples per second; the first P
// wave at `first_p_s`, the first complex at `first_r_s`.
SyntheticEcgOptions DissociatedVentricularTachycardia(double bpm, double p_bpm, int sample_rate, double first_p_s,
                                                      double first_r_s);

// The same tachycardia with its T waves ended 90 ms earlier: a short
// stretch of baseline before each complex, in which a P wave stands clear
// of the T wave before some complexes only, at nearly one PQ (0.07-0.14 s).
SyntheticEcgOptions DissociatedVentricularTachycardiaWithEarlyT(double bpm, double p_bpm, int sample_rate,
                                                                double first_p_s);

// The tachycardia with early T waves (ended 60 ms earlier) and notched
// complexes: a first hump rising slowly from the onset, a shallow notch and
// a taller second hump 50 ms after it (upright in I, II, V5 and V6, a
// notched QS in V1-V3), an inverted T wave in I, II, V4-V6.
SyntheticEcgOptions NotchedVentricularTachycardiaWithEarlyT(double bpm, double p_bpm, int sample_rate,
                                                            double first_p_s);

// The same tachycardia with complexes of a left bundle-branch form: a deep
// QS-like S wave in V1-V4 followed by an upright T wave, a broad monophasic
// R in I, II, V5 and V6 followed by an inverted T wave.
SyntheticEcgOptions LeftBundleFormVentricularTachycardia(double bpm, double p_bpm, int sample_rate);

// The same tachycardia with one sinus P wave conducted to a normal complex
// (a capture beat) in place of the complex at `capture_s` or the first after
// it, and one complex of half the ventricular width more than the normal one
// (a fusion beat, QRS stretched 1.5 times) in place of the first complex at
// or after `fusion_s`.
SyntheticEcgOptions VentricularTachycardiaWithCaptureAndFusion(double bpm, double p_bpm, int sample_rate,
                                                               double capture_s, double fusion_s);

// A ventricular tachycardia at `bpm` per minute (QRS about 0.16 s) with
// sinus P waves at `p_bpm` per minute that conduct none of its complexes
// but two: the complex due at 3.0 s or the first after it is replaced by a
// capture, a normal complex with its own P wave a quarter of an interval
// early, and the complex due at 6.5 s or the first after it by a fusion
// beat (the normal complex stretched 1.5 times) a twentieth of an interval
// early; the tachycardia keeps its own time after each.  With
// `superior_axis` the ventricular complexes point up and to the left (a
// tall R in I, a deep S in II, III and aVF).
SyntheticEcgOptions VentricularTachycardiaWithEarlyCaptureAndFusion(double bpm, double p_bpm, int sample_rate,
                                                                    bool superior_axis);

// The complexes of a ventricular tachycardia: the generator's own (a tall
// R in II, V1 and V2), of a superior axis (a tall R in I, a deep S in II,
// III and aVF), of a left bundle-branch form (a deep S in V1-V4, a broad R
// in I, II, V5 and V6), or of that form with a superior axis.
enum class TachycardiaComplexes { kPlain, kSuperiorAxis, kLeftBundle, kLeftBundleSuperiorAxis };

// A beat of another form among a tachycardia's complexes: the complex due
// at `due_s`, or the first after it not yet replaced, is replaced by a
// capture (kNormal: a normal complex with its own P wave) or a fusion
// (kAberrant: the normal complex stretched 1.5 times), `early` of an
// interval early.
struct TachycardiaEarlyBeat {
    double due_s;
    BeatKind kind;
    double early;
};

// A ventricular tachycardia at `bpm` per minute (QRS about 0.16 s) of the
// given complexes with sinus P waves at `p_bpm` per minute from 0.3 s that
// conduct none of its complexes but the `early_beats` (in the order of
// their times); the tachycardia keeps its own time after each.
SyntheticEcgOptions VentricularTachycardiaWithEarlyBeats(double bpm, double p_bpm, int sample_rate,
                                                         TachycardiaComplexes complexes,
                                                         const std::vector<TachycardiaEarlyBeat>& early_beats);

// A sustained monomorphic ventricular tachycardia at `bpm` per minute (QRS
// about 0.16 s) without P waves, drawn at `sample_rate` samples per second
// from `seed` (the small noise of the drawn leads).
SyntheticEcgOptions VentricularTachycardiaWithoutPWaves(double bpm, int sample_rate, uint32_t seed);

// Ventricular flutter at `bpm` per minute: complexes stretched 2.3 times
// (about 0.17 s) whose T waves run straight into the next complex, a
// sine-like wave without an isoelectric line, no P wave.
SyntheticEcgOptions VentricularFlutterAt(double bpm, int sample_rate);

// Atrial fibrillation conducted over an accessory pathway (fully
// pre-excited complexes, a QRS stretched 1.9 times with a delta slur) at
// sixty RR intervals drawn uniform in 0.18..0.29 s (a mean of about 255 per
// minute) from `seed`, drawn at `sample_rate` samples per second.
SyntheticEcgOptions PreexcitedFibrillationAtRandom(uint32_t seed, int sample_rate);

}  // namespace ecg::test
