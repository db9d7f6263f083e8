/*
 * Converts patient texts between UTF-8 and length-prefixed Windows-1251 fields, and raises UTF-8
 * text to upper case. Storing and reading each open an iconv converter for the call and feed it in
 * a loop that replaces what it rejects and goes on, so one bad character does not lose the rest.
 * Upper-casing works without iconv: it decodes each character, maps it and encodes it again. The
 * two directions fail differently: storing logs an exception and returns, while reading lets it
 * reach the caller.
 */
#include "records/patient_text_fields.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

#include "base/checked.h"
#include "service/log.h"

namespace ecg {
namespace {

// Owns one converter and closes it on every way out, exceptions included. Copying is disabled
// because two owners would close the same descriptor twice.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // Throwing here means the destructor does not run, so iconv_close never receives the
        // failed value.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("no conversion from ") + from + " to " + to);
    }
    ~IconvHandle() { iconv_close(cd_); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with byte b (1 for a stray byte).
std::size_t Utf8SequenceLength(unsigned char b) {
    // Bytes that cannot start a valid sequence count as 1: continuation bytes, C0 and C1 (overlong
    // forms only) and F5 upwards (beyond U+10FFFF).
    if (b >= 0xF0 && b <= 0xF4) return 4;
    if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
    if (b >= 0xC2) return 2;
    return 1;
}

// UTF-8 -> Windows-1251, "?" for every character without a Windows-1251 form.
std::string ToCp1251(const std::string& utf8) {
    IconvHandle cv("WINDOWS-1251", "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char buf[256];
    while (in_left > 0) {
        char* o = buf;
        std::size_t o_left = sizeof buf;
        const std::size_t r = iconv(cv.get(), &in, &in_left, &o, &o_left);
        // Appended before the result is checked, because iconv may have converted a good stretch
        // before it stopped.
        out.append(buf, static_cast<std::size_t>(o - buf));
        if (r != static_cast<std::size_t>(-1)) continue;
        // Only the buffer is full; in and in_left have already advanced, so the next round goes on
        // with an empty buffer.
        if (errno == E2BIG) continue;
        // EILSEQ (no Windows-1251 form, or malformed) or EINVAL (cut short).
        out += '?';
        // Skips the whole character so that it yields one "?": the arrow U+2192 is E2 86 92, three
        // bytes. The limit below covers a text that ends inside a character.
        std::size_t skip = Utf8SequenceLength(static_cast<unsigned char>(*in));
        if (skip > in_left) skip = in_left;
        in += skip;
        in_left -= skip;
    }
    return out;
}

// Windows-1251 -> UTF-8; 0x98, which the code page leaves undefined, is U+2015.
std::string FromCp1251(const uint8_t* bytes, std::size_t n) {
    IconvHandle cv("UTF-8", "WINDOWS-1251");
    std::string out;
    // Cyrillic letters take two bytes in UTF-8; this is an estimate only, as a character such as
    // U+2116 takes three.
    out.reserve(n * 2);
    char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes));
    std::size_t in_left = n;
    char buf[512];
    while (in_left > 0) {
        char* o = buf;
        std::size_t o_left = sizeof buf;
        const std::size_t r = iconv(cv.get(), &in, &in_left, &o, &o_left);
        out.append(buf, static_cast<std::size_t>(o - buf));
        if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        out += static_cast<unsigned char>(*in) == 0x98 ? "\u2015" : "?";
        ++in;
        --in_left;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+0410 gives 0xC0 | 0x10 = D0 and 0x80 | 0x10 = 90.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t UpperCase(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    // F7 is the division sign, and FF is left out because its capital, U+0178, lies outside this
    // block.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;      // Latin-1 letters
    if (c >= 0x430 && c <= 0x44F) return c - 32;                  // а..я
    // This row lies 80 below its capitals, not 32: U+0451 becomes U+0401.
    if (c >= 0x450 && c <= 0x45F) return c - 80;                  // ѐ..џ
    if (c == 0x491) return 0x490;                                 // ґ
    return c;
}

}  // namespace

void StoreCp1251Field(uint8_t* field, std::size_t capacity, const std::string& utf8) {
    if (utf8.empty()) {
        field[0] = 0;
        return;
    }
    try {
        const std::string bytes = ToCp1251(utf8);
        std::size_t n = bytes.size();
        // The cut comes after the conversion, where each character is one byte, so it cannot split
        // one: 30 Cyrillic letters, 60 bytes of UTF-8, fill a capacity of 20 with the first 20
        // letters. The limit of 255 is what the length byte can hold.
        if (n > capacity) n = capacity;
        if (n > 255) n = 255;
        for (std::size_t i = 0; i < n; ++i) field[1 + i] = static_cast<uint8_t>(bytes[i]);
        field[0] = static_cast<uint8_t>(n);
    } catch (const std::exception& e) {
        // The conversion throws before the field is touched, so the field keeps its former text
        // and the log entry is the only sign.
        WriteLog(std::string("String_ToByteArray error:") + e.what());
    }
}

std::string ReadCp1251Field(const uint8_t* field, std::size_t capacity) {
    const std::size_t n = field[0];
    if (n == 0) return {};
    if (n > capacity)
        throw RangeError("Range check error: text length " + std::to_string(n) + " exceeds the field's " +
                         std::to_string(capacity) + " bytes");
    return FromCp1251(field + 1, n);
}

std::string UpperCaseText(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t len = Utf8SequenceLength(b);
        bool ok = len > 1 && i + len <= utf8.size();
        // Keeps the payload bits of the lead byte; each continuation byte adds six. D0 B0 gives
        // 0x10, then 0x430, which is written back as U+0410.
        char32_t c = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto cb = static_cast<unsigned char>(utf8[i + k]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        if (len == 1) {
            // A stray byte must bypass UpperCase, which would take F5 for a Latin-1 letter and
            // turn it into D5.
            out += static_cast<char>(b < 0x80 ? UpperCase(b) : b);
            ++i;
        } else if (ok) {
            AppendUtf8(out, UpperCase(c));
            i += len;
        } else {
            // Copies only the lead byte and resumes at the next one, so D0 followed by "a" still
            // gives D0 and "A".
            out += static_cast<char>(b);
            ++i;
        }
    }
    return out;
}

}  // namespace ecg
