// EDF export of the current ECG and the export helper behind it: the file of
// a 12-channel two-group ECG read back through the library's reader, the
// payload import and libedf; header fields, record layouts, the data window,
// exact samples and the failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <edflib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "records/base64.h"
#include "records/edf_export_helper.h"
#include "records/edf_reader.h"
#include "service/edf_export.h"
#include "support/edf_import_fixture.h"
#include "support/synthetic_ecg.h"

using namespace ecg;
using namespace ecg::test;

namespace {

const char* const kTwoGroups = "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)";
constexpr std::size_t kHeader12 = 13 * 256;
// Leads of the channels of a 12-channel two-group export.
constexpr int kGroupOrder[12] = {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12};
// Indexed by lead number minus one, while kGroupOrder holds lead numbers from 1. Channel 4 of the
// export is kGroupOrder[3] = 7, which gives kLeadNames[6], V1.
const char* const kLeadNames[12] = {"I", "II", "III", "AVR", "AVL", "AVF", "V1", "V2", "V3", "V4", "V5", "V6"};

std::string Field(const std::vector<uint8_t>& bytes, std::size_t at, std::size_t size) {
    return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
}

// Header fields have a fixed width and are filled up with spaces. resize would also cut a longer
// text, so an expected value has to fit its field.
std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// Samples are little-endian: the bytes 18 FC make 0xFC18, which the cast turns into -1000. at()
// throws past the end, so a file that is too short fails the test.
int16_t Sample16(const std::vector<uint8_t>& bytes, std::size_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8));
}

// Sample j (from 1) of second r of channel k in a one-second-record file.
int16_t OneSecondSample(const std::vector<uint8_t>& bytes, int n, int k, int r, int j) {
    // r counts from 0, k and j from 1. After n + 1 header blocks of 256 bytes, a record holds n
    // runs of 250 samples. For n = 12, k = 4, r = 2, j = 1 the sample index is (2 * 12 + 3) * 250
    // = 6750 and the byte offset 3328 + 13500 = 16828.
    return Sample16(bytes, static_cast<std::size_t>((n + 1) * 256 + 2 * ((r * n + k - 1) * 250 + j - 1)));
}

// A current ECG of 12 channels, 10 s, two groups of six: the synthetic ECG
// as its prepared signal, with a lead that does not start at 0 and one with
// a step far above what the packed form follows.
class EdfExport : public ::testing::Test {
protected:
    void SetUp() override {
        SetNowForTesting([] { return EncodeDate(2025, 3, 1); });
        SyntheticEcgOptions o;
        o.noise_uv = 20;
        const SyntheticEcg ecg = GenerateSyntheticEcg(o);
        for (int lead = 1; lead <= 12; ++lead)
            for (int i = 1; i <= 2500; ++i)
                prepared()[lead][i] = ecg.leads[static_cast<std::size_t>(lead - 1)][static_cast<std::size_t>(i - 1)];
        // The file has to keep this level, while the payload import subtracts the first sample of
        // a lead, so the two expectations differ clearly on lead 5.
        for (int i = 1; i <= 2500; ++i) prepared()[5][i] = static_cast<int16_t>(prepared()[5][i] + 300);
        for (int i = 1000; i <= 1050; ++i) prepared()[8][i] = static_cast<int16_t>(prepared()[8][i] + 900);
        // The file must end lead 3 with 1230, yet the reader returns sample 2499 again in that
        // place. With equal neighbours the difference would not show.
        prepared()[3][2500] = 123;  // a last sample unlike the one before it
        patient.ChannelCount = 12;
        patient.SignalSeconds = 10;
        // Twelve channels in groups of six make two groups, and with them the channel order of
        // kGroupOrder and the text kTwoGroups.
        patient.LeadLayout.GroupLeadCount = 6;
        patient.SetEcgDateTime(ComposeDateTime(EncodeDate(2024, 6, 7), EncodeTime(9, 5, 3, 0)));
    }
    void TearDown() override { SetNowForTesting(nullptr); }

    LeadSamples& prepared() { return *patient.PreparedSignal; }
    std::vector<uint8_t> Export() { return TEncDecHelper::DecodeToBytes(ExportPatientEDF(patient)); }

    TPacientInfo patient;
};

