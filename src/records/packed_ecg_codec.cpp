// Packed form of the ECG record: a byte-wise delta code, 9 bytes for every
// 8 samples.
//
// Block of one lead of N samples, in groups of eight (the last group holds
// the N mod 8 remaining samples):
//   byte 0      sign byte: bit k-1 set when the k-th difference is negative
//   bytes 1..m  magnitude of each difference, 0..255
// so a block is 9 * (N div 8) bytes, plus 1 + N mod 8 when N mod 8 is not 0,
// which is ceil(9N / 8).  The packer's running value starts at the lead's
// first sample and follows the signal by at most 255 per sample; the
// unpacker starts from 0, so the level of a lead is not kept.
//
// A standard 12-lead record stores ten leads (I, II, V1..V6, aVR, aVF) and
// derives III and aVL; a 6-lead record of most kinds is rebuilt from I and II.
#include <algorithm>
#include <new>

#include "base/rounding.h"
#include "records/ecg_record.h"

namespace ecg {
namespace {

constexpr int kGroupSamples = 8;
constexpr int kGroupBytes = 9;
constexpr int kMaxStep = 255;

bool IsSixLeadKeptWhole(int32_t type) {
    return type == LEADS_V1_V6 || type == ADD_ECG_INSPIRATION || type == ADD_ECG_EXPIRATION ||
           (type >= ADD_ECG_HYPERVENT_BEFORE && type <= ADD_ECG_ORTHOSTATIC_AFTER);
}

void PackLead(const TUnPackedLead& x, std::vector<uint8_t>& block) {
    std::fill(block.begin(), block.end(), uint8_t{0});
    if (x.empty()) return;
    int r = x[0];
    for (std::size_t j = 0; j < x.size(); ++j) {
        const std::size_t base = j / kGroupSamples * kGroupBytes;
        const int k = static_cast<int>(j % kGroupSamples);
        const int d = x[j] - r;
        int magnitude;
        if (d < 0) {
            block.at(base) = static_cast<uint8_t>(block.at(base) | (1u << k));
            magnitude = std::min(-d, kMaxStep);
            r -= magnitude;
        } else {
            magnitude = std::min(d, kMaxStep);
            r += magnitude;
        }
        block.at(base + 1 + static_cast<std::size_t>(k)) = static_cast<uint8_t>(magnitude);
    }
}

void UnpackLead(const std::vector<uint8_t>& block, TUnPackedLead& x) {
    int r = 0;
    for (std::size_t j = 0; j < x.size(); ++j) {
        const std::size_t base = j / kGroupSamples * kGroupBytes;
        const int k = static_cast<int>(j % kGroupSamples);
        const int magnitude = block.at(base + 1 + static_cast<std::size_t>(k));
        const bool negative = (block.at(base) >> k) & 1u;
        x[j] = ToInt16(negative ? r - magnitude : r + magnitude);
        r = x[j];
    }
}

}  // namespace

int TKxECGObj::StoredBlockCount() const {
    if (info_.RecordLeadCount == 12) return info_.EcgType == MAIN_3GROUP_ECG ? 12 : 10;
    return info_.RecordLeadCount;
}

int TKxECGObj::BlockLead(int s) const {
    if (StoredBlockCount() == 10 && info_.RecordLeadCount == 12) return kStoredLeadOrder[s - 1];
    return s;
}

int TKxECGObj::UnpackedBlockCount() const {
    if (info_.RecordLeadCount == 6) return IsSixLeadKeptWhole(info_.EcgType) ? 6 : 2;
    return StoredBlockCount();
}

long long TKxECGObj::PackedBlockBytes() const {
    const long long n = static_cast<long long>(info_.RecordSeconds) * info_.SampleRate;
    return (n * kGroupBytes + kGroupSamples - 1) / kGroupSamples;
}

long long TKxECGObj::BufferBytes() const {
    const long long n = static_cast<long long>(info_.RecordSeconds) * info_.SampleRate;
    return StoredBlockCount() * PackedBlockBytes() + 2LL * info_.RecordLeadCount * n * 2;
}

bool TKxECGObj::AllocateBuffers() {
    ClearBuffers();
    const int blocks = StoredBlockCount();
    const long long n = static_cast<long long>(info_.RecordSeconds) * info_.SampleRate;
    const long long packedBytes = PackedBlockBytes();
    if (BufferBytes() > kMaxBufferBytes) return false;
    try {
        packed_leads_.assign(static_cast<std::size_t>(blocks), std::vector<uint8_t>(static_cast<std::size_t>(packedBytes)));
        leads_.assign(info_.RecordLeadCount, TUnPackedLead(static_cast<std::size_t>(n)));
        alt_leads_.assign(info_.RecordLeadCount, TUnPackedLead(static_cast<std::size_t>(n)));
    } catch (const std::bad_alloc&) {
        ClearBuffers();
        return false;
    }
    packed_lead_bytes_ = static_cast<int32_t>(packedBytes);
    samples_per_lead_ = static_cast<int32_t>(n);
    return true;
}

void TKxECGObj::ClearBuffers() {
    TPackedECG().swap(packed_leads_);
    TUnPackedECG().swap(leads_);
    TUnPackedECG().swap(alt_leads_);
    packed_lead_bytes_ = 0;
    samples_per_lead_ = 0;
}

void TKxECGObj::PackLeads() {
    // The kind may have changed since the buffers were sized (a 12-lead
    // record keeps 10 or 12 blocks): keep one block per stored lead.
    const int blocks = StoredBlockCount();
    packed_leads_.resize(static_cast<std::size_t>(blocks),
                         std::vector<uint8_t>(static_cast<std::size_t>(packed_lead_bytes_)));
    for (int s = 1; s <= blocks; ++s) {
        const int lead = BlockLead(s);
        if (lead > static_cast<int>(leads_.size())) continue;
        PackLead(leads_[static_cast<std::size_t>(lead - 1)], packed_leads_[static_cast<std::size_t>(s - 1)]);
    }
}

void TKxECGObj::UnpackLeads() {
    for (auto* set : {&leads_, &alt_leads_})
        for (auto& lead : *set) std::fill(lead.begin(), lead.end(), int16_t{0});
    const int blocks = std::min<int>(UnpackedBlockCount(), static_cast<int>(packed_leads_.size()));
    for (int s = 1; s <= blocks; ++s) {
        const int lead = BlockLead(s);
        if (lead > static_cast<int>(leads_.size())) continue;
        UnpackLead(packed_leads_[static_cast<std::size_t>(s - 1)], leads_[static_cast<std::size_t>(lead - 1)]);
    }
    DeriveLeads(blocks);
}

// Leads the packed form does not store, from the unpacked ones.
void TKxECGObj::DeriveLeads(int blocksRead) {
    const long long n = samples_per_lead_;
    if (info_.RecordLeadCount == 12 && blocksRead == 10) {
        for (long long i = 1; i <= n; ++i) {
            LeadSample(leads_, 3, i) = ToInt16(LeadSample(leads_, 2, i) - LeadSample(leads_, 1, i));
            LeadSample(leads_, 5, i) = ToInt16(-(LeadSample(leads_, 4, i) + LeadSample(leads_, 6, i)));
        }
    } else if (info_.RecordLeadCount == 6 && blocksRead == 2) {
        for (long long i = 1; i <= n; ++i) {
            const int a = LeadSample(leads_, 1, i);  // I
            const int b = LeadSample(leads_, 2, i);  // II
            LeadSample(leads_, 3, i) = ToInt16(b - a);
            LeadSample(leads_, 4, i) = ToInt16(-RoundHalfEven((a + b) / 2.0));
            LeadSample(leads_, 5, i) = ToInt16(a - RoundHalfEven(b / 2.0));
            LeadSample(leads_, 6, i) = ToInt16(b - RoundHalfEven(a / 2.0));
        }
    }
}

int32_t TKxECGObj::SavePacked(TMemoryStream& stream) {
    if (has_data_) PackLeads();
    const int blocks = StoredBlockCount();
    if (static_cast<int>(packed_leads_.size()) < blocks) return 0;
    int32_t written = 0;
    for (int s = 0; s < blocks; ++s) {
        const auto& block = packed_leads_[static_cast<std::size_t>(s)];
        stream.Write(block.data(), block.size());
        written += static_cast<int32_t>(block.size());
    }
    return written;
}

int32_t TKxECGObj::LoadPacked(TMemoryStream& stream) {
    if (!AllocateBuffers()) return 0;
    int32_t read = 0;
    for (auto& block : packed_leads_) {
        if (stream.Read(block.data(), block.size()) != block.size()) {
            ClearBuffers();
            return 0;
        }
        read += static_cast<int32_t>(block.size());
    }
    UnpackLeads();
    return read;
}

}  // namespace ecg
