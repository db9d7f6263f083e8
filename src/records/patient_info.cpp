/*
 * Implements the in-memory side of the patient container: dates, sex, coded values and texts move
 * between typed accessors and the raw bytes of `PatientRecord`, and big sample arrays are recycled
 * through a process-wide pool. Setters mostly drop or normalise unusable input, while several
 * getters replace an unusable stored value with a default. Years are held modulo 100, so reading
 * one back depends on today's date, and a birth year also on the ECG year; the ECG date therefore
 * has to be set before a birth year is read. The pool is shared between threads and guarded by its
 * own mutex, whereas the container's own fields have no locking.
 */
#include "records/patient_info.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "base/text_encoding.h"

namespace ecg {
namespace {

// Current year of the local date, modulo 100, read at every call.
int CurrentTwoDigitYear() {
    // Nothing is cached, so a process that runs across New Year moves its pivot with the calendar.
    int y, m, d;
    DecodeDate(NowLocal(), y, m, d);
    return y % 100;
}

// A two-digit year on the pivot of the current year.
int16_t PivotYear(int yy) { return static_cast<int16_t>(yy <= CurrentTwoDigitYear() ? 2000 + yy : 1900 + yy); }

// `%` keeps the sign of a negative operand in C++, so the second step brings the result into
// 0..99: -1 gives 99, 1985 gives 85.
int YearModulo100(int year) { return ((year % 100) + 100) % 100; }

bool IsFourDigitYear(int year) { return year >= 1000 && year <= 9999; }

// Stands in for an invalid date. A caller cannot tell it from a genuine 2000-01-01.
TDateTime FallbackDate() { return EncodeDate(2000, 1, 1); }

// Leads per group of the layouts recorded in groups.
constexpr int16_t kTwoGroupLeads = 6;
constexpr int16_t kThreeGroupLeads = 4;
// Serves both as the slot count and, in `AnalysedLeadSlots`, as the lead number of V6, which is
// also 12.
constexpr int kAllLeadSlots = 12;

}  // namespace

int AnalysedLeadSlots(const Otved& layout) {
    const int16_t k = layout.GroupLeadCount;
    const auto& order = layout.LeadOrderList;
    // A group size of 6 alone is ambiguous: a plain six-lead recording has 0 in slot 7 and stays
    // at 6, while a second group puts a lead there and gives 12.
    if (k == kTwoGroupLeads && order[kTwoGroupLeads + 1] != 0) return kAllLeadSlots;
    if (k == kThreeGroupLeads && order[kAllLeadSlots] == kAllLeadSlots) return kAllLeadSlots;
    return k;
}

std::string Ishod::GetText(std::size_t off, std::size_t capacity) const {
    // The extra 1 is the length byte in front of the text. A field of capacity 100 takes 101
    // bytes, so its last valid offset is 515.
    if (off + capacity + 1 > kSize) ThrowIndexError(static_cast<long long>(off), 0, kSize - capacity - 1);
    return Cp1251FieldToString(ConstCp1251Field(std::span<const uint8_t>(bytes_, kSize), off, static_cast<int>(capacity)));
}

void Ishod::SetText(std::size_t off, std::size_t capacity, const std::string& utf8) {
    if (off + capacity + 1 > kSize) ThrowIndexError(static_cast<long long>(off), 0, kSize - capacity - 1);
    String_ToByteArray(utf8, Cp1251Field(std::span<uint8_t>(bytes_, kSize), off, static_cast<int>(capacity)));
}

namespace {

// The sample arrays a process keeps between requests: as many as one
// request's current and earlier containers use.
struct KeptSampleArrays {
    // Two containers with three sample arrays each (raw, prepared and its copy) make 6. The
    // reserve must cover this limit because `OnDemandBlock::Release` is noexcept: an allocation
    // failure in `push_back` would end the process.
    static constexpr std::size_t kLimit = 6;
    KeptSampleArrays() { arrays.reserve(kLimit); }  // handing back never allocates
    std::mutex lock;
    std::vector<std::unique_ptr<LeadSamples>> arrays;
};

KeptSampleArrays& Kept() {
    // Never destroyed: containers released at process exit still hand
    // their arrays back.
    static KeptSampleArrays* kept = new KeptSampleArrays;
    return *kept;
}

// Returns null when the pool is empty. A returned array still holds its previous user's samples,
// so the caller must overwrite it whole.
std::unique_ptr<LeadSamples> TakeKept() {
    KeptSampleArrays& k = Kept();
    std::lock_guard<std::mutex> guard(k.lock);
    if (k.arrays.empty()) return nullptr;
    std::unique_ptr<LeadSamples> a = std::move(k.arrays.back());
    k.arrays.pop_back();
    return a;
}

}  // namespace

std::unique_ptr<LeadSamples> BlockSource<LeadSamples>::Zeroed() {
    std::unique_ptr<LeadSamples> a = TakeKept();
    if (!a) return std::make_unique<LeadSamples>();
    // Runs after the pool's lock has been released, so clearing 1.7 MB does not hold up other
    // threads.
    a->Fill(int16_t{0});
    return a;
}

std::unique_ptr<LeadSamples> BlockSource<LeadSamples>::CopyOf(const LeadSamples& from) {
    std::unique_ptr<LeadSamples> a = TakeKept();
    if (!a) return std::make_unique<LeadSamples>(from);
    *a = from;
    return a;
}

// Takes ownership in either case: with 6 arrays already kept, the block is freed instead.
void BlockSource<LeadSamples>::Release(std::unique_ptr<LeadSamples> block) {
    KeptSampleArrays& k = Kept();
    std::lock_guard<std::mutex> guard(k.lock);
    if (k.arrays.size() < KeptSampleArrays::kLimit) k.arrays.push_back(std::move(block));
}

TPacientInfo::TPacientInfo() {
    // The file store's PatientFileMark 0 and EcgFlag1 1 are its defaults;
    // ClearPacientInfo without its two signal fills: the arrays are made
    // zero-filled when first used.
    LeadsPerGroup = 12;
    ClearPatientRecord();
    ResetEcgDateTime();
    EcgId = 0;
}

void TPacientInfo::ClearPacientInfo() {
    ClearPatientRecord();
    ResetEcgDateTime();
    EcgId = 0;
    // A block not made yet is zero-filled when it is.
    if (FileStore.Made()) FileStore->StoredSignal.Fill(int16_t{0});
    // `Made()` has to be asked first, since `->` would itself create the block just to clear it.
    if (PreparedSignal.Made()) PreparedSignal->Fill(int16_t{0});
}

void TPacientInfo::ClearPatientRecord() {
    for (const std::size_t off : {Ishod::kDayCount, Ishod::kBirthYearYY, Ishod::kSystolic, Ishod::kDiastolic,
                                  Ishod::kDiagnosisCode1, Ishod::kDiagnosisCode2, Ishod::kExtraCode1,
                                  Ishod::kLongEcgLead, Ishod::kTestEcgKind, Ishod::kConstitution,
                                  Ishod::kExtraCode2, Ishod::kExtraCode3, Ishod::kExtraCode4})
        PatientRecord.Set16(off, 0);
    for (const std::size_t off : {Ishod::kText1, Ishod::kSexLetter, Ishod::kText2, Ishod::kText4, Ishod::kText5,
                                  Ishod::kText6, Ishod::kCommentText})
        PatientRecord.ClearText(off);
}

void TPacientInfo::ResetEcgDateTime() {
    EcgDateTime = EcgDateTimeFields{};
    EcgExtra1 = 0;
    EcgExtra2 = 0;
}

void TPacientInfo::StorePreparedSignals(const LeadSamples& signal) {
    PreparedSignal.Assign(signal);
    // The copy is a separate block, so later changes to one signal do not reach the other.
    PreparedSignalCopy.Assign(*PreparedSignal);
}

int16_t TPacientInfo::GetEcgYear() const { return PivotYear(EcgDateTime.Year); }

int16_t TPacientInfo::GetBirthYear() const {
    const int yy = GetBirthYearYY();
    // The year setters store 0..99, but the record's bytes can also be written directly, so a
    // negative value is still possible here.
    if (yy < 0) throw RangeError("Range check error: stored birth year " + std::to_string(yy) + " is negative");
    // With 1922 kept and 22 in the record, 1922 is returned. If the record's year was changed to
    // 30 by another path, the kept year no longer matches and is ignored.
    if (BirthYear != 0 && BirthYear % 100 == yy) return static_cast<int16_t>(BirthYear);
    int y = PivotYear(yy);
    // With the current year 2025, a stored 22 reads as 2022; for an ECG of 2020 that becomes 1922.
    // After `ResetEcgDateTime` the ECG year is 2000, so a stored 10 reads as 1910 until the ECG
    // date is set.
    if (y > GetEcgYear()) y -= 100;
    return static_cast<int16_t>(y);
}

TDateTime TPacientInfo::GetBirthDate() const {
    TDateTime d;
    if (!TryEncodeDate(GetBirthYear(), BirthMonth, BirthDay, d)) return FallbackDate();
    return d;
}

TDateTime TPacientInfo::GetEcgDateTime() const {
    const EcgDateTimeFields& f = EcgDateTime;
    TDateTime d;
    // The fields are plain bytes that can hold up to 255, so the time is checked before it is
    // encoded. One bad part discards the whole stamp, including a valid date.
    if (!TryEncodeDate(GetEcgYear(), f.Month, f.Day, d) || f.Hour > 23 || f.Minute > 59 || f.Second > 59)
        return FallbackDate();
    return ComposeDateTime(d, EncodeTime(f.Hour, f.Minute, f.Second, 0));
}

void TPacientInfo::SetEcgDateTime(TDateTime t) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(t, y, mo, d, h, mi, s, ms);
    // The century and the milliseconds are lost here. With the current year 2025, 1999 reads back
    // as 1999, but 1915 as 2015.
    EcgDateTime.Year = static_cast<uint8_t>(YearModulo100(y));
    EcgDateTime.Month = static_cast<uint8_t>(mo);
    EcgDateTime.Day = static_cast<uint8_t>(d);
    EcgDateTime.Hour = static_cast<uint8_t>(h);
    EcgDateTime.Minute = static_cast<uint8_t>(mi);
    EcgDateTime.Second = static_cast<uint8_t>(s);
}

