// Base64 of texts, byte arrays and streams: standard alphabet, padded, no
// line breaks when encoding; tolerant when decoding (characters outside the
// alphabet are skipped wherever they stand, the first "=" ends the data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/memory_stream.h"

namespace ecg {

using TByteArray = std::vector<uint8_t>;

class TEncDecHelper {
public:
    static std::string EncodeString(std::string_view text);
    static std::string EncodeBytes(const TByteArray& bytes);
    static std::string DecodeToString(std::string_view b64);
    static TByteArray DecodeToBytes(std::string_view b64);
    // A new stream holding the decoded bytes, positioned at its end.
    static TMemoryStream DecodeToStream(std::string_view b64);
};

// A long base64 text decoded only as far as its reader needs: the size of
// the whole decoded text is known at once (counted, not decoded), and the
// bytes are decoded from the start up to the length asked for, by the same
// rules as TEncDecHelper.  The bytes go into a buffer that the process keeps
// from one text to the next (taken on construction, handed back on
// destruction), so that a recording of every request does not map and fault
// in a new one; to its user the buffer holds only what this text decoded.
class TBase64Prefix {
public:
    explicit TBase64Prefix(std::string_view b64);
    ~TBase64Prefix();
    TBase64Prefix(const TBase64Prefix&) = delete;
    TBase64Prefix& operator=(const TBase64Prefix&) = delete;

    // Bytes of the whole decoded text.
    std::size_t DecodedSize() const { return size_; }
    // The first `n` decoded bytes (all of them when n is larger), valid
    // until the next call.
    std::span<const uint8_t> First(std::size_t n);

    // Largest buffer the process keeps for the next text.
    static constexpr std::size_t kKeptBufferLimit = std::size_t{16} << 20;

    // Decoder state between calls.
    struct State {
        const unsigned char* p = nullptr;    // next character
        const unsigned char* end = nullptr;  // end of the text
        uint32_t acc = 0;                    // bits of an unfinished group
        int bits = 0;
        bool ended = false;  // the first "=" was read
    };

private:
    void Reserve(std::size_t n);

    State state_;
    std::size_t size_ = 0;     // decoded size of the whole text
    std::size_t decoded_ = 0;  // bytes decoded so far
    std::unique_ptr<uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
};

}  // namespace ecg
