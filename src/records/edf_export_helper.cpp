// EDF export helper: header, data records, base64 and the item document.
#include "records/edf_export_helper.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "records/edf_fields.h"
#include "records/shared_declarations.h"
#include "records/string_helpers.h"

namespace ecg {
namespace {

constexpr long long kExportRate = 250;   // samples per second
constexpr int kExportSampleFactor = 10;  // 10 uV units to the 1 uV digital unit

// Item document: "dd.mm.yyyy hh:nn:ss".
std::string ItemDateTimeText(TDateTime t) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(t, y, mo, d, h, mi, s, ms);
    char text[64];
    // The precision sets a minimum of digits, so hour 7 is written as "07".
    std::snprintf(text, sizeof text, "%.2d.%.2d.%.4d %.2d:%.2d:%.2d", d, mo, y, h, mi, s);
    return text;
}

// Name of a lead number (1..12) of the writer's lead-name table.
std::string LeadName(int leadNumber) {
    const int index = leadNumber - 1;
    // Numbers 0 and 13..15, which GetLeadNumber can return, have no name in the table and end the
    // export here.
    if (index < 0 || index >= static_cast<int>(kEdfLeadNames.size()))
        throw RangeError("Range check error: lead-name index " + std::to_string(index) + " outside 0..11");
    return kEdfLeadNames[static_cast<std::size_t>(index)];
}

}  // namespace

// Kinds outside 13..19, UNKNOWN_ECG among them, get the twelve-lead text of the default branch.
std::string EcgTypeDescription(int32_t ecgType) {
    switch (ecgType) {
        case 13: return "Дополнительное ЭКГ исследование в 3-х отведениях";
        case 14: return "Регистраиця ЭКГ в одном отведении для оценки ритма";
        case 15: return "ЭКГ по Небу";
        case 16: return "Медикаментозные пробы при ЭКГ";
        case 17: return "Ортостатическая проба при ЭКГ";
        case 18: return "Функциональная проба при ЭКГ с бегом на месте";
        case 19: return "Физическая нагрузка в виде 20 приседаний";
        default: return "ЭКГ в 12-ти отведениях";
    }
}

// Every export method reaches the record through here, so a call before SetEcg throws instead of
// following a null pointer.
const TKxECGObj& TEDFExportHelper::Record() const {
    if (!export_ecg_) throw std::logic_error("EDF export: no ECG record has been given");
    return *export_ecg_;
}

// Starts from a fresh object, so nothing of an earlier record remains. Assign must come before
// SetUnpacked, which accepts only leads of the shape already allocated. The source keeps its own
// samples, as the leads are passed by copy.
void TEDFExportHelper::SetEcg(TKxECGObj& record) {
    export_ecg_ = std::make_unique<TKxECGObj>();
    export_ecg_->Assign(record);
    // The packed form that Assign moves the samples through keeps neither a
    // lead's level nor steps above 255, and derives III and aVL; the export
    // writes the samples as they stand.
    if (record.HasData()) export_ecg_->SetUnpacked(record.Leads());
}

void TEDFExportHelper::SetRecordDate(TDateTime date) {
    export_record_date_ = date;
    // A separate flag lets a date of 0 count as given; without it the header takes the local time.
    has_record_date_ = true;
}

std::string TEDFExportHelper::BuildEdfHeader(bool oneSecondRecords) const {
    const TKxECGInfo& info = Record().Info();
    const int n = info.RecordLeadCount;
    const long long seconds = info.RecordSeconds;
    // Whole-number division: 12 channels in groups of 6 give 2, which selects the two-group
    // recording text.
    const long long groups = CheckedDiv(n, info.GroupSize);

    // The fixed fields add up to 256 bytes and so do the fields of one signal, which gives 3328
    // bytes for 12 channels. Changing a width breaks both the header length written below and the
    // data offset in ExportEdfBytes.
    std::string h;
    AppendEdfField(h, "0", 8);
    // Field widths count bytes, so the conversion to single-byte Windows-1251 has to come before
    // the field is cut to its 80.
    AppendEdfField(h, TMyStringHelper::RecodeToCp1251(PatientFieldText()), 80);
    AppendEdfField(h, groups == 2 ? kTwoGroupsRecordingField : "", 80);
    AppendEdfField(h, EdfStartDateTimeText(has_record_date_ ? export_record_date_ : NowLocal()), 16);
    AppendEdfField(h, std::to_string((n + 1) * 256), 8);
    AppendEdfField(h, "", 44);
    AppendEdfField(h, oneSecondRecords ? std::to_string(seconds) : "1", 8);
    AppendEdfField(h, oneSecondRecords ? "1" : std::to_string(seconds), 8);
    AppendEdfField(h, std::to_string(n), 4);
    // Signal fields are grouped by field, not by channel: all labels first, then the next field
    // for all channels, hence one loop per field.
    for (int k = 1; k <= n; ++k) AppendEdfField(h, "ECG " + LeadName(Record().GetLeadNumber(k)) + "-Ref", 16);
    for (int k = 1; k <= n; ++k) AppendEdfField(h, "", 80);
    for (int k = 1; k <= n; ++k) AppendEdfField(h, "mV", 8);
    for (int k = 1; k <= n; ++k) AppendEdfField(h, "-12.0", 8);
    for (int k = 1; k <= n; ++k) AppendEdfField(h, "12.0", 8);
    for (int k = 1; k <= n; ++k) AppendEdfField(h, "-12000", 8);
    for (int k = 1; k <= n; ++k) AppendEdfField(h, "12000", 8);
    for (int k = 1; k <= n; ++k) AppendEdfField(h, "NF:off", 80);
    for (int k = 1; k <= n; ++k)
        AppendEdfField(h, std::to_string(oneSecondRecords ? kExportRate : seconds * kExportRate), 8);
    for (int k = 1; k <= n; ++k) AppendEdfField(h, "", 32);
    return h;
}

