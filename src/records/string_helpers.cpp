/*
 * Parses and formats the small texts of the record layer and moves strings in and out of byte
 * blocks. The text parsers trim and upper-case a private copy first, then cut it by byte position.
 * Lists go through SplitToList and integers through StrToInt, so their rules on empty parts and
 * signs decide what the date, lead-set and four-byte parsers accept. The block functions wrap the
 * byte-array ones, adding the bounds checks against the caller's memory. Bad input is reported by
 * exception, and no state is kept between calls.
 */
#include "records/string_helpers.h"

#include <charconv>

#include "base/checked.h"
#include "base/text_encoding.h"

namespace ecg {
namespace {

// Blanks and control characters (bytes up to 0x20) at both ends removed.
std::string_view Trim(std::string_view s) {
    // The casts to unsigned char below matter: where char is signed, UTF-8 bytes from 0x80 up
    // would compare as negative and be stripped as blanks. The result is a view into the argument,
    // which must outlive it.
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
    return s.substr(b, e - b);
}

std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Works byte by byte, which cannot damage UTF-8 text as long as both characters are ASCII, because
// multi-byte sequences contain no byte below 0x80.
std::string ReplaceAll(std::string_view s, char from, char to) {
    std::string out(s);
    for (char& c : out)
        if (c == from) c = to;
    return out;
}

// Pads but does not shorten; callers pass values from 0 to 99.
std::string TwoDigits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// Byte offsets at which the UTF-8 characters of s start (a stray
// continuation byte counts as a character of its own only at the start).
std::vector<std::size_t> CharacterStarts(std::string_view s) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (i == 0 || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    return starts;
}

}  // namespace

// ---- lead sets ------------------------------------------------------------

TLeadSet::TLeadSet(std::initializer_list<int> leads) {
    for (int lead : leads) Include(lead);
}

void TLeadSet::Include(int lead) {
    if (lead < 1 || lead > 12) ThrowIndexError(lead, 1, 12);
    // Leads 1 and 3 set bits 1 and 3, giving 10; bit 0 stays unused. Adding a lead twice changes
    // nothing.
    bits_ = static_cast<uint16_t>(bits_ | (1u << lead));
}

// The range test comes first so that the shift count is valid. A number outside 1..12 is simply
// not a member here, whereas Include throws for it.
bool TLeadSet::Contains(int lead) const { return lead >= 1 && lead <= 12 && (bits_ >> lead & 1u) != 0; }

// ---- names and values -----------------------------------------------------

void TMyStringHelper::SplitFIO(std::string_view text, std::string& surname, std::string& name,
                               std::string& patronymic) {
    // This copy is taken before any output is written, so the input may be a view of one of the
    // output strings.
    const std::string t = AsciiUpper(Trim(text));
    const std::size_t p = t.find(' ');
    if (p == std::string::npos) {
        surname = t;
        name.clear();
        patronymic.clear();
        return;
    }
    surname = t.substr(0, p);
    // Trimming drops extra blanks after the surname. The rest cannot be empty, since the trimmed
    // text ends in a non-blank byte.
    const std::string rest(Trim(std::string_view(t).substr(p + 1)));
    // Two initials written together: counted in characters, so that two
    // Cyrillic initials (four bytes) split as well.
    const std::vector<std::size_t> starts = CharacterStarts(rest);
    // "IVANOV AB" gives the starts {0, 1} and so "A" and "B"; two Cyrillic initials give {0, 2}.
    // Initials with a blank between them count as three characters and take the path below.
    if (starts.size() == 2) {
        name = rest.substr(0, starts[1]);
        patronymic = rest.substr(starts[1]);
        return;
    }
    const std::size_t p2 = rest.find(' ');
    if (p2 != std::string::npos) {
        name = rest.substr(0, p2);
        // Everything after the blank belongs to the patronymic, so a fourth word stays in it.
        patronymic = rest.substr(p2 + 1);
    } else {
        name = rest;
        patronymic.clear();
    }
}

std::string TMyStringHelper::JoinFIO(std::string_view surname, std::string_view name, std::string_view patronymic) {
    const std::string joined = std::string(surname) + " " + std::string(name) + " " + std::string(patronymic);
    // Trimming the joined text removes the blanks left over by an empty surname or patronymic.
    return AsciiUpper(Trim(joined));
}

std::string TMyStringHelper::NormalizeDecimalSeparator(std::string_view text) {
    constexpr char kDecimalSeparator = '.';
    return ReplaceAll(ReplaceAll(AsciiUpper(text), ',', kDecimalSeparator), '.', kDecimalSeparator);
}

void TMyStringHelper::SplitValueUnit(std::string_view text, std::string& value, std::string& unit) {
    const std::string t = AsciiUpper(Trim(text));
    // The scan runs backwards, so the unit is the tail after the last blank, "." or digit. For
    // "12.5 MV" it stops at the blank with i = 5; for "5MM" it stops at the digit with i = 1.
    std::size_t i = t.size();  // one past the last blank, "." or digit; 0 for none
    while (i > 0) {
        const char c = t[i - 1];
        if (c == ' ' || c == '.' || (c >= '0' && c <= '9')) break;
        --i;
    }
    // Also reached for an empty or all-blank text, where the scan never starts.
    if (i == 0) throw InvalidCastError("Wrong value syntax:" + t);
    // The text ends in a digit or ".", so there is no unit. Whether the value is a proper number
    // is not checked here.
    if (i == t.size()) {
        value = t;
        unit.clear();
        return;
    }
    value = std::string(Trim(std::string_view(t).substr(0, i)));
    unit = std::string(Trim(std::string_view(t).substr(i)));
}

// ---- dates ----------------------------------------------------------------

std::string TMyStringHelper::YearToStr(TDateTime t) {
    int y, m, d;
    DecodeDate(t, y, m, d);
    return std::to_string(y);
}

std::string TMyStringHelper::DateTimeToCompactText(TDateTime t) {
    int y, mo, d, h, mi, s, ms;
    DecodeDate(t, y, mo, d);
    DecodeTime(t, h, mi, s, ms);
    // The century is lost: 1999 is written as "99", which CompactTextToDateTime reads as 2099.
    return TwoDigits(d) + TwoDigits(mo) + TwoDigits(y % 100) + TwoDigits(h) + TwoDigits(mi) + TwoDigits(s);
}

TDateTime TMyStringHelper::CompactTextToDateTime(std::string_view text) {
    const auto part = [&](std::size_t first) {
        // A part that starts beyond the end becomes an empty text, so StrToInt reports a
        // ConvertError; substr alone would throw std::out_of_range. Characters after the twelfth
        // are ignored.
        return StrToInt(first < text.size() ? text.substr(first, 2) : std::string_view());
    };
    const int day = part(0), month = part(2), year = part(4);
    const int hour = part(6), minute = part(8), second = part(10);
    return EncodeDate(2000 + year, month, day) + EncodeTime(hour, minute, second, 0);
}

// ---- lists and sets -------------------------------------------------------

std::vector<std::string> TMyStringHelper::SplitToList(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::string_view rest = text;
    // The loop ends as soon as nothing is left, which is why "a,,b," gives "a", "" and "b" without
    // a fourth part.
    while (!rest.empty()) {
        const std::size_t p = rest.find(separator);
        if (p == std::string_view::npos) {
            parts.emplace_back(rest);
            break;
        }
        parts.emplace_back(rest.substr(0, p));
        rest = rest.substr(p + 1);
    }
    return parts;
}

TLeadSet TMyStringHelper::StrToLeadSet(std::string_view text) {
    TLeadSet set;
    // An empty inner part, as in "1,,2", fails in StrToInt, while an empty text or a trailing
    // comma is accepted. Repeated leads merge.
    for (const std::string& part : SplitToList(text, ',')) set.Include(StrToInt(Trim(part)));
    return set;
}

std::string TMyStringHelper::LeadSetToStr(const TLeadSet& leads) {
    std::string out;
    for (int lead = 1; lead <= 12; ++lead) {
        if (!leads.Contains(lead)) continue;
        if (!out.empty()) out += ',';
        out += std::to_string(lead);
    }
    return out;
}

std::string TMyStringHelper::IntArrayToStr(const std::vector<int32_t>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}

std::array<uint8_t, 4> TMyStringHelper::StrToFourBytes(std::string_view text) {
    const std::vector<std::string> parts = SplitToList(text, '.');
    std::array<uint8_t, 4> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Checked inside the loop, so earlier parts are converted first: "x.1" fails as a bad
        // integer, "1.2" as a missing index 2. Parts after the fourth are ignored.
        if (i >= parts.size()) ThrowIndexError(static_cast<long long>(i), 0, static_cast<long long>(parts.size()) - 1);
        // 300 becomes 44 and -1 becomes 255.
        out[i] = static_cast<uint8_t>(StrToInt(parts[i]) & 0xFF);  // the low 8 bits, by definition
    }
    return out;
}

