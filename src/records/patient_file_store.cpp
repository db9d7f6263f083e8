// Patient-file store of the patient container: the folder of patient files,
// the packed standard, long and test ECGs, and the stored-ECG record with
// its block extrema.  File layout and delta code: patient_file_store.h.
#include "records/patient_file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/file_system.h"
#include "base/text_encoding.h"
#include "records/patient_info.h"
#include "records/process_context.h"

namespace ecg {
namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// The file `name` of the folder ("" is the current directory).
std::filesystem::path StoreFile(const std::string& folder, const std::string& name) {
    return std::filesystem::path(folder) / name;
}

// The error_code overload turns a failed lookup, such as a missing folder, into false instead of
// an exception. It follows links, so a linked file passes here and is refused only by the open in
// WriteRecord.
bool FileExists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// Writes `bytes` as record `number` (from 1) of an existing file, in place;
// the file is never created, and never reached through a link (ELOOP).  0
// or the errno of the failing step.
int WriteRecord(const std::filesystem::path& p, int32_t number, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    const FileDescriptor file(fd);
    // Records have no header before them and are all as long as `bytes`, so the caller must pass a
    // full record: number 3 of a 32-byte record starts at offset 64. The widening comes before the
    // multiplication, which keeps large files out of 32-bit overflow.
    const off_t offset = static_cast<off_t>(number - 1) * static_cast<off_t>(bytes.size());
    std::size_t done = 0;
    // pwrite may take fewer bytes than asked, so the loop resumes at `done` until the record is
    // complete.
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(file.get(), bytes.data() + done, bytes.size() - done,
                                   offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno; it is reported as EIO so that the loop cannot spin without
        // progress.
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Writes the low `bytes` bytes of the value, lowest first, whatever the byte order of the host:
// 300 in two bytes becomes 2C 01. An index outside `out` throws.
void PutLittleEndian(std::vector<uint8_t>& out, std::size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.at(at + static_cast<std::size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
}

// Each byte is widened to unsigned before its shift, because a top byte of 128 or more shifted as
// a signed int would reach the sign bit.
int32_t GetInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// `Otved` in its 32-byte file form:
//   0 GroupLeadCount i16, 2 LeadOrderList 12 x i16, 26 LayoutValue i32,
//   30 LayoutMode i16.
std::vector<uint8_t> LayoutRecordBytes(const Otved& o) {
    // The fields fill the record without gaps: 2 + 12 x 2 = 26, + 4 = 30, + 2 = 32. The size of
    // this vector is also the record stride in WriteRecord.
    std::vector<uint8_t> out(kLayoutRecordBytes, 0);
    // The cast through uint16_t keeps the two's complement bits, so -1 is stored as FF FF.
    PutLittleEndian(out, 0, static_cast<uint16_t>(o.GroupLeadCount), 2);
    for (int i = 1; i <= 12; ++i)
        PutLittleEndian(out, 2 + 2 * static_cast<std::size_t>(i - 1), static_cast<uint16_t>(o.LeadOrderList[i]), 2);
    PutLittleEndian(out, 26, static_cast<uint32_t>(o.LayoutValue), 4);
    PutLittleEndian(out, 30, static_cast<uint16_t>(o.LayoutMode), 2);
    return out;
}

// The bytes of nested byte arrays, outer index first.
template <typename Rows>
std::vector<uint8_t> RowBytes(const Rows& rows) {
    std::vector<uint8_t> out;
    for (const auto& row : rows) out.insert(out.end(), row.begin(), row.end());
    return out;
}

}  // namespace

void TPacientInfo::SetPatientFileFolder(const std::string& folder) {
    TPatientFileStore& fs = *FileStore;
    // Setting the same folder again keeps the selected EcgId and does not measure dan.dta anew.
    if (folder == fs.PatientFileFolder) return;
    fs.PatientFileFolder = folder;
    // EcgId is a record number within one folder, so it means nothing in the new one.
    EcgId = 0;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(StoreFile(folder, "dan.dta"), ec);
    // The quotient drops an incomplete record at the end of the file. Without a readable dan.dta
    // the count is 0, and then the save methods below find no valid EcgId and write nothing.
    fs.PatientFileRecordCount = ec ? 0 : ToInt32(static_cast<long long>(size / kPatientRecordBytes));
}

// A missing pos.dta gives position 1, while one that exists but cannot be read in full throws.
int32_t TPacientInfo::ReadLastPosition() const {
    const TPatientFileStore& fs = *FileStore;
    const std::filesystem::path p = StoreFile(fs.PatientFileFolder, "pos.dta");
    if (!FileExists(p)) return 1;
    // A short read leaves errno alone, so it is cleared first; a 0 afterwards tells a short file
    // from a system error in the message.
    errno = 0;
    File f(std::fopen(p.c_str(), "rb"), &std::fclose);
    uint8_t record[kPositionRecordBytes];
    if (!f || std::fread(record, 1, sizeof record, f.get()) != sizeof record)
        throw PatientFileError("Cannot read the first record of " + p.string() + ": " +
                               (errno ? std::generic_category().message(errno) : std::string("file too short")));
    const int32_t position = GetInt32(record + 6);
    // A position outside the records falls back to the last one: with 40 records a stored 57 gives
    // 40. With no records the result is 0.
    return position >= 1 && position <= fs.PatientFileRecordCount ? position : fs.PatientFileRecordCount;
}

void TPacientInfo::DeletePatientEcgFile() const {
    std::error_code ec;
    const std::filesystem::path p = StoreFile(FileStore->PatientFileFolder, "d" + std::to_string(EcgId) + ".dta");
    if (FileExists(p)) std::filesystem::remove(p, ec);
}

void TPacientInfo::PackStandardEcg() {
    TPatientFileStore& fs = *FileStore;
    const int32_t count = RecordsProcess().PatientFileSampleCount;
    // Slot s holds the lead that kPackedStandardLeads names, and UnpackStandardEcg reads through
    // the same table. Leads 3 and 5 are computed again on unpacking.
    for (int s = 1; s <= 10; ++s)
        PackDeltaLead(fs.StoredSignal[kPackedStandardLeads[s - 1]], 1, count, fs.PackedStandardEcg[s]);
}

void TPacientInfo::UnpackStandardEcg() {
    TPatientFileStore& fs = *FileStore;
    const int32_t count = RecordsProcess().PatientFileSampleCount;
    for (int lead = 1; lead <= 12; ++lead)
        for (int32_t i = 1; i <= count; ++i) (*PreparedSignalCopy)[lead][i] = 0;
    // The layout mode and the time come from the container's current state, not from the packed
    // data.
    fs.StoredLayoutMode = LeadLayout.LayoutMode;
    fs.StoredEcgDateTime = GetEcgDateTime();
    LeadSamples& stored = fs.StoredSignal;
    // All ten leads must be unpacked before the next loop, which reads leads 1, 2, 4 and 6.
    for (int s = 1; s <= 10; ++s)
        UnpackDeltaLead(fs.PackedStandardEcg[s], count, stored[kPackedStandardLeads[s - 1]], 1);
    // III = II - I, aVL = -(aVR + aVF).
    for (int32_t i = 1; i <= count; ++i) {
        // The difference of two 16-bit samples may need 17 bits, so it is formed wider and then
        // narrowed with a check. For I = 100, II = 150, aVR = -125 and aVF = 100 this gives III =
        // 50 and aVL = 25.
        stored[3][i] = ToInt16(static_cast<long long>(stored[2][i]) - stored[1][i]);
        stored[5][i] = ToInt16(-(static_cast<long long>(stored[4][i]) + stored[6][i]));
    }
    *RawSignal = stored;
    StorePreparedSignals(stored);
}

int TPacientInfo::SaveLongEcg() {
    TPatientFileStore& fs = *FileStore;
    const int32_t count = RecordsProcess().PatientFileSampleCount;
    // The long ECG is one continuous signal cut into three stretches of `count` samples; with a
    // count of 2500 they start at 1, 2501 and 5001. Packing precedes the checks, so PackedLongEcg
    // is renewed even when nothing is written.
    for (int k = 1; k <= 3; ++k)
        PackDeltaLead(fs.LongEcgSignal, 1 + static_cast<long long>(k - 1) * count, count, fs.PackedLongEcg[k]);
    const std::filesystem::path p = StoreFile(fs.PatientFileFolder, "ekgd.dta");
    // A result of 0 means that no write failed, not that a record was written.
    if (!FileExists(p) || EcgId < 1 || EcgId > fs.PatientFileRecordCount) return 0;
    return WriteRecord(p, EcgId, RowBytes(fs.PackedLongEcg));
}

void TPacientInfo::UnpackLongEcg() {
    TPatientFileStore& fs = *FileStore;
    const int16_t lead = PatientRecord.Get16(Ishod::kLongEcgLead);
    // A lead number outside 1..12 marks a record without a long ECG, and the whole signal is
    // zeroed so that no earlier patient's trace remains.
    if (lead < 1 || lead > 12) {
        fs.LongEcgSignal.Fill(int16_t{0});
        return;
    }
    const int32_t count = RecordsProcess().PatientFileSampleCount;
    for (int k = 1; k <= 3; ++k)
        UnpackDeltaLead(fs.PackedLongEcg[k], count, fs.LongEcgSignal, 1 + static_cast<long long>(k - 1) * count);
}

int TPacientInfo::SaveTestEcgAndLayout() {
    TPatientFileStore& fs = *FileStore;
    // Only leads 1..3 are packed, although StoreTestEcgHead fills twelve.
    for (int lead = 1; lead <= 3; ++lead)
        PackDeltaLead(fs.TestEcgSignal[lead], 1, kTestEcgSamples, fs.PackedTestEcg[lead]);
    if (EcgId < 1 || EcgId > fs.PatientFileRecordCount) return 0;
    int result = 0;
    const std::filesystem::path test = StoreFile(fs.PatientFileFolder, "ekgp.dta");
    if (FileExists(test)) result = WriteRecord(test, EcgId, RowBytes(fs.PackedTestEcg));
    const std::filesystem::path layout = StoreFile(fs.PatientFileFolder, "Otv.dta");
    if (FileExists(layout)) {
        const int r = WriteRecord(layout, EcgId, LayoutRecordBytes(fs.FileLeadLayout));
        // The two files are written independently: a failure on ekgp.dta does not stop the layout
        // record, and the first error is the one returned.
        if (result == 0) result = r;
    }
    return result;
}

void TPacientInfo::UnpackTestEcg() {
    TPatientFileStore& fs = *FileStore;
    const int16_t kind = PatientRecord.Get16(Ishod::kTestEcgKind);
    for (int lead = 1; lead <= 3; ++lead) {
        auto& samples = fs.TestEcgSignal[lead];
        // Without a valid kind only the head of these three leads is zeroed; later samples and
        // leads 4..12 keep their values.
        if (kind < 1 || kind > 6) {
            for (int i = 1; i <= kTestEcgHeadSamples; ++i) samples[i] = 0;
            continue;
        }
        UnpackDeltaLead(fs.PackedTestEcg[lead], kTestEcgSamples, samples, 1);
        // The last unpacked sample is held to the end of the head, so the trace runs on level
        // instead of jumping to old values.
        for (int i = kTestEcgSamples + 1; i <= kTestEcgHeadSamples; ++i) samples[i] = samples[kTestEcgSamples];
    }
}

void TPacientInfo::StoreTestEcgHead(const LeadSamples& signal) {
    for (int lead = 1; lead <= 12; ++lead)
        for (int i = 1; i <= kTestEcgHeadSamples; ++i) FileStore->TestEcgSignal[lead][i] = signal[lead][i];
}

void TPacientInfo::LoadTestEcgHead(LeadSamples& signal) const {
    // Samples behind the head are not kept by StoreTestEcgHead, so they read as zero here.
    signal.Fill(int16_t{0});
    for (int lead = 1; lead <= 12; ++lead)
        for (int i = 1; i <= kTestEcgHeadSamples; ++i) signal[lead][i] = FileStore->TestEcgSignal[lead][i];
}

// The block takes the place of the container's embedded stored-ECG record
// (PreparedSignalCopy .. LeadMeans); the stored and prepared signals follow
// it, and the block extrema and lead means are computed anew.
void TPacientInfo::LoadStoredEcgRecord(const TECG& block) {
    TPatientFileStore& fs = *FileStore;
    *PreparedSignalCopy = block.Samples;
    fs.StoredLayoutMode = block.LayoutMode;
    // ComputeBlockExtremaAndMeans below overwrites these for the blocks within the current sample
    // count; blocks beyond it keep the values copied here.
    fs.BlockMinima = block.BlockMinima;
    fs.BlockMaxima = block.BlockMaxima;
    ChannelLeadCodes = block.ChannelLeadCodes;
    fs.StoredGroupSize = block.GroupSize;
    fs.StoredEcgDateTime = block.EcgDateTime;
    fs.LeadMeans = block.LeadMeans;
    // The group count and the mode are passed on to the layout that SaveTestEcgAndLayout writes;
    // its lead order and LayoutValue stay as they were.
    fs.FileLeadLayout.GroupLeadCount = ToInt16(fs.StoredGroupSize);
    fs.FileLeadLayout.LayoutMode = fs.StoredLayoutMode;
    fs.StoredSignal = *PreparedSignalCopy;
    *PreparedSignal = fs.StoredSignal;
    ComputeBlockExtremaAndMeans();
}

// Minimum and maximum of every 25-sample block (at most 300 blocks) and the
// mean of every lead over samples 1..count of PreparedSignalCopy.  The mean
// is the integer quotient; a count of 0 is a division error.
void TPacientInfo::ComputeBlockExtremaAndMeans() {
    TPatientFileStore& fs = *FileStore;
    const int32_t count = RecordsProcess().PatientFileSampleCount;
    const LeadSamples& signal = *PreparedSignalCopy;
    CheckedArray<long long, 1, 12> sums;
    for (int32_t i = 1; i <= count; ++i) {
        // Samples 1..25 fall in block 1 and sample 26 opens block 2, so 7500 samples fill 300
        // blocks. A last block may be shorter.
        const long long block = (i - 1) / kExtremaBlockSamples + 1;
        const bool first_of_block = (i - 1) % kExtremaBlockSamples == 0;
        for (int lead = 1; lead <= 12; ++lead) {
            const int16_t v = signal[lead][i];
            int16_t& lo = fs.BlockMinima[lead][block];
            int16_t& hi = fs.BlockMaxima[lead][block];
            if (first_of_block) {
                // The first sample seeds both extrema, so values left from an earlier signal
                // cannot survive in the block.
                lo = hi = v;
            } else {
                if (v < lo) lo = v;
                if (v > hi) hi = v;
            }
            sums[lead] += v;
        }
    }
    for (int lead = 1; lead <= 12; ++lead) fs.LeadMeans[lead] = ToInt16(CheckedDiv(sums[lead], count));
}

void TPacientInfo::StoreSignals(const LeadSamples& signal) {
    FileStore->StoredSignal = signal;
    StorePreparedSignals(FileStore->StoredSignal);
}

// Clears only the first kSignalHeadSamples of the stored and prepared signals; RawSignal and
// PreparedSignalCopy are not touched.
void TPacientInfo::ClearSignalHeads() {
    for (int lead = 1; lead <= 12; ++lead)
        for (int i = 1; i <= kSignalHeadSamples; ++i) {
            FileStore->StoredSignal[lead][i] = 0;
            (*PreparedSignal)[lead][i] = 0;
        }
}

// Returns the packed bytes as they stand, slot after slot, without packing first; after a change
// of StoredSignal, PackStandardEcg has to run before this.
std::vector<uint8_t> TPacientInfo::CopyPackedStandardEcg() const {
    return RowBytes(FileStore->PackedStandardEcg);
}

// The bytes have the same order as the record SaveLongEcg writes to ekgd.dta.
std::vector<uint8_t> TPacientInfo::CopyPackedLongEcg() const {
    return RowBytes(FileStore->PackedLongEcg);
}

std::vector<uint8_t> TPacientInfo::CopySecondPatientRecord() const {
    const uint8_t* p = FileStore->SecondPatientRecord.Data();
    return std::vector<uint8_t>(p, p + Ishod::kSize);
}

// Takes the whole stream, whatever its read position.
TByteArray MemoryStreamToVariant(const TMemoryStream& stream) {
    return stream.Bytes();
}

// Splits at blanks into surname, name and patronymic; absent parts stay empty. The ends are
// trimmed of control characters too, but inside the text only a blank separates, so a tab stays
// within its word.
PersonName DivideFIO(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
    const std::string_view s = text.substr(b, e - b);

    PersonName n;
    std::string* parts[3] = {&n.Surname, &n.Name, &n.Patronymic};
    int part = 0;
    bool in_blank = false;
    for (const char c : s) {
        if (c == ' ') {
            in_blank = true;
            continue;
        }
        if (in_blank) {
            // The part advances only when a new word begins, so a run of blanks counts as one
            // separator. A fourth word ends the loop and is dropped with all that follows.
            in_blank = false;
            if (++part == 3) break;
        }
        *parts[part] += c;
    }
    // Two initials written together: "XY" is name X, patronymic Y.
    const auto is_lead_byte = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    // Counts UTF-8 characters rather than bytes; `second` is the byte offset of the second one.
    // Two Cyrillic letters take four bytes and give chars = 2, second = 2.
    std::size_t chars = 0, second = 0;
    for (std::size_t i = 0; i < n.Name.size(); ++i)
        if (is_lead_byte(n.Name[i]) && ++chars == 2) second = i;
    if (chars == 2 && n.Patronymic.empty()) {
        // The patronymic is copied out before the name is cut. Both use a byte offset, so they
        // come before the conversion to upper case, which could change byte lengths.
        n.Patronymic = n.Name.substr(second);
        n.Name.resize(second);
    }
    n.Surname = Utf8ToUpper(n.Surname);
    n.Name = Utf8ToUpper(n.Name);
    n.Patronymic = Utf8ToUpper(n.Patronymic);
    return n;
}

}  // namespace ecg
