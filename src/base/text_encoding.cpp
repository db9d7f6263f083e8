#include "base/text_encoding.h"

#include <locale.h>
#include <wctype.h>

#include "base/log.h"

namespace ecg {

// The published Windows-1251 mapping; 0x98, which it leaves undefined, is
// U+2015 (horizontal bar).  Both directions of every conversion read it.
constinit const std::array<char16_t, 256> Cp1251Table = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,  // 0x00
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,  // 0x08
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,  // 0x10
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,  // 0x18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 0x28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 0x38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 0x48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 0x58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 0x68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,  // 0x78
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x2015, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xF8
};

namespace {

// Length of the well-formed UTF-8 sequence at the start of s (1..4), or 0
// when s does not start with one.
std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t n) {
    if (n == 0) return 0;
    const unsigned char b = s[0];
    std::size_t len;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) len = 2;
    else if (b >= 0xE0 && b <= 0xEF) len = 3;
    else if (b >= 0xF0 && b <= 0xF4) len = 4;
    else return 0;
    if (n < len) return 0;
    for (std::size_t i = 1; i < len; ++i)
        if ((s[i] & 0xC0) != 0x80) return 0;
    return len;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes the well-formed sequence of length len at s.
char32_t DecodeUtf8(const unsigned char* s, std::size_t len) {
    if (len == 1) return s[0];
    char32_t c = s[0] & (0xFF >> (len + 1));
    for (std::size_t i = 1; i < len; ++i) c = (c << 6) | (s[i] & 0x3F);
    return c;
}

// Whether the well-formed sequence of length len at s is a character: not a
// surrogate code point, not an overlong form, not above U+10FFFF.
bool IsUtf8Character(const unsigned char* s, std::size_t len) {
    const char32_t c = DecodeUtf8(s, len);
    return !((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000));
}

// A code point that no byte of Cp1251Table holds.
constexpr char32_t kNoCp1251Character = 0xFFFFFFFF;

// The Windows-1251 byte of a character, or -1 when it has none.  The bytes
// below 0x80 are ASCII; above, the table is searched.  0x98 is left out: its
// U+2015 is a reading of an undefined byte, not a character to store.
int Cp1251ByteOf(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (int b = 0x80; b <= 0xFF; ++b)
        if (b != 0x98 && Cp1251Table[static_cast<std::size_t>(b)] == c) return b;
    return -1;
}

// The C.UTF-8 character classes, created once for the process; the global
// locale is never changed.
class Utf8CharClasses {
public:
    Utf8CharClasses() : loc_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}
    ~Utf8CharClasses() {
        if (loc_ != static_cast<locale_t>(nullptr)) freelocale(loc_);
    }
    Utf8CharClasses(const Utf8CharClasses&) = delete;
    Utf8CharClasses& operator=(const Utf8CharClasses&) = delete;

    char32_t ToUpper(char32_t c) const {
        if (loc_ == static_cast<locale_t>(nullptr)) return UpperCaseAsciiCyrillic(c);
        // The micro sign is the unit prefix (µV), not a Greek letter: its
        // Unicode capital (U+039C) has no Windows-1251 byte.
        if (c == 0x00B5) return c;
        return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc_));
    }

private:
    locale_t loc_;
};

}  // namespace

// ---- fields ---------------------------------------------------------------

namespace {

void CheckFieldPlace(std::size_t record_size, std::size_t offset, int capacity) {
    if (capacity < 1 || capacity > kMaxCp1251FieldCapacity)
        throw RangeError("Windows-1251 field capacity " + std::to_string(capacity) + " outside 1..255");
    if (offset > record_size || record_size - offset < static_cast<std::size_t>(capacity) + 1)
        throw RangeError("Windows-1251 field at offset " + std::to_string(offset) + " of capacity " +
                         std::to_string(capacity) + " exceeds its record of " + std::to_string(record_size) +
                         " bytes");
}

}  // namespace

Cp1251Field::Cp1251Field(std::span<uint8_t> record, std::size_t offset, int capacity) {
    CheckFieldPlace(record.size(), offset, capacity);
    data_ = record.data() + offset;
    capacity_ = capacity;
}

uint8_t& Cp1251Field::operator[](int i) const {
    if (i < 0 || i > capacity_) ThrowIndexError(i, 0, capacity_);
    return data_[i];
}

