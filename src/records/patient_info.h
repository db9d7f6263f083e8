// The patient and sample-buffer container of one ECG, with the patient
// record `Ishod` and the lead-layout record `Otved`.
//
// A container is created once per request for the ECG being interpreted and
// once for the earlier ECG, and is filled anew for every item loaded into it
// without being cleared in between: what one item writes and the next does
// not keeps the earlier value.  The sample arrays (12 leads x 70000 samples,
// 1.7 MB each) and the patient-file store live on the heap and are made,
// zero-filled, when first used: a request that never touches one (the
// earlier ECG's arrays without an earlier ECG, the file store always) never
// pays for it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/checked.h"
#include "base/datetime.h"
#include "records/conclusion_records.h"
#include "records/shared_declarations.h"

namespace ecg {

// Lead-layout record (32 bytes in the patient files).
struct Otved {
    int16_t GroupLeadCount = 0;               // leads recorded together in one group
    CheckedArray<int16_t, 1, 12> LeadOrderList;  // lead number of each channel slot
    int32_t LayoutValue = 0;
    int16_t LayoutMode = 0;                   // layout / lead-system code set by the item loaders
    bool operator==(const Otved&) const = default;
};

// The number of lead slots a recording of this layout is analysed in: all
// twelve for two groups of six (slot 7 holds a lead) and for three groups of
// four (slot 12 holds V6), else the leads of its one group.  The slots after
// the first group hold the other groups' leads; a slot of lead number 0 holds
// none.  An earlier ECG and the current one are compared over these slots, so
// a recording in groups is compared over the same leads as the same
// recording in one group.
int AnalysedLeadSlots(const Otved& layout);

// Patient record: 616 bytes, little-endian, no padding; texts are a length
// byte followed by Windows-1251 bytes.  Kept as raw bytes, read and written
// at the fixed offsets.
//
//   offset size field                   offset size field
//      0    2   DayCount                  396    2   DiagnosisCode1 (21 = pacemaker)
//      2   91   Text1 (90)                398    2   DiagnosisCode2
//     93    2   BirthYearYY               400  101   CommentText (100)
//     95    2   SexLetter (1) "Ж"/"М"     501  101   Text7 (100)
//     97    2   Systolic                  602    2   ExtraCode1
//     99    2   Diastolic                 604    2   LongEcgLead
//    101   41   Text2 (40)                606    2   TestEcgKind
//    142   51   Text3 (50)                608    2   Constitution
//    193  101   Text4 (100)               610    2   ExtraCode2
//    294   51   Text5 (50)                612    2   ExtraCode3
//    345   51   Text6 (50)                614    2   ExtraCode4
class Ishod {
public:
    static constexpr std::size_t kSize = 616;
    // Diagnosis code of a patient with an artificial pacemaker; as whole-ECG
    // codes 4 and 5 of the measurement record it marks a paced rhythm.
    static constexpr int16_t kPacemakerDiagnosis = 21;
    // Field offsets.
    static constexpr std::size_t kDayCount = 0, kText1 = 2, kBirthYearYY = 93, kSexLetter = 95,
                                 kSystolic = 97, kDiastolic = 99, kText2 = 101, kText3 = 142, kText4 = 193,
                                 kText5 = 294, kText6 = 345, kDiagnosisCode1 = 396, kDiagnosisCode2 = 398,
                                 kCommentText = 400, kText7 = 501, kExtraCode1 = 602, kLongEcgLead = 604,
                                 kTestEcgKind = 606, kConstitution = 608, kExtraCode2 = 610, kExtraCode3 = 612,
                                 kExtraCode4 = 614;
    // Text capacities in bytes (the field is one byte longer).
    static constexpr std::size_t kText1Capacity = 90, kSexLetterCapacity = 1, kText2Capacity = 40,
                                 kText3Capacity = 50, kText4Capacity = 100, kText5Capacity = 50,
                                 kText6Capacity = 50, kCommentTextCapacity = 100, kText7Capacity = 100;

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
    // Text field at `off` of the given capacity, as UTF-8.
    std::string GetText(std::size_t off, std::size_t capacity) const;
    // Stores a UTF-8 text as it stands (no case change), cut to the capacity.
    void SetText(std::size_t off, std::size_t capacity, const std::string& utf8);
    // Empties a text field (length byte 0, the other bytes kept).
    void ClearText(std::size_t off) { Set8(off, 0); }

