// Decoding of the packed records of the decision-table files.
//
// Every record is a fixed number of bytes (table_records.h, kUsl*Bytes):
// little-endian int32 and IEEE single fields, bytes, and length-prefixed
// Windows-1251 texts (converted to UTF-8 here), at the offsets their record
// fixes, without gaps, so many fields sit at odd offsets.  Arrays lie
// element after element from element 1; a two- or three-dimensional array
// stores its last index fastest.
#pragma once

#include <cstdint>
#include <span>

#include "conclusion/tables/table_records.h"

namespace ecg {

// Each decodes one whole record: `bytes` must hold exactly the record's size
// (anything else is a RangeError).  A text whose length byte is above its
// capacity is a RangeError naming the field.
void DecodeRecord(std::span<const uint8_t> bytes, Usl0& out);
void DecodeRecord(std::span<const uint8_t> bytes, Usl1& out);
void DecodeRecord(std::span<const uint8_t> bytes, Usl2& out);
void DecodeRecord(std::span<const uint8_t> bytes, Usl3& out);
void DecodeRecord(std::span<const uint8_t> bytes, Usl4& out);
void DecodeRecord(std::span<const uint8_t> bytes, Usl5& out);
void DecodeRecord(std::span<const uint8_t> bytes, Usl6& out);
void DecodeRecord(std::span<const uint8_t> bytes, Usl7& out);
void DecodeRecord(std::span<const uint8_t> bytes, Usl8& out);
void DecodeRecord(std::span<const uint8_t> bytes, Usl9& out);
void DecodeRecord(std::span<const uint8_t> bytes, Usl10& out);
void DecodeRecord(std::span<const uint8_t> bytes, Usl91& out);
void DecodeRecord(std::span<const uint8_t> bytes, Usl92& out);
void DecodeRecord(std::span<const uint8_t> bytes, Uslp& out);
void DecodeRecord(std::span<const uint8_t> bytes, Sled& out);

// The size in its file of the record type T.
template <typename T>
inline constexpr int kRecordBytes = 0;
template <> inline constexpr int kRecordBytes<Usl0> = kUsl0Bytes;
template <> inline constexpr int kRecordBytes<Usl1> = kUsl1Bytes;
template <> inline constexpr int kRecordBytes<Usl2> = kUsl2Bytes;
template <> inline constexpr int kRecordBytes<Usl3> = kUsl3Bytes;
template <> inline constexpr int kRecordBytes<Usl4> = kUsl4Bytes;
template <> inline constexpr int kRecordBytes<Usl5> = kUsl5Bytes;
template <> inline constexpr int kRecordBytes<Usl6> = kUsl6Bytes;
template <> inline constexpr int kRecordBytes<Usl7> = kUsl7Bytes;
template <> inline constexpr int kRecordBytes<Usl8> = kUsl8Bytes;
template <> inline constexpr int kRecordBytes<Usl9> = kUsl9Bytes;
template <> inline constexpr int kRecordBytes<Usl10> = kUsl10Bytes;
template <> inline constexpr int kRecordBytes<Usl91> = kUsl91Bytes;
template <> inline constexpr int kRecordBytes<Usl92> = kUsl92Bytes;
template <> inline constexpr int kRecordBytes<Uslp> = kUslpBytes;
template <> inline constexpr int kRecordBytes<Sled> = kSledBytes;

}  // namespace ecg
