// EDF payload import: what reaches the patient container.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "base/log.h"
#include "base/process_context.h"
#include "support/edf_builder.h"
#include "support/edf_import_fixture.h"

using namespace ecg;
using namespace ecg::test;

namespace {

std::string SexLetter(const TPacientInfo& p) {
    return p.AnalysisPatientRecord.GetText(Ishod::kSexLetter, Ishod::kSexLetterCapacity);
}


}  // namespace

TEST(EdfImport, TwelveLeadsAt500PerSecond) {
    EdfFile f = TwelveLeadEdf(500, 10);
    // Differences from the first sample of 25 and 35 digital units, 2.5 and
    // 3.5 after the divisor of 10: ties go to the even neighbour.
    f.signals[0].samples[0] = 100;
    f.signals[0].samples[1] = 125;
    f.signals[0].samples[2] = 135;
    const ImportResult r = ImportBytes(BuildEdf(f));
    const TPacientInfo& p = *r.patient;

    EXPECT_EQ(p.SignalSampleRate, 500);
    EXPECT_EQ(p.ImportedSampleCount, 5000);
    EXPECT_EQ(p.SignalSeconds, 10);
    EXPECT_EQ(p.ChannelCount, 12);
    EXPECT_EQ(p.LeadsPerGroup, 12);
    EXPECT_EQ(p.LeadGroupCount, 1);
    EXPECT_EQ((*p.RawSignal)[1][1], 0);
    EXPECT_EQ((*p.RawSignal)[1][2], 2);
    EXPECT_EQ((*p.RawSignal)[1][3], 4);
    for (int lead = 1; lead <= 12; ++lead) {
        EXPECT_EQ(p.ChannelLeadCodes[lead], lead);
        const auto& s = f.signals[static_cast<std::size_t>(lead - 1)].samples;
        for (int i = 1; i < 5000; ++i)
            ASSERT_EQ((*p.RawSignal)[lead][i], ExpectedSample(s[i - 1], s[0], 10)) << "lead " << lead << " i " << i;
        // The last sample of every lead repeats the one before it.
        EXPECT_EQ((*p.RawSignal)[lead][5000], (*p.RawSignal)[lead][4999]);
        EXPECT_EQ((*p.RawSignal)[lead][5001], 0);
    }
    EXPECT_EQ(p.EcgDateTime, (EcgDateTimeFields{0, 2, 1, 10, 30, 0}));
}

