// Cross-check with an independent EDF implementation: files written by
// libedf read back through the import with the same samples, and the test
// builder's files read back through libedf.
#include <edflib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/edf_builder.h"
#include "support/edf_import_fixture.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// The process id in the name keeps test processes running at once out of each other's files.
// Within one process the same name comes back on every pass of a loop, so each pass removes its
// file.
std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".edf");
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The stream closes when the function returns, so the bytes are on file before libedf opens the
// path.
void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Here rate is in samples per second and records counts data records, so a lead holds rate *
// record_seconds * records samples.
struct Layout {
    int leads;
    int rate;
    int record_seconds;
    int records;
};

// An EDF+ file written by libedf (its annotation signal last); returns the
// samples written per lead.
std::vector<std::vector<int16_t>> WriteWithLibedf(const std::filesystem::path& path, const Layout& l) {
    const int h = edfopen_file_writeonly(path.c_str(), EDFLIB_FILETYPE_EDFPLUS, l.leads);
    EXPECT_GE(h, 0);
    // libedf takes the duration in units of 10 microseconds: a 2 s record is 200000.
    EXPECT_EQ(edf_set_datarecord_duration(h, l.record_seconds * 100000), 0);
    const int per_record = l.rate * l.record_seconds;
    std::vector<std::vector<int16_t>> leads;
    for (int s = 0; s < l.leads; ++s) {
        // Despite its name, this call takes samples per data record, hence per_record: 1000 per
        // second in 2 s records is 2000.
        EXPECT_EQ(edf_set_samplefrequency(h, s, per_record), 0);
        // 12 mV over 12000 digital units makes one unit 1 uV, or 10 units per 10 uV, the divisor
        // the read-back test passes to ExpectedSample.
        EXPECT_EQ(edf_set_physical_maximum(h, s, 12.0), 0);
        EXPECT_EQ(edf_set_physical_minimum(h, s, -12.0), 0);
        EXPECT_EQ(edf_set_digital_maximum(h, s, 12000), 0);
        EXPECT_EQ(edf_set_digital_minimum(h, s, -12000), 0);
        EXPECT_EQ(edf_set_label(h, s, LeadLabel(s + 1).c_str()), 0);
        EXPECT_EQ(edf_set_physical_dimension(h, s, "mV"), 0);
        leads.push_back(SyntheticLead(s + 1, per_record * l.records, l.rate));
    }
    // Header fields have to be set before the first samples are written.
    EXPECT_EQ(edf_set_startdatetime(h, 2024, 8, 2, 10, 30, 5), 0);
    EXPECT_EQ(edf_set_patientcode(h, "X"), 0);
    // 0 is female in libedf; the import is expected to turn it into the Russian sex letter.
    EXPECT_EQ(edf_set_gender(h, 0), 0);
    EXPECT_EQ(edf_set_birthdate(h, 1951, 1, 2), 0);
    EXPECT_EQ(edf_set_patientname(h, "Test"), 0);
    // Each write call stores one signal's share of one record, and libedf tells the signal by the
    // order of the calls, so records must be the outer loop and signals the inner. With 2000
    // samples a record, record 1 starts at sample 2000.
    for (int k = 0; k < l.records; ++k)
        for (int s = 0; s < l.leads; ++s)
            EXPECT_EQ(edfwrite_digital_short_samples(h, leads[static_cast<std::size_t>(s)].data() + k * per_record), 0);
    // Closing completes the header with the number of records, so the file must not be read before
    // this.
    EXPECT_EQ(edfclose_file(h), 0);
    return leads;
}

}  // namespace

