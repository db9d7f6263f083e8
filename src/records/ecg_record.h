// In-memory ECG recording: the header record `TKxECGInfo`, the 16-bit
// samples of every lead, a second sample set of the same shape, the packed
// form of the leads and a list of QRS records.  The EDF reader creates and
// fills one per ECG item; the EDF import copies its samples into the patient
// container and frees it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/checked.h"
#include "base/datetime.h"
#include "records/memory_stream.h"
#include "records/qrs_info.h"

namespace ecg {

// Kind of recording.
enum TECG_Type : int32_t {
    UNKNOWN_ECG = -1,
    MAIN_ECG = 0,
    ADD_ECG_LONG = 1,
    ADD_ECG_INSPIRATION = 2,
    ADD_ECG_EXPIRATION = 3,
    ADD_ECG_NEB = 4,
    ADD_ECG_HIGH_CHEST = 5,
    ADD_ECG_RIGHT_CHECT = 6,
    ADD_ECG_HYPERVENT_BEFORE = 7,
    ADD_ECG_HYPERVENT_DURING = 8,
    ADD_ECG_HYPERVENT_AFTER = 9,
    ADD_ECG_ORTHOSTATIC_BEFORE = 10,
    ADD_ECG_ORTHOSTATIC_DURING = 11,
    ADD_ECG_ORTHOSTATIC_AFTER = 12,
    TARVO_ECG = 13,
    ONE_ECG = 14,
    WITHOUT_CHEST = 15,
    LEADS_V7_V8_V9 = 16,
    LEADS_V1_V6 = 17,
    D_A_J = 18,
    L_F_V3_V5 = 19,
    MAIN_3GROUP_ECG = 20,
};

// Lead codes: 1..12 the leads I, II, III, aVR, aVL, aVF, V1..V6; 13..15 the
// three Nehb leads; 0 not set.
inline constexpr int kMaxLeadCode = 15;
inline constexpr int kNehbFirstCode = 13;

// Header record of the ECG record.  It has no binary form of its own (it is
// copied as a whole), so it keeps natural alignment: a packed record would
// make every reference to its 16-bit fields misaligned.
struct TKxECGInfo {
    TDateTime RecordDateTime = 0;     // start of the recording
    int32_t EcgType = UNKNOWN_ECG;    // a TECG_Type
    uint8_t RecordLeadCount = 0;      // leads (channels)
    uint8_t GroupSize = 0;            // leads recorded together
    CheckedArray<uint8_t, 1, 12> LeadCodes;    // lead code of each channel
    CheckedArray<uint8_t, 1, 12> LeadNumbers;  // index into the 12 lead names, below 16
    uint16_t RecordSeconds = 0;       // length in seconds
    uint16_t SampleRate = 0;          // samples per second
    uint8_t AuxFlag = 0;
    uint8_t NehbVariant = 0;          // 0 unless a Nehb recording
    int32_t AuxValue = 0;
    uint8_t RecordGroupCount = 0;     // lead groups
};

// One lead's samples, counted from 1 in the accessors.
using TUnPackedLead = std::vector<int16_t>;
using TUnPackedECG = std::vector<TUnPackedLead>;
using TPackedECG = std::vector<std::vector<uint8_t>>;

class TKxECGObj {
public:
    // Leads 1, 2, 7..12, 4, 6 (I, II, V1..V6, aVR, aVF): the ten stored
    // leads of a standard 12-lead record; III and aVL are derived.
    static constexpr int kStoredLeadOrder[10] = {1, 2, 7, 8, 9, 10, 11, 12, 4, 6};
    // Largest sample buffer a record accepts (all leads, both sample sets);
    // a larger size counts as a failed allocation.
    static constexpr long long kMaxBufferBytes = 512LL * 1024 * 1024;

    TKxECGObj();
    ~TKxECGObj();
    TKxECGObj(const TKxECGObj&) = delete;
    TKxECGObj& operator=(const TKxECGObj&) = delete;

    // Sizes the record; a rate of 0 becomes 250.  All samples 0.
    void SetSize(uint8_t leadCount, uint16_t seconds, uint16_t rate);
    // Sizes the record as SetSize does without making its sample buffers,
    // for a reader that takes the samples from elsewhere: the record holds
    // no sample (every one reads as 0).  False, with no samples per lead,
    // when SetSize would refuse the buffers for their size.
    bool SetShape(uint8_t leadCount, uint16_t seconds, uint16_t rate);
    // Takes the leads when they have the shape of the present ones.
    bool SetUnpacked(TUnPackedECG leads);
    // Copy of another record; the samples travel through the packed form.
    void Assign(TKxECGObj& source);

    // Sample `index` (from 1) of `lead` (from 1); 0 outside the record.
    int16_t GetSample(int lead, long long index) const;
    uint8_t GetLeadCode(int channel) const;
    uint8_t GetLeadNumber(int channel) const;
    void SetLeadCode(int channel, int code);
    void SetLeadNumber(int channel, int number);
    void SetEcgType(int32_t type);

    void SetRecordDateTime(TDateTime t) { info_.RecordDateTime = t; }
    void SetGroupSize(uint8_t n) { info_.GroupSize = n; }
    void SetGroupCount(uint8_t n) { info_.RecordGroupCount = n; }
    void SetNehbVariant(uint8_t v) { info_.NehbVariant = v; }
    void SetAuxFlag(bool v) { info_.AuxFlag = v ? 1 : 0; }
    void SetFromEdf(uint8_t v) { from_edf_ = v; }
    void SetUseAltLeads(bool v) { use_alt_leads_ = v; }

    const TKxECGInfo& Info() const { return info_; }
    bool HasData() const { return has_data_; }
    uint8_t FromEdf() const { return from_edf_; }
    int32_t SamplesPerLead() const { return samples_per_lead_; }
    int32_t PackedLeadBytes() const { return packed_lead_bytes_; }
    const TUnPackedECG& Leads() const { return leads_; }
    const TPackedECG& PackedLeads() const { return packed_leads_; }

    // QRS list.
    int32_t AddQrsInfo();
    TQRSInfoIbj* GetQrsInfo(int32_t index);
    int32_t QrsCount() const { return static_cast<int32_t>(qrs_list_.size()); }
    void DeleteQrsInfo(int32_t index);
    void ClearQrsList() { qrs_list_.clear(); }

    // Buffers and the packed form.
    bool AllocateBuffers();
    void ClearBuffers();
    void PackLeads();
    void UnpackLeads();
    int32_t SavePacked(TMemoryStream& stream);
    int32_t LoadPacked(TMemoryStream& stream);
    // Number of packed blocks the record keeps (S).
    int StoredBlockCount() const;
    // Bytes of one packed block, and of all the buffers of the present size.
    long long PackedBlockBytes() const;
    long long BufferBytes() const;

private:
    // Range-checked sample of a lead (both counted from 1).
    int16_t& LeadSample(TUnPackedECG& set, int lead, long long index);
    // Lead that block s (from 1) holds.
    int BlockLead(int s) const;
    // Blocks that UnpackLeads reads.
    int UnpackedBlockCount() const;
    void DeriveLeads(int blocksRead);

    bool has_data_ = false;
    TKxECGInfo info_;
    TPackedECG packed_leads_;
    int32_t packed_lead_bytes_ = 0;
    TUnPackedECG leads_;
    TUnPackedECG alt_leads_;
    int32_t samples_per_lead_ = 0;
    uint8_t from_edf_ = 0;
    bool use_alt_leads_ = false;
    std::vector<std::unique_ptr<TQRSInfoIbj>> qrs_list_;
};

}  // namespace ecg
