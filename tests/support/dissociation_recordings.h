// Recordings of the synthetic generator whose P waves do not lead the QRS at
// one PQ (the atria and the ventricles beating each at a rate of their own),
// and the pre-excitation whose P waves do, read against the default tables.
#pragma once

#include <cstdint>

#include "support/synthetic_ecg.h"

namespace ecg::test {

// A sustained monomorphic ventricular tachycardia at `bpm` per minute whose
// complexes are stretched `qrs_scale` times (2.2: a QRS of about 0.16 s),
// with sinus P waves at 75 per minute, the first at `first_p_s`, that
// conduct none of them (AV dissociation): the upright P waves fall before
// some complexes at random intervals.
SyntheticEcgOptions DissociatedTachycardia(uint32_t seed, int sample_rate, double bpm, double qrs_scale,
                                           double first_p_s);

// A sustained monomorphic ventricular tachycardia at `bpm` per minute (QRS
// about 0.16 s) conducted back to the atria one to one: after every complex,
// `rp_s` from its R apex to the P apex, a retrograde P wave inverted in II,
// III and aVF (-0.15 mV in II, 0.02 mV in I).  At one rate each P wave also
// stands at one interval before the next complex.
SyntheticEcgOptions RetrogradeConductedTachycardia(uint32_t seed, int sample_rate, double bpm, double rp_s);

// A wide-QRS rhythm at `bpm` per minute (the normal complex stretched
// `qrs_scale` times) with one upright P wave before every QRS at a PQ that
// changes from beat to beat between 0.06 and 0.16 s: P waves at the rate of
// the ventricles that conduct none of them (isorhythmic AV dissociation).
SyntheticEcgOptions IsorhythmicDissociation(uint32_t seed, double bpm, double qrs_scale);

// Ventricular pre-excitation at `bpm` per minute: a PQ of 0.10 s, a delta
// slur of 0.08 s rising into the R wave in every lead, a QRS of about
// 0.13 s.
SyntheticEcgOptions PreExcitationPatternAt(double bpm);

}  // namespace ecg::test
