// EDF reader: the data records.  Each record holds, in header order, every
// signal's samples for that record as 16-bit little-endian integers.
//
// Signal i is taken as SamplesPerSecond[i] samples for every second of the
// record; sample m of second t of record k goes to position
//   k x seconds x rate + t x rate + m        (from 0)
// of its lead, where rate is the record's sample rate, so a signal slower
// than the rate fills only the first positions of every second.  Offsets
// inside a record follow the header's samples per record of every signal,
// which is the file's own layout even when a signal's count is not a
// multiple of the record duration.
#include "records/edf_reader.h"

namespace ecg {

int16_t TEDFImportHelper::ReadSample16(std::span<const uint8_t> data, long long offset) {
    if (offset < 0 || offset + 2 > static_cast<long long>(data.size()))
        throw EdfFormatError("data records", "EDF sample offset " + std::to_string(offset) +
                                                 " lies outside the data area of " + std::to_string(data.size()) +
                                                 " bytes");
    const auto i = static_cast<std::size_t>(offset);
    return static_cast<int16_t>(static_cast<uint16_t>(data[i] | (data[i + 1] << 8)));
}

void TEDFImportHelper::ParseData(std::span<const uint8_t> data) {
    const TKxECGInfo& info = ecg_->Info();
    const long long rate = info.SampleRate;
    const long long per_lead = ecg_->SamplesPerLead();
    const int leads = info.RecordLeadCount;
    TUnPackedECG samples(static_cast<std::size_t>(leads), TUnPackedLead(static_cast<std::size_t>(per_lead), 0));

    long long offset_in_record = 0;  // o(i)
    int slot = 0;
    for (int i = 1; i <= signal_count_; ++i) {
        const long long signal_offset = offset_in_record;
        offset_in_record += 2LL * SamplesPerRecord(i);
        if (IsAnnotation(i)) continue;
        ++slot;
        const int lead = ChannelOrder(group_count_, slot);
        if (lead < 1 || lead > leads) continue;  // no lead of this record: dropped
        TUnPackedLead& out = samples[static_cast<std::size_t>(lead - 1)];
        const long long per_second = SamplesPerSecond(i);
        for (long long k = 0; k < record_count_; ++k)
            for (long long t = 0; t < record_seconds_; ++t)
                for (long long m = 0; m < per_second; ++m) {
                    const long long pos = k * record_seconds_ * rate + t * rate + m;
                    if (pos >= per_lead) continue;
                    out[static_cast<std::size_t>(pos)] =
                        ReadSample16(data, k * record_bytes_ + signal_offset + (t * per_second + m) * 2);
                }
    }
    // The last sample of every lead repeats the one before it.
    for (TUnPackedLead& lead : samples)
        if (lead.size() >= 2) lead[lead.size() - 1] = lead[lead.size() - 2];
    ecg_->SetUnpacked(std::move(samples));
}

}  // namespace ecg