// Rates 250, 500 and 1000 keep their samples; other rates of 250 and more
// are brought to 250 per second over the same duration; slower ones fail.
TEST(EdfImport, SampleRates) {
    struct Case {
        int rate;
        int expected_rate;
        int expected_samples;
    } cases[] = {{250, 250, 2500}, {500, 500, 5000}, {1000, 1000, 10000}, {2000, 250, 2500},
                 {750, 250, 2500}, {360, 250, 2500}, {300, 250, 2500},    {251, 250, 2500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EdfFile f = TwelveLeadEdf(c.rate, 10);
        f.signals.resize(3);
        const ImportResult r = ImportBytes(BuildEdf(f));
        EXPECT_EQ(r.patient->SignalSampleRate, c.expected_rate);
        EXPECT_EQ(r.patient->ImportedSampleCount, std::min(c.expected_samples, 30000));
        EXPECT_EQ(r.patient->SignalSeconds, 10);
    }
    EdfFile slow = TwelveLeadEdf(200, 10);
    EXPECT_EQ(ImportFailure(BuildEdf(slow)), "ERROR edfimporthelper EDF sample rate of 200 per second is below 250");
}

// Non-250 rates: each output sample is the overlap-weighted mean of the input
// over its 4 ms, computed here by integrating the step-wise input.
TEST(EdfImport, ResampledValuesAreIntervalMeans) {
    for (const int rate : {2000, 750, 360, 300}) {
        SCOPED_TRACE(rate);
        EdfFile f;
        f.record_count = 4;
        EdfSignal s;
        s.label = LeadLabel(1);
        s.samples_per_record = rate;
        s.samples = SyntheticLead(1, rate * 4, rate);
        f.signals.push_back(s);
        const ImportResult r = ImportBytes(BuildEdf(f));
        ASSERT_EQ(r.patient->ImportedSampleCount, 1000);
        // The reader repeats the last sample before the import sees it.
        std::vector<int16_t> in = s.samples;
        in.back() = in[in.size() - 2];
        for (int q = 0; q < 1000; ++q) {
            const double t0 = q / 250.0, t1 = (q + 1) / 250.0;
            double integral = 0;
            for (int j = static_cast<int>(std::floor(t0 * rate)); j < static_cast<int>(std::ceil(t1 * rate)); ++j) {
                const double a = std::max(t0, static_cast<double>(j) / rate);
                const double b = std::min(t1, static_cast<double>(j + 1) / rate);
                if (b > a) integral += (b - a) * in[static_cast<std::size_t>(j)];
            }
            const double mean = integral * 250.0 / 10.0;  // divisor 10
            ASSERT_NEAR((*r.patient->RawSignal)[1][q + 1], mean, 0.5 + 1e-6) << "q " << q;
        }
        // A plain 8-sample mean for 2000 per second, exactly as rounded.
        if (rate == 2000) {
            int sum = 0;
            for (int j = 8; j < 16; ++j) sum += in[static_cast<std::size_t>(j)];
            EXPECT_EQ((*r.patient->RawSignal)[1][2], static_cast<int>(std::nearbyint(sum / 80.0)));
        }
    }
}

TEST(EdfImport, KeepsAtMost30000SamplesPerLead) {
    for (const int rate : {250, 1000}) {
        EdfFile f = TwelveLeadEdf(rate, 120);
        f.signals.resize(2);
        std::vector<uint8_t> bytes = BuildEdf(f);
        ImportResult r;
        (*r.patient->RawSignal)[1][30001] = 77;  // beyond the limit: left as it was
        TMemoryStream stream(bytes);
        ImportEDFData(stream, *r.patient, r.birth_date);
        EXPECT_EQ(r.patient->ImportedSampleCount, 30000);
        EXPECT_EQ(r.patient->SignalSeconds, 120);
        EXPECT_EQ((*r.patient->RawSignal)[1][30001], 77);
        const auto& s = f.signals[0].samples;
        EXPECT_EQ((*r.patient->RawSignal)[1][30000], ExpectedSample(s[29999], s[0], 10));
    }
}

// Sex and birth date from the forms of the patient field.  The file is
// recorded on 1 February 2000 unless the case says otherwise.  A year of
// four digits is kept whole beside the record's two digits.
TEST(EdfImport, PatientField) {
    constexpr int kNone = 0;  // no birth date taken
    struct Case {
        const char* field;
        const char* sex;  // "" for none taken
        int year;
        int month = 0;
        int day = 0;
        const char* recorded = "01.02.00";
    } cases[] = {
        {"X M 01.02.1950 Name", "М", 1950, 2, 1},
        {"X F 02-Jan-1951 Name", "Ж", 1951, 1, 2},
        {"X F 02-JAN-1951 Name", "Ж", 1951, 1, 2},   // EDF+ writes the month in capitals
        {"X F 2-JAN-1951 Name", "Ж", 1951, 1, 2},     // one-digit day
        {"X M 01.02.1950", "М", 1950, 2, 1},          // no name
        {"X F 01-FEB-2000 X", "Ж", 2000, 2, 1},       // born on the day of the recording
        // An EDF+ name of several words has "_" between them: still the
        // EDF+ form.
        {"X F 02-JAN-1951 Anna_Petrova", "Ж", 1951, 1, 2},
        {"X F 02.01.1951 Anna_Petrova", "Ж", 1951, 1, 2},
        {"MCH-0234567 F 02-MAY-1951 Haagse_Harry", "Ж", 1951, 5, 2},
        {"MCH-0234567 M 30-dec-1949 Haagse_Harry_Jr extra_field", "М", 1949, 12, 30},
        // "X": not known.
        {"X X X Anna_Petrova", "", kNone},
        {"X M X Ivan_Petrov", "М", kNone},
        {"X X 02-JAN-1951 X", "", 1951, 1, 2},
        // The EDF+ form with a birth date that is no date or lies after the
        // recording: the sex alone.
        {"X M 02-13-1951", "М", kNone},
        {"X M 31.02.1950 Name", "М", kNone},
        {"X F 31-FEB-2012 X", "Ж", kNone},
        {"X F 02-FEB-2000 X", "Ж", kNone},
        {"X F 15-JAN-2030 X", "Ж", kNone},
        {"X F 29-FEB-2000 X", "Ж", 2000, 2, 29, "01.03.00"},  // 2000 is a leap year
        {"X F 29-FEB-1900 X", "Ж", kNone},                   // 1900 is none
        // A year of two digits, its century unknown: the sex alone.
        {"X M 02-JAN-51 Name", "М", kNone},
        {"X F 02.01.51 Name", "Ж", kNone},
        // A year a hundred years back is kept whole, up to 125 years before
        // the recording.
        {"X M 15-JUN-1922 X", "М", 1922, 6, 15},
        {"X M 01-JAN-1900 X", "М", 1900, 1, 1},
        {"X M 01-FEB-1875 X", "М", 1875, 2, 1},
        {"X M 31-JAN-1875 X", "М", kNone},
        {"X F 07-JUN-1899 X", "Ж", 1899, 6, 7, "07.06.24"},
        {"X F 06-JUN-1899 X", "Ж", kNone, 0, 0, "07.06.24"},
        // Not the EDF+ form and no "_" between other characters: neither.
        {"", "", kNone},
        {"_", "", kNone},
        {"X", "", kNone},
        {"X M", "", kNone},
        {"Ivanova Maria 2012", "", kNone},
        {"X M 7-Foo-1930", "", kNone},               // not a month name
        {"X M 01.02.99999 Name", "", kNone},          // no four-digit year
        {"x m 01.02.1950 name", "", kNone},           // the sex letter is a capital
        // The "_" way, where the part read as the sex is a letter the export
        // writes ("M", "Ж" as its Windows-1251 byte or in UTF-8) and the
        // part read as the date a date or nothing: part 4 and part 5, or a
        // one-character part and the part after it.
        {"aa_bb_cc_M", "М", 2000, 1, 1},
        {"aa_bb_cc_\xC6_05.06.1977", "Ж", 1977, 6, 5},
        {"aa_\xC6_01.02.1960", "Ж", 1960, 2, 1},         // no part 5: the one-letter part and the one after it
        {"aa_bb_cc_xx_M_01.02.1960", "М", 1960, 2, 1},   // part 5 without a year
        {"aa_\xC6_01.02.1960_M", "Ж", 1960, 2, 1},       // the first one-letter part gives the sex
        {"aa bb_cc_M_05.06.1977", "М", 1977, 6, 5},
        {"aa_bb_cc_\xD0\x96_31.02.1977", "Ж", kNone},    // no date
        {"PETROV P S_ M _15.06.1950_", "М", 1950, 6, 15},  // the letter between blanks
        {"_M_15.06.1920_", "М", 1920, 6, 15},
        // Parts read otherwise are a name: neither sex nor birth date,
        // whatever their number.
        {"Ivanov_Ivan_Ivanovich_1950", "", kNone},
        {"X M 02-JNU-1951 Anna_Maria_Petrova_Jr", "", kNone},
        {"Ivanova_Maria_Petrovna", "", kNone},
        {"aa_bb_cc_F_05.06.1977", "", kNone},     // "F" is no letter of the export
        {"aa_bb_cc_M_xx", "", kNone},             // after the letter neither a date nor nothing
        {"a_bb_cc_M", "", kNone},                 // the first one-letter part is no sex letter
        {"aa_\xC6_45", "", kNone},                // no year: no date
        {"Ivanov_\xD0\x9C_15.06.1950_", "", kNone},  // the Cyrillic "М" is no letter of the export
        {"X F 02-JAN-1951_Anna", "", kNone},          // three blank-separated parts, no sex part
        {"X W 02-JAN-1951 Anna_Petrova", "", kNone},  // no sex letter
        {"X F 02-JNU-1951 Anna_Petrova", "", kNone},  // no month name
        {"Ivanova_Maria", "", kNone},                 // a name: no sex part
        // The system's own export, with a patient and without one.
        {"PETROV P S_M_15.06.1950_", "М", 1950, 6, 15},
        {"IVANOV IVAN_\xC6_15.06.1950_", "Ж", 1950, 6, 15},
        {"IVANOV IVAN_\xD0\x96_15.06.1950_", "Ж", 1950, 6, 15},  // "Ж" in UTF-8
        {" _M_01012001__", "М", 1, 12, 1},
        // Five parts, a one-letter initial before the sex: part 4 and part 5.
        {"Ivanov_I_P_M_15.06.1950", "М", 1950, 6, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EdfFile f = TwelveLeadEdf(250, 1);
        f.signals.resize(1);
        f.patient = c.field;
        f.start_date = c.recorded;
        const ImportResult r = ImportBytes(BuildEdf(f));
        EXPECT_EQ(SexLetter(*r.patient), c.sex);
        EXPECT_EQ(r.patient->GetBirthYearYY(), c.year % 100);
        if (c.year >= 1000) {
            EXPECT_EQ(r.patient->GetBirthYear(), c.year);
        } else {
            EXPECT_EQ(r.patient->BirthYear, 0);
        }
        EXPECT_EQ(r.patient->BirthMonth, c.month);
        EXPECT_EQ(r.patient->BirthDay, c.day);
        EXPECT_EQ(r.birth_date, c.year == kNone ? -1 : EncodeDate(c.year, c.month, c.day));
    }
}

// A field that names no birth date leaves the one the container holds.
TEST(EdfImport, PatientFieldWithoutDateLeavesTheBirthDate) {
    EdfFile f = TwelveLeadEdf(250, 1);
    f.signals.resize(1);
    for (const char* field : {"X M", "X M X Name", "X M 31.02.1950 Name"}) {
        SCOPED_TRACE(field);
        f.patient = field;
        ImportResult r;
        r.patient->SetBirthYear(61);
        TMemoryStream stream(BuildEdf(f));
        ImportEDFData(stream, *r.patient, r.birth_date);
        EXPECT_EQ(r.patient->GetBirthYearYY(), 61);
        EXPECT_EQ(r.birth_date, -1);
    }
}

TEST(EdfImport, StartDateAndTime) {
    struct Case {
        const char *date, *time;
        EcgDateTimeFields expected;
    } cases[] = {
        {"01.02.00", "10.30.00", {0, 2, 1, 10, 30, 0}},
        {"31.12.23", "23.59.59", {23, 12, 31, 23, 59, 59}},
        {"29.02.96", "00.00.01", {96, 2, 29, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        EdfFile f = TwelveLeadEdf(250, 1);
        f.signals.resize(1);
        f.start_date = c.date;
        f.start_time = c.time;
        EXPECT_EQ(ImportBytes(BuildEdf(f)).patient->EcgDateTime, c.expected) << c.date;
    }
    EdfFile f = TwelveLeadEdf(250, 1);
    f.signals.resize(1);
    f.start_date = "30.02.20";
    EXPECT_EQ(ImportFailure(BuildEdf(f)), "ERROR edfimporthelper 20-2-30 is not a valid date specification");
    f.start_date = "01.02.20";
    f.start_time = "24.00.00";
    EXPECT_EQ(ImportFailure(BuildEdf(f)), "ERROR edfimporthelper 24:0:0.0 is not a valid time specification");
    f.start_time = "1O.00.00";
    EXPECT_EQ(ImportFailure(BuildEdf(f)), "ERROR edfimporthelper \"1O\" is an invalid integer");
}

TEST(EdfImport, SampleOutsideSixteenBitsFailsAt250AndIsStoredAs0At500) {
    for (const int rate : {250, 500}) {
        EdfFile f = TwelveLeadEdf(rate, 1);
        f.signals.resize(1);
        f.signals[0].physical_min = "-120";  // divisor 1
        f.signals[0].physical_max = "120";
        f.signals[0].samples.assign(static_cast<std::size_t>(rate), 0);
        f.signals[0].samples[0] = -100;
        f.signals[0].samples[5] = 32767;  // 32867 above the first sample
        ImportResult r;
        (*r.patient->RawSignal)[1][6] = 99;
        (*r.patient->RawSignal)[1][7] = 99;
        TMemoryStream stream(BuildEdf(f));
        if (rate == 250) {
            EXPECT_THROW(ImportEDFData(stream, *r.patient, r.birth_date), EdfImportError);
        } else {
            ImportEDFData(stream, *r.patient, r.birth_date);
            EXPECT_EQ((*r.patient->RawSignal)[1][6], 0);    // not what the position held
            EXPECT_EQ((*r.patient->RawSignal)[1][7], 100);
        }
    }
}

namespace {

// A log of its own in a temporary folder for the test.
class EdfImportLog : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_);
        const auto old = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        ResetLogLocationForTesting();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        std::filesystem::current_path(old);
    }
    void TearDown() override {
        BaseProcess().MainLog.reset();
        ResetLogLocationForTesting();
        std::filesystem::remove_all(dir_);
    }
    const std::vector<std::string>& Lines() const { return BaseProcess().MainLog->lines(); }

private:
    const std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("edf_import_log_" + std::to_string(::getpid()));
};

}  // namespace

// Log lines: the group count on success, the failure line otherwise.
TEST_F(EdfImportLog, LogLines) {
    EdfFile f = TwelveLeadEdf(250, 2);
    f.recording = "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)";
    ImportBytes(BuildEdf(f));
    ASSERT_FALSE(BaseProcess().MainLog->lines().empty());
    const std::string ok = BaseProcess().MainLog->lines().front();
    EXPECT_TRUE(ok.ends_with(" kxECGObj.GroupsCount=2")) << ok;
    f.duration_text = "0.5";
    EXPECT_THROW(ImportBytes(BuildEdf(f)), EdfImportError);
    const std::string failed = BaseProcess().MainLog->lines().front();
    EXPECT_NE(failed.find(" ERROR edfimporthelper EDF data record duration"), std::string::npos) << failed;
}

// A patient field part that is not taken writes one line naming it, and
// never the patient's text; a field that names nothing writes none.
TEST_F(EdfImportLog, PatientFieldPartNotTaken) {
    const std::string kNeither =
        "EDF patient field not in the form \"code sex birthdate name\"; no sex and no birth date taken";
    const std::string kNoDate = "EDF patient field: the birth date is no date; no birth date taken";
    const std::string kAfter = "EDF patient field: the birth date lies after the recording date; no birth date taken";
    const std::string kOldest =
        "EDF patient field: the birth date lies more than 125 years before the recording date; no birth date taken";
    const std::string kTwoDigits =
        "EDF patient field: the birth year has two digits, its century unknown; no birth date taken";
    struct Case {
        const char* field;
        const std::string* line;  // nullptr: none
    } cases[] = {
        {"Ivanova Maria 2012", &kNeither}, {"X M", &kNeither},           {"X F 31-FEB-2012 X", &kNoDate},
        {"aa_M_31.02.1977", &kNoDate},     {"X F 15-JAN-2030 X", &kAfter}, {"", nullptr},
        {"_", nullptr},                    {"X", nullptr},               {"X X X X", nullptr},
        {"X F 15-JAN-1930 X", nullptr},    {"X M 31-JAN-1875 X", &kOldest}, {"X M 02-JAN-51 Name", &kTwoDigits},
        {"Ivanov_Ivan_Ivanovich_1950", &kNeither},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        BaseProcess().MainLog->ClearLines();
        EdfFile f = TwelveLeadEdf(250, 1);
        f.signals.resize(1);
        f.patient = c.field;
        ImportBytes(BuildEdf(f));
        std::vector<std::string> patient_lines;
        for (const std::string& line : Lines())
            if (line.find("patient") != std::string::npos) patient_lines.push_back(line);
        if (!c.line) {
            EXPECT_TRUE(patient_lines.empty()) << patient_lines.front();
            continue;
        }
        ASSERT_EQ(patient_lines.size(), 1u);
        EXPECT_TRUE(patient_lines.front().ends_with(" " + *c.line)) << patient_lines.front();
    }
}