void TPacientInfo::SetBirthYear(int16_t year) {
    if (year >= 0 && year <= 99) {
        PatientRecord.Set16(Ishod::kBirthYearYY, year);
        // Drops an earlier full year. Otherwise a kept 1922 would still match a newly given 22 and
        // override the pivot.
        BirthYear = 0;
    } else if (IsFourDigitYear(year)) {
        PatientRecord.Set16(Ishod::kBirthYearYY, static_cast<int16_t>(year % 100));
        BirthYear = static_cast<uint16_t>(year);
    }
}

void TPacientInfo::SetBirthDate(TDateTime date) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    PatientRecord.Set16(Ishod::kBirthYearYY, static_cast<int16_t>(YearModulo100(y)));
    // 0 means no full year is known, which sends `GetBirthYear` to the pivot.
    BirthYear = IsFourDigitYear(y) ? static_cast<uint16_t>(y) : uint16_t{0};
}

void TPacientInfo::ClearSexAndBirthDate() {
    // Clears the length byte and the letter, where `ClearText` would leave the old letter behind
    // the zero length.
    std::memset(AnalysisPatientRecord.Data() + Ishod::kSexLetter, 0, Ishod::kSexLetterCapacity + 1);
    PatientRecord.Set16(Ishod::kBirthYearYY, 0);
    BirthDay = 0;
    BirthMonth = 0;
    BirthYear = 0;
}

