// Patient container: a fresh instance, the patient record layout, the
// two-digit-year rules and the accessors.
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

#include "records/patient_info.h"

using namespace ecg;

namespace {

// Pins the machine's current date for the two-digit-year pivot.
class PivotYear : public ::testing::Test {
protected:
    // The clock it installs answers 7 June of the given year on each call. The year is captured by
    // value, because the lambda is called after SetYear has returned.
    void SetYear(int year) {
        SetNowForTesting([year] { return EncodeDate(year, 6, 7); });
    }
    // Runs even when an assertion in the test body has failed, so a pinned year does not leak into
    // the tests that follow.
    void TearDown() override { SetNowForTesting(nullptr); }
};

}  // namespace

// The container is const, so these values come from construction and reading alone, with no setter
// involved.
TEST(PatientInfo, FreshInstance) {
    const TPacientInfo p;
    EXPECT_EQ(p.EcgId, 0);
    EXPECT_EQ(p.GetEcgYear(), 2000);
    EXPECT_EQ(p.GetEcgDateTime(), EncodeDate(2000, 1, 1));
    EXPECT_EQ(p.IsFemale(), sMale);
    EXPECT_EQ(p.GetConstitution(), 0);
    EXPECT_EQ(p.LeadsPerGroup, 12);
    EXPECT_EQ(p.LeadGroupCount, 0);
    EXPECT_EQ(p.ImportedSampleCount, 0);
    EXPECT_EQ(p.FileStore->EcgFlag1, 1);
    EXPECT_EQ(p.FileStore->PatientFileMark, 0);
    EXPECT_EQ(p.GetCommentText(), "");
    EXPECT_EQ(p.GetBirthDate(), EncodeDate(2000, 1, 1));  // birth day 0
    // Leads and samples count from 1, not 0. A step of 997 probes 71 samples of each lead, from 1
    // to 69791, which samples the whole range without reading all 70000 values of twelve leads in
    // four blocks.
    for (const LeadSamples* s : {p.RawSignal.get(), p.PreparedSignal.get(), p.PreparedSignalCopy.get(),
                                 &p.FileStore->StoredSignal})
        for (int lead = 1; lead <= 12; ++lead)
            for (int i = 1; i <= 70000; i += 997) ASSERT_EQ((*s)[lead][i], 0);
    // One lead past 12 and one sample past 70000 must throw rather than read neighbouring memory.
    EXPECT_THROW((*p.RawSignal)[13][1], RangeError);
    EXPECT_THROW((*p.RawSignal)[1][70001], RangeError);
}

// The patient record is 616 bytes with every field at its offset.
TEST(PatientInfo, IshodLayout) {
    // The last field starts at offset 614 and is two bytes wide, which gives 616. Padding added by
    // the compiler would break this at compile time.
    static_assert(sizeof(Ishod) == 616);
    TPacientInfo p;
    p.SetDayCount(11);
    p.SetBirthYear(1965);
    p.SetSystolic(120);
    p.SetDiastolic(80);
    p.SetDiagnosisCode1(21);
    p.SetDiagnosisCode2(7);
    p.SetExtraCode1(1);
    p.SetLongEcgLead(2);
    p.SetTestEcgKind(3);
    p.SetConstitution(2);
    p.SetExtraCode2(4);
    p.SetExtraCode3(1);
    p.SetExtraCode4(5);
    p.SetText1("a");
    // The sex is kept as a one-character text: a length byte of 1 at offset 95, then 0xC6, which
    // is "Ж" in Windows-1251.
    p.SetSex(sFemale);
    p.SetText2("b");
    p.SetText4("c");
    p.SetText5("d");
    p.SetText6("e");
    p.SetCommentText("1,2");
    const uint8_t* b = p.PatientRecord.Data();
    // Joins two bytes with the low one first. Offsets such as 93 are odd, so reading them through
    // an int16_t pointer would be a misaligned access. The cast brings back the sign of negative
    // values.
    const auto i16 = [&](std::size_t off) { return static_cast<int16_t>(b[off] | (b[off + 1] << 8)); };
    EXPECT_EQ(i16(0), 11);
    EXPECT_EQ(i16(93), 65);
    EXPECT_EQ(i16(97), 120);
    EXPECT_EQ(i16(99), 80);
    EXPECT_EQ(i16(396), 21);
    EXPECT_EQ(i16(398), 7);
    EXPECT_EQ(i16(602), 1);
    EXPECT_EQ(i16(604), 2);
    EXPECT_EQ(i16(606), 3);
    EXPECT_EQ(i16(608), 2);
    EXPECT_EQ(i16(610), 4);
    EXPECT_EQ(i16(612), 1);
    EXPECT_EQ(i16(614), 5);
    // Each text begins with its length byte, followed by the characters in upper case, so "a" at
    // offset 2 is stored as 1, 'A'.
    struct Text {
        std::size_t off;
        std::vector<uint8_t> bytes;
    } texts[] = {{2, {1, 'A'}},   {95, {1, 0xC6}},  {101, {1, 'B'}}, {193, {1, 'C'}},
                 {294, {1, 'D'}}, {345, {1, 'E'}}, {400, {3, '1', ',', '2'}}};
    for (const Text& t : texts)
        for (std::size_t k = 0; k < t.bytes.size(); ++k) EXPECT_EQ(b[t.off + k], t.bytes[k]) << t.off;
    EXPECT_EQ(p.PatientRecord.DiagnosisCode1(), 21);
    // Text3 and Text7 keep their bytes when the record is cleared.
    p.PatientRecord.SetText(Ishod::kText3, Ishod::kText3Capacity, "K");
    // These two texts are written through the record itself, so that clearing has something to
    // leave behind.
    p.PatientRecord.SetText(Ishod::kText7, Ishod::kText7Capacity, "L");
    p.ClearPatientRecord();
    for (const std::size_t off : {0u, 93u, 97u, 99u, 396u, 398u, 602u, 604u, 606u, 608u, 610u, 612u, 614u})
        EXPECT_EQ(i16(off), 0) << off;
    for (const std::size_t off : {2u, 95u, 101u, 193u, 294u, 345u, 400u}) EXPECT_EQ(b[off], 0) << off;
    // Offset 142 lies between the texts at 101 and 193. Offset 501 follows the comment text, which
    // takes a length byte and 100 characters from 400. Both length bytes still read 1 after the
    // clear.
    EXPECT_EQ(b[142], 1);
    EXPECT_EQ(b[501], 1);
}

