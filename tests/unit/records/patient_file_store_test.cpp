// Patient-file store: the delta code, the packed standard, long and test
// ECGs, the files of the store's folder, the stored-ECG record with its block
// extrema, and the splitting of a full name.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "records/patient_file_store.h"
#include "records/patient_info.h"
#include "records/process_context.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;

namespace {

namespace fs = std::filesystem;

// Reads to the end without skipping any byte; a file that cannot be opened gives an empty vector,
// which is why callers check the size before indexing.
std::vector<uint8_t> FileBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Opening for output truncates, so a test can call this again on the same path to put the file
// back into a known state.
void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A test sets the stored-lead sample count it needs; the process reset
// brings it back to 0 after.
class PatientFileStore : public ProcessStateTest {
protected:
    // A 10 s synthetic 12-lead ECG at 250 per second (no step above 255
    // between neighbouring samples) in the first 2500 samples of `out`.
    static void FillSynthetic(LeadSamples& out) {
        // The generator's leads and samples count from 0 and LeadSamples counts from 1, hence the
        // shifts in the copy. Samples past the generated count keep what `out` held before.
        SyntheticEcgOptions o;
        o.noise_uv = 15;
        const SyntheticEcg ecg = GenerateSyntheticEcg(o);
        for (int lead = 1; lead <= 12; ++lead)
            for (int i = 1; i <= ecg.sample_count(); ++i)
                out[lead][i] = ecg.leads[static_cast<std::size_t>(lead - 1)][static_cast<std::size_t>(i - 1)];
    }
};

// A folder of the store in a fresh temporary directory.
class PatientFileStoreFolder : public PatientFileStore {
protected:
    fs::path File(const char* name) const { return work_.path() / name; }
    // A container on the folder with `records` patient records.
    std::unique_ptr<TPacientInfo> OnFolder(int records) {
        // The patient file has to exist before the folder is set, because setting the folder is
        // what counts its records, at 616 bytes each. The count then bounds the EcgId values that
        // the save methods accept.
        WriteBytes(File("dan.dta"), std::vector<uint8_t>(static_cast<std::size_t>(records) * 616, 0));
        auto p = std::make_unique<TPacientInfo>();
        p->SetPatientFileFolder(work_.path().string());
        return p;
    }

    // Gives each test its own directory, so files such as ekgd.dta exist only when the test writes
    // them.
    ScopedWorkDir work_;
};

}  // namespace