ConstCp1251Field::ConstCp1251Field(std::span<const uint8_t> record, std::size_t offset, int capacity) {
    CheckFieldPlace(record.size(), offset, capacity);
    data_ = record.data() + offset;
    capacity_ = capacity;
}

ConstCp1251Field::ConstCp1251Field(const Cp1251Field& f) : data_(&f[0]), capacity_(f.capacity()) {}

uint8_t ConstCp1251Field::operator[](int i) const {
    if (i < 0 || i > capacity_) ThrowIndexError(i, 0, capacity_);
    return data_[i];
}

void String_ToByteArray(std::string_view text, Cp1251Field field) {
    if (text.empty()) {
        field[0] = 0;
        return;
    }
    const std::string bytes = Utf8ToCp1251(text);
    std::size_t len = bytes.size();
    if (len > static_cast<std::size_t>(field.capacity())) len = static_cast<std::size_t>(field.capacity());
    for (std::size_t i = 0; i < len; ++i) field[static_cast<int>(i) + 1] = static_cast<uint8_t>(bytes[i]);
    field[0] = ToByte(static_cast<long long>(len));
}

std::string Cp1251FieldToString(ConstCp1251Field field) {
    const int len = field[0];
    if (len == 0) return {};
    if (len > field.capacity())
        throw RangeError("Windows-1251 field length " + std::to_string(len) + " exceeds its capacity " +
                         std::to_string(field.capacity()));
    std::string bytes(static_cast<std::size_t>(len), '\0');
    for (int i = 1; i <= len; ++i) bytes[static_cast<std::size_t>(i - 1)] = static_cast<char>(field[i]);
    return Cp1251ToUtf8(bytes);
}

void CopyCp1251Field(Cp1251Field destination, ConstCp1251Field source) {
    String_ToByteArray(Cp1251FieldToString(source), destination);
}

// ---- conversions ----------------------------------------------------------

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t len = Utf8SequenceLength(s + i, utf8.size() - i);
        if (len == 0) {
            // Not well-formed UTF-8: one "?" for the stray byte.
            out.push_back('?');
            ++i;
            continue;
        }
        // A surrogate or an overlong form is no character: one "?" for it,
        // as for a character that Windows-1251 cannot represent.
        const char32_t c = IsUtf8Character(s + i, len) ? DecodeUtf8(s + i, len) : kNoCp1251Character;
        const int byte = Cp1251ByteOf(c);
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
        i += len;
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 3);
    for (const char b : cp1251) AppendUtf8(out, Cp1251Table[static_cast<unsigned char>(b)]);
    return out;
}

std::string GetUTF8from1251String(std::string_view text) {
    std::string result = Cp1251ToUtf8(Utf8ToCp1251(text));
    WriteLog("GetUTF8from1251String=" + result + " from " + std::string(text));
    return result;
}

std::string SystemToUtf8(std::string_view text) { return std::string(text); }
std::string Utf8ToSystem(std::string_view text) { return std::string(text); }

std::u16string Cp1251BytesToUnicode(std::span<const uint8_t> bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (uint8_t b : bytes) out.push_back(Cp1251Table[b]);
    return out;
}

// ---- upper case -----------------------------------------------------------

char32_t UpperCaseAsciiCyrillic(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= 0x0430 && c <= 0x044F) return c - 0x20;  // а..я
    if (c >= 0x0450 && c <= 0x045F) return c - 0x50;  // ѐ..џ
    if (c == 0x0491) return 0x0490;                   // ґ
    return c;
}

std::string Utf8ToUpper(std::string_view text) {
    // Never destroyed: a host thread may still convert a text at exit.
    static const Utf8CharClasses& classes = *new Utf8CharClasses();
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = Utf8SequenceLength(s + i, text.size() - i);
        if (len == 0) {
            out.push_back(static_cast<char>(s[i]));
            ++i;
            continue;
        }
        // Surrogate code points and overlong forms are not characters: keep them.
        if (!IsUtf8Character(s + i, len)) {
            out.append(text.substr(i, len));
        } else {
            AppendUtf8(out, classes.ToUpper(DecodeUtf8(s + i, len)));
        }
        i += len;
    }
    return out;
}

}  // namespace ecg
