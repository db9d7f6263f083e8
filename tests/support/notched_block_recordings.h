// Atrial fibrillation through a complete left bundle-branch block whose R
// wave is M-shaped in I, aVL, V5 and V6: two apexes of about equal height
// 83 ms apart with a deep notch between them, one beat of the synthetic
// generator placed at random RR intervals (support/placed_beat_recordings.h).
#pragma once

#include <cstdint>

#include "support/placed_beat_recordings.h"

namespace ecg::test {

// RR intervals uniform in [0.33 s, rr_max_s]; the seed draws the intervals
// and the noise of the beat (10 microvolts).
PlacedBeats FibrillationWithMShapedLbbb(double rr_max_s, uint32_t seed);

}  // namespace ecg::test