// ---- bytes ----------------------------------------------------------------

std::string TMyStringHelper::BufferToString(std::span<const uint8_t> block, int n, bool length_prefixed,
                                            bool use_utf8) {
    // n is the highest index used, so n + 1 bytes are needed, with or without a length prefix. The
    // sign is tested first because a negative n would turn into a huge unsigned number.
    if (n < 0 || static_cast<std::size_t>(n) + 1 > block.size())
        throw RangeError("buffer of " + std::to_string(block.size()) + " bytes holds no " + std::to_string(n) +
                         " + 1 bytes");
    const TByteArray bytes(block.begin(), block.begin() + n + 1);
    return BytesToString(bytes, length_prefixed, use_utf8);
}

// Both flags give the bytes unchanged: UTF-8 is the process's own encoding,
// and bytes that are not UTF-8 are kept for the caller to judge (the
// Windows-1251 conversions turn them into "?").
std::string TMyStringHelper::BytesToString(const TByteArray& bytes, bool length_prefixed, bool /*use_utf8*/) {
    std::size_t first = 0, n = bytes.size();
    if (length_prefixed) {
        if (bytes.empty()) throw RangeError("length-prefixed byte array is empty");
        first = 1;
        n = bytes[0];
        // The subtraction cannot wrap, as the empty array was rejected above. The bytes {2, 'A',
        // 'B', 'C'} pass and give "AB"; bytes after the counted ones are ignored.
        if (n > bytes.size() - 1)
            throw RangeError("length byte " + std::to_string(n) + " exceeds the " + std::to_string(bytes.size() - 1) +
                             " bytes present");
    }
    if (n == 0) return {};
    return std::string(reinterpret_cast<const char*>(bytes.data()) + first, n);
}

