// SHA-256 of a byte string as 64 lower-case hexadecimal digits (the digests
// of answers kept under tests/data/).
#pragma once

#include <string>
#include <string_view>

namespace ecg::test {

std::string Sha256Hex(std::string_view bytes);

}  // namespace ecg::test
