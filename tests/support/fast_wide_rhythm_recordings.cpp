#include "support/fast_wide_rhythm_recordings.h"

#include <random>

#include "support/default_set_recordings.h"

namespace ecg::test {

SyntheticEcgOptions DissociatedVentricularTachycardia(double bpm, double p_bpm, int sample_rate, double first_p_s,
                                                      double first_r_s) {
    SyntheticEcgOptions o = PlainRecording(44);
    o.sample_rate = sample_rate;
    o.pvc_qrs_scale = 2.1;
    SetAvDissociation(o, 60.0 / p_bpm, first_p_s, BeatKind::kPvc, 60.0 / bpm, first_r_s, 9.6);
    return o;
}

SyntheticEcgOptions PreexcitedFibrillationAtRandom(uint32_t seed, int sample_rate) {
    SyntheticEcgOptions o = PreexcitedFibrillation();
    o.seed = seed;
    o.sample_rate = sample_rate;
    // Uniform draws from the generator's 32-bit output: the same intervals
    // with every standard library.
    std::mt19937 draw(seed);
    o.rr_s.clear();
    for (int i = 0; i < 60; ++i) o.rr_s.push_back(0.18 + 0.11 * (static_cast<double>(draw()) / 4294967296.0));
    return o;
}

}  // namespace ecg::test
