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
// multiple of the record duration.  No signal has more samples in a second
// than the rate (the rate is that of the fastest signal), so no two samples
// of a signal meet at one position; two signals mapped to one lead meet, and
// the later one in the header wins.
#include "records/edf_reader.h"

#include <algorithm>

namespace ecg {

TEdfLeadSamples::TEdfLeadSamples(std::span<const uint8_t> data, std::vector<std::vector<Source>> leads,
                                 long long perLead, long long rate, long long recordSeconds, long long recordBytes)
    : data_(data),
      leads_(std::move(leads)),
      per_lead_(perLead),
      rate_(rate),
      record_seconds_(recordSeconds),
      record_bytes_(recordBytes) {
    const long long records = record_bytes_ > 0 ? static_cast<long long>(data_.size()) / record_bytes_ : 0;
    covered_ = std::min(per_lead_, records * record_seconds_ * rate_);
}

int16_t TEdfLeadSamples::Read16(long long offset) const {
    if (offset < 0 || offset + 2 > static_cast<long long>(data_.size()))
        throw EdfFormatError("data records", "EDF sample offset " + std::to_string(offset) +
                                                 " lies outside the data area of " + std::to_string(data_.size()) +
                                                 " bytes");
    const auto i = static_cast<std::size_t>(offset);
    return static_cast<int16_t>(static_cast<uint16_t>(data_[i] | (data_[i + 1] << 8)));
}

int16_t TEdfLeadSamples::At(const std::vector<Source>& sources, long long pos) const {
    const long long per_record = record_seconds_ * rate_;
    const long long k = pos / per_record, t = pos % per_record / rate_, m = pos % rate_;
    for (auto s = sources.rbegin(); s != sources.rend(); ++s)
        if (m < s->per_second) return Read16(k * record_bytes_ + s->offset_in_record + (t * s->per_second + m) * 2);
    return 0;
}

int16_t TEdfLeadSamples::Sample(int lead, long long index) const {
    if (lead < 1 || lead > static_cast<int>(leads_.size()) || index < 1 || index > per_lead_) return 0;
    long long pos = index - 1;
    if (per_lead_ >= 2 && pos == per_lead_ - 1) --pos;  // the last repeats the one before
    return At(leads_[static_cast<std::size_t>(lead - 1)], pos);
}

// A lead fed by one signal is read a second at a time: the signal's
// samples of that second, then 0 up to the rate.  Any other lead goes
// position by position.
void TEdfLeadSamples::ReadLead(int lead, std::span<int16_t> out) const {
    std::fill(out.begin(), out.end(), int16_t{0});
    if (lead < 1 || lead > static_cast<int>(leads_.size())) return;
    const std::vector<Source>& sources = leads_[static_cast<std::size_t>(lead - 1)];
    const long long n = std::min(static_cast<long long>(out.size()), per_lead_);
    if (sources.size() == 1) {
        const Source s = sources.front();
        const long long take = std::min(s.per_second, rate_);
        long long pos = 0;
        for (long long k = 0; pos < n; ++k)
            for (long long t = 0; t < record_seconds_ && pos < n; ++t, pos += rate_) {
                const long long count = std::min(take, n - pos);
                const long long at = k * record_bytes_ + s.offset_in_record + t * s.per_second * 2;
                int16_t* const o = out.data() + pos;
                if (at >= 0 && at + 2 * count <= static_cast<long long>(data_.size())) {
                    const uint8_t* const b = data_.data() + at;
                    for (long long m = 0; m < count; ++m)
                        o[m] = static_cast<int16_t>(static_cast<uint16_t>(b[2 * m] | (b[2 * m + 1] << 8)));
                } else {
                    for (long long m = 0; m < count; ++m) o[m] = Read16(at + 2 * m);
                }
            }
    } else if (!sources.empty()) {
        for (long long pos = 0; pos < n; ++pos) out[static_cast<std::size_t>(pos)] = At(sources, pos);
    }
    if (per_lead_ >= 2 && n == per_lead_)
        out[static_cast<std::size_t>(n - 1)] = out[static_cast<std::size_t>(n - 2)];
}

std::vector<std::vector<TEdfLeadSamples::Source>> TEDFImportHelper::LeadSources() const {
    const int leads = ecg_->Info().RecordLeadCount;
    std::vector<std::vector<TEdfLeadSamples::Source>> sources(static_cast<std::size_t>(leads));
    long long offset_in_record = 0;
    int slot = 0;
    for (int i = 1; i <= signal_count_; ++i) {
        const long long signal_offset = offset_in_record;
        offset_in_record += 2LL * SamplesPerRecord(i);
        if (IsAnnotation(i)) continue;
        ++slot;
        const int lead = ChannelOfSlot(slot);
        if (lead < 1 || lead > leads) continue;  // no lead of this record: dropped
        sources[static_cast<std::size_t>(lead - 1)].push_back({signal_offset, SamplesPerSecond(i), i});
    }
    return sources;
}

TEdfSampleScale TEDFImportHelper::LeadScale(int lead) const {
    const std::vector<std::vector<TEdfLeadSamples::Source>> sources = LeadSources();
    if (lead < 1 || lead > static_cast<int>(sources.size()) || sources[static_cast<std::size_t>(lead - 1)].empty())
        return {};
    return SignalScale(sources[static_cast<std::size_t>(lead - 1)].back().signal);
}

std::size_t TEDFImportHelper::PayloadBytesFor(long long positions) const {
    const long long per_record = static_cast<long long>(record_seconds_) * sample_rate_;
    const long long wanted = std::clamp<long long>(positions, 0, ecg_->SamplesPerLead());
    const long long records = std::min<long long>((wanted + per_record - 1) / per_record, record_count_);
    return static_cast<std::size_t>(header_bytes_ + records * record_bytes_);
}

TEdfLeadSamples TEDFImportHelper::LeadSamples(std::span<const uint8_t> payload) const {
    const auto first = std::min(payload.size(), static_cast<std::size_t>(header_bytes_));
    const std::span<const uint8_t> records = payload.subspan(first);
    const auto length = std::min(records.size(), static_cast<std::size_t>(record_count_ * record_bytes_));
    return TEdfLeadSamples(records.first(length), LeadSources(), ecg_->SamplesPerLead(), ecg_->Info().SampleRate,
                           record_seconds_, record_bytes_);
}

void TEDFImportHelper::ParseData(std::span<const uint8_t> data) {
    const TEdfLeadSamples view(data, LeadSources(), ecg_->SamplesPerLead(), ecg_->Info().SampleRate,
                               record_seconds_, record_bytes_);
    const int leads = ecg_->Info().RecordLeadCount;
    TUnPackedECG samples(static_cast<std::size_t>(leads),
                         TUnPackedLead(static_cast<std::size_t>(ecg_->SamplesPerLead()), 0));
    for (int lead = 1; lead <= leads; ++lead) view.ReadLead(lead, samples[static_cast<std::size_t>(lead - 1)]);
    ecg_->SetUnpacked(std::move(samples));
}

}  // namespace ecg