TEST(EdfLibedf, FilesWrittenByLibedfReadBack) {
    // The second layout has 2 s records, so samples per record (2000) differ from the rate (1000)
    // and a mix-up of the two shows.
    const Layout layouts[] = {{12, 500, 1, 6}, {3, 1000, 2, 3}, {6, 250, 1, 4}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.leads);
        const auto path = TempFile("libedf_written");
        const auto leads = WriteWithLibedf(path, l);
        const std::vector<uint8_t> bytes = ReadFile(path);
        // The bytes are already in memory, so a failed assertion below leaves no file behind.
        std::filesystem::remove(path);
        const ImportResult r = ImportBytes(bytes);
        const TPacientInfo& p = *r.patient;
        const int n = l.rate * l.record_seconds * l.records;
        EXPECT_EQ(p.SignalSampleRate, l.rate);
        EXPECT_EQ(p.SignalSeconds, l.record_seconds * l.records);
        EXPECT_EQ(p.ImportedSampleCount, n);
        EXPECT_EQ(p.ChannelCount, l.leads);
        EXPECT_EQ(p.LeadGroupCount, 1);  // "Startdate 02-AUG-2024 ..." names no groups
        EXPECT_EQ(p.EcgDateTime, (EcgDateTimeFields{24, 8, 2, 10, 30, 5}));
        for (int lead = 1; lead <= l.leads; ++lead) {
            EXPECT_EQ(p.ChannelLeadCodes[lead], lead);
            const auto& s = leads[static_cast<std::size_t>(lead - 1)];
            // RawSignal counts samples from 1 and the written vector from 0, hence i - 1; the last
            // position, n, is not compared.
            for (int i = 1; i < n; ++i)
                ASSERT_EQ((*p.RawSignal)[lead][i], ExpectedSample(s[static_cast<std::size_t>(i - 1)], s[0], 10))
                    << "lead " << lead << " sample " << i;
        }
        // "X F 02-JAN-1951 Test"
        EXPECT_EQ(p.AnalysisPatientRecord.GetText(Ishod::kSexLetter, 1), "Ж");
        EXPECT_EQ(r.birth_date, EncodeDate(1951, 1, 2));
    }
}

// The builder's EDF and EDF+ files (annotation signal first) as libedf reads
// them.
TEST(EdfLibedf, BuilderFilesReadByLibedf) {
    for (const bool plus : {false, true}) {
        SCOPED_TRACE(plus);
        EdfFile f = TwelveLeadEdf(500, 6);
        f.signals.resize(4);
        // Index in f.signals of the first ECG signal: 1 once the annotation signal stands in
        // front.
        std::size_t first = 0;
        if (plus) {
            // libedf checks the subfields of these two fields in an EDF+ file, so plain text would
            // not do.
            f.patient = "X M 02-JAN-1951 Name";
            f.recording = "Startdate 01-FEB-2000 X X X";
            InsertAnnotationSignal(f, 0, 30);
            first = 1;
        }
        const auto path = TempFile("builder_written");
        WriteFile(path, BuildEdf(f));
        edf_hdr_struct hdr{};
        // When opening fails, libedf leaves its error code in filetype, which is why that is
        // printed.
        ASSERT_EQ(edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_READ_ALL_ANNOTATIONS), 0) << hdr.filetype;
        EXPECT_EQ(hdr.filetype, plus ? EDFLIB_FILETYPE_EDFPLUS : EDFLIB_FILETYPE_EDF);
        EXPECT_EQ(hdr.edfsignals, 4);  // annotation signals are not counted
        EXPECT_EQ(hdr.datarecords_in_file, 6);
        EXPECT_EQ(hdr.startdate_year, 2000);
        EXPECT_EQ(hdr.starttime_hour, 10);
        for (int s = 0; s < 4; ++s) {
            std::vector<int> buf(500 * 6);
            ASSERT_EQ(edfread_digital_samples(hdr.handle, s, static_cast<int>(buf.size()), buf.data()),
                      static_cast<int>(buf.size()));
            // libedf numbers the ECG signals without the annotation signal, so its signal 0 is
            // f.signals[1] in the EDF+ pass.
            const auto& written = f.signals[first + static_cast<std::size_t>(s)].samples;
            for (std::size_t i = 0; i < buf.size(); ++i) ASSERT_EQ(buf[i], written[i]) << "signal " << s << " " << i;
            EXPECT_EQ(hdr.signalparam[s].phys_max, 12.0);
            EXPECT_EQ(hdr.signalparam[s].dig_min, -12000);
        }
        edfclose_file(hdr.handle);
        std::filesystem::remove(path);
    }
}

