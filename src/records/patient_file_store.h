// Patient-file store: a folder of fixed-record files holding patients and
// their ECGs, and the byte-wise delta code of the ECG blocks kept in them.
// The routines that move the container's fields to and from the files are
// methods of `TPacientInfo` (patient_info.h); this header holds the file
// layout, the delta code and the unit-level helpers.
//
// Files (little-endian, records back to back, no header; record n, counted
// from 1, lies at byte (n - 1) x record size):
//
//   file        record  content
//   dan.dta       616   one `Ishod` patient record
//   pos.dta        10   `Tpos`: day u16, month u16, year u16, position i32
//   ekgd.dta     8439   long ECG of patient n: three packed segments of 2813
//   ekgp.dta     4212   test ECG of patient n: three packed leads of 1404
//   Otv.dta        32   `Otved` lead layout of patient n
//   d<EcgId>.dta    -   per-patient file, only ever deleted here
//
// Delta code.  A lead of m samples is stored in blocks of one sign byte and
// up to eight magnitude bytes; block b covers samples 8b + 1 .. 8b + 8.  Bit
// l - 1 of the sign byte set means that the l-th sample of the block lies
// below the running value.  The running value starts at 0; each sample is
// the running value plus or minus its magnitude and becomes the new running
// value.  Magnitudes saturate at 255, so a larger step is spread over the
// following samples.  2500 samples take 312 full blocks and one of a sign
// byte and four magnitudes (2813 bytes); 1248 samples take 156 blocks
// (1404 bytes).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/checked.h"
#include "records/base64.h"
#include "records/memory_stream.h"

namespace ecg {

// Record sizes of the store's files, in bytes.
inline constexpr std::size_t kPatientRecordBytes = 616;       // dan.dta
inline constexpr std::size_t kPositionRecordBytes = 10;       // pos.dta
inline constexpr std::size_t kLongEcgRecordBytes = 3 * 2813;  // ekgd.dta
inline constexpr std::size_t kTestEcgRecordBytes = 3 * 1404;  // ekgp.dta
inline constexpr std::size_t kLayoutRecordBytes = 32;         // Otv.dta

// Samples of a stored standard-ECG lead, and of a test-ECG lead.
inline constexpr int kStoredLeadSamples = 2500;
inline constexpr int kTestEcgSamples = 1248;
// Samples of the test ECG that are kept per lead: the packed 1248 and the
// last of them twice more.
inline constexpr int kTestEcgHeadSamples = 1250;
// Samples of the signal heads that `ClearSignalHeads` clears.
inline constexpr int kSignalHeadSamples = 15200;
// Samples per block of the block extrema, and blocks at most.
inline constexpr int kExtremaBlockSamples = 25;
inline constexpr int kMaxExtremaBlocks = 300;

// Leads of the standard ECG kept in packed form, in block order: I, II,
// V1..V6, aVR, aVF.  III and aVL are derived when unpacking.
inline constexpr int kPackedStandardLeads[10] = {1, 2, 7, 8, 9, 10, 11, 12, 4, 6};

// A file of the store that exists but cannot be read as its records say.
class PatientFileError : public std::runtime_error {
public:
    explicit PatientFileError(const std::string& what) : std::runtime_error(what) {}
};

// Bytes of the delta code of `count` samples.
constexpr long long DeltaCodeBytes(long long count) {
    return count <= 0 ? 0 : 9 * (count / 8) + (count % 8 == 0 ? 0 : 1 + count % 8);
}

// Packs samples[first .. first + count - 1] into block[1 ..], running value
// from 0.  Every access is range-checked.  Returns the bytes written.
template <typename Samples, typename Block>
long long PackDeltaLead(const Samples& samples, long long first, long long count, Block& block) {
    long long out = 1;
    int32_t running = 0;
    for (long long j = 0; j < count; j += 8) {
        const long long sign_at = out++;
        uint8_t sign = 0;
        for (long long l = 0; l < 8 && j + l < count; ++l) {
            const int32_t d = static_cast<int32_t>(samples[first + j + l]) - running;
            int32_t magnitude;
            if (d < 0) {
                sign = static_cast<uint8_t>(sign | (1u << l));
                magnitude = -d < 255 ? -d : 255;
                running -= magnitude;
            } else {
                magnitude = d < 255 ? d : 255;
                running += magnitude;
            }
            block[out++] = static_cast<uint8_t>(magnitude);
        }
        block[sign_at] = sign;
    }
    return out - 1;
}

// Unpacks `count` samples from block[1 ..] into samples[first ..], running
// value from 0.  A sample outside the 16-bit range is a RangeError.
template <typename Block, typename Samples>
void UnpackDeltaLead(const Block& block, long long count, Samples& samples, long long first) {
    long long in = 1;
    int32_t running = 0;
    for (long long j = 0; j < count; j += 8) {
        const uint8_t sign = block[in++];
        for (long long l = 0; l < 8 && j + l < count; ++l) {
            const int32_t magnitude = block[in++];
            running = (sign >> l) & 1u ? running - magnitude : running + magnitude;
            samples[first + j + l] = ToInt16(running);
        }
    }
}

// A person's full name split into surname, name and patronymic, each in
// upper case (Cyrillic included).  Parts are separated by runs of blanks; a
// fourth part ends the walk; a name of exactly two characters with no
// patronymic is taken as two initials written together.
struct PersonName {
    std::string Surname;
    std::string Name;
    std::string Patronymic;
    bool operator==(const PersonName&) const = default;
};
PersonName DivideFIO(std::string_view text);

// The stream's bytes, all of them whatever its position, as an array
// indexed from 0.
TByteArray MemoryStreamToVariant(const TMemoryStream& stream);

}  // namespace ecg