// Magnitudes saturate at 255 and the running value catches up afterwards.
TEST(PatientFileDeltaCode, PackAndUnpack) {
    struct Case {
        std::vector<int16_t> samples;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> unpacked;
    };
    // The running value starts at 0, so the level of the lead is kept. In the second case -3 is a
    // step of 3 down, -297 is capped at -255 and gives -258, and 263 is capped at 255 and gives
    // -3; the two downward steps set bits 0 and 1, so the sign byte is 3. In the third case the
    // ninth sample opens a second group with its own sign byte 1 and the step 9, from 8 down to
    // -1.
    const Case cases[] = {
        {{0, 300, 300}, {0, 0, 255, 45}, {0, 255, 300}},
        {{-3, -300, 5}, {3, 3, 255, 255}, {-3, -258, -3}},
        {{1, 2, 3, 4, 5, 6, 7, 8, -1}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9}, {1, 2, 3, 4, 5, 6, 7, 8, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples.size());
        const long long n = static_cast<long long>(c.samples.size());
        // Both arrays are larger than any case, so the sample count passed in, not the array size,
        // decides how much is coded.
        CheckedArray<int16_t, 1, 16> in, out;
        for (long long i = 1; i <= n; ++i) in[i] = c.samples[static_cast<std::size_t>(i - 1)];
        CheckedArray<uint8_t, 1, 20> block;
        EXPECT_EQ(PackDeltaLead(in, 1, n, block), DeltaCodeBytes(n));
        for (std::size_t b = 0; b < c.bytes.size(); ++b)
            EXPECT_EQ(block[static_cast<long long>(b) + 1], c.bytes[b]) << b;
        UnpackDeltaLead(block, n, out, 1);
        for (long long i = 1; i <= n; ++i) EXPECT_EQ(out[i], c.unpacked[static_cast<std::size_t>(i - 1)]) << i;
    }
    EXPECT_EQ(DeltaCodeBytes(2500), 2813);
    EXPECT_EQ(DeltaCodeBytes(1248), 1404);
    EXPECT_EQ(DeltaCodeBytes(0), 0);
    EXPECT_EQ(DeltaCodeBytes(9), 11);
    // A block longer than its field, and an unpacked value beyond 16 bits.
    CheckedArray<int16_t, 1, 16> in;
    // Eight samples need nine bytes with their sign byte, one more than this field has.
    CheckedArray<uint8_t, 1, 8> small;
    EXPECT_THROW(PackDeltaLead(in, 1, 8, small), RangeError);
    CheckedArray<uint8_t, 1, 2813> rising;
    rising.Fill(uint8_t{255});
    // Sign bytes sit at 1, 10, 19 and so on; at 0 they make every step +255, which passes 32767 at
    // sample 129.
    for (long long b = 1; b <= 2813; b += 9) rising[b] = 0;
    CheckedArray<int16_t, 1, 2500> out;
    EXPECT_THROW(UnpackDeltaLead(rising, 2500, out, 1), RangeError);
}

// Ten stored leads round-trip exactly; III and aVL come back derived, and
// the unpacked signal becomes the raw, stored and prepared signal.
TEST_F(PatientFileStore, StandardEcgRoundTrip) {
    RecordsProcess().PatientFileSampleCount = kStoredLeadSamples;
    TPacientInfo p;
    FillSynthetic(p.FileStore->StoredSignal);
    // Unpacking overwrites StoredSignal, so the comparison needs a copy made before packing.
    const auto original = std::make_unique<LeadSamples>(p.FileStore->StoredSignal);
    p.PackStandardEcg();
    EXPECT_EQ(p.CopyPackedStandardEcg().size(), 28130u);

    TPacientInfo q;
    // Only the packed bytes move to the second object, so whatever it unpacks cannot come from the
    // signal left in the first one.
    q.FileStore->PackedStandardEcg = p.FileStore->PackedStandardEcg;
    q.LeadLayout.LayoutMode = 6;
    // Layout mode and date are set before unpacking because UnpackStandardEcg copies both into the
    // store's own fields, which are checked below. The 77 written next is a leftover that the
    // unpacked signal has to replace in PreparedSignalCopy.
    q.SetEcgDateTime(EncodeDate(2024, 6, 7));
    (*q.PreparedSignalCopy)[1][1] = 77;
    q.UnpackStandardEcg();
    const LeadSamples& s = q.FileStore->StoredSignal;
    for (int i = 1; i <= kStoredLeadSamples; ++i) {
        for (const int lead : kPackedStandardLeads) ASSERT_EQ(s[lead][i], (*original)[lead][i]) << lead << " " << i;
        ASSERT_EQ(s[3][i], s[2][i] - s[1][i]);
        ASSERT_EQ(s[5][i], -(s[4][i] + s[6][i]));
    }
    EXPECT_EQ(q.FileStore->StoredLayoutMode, 6);
    EXPECT_EQ(q.FileStore->StoredEcgDateTime, q.GetEcgDateTime());
    EXPECT_TRUE(*q.RawSignal == s);
    EXPECT_TRUE(*q.PreparedSignal == s);
    EXPECT_TRUE(*q.PreparedSignalCopy == s);
}

