// EDF writer of the reader: the recording that was read, written back out
// as an EDF file in memory.  The header comes from the fields the reading
// filled, the samples from the record it built; the layout is the reader's
// (edf_reader.h).
//
// Every channel covers the whole recording (records x record duration), so
// both layouts describe exactly the data they carry:
//   one-second records  T records of 1 s, each: channel 1 .. ns, rate samples
//   one record          1 record of T s: channel 1 .. ns, T x rate samples
// Channel slots are numbered over the ECG signals only; an annotation signal
// of the file read is not written.
#include <algorithm>
#include <cstdio>

#include "records/edf_fields.h"
#include "records/edf_reader.h"

namespace ecg {
namespace {

const TKxECGObj& RecordRead(const TEDFImportHelper& reader) {
    if (!reader.GetEcg()) throw EdfFormatError("record", "EDF writer: no recording has been read");
    return *reader.GetEcg();
}

int32_t WrittenSignalCount(const TEDFImportHelper& reader) {
    return reader.SignalCount() - reader.AnnotationCount();
}

// Labels of the ECG signals, in header order.
std::vector<std::string> EcgLabels(const TEDFImportHelper& reader) {
    std::vector<std::string> labels;
    for (const std::string& l : reader.GetLabels())
        if (l.find("Annotation") == std::string::npos) labels.push_back(l);
    return labels;
}

}  // namespace

void TEDFImportHelper::PutSample16(int16_t value, std::span<uint8_t> buffer, long long offset) {
    if (offset < 0 || offset + 2 > static_cast<long long>(buffer.size()))
        ThrowIndexError(offset, 0, static_cast<long long>(buffer.size()) - 2);
    const auto u = static_cast<uint16_t>(value);
    buffer[static_cast<std::size_t>(offset)] = static_cast<uint8_t>(u & 0xFF);
    buffer[static_cast<std::size_t>(offset) + 1] = static_cast<uint8_t>(u >> 8);
}

std::string TEDFImportHelper::BuildHeaderText(bool oneSecondRecords) const {
    const TKxECGInfo& info = RecordRead(*this).Info();
    const int32_t ns = WrittenSignalCount(*this);
    const long long seconds = info.RecordSeconds;
    const long long rate = info.SampleRate;
    const std::vector<std::string> labels = EcgLabels(*this);

    std::string h;
    AppendEdfField(h, "0", 8);
    AppendEdfField(h, " " + patient_field_, 80);
    AppendEdfField(h, group_count_ == 2 ? kTwoGroupsRecordingField : "", 80);
    AppendEdfField(h, EdfStartDateTimeText(start_date_time_), 16);
    AppendEdfField(h, std::to_string((ns + 1) * 256), 8);
    AppendEdfField(h, "", 44);
    AppendEdfField(h, oneSecondRecords ? std::to_string(seconds) : "1", 8);
    AppendEdfField(h, oneSecondRecords ? "1" : std::to_string(seconds), 8);
    AppendEdfField(h, std::to_string(ns), 4);
    for (const std::string& l : labels) AppendEdfField(h, "ECG " + l + "-Ref", 16);
    for (int i = 0; i < ns; ++i) AppendEdfField(h, "", 80);
    for (int i = 0; i < ns; ++i) AppendEdfField(h, "mV", 8);
    for (int i = 0; i < ns; ++i) AppendEdfField(h, std::to_string(physical_min_) + ".0", 8);
    for (int i = 0; i < ns; ++i) AppendEdfField(h, std::to_string(physical_max_) + ".0", 8);
    for (int i = 0; i < ns; ++i) AppendEdfField(h, std::to_string(digital_min_), 8);
    for (int i = 0; i < ns; ++i) AppendEdfField(h, std::to_string(digital_max_), 8);
    for (int i = 0; i < ns; ++i) AppendEdfField(h, "NF:off", 80);
    for (int i = 0; i < ns; ++i) AppendEdfField(h, std::to_string(oneSecondRecords ? rate : seconds * rate), 8);
    for (int i = 0; i < ns; ++i) AppendEdfField(h, "", 32);
    return h;
}

TMemoryStream TEDFImportHelper::SaveToStream(int32_t start, int32_t end, bool oneSecondRecords) {
    save_start_second_ = start;
    save_end_second_ = end;
    const TKxECGObj& ecg = RecordRead(*this);
    const long long ns = WrittenSignalCount(*this);
    const long long rate = ecg.Info().SampleRate;
    const long long seconds = ecg.Info().RecordSeconds;
    const long long data_at = (ns + 1) * 256;

    std::vector<uint8_t> buffer(static_cast<std::size_t>(data_at + rate * 2 * seconds * ns), 0);
    const std::string header = BuildHeaderText(oneSecondRecords);
    std::copy(header.begin(), header.end(), buffer.begin());

    const long long last = rate * static_cast<long long>(end);
    for (long long ch = 1; ch <= ns; ++ch) {
        const int lead = ChannelOfSlot(static_cast<int>(ch));
        for (long long s = 0; s < seconds; ++s)
            for (long long k = 1; k <= rate; ++k) {
                const long long p = start + rate * s + k;
                const int16_t v = lead != 0 && p <= last ? ecg.GetSample(lead, p) : 0;
                const long long index =
                    oneSecondRecords ? (s * ns + ch - 1) * rate + k - 1 : ((ch - 1) * seconds + s) * rate + k - 1;
                PutSample16(v, buffer, data_at + 2 * index);
            }
    }
    TMemoryStream stream(std::move(buffer));
    stream.SetPosition(0);
    return stream;
}

}  // namespace ecg
