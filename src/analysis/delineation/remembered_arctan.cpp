#include "analysis/delineation/remembered_arctan.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "base/checked.h"

namespace ecg {
namespace {

// The x87 extended format: a 64-bit significand and 16 bits of sign and
// exponent; the bytes after them are padding and never part of the key.
constexpr bool kExtendedFormat =
    std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10;

constexpr int kSlotBits = 12;
constexpr long long kSlots = 1LL << kSlotBits;  // a few thousand distinct chord quotients

struct Slot {
    uint64_t significand = 0;
    uint16_t sign_exponent = 0;
    bool used = false;
    long double value = 0;
};
using SlotTable = CheckedArray<Slot, 0, kSlots - 1>;

// One table per thread, made on the thread's first call.
thread_local std::unique_ptr<SlotTable> table;

}  // namespace

long double RememberedArctan(long double x) {
    if constexpr (!kExtendedFormat) {
        return std::atan(x);
    } else {
        uint64_t significand = 0;
        uint16_t sign_exponent = 0;
        std::memcpy(&significand, &x, sizeof significand);
        std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&x) + sizeof significand,
                    sizeof sign_exponent);
        if (!table) table = std::make_unique<SlotTable>();
        const uint64_t mixed = (significand ^ (static_cast<uint64_t>(sign_exponent) << 48)) * 0x9E3779B97F4A7C15ULL;
        Slot& slot = (*table)[static_cast<long long>(mixed >> (64 - kSlotBits))];
        if (slot.used && slot.significand == significand && slot.sign_exponent == sign_exponent) return slot.value;
        const long double value = std::atan(x);
        slot.significand = significand;
        slot.sign_exponent = sign_exponent;
        slot.used = true;
        slot.value = value;
        return value;
    }
}

}  // namespace ecg
