// Text fields of the patient record: a length byte followed by at most the
// field's capacity of Windows-1251 bytes.  Every text that the patient
// record stores or reads passes through these functions and no others, so
// the record has exactly one place where it meets the character-set
// conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ecg {

// Stores a UTF-8 text: Windows-1251 bytes (a character without a
// Windows-1251 form becomes "?"), cut to the capacity; an empty text writes
// only the length byte 0.  `field` has capacity + 1 bytes.
void StoreCp1251Field(uint8_t* field, std::size_t capacity, const std::string& utf8);

// The field's text as UTF-8 (byte 0x98 reads as U+2015).  A length byte above
// the capacity is a RangeError.
std::string ReadCp1251Field(const uint8_t* field, std::size_t capacity);

// Upper case of every letter that has a Windows-1251 form (Latin, Latin-1,
// Cyrillic); other characters and malformed bytes stay as they are.
std::string UpperCaseText(const std::string& utf8);

}  // namespace ecg
