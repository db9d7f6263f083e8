// String helpers of the record and exchange classes: person names, values
// with units, compact date-time texts, splitting into lists, lead-number sets
// as texts, and conversions between strings and byte arrays.
//
// Strings are 8-bit strings holding UTF-8, the process's own encoding;
// positions are counted in bytes.  Upper case here means ASCII upper case:
// a..z become A..Z, every other byte stays as it is.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/datetime.h"
#include "records/base64.h"

namespace ecg {

// A text that is not an integer: the message is the text in double quotes
// followed by " is an invalid integer".
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const std::string& what) : std::runtime_error(what) {}
};

// A value text without any digit, blank or ".": "Wrong value syntax:" + text.
class InvalidCastError : public std::runtime_error {
public:
    explicit InvalidCastError(const std::string& what) : std::runtime_error(what) {}
};

// A set of lead numbers 1..12.
class TLeadSet {
public:
    TLeadSet() = default;
    TLeadSet(std::initializer_list<int> leads);
    // Adds a lead; a number outside 1..12 is a RangeError.
    void Include(int lead);
    bool Contains(int lead) const;
    bool Empty() const { return bits_ == 0; }
    bool operator==(const TLeadSet&) const = default;

private:
    uint16_t bits_ = 0;  // bit n set: lead n is a member
};

class TMyStringHelper {
public:
    TMyStringHelper() = delete;

    // Splits a person's full name into surname, name and patronymic (upper
    // case); two initials written together ("AB") become name and patronymic.
    static void SplitFIO(std::string_view text, std::string& surname, std::string& name, std::string& patronymic);
    // surname + " " + name + " " + patronymic, trimmed, upper case.
    static std::string JoinFIO(std::string_view surname, std::string_view name, std::string_view patronymic);
    // Upper case, with "," and "." both written as the library's decimal
    // separator ".".
    static std::string NormalizeDecimalSeparator(std::string_view text);
    // "12.5 mV" gives "12.5" and "MV"; "5MM" gives "5" and "MM"; "25" gives
    // "25" and "".  InvalidCastError when the text has no digit, blank or ".".
    static void SplitValueUnit(std::string_view text, std::string& value, std::string& unit);

    static std::string YearToStr(TDateTime t);
    // "ddMMyyhhnnss" (year modulo 100); milliseconds are dropped.
    static std::string DateTimeToCompactText(TDateTime t);
    // The inverse (year 2000 + yy).  ConvertError for a part that is not an
    // integer, DateConvertError for an impossible date or time.
    static TDateTime CompactTextToDateTime(std::string_view text);

    // The parts between separators, in order; inner and leading empty parts
    // are kept, a trailing separator gives no empty part; an empty text gives
    // an empty list.
    static std::vector<std::string> SplitToList(std::string_view text, char separator);

    // "1, 7 ,12" gives {1, 7, 12}.  ConvertError for a part that is not an
    // integer, RangeError for a number outside 1..12.
    static TLeadSet StrToLeadSet(std::string_view text);
    // The members in ascending order separated by "," ("" for none).
    static std::string LeadSetToStr(const TLeadSet& leads);
    static std::string IntArrayToStr(const std::vector<int32_t>& values);
    // "a.b.c.d": parts 0..3 as integers, each kept to its low 8 bits.
    // RangeError for fewer than four parts, ConvertError for a part that is
    // not an integer.
    static std::array<uint8_t, 4> StrToFourBytes(std::string_view text);

    // BytesToString of the first n + 1 bytes of the block (RangeError when
    // the block is shorter).
    static std::string BufferToString(std::span<const uint8_t> block, int n, bool length_prefixed, bool use_utf8);
    // The text of the bytes: all of them, or with the length prefix the
    // byte-0 count of bytes after it.  RangeError for an empty array with the
    // prefix and for a count beyond the bytes present.
    static std::string BytesToString(const TByteArray& bytes, bool length_prefixed, bool use_utf8);
    // StringToBytes into a new array, then copies min(its length, c + 1)
    // bytes to the block and returns that count.  With the prefix, the length
    // byte written never exceeds the text bytes copied.
    static int StringToBuffer(std::string_view text, std::span<uint8_t> block, int capacity, bool length_prefixed);
    // Writes the text's bytes into the array (see the definition for how the
    // array's length changes).
    static void StringToBytes(std::string_view text, TByteArray& bytes, bool length_prefixed);
    // The Windows-1251 bytes of the text, held in an 8-bit string, so that
    // StringToBytes of the result yields exactly those bytes.
    static std::string RecodeToCp1251(std::string_view text);
    // The text's bytes and one zero byte (an empty text gives no bytes).
    static TByteArray StringToBytesZ(std::string_view text);
    static std::string BackslashToSlash(std::string_view text);
    static std::string SlashToBackslash(std::string_view text);

    // Decimal integer: optional sign and digits only, within 32 bits;
    // otherwise ConvertError.
    static int32_t StrToInt(std::string_view text);
};

}  // namespace ecg
