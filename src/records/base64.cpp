#include "records/base64.h"

namespace ecg {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Encode(const uint8_t* p, std::size_t n) {
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (n - i == 1) {
        const uint32_t v = uint32_t(p[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (n - i == 2) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

int Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Collects 6-bit groups, skipping foreign characters, until the first "=".
// A trailing partial group yields the whole bytes it holds (2 or 3 chars give
// 1 or 2 bytes; a lone char gives none).
TByteArray Decode(std::string_view s) {
    TByteArray out;
    out.reserve(s.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : s) {
        if (c == '=') break;
        const int v = Value(c);
        if (v < 0) continue;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

}  // namespace

std::string TEncDecHelper::EncodeString(std::string_view text) {
    return Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string TEncDecHelper::EncodeBytes(const TByteArray& bytes) { return Encode(bytes.data(), bytes.size()); }

std::string TEncDecHelper::DecodeToString(std::string_view b64) {
    const TByteArray b = Decode(b64);
    return std::string(b.begin(), b.end());
}

TByteArray TEncDecHelper::DecodeToBytes(std::string_view b64) { return Decode(b64); }

TMemoryStream TEncDecHelper::DecodeToStream(std::string_view b64) {
    TMemoryStream s(Decode(b64));
    s.SetPosition(s.Size());
    return s;
}

}  // namespace ecg