    uint8_t* Data() { return bytes_; }
    const uint8_t* Data() const { return bytes_; }

    int16_t DiagnosisCode1() const { return Get16(kDiagnosisCode1); }
    void SetDiagnosisCode1(int16_t v) { Set16(kDiagnosisCode1, v); }

private:
    void Set8(std::size_t off, uint8_t v) {
        if (off >= kSize) ThrowIndexError(static_cast<long long>(off), 0, kSize - 1);
        bytes_[off] = v;
    }
    uint8_t bytes_[kSize]{};
};
static_assert(sizeof(Ishod) == 616);

using LeadSamples = CheckedArray<CheckedArray<int16_t, 1, 70000>, 1, 12>;

// Recording date and time as the container keeps it: one byte each, the year
// modulo 100.
struct EcgDateTimeFields {
    uint8_t Year = 0;
    uint8_t Month = 1;
    uint8_t Day = 1;
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
    bool operator==(const EcgDateTimeFields&) const = default;
};

// Where the blocks of the containers come from and go: the heap, except for
// the sample arrays, which a process keeps (a few, for the next request's
// containers) instead of handing them back, so that every request does not
// fault the same megabytes in anew.  A kept array is cleared when taken
// again: to its taker it is a freshly made one.
template <typename T>
struct BlockSource {
    static std::unique_ptr<T> Zeroed() { return std::make_unique<T>(); }
    static std::unique_ptr<T> CopyOf(const T& from) { return std::make_unique<T>(from); }
    static void Release(std::unique_ptr<T>) {}
};
template <>
struct BlockSource<LeadSamples> {
    static std::unique_ptr<LeadSamples> Zeroed();
    static std::unique_ptr<LeadSamples> CopyOf(const LeadSamples& from);
    static void Release(std::unique_ptr<LeadSamples> block);
};

// A heap block made zero-filled (value-initialised) on first use, through
// any access, const or not: to its user it behaves as a block made with the
// container.  `Assign` makes it as a copy when it does not exist yet, saving
// the zero fill of a block about to be overwritten whole.
template <typename T>
class OnDemandBlock {
public:
    OnDemandBlock() = default;
    OnDemandBlock(OnDemandBlock&& other) noexcept = default;
    OnDemandBlock& operator=(OnDemandBlock&& other) noexcept {
        if (this != &other) {
            Release();
            block_ = std::move(other.block_);
        }
        return *this;
    }
    ~OnDemandBlock() { Release(); }

    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }
    T* get() const {
        if (!block_) block_ = BlockSource<T>::Zeroed();
        return block_.get();
    }
    void Assign(const T& from) {
        if (block_)
            *block_ = from;
        else
            block_ = BlockSource<T>::CopyOf(from);
    }
    bool Made() const { return block_ != nullptr; }

private:
    void Release() noexcept {
        if (block_) BlockSource<T>::Release(std::move(block_));
    }
    mutable std::unique_ptr<T> block_;
};