// A record for the helper: n leads of S seconds at 250, lead i holding
// lead_value(i, sample).
template <typename F>
std::unique_ptr<TKxECGObj> MakeRecord(int n, int seconds, int groupSize, F lead_value) {
    auto r = std::make_unique<TKxECGObj>();
    r->SetSize(static_cast<uint8_t>(n), static_cast<uint16_t>(seconds), 250);
    TUnPackedECG leads(static_cast<std::size_t>(n), TUnPackedLead(static_cast<std::size_t>(seconds) * 250));
    for (int lead = 1; lead <= n; ++lead)
        for (int i = 1; i <= seconds * 250; ++i)
            leads[static_cast<std::size_t>(lead - 1)][static_cast<std::size_t>(i - 1)] = lead_value(lead, i);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function with a result.
    EXPECT_TRUE(r->SetUnpacked(std::move(leads)));
    // Channel ch carries lead ch, so tests on these records compare channel k with lead k
    // directly. A 13th channel gets no lead number.
    for (int ch = 1; ch <= n && ch <= 12; ++ch) r->SetLeadNumber(ch, ch);
    r->SetGroupSize(static_cast<uint8_t>(groupSize));
    return r;
}

}  // namespace

// The header as written: fixed fields, the two-group recording field, the
// record date, the labels in the order of the groups.
TEST_F(EdfExport, HeaderOfTwoGroupEcg) {
    const std::vector<uint8_t> bytes = Export();
    // 3328 header bytes and 60000 data bytes (10 records, 12 channels, 250 samples, 2 bytes). A
    // wrong length has to end the test here, because Field does not check its range.
    ASSERT_EQ(bytes.size(), kHeader12 + 10u * 12 * 250 * 2);
    EXPECT_EQ(Field(bytes, 0, 8), Padded("0", 8));
    EXPECT_EQ(Field(bytes, 8, 80), Padded(" _M_01012001__", 80));
    EXPECT_EQ(Field(bytes, 88, 80), Padded(kTwoGroups, 80));
    // Date and time are adjacent fields of eight characters, read together. The year keeps two
    // digits, so a reader has to supply the century itself.
    EXPECT_EQ(Field(bytes, 168, 16), "07.06.2409.05.03");
    EXPECT_EQ(Field(bytes, 184, 8), Padded("3328", 8));
    EXPECT_EQ(Field(bytes, 192, 44), Padded("", 44));
    EXPECT_EQ(Field(bytes, 236, 8), Padded("10", 8));
    EXPECT_EQ(Field(bytes, 244, 8), Padded("1", 8));
    EXPECT_EQ(Field(bytes, 252, 4), Padded("12", 4));
    // The channel part is stored field by field, not channel by channel: 12 labels, then 12 texts
    // of 80, and so on. The factor after 12 is the summed width of the preceding fields, so the
    // digital maximum of k = 2 lies at 256 + 12 * 128 + 8 * 2 = 1808.
    for (int k = 0; k < 12; ++k) {
        const std::size_t at = static_cast<std::size_t>(k);
        EXPECT_EQ(Field(bytes, 256 + 16 * at, 16),
                  Padded(std::string("ECG ") + kLeadNames[kGroupOrder[k] - 1] + "-Ref", 16));
        EXPECT_EQ(Field(bytes, 256 + 12 * 16 + 80 * at, 80), Padded("", 80));
        EXPECT_EQ(Field(bytes, 256 + 12 * 96 + 8 * at, 8), Padded("mV", 8));
        // -12.0 to 12.0 mV against -12000 to 12000 makes one stored unit 0.001 mV. A prepared
        // value of 100 is stored as 1000 and so reads as 1 mV.
        EXPECT_EQ(Field(bytes, 256 + 12 * 104 + 8 * at, 8), Padded("-12.0", 8));
        EXPECT_EQ(Field(bytes, 256 + 12 * 112 + 8 * at, 8), Padded("12.0", 8));
        EXPECT_EQ(Field(bytes, 256 + 12 * 120 + 8 * at, 8), Padded("-12000", 8));
        EXPECT_EQ(Field(bytes, 256 + 12 * 128 + 8 * at, 8), Padded("12000", 8));
        EXPECT_EQ(Field(bytes, 256 + 12 * 136 + 80 * at, 80), Padded("NF:off", 80));
        EXPECT_EQ(Field(bytes, 256 + 12 * 216 + 8 * at, 8), Padded("250", 8));
        EXPECT_EQ(Field(bytes, 256 + 12 * 224 + 32 * at, 32), Padded("", 32));
    }
}

