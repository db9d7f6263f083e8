/*
 * Sizes a recording, hands out its samples and header values, copies it from another record and
 * owns its QRS records. SetSize and SetShape fill the same header fields, but only SetSize goes on
 * to the buffers, so after SetShape GetSample yields 0. Leads, channels and samples count from 1,
 * QRS records from 0. The size has to be set first, because SetLeadNumber and SetUnpacked check
 * their arguments against it.
 */
#include "records/ecg_record.h"

#include <utility>

namespace ecg {

TKxECGObj::TKxECGObj() = default;

TKxECGObj::~TKxECGObj() {
    ClearBuffers();
    ClearQrsList();
}

void TKxECGObj::SetSize(uint8_t leadCount, uint16_t seconds, uint16_t rate) {
    info_.RecordLeadCount = leadCount;
    info_.RecordSeconds = seconds;
    info_.SampleRate = rate == 0 ? 250 : rate;
    has_data_ = true;
    AllocateBuffers();
}

// The new lead count, length and rate stay in the header even when the result is false; only
// samples_per_lead_ is left unset.
bool TKxECGObj::SetShape(uint8_t leadCount, uint16_t seconds, uint16_t rate) {
    info_.RecordLeadCount = leadCount;
    info_.RecordSeconds = seconds;
    info_.SampleRate = rate == 0 ? 250 : rate;
    ClearBuffers();
    has_data_ = false;
    if (BufferBytes() > kMaxBufferBytes) return false;
    samples_per_lead_ = static_cast<int32_t>(static_cast<long long>(info_.RecordSeconds) * info_.SampleRate);
    return true;
}

// Compares every lead length before moving anything, so a refused set leaves the present samples
// untouched.
bool TKxECGObj::SetUnpacked(TUnPackedECG leads) {
    if (leads.size() != leads_.size()) return false;
    for (std::size_t i = 0; i < leads.size(); ++i)
        if (leads[i].size() != leads_[i].size()) return false;
    leads_ = std::move(leads);
    has_data_ = true;
    return true;
}

void TKxECGObj::Assign(TKxECGObj& source) {
    const TKxECGInfo& src = source.Info();
    SetSize(src.RecordLeadCount, src.RecordSeconds, src.SampleRate);
    SetEcgType(src.EcgType);
    SetRecordDateTime(src.RecordDateTime);
    SetAuxFlag(src.AuxFlag != 0);
    SetGroupSize(src.GroupSize);
    for (int ch = 1; ch <= 12; ++ch) {
        SetLeadCode(ch, source.GetLeadCode(ch));
        SetLeadNumber(ch, source.GetLeadNumber(ch));
    }
    SetNehbVariant(src.NehbVariant);
    // The whole header goes over last and replaces what the setters stored: a lead code of 0 in
    // the source stays 0 here instead of becoming the fallback that GetLeadCode returned.
    info_ = src;
    TMemoryStream stream;
    source.SavePacked(stream);
    stream.SetPosition(0);
    LoadPacked(stream);
}

int16_t& TKxECGObj::LeadSample(TUnPackedECG& set, int lead, long long index) {
    if (lead < 1 || lead > static_cast<int>(set.size())) ThrowIndexError(lead, 1, static_cast<long long>(set.size()));
    TUnPackedLead& l = set[static_cast<std::size_t>(lead - 1)];
    if (index < 1 || index > static_cast<long long>(l.size()))
        ThrowIndexError(index, 1, static_cast<long long>(l.size()));
    return l[static_cast<std::size_t>(index - 1)];
}

int16_t TKxECGObj::GetSample(int lead, long long index) const {
    const TUnPackedECG& set = use_alt_leads_ ? alt_leads_ : leads_;
    // The lead count alone is not enough: after SetShape the header names leads while the sample
    // set is empty.
    if (lead < 1 || lead > info_.RecordLeadCount || lead > static_cast<int>(set.size())) return 0;
    if (index < 1 || index > samples_per_lead_) return 0;
    const TUnPackedLead& l = set[static_cast<std::size_t>(lead - 1)];
    if (index > static_cast<long long>(l.size())) return 0;
    return l[static_cast<std::size_t>(index - 1)];
}

uint8_t TKxECGObj::GetLeadCode(int channel) const {
    if (channel < 1 || channel > info_.RecordLeadCount) return 0;
    if (channel <= 12) {
        const uint8_t code = info_.LeadCodes[channel];
        if (code >= 1 && code <= kMaxLeadCode) return code;
    }
    // Reached when no valid code is stored or the channel lies above 12. Channel 2 of a Nehb
    // recording gives 14, of another recording 2.
    if (channel <= 3 && (info_.EcgType == ADD_ECG_NEB || info_.NehbVariant > 0))
        return static_cast<uint8_t>(channel + 12);
    return static_cast<uint8_t>(channel);
}

uint8_t TKxECGObj::GetLeadNumber(int channel) const {
    if (channel < 1 || channel > info_.RecordLeadCount) return 0;
    // A stored 0 counts as set here, unlike in GetLeadCode, so the fallback serves only channels
    // above 12 and stored values from 16 up.
    if (channel <= 12 && info_.LeadNumbers[channel] < 16) return info_.LeadNumbers[channel];
    if (channel <= 3 && (info_.EcgType == ADD_ECG_NEB || info_.NehbVariant > 0))
        return static_cast<uint8_t>(channel + 12);
    return static_cast<uint8_t>(channel);
}

void TKxECGObj::SetLeadCode(int channel, int code) {
    if (channel >= 1 && channel <= 12 && code >= 1 && code <= kMaxLeadCode)
        info_.LeadCodes[channel] = static_cast<uint8_t>(code);
}

void TKxECGObj::SetLeadNumber(int channel, int number) {
    if (channel < 1 || channel > info_.RecordLeadCount || number < 0 || number >= 16) return;
    info_.LeadNumbers[channel] = static_cast<uint8_t>(number);  // a channel above 12 is a range error
}

void TKxECGObj::SetEcgType(int32_t type) {
    info_.EcgType = type;
    // Reads the code of channel 1, so lead codes must be set before the type; an unset code gives
    // variant 2.
    if (type == ADD_ECG_NEB) info_.NehbVariant = info_.LeadCodes[1] == 1 ? 1 : 2;
}

int32_t TKxECGObj::AddQrsInfo() {
    qrs_list_.push_back(std::make_unique<TQRSInfoIbj>());
    return static_cast<int32_t>(qrs_list_.size() - 1);
}

TQRSInfoIbj* TKxECGObj::GetQrsInfo(int32_t index) {
    if (index < 0 || index >= QrsCount()) return nullptr;
    return qrs_list_[static_cast<std::size_t>(index)].get();
}

void TKxECGObj::DeleteQrsInfo(int32_t index) {
    if (index < 0 || index >= QrsCount()) return;
    // Destroys the record, ending pointers from GetQrsInfo, and moves later indexes down by one.
    qrs_list_.erase(qrs_list_.begin() + index);
}

}  // namespace ecg
