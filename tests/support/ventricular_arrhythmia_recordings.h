// The ventricular arrhythmias that the beat-by-beat generator cannot draw
// by itself, ventricular fibrillation, asystole and the polymorphic
// ventricular tachycardia whose complexes twist about the baseline,
// written as EDF files of twelve leads (the limb leads derived from I and II
// as the generator does).
#pragma once

#include <cstdint>
#include <vector>

#include "support/edf_builder.h"

namespace ecg::test {

// Coarse ventricular fibrillation: no complex, an irregular undulation of
// 4 to 7 per second whose amplitude (up to about 0.6 mV) and form wander,
// another in each drawn lead, from `seed`.
std::vector<uint8_t> VentricularFibrillationEdf(int sample_rate, uint32_t seed);

// The same fibrillation as an EDF file whose twelve signals (I..V6, each
// under its own label, recording field "G") may yet be stored otherwise.
EdfFile VentricularFibrillationFile(int sample_rate, uint32_t seed);

// Asystole: a flat line under `noise_uv` of white noise, no P wave and no
// complex.
std::vector<uint8_t> AsystoleEdf(int sample_rate, double noise_uv);

// A polymorphic ventricular tachycardia at `bpm` per minute without P waves:
// each lead the sum a cos(phi) + b sin(phi) of two ventricular complexes of
// other axes (a, about 0.16 s wide, upright in II and V1-V3, deep in I and
// V4-V6, b upright in I and in every chest lead), drawn beat for beat at the same times, whose phase
// phi turns once every `beats_per_turn` beats, starting at an angle drawn
// from `seed`; 10 microvolts of white noise from `seed`.  The complexes
// change slowly from beat to beat, waxing and waning in each lead.
std::vector<uint8_t> PolymorphicVentricularTachycardiaEdf(double bpm, int sample_rate, double beats_per_turn,
                                                          uint32_t seed);

// The same tachycardia as an EDF file whose twelve signals (I..V6, each
// under its own label, recording field "G") may yet be stored otherwise.
EdfFile PolymorphicVentricularTachycardiaFile(double bpm, int sample_rate, double beats_per_turn, uint32_t seed);

}  // namespace ecg::test
