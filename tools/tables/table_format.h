// The packed record format of the decision-table files of the "us" folder,
// shared by the table compiler, the decompiler and the tests' table writer.
//
// A record is described as a JSON object whose members are the record's
// field names ("Number", "Property", "Values", "TestLeads", "Comment", ...).
// A missing field is 0 (an empty text).  An array field is a JSON array
// from element 1 (nested for several dimensions; a shorter array leaves the
// rest 0); `RowClass` of "Usl92" is the one array whose innermost index
// starts at 0.  Texts are UTF-8 in JSON and length-prefixed Windows-1251 in
// the file.
//
// A folder description is a JSON object with one member per file, named as
// the file ("us1.dta", "ud92.dta", "uss.tmp", ...):
//   - a table file ("us1.dta" .. "us8.dta", "ud5.dta", "ud6.dta", "ud9.dta",
//     "ud10.dta", "ud91.dta"): an array of records; "Number" defaults to the
//     record's position from 1;
//   - a single-record file ("us0.dta", "ud0.dta", "usp.dta", "ud92.dta",
//     "uss.tmp", "usd.tmp"): one record object ("Entries" for the order
//     lists; "V1" .. "V10", "PhraseFlags" for the finding flags);
//   - "ust.dta": an array of lines, written with a LF after each;
//   - any file: {"raw_hex": "00ff..."} writes exactly those bytes, and a
//     table or single-record file may be {"records": [...], "truncate_to": n}
//     (the records' bytes cut or zero-padded to n bytes).
// The member "absent": [names] removes those files.
//
// This library is a build and test tool; the conclusion reads the files
// with its own decoder, so an offset mistaken in one shows in the tests of
// the other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ecg::table_format {

// UTF-8 text -> the bytes a file holds.
using TextEncoder = std::function<std::string(std::string_view)>;

// How texts are written: the record fields and the lines of "ust.dta".  An
// empty encoder is the strict Windows-1251 conversion below.
struct TextForms {
    TextEncoder fields;
    TextEncoder lines;
};

// Strict conversion: a character that Windows-1251 cannot hold, a control
// character or malformed UTF-8 is a std::invalid_argument naming it.
std::string Utf8ToCp1251Strict(std::string_view utf8);
// The UTF-8 text of Windows-1251 bytes (0x98, which the code page leaves
// undefined, reads as U+2015).
std::string Cp1251ToUtf8(std::string_view cp1251);

// The record types and their sizes in bytes.
const std::vector<std::string>& RecordNames();
int RecordSize(const std::string& record);

// The record type that file `name` holds ("us1.dta" -> "Usl1"); an unknown
// name is a std::invalid_argument.
std::string RecordOfFile(const std::string& name);
// Whether `name` is a file of many records (as opposed to one record).
bool IsTableFile(const std::string& name);
// The twenty files of a complete folder, in a fixed order.
const std::vector<std::string>& FolderFiles();

// The bytes of one record from its JSON object.  An unknown field name, a
// value that does not fit its field or an array longer than its field is a
// std::invalid_argument naming it.
std::vector<uint8_t> EncodeRecord(const std::string& record, const nlohmann::json& fields,
                                  const TextForms& forms = {});

// The JSON object of one record's bytes (exactly RecordSize bytes): every
// field whose content is not all zero, arrays cut after their last non-zero
// element (nested arrays as a whole), texts as UTF-8.  A text length above
// its field's capacity is a std::invalid_argument.  The fields that the
// format marks as not read are kept, so that the round trip is exact.
nlohmann::json DecodeRecord(const std::string& record, const std::vector<uint8_t>& bytes);

// The bytes of one file of a folder description.
std::vector<uint8_t> FileBytes(const std::string& name, const nlohmann::json& value, const TextForms& forms = {});

// The permissions of a written set, whatever the umask: the library refuses
// a tables folder or file that its group or others may write, so a set
// written under a umask that lets the group write would never load.
inline constexpr std::filesystem::perms kSetFolderPermissions = std::filesystem::perms(0755);
inline constexpr std::filesystem::perms kSetFilePermissions = std::filesystem::perms(0644);

// Writes the files of `description` into folder `us` (created when missing),
// the folder with kSetFolderPermissions, each file with kSetFilePermissions.
void WriteTableFiles(const std::filesystem::path& us, const nlohmann::json& description,
                     const TextForms& forms = {});

// The manifest of a compiled set, "manifest.txt" beside its files: one
// LF-ended line per file of ManifestFiles(), in that order, three fields
// separated by one blank each:
//   <file name> <size in bytes, decimal> <SHA-256, 64 lower-case hex digits>
// The finding-flag files "uss.tmp" and "usd.tmp" are not listed: the library
// creates them and their content never outlives a loading.  The library
// refuses a set whose files differ from their lines.
inline constexpr const char* kManifestFile = "manifest.txt";
const std::vector<std::string>& ManifestFiles();

// SHA-256 of a byte string as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const std::vector<uint8_t>& bytes);

// The manifest text of the files of folder `us` as they are on disk; a file
// that is missing is a std::runtime_error naming it.
std::string ManifestText(const std::filesystem::path& us);

// Writes ManifestText(us) into `us`, replacing an earlier manifest, with
// kSetFilePermissions.
void WriteManifest(const std::filesystem::path& us);

// The normalised description of a folder's files: each of FolderFiles()
// that exists, decoded record by record ("Number" kept), "ust.dta" as its
// lines (a line that is valid UTF-8 as it is, any other as Windows-1251, a
// trailing CR removed).  A file whose size is not a whole number of records is a
// std::invalid_argument.
nlohmann::json ReadTableFolder(const std::filesystem::path& us);

// The normalised form of a description in records: every record encoded and
// decoded again, so that zero fields and trailing zero elements drop out and
// numbers take the form the file holds.  Inputs with "raw_hex" or
// "truncate_to" are refused.
nlohmann::json NormaliseDescription(const nlohmann::json& description, const TextForms& forms = {});

}  // namespace ecg::table_format
