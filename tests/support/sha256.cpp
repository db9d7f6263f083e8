#include "support/sha256.h"

#include <cstdint>
#include <span>

#include "base/sha256.h"

namespace ecg::test {

std::string Sha256Hex(std::string_view bytes) {
    return ecg::Sha256Hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace ecg::test