// Every position of every channel carries ten times its prepared sample,
// the last included, and the reader puts every lead back in its place.
TEST_F(EdfExport, ReadsBackThroughTheReader) {
    // The raw bytes are compared before the reader runs, so a fault in the writer can be told from
    // one in the reader.
    const std::vector<uint8_t> bytes = Export();
    for (int k = 1; k <= 12; ++k)
        for (int r = 0; r < 10; ++r)
            for (int j = 1; j <= 250; ++j)
                ASSERT_EQ(OneSecondSample(bytes, 12, k, r, j), 10 * prepared()[kGroupOrder[k - 1]][r * 250 + j])
                    << k << " " << r << " " << j;

    TEDFImportHelper reader;
    TMemoryStream stream(bytes);
    ASSERT_TRUE(reader.LoadFromStream(stream));
    EXPECT_EQ(reader.HeaderBytes(), 3328);
    EXPECT_EQ(reader.RecordCount(), 10);
    EXPECT_EQ(reader.GroupCount(), 2);
    // The reader leaves the samples tenfold and reports the divisor separately, so the comparison
    // below multiplies the prepared values by 10.
    EXPECT_EQ(reader.SampleDivisor(), 10);
    // Year 24, not 2024: the reader takes the two digits as they stand, whereas edflib reports
    // 2024 for the same file.
    EXPECT_EQ(reader.GetStartDateTime(), ComposeDateTime(EncodeDate(24, 6, 7), EncodeTime(9, 5, 3, 0)));
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(reader.GetLabels()[static_cast<std::size_t>(k - 1)], kLeadNames[kGroupOrder[k - 1] - 1]);
    const TKxECGObj& ecg = *reader.GetEcg();
    for (int ch = 1; ch <= 12; ++ch) EXPECT_EQ(ecg.GetLeadCode(ch), kGroupOrder[ch - 1]);
    // The reader repeats the sample before the last one.
    for (int lead = 1; lead <= 12; ++lead)
        for (int i = 1; i <= 2500; ++i)
            ASSERT_EQ(ecg.GetSample(lead, i), 10 * prepared()[lead][i < 2500 ? i : 2499]) << lead << " " << i;
}

TEST_F(EdfExport, ReadsBackThroughThePayloadImport) {
    const ImportResult r = ImportBytes(Export());
    const TPacientInfo& p = *r.patient;
    EXPECT_EQ(p.ChannelCount, 12);
    EXPECT_EQ(p.SignalSeconds, 10);
    EXPECT_EQ(p.SignalSampleRate, 250);
    EXPECT_EQ(p.LeadGroupCount, 2);
    EXPECT_EQ(p.LeadsPerGroup, 6);
    EXPECT_EQ(p.EcgDateTime, (EcgDateTimeFields{24, 6, 7, 9, 5, 3}));
    for (int ch = 1; ch <= 12; ++ch) EXPECT_EQ(p.ChannelLeadCodes[ch], kGroupOrder[ch - 1]);
    // The import returns to the prepared scale and sets values relative to the first sample of
    // their lead: with 300 at sample 1, a 340 arrives as 40. The loop leaves out sample 2500,
    // which the reader test shows to be replaced by its neighbour.
    for (int lead = 1; lead <= 12; ++lead)
        for (int i = 1; i < 2500; ++i)
            ASSERT_EQ((*p.RawSignal)[lead][i], prepared()[lead][i] - prepared()[lead][1]) << lead << " " << i;
}