// Fields of the patient-file store (packed ECG blocks, test and long ECGs,
// the stored layout).  No request reads or writes them.
struct TPatientFileStore {
    int32_t PatientFileRecordCount = 0;
    std::string PatientFileFolder;
    uint8_t EcgFlag1 = 1;
    uint8_t EcgFlag2 = 0;
    CheckedArray<CheckedArray<uint8_t, 1, 2813>, 1, 10> PackedStandardEcg;  // 10 leads x 2500 samples packed
    CheckedArray<CheckedArray<uint8_t, 1, 2813>, 1, 3> PackedLongEcg;       // three packed segments
    CheckedArray<CheckedArray<uint8_t, 1, 1404>, 1, 3> PackedTestEcg;       // 3 leads x 1248 samples packed
    LeadSamples StoredSignal;                                               // unpacked PackedStandardEcg
    uint8_t PatientFileMark = 0;
    Ishod SecondPatientRecord;
    TDateTime EcgStamp = 0;
    Otved FileLeadLayout;
    int16_t StoredLayoutMode = 0;
    CheckedArray<CheckedArray<int16_t, 1, 300>, 1, 12> BlockMinima;  // per lead, blocks of 25 samples
    CheckedArray<CheckedArray<int16_t, 1, 300>, 1, 12> BlockMaxima;
    int32_t StoredGroupSize = 0;
    TDateTime StoredEcgDateTime = 0;
    CheckedArray<int16_t, 1, 12> LeadMeans;
    CheckedArray<CheckedArray<int16_t, 1, 15000>, 1, 12> TestEcgSignal;
    CheckedArray<int16_t, 1, 22500> LongEcgSignal;
};

class TPacientInfo {
public:
    // Zero-filled container: `LeadsPerGroup` 12, `EcgFlag1` 1, then
    // `ClearPacientInfo`.
    TPacientInfo();

    // Life.
    // ClearPatientRecord, ResetEcgDateTime, EcgId 0, stored and prepared
    // signals 0.  Leaves RawSignal, AnalysisPatientRecord and LeadLayout.
    void ClearPacientInfo();
    // Every number of PatientRecord 0 and its texts empty (Text3 and Text7
    // keep their bytes).
    void ClearPatientRecord();
    // 00-01-01 00:00:00, both extra bytes 0.
    void ResetEcgDateTime();
    // Copies the prepared signal into PreparedSignal and PreparedSignalCopy.
    void StorePreparedSignals(const LeadSamples& signal);

    // Dates.  Two-digit years read with a pivot on the current year of the
    // local date: yy not above the current yy is 20yy, else 19yy.
    // The year of four digits kept beside the record where it still agrees
    // with the record's two digits; else the two digits on the pivot, a
    // birth later than the ECG year losing 100 years.
    int16_t GetBirthYear() const;
    TDateTime GetBirthDate() const;  // 2000-01-01 when not a valid date
    int16_t GetEcgYear() const;
    int16_t GetEcgMonth() const { return EcgDateTime.Month; }
    int16_t GetEcgDay() const { return EcgDateTime.Day; }
    TDateTime GetEcgDateTime() const;  // 2000-01-01 00:00:00 when not valid
    void SetEcgDateTime(TDateTime t);
    // 0..99 as given (no year of four digits kept), 1000..9999 modulo 100
    // with the full year kept in BirthYear, else ignored.  SetBirthDate
    // likewise.
    void SetBirthYear(int16_t year);
    void SetBirthDate(TDateTime date);
    int16_t GetBirthYearYY() const { return PatientRecord.Get16(Ishod::kBirthYearYY); }
    // The sex letter of AnalysisPatientRecord, the birth year of
    // PatientRecord and BirthDay, BirthMonth and BirthYear as a container
    // made afresh holds them: no sex and no birth date given.
    void ClearSexAndBirthDate();