TByteArray TEDFExportHelper::ExportEdfBytes(int32_t start, int32_t end, bool oneSecondRecords) {
    export_start_second_ = start;
    export_end_second_ = end;
    const TKxECGObj& ecg = Record();
    const long long n = ecg.Info().RecordLeadCount;
    const long long seconds = ecg.Info().RecordSeconds;
    const long long data_at = (n + 1) * 256;

    // The size follows the record length, not the range asked for: 12 channels of 10 s take 3328 +
    // 60000 bytes. The header copied in below must be exactly data_at bytes long to meet the first
    // sample.
    TByteArray block(static_cast<std::size_t>(data_at + seconds * 2 * kExportRate * n), 0);
    const std::string header = BuildEdfHeader(oneSecondRecords);
    std::copy(header.begin(), header.end(), block.begin());

    const long long last = static_cast<long long>(end) * kExportRate;
    for (long long k = 1; k <= n; ++k) {
        // Samples are taken by lead number, not by channel position, so they match the label that
        // the header gives this channel.
        const int lead = ecg.GetLeadNumber(static_cast<int>(k));
        for (long long r = 0; r < seconds; ++r)
            for (long long j = 1; j <= kExportRate; ++j) {
                const long long p = start + r * kExportRate + j;
                // ToInt16 checks the range: a stored 3276 becomes 32760 and passes, 3277 becomes
                // 32770 and throws. GetSample itself yields 0 past the end of the record.
                const int16_t v = p <= last ? ToInt16(kExportSampleFactor * ecg.GetSample(lead, p)) : 0;
                // One-second records hold all channels of second r side by side; a single record
                // holds each channel's whole length in turn. With 12 channels of 10 s, the first
                // sample of channel 2 in second r = 1 has index 3250 in the first layout and 2750
                // in the second.
                const long long index = oneSecondRecords ? (r * n + k - 1) * kExportRate + j - 1
                                                         : ((k - 1) * seconds + r) * kExportRate + j - 1;
                const auto at = static_cast<std::size_t>(data_at + 2 * index);
                // EDF samples are little-endian two's complement; going through the unsigned type
                // keeps the bit pattern of negative values while it is split into bytes.
                const auto u = static_cast<uint16_t>(v);
                block.at(at) = static_cast<uint8_t>(u & 0xFF);
                block.at(at + 1) = static_cast<uint8_t>(u >> 8);
            }
    }
    return block;
}

std::string TEDFExportHelper::ExportEdfBase64(int32_t start, int32_t end, bool oneSecondRecords) {
    return TEncDecHelper::EncodeBytes(ExportEdfBytes(start, end, oneSecondRecords));
}

std::string TEDFExportHelper::GetSendJson() {
    const TKxECGInfo& info = Record().Info();
    nlohmann::ordered_json doc;
    doc["InputDateTime"] = ItemDateTimeText(export_record_date_);
    doc["Description"] = EcgTypeDescription(info.EcgType);
    doc["PrintFrom"] = "1";
    doc["Type"] = "12";
    // The limit applies to the samples, not the file length: a 30 s record still gives 30
    // one-second records, with zeros after sample 2500. The call also overwrites the stored export
    // start and end seconds.
    doc["Data"] = ExportEdfBase64(0, std::min<int32_t>(info.RecordSeconds, 10), true);
    for (const char* key : {"predInputDateTime", "predDescription", "predType", "predData"}) doc[key] = "";
    // The ordered document keeps the members in the order of insertion. dump throws on text that
    // is not valid UTF-8, so the descriptions must stay in that encoding.
    return doc.dump();
}

}  // namespace ecg
