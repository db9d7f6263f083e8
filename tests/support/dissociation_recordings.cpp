/*
 * Fills generator options for rhythms whose P waves and complexes are timed apart, and for one
 * with pre-excitation. Each function starts from PlainRecording; the dissociated and retrograde
 * ones then pass a P period and a complex period to SetAvDissociation or list beats with a PQ of
 * their own.
 */
#include "support/dissociation_recordings.h"

#include <cstddef>

#include "support/default_set_recordings.h"

namespace ecg::test {

SyntheticEcgOptions DissociatedTachycardia(uint32_t seed, int sample_rate, double bpm, double qrs_scale,
                                           double first_p_s) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.sample_rate = sample_rate;
    o.pvc_qrs_scale = qrs_scale;
    SetAvDissociation(o, 60.0 / 75, first_p_s, BeatKind::kPvc, 60.0 / bpm, 0.5, 9.6);
    return o;
}

SyntheticEcgOptions RetrogradeConductedTachycardia(uint32_t seed, int sample_rate, double bpm, double rp_s) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.sample_rate = sample_rate;
    o.pvc_qrs_scale = 2.2;
    o.lead_i.p = 0.02;
    o.lead_ii.p = -0.15;
    for (WaveAmplitudes& v : o.chest) v.p = -0.04;
    // A P wave that no complex follows is placed by the time its R apex
    // would have, its apex 0.16 s before that.
    const double rr_s = 60.0 / bpm;
    // Both periods are rr_s, so the distance from R to P stays fixed. With the first R at 0.5 s
    // and rp_s 0.20 the P apex belongs at 0.70 s, so 0.86 s is passed.
    SetAvDissociation(o, rr_s, 0.5 + rp_s + 0.16, BeatKind::kPvc, rr_s, 0.5, 9.6);
    return o;
}

SyntheticEcgOptions IsorhythmicDissociation(uint32_t seed, double bpm, double qrs_scale) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.qrs_scale = qrs_scale;
    const double pq_s[] = {0.06, 0.14, 0.09, 0.16, 0.07, 0.12, 0.08, 0.15, 0.10, 0.13, 0.065, 0.11};
    for (std::size_t i = 0; i < 40; ++i) {
        BeatPlan b{BeatKind::kNormal, 60.0 / bpm};
        // The twelve PQ values repeat over the forty beats: beat 12 takes 0.06 s again, and the
        // last, beat 39, takes 0.16 s.
        b.pq_s = pq_s[i % std::size(pq_s)];
        o.beats.push_back(b);
    }
    return o;
}

SyntheticEcgOptions PreExcitationPatternAt(double bpm) {
    SyntheticEcgOptions o = PlainRecording(11);
    o.heart_rate_bpm = bpm;
    o.qrs_scale = 1.3;
    o.pq_s = 0.10;
    o.delta_s = 0.08;
    o.lead_i.delta = 0.36;
    o.lead_ii.delta = 0.6;
    for (WaveAmplitudes& v : o.chest) v.delta = 0.6;
    return o;
}

}  // namespace ecg::test