    // Patient record fields.
    TSex IsFemale() const;
    std::string GetSexLetter() const;
    void SetSex(TSex sex);
    int16_t GetSystolic() const { return PatientRecord.Get16(Ishod::kSystolic); }
    int16_t GetDiastolic() const { return PatientRecord.Get16(Ishod::kDiastolic); }
    void SetSystolic(int16_t v) { SetIfAtLeastZero(Ishod::kSystolic, v); }
    void SetDiastolic(int16_t v) { SetIfAtLeastZero(Ishod::kDiastolic, v); }
    int16_t GetDiagnosisCode1() const { return PatientRecord.Get16(Ishod::kDiagnosisCode1); }
    int16_t GetDiagnosisCode2() const { return PatientRecord.Get16(Ishod::kDiagnosisCode2); }
    void SetDiagnosisCode1(int16_t v) { SetIfAtLeastZero(Ishod::kDiagnosisCode1, v); }
    void SetDiagnosisCode2(int16_t v) { SetIfAtLeastZero(Ishod::kDiagnosisCode2, v); }
    int16_t GetConstitution() const;
    void SetConstitution(int16_t v) { SetIfInRange(Ishod::kConstitution, v, 0, 2); }
    int16_t GetDayCount() const;
    void SetDayCount(int16_t v) { SetIfAtLeastZero(Ishod::kDayCount, v); }
    int16_t GetExtraCode1() const { return PatientRecord.Get16(Ishod::kExtraCode1); }
    int16_t GetExtraCode2() const { return PatientRecord.Get16(Ishod::kExtraCode2); }
    int16_t GetExtraCode3() const { return PatientRecord.Get16(Ishod::kExtraCode3); }
    int16_t GetExtraCode4() const { return PatientRecord.Get16(Ishod::kExtraCode4); }
    void SetExtraCode1(int16_t v) { SetIfAtLeastZero(Ishod::kExtraCode1, v); }
    void SetExtraCode2(int16_t v) { SetIfAtLeastZero(Ishod::kExtraCode2, v); }
    void SetExtraCode3(int16_t v) { SetIfInRange(Ishod::kExtraCode3, v, 0, 2); }
    void SetExtraCode4(int16_t v) { SetIfAtLeastZero(Ishod::kExtraCode4, v); }
    int16_t GetLongEcgLead() const { return PatientRecord.Get16(Ishod::kLongEcgLead); }
    void SetLongEcgLead(int16_t v) { PatientRecord.Set16(Ishod::kLongEcgLead, v); }
    int16_t GetTestEcgKind() const { return PatientRecord.Get16(Ishod::kTestEcgKind); }
    void SetTestEcgKind(int16_t v) { SetIfAtLeastZero(Ishod::kTestEcgKind, v); }
    void SetTestEcgKindChecked(int16_t v) { SetIfInRange(Ishod::kTestEcgKind, v, 0, 6); }

    // Texts: read as UTF-8; setters store the upper-case text.
    std::string GetCommentText() const;
    void SetCommentText(const std::string& text);
    std::string GetText1() const;
    std::string GetText2() const;
    std::string GetText4() const;
    std::string GetText5() const;
    std::string GetText6() const;
    void SetText1(const std::string& text);
    void SetText2(const std::string& text);
    void SetText4(const std::string& text);
    void SetText5(const std::string& text);
    void SetText6(const std::string& text);

    // Other fields.
    void SetEcgId(int32_t id) {
        if (EcgId != id) EcgId = id;
    }
    uint8_t GetEcgExtra1() const { return EcgExtra1; }
    uint8_t GetEcgExtra2() const { return EcgExtra2; }
    void SetEcgExtra1(uint8_t v) { EcgExtra1 = v; }
    void SetEcgExtra2(uint8_t v) { EcgExtra2 = v; }
    void SetEcgFlag1(uint8_t v) { FileStore->EcgFlag1 = v; }
    void SetEcgFlag2(uint8_t v) { FileStore->EcgFlag2 = v; }
    void SetPatientFileMark(uint8_t v) { FileStore->PatientFileMark = v; }