// Years 0 to 99 are stored as given and years 1000 to 9999 are reduced to their last two digits,
// so 1965 becomes 65 and 1000 becomes 0. Other values are ignored without an error.
TEST(PatientInfo, BirthYearSetter) {
    TPacientInfo p;
    struct Case {
        int16_t year;
        int16_t stored;
    } cases[] = {{1965, 65}, {65, 65}, {0, 0}, {99, 99}, {1000, 0}, {9999, 99},
                 {100, 99}, {999, 99}, {10000, 99}, {-1, 99}};  // the last four change nothing
    // One container serves all cases, so the order of the table matters: 9999 leaves 99 behind,
    // and the refused years after it must still find 99.
    for (const Case& c : cases) {
        p.SetBirthYear(c.year);
        EXPECT_EQ(p.GetBirthYearYY(), c.stored) << c.year;
    }
    p.SetBirthDate(EncodeDate(1951, 1, 2));
    EXPECT_EQ(p.GetBirthYearYY(), 51);
}

// A two-digit year is read as 20xx unless that lies after a reference year, and then as 19xx. For
// the ECG the reference is the current year: 24 reads as 2024 in 2024 and in 2030, but as 1924 in
// 2023.
TEST_F(PivotYear, TwoDigitYears) {
    TPacientInfo p;
    p.EcgDateTime.Year = 24;
    SetYear(2024);
    EXPECT_EQ(p.GetEcgYear(), 2024);
    SetYear(2023);
    EXPECT_EQ(p.GetEcgYear(), 1924);
    SetYear(2030);
    EXPECT_EQ(p.GetEcgYear(), 2024);

    // For a birth the reference is the ECG's own year, itself resolved through the pinned clock.
    // The year must be set back to 2024 here so that the stored 24 means 2024 again.
    SetYear(2024);
    p.SetBirthYear(30);  // 2030 would be after the ECG: 1930
    EXPECT_EQ(p.GetBirthYear(), 1930);
    p.SetBirthYear(10);
    EXPECT_EQ(p.GetBirthYear(), 2010);
    p.EcgDateTime.Year = 5;  // an ECG of 2005: a birth in 2010 reads as 1910
    EXPECT_EQ(p.GetBirthYear(), 1910);

    // Written straight into the record because the setter refuses negative years. The getter then
    // has to reject the stored value itself.
    p.PatientRecord.Set16(Ishod::kBirthYearYY, -3);
    EXPECT_THROW(p.GetBirthYear(), RangeError);
}

