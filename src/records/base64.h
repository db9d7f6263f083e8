// Base64 of texts, byte arrays and streams: standard alphabet, padded, no
// line breaks when encoding; tolerant when decoding (characters outside the
// alphabet are skipped wherever they stand, the first "=" ends the data).
#pragma once

#include <cstdint>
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

}  // namespace ecg