// Nothing sets the sample count: at 0 nothing is packed, and the lead means
// are a division by zero that fails as an error; a count beyond the packed
// field's capacity fails too.
TEST_F(PatientFileStore, SampleCountLimits) {
    TPacientInfo p;
    FillSynthetic(p.FileStore->StoredSignal);
    // The count is process-wide state read by the packing and by the extrema, not a member of the
    // container, so each change here affects the very next call on the same object.
    RecordsProcess().PatientFileSampleCount = 0;
    p.PackStandardEcg();
    for (const uint8_t b : p.CopyPackedStandardEcg()) ASSERT_EQ(b, 0);
    EXPECT_THROW(p.ComputeBlockExtremaAndMeans(), RangeError);
    RecordsProcess().PatientFileSampleCount = kStoredLeadSamples + 1;
    EXPECT_THROW(p.PackStandardEcg(), RangeError);
    RecordsProcess().PatientFileSampleCount = kMaxExtremaBlocks * kExtremaBlockSamples + 1;  // block 301
    EXPECT_THROW(p.ComputeBlockExtremaAndMeans(), RangeError);
}

TEST_F(PatientFileStore, StoredEcgRecordAndBlockExtrema) {
    // Blocks of extrema span 25 samples, so 50 samples fill exactly two blocks and leave the third
    // alone.
    RecordsProcess().PatientFileSampleCount = 50;
    auto block = std::make_unique<TECG>();
    for (int lead = 1; lead <= 12; ++lead)
        for (int i = 1; i <= 50; ++i) block->Samples[lead][i] = static_cast<int16_t>(i == 30 ? -lead : lead * i);
    // A negative first sample in lead 2 changes its sum to 2479. The mean 49.58 would round to 50,
    // and 74.64 of lead 3 to 75, so both expected means tell truncation from rounding.
    block->Samples[2][1] = -7;
    block->LayoutMode = 1;
    block->GroupSize = 6;
    block->ChannelLeadCodes[4] = 9;
    block->EcgDateTime = 45000.5;
    TPacientInfo p;
    p.LoadStoredEcgRecord(*block);
    const TPatientFileStore& fs = *p.FileStore;
    // The record is spread over two owners: group size, date and samples go to the file store, the
    // channel codes to the container itself, and the samples also to the prepared signal.
    EXPECT_EQ(fs.FileLeadLayout.GroupLeadCount, 6);
    EXPECT_TRUE(p.IsFileLayoutMode1());
    EXPECT_EQ(p.ChannelLeadCodes[4], 9);
    EXPECT_EQ(fs.StoredEcgDateTime, 45000.5);
    EXPECT_TRUE(fs.StoredSignal == block->Samples);
    EXPECT_TRUE(*p.PreparedSignal == block->Samples);
    // Lead 3: 3, 6, .., 75 | 78, .., 87, -3, 93, .., 150.
    EXPECT_EQ(fs.BlockMinima[3][1], 3);
    EXPECT_EQ(fs.BlockMaxima[3][1], 75);
    EXPECT_EQ(fs.BlockMinima[3][2], -3);
    EXPECT_EQ(fs.BlockMaxima[3][2], 150);
    EXPECT_EQ(fs.BlockMaxima[3][3], 0);  // beyond the count: untouched
    // Sum of 3i over i = 1..50 without i = 30, plus -3: 3732 / 50 = 74.64.
    EXPECT_EQ(fs.LeadMeans[3], 74);
    // Lead 2: (2550 - 2 - 60 - 2 - 7) / 50 = 49.58, truncated toward zero.
    EXPECT_EQ(fs.LeadMeans[2], 49);

    // 40000 does not fit a signed 16-bit group count, so loading has to fail instead of wrapping
    // to a negative one.
    block->GroupSize = 40000;
    EXPECT_THROW(p.LoadStoredEcgRecord(*block), RangeError);
}