TEST_F(EdfExport, ReadsBackThroughLibedf) {
    const std::vector<uint8_t> bytes = Export();
    const auto path = std::filesystem::temp_directory_path() / ("edf_export_" + std::to_string(::getpid()) + ".edf");
    {
        // The enclosing block ends the life of the stream, so the bytes are flushed before edflib
        // opens the path.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    edf_hdr_struct hdr{};
    ASSERT_EQ(edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_DO_NOT_READ_ANNOTATIONS), 0) << hdr.filetype;
    EXPECT_EQ(hdr.filetype, EDFLIB_FILETYPE_EDF);
    EXPECT_EQ(hdr.edfsignals, 12);
    EXPECT_EQ(hdr.datarecords_in_file, 10);
    EXPECT_EQ(hdr.startdate_year, 2024);
    EXPECT_EQ(hdr.starttime_second, 3);
    for (int s = 0; s < 12; ++s) {
        const int lead = kGroupOrder[s];
        EXPECT_EQ(Padded(hdr.signalparam[s].label, 16),
                  Padded(std::string("ECG ") + kLeadNames[lead - 1] + "-Ref", 16));
        EXPECT_EQ(hdr.signalparam[s].smp_in_datarecord, 250);
        EXPECT_EQ(hdr.signalparam[s].phys_max, 12.0);
        EXPECT_EQ(hdr.signalparam[s].dig_min, -12000);
        std::vector<int> buf(2500);
        // Digital samples are the stored integers, not scaled to mV. The call reads on across
        // record borders, so 2500 covers the ten records of the signal.
        ASSERT_EQ(edfread_digital_samples(hdr.handle, s, 2500, buf.data()), 2500);
        for (int i = 1; i <= 2500; ++i)
            ASSERT_EQ(buf[static_cast<std::size_t>(i - 1)], 10 * prepared()[lead][i]) << s << " " << i;
    }
    edfclose_file(hdr.handle);
    std::filesystem::remove(path);
}

TEST_F(EdfExport, ProcessorExportsItsCurrentPatient) {
    // The processor has a patient of its own, so signal, size, grouping and time must match the
    // fixture for the two texts to be equal.
    TCGMProcessor proc;
    *proc.CurrentPatient->PreparedSignal = prepared();
    proc.CurrentPatient->ChannelCount = 12;
    proc.CurrentPatient->SignalSeconds = 10;
    proc.CurrentPatient->LeadLayout.GroupLeadCount = 6;
    proc.CurrentPatient->SetEcgDateTime(patient.GetEcgDateTime());
    EXPECT_EQ(ExportEDF(proc), ExportPatientEDF(patient));
}

TEST_F(EdfExport, Failures) {
    struct Case {
        const char* what;
        int32_t channels, seconds, group_size;
    };
    // 281 s at 250 samples a second are 70250 samples, while 280 s would give 70000. 65536 is one
    // more than the 16-bit length passed to SetSize can hold.
    for (const Case c : {Case{"13 channels", 13, 10, 1}, Case{"70001 samples", 12, 281, 6},
                         Case{"negative channel count", -1, 10, 6}, Case{"length above 65535 s", 12, 65536, 6},
                         Case{"group size 0", 12, 10, 0}, Case{"negative group size", 12, 10, -6}}) {
        patient.ChannelCount = c.channels;
        patient.SignalSeconds = c.seconds;
        patient.LeadLayout.GroupLeadCount = static_cast<int16_t>(c.group_size);
        EXPECT_THROW(ExportPatientEDF(patient), RangeError) << c.what;
    }
    // Back to a valid size, so the throws below come from the sample alone. Samples are written
    // tenfold into 16 bits: 3277 gives 32770, above 32767; -3277 gives -32770, below -32768; -3276
    // gives -32760 and fits.
    patient.ChannelCount = 12;
    patient.SignalSeconds = 10;
    patient.LeadLayout.GroupLeadCount = 6;
    prepared()[2][7] = 3277;
    EXPECT_THROW(ExportPatientEDF(patient), RangeError);
    prepared()[2][7] = -3277;
    EXPECT_THROW(ExportPatientEDF(patient), RangeError);
    prepared()[2][7] = -3276;
    EXPECT_NO_THROW(ExportPatientEDF(patient));
}

// No channels: a header of 256 bytes and no data.
TEST_F(EdfExport, NoChannels) {
    // The 10 s and the group size of 6 from SetUp stay in place, so the channel count alone
    // empties the data.
    patient.ChannelCount = 0;
    const std::vector<uint8_t> bytes = Export();
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(Field(bytes, 184, 8), Padded("256", 8));
    EXPECT_EQ(Field(bytes, 252, 4), Padded("0", 4));
}

