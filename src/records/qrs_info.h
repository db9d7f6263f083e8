// Record of one QRS complex (56 bytes, also its stream form) and the small
// object that owns one and moves it to and from a stream.  The ECG record
// keeps a list of them; nothing in the system fills it.
#pragma once

#include <cstdint>

#include "base/checked.h"
#include "records/memory_stream.h"

namespace ecg {

// Every field lies at its natural alignment, so the record needs no packing.
struct TQRSInfo {
    int32_t QrsLong1 = 0;
    int32_t QrsLong2 = 0;
    int32_t QrsLong3 = 0;
    int32_t QrsLong4 = 0;
    int16_t QrsWord1 = 0;
    uint8_t QrsByte1 = 0;
    uint8_t QrsByte2 = 0;
    uint8_t QrsByte3 = 0;
    uint8_t QrsByte4 = 0;
    uint8_t QrsByte5 = 0;
    uint8_t QrsByte6 = 0;
    int16_t QrsWord2 = 0;
    int16_t QrsWord3 = 0;
    int16_t QrsWord4 = 0;
    uint8_t QrsByte7 = 0;
    uint8_t QrsByte8 = 0;
    CheckedArray<int8_t, 1, 12> QrsLeadValues;   // one per lead
    CheckedArray<uint8_t, 1, 12> QrsLeadFlags;   // one per lead
};
static_assert(sizeof(TQRSInfo) == 56);

using PQRSInfo = TQRSInfo*;
// The record of the same layout in the patient files.
using TQRS_F = TQRSInfo;

class TQRSInfoIbj {
public:
    static constexpr int32_t kStreamSize = 56;

    TQRSInfoIbj();

    // Entry of a lead 1..12; 0 for any other lead.
    int8_t GetQrsLeadValue(int lead) const;
    uint8_t GetQrsLeadFlag(int lead) const;
    // Stored for a lead 1..12; any other lead changes nothing.
    void SetQrsLeadValue(int lead, int8_t value);
    void SetQrsLeadFlag(int lead, uint8_t value);

    // 56 when the whole record was read (written), else 0; the bytes that
    // were read stay in the record.
    int32_t LoadQrsInfoFromStream(TMemoryStream& stream);
    int32_t SaveQrsInfoToStream(TMemoryStream& stream) const;

    TQRSInfo& Info() { return info_; }
    const TQRSInfo& Info() const { return info_; }

private:
    TQRSInfo info_;
};

}  // namespace ecg