int TMyStringHelper::StringToBuffer(std::string_view text, std::span<uint8_t> block, int capacity,
                                    bool length_prefixed) {
    if (capacity < 0) throw RangeError("buffer capacity " + std::to_string(capacity) + " is negative");
    TByteArray bytes;
    // The array is empty, so it grows to hold the whole text. A prefixed text over 255 bytes
    // therefore fails here, even if the capacity would have cut it shorter.
    StringToBytes(text, bytes, length_prefixed);
    std::size_t count = bytes.size();
    if (count > static_cast<std::size_t>(capacity) + 1) count = static_cast<std::size_t>(capacity) + 1;
    // Tested before the copy, so the block is untouched when this throws.
    if (count > block.size())
        throw RangeError("buffer of " + std::to_string(block.size()) + " bytes holds no " + std::to_string(count) +
                         " bytes");
    for (std::size_t i = 0; i < count; ++i) block[i] = bytes[i];
    // A text cut to the capacity keeps a length byte that matches the bytes
    // copied, so the block reads back as the cut text.
    if (length_prefixed && count > 0 && block[0] > count - 1) block[0] = static_cast<uint8_t>(count - 1);
    return static_cast<int>(count);
}

// The array's length: an empty array, or one longer than the bytes needed,
// is set to exactly the bytes needed; a shorter one keeps its length and
// takes as much of the text as fits.  Bytes beyond those written keep their
// values.
void TMyStringHelper::StringToBytes(std::string_view text, TByteArray& bytes, bool length_prefixed) {
    const std::size_t m = text.size();
    const std::size_t needed = m + (length_prefixed ? 1 : 0);
    // With the prefix, needed is at least 1, so the array always has a byte 0 for the length, even
    // for an empty text.
    const std::size_t length = (bytes.empty() || bytes.size() > needed) ? needed : bytes.size();
    // For "ABCDE" and a three-byte array with prefix, length is 3, room is 2, and the array
    // becomes {2, 'A', 'B'}.
    const std::size_t room = length - (length_prefixed && length > 0 ? 1 : 0);
    const std::size_t k = m < room ? m : room;
    // The length must fit in one byte. Checking before the resize leaves the caller's array as it
    // was on failure.
    if (length_prefixed && k > 255) ThrowNarrowError(static_cast<long long>(k), "byte");
    bytes.resize(length);
    if (length_prefixed) {
        bytes[0] = static_cast<uint8_t>(k);
        for (std::size_t i = 0; i < k; ++i) bytes[i + 1] = static_cast<uint8_t>(text[i]);
    } else {
        for (std::size_t i = 0; i < k; ++i) bytes[i] = static_cast<uint8_t>(text[i]);
    }
}

std::string TMyStringHelper::RecodeToCp1251(std::string_view text) { return Utf8ToCp1251(text); }

TByteArray TMyStringHelper::StringToBytesZ(std::string_view text) {
    if (text.empty()) return {};
    TByteArray out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

std::string TMyStringHelper::BackslashToSlash(std::string_view text) { return ReplaceAll(text, '\\', '/'); }

std::string TMyStringHelper::SlashToBackslash(std::string_view text) { return ReplaceAll(text, '/', '\\'); }

int32_t TMyStringHelper::StrToInt(std::string_view text) {
    const auto fail = [&]() { return ConvertError("\"" + std::string(text) + "\" is an invalid integer"); };
    std::size_t first = 0;
    // The sign is skipped by hand because std::from_chars does not accept a leading "+".
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) first = 1;
    if (first == text.size()) throw fail();
    // Admitting digits only rules out blanks and a second sign, such as "+-5", which
    // std::from_chars would otherwise read as -5.
    for (std::size_t i = first; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') throw fail();
    long long v = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || stop != end) throw fail();
    // Negated in 64 bits before the range test, so that "-2147483648" is accepted although its
    // digits alone exceed INT32_MAX.
    if (text[0] == '-') v = -v;
    if (v < INT32_MIN || v > INT32_MAX) throw fail();
    return static_cast<int32_t>(v);
}

}  // namespace ecg