TEST(EdfExportHelper, RecordingFieldByGroupCount) {
    struct Case {
        int group_size;
        const char* field;
    };
    // Twelve channels in groups of 12, 6, 4, 3 and 1 make 1, 2, 3, 4 and 12 groups. Of these, two
    // groups alone fill the recording field.
    for (const Case c : {Case{12, ""}, Case{6, kTwoGroups}, Case{4, ""}, Case{3, ""}, Case{1, ""}}) {
        auto record = MakeRecord(12, 1, c.group_size, [](int, int) { return int16_t{0}; });
        TEDFExportHelper helper;
        helper.SetEcg(*record);
        helper.SetRecordDate(0);
        const std::string h = helper.BuildEdfHeader(true);
        ASSERT_EQ(h.size(), kHeader12);
        EXPECT_EQ(h.substr(88, 80), Padded(c.field, 80)) << c.group_size;
        EXPECT_EQ(h.substr(8, 80), Padded(" _M_01012001__", 80));  // never the patient field twice
    }
    // The record itself accepts a group size of 0; the failure comes when the header is built, and
    // so in the export too.
    auto record = MakeRecord(12, 1, 0, [](int, int) { return int16_t{0}; });
    TEDFExportHelper helper;
    helper.SetEcg(*record);
    EXPECT_THROW(helper.BuildEdfHeader(true), RangeError);
    EXPECT_THROW(helper.ExportEdfBase64(0, 1, true), RangeError);
    TEDFExportHelper empty;
    EXPECT_THROW(empty.ExportEdfBase64(0, 1, true), std::logic_error);
}

// Samples are written as they stand: a lead's level, a step far above 255
// and limb leads that are not derived from the others survive the copy.
TEST(EdfExportHelper, SamplesExactly) {
    const auto value = [](int lead, int i) {
        return static_cast<int16_t>(lead == 1   ? 1000 + (i > 100 ? 600 : 0)
                                    : lead == 3 ? 7 * lead + i % 50
                                                : lead * 10 - i % 13);
    };
    auto record = MakeRecord(12, 2, 12, value);
    TEDFExportHelper helper;
    helper.SetEcg(*record);
    helper.SetRecordDate(EncodeDate(2024, 1, 2));
    const TByteArray bytes = helper.ExportEdfBytes(0, 2, true);
    for (int k = 1; k <= 12; ++k)
        for (int r = 0; r < 2; ++r)
            for (int j = 1; j <= 250; ++j)
                ASSERT_EQ(OneSecondSample(bytes, 12, k, r, j), 10 * value(k, r * 250 + j)) << k << " " << r << " " << j;
    EXPECT_EQ(Field(bytes, 168, 16), "02.01.2400.00.00");
}

// End cuts the data, Start shifts it; the single-record layout holds the
// channels one after another and its header describes them.
TEST(EdfExportHelper, DataWindowAndLayouts) {
    // 97 does not divide 250, so data moved by a whole second shows: sample 1 adds 1, sample 251
    // adds 57. The hundreds tell the leads apart.
    const auto value = [](int lead, int i) { return static_cast<int16_t>(lead * 100 + i % 97); };
    auto record = MakeRecord(12, 10, 12, value);
    TEDFExportHelper helper;
    helper.SetEcg(*record);
    helper.SetRecordDate(0);

    // An end of 5 does not shorten the file: it keeps ten records, and those from r = 5 on hold
    // zeros.
    TByteArray bytes = helper.ExportEdfBytes(0, 5, true);
    EXPECT_EQ(helper.ExportStartSecond(), 0);
    EXPECT_EQ(helper.ExportEndSecond(), 5);
    EXPECT_EQ(Field(bytes, 236, 8), Padded("10", 8));
    for (int k = 1; k <= 12; ++k)
        for (int r = 0; r < 10; ++r)
            for (int j = 1; j <= 250; j += 7)
                ASSERT_EQ(OneSecondSample(bytes, 12, k, r, j), r < 5 ? 10 * value(k, r * 250 + j) : 0);

    // A start of 2 moves the data by two samples: the first position holds sample 3, and position
    // 9 * 250 + 248 = 2498 holds sample 2500, the last one there is.
    bytes = helper.ExportEdfBytes(2, 10, true);
    EXPECT_EQ(OneSecondSample(bytes, 12, 3, 0, 1), 10 * value(3, 3));
    EXPECT_EQ(OneSecondSample(bytes, 12, 3, 9, 248), 10 * value(3, 2500));
    EXPECT_EQ(OneSecondSample(bytes, 12, 3, 9, 249), 0);  // beyond the record

    // With false the file is one record of 10 s holding 2500 samples for a channel. Channel k
    // starts at 3328 + 2 * (k - 1) * 2500, so channel 2 at byte 8328.
    bytes = helper.ExportEdfBytes(0, 10, false);
    EXPECT_EQ(Field(bytes, 236, 16), Padded("1", 8) + Padded("10", 8));
    EXPECT_EQ(Field(bytes, 256 + 12 * 216, 8), Padded("2500", 8));
    for (int k = 1; k <= 12; ++k)
        for (int i = 1; i <= 2500; i += 11)
            ASSERT_EQ(Sample16(bytes, kHeader12 + 2 * static_cast<std::size_t>((k - 1) * 2500 + i - 1)),
                      10 * value(k, i));
    TEDFImportHelper reader;
    TMemoryStream stream(bytes);
    ASSERT_TRUE(reader.LoadFromStream(stream));
    EXPECT_EQ(reader.RecordCount(), 1);
    EXPECT_EQ(reader.GetEcg()->GetSample(8, 2000), 10 * value(8, 2000));
}

