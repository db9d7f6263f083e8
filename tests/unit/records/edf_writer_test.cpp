// EDF writer of the reader: a recording read and written back out reads
// again with the same header values and samples (the last sample of every
// channel included), in both record layouts, through the reader and through
// libedf.
#include <gtest/gtest.h>
#include <unistd.h>

#include <edflib.h>

#include <filesystem>
#include <fstream>

#include "records/edf_reader.h"
#include "support/edf_builder.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Twelve leads in two groups of six, so the fourth slot holds V1 here, where a file of one group
// has aVR.
const char* const kTwoGroups = "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)";

// The stream ends with this function, so every test that uses the result relies on the reader
// keeping its own header values and samples.
std::unique_ptr<TEDFImportHelper> Read(const std::vector<uint8_t>& bytes) {
    auto reader = std::make_unique<TEDFImportHelper>();
    TMemoryStream stream(bytes);
    reader->LoadFromStream(stream);
    return reader;
}

// Takes raw header bytes, padding blanks included; at + size must not pass the end of the buffer.
std::string Field(const std::vector<uint8_t>& bytes, std::size_t at, std::size_t size) {
    return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
}

// Low byte first: 0xFE, 0xFF gives 0xFFFE, which is -2. The checked at() throws for a position
// past the end, so a file that is too short fails the test.
int16_t Sample16(const std::vector<uint8_t>& bytes, std::size_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8));
}

// Same leads, sample for sample.
void ExpectSameSamples(const TKxECGObj& a, const TKxECGObj& b) {
    // The shapes are compared first because the loops take their bounds from a and use them on b.
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.Info().RecordLeadCount, b.Info().RecordLeadCount);
    ASSERT_EQ(a.SamplesPerLead(), b.SamplesPerLead());
    for (int lead = 1; lead <= a.Info().RecordLeadCount; ++lead)
        for (long long i = 1; i <= a.SamplesPerLead(); ++i)
            ASSERT_EQ(a.GetSample(lead, i), b.GetSample(lead, i)) << "lead " << lead << " sample " << i;
}

// Samples per channel in one record, the number of records, the length of one record in seconds,
// and the recording field.
struct Layout {
    int per_record;
    int records;
    int seconds;
    const char* recording;
};

}  // namespace

// Every channel covers the whole recording whatever the records of the file
// read; the last position of every channel carries the last sample.
TEST(EdfWriter, RoundTripInBothLayouts) {
    // Each layout gives 250 samples a second: 250 in 1 s, 2500 in 10 s, 500 in 2 s. The recordings
    // last 10, 10 and 8 seconds.
    const Layout layouts[] = {{250, 10, 1, "G"}, {2500, 1, 10, "G"}, {500, 4, 2, kTwoGroups}};
    for (const Layout& l : layouts) {
        EdfFile f = TwelveLeadEdf(l.per_record, l.records, l.seconds);
        f.recording = l.recording;
        f.patient = "X M 02-JAN-1951 Name";
        const auto first = Read(BuildEdf(f));
        const TKxECGObj& ecg = *first->GetEcg();
        const int rate = ecg.Info().SampleRate;
        const int seconds = ecg.Info().RecordSeconds;
        for (const bool one_second : {true, false}) {
            SCOPED_TRACE(testing::Message() << l.per_record << " x " << l.records << " one-second " << one_second);
            const std::vector<uint8_t> bytes = first->SaveToStream(0, seconds, one_second).Bytes();
            // One header block of 256 bytes plus one for each of 12 signals, then two bytes a
            // sample. For 10 s at 250 samples a second this is 3328 + 60000 = 63328 bytes.
            ASSERT_EQ(bytes.size(), 13u * 256 + 12u * seconds * rate * 2);
            const auto again = Read(bytes);
            EXPECT_EQ(again->HeaderBytes(), 13 * 256);
            // The same samples are cut either into one record a second or into a single record as
            // long as the recording.
            EXPECT_EQ(again->RecordCount(), one_second ? seconds : 1);
            EXPECT_EQ(again->RecordSeconds(), one_second ? 1 : seconds);
            EXPECT_EQ(again->GetLabels(), first->GetLabels());
            EXPECT_EQ(again->GroupCount(), first->GroupCount());
            EXPECT_EQ(again->GetPatientField(), "X M 02-JAN-1951 Name");
            EXPECT_EQ(again->GetStartDateTime(), first->GetStartDateTime());
            EXPECT_EQ(again->PhysicalMax(), 12);
            EXPECT_EQ(again->DigitalMin(), -12000);
            EXPECT_EQ(again->SampleDivisor(), 10);
            ExpectSameSamples(ecg, *again->GetEcg());
            // The last position of channel ch holds the last sample of the
            // lead its slot maps to.
            for (int ch = 1; ch <= 12; ++ch) {
                // Each record holds one block per channel, in slot order. For 10 s at 250 samples
                // a second, channel 1 ends at index (9 * 12 + 0) * 250 + 249 = 27249 with
                // one-second records and at 2499 in a single record; channel 12 ends at 29999 in
                // both.
                const long long index = one_second ? ((seconds - 1) * 12LL + ch - 1) * rate + rate - 1
                                                   : (ch - 1LL) * seconds * rate + seconds * rate - 1;
                const int lead = first->ChannelOrder(first->GroupCount(), ch);
                EXPECT_EQ(Sample16(bytes, static_cast<std::size_t>(13 * 256 + 2 * index)),
                          ecg.GetSample(lead, ecg.SamplesPerLead()))
                    << "channel " << ch;
                // A position left unwritten could read as 0, so the comparison above proves
                // something only if the expected sample is not 0.
                EXPECT_NE(ecg.GetSample(lead, ecg.SamplesPerLead()), 0);
            }
        }
    }
}

