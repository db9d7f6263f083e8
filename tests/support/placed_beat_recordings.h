// Recordings assembled from one beat: a single complex of the synthetic
// generator, cut out as a window of its own length, copied into the
// recording at drawn RR intervals, each copy cut off where the next one
// begins (the T wave of a beat that the next window starts on is lost from
// there on).  The RR intervals are drawn uniformly, independently of the
// beat, as an irregular ventricular response is.
#pragma once

#include <cstdint>
#include <vector>

#include "support/synthetic_ecg.h"

namespace ecg::test {

struct PlacedBeats {
    // The beat: the first beat of these options, drawn without a P wave.
    SyntheticEcgOptions beat;
    double window_s = 0.70;       // the beat's window
    double lead_in_s = 0.06;      // window start before the beat's QRS onset
    double rr_min_s = 0.33;       // RR intervals uniform in [rr_min_s, rr_max_s]
    double rr_max_s = 0.60;
    double duration_s = 10.0;
    uint32_t seed = 1;            // of the RR draws
};

// The recording, twelve leads at the beat's sample rate; `beats` lists each
// placed beat's QRS onset and RR (its `leads` are those of the beat).
SyntheticEcg PlaceBeats(const PlacedBeats& p);

// The EDF file of the twelve leads.
std::vector<uint8_t> PlacedBeatsEdf(const PlacedBeats& p);

// Atrial fibrillation through a complete left bundle-branch block, or a
// right one, as one beat placed at RR intervals of [rr_min_s, rr_max_s].
PlacedBeats FibrillationWithBlock(bool left, double rr_min_s, double rr_max_s, uint32_t seed);

}  // namespace ecg::test