TEST_F(PatientFileStore, SignalHeadsAndCopies) {
    TPacientInfo p;
    auto signal = std::make_unique<LeadSamples>();
    // Only samples 1, 101, 201 and so on are set, which is why the checks below use positions such
    // as 1201, 15101 and 15201. Samples 1250 and 1251 of lead 12 are set apart to mark both sides
    // of the end of the test ECG head.
    for (int lead = 1; lead <= 12; ++lead)
        for (int i = 1; i <= 70000; i += 100) (*signal)[lead][i] = static_cast<int16_t>(lead);
    (*signal)[12][1250] = 5;
    (*signal)[12][1251] = 6;
    p.StoreTestEcgHead(*signal);
    auto back = std::make_unique<LeadSamples>();
    // The filler 9 shows that loading also clears what lies past the head: sample 70000 has to
    // come back as 0, not 9.
    back->Fill(int16_t{9});
    p.LoadTestEcgHead(*back);
    EXPECT_EQ((*back)[12][1250], 5);
    EXPECT_EQ((*back)[12][1251], 0);
    EXPECT_EQ((*back)[3][1201], 3);
    EXPECT_EQ((*back)[3][70000], 0);

    p.StoreSignals(*signal);
    EXPECT_TRUE(p.FileStore->StoredSignal == *signal);
    EXPECT_TRUE(*p.PreparedSignalCopy == *signal);
    // The cleared head ends somewhere from 15101 to 15200: the first of these is 0 afterwards,
    // while 15201 still holds its value in both the stored and the prepared signal.
    p.ClearSignalHeads();
    EXPECT_EQ(p.FileStore->StoredSignal[4][15101], 0);
    EXPECT_EQ((*p.PreparedSignal)[4][15201], 4);
    EXPECT_EQ(p.FileStore->StoredSignal[4][15201], 4);
    EXPECT_EQ((*p.PreparedSignalCopy)[4][1], 4);  // the copy is not a head

    // Three packed pieces of 2813 bytes.
    EXPECT_EQ(p.CopyPackedLongEcg().size(), 8439u);
    // The 16-bit field starts at byte 97 of the 616-byte record, low byte first.
    p.FileStore->SecondPatientRecord.Set16(Ishod::kSystolic, 0x1234);
    const std::vector<uint8_t> second = p.CopySecondPatientRecord();
    ASSERT_EQ(second.size(), 616u);
    EXPECT_EQ(second[97], 0x34);
    EXPECT_EQ(second[98], 0x12);
    p.FileStore->EcgStamp = 123.25;
    EXPECT_EQ(p.GetEcgStamp(), 123.25);
    EXPECT_FALSE(p.IsFileLayoutMode1());

    TMemoryStream stream;
    // Writing leaves the position at the end and nothing rewinds it, so the conversion has to take
    // the whole stream and not just what follows the position.
    stream.Write("abc", 3);
    EXPECT_EQ(MemoryStreamToVariant(stream), (TByteArray{'a', 'b', 'c'}));
}

TEST_F(PatientFileStoreFolder, FolderAndRecordCount) {
    auto p = OnFolder(0);
    // Five bytes beyond three records make no fourth one, so the count is the file size divided by
    // 616, rounded down.
    WriteBytes(File("dan.dta"), std::vector<uint8_t>(3 * 616 + 5, 0));
    p->SetPatientFileFolder(work_.path().string());  // the same folder: nothing is read again
    EXPECT_EQ(p->FileStore->PatientFileRecordCount, 0);
    p->EcgId = 5;
    // Appending an empty component adds a trailing separator. The folder text then differs
    // although the directory is the same, so the file is counted again and EcgId goes back to 0.
    p->SetPatientFileFolder((work_.path() / "").string());
    EXPECT_EQ(p->FileStore->PatientFileRecordCount, 3);
    EXPECT_EQ(p->EcgId, 0);
    p->SetPatientFileFolder((work_.path() / "missing").string());
    EXPECT_EQ(p->FileStore->PatientFileRecordCount, 0);
}