    // Patient-file store (patient_file_store.cpp; layout in
    // patient_file_store.h).  Sample counts of the standard and long ECG are
    // `PatientFileSampleCount` of the process context (records/
    // process_context.h).  Save operations return 0 or the errno of the first
    // failing file step and write only into an existing file, at record
    // `EcgId`, when 1 <= EcgId <= PatientFileRecordCount.
    // A new folder: EcgId 0, record count from the size of dan.dta.
    void SetPatientFileFolder(const std::string& folder);
    // Position of the first pos.dta record when 1..record count, else the
    // record count; 1 without the file.  PatientFileError when unreadable.
    int32_t ReadLastPosition() const;
    void DeletePatientEcgFile() const;
    void PackStandardEcg();
    void UnpackStandardEcg();
    int SaveLongEcg();
    void UnpackLongEcg();
    int SaveTestEcgAndLayout();
    void UnpackTestEcg();
    void StoreTestEcgHead(const LeadSamples& signal);
    void LoadTestEcgHead(LeadSamples& signal) const;
    void LoadStoredEcgRecord(const TECG& block);
    void ComputeBlockExtremaAndMeans();
    void StoreSignals(const LeadSamples& signal);
    void ClearSignalHeads();
    std::vector<uint8_t> CopyPackedStandardEcg() const;  // 28130 bytes
    std::vector<uint8_t> CopyPackedLongEcg() const;      // 8439 bytes
    std::vector<uint8_t> CopySecondPatientRecord() const;  // 616 bytes
    TDateTime GetEcgStamp() const { return FileStore->EcgStamp; }
    bool IsFileLayoutMode1() const { return FileStore->FileLeadLayout.LayoutMode == 1; }

    // Identity of the ECG: the item's "Id"; 0 = nothing loaded yet.
    int32_t EcgId = 0;
    // Birth day and month from the EDF patient field (the year is in
    // PatientRecord).
    uint16_t BirthDay = 0;
    uint16_t BirthMonth = 0;
    // The birth year of four digits where the patient field gives one, else
    // 0.  PatientRecord holds the year modulo 100, as its format does; read
    // on the pivot alone, a birth a hundred years back (1922 as 2022) would
    // make an old patient a child.
    uint16_t BirthYear = 0;
    // The patient record behind the accessors.
    Ishod PatientRecord;
    EcgDateTimeFields EcgDateTime;
    uint8_t EcgExtra1 = 0;
    uint8_t EcgExtra2 = 0;
    // Lead number (1..12: I, II, III, aVR, aVL, aVF, V1..V6) of each channel.
    CheckedArray<int16_t, 1, 12> ChannelLeadCodes;
    // Conclusion result of the analysed ECG.
    Zaklu ConclusionCodes;
    // Urgency codes of the patient; nothing writes them.
    int16_t PatientCode1 = 0;
    int16_t PatientCode2 = 0;
    int32_t SignalSeconds = 0;   // record length in seconds
    int32_t ChannelCount = 0;    // recorded channels (12, 6, 3 or 1)
    // The patient record copied into the analysis core (sex letter,
    // first diagnosis code).
    Ishod AnalysisPatientRecord;
    Otved LeadLayout;
    // Input ECG from the EDF import, 10 uV units relative to each lead's
    // first sample, at SignalSampleRate.
    OnDemandBlock<LeadSamples> RawSignal;
    // Prepared (filtered, 250 samples per second) signal of the analysed ECG
    // and its second copy.
    OnDemandBlock<LeadSamples> PreparedSignal;
    OnDemandBlock<LeadSamples> PreparedSignalCopy;
    int32_t SignalSampleRate = 0;  // samples per second of RawSignal: 250, 500 or 1000
    // Samples per lead that the last EDF import wrote into RawSignal; the
    // analysis never reads beyond them.
    int32_t ImportedSampleCount = 0;
    int32_t SeriesItemNumber = 0;  // 1-based position in the request's series
    uint8_t LeadsPerGroup = 12;
    uint8_t LeadGroupCount = 0;
    // Patient-file store fields.
    OnDemandBlock<TPatientFileStore> FileStore;

private:
    void SetIfAtLeastZero(std::size_t off, int16_t v) {
        if (v >= 0) PatientRecord.Set16(off, v);
    }
    void SetIfInRange(std::size_t off, int16_t v, int16_t lo, int16_t hi) {
        if (v >= lo && v <= hi) PatientRecord.Set16(off, v);
    }
    void SetUpperText(std::size_t off, std::size_t capacity, const std::string& text);
};

}  // namespace ecg
