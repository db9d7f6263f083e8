/*
 * Guards the per-lead entries of one QRS record against lead numbers outside 1..12 and moves the
 * record to and from a stream as its plain memory image, so field order and sizes are the stream
 * format.
 */
#include "records/qrs_info.h"

#include <cstring>

namespace ecg {

TQRSInfoIbj::TQRSInfoIbj() {
    for (int lead = 1; lead <= 12; ++lead) {
        SetQrsLeadValue(lead, 0);
        SetQrsLeadFlag(lead, 0);
    }
}

int8_t TQRSInfoIbj::GetQrsLeadValue(int lead) const {
    return lead >= 1 && lead <= 12 ? info_.QrsLeadValues[lead] : int8_t{0};
}

uint8_t TQRSInfoIbj::GetQrsLeadFlag(int lead) const {
    return lead >= 1 && lead <= 12 ? info_.QrsLeadFlags[lead] : uint8_t{0};
}

void TQRSInfoIbj::SetQrsLeadValue(int lead, int8_t value) {
    if (lead >= 1 && lead <= 12) info_.QrsLeadValues[lead] = value;
}

void TQRSInfoIbj::SetQrsLeadFlag(int lead, uint8_t value) {
    if (lead >= 1 && lead <= 12) info_.QrsLeadFlags[lead] = value;
}

int32_t TQRSInfoIbj::LoadQrsInfoFromStream(TMemoryStream& stream) {
    uint8_t buf[kStreamSize];
    const std::size_t n = stream.Read(buf, sizeof buf);
    // A short read of 20 bytes replaces the first 20 bytes, up to QrsByte2, and returns 0.
    std::memcpy(&info_, buf, n);
    return n == sizeof buf ? kStreamSize : 0;
}

int32_t TQRSInfoIbj::SaveQrsInfoToStream(TMemoryStream& stream) const {
    stream.Write(&info_, sizeof info_);
    return kStreamSize;
}

}  // namespace ecg
