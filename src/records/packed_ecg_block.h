// Packed 250 Hz ECG block: 30 seconds of one lead (7500 samples at 250
// samples per second, 10-microvolt units) packed into 5625 bytes, four
// samples in three bytes, each sample a 4-bit code of its difference from a
// running value.  The running value is handed in and back, so consecutive
// blocks of one lead chain.
//
// Layout of group g (g = 0..1874, bytes 3g + 1 .. 3g + 3, samples
// 4g + 1 .. 4g + 4; k = 1..4 is the sample within the group):
//
//   byte 0  bits 7..4  large flag of sample k at value 128 >> (k - 1)
//           bits 3..0  sign flag of sample k at value 8 >> (k - 1)
//                      (set when the difference is negative)
//   byte 1  high half: code of sample 1, low half: code of sample 2
//   byte 2  high half: code of sample 3, low half: code of sample 4
//
// Without the large flag the code is the absolute difference itself (0..15,
// a difference of 16 coded 15); with it the code selects a step of the
// table in packed_ecg_block.cpp.  An unpacker starts from the running value
// handed in and moves it by each sample's step, down when the sign flag is
// set; the result equals the sample wherever the difference was 15 or less.
#pragma once

#include <cstdint>

#include "base/checked.h"

namespace ecg {

inline constexpr int kPackedBlockSamples = 7500;  // 30 s at 250 samples per second
inline constexpr int kPackedBlockBytes = 5625;    // 1875 groups of three bytes

// Samples of one lead, 10-microvolt units, 1-based.
using TUnPackedECG250 = CheckedArray<int16_t, 1, kPackedBlockSamples>;
// The packed block, 1-based bytes.
using TVYXECGFormat250 = CheckedArray<uint8_t, 1, kPackedBlockBytes>;

// Fills the whole block and leaves in `running` the value that reproduces
// the last sample.  A running value that would leave the 16-bit range is a
// RangeError; block and running value are then left as they were.
void PackECG250(const TUnPackedECG250& samples, TVYXECGFormat250& block, int16_t& running);

// The code and the step of one absolute difference a >= 0; `large` tells
// whether the large flag is set (a of 17 or more).
struct PackedStep {
    uint8_t code;
    int32_t step;
    bool large;
};
PackedStep PackedStepOf(int32_t a);

}  // namespace ecg
