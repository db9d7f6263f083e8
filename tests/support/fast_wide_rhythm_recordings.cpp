#include "support/fast_wide_rhythm_recordings.h"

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

}  // namespace ecg::test