// Positions after `end` seconds are 0; `start` shifts every position by
// that many samples.
TEST(EdfWriter, StartAndEnd) {
    const auto first = Read(BuildEdf(TwelveLeadEdf(250, 10)));
    const TKxECGObj& ecg = *first->GetEcg();
    struct Case {
        int start, end;
    };
    // The cases cut the second half, shift by three samples, blank everything, and reach beyond
    // the recording on both sides.
    for (const Case c : {Case{0, 5}, Case{3, 10}, Case{0, 0}, Case{-2, 20}}) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        TMemoryStream stream = first->SaveToStream(c.start, c.end, true);
        // The stream comes back rewound, ready to be read from its first byte.
        EXPECT_EQ(stream.Position(), 0u);
        EXPECT_EQ(first->SaveStartSecond(), c.start);
        EXPECT_EQ(first->SaveEndSecond(), c.end);
        const std::vector<uint8_t>& bytes = stream.Bytes();
        for (int ch : {1, 7, 12})
            for (int s = 0; s < 10; ++s)
                for (int k = 1; k <= 250; ++k) {
                    // With start 3, the last record's k = 248 gives p = 3 + 2250 + 248 = 2501,
                    // past the 2500 samples of a 10 s end, so 0 is expected from there on.
                    const long long p = c.start + 250LL * s + k;
                    const int16_t expected = p <= 250LL * c.end ? ecg.GetSample(ch, p) : 0;
                    // Ten records are read even when end is 0: a smaller end blanks samples but
                    // does not shorten the file.
                    ASSERT_EQ(
                        Sample16(bytes, static_cast<std::size_t>(13 * 256 + 2 * ((s * 12 + ch - 1) * 250 + k - 1))),
                        expected)
                        << ch << " " << s << " " << k;
                }
    }
}

// The annotation signal of an EDF+ file is not written: the written file
// holds the ECG signals in their slots.
TEST(EdfWriter, AnnotationSignalLeftOut) {
    // The annotation signal stands before, among and after the ECG signals, so a slot shifted by
    // it would show in the labels or samples.
    for (const std::size_t position : {std::size_t{0}, std::size_t{5}, std::size_t{12}}) {
        SCOPED_TRACE(position);
        EdfFile f = TwelveLeadEdf(250, 4);
        InsertAnnotationSignal(f, position);
        const auto first = Read(BuildEdf(f));
        const std::vector<uint8_t> bytes = first->SaveToStream(0, 4, true).Bytes();
        // The signal count in the header is 12, although the file read had 13 signals.
        EXPECT_EQ(Field(bytes, 252, 4), "12  ");
        const auto again = Read(bytes);
        EXPECT_EQ(again->AnnotationCount(), 0);
        EXPECT_EQ(again->GetLabels()[0], "I");
        EXPECT_EQ(again->GetLabels()[11], "V6");
        ExpectSameSamples(*first->GetEcg(), *again->GetEcg());
    }
}

