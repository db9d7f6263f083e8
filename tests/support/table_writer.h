// Writes decision-table files from a readable description, for tests.
//
// The description is a JSON object with one member per file of the "us"
// folder, named as the file ("us1.dta", "ud92.dta", "uss.tmp", ...):
//
//   - a table file ("us1.dta" .. "us8.dta", "ud5.dta", "ud6.dta", "ud9.dta",
//     "ud10.dta", "ud91.dta"): an array of records, each an object whose
//     members are the record's field names ("Number", "Property", "Values",
//     "TestLeads", "Comment", ...).  A missing field is 0 (an empty text);
//     "Number" defaults to the record's position from 1.  An array field is
//     a JSON array from element 1 (nested for several dimensions; a shorter
//     array leaves the rest 0).  Texts are UTF-8, written as length-prefixed
//     Windows-1251.
//   - a single-record file ("us0.dta", "ud0.dta", "usp.dta", "ud92.dta",
//     "uss.tmp", "usd.tmp"): one such object ("Entries" for the order lists;
//     "V1" .. "V10", "PhraseFlags" for the finding flags).
//   - "ust.dta": an array of lines, written with a LF after each.
//   - any file: {"raw_hex": "00ff..."} writes exactly those bytes, and a
//     table or single-record file may be {"records": [...], "truncate_to": n}
//     (the records' bytes cut or zero-padded to n bytes).
//
// The top-level member "absent": [names] removes those files.  Files the
// description does not name are left as they are in the folder.
//
// The offsets are those of the table tools' record format
// (tools/tables/table_format.h), typed apart from the library's decoder, so
// that an offset mistaken in one shows in the tests of the other.  Texts are
// written in the library's own Windows-1251 form ("?" for a character the
// code page cannot hold); the lines of "ust.dta" as the UTF-8 they are given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ecg::test {

// The bytes of one record of `record` type ("Usl0" .. "Usl10", "Usl91",
// "Usl92", "Uslp", "Sled") from its JSON object.  An unknown field name, a
// value that does not fit its field or an array longer than its field is a
// std::invalid_argument naming it.
std::vector<uint8_t> EncodeRecord(const std::string& record, const nlohmann::json& fields);

// The record type that file `name` holds ("us1.dta" -> "Usl1").
std::string RecordOfFile(const std::string& name);

// Writes the files of `description` into folder `us` (created when missing).
void WriteTableFiles(const std::filesystem::path& us, const nlohmann::json& description);

// The smallest complete set of every file whose tables are in force: one
// order-list entry, one statement with a text and a code, a statement order,
// one explanation line, empty other tables and empty "uss.tmp"/"usd.tmp".
nlohmann::json MinimalTableSet();

// Writes MinimalTableSet(), with the members of `changes` replacing its own
// (a member set to null removes that file), into `us`.
void WriteMinimalTableSet(const std::filesystem::path& us, const nlohmann::json& changes = nlohmann::json::object());

}  // namespace ecg::test