TEST_F(PivotYear, DatesAndTimes) {
    SetYear(2024);
    TPacientInfo p;
    // The fields go down to whole seconds, so the 250 milliseconds are lost and the date read back
    // ends at 9:05:03.
    p.SetEcgDateTime(EncodeDate(2024, 6, 7) + EncodeTime(9, 5, 3, 250));
    EXPECT_EQ(p.EcgDateTime, (EcgDateTimeFields{24, 6, 7, 9, 5, 3}));
    EXPECT_EQ(p.GetEcgDateTime(), EncodeDate(2024, 6, 7) + EncodeTime(9, 5, 3, 0));
    // Dates before 1899 keep their time of day.
    p.SetEcgDateTime(ComposeDateTime(EncodeDate(23, 12, 31), EncodeTime(23, 59, 58, 0)));
    EXPECT_EQ(p.EcgDateTime, (EcgDateTimeFields{23, 12, 31, 23, 59, 58}));

    // An impossible date, here 31 February, and an impossible time, hour 24 below, do not throw:
    // the getter falls back to 1 January 2000.
    p.EcgDateTime = {24, 2, 31, 0, 0, 0};
    EXPECT_EQ(p.GetEcgDateTime(), EncodeDate(2000, 1, 1));
    p.EcgDateTime = {24, 2, 3, 24, 0, 0};
    EXPECT_EQ(p.GetEcgDateTime(), EncodeDate(2000, 1, 1));

    // With the ECG in 2024, a birth year of 50 would be 2050 and so reads as 1950.
    p.EcgDateTime = {24, 1, 1, 0, 0, 0};
    p.SetBirthYear(50);
    p.BirthMonth = 2;
    p.BirthDay = 1;
    EXPECT_EQ(p.GetBirthDate(), EncodeDate(1950, 2, 1));
    p.BirthDay = 30;
    EXPECT_EQ(p.GetBirthDate(), EncodeDate(2000, 1, 1));

    p.ResetEcgDateTime();
    EXPECT_EQ(p.EcgDateTime, EcgDateTimeFields{});
}

TEST(PatientInfo, CheckedSetters) {
    TPacientInfo p;
    struct Case {
        // Pointers to members let one loop drive every setter and getter pair in the table.
        void (TPacientInfo::*set)(int16_t);
        int16_t (TPacientInfo::*get)() const;
        int16_t accepted, refused;
    } cases[] = {
        {&TPacientInfo::SetSystolic, &TPacientInfo::GetSystolic, 0, -1},
        {&TPacientInfo::SetDiastolic, &TPacientInfo::GetDiastolic, 90, -5},
        {&TPacientInfo::SetDiagnosisCode1, &TPacientInfo::GetDiagnosisCode1, 21, -21},
        {&TPacientInfo::SetDiagnosisCode2, &TPacientInfo::GetDiagnosisCode2, 3, -1},
        {&TPacientInfo::SetConstitution, &TPacientInfo::GetConstitution, 2, 3},
        {&TPacientInfo::SetExtraCode3, &TPacientInfo::GetExtraCode3, 2, 3},
        {&TPacientInfo::SetTestEcgKindChecked, &TPacientInfo::GetTestEcgKind, 6, 7},
        {&TPacientInfo::SetDayCount, &TPacientInfo::GetDayCount, 90, -1},
    };
    // The refused value is set after the accepted one, so the getter shows that a refusal keeps
    // the previous value instead of storing zero or throwing.
    for (const Case& c : cases) {
        (p.*c.set)(c.accepted);
        (p.*c.set)(c.refused);
        EXPECT_EQ((p.*c.get)(), c.accepted) << c.accepted;
    }
    // Stored values outside the getters' ranges.
    p.PatientRecord.Set16(Ishod::kConstitution, 3);
    EXPECT_EQ(p.GetConstitution(), 0);
    p.PatientRecord.Set16(Ishod::kConstitution, -1);
    EXPECT_EQ(p.GetConstitution(), 0);
    // The day count getter limits only the upper side: 91 reads as 0, while -5 comes back
    // unchanged even though the setter refuses negative values.
    p.PatientRecord.Set16(Ishod::kDayCount, 91);
    EXPECT_EQ(p.GetDayCount(), 0);
    p.PatientRecord.Set16(Ishod::kDayCount, -5);
    EXPECT_EQ(p.GetDayCount(), -5);
    // The unchecked setter stores 100, although SetTestEcgKindChecked already refuses 7.
    p.SetTestEcgKind(100);
    EXPECT_EQ(p.GetTestEcgKind(), 100);
}

