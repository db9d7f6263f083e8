/*
 * Reshapes the left-block case of FibrillationWithBlock so that its beat carries two R apexes.
 */
#include "support/notched_block_recordings.h"

namespace ecg::test {

PlacedBeats FibrillationWithMShapedLbbb(double rr_max_s, uint32_t seed) {
    PlacedBeats p = FibrillationWithBlock(true, 0.33, rr_max_s, seed);
    p.lead_in_s = 0.05;
    SyntheticEcgOptions& o = p.beat;
    o.noise_uv = 10.0;
    o.qrs_voltage = 0.8;
    o.notch_delay_s = 0.083;
    for (WaveAmplitudes* w : {&o.lead_i, &o.chest[4], &o.chest[5]}) w->notch = 1.2;
    return p;
}

}  // namespace ecg::test
