/*
 * Sets generator options for two rhythms with uneven RR intervals, each starting from a preset
 * recording.
 */
#include "support/fast_rate_recordings.h"

#include <stdexcept>

#include "support/default_set_recordings.h"

namespace ecg::test {

SyntheticEcgOptions PreexcitedFibrillationAt(int mean_per_min) {
    SyntheticEcgOptions o = PreexcitedFibrillation();
    if (mean_per_min == 170)
        o.rr_s = {0.24, 0.38, 0.30, 0.44, 0.26, 0.36, 0.25, 0.42, 0.32, 0.46};
    else if (mean_per_min == 210)
        o.rr_s = {0.24, 0.20, 0.36, 0.27, 0.21, 0.39, 0.25, 0.31, 0.22, 0.41};
    else
        throw std::invalid_argument("a mean of 170 or 210 per minute");
    return o;
}

SyntheticEcgOptions LowVoltageSinusWithOneEarlyBeat(uint32_t seed) {
    SyntheticEcgOptions o = PlainRecording(seed);
    o.qrs_voltage = 0.4;
    for (int k = 0; k < 14; ++k) o.beats.push_back(BeatPlan{BeatKind::kNormal, 60.0 / 90});
    o.beats.insert(o.beats.begin() + 6, BeatPlan{BeatKind::kPac, 0.199});
    // The beat that stood at index 6 is now at 7, so the pause follows the early beat.
    o.beats[7].rr_s = 0.95;
    return o;
}

}  // namespace ecg::test
