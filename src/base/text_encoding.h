// Windows-1251 text fields and the conversions between Windows-1251 and
// UTF-8.  Every text of the library is UTF-8 in memory; the fixed-size text
// fields of the patient record and of a few analysis records keep the older
// form of a length byte followed by Windows-1251 bytes:
//
//   byte 0      L, the number of text bytes, 0..N (unsigned)
//   bytes 1..L  the text, one Windows-1251 byte per character
//   L+1..N      not part of the text; left as they were
//
// N, the field's capacity (1..255), is fixed by the record that holds it; a
// byte 0 inside the first L bytes is an ordinary character.
//
// Both directions of the conversion read the one table of the 256 byte
// values (Cp1251Table), and never touch the process locale: the host owns it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/checked.h"

namespace ecg {

inline constexpr int kMaxCp1251FieldCapacity = 255;

// Storage of one field of capacity N: index 0 the length byte, 1..N the text.
template <int N>
using Cp1251Storage = CheckedArray<uint8_t, 0, N>;

// A writable view on a field of capacity N: N + 1 bytes inside a record.
class Cp1251Field {
public:
    // The field whose length byte is at `offset` of the record's bytes.  A
    // capacity outside 1..255, or a field that does not lie wholly inside the
    // record, is a RangeError.
    Cp1251Field(std::span<uint8_t> record, std::size_t offset, int capacity);
    // A field held in its own storage.
    template <long long Hi>
    Cp1251Field(CheckedArray<uint8_t, 0, Hi>& storage)  // NOLINT: implicit on purpose
        : data_(storage.begin()), capacity_(static_cast<int>(Hi)) {
        static_assert(Hi >= 1 && Hi <= kMaxCp1251FieldCapacity, "Windows-1251 field capacity is 1..255");
    }

    int capacity() const { return capacity_; }
    // Byte i of the field, 0 (the length byte) to capacity.
    uint8_t& operator[](int i) const;

private:
    uint8_t* data_;
    int capacity_;
};

// A read-only view on a field of capacity N.
class ConstCp1251Field {
public:
    ConstCp1251Field(std::span<const uint8_t> record, std::size_t offset, int capacity);
    template <long long Hi>
    ConstCp1251Field(const CheckedArray<uint8_t, 0, Hi>& storage)  // NOLINT: implicit on purpose
        : data_(storage.begin()), capacity_(static_cast<int>(Hi)) {
        static_assert(Hi >= 1 && Hi <= kMaxCp1251FieldCapacity, "Windows-1251 field capacity is 1..255");
    }
    ConstCp1251Field(const Cp1251Field& f);  // NOLINT: implicit on purpose

    int capacity() const { return capacity_; }
    uint8_t operator[](int i) const;

private:
    const uint8_t* data_;
    int capacity_;
};

// Stores a UTF-8 text into a field: its Windows-1251 form (a character that
// Windows-1251 cannot represent becomes "?"), cut to the capacity without a
// message.  An empty text writes only the length byte 0.  The conversion
// cannot fail: every text has a Windows-1251 form.
void String_ToByteArray(std::string_view text, Cp1251Field field);

// The field's text as UTF-8.  A length byte above the capacity is a
// RangeError; the bytes after the text are not looked at.
std::string Cp1251FieldToString(ConstCp1251Field field);

// Moves a text between fields of possibly different capacity (cut to the
// destination's capacity).
void CopyCp1251Field(Cp1251Field destination, ConstCp1251Field source);

// The Windows-1251 bytes of a UTF-8 text, one byte per character; a
// character that Windows-1251 cannot represent, and every malformed UTF-8
// sequence, becomes "?".  The bytes are looked up in Cp1251Table; 0x98 is
// not the byte of U+2015, which becomes "?" too.
std::string Utf8ToCp1251(std::string_view utf8);

// UTF-8 of Windows-1251 bytes.  Byte 0x98, which Windows-1251 leaves
// undefined, reads as U+2015 (horizontal bar), as in Cp1251Table.
std::string Cp1251ToUtf8(std::string_view cp1251);

// The text after a round trip through Windows-1251 ("?" for what it cannot
// represent); logs "GetUTF8from1251String=" + result + " from " + text.
std::string GetUTF8from1251String(std::string_view text);

// Conversions between the process's own text encoding and UTF-8: the
// library's texts are UTF-8, so both return their input.
std::string SystemToUtf8(std::string_view text);
std::string Utf8ToSystem(std::string_view text);

// The character of every Windows-1251 byte value as a UTF-16 code unit: the
// published mapping, with 0x98 as U+2015.  The conversions of both
// directions read it.
extern const std::array<char16_t, 256> Cp1251Table;

// UTF-16 text of the bytes, each mapped through Cp1251Table.
std::u16string Cp1251BytesToUnicode(std::span<const uint8_t> bytes);

// Upper case of a UTF-8 text, all letters (Cyrillic included), by the C.UTF-8
// character classes; bytes that are not valid UTF-8 stay as they are.
std::string Utf8ToUpper(std::string_view text);

// Upper case of one code point by a fixed mapping of the ASCII letters, the
// basic Cyrillic letters (U+0430..U+045F) and U+0491, which covers every
// letter Windows-1251 holds; used where the platform has no C.UTF-8
// character classes.
char32_t UpperCaseAsciiCyrillic(char32_t c);

}  // namespace ecg