TEST(PatientInfo, TextFields) {
    TPacientInfo p;
    p.SetSex(sMale);
    EXPECT_EQ(p.GetSexLetter(), "М");
    EXPECT_EQ(p.IsFemale(), sMale);
    p.SetSex(sFemale);
    EXPECT_EQ(p.IsFemale(), sFemale);
    // Setters store the upper-case text, Cyrillic included, cut to the capacity.
    p.SetText2("иванов ivan ё");
    EXPECT_EQ(p.GetText2(), "ИВАНОВ IVAN Ё");
    p.SetCommentText(std::string(150, 'x'));
    EXPECT_EQ(p.GetCommentText(), std::string(100, 'X'));
    p.SetText1("αβ ok");  // no Windows-1251 form: "?"
    EXPECT_EQ(p.GetText1(), "?? OK");
    // A length byte above the capacity is a range error.
    p.PatientRecord.Data()[Ishod::kText5] = 51;
    // The capacity is 50 characters, so a length of 51 would take the read into the next field.
    EXPECT_THROW(p.GetText5(), RangeError);
    // Byte 0x98 reads as U+2015.
    uint8_t* rec = p.PatientRecord.Data();
    // Written as raw bytes to get past the setter's conversion. The 'a' comes back in lower case,
    // since reading does not change case.
    rec[Ishod::kText6] = 2, rec[Ishod::kText6 + 1] = 0x98, rec[Ishod::kText6 + 2] = 'a';
    EXPECT_EQ(p.PatientRecord.GetText(Ishod::kText6, 50), "\u2015a");
    // An empty text writes only the length byte.
    p.PatientRecord.SetText(Ishod::kText6, 50, "");
    EXPECT_EQ(rec[Ishod::kText6], 0);
    // The old 0x98 is still there: characters behind the stated length are left over and carry no
    // meaning.
    EXPECT_EQ(rec[Ishod::kText6 + 1], 0x98);
}

TEST(PatientInfo, ClearingAndPreparedSignals) {
    TPacientInfo p;
    // Allocated on the heap because twelve leads of 70000 samples are large for a stack frame.
    auto signal = std::make_unique<LeadSamples>();
    (*signal)[3][70000] = 17;
    p.StorePreparedSignals(*signal);
    EXPECT_EQ((*p.PreparedSignal)[3][70000], 17);
    EXPECT_EQ((*p.PreparedSignalCopy)[3][70000], 17);
    p.EcgId = 5;
    p.SetEcgId(6);
    (*p.RawSignal)[1][1] = 9;
    // The analysis record is separate from PatientRecord, and the clear below must leave it alone.
    p.AnalysisPatientRecord.SetDiagnosisCode1(21);
    p.SetCommentText("12");
    p.ClearPacientInfo();
    EXPECT_EQ(p.EcgId, 0);
    EXPECT_EQ((*p.PreparedSignal)[3][70000], 0);
    EXPECT_EQ(p.GetCommentText(), "");
    EXPECT_EQ((*p.RawSignal)[1][1], 9);  // not touched
    EXPECT_EQ(p.AnalysisPatientRecord.DiagnosisCode1(), 21);
}

// Checked at compile time: a container can be moved without throwing but not copied, so handing on
// a named one by value takes std::move.
static_assert(std::is_nothrow_move_constructible_v<TPacientInfo>);
static_assert(!std::is_copy_constructible_v<TPacientInfo>);

// The sample arrays and the file store are made when first used, zero-filled
// as a container's own would be; clearing leaves a block not yet made
// unmade, and storing the prepared signal makes both copies as copies.
TEST(PatientInfo, BlocksAreMadeOnFirstUse) {
    TPacientInfo p;
    // Made() only asks whether the block exists. It has to come before any dereference, since a
    // dereference creates the block.
    EXPECT_FALSE(p.RawSignal.Made());
    EXPECT_FALSE(p.PreparedSignal.Made());
    EXPECT_FALSE(p.PreparedSignalCopy.Made());
    EXPECT_FALSE(p.FileStore.Made());
    p.ClearPacientInfo();
    EXPECT_FALSE(p.PreparedSignal.Made());
    EXPECT_FALSE(p.FileStore.Made());
    EXPECT_EQ(p.FileStore->EcgFlag1, 1);
    EXPECT_TRUE(p.FileStore.Made());
    // Even a plain read makes the block.
    EXPECT_EQ((*p.RawSignal)[12][70000], 0);
    EXPECT_TRUE(p.RawSignal.Made());

    auto signal = std::make_unique<LeadSamples>();
    (*signal)[2][5] = -4;
    p.StorePreparedSignals(*signal);
    EXPECT_EQ((*p.PreparedSignal)[2][5], -4);
    EXPECT_EQ((*p.PreparedSignalCopy)[2][5], -4);
    (*signal)[2][5] = 8;
    p.StorePreparedSignals(*signal);  // over blocks already made
    EXPECT_EQ((*p.PreparedSignalCopy)[2][5], 8);
    p.ClearPacientInfo();
    EXPECT_EQ((*p.PreparedSignal)[2][5], 0);
    EXPECT_EQ((*p.PreparedSignalCopy)[2][5], 8);  // only the prepared signal is cleared
}