// Header fields: the recording field names two groups only; a patient field
// of 80 characters is cut so that the header keeps its size.
TEST(EdfWriter, HeaderFields) {
    struct Case {
        std::string recording;
        std::string written;
    };
    // The three-group text has only 50 characters and would fit the field, so its length is not
    // why it is dropped.
    const Case cases[] = {
        {"G", ""},
        {kTwoGroups, kTwoGroups},
        {"G1(I,II,III,AVR) G2(AVL,AVF,V1,V2) G3(V3,V4,V5,V6)", ""},
        {"Startdate 02-AUG-2024 X X X", ""},
    };
    for (const Case& c : cases) {
        EdfFile f = TwelveLeadEdf(250, 2);
        f.recording = c.recording;
        f.patient = std::string(80, 'p');
        const auto reader = Read(BuildEdf(f));
        const std::string h = reader->BuildHeaderText(true);
        ASSERT_EQ(h.size(), 13u * 256) << c.recording;
        std::string recording = c.written;
        recording.resize(80, ' ');
        EXPECT_EQ(h.substr(88, 80), recording) << c.recording;
        // The written field starts with a blank, which leaves room for 79 of the 80 characters.
        EXPECT_EQ(h.substr(8, 80), " " + std::string(79, 'p'));
        EXPECT_EQ(h.substr(0, 8), "0       ");
        // Date and time are neighbouring fields of 8 characters with nothing between them.
        EXPECT_EQ(h.substr(168, 16), "01.02.0010.30.00");
        EXPECT_EQ(h.substr(184, 8), "3328    ");
        EXPECT_EQ(h.substr(236, 8), "2       ");
        EXPECT_EQ(h.substr(244, 8), "1       ");
        EXPECT_EQ(h.substr(256, 16), "ECG I-Ref       ");
        // Signal headers are stored field by field, each for all 12 signals in turn. The unit
        // follows 16 + 80 = 96 characters per signal, hence 96 * 12.
        EXPECT_EQ(h.substr(256 + 96 * 12, 8), "mV      ");
        EXPECT_EQ(h.substr(256 + 104 * 12, 8), "-12.0   ");
        // Adding 8 * 11 skips eleven entries to reach the digital maximum of the twelfth signal.
        EXPECT_EQ(h.substr(256 + 128 * 12 + 8 * 11, 8), "12000   ");
        EXPECT_EQ(h.substr(256 + 136 * 12, 8), "NF:off  ");
        EXPECT_EQ(h.substr(256 + 216 * 12, 8), "250     ");
        const std::string single = reader->BuildHeaderText(false);
        // One record of 2 seconds, so the samples per record double from 250 to 500.
        EXPECT_EQ(single.substr(236, 16), "1       2       ");
        EXPECT_EQ(single.substr(256 + 216 * 12, 8), "500     ");
    }
}

TEST(EdfWriter, PutSample16AndMissingRecord) {
    std::vector<uint8_t> buffer(4, 0);
    TEDFImportHelper::PutSample16(-2, buffer, 0);
    TEDFImportHelper::PutSample16(0x1234, buffer, 2);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{0xFE, 0xFF, 0x34, 0x12}));
    // Offset 3 lies inside the buffer, but the high byte would fall at 4, so the whole pair must
    // fit.
    for (const long long offset : {-1LL, 3LL, 4LL})
        EXPECT_THROW(TEDFImportHelper::PutSample16(1, buffer, offset), RangeError);
    // A reader that has loaded no file has nothing to write and throws.
    TEDFImportHelper empty;
    EXPECT_THROW(empty.SaveToStream(0, 10, true), EdfFormatError);
}

// The written file as libedf reads it.
TEST(EdfWriter, ReadByLibedf) {
    EdfFile f = TwelveLeadEdf(500, 3);
    f.recording = kTwoGroups;
    const auto first = Read(BuildEdf(f));
    const std::vector<uint8_t> bytes = first->SaveToStream(0, 3, true).Bytes();
    // The process id keeps test runs at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("edf_writer_" + std::to_string(::getpid()) + ".edf");
    {
        // The inner scope closes the file, so its bytes are flushed before libedf opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    edf_hdr_struct hdr{};
    // When opening fails, libedf leaves its error code in filetype, which is why the message
    // prints it.
    ASSERT_EQ(edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_DO_NOT_READ_ANNOTATIONS), 0) << hdr.filetype;
    EXPECT_EQ(hdr.filetype, EDFLIB_FILETYPE_EDF);
    EXPECT_EQ(hdr.edfsignals, 12);
    EXPECT_EQ(hdr.datarecords_in_file, 3);
    for (int s = 0; s < 12; ++s) {
        // Only the length of the expected label is compared, so padding after it does not matter.
        EXPECT_EQ(std::string(hdr.signalparam[s].label).substr(0, LeadLabel(s + 1).size()), LeadLabel(s + 1));
        std::vector<int> buf(1500);
        // libedf counts signals from 0 and reads on across records: 3 records of 500 samples make
        // 1500.
        ASSERT_EQ(edfread_digital_samples(hdr.handle, s, 1500, buf.data()), 1500);
        const int lead = first->ChannelOrder(2, s + 1);
        for (int i = 0; i < 1500; ++i)
            ASSERT_EQ(buf[static_cast<std::size_t>(i)], first->GetEcg()->GetSample(lead, i + 1)) << s << " " << i;
    }
    edfclose_file(hdr.handle);
    std::filesystem::remove(path);
}
