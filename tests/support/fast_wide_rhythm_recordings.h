// Fast rhythms of wide complexes drawn by the synthetic generator: the
// ventricular tachycardias whose T waves run into the next complex, and
// fibrillation conducted over an accessory pathway.
#pragma once

#include <cstdint>

#include "support/synthetic_ecg.h"

namespace ecg::test {

// A sustained monomorphic ventricular tachycardia at `bpm` per minute (QRS
// about 0.16 s) with sinus P waves at `p_bpm` per minute that conduct none
// of the complexes, drawn at `sample_rate` samples per second; the first P
// wave at `first_p_s`, the first complex at `first_r_s`.
SyntheticEcgOptions DissociatedVentricularTachycardia(double bpm, double p_bpm, int sample_rate, double first_p_s,
                                                      double first_r_s);

// Atrial fibrillation conducted over an accessory pathway (fully
// pre-excited complexes, a QRS stretched 1.9 times with a delta slur) at
// sixty RR intervals drawn uniform in 0.18..0.29 s (a mean of about 255 per
// minute) from `seed`, drawn at `sample_rate` samples per second.
SyntheticEcgOptions PreexcitedFibrillationAtRandom(uint32_t seed, int sample_rate);

}  // namespace ecg::test
