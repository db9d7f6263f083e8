#include "records/packed_ecg_block.h"

#include <array>
#include <memory>

namespace ecg {
namespace {

// Quantisation of the large differences (17 and above): code c covers the
// absolute differences up to kLargeUpper[c] and moves the running value by
// kLargeStep[c].  Code 15 takes everything from 148 up with a step of 160,
// so a larger jump is caught up over the following samples.
constexpr std::array<int32_t, 15> kLargeUpper = {19, 22, 25, 30, 35, 42, 49, 58, 67, 78, 89, 102, 115, 130, 147};
constexpr std::array<int32_t, 16> kLargeStep = {18, 21, 24, 28, 33, 39, 46, 54, 63, 73, 84, 96, 109, 123, 139, 160};

constexpr int kGroupCount = kPackedBlockSamples / 4;
static_assert(kGroupCount * 3 == kPackedBlockBytes);

}  // namespace

PackedStep PackedStepOf(int32_t a) {
    if (a <= 16) {
        const auto code = static_cast<uint8_t>(a == 16 ? 15 : a);  // 16 does not fit four bits
        return {code, code, false};
    }
    uint8_t code = 0;
    while (code < kLargeUpper.size() && a > kLargeUpper[code]) ++code;
    return {code, kLargeStep[code], true};
}

void PackECG250(const TUnPackedECG250& samples, TVYXECGFormat250& block, int16_t& running) {
    // Packed into a copy, so that a failure leaves the caller's block and
    // running value untouched.
    auto packed = std::make_unique<TVYXECGFormat250>();
    int16_t value = running;
    for (int g = 0; g < kGroupCount; ++g) {
        uint8_t bytes[3] = {0, 0, 0};
        for (int k = 1; k <= 4; ++k) {
            const int32_t d = int32_t{samples[4 * g + k]} - value;
            const PackedStep s = PackedStepOf(d < 0 ? -d : d);
            value = ToInt16(d < 0 ? int32_t{value} - s.step : int32_t{value} + s.step);
            if (s.large) bytes[0] = static_cast<uint8_t>(bytes[0] | (128 >> (k - 1)));
            if (d < 0) bytes[0] = static_cast<uint8_t>(bytes[0] | (8 >> (k - 1)));
            uint8_t& half_pair = bytes[k <= 2 ? 1 : 2];
            half_pair = static_cast<uint8_t>(k % 2 == 1 ? s.code << 4 : half_pair + s.code);
        }
        for (int i = 0; i < 3; ++i) (*packed)[3 * g + i + 1] = bytes[i];
    }
    block = *packed;
    running = value;
}

}  // namespace ecg