TEST_F(PatientFileStoreFolder, LastPosition) {
    auto p = OnFolder(4);
    EXPECT_EQ(p->ReadLastPosition(), 1);  // no position file
    struct Case {
        int32_t stored;
        int32_t expected;
    };
    for (const Case c : {Case{2, 2}, Case{4, 4}, Case{0, 4}, Case{5, 4}, Case{-1, 4}}) {
        // The position is a 32-bit value at offset 6, low byte first, in a record of 11 bytes.
        // Values from 1 to the record count are returned as stored; 0, 5 and -1 fall outside the
        // four records and give the last one, 4.
        std::vector<uint8_t> rec = {7, 0, 6, 0, 0xE8, 0x07, 0, 0, 0, 0, 0xFF};
        for (int i = 0; i < 4; ++i) rec[6 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(c.stored >> (8 * i));
        WriteBytes(File("pos.dta"), rec);
        EXPECT_EQ(p->ReadLastPosition(), c.expected) << c.stored;
    }
    // Five bytes are too few for a record, which is an error, unlike an absent file, which gives
    // 1.
    WriteBytes(File("pos.dta"), {1, 0, 1, 0, 1});
    EXPECT_THROW(p->ReadLastPosition(), PatientFileError);
}

// The long ECG is written in place as record EcgId and unpacks to the
// samples it was packed from.
TEST_F(PatientFileStoreFolder, LongEcgRoundTrip) {
    RecordsProcess().PatientFileSampleCount = kStoredLeadSamples;
    auto p = OnFolder(3);
    // The file is created up front with room for three records, since saving does not create it.
    // The 0xAA filler makes a write outside record 2 visible.
    WriteBytes(File("ekgd.dta"), std::vector<uint8_t>(3 * kLongEcgRecordBytes, 0xAA));
    const auto synthetic_signal = std::make_unique<LeadSamples>();
    FillSynthetic(*synthetic_signal);
    const LeadSamples& synthetic = *synthetic_signal;
    // Leads 7, 8 and 9 are laid end to end as samples 1 to 7500, one lead for each of the three
    // packed pieces.
    for (int k = 0; k < 3; ++k)
        for (int i = 1; i <= 2500; ++i) p->FileStore->LongEcgSignal[k * 2500 + i] = synthetic[k + 7][i];
    // Records count from 1, so record 2 starts one record length into the file.
    p->EcgId = 2;
    EXPECT_EQ(p->SaveLongEcg(), 0);
    const std::vector<uint8_t> file = FileBytes(File("ekgd.dta"));
    ASSERT_EQ(file.size(), 3 * kLongEcgRecordBytes);
    EXPECT_EQ(file[kLongEcgRecordBytes - 1], 0xAA);  // record 1 untouched
    EXPECT_EQ(file[2 * kLongEcgRecordBytes], 0xAA);  // record 3 untouched
    const std::vector<uint8_t> packed = p->CopyPackedLongEcg();
    EXPECT_TRUE(std::equal(packed.begin(), packed.end(), file.begin() + kLongEcgRecordBytes));

    TPacientInfo q;
    for (int k = 1; k <= 3; ++k)
        for (int b = 1; b <= 2813; ++b)
            q.FileStore->PackedLongEcg[k][b] =
                file[kLongEcgRecordBytes + static_cast<std::size_t>((k - 1) * 2813 + b - 1)];
    // Lead 2 unpacks the signal; lead 13, past the twelve leads, has to leave zeros in place of
    // the signal just unpacked.
    q.SetLongEcgLead(2);
    q.UnpackLongEcg();
    EXPECT_TRUE(q.FileStore->LongEcgSignal == p->FileStore->LongEcgSignal);
    q.SetLongEcgLead(13);
    q.UnpackLongEcg();
    for (int i = 1; i <= 22500; ++i) ASSERT_EQ(q.FileStore->LongEcgSignal[i], 0);
}

// Nothing is written outside the record range or without the file, and the
// file is never created.
TEST_F(PatientFileStoreFolder, SaveConditions) {
    // Eight samples make one full group. With the count at 0 nothing would be packed, and the
    // nonzero sample set below would not show in the bytes.
    RecordsProcess().PatientFileSampleCount = 8;
    auto p = OnFolder(2);
    // With two records the valid numbers are 1 and 2, so these are the neighbours on both sides
    // and a negative one. Skipping the write still returns 0: it is not reported as an error.
    for (const int32_t id : {0, 3, -1}) {
        SCOPED_TRACE(id);
        WriteBytes(File("ekgd.dta"), std::vector<uint8_t>(2 * kLongEcgRecordBytes, 0xAA));
        p->FileStore->LongEcgSignal[1] = 9;
        p->EcgId = id;
        EXPECT_EQ(p->SaveLongEcg(), 0);
        for (const uint8_t b : FileBytes(File("ekgd.dta"))) ASSERT_EQ(b, 0xAA);
        EXPECT_EQ(p->SaveTestEcgAndLayout(), 0);
    }
    fs::remove(File("ekgd.dta"));
    // The number is valid now, so only the absence of the files can stop the two saves.
    p->EcgId = 1;
    EXPECT_EQ(p->SaveLongEcg(), 0);
    EXPECT_EQ(p->SaveTestEcgAndLayout(), 0);
    EXPECT_FALSE(fs::exists(File("ekgd.dta")));
    EXPECT_FALSE(fs::exists(File("ekgp.dta")));
    EXPECT_FALSE(fs::exists(File("Otv.dta")));
}

// The test ECG and the lead layout go to records EcgId of their files; the
// layout record carries its fields at the file offsets.
TEST_F(PatientFileStoreFolder, TestEcgAndLayout) {
    auto p = OnFolder(2);
    WriteBytes(File("ekgp.dta"), std::vector<uint8_t>(2 * kTestEcgRecordBytes, 0));
    WriteBytes(File("Otv.dta"), std::vector<uint8_t>(2 * kLayoutRecordBytes, 0));
    const auto synthetic_signal = std::make_unique<LeadSamples>();
    FillSynthetic(*synthetic_signal);
    const LeadSamples& synthetic = *synthetic_signal;
    // The sample count stays at its reset value 0 in this test, so the test ECG has to be packed
    // with a length of its own.
    p->StoreTestEcgHead(synthetic);
    Otved& o = p->FileStore->FileLeadLayout;
    o.GroupLeadCount = 6;
    // Descending numbers make each entry differ from its index, so a shifted or reversed list
    // would show in the bytes.
    for (int i = 1; i <= 12; ++i) o.LeadOrderList[i] = static_cast<int16_t>(13 - i);
    o.LayoutValue = -2;
    o.LayoutMode = 0x0102;
    p->EcgId = 2;
    EXPECT_EQ(p->SaveTestEcgAndLayout(), 0);

    const std::vector<uint8_t> layout = FileBytes(File("Otv.dta"));
    ASSERT_EQ(layout.size(), 64u);
    // Count, twelve order entries, the 32-bit value -2 and the mode take 2 + 24 + 4 + 2 = 32
    // bytes, each low byte first; 0x0102 therefore ends the record as 2, 1.
    const std::vector<uint8_t> expected = {6, 0, 12, 0, 11, 0, 10, 0, 9, 0, 8,    0,    7,    0,    6, 0,
                                           5, 0, 4,  0, 3,  0, 2,  0, 1, 0, 0xFE, 0xFF, 0xFF, 0xFF, 2, 1};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), layout.begin() + 32));
    EXPECT_EQ(layout[31], 0);

    const std::vector<uint8_t> test = FileBytes(File("ekgp.dta"));
    TPacientInfo q;
    for (int lead = 1; lead <= 3; ++lead)
        for (int b = 1; b <= 1404; ++b)
            q.FileStore->PackedTestEcg[lead][b] =
                test[kTestEcgRecordBytes + static_cast<std::size_t>((lead - 1) * 1404 + b - 1)];
    // Kinds 1 and 6 unpack the same three leads, while 0 and 7 just outside them give zeros. The
    // packed form holds 1248 samples in 1404 bytes, and samples 1249 and 1250 repeat the last of
    // them to fill the head.
    for (const int16_t kind : {int16_t{1}, int16_t{6}}) {
        q.SetTestEcgKind(kind);
        q.UnpackTestEcg();
        for (int lead = 1; lead <= 3; ++lead) {
            for (int i = 1; i <= kTestEcgSamples; ++i)
                ASSERT_EQ(q.FileStore->TestEcgSignal[lead][i], synthetic[lead][i]) << lead << " " << i;
            EXPECT_EQ(q.FileStore->TestEcgSignal[lead][1249], synthetic[lead][1248]);
            EXPECT_EQ(q.FileStore->TestEcgSignal[lead][1250], synthetic[lead][1248]);
        }
    }
    for (const int16_t kind : {int16_t{0}, int16_t{7}}) {
        q.SetTestEcgKind(kind);
        q.UnpackTestEcg();
        for (int i = 1; i <= kTestEcgHeadSamples; ++i) ASSERT_EQ(q.FileStore->TestEcgSignal[2][i], 0);
    }
}

