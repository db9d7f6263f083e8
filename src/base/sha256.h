// SHA-256 (FIPS 180-4) of a byte string, fed in pieces, for the check of a
// decision-table set against the sizes and digests its compiler recorded.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ecg {

class Sha256 {
public:
    Sha256();
    // Adds the next bytes of the message.
    void Update(std::span<const uint8_t> bytes);
    // The digest of everything added, as 64 lower-case hexadecimal digits.
    // The object is spent afterwards: a later Update or Hex starts no new
    // message.
    std::string Hex();

private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> block_{};  // the bytes of the block not yet compressed
    std::size_t filled_ = 0;           // bytes in block_
    uint64_t length_ = 0;              // bytes added so far
};

// The digest of one byte string.
std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace ecg
