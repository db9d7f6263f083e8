#include "records/base64.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <utility>

namespace ecg {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Written into the text sized once: four characters for every three bytes,
// the last group padded with "=".
std::string Encode(const uint8_t* p, std::size_t n) {
    std::string out((n + 2) / 3 * 4, '=');
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3, o += 4) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        o[0] = kAlphabet[(v >> 18) & 63];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = kAlphabet[(v >> 6) & 63];
        o[3] = kAlphabet[v & 63];
    }
    if (n - i == 1) {
        const uint32_t v = uint32_t(p[i]) << 16;
        o[0] = kAlphabet[(v >> 18) & 63];
        o[1] = kAlphabet[(v >> 12) & 63];
    } else if (n - i == 2) {
        const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
        o[0] = kAlphabet[(v >> 18) & 63];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = kAlphabet[(v >> 6) & 63];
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

// Collects 6-bit groups, skipping foreign characters, until the first "="
// or until at least `stop` is reached (up to two bytes beyond it: `o` must
// have room for them).  A trailing partial group yields the whole bytes it
// holds (2 or 3 chars give 1 or 2 bytes; a lone char gives none).  Four
// alphabet characters in a row at a group boundary are decoded at once.
uint8_t* DecodeSome(TBase64Prefix::State& s, uint8_t* o, const uint8_t* stop) {
    const unsigned char* p = s.p;
    const unsigned char* const end = s.end;
    uint32_t acc = s.acc;
    int bits = s.bits;
    while (p < end && o < stop) {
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
        if (v == kPad) {
            s.ended = true;
            p = end;
            break;
        }
        if (v < 0) continue;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *o++ = static_cast<uint8_t>((acc >> bits) & 0xFF);
        }
    }
    s.p = p;
    s.acc = acc;
    s.bits = bits;
    return o;
}

TBase64Prefix::State Start(std::string_view s) {
    TBase64Prefix::State state;
    state.p = reinterpret_cast<const unsigned char*>(s.data());
    state.end = state.p + s.size();
    return state;
}

TByteArray Decode(std::string_view s) {
    TByteArray out(s.size() / 4 * 3 + 3);
    TBase64Prefix::State state = Start(s);
    const uint8_t* const o = DecodeSome(state, out.data(), out.data() + out.size());
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

// Written as comparisons without branches, not a table look-up, so that the
// count below runs many characters at a time.
unsigned InAlphabet(unsigned char c) {
    return static_cast<unsigned>((static_cast<unsigned char>(c - 'A') < 26) |
                                 (static_cast<unsigned char>(c - 'a') < 26) |
                                 (static_cast<unsigned char>(c - '0') < 10) | (c == '+') | (c == '/'));
}

// Bytes the text decodes to: three for every four alphabet characters before
// the first "=", and one or two for a final group of two or three.
std::size_t DecodedSizeOf(std::string_view s) {
    const std::size_t limit = std::min(s.find('='), s.size());
    const auto* const p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t count = 0;
    for (std::size_t i = 0; i < limit; ++i) count += InAlphabet(p[i]);
    return count / 4 * 3 + (count % 4) * 3 / 4;
}

// The decoding buffer the process keeps between texts.
struct KeptDecodeBuffer {
    std::mutex lock;
    std::unique_ptr<uint8_t[]> buffer;
    std::size_t capacity = 0;
};

KeptDecodeBuffer& Kept() {
    // Never destroyed: a decoder ending at process exit still hands its
    // buffer back.
    static KeptDecodeBuffer* kept = new KeptDecodeBuffer;
    return *kept;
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

TBase64Prefix::TBase64Prefix(std::string_view b64) : state_(Start(b64)), size_(DecodedSizeOf(b64)) {
    KeptDecodeBuffer& k = Kept();
    std::lock_guard<std::mutex> guard(k.lock);
    buffer_ = std::move(k.buffer);
    capacity_ = std::exchange(k.capacity, 0);
}

TBase64Prefix::~TBase64Prefix() {
    if (!buffer_ || capacity_ > kKeptBufferLimit) return;
    KeptDecodeBuffer& k = Kept();
    std::lock_guard<std::mutex> guard(k.lock);
    if (capacity_ > k.capacity) {
        k.buffer = std::move(buffer_);
        k.capacity = capacity_;
    }
}

// Room for n bytes and the two a group of three may write beyond them; the
// bytes decoded so far move along.  The buffer grows at least twofold, and
// never beyond what the whole text needs.
void TBase64Prefix::Reserve(std::size_t n) {
    const std::size_t need = n + 3;
    if (need <= capacity_) return;
    const std::size_t grown = std::min(std::max(need, capacity_ * 2), size_ + 3);
    std::unique_ptr<uint8_t[]> bigger(new uint8_t[grown]);
    if (decoded_) std::memcpy(bigger.get(), buffer_.get(), decoded_);
    buffer_ = std::move(bigger);
    capacity_ = grown;
}

std::span<const uint8_t> TBase64Prefix::First(std::size_t n) {
    n = std::min(n, size_);
    if (decoded_ < n) {
        Reserve(n);
        uint8_t* const start = buffer_.get();
        decoded_ = static_cast<std::size_t>(DecodeSome(state_, start + decoded_, start + n) - start);
    }
    return {buffer_.get(), std::min(n, decoded_)};
}

}  // namespace ecg
