// Fast rhythms of wide complexes drawn by the synthetic generator: the
// ventricular tachycardias whose T waves run into the next complex.
#pragma once

#include "support/synthetic_ecg.h"

namespace ecg::test {

// A sustained monomorphic ventricular tachycardia at `bpm` per minute (QRS
// about 0.16 s) with sinus P waves at `p_bpm` per minute that conduct none
// of the complexes, drawn at `sample_rate` samples per second; the first P
// wave at `first_p_s`, the first complex at `first_r_s`.
SyntheticEcgOptions DissociatedVentricularTachycardia(double bpm, double p_bpm, int sample_rate, double first_p_s,
                                                      double first_r_s);

}  // namespace ecg::test
