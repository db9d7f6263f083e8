// The width of the complex of a flutter read apart from its waves.
//
// A flutter's waves are locked to the complexes it conducts 2:1 or slower,
// so averaged over the beats they stay in the averaged cycle: the tall waves
// of the inferior leads and V1 run into the complex on both sides, and a
// lead's onset and end walks take their limbs in.  The waves repeat every
// atrial interval and the complex does not, so the averaged cycle less its
// own copy one atrial interval earlier is flat over the waves before the
// complex and leaves the complex alone until one atrial interval past its
// onset (the complex being narrower than that interval).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ecg {

// Samples at 250 per second; 0 where a group shows no sawtooth.  In every
// lead group the beats whose intervals to both neighbours are three
// quarters of the median interval or more (three at least) are averaged
// about their apex (the dominant lead's largest departure from the fused
// onset, with the sign of the group's median complex).  The atrial interval
// is the lag from 240 to 350 per minute, two thirds of the median interval
// at most, that leaves the least of the stretch before the complex (from
// 0.75, 0.8 or 0.85 of the median interval back to 0.1 s before the apex,
// the start that leaves the least, each lead less its straight line) when
// the stretch less its copy one lag earlier is taken; a sawtooth stands
// where that residue is half the stretch's energy or less.  The averaged cycle less its copy one lag
// earlier, each lead weighed against its own largest difference within
// 0.1 s of the apex, is summed in squares over the leads; the width runs
// from the first to the last sample within 0.1 s of the apex whose sum is a
// twentieth of the peak's or more (the end not reaching one lag past the
// onset).  The widest group's width is returned.  A narrow complex under
// waves that run into it on both sides measures 15 to 28 samples, a
// bundle-branch block 29 to 51.
int32_t SawtoothFreeQrsWidth();

// The averaged cycle of a group's beats about their apex where a sawtooth
// stands between them (lag 0 where none does), as SawtoothFreeQrsWidth
// finds it: the atrial interval, the complex's onset and end (the end not
// reaching one lag less a margin past the onset), and the averaged cycle of
// every lead slot from `back` samples before the apex to `fwd` after it.
// Samples at 250 per second counted from the apex, signal units.
struct GroupSawtooth {
    int32_t lag = 0;
    int32_t onset = 0, end = 0;
    int32_t back = 0, fwd = 0;
    std::vector<double> cycle;  // slot by slot, back + fwd + 1 samples each

    // Lead slot `slot` (1-based) at `d` samples from the apex, -back..fwd.
    double Level(int slot, int32_t d) const {
        const auto width = static_cast<std::size_t>(back + fwd + 1);
        return cycle.at(static_cast<std::size_t>(slot - 1) * width + static_cast<std::size_t>(d + back));
    }
};
// `atrial_lag`: 0, or the atrial interval the atrial waves were measured
// at (samples), about which the lag is sought, shorter stretches before the
// complex tried beside those of the width.
GroupSawtooth FindGroupSawtooth(int16_t group, int32_t atrial_lag);

}  // namespace ecg