// 13 channels have no name in the lead-name table.
TEST(EdfExportHelper, ThirteenChannels) {
    auto record = MakeRecord(13, 1, 13, [](int, int) { return int16_t{1}; });
    TEDFExportHelper helper;
    helper.SetEcg(*record);
    EXPECT_THROW(helper.BuildEdfHeader(true), RangeError);
}

TEST(EdfExportHelper, ItemDocument) {
    auto record = MakeRecord(12, 30, 12, [](int lead, int i) { return static_cast<int16_t>(lead + i % 5); });
    record->SetEcgType(LEADS_V7_V8_V9);
    TEDFExportHelper helper;
    helper.SetEcg(*record);
    helper.SetRecordDate(ComposeDateTime(EncodeDate(2024, 6, 7), EncodeTime(9, 5, 3, 0)));
    const std::string text = helper.GetSendJson();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // ordered_json keeps the members as they stand in the text; plain json would sort them and
    // spoil the check of the key order.
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, v] : doc.items()) {
        keys.push_back(key);
        EXPECT_TRUE(v.is_string()) << key;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"InputDateTime", "Description", "PrintFrom", "Type", "Data",
                                              "predInputDateTime", "predDescription", "predType", "predData"}));
    EXPECT_EQ(doc["InputDateTime"], "07.06.2024 09:05:03");
    EXPECT_EQ(doc["Description"], "Медикаментозные пробы при ЭКГ");
    EXPECT_EQ(doc["PrintFrom"], "1");
    EXPECT_EQ(doc["Type"], "12");
    EXPECT_EQ(doc["predData"], "");
    const TByteArray bytes = TEncDecHelper::DecodeToBytes(doc["Data"].get<std::string>());
    ASSERT_EQ(bytes.size(), kHeader12 + 30u * 12 * 250 * 2);
    EXPECT_EQ(Field(bytes, 236, 8), Padded("30", 8));
    // The file has the full length of 30 s but carries data for the first 10 s. Record 9, position
    // 250 is sample 2500 of lead 12: 12 + 0, stored as 120. From record 10 on the loop expects
    // zeros.
    EXPECT_EQ(OneSecondSample(bytes, 12, 12, 9, 250), 10 * (12 + 2500 % 5));
    for (int k = 1; k <= 12; ++k)
        for (int r = 10; r < 30; ++r)
            for (int j = 1; j <= 250; ++j) ASSERT_EQ(OneSecondSample(bytes, 12, k, r, j), 0);

    struct Case {
        int32_t type;
        const char* text;
    };
    // -1 and 20 get the text of type 12, so these values neither fail nor leave the description
    // empty.
    for (const Case c :
         {Case{12, "ЭКГ в 12-ти отведениях"}, Case{-1, "ЭКГ в 12-ти отведениях"},
          Case{13, "Дополнительное ЭКГ исследование в 3-х отведениях"},
          Case{14, "Регистраиця ЭКГ в одном отведении для оценки ритма"}, Case{15, "ЭКГ по Небу"},
          Case{17, "Ортостатическая проба при ЭКГ"}, Case{18, "Функциональная проба при ЭКГ с бегом на месте"},
          Case{19, "Физическая нагрузка в виде 20 приседаний"}, Case{20, "ЭКГ в 12-ти отведениях"}})
        EXPECT_EQ(EcgTypeDescription(c.type), c.text) << c.type;
}
