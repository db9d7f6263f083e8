// The ventricular arrhythmias without a beat that the beat-by-beat
// generator cannot draw by itself, ventricular fibrillation and asystole,
// written as EDF files of twelve leads (the limb leads derived from I and II
// as the generator does).
#pragma once

#include <cstdint>
#include <vector>

namespace ecg::test {

// Coarse ventricular fibrillation: no complex, an irregular undulation of
// 4 to 7 per second whose amplitude (up to about 0.6 mV) and form wander,
// another in each drawn lead, from `seed`.
std::vector<uint8_t> VentricularFibrillationEdf(int sample_rate, uint32_t seed);

// Asystole: a flat line under `noise_uv` of white noise, no P wave and no
// complex.
std::vector<uint8_t> AsystoleEdf(int sample_rate, double noise_uv);

}  // namespace ecg::test
