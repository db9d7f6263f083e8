// EDF export of the current ECG: its prepared signal through the export helper.
#include "service/edf_export.h"

#include <stdexcept>
#include <utility>

#include "records/ecg_record.h"
#include "records/edf_export_helper.h"

namespace ecg {
namespace {

constexpr int kExportRate = 250;  // samples per second of the prepared signal

// Lead order of the two lead groups: I, II, III, V1, V2, V3 | aVR, aVL, aVF,
// V4, V5, V6.
constexpr int kTwoGroupLeadOrder[12] = {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12};

}  // namespace

int ExportChannelLead(int channels, long long groups, int channel) {
    if (channels == 12 && groups == 2 && channel >= 1 && channel <= 12) return kTwoGroupLeadOrder[channel - 1];
    return channel;
}

std::string ExportPatientEDF(const TPacientInfo& patient) {
    const uint8_t n = ToByte(patient.ChannelCount);
    const uint16_t seconds = ToWord(patient.SignalSeconds);
    const uint8_t group_size = ToByte(patient.LeadLayout.GroupLeadCount);
    const long long groups = CheckedDiv(n, group_size);

    TKxECGObj record;
    record.SetSize(n, seconds, kExportRate);
    // Lead i of the record holds lead i of the prepared signal; channel i
    // names the lead it carries.
    const long long count = static_cast<long long>(seconds) * kExportRate;
    TUnPackedECG leads(n, TUnPackedLead(static_cast<std::size_t>(count), 0));
    for (int lead = 1; lead <= n; ++lead) {
        const auto& prepared = (*patient.PreparedSignal)[lead];
        TUnPackedLead& out = leads[static_cast<std::size_t>(lead - 1)];
        for (long long i = 1; i <= count; ++i) out[static_cast<std::size_t>(i - 1)] = prepared[i];
    }
    for (int ch = 1; ch <= n; ++ch) record.SetLeadNumber(ch, ExportChannelLead(n, groups, ch));
    if (!record.SetUnpacked(std::move(leads)))
        throw std::logic_error("EDF export: the record did not take the prepared leads");
    record.SetGroupSize(group_size);

    TEDFExportHelper helper;
    helper.SetEcg(record);
    helper.SetRecordDate(patient.GetEcgDateTime());
    return helper.ExportEdfBase64(0, seconds, true);
}

std::string ExportEDF(const TCGMProcessor& proc) {
    return ExportPatientEDF(*proc.CurrentPatient);
}

}  // namespace ecg
