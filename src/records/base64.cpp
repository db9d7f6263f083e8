#include "records/base64.h"

#include <array>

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

// The 6-bit value of every character: kForeign for a character outside the
// alphabet, kPad for "=".
constexpr int8_t kForeign = -1;
constexpr int8_t kPad = -2;
constexpr std::array<int8_t, 256> kValues = [] {
    std::array<int8_t, 256> v{};
    v.fill(kForeign);
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    v['='] = kPad;
    return v;
}();

// Collects 6-bit groups, skipping foreign characters, until the first "=".
// A trailing partial group yields the whole bytes it holds (2 or 3 chars give
// 1 or 2 bytes; a lone char gives none).  Four alphabet characters in a row
// at a group boundary are decoded at once.
TByteArray Decode(std::string_view s) {
    TByteArray out(s.size() / 4 * 3 + 3);
    uint8_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
    uint32_t acc = 0;
    int bits = 0;
    while (p < end) {
        if (bits == 0 && end - p >= 4) {
            const int a = kValues[p[0]], b = kValues[p[1]], c = kValues[p[2]], d = kValues[p[3]];
            if ((a | b | c | d) >= 0) {
                const uint32_t v = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
                o[0] = static_cast<uint8_t>(v >> 16);
                o[1] = static_cast<uint8_t>(v >> 8);
                o[2] = static_cast<uint8_t>(v);
                o += 3;
                p += 4;
                continue;
            }
        }
        const int v = kValues[*p++];
        if (v == kPad) break;
        if (v < 0) continue;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *o++ = static_cast<uint8_t>((acc >> bits) & 0xFF);
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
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