// An empty or unknown letter counts as male.
TSex TPacientInfo::IsFemale() const { return GetSexLetter() == "Ж" ? sFemale : sMale; }

std::string TPacientInfo::GetSexLetter() const {
    return PatientRecord.GetText(Ishod::kSexLetter, Ishod::kSexLetterCapacity);
}

void TPacientInfo::SetSex(TSex sex) { SetUpperText(Ishod::kSexLetter, Ishod::kSexLetterCapacity, sex == sMale ? "М" : "Ж"); }

int16_t TPacientInfo::GetConstitution() const {
    const int16_t v = PatientRecord.Get16(Ishod::kConstitution);
    return v >= 0 && v <= 2 ? v : 0;
}

// `SetDayCount` has no upper limit, so the bound applies on reading: 90 is returned as 90, while a
// stored 91 reads as 0.
int16_t TPacientInfo::GetDayCount() const {
    const int16_t v = PatientRecord.Get16(Ishod::kDayCount);
    return v <= 90 ? v : 0;
}

// The upper-casing works on the UTF-8 text, before `SetText` converts it to Windows-1251 and cuts
// it to the capacity.
void TPacientInfo::SetUpperText(std::size_t off, std::size_t capacity, const std::string& text) {
    PatientRecord.SetText(off, capacity, Utf8ToUpper(text));
}

std::string TPacientInfo::GetCommentText() const {
    return PatientRecord.GetText(Ishod::kCommentText, Ishod::kCommentTextCapacity);
}
void TPacientInfo::SetCommentText(const std::string& text) {
    SetUpperText(Ishod::kCommentText, Ishod::kCommentTextCapacity, text);
}
std::string TPacientInfo::GetText1() const { return PatientRecord.GetText(Ishod::kText1, Ishod::kText1Capacity); }
std::string TPacientInfo::GetText2() const { return PatientRecord.GetText(Ishod::kText2, Ishod::kText2Capacity); }
std::string TPacientInfo::GetText4() const { return PatientRecord.GetText(Ishod::kText4, Ishod::kText4Capacity); }
std::string TPacientInfo::GetText5() const { return PatientRecord.GetText(Ishod::kText5, Ishod::kText5Capacity); }
std::string TPacientInfo::GetText6() const { return PatientRecord.GetText(Ishod::kText6, Ishod::kText6Capacity); }
void TPacientInfo::SetText1(const std::string& t) { SetUpperText(Ishod::kText1, Ishod::kText1Capacity, t); }
void TPacientInfo::SetText2(const std::string& t) { SetUpperText(Ishod::kText2, Ishod::kText2Capacity, t); }
void TPacientInfo::SetText4(const std::string& t) { SetUpperText(Ishod::kText4, Ishod::kText4Capacity, t); }
void TPacientInfo::SetText5(const std::string& t) { SetUpperText(Ishod::kText5, Ishod::kText5Capacity, t); }
void TPacientInfo::SetText6(const std::string& t) { SetUpperText(Ishod::kText6, Ishod::kText6Capacity, t); }

}  // namespace ecg
