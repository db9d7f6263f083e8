// The patient and sample-buffer container of one ECG, with the patient
// record `Ishod` and the lead-layout record `Otved`.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "base/checked.h"
#include "conclusion/records.h"

namespace ecg {

// Lead-layout record (32 bytes in the patient files).
struct Otved {
    int16_t GroupLeadCount = 0;               // leads recorded together in one group
    CheckedArray<int16_t, 1, 12> LeadOrderList;  // lead number of each channel slot
    int32_t LayoutValue = 0;
    int16_t LayoutMode = 0;                   // layout / lead-system code set by the item loaders
    bool operator==(const Otved&) const = default;
};

// Patient record: 616 bytes, little-endian, no padding; texts are a length
// byte followed by Windows-1251 bytes.  Kept as raw bytes, read and written
// at the fixed offsets.
class Ishod {
public:
    static constexpr std::size_t kSize = 616;
    // Field offsets.
    static constexpr std::size_t kDayCount = 0, kText1 = 2, kBirthYearYY = 93, kSexLetter = 95,
                                 kSystolic = 97, kDiastolic = 99, kText2 = 101, kText3 = 142, kText4 = 193,
                                 kText5 = 294, kText6 = 345, kDiagnosisCode1 = 396, kDiagnosisCode2 = 398,
                                 kCommentText = 400, kText7 = 501, kExtraCode1 = 602, kLongEcgLead = 604,
                                 kTestEcgKind = 606, kConstitution = 608, kExtraCode2 = 610, kExtraCode3 = 612,
                                 kExtraCode4 = 614;

    int16_t Get16(std::size_t off) const {
        if (off + 2 > kSize) ThrowIndexError(static_cast<long long>(off), 0, kSize - 2);
        int16_t v;
        std::memcpy(&v, bytes_ + off, 2);
        return v;
    }
    void Set16(std::size_t off, int16_t v) {
        if (off + 2 > kSize) ThrowIndexError(static_cast<long long>(off), 0, kSize - 2);
        std::memcpy(bytes_ + off, &v, 2);
    }
    uint8_t* Data() { return bytes_; }
    const uint8_t* Data() const { return bytes_; }

    int16_t DiagnosisCode1() const { return Get16(kDiagnosisCode1); }
    void SetDiagnosisCode1(int16_t v) { Set16(kDiagnosisCode1, v); }

private:
    uint8_t bytes_[kSize]{};
};
static_assert(sizeof(Ishod) == 616);

using LeadSamples = CheckedArray<CheckedArray<int16_t, 1, 70000>, 1, 12>;

class TPacientInfo {
public:
    TPacientInfo();

    int32_t EcgId = 0;
    Ishod PatientRecord;
    Ishod AnalysisPatientRecord;
    CheckedArray<int16_t, 1, 12> ChannelLeadCodes;
    Zaklu ConclusionCodes;
    int32_t SignalSeconds = 0;
    int32_t ChannelCount = 0;
    Otved LeadLayout;
    std::unique_ptr<LeadSamples> RawSignal;
    std::unique_ptr<LeadSamples> PreparedSignal;
    int32_t SignalSampleRate = 0;
    int32_t SeriesItemNumber = 0;
    uint8_t LeadsPerGroup = 12;
    uint8_t LeadGroupCount = 0;
};

}  // namespace ecg
