// The left edge of the averaged cycle's P wave at a fifth of its height,
// read as MeasureAveragedPWidth reads the width (averaged_p_width.cpp).
#pragma once

#include <cstdint>

namespace ecg {

// The QRS onset of the lead's averaged cycle less the left edge of its P
// wave at a fifth of the P height, seconds; 0 where the width is left
// unmeasured.
float AveragedPEdgePq(int16_t lead);

}  // namespace ecg