TEST_F(PatientFileStoreFolder, DeletePatientEcgFile) {
    auto p = OnFolder(1);
    WriteBytes(File("d7.dta"), {1});
    // The second name ends in the same digit, so it would vanish too if the number were matched
    // loosely.
    WriteBytes(File("d17.dta"), {1});
    p->EcgId = 7;
    p->DeletePatientEcgFile();
    EXPECT_FALSE(fs::exists(File("d7.dta")));
    EXPECT_TRUE(fs::exists(File("d17.dta")));
    p->DeletePatientEcgFile();  // already gone: nothing happens
}

TEST(PatientFileNames, DivideFIO) {
    struct Case {
        const char* text;
        PersonName expected;
    };
    // With only two words, the second is taken as initials: its first two letters become the
    // second and third parts. With three words it stays whole, and a fourth word is dropped. Tabs
    // and line ends separate words like spaces. The Cyrillic cases need letters, not bytes, to be
    // split and raised to upper case.
    const Case cases[] = {
        {"abcd  ijk   efgh", {"ABCD", "IJK", "EFGH"}},
        {"abcd xy", {"ABCD", "X", "Y"}},
        {" \tabcd \n", {"ABCD", "", ""}},
        {"abcd xy z", {"ABCD", "XY", "Z"}},
        {"a b c d", {"A", "B", "C"}},
        {"abcd x", {"ABCD", "X", ""}},
        {"", {"", "", ""}},
        {"иванов ип", {"ИВАНОВ", "И", "П"}},
        {"петров  иван  ильич", {"ПЕТРОВ", "ИВАН", "ИЛЬИЧ"}},
    };
    for (const Case& c : cases) EXPECT_EQ(DivideFIO(c.text), c.expected) << c.text;
}

// A patient file that is a link is refused (ELOOP) and what it points to is
// left as it is.
TEST_F(PatientFileStoreFolder, LinkedFileIsNotWrittenThrough) {
    RecordsProcess().PatientFileSampleCount = 8;
    auto p = OnFolder(2);
    const fs::path target = File("elsewhere.bin");
    // The target has the full size of two records and the number is valid, so nothing but the link
    // itself can make the save fail.
    WriteBytes(target, std::vector<uint8_t>(2 * kLongEcgRecordBytes, 0xAA));
    fs::create_symlink(target, File("ekgd.dta"));
    p->FileStore->LongEcgSignal[1] = 9;
    p->EcgId = 1;
    EXPECT_EQ(p->SaveLongEcg(), ELOOP);
    for (const uint8_t b : FileBytes(target)) ASSERT_EQ(b, 0xAA);
}
