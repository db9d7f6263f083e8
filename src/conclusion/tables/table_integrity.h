// The integrity of a decision-table set: the manifest its compiler writes
// beside the files, and the references between the tables.
//
// Manifest.  "manifest.txt" in the folder of the set: one line per table
// file, LF-ended, three fields separated by one blank each:
//
//   <file name> <size in bytes, decimal> <SHA-256 of the file, 64 lower-case hex digits>
//
// It lists every file of kManifestFiles exactly once and nothing else (the
// finding-flag files "uss.tmp" and "usd.tmp" are scratch files whose content
// never survives a loading).  A set with a manifest is verified file by file
// as it is read; a set without one loads unverified.
//
// References.  The order lists name composite rules, count rules and
// statements; every term (a kind and a row) names a row of the condition,
// rule and statement tables: the statement branches, their exceptions and
// the statements' checks, the terms of the composite and count rules, the
// phrase prerequisites, and the comparison's class gates, change-row gates
// and sub-conditions and increase and decrease gates.  A row
// beyond its table's loaded count reads as a finding that never holds (an
// emptied or cut table would silently drop every conclusion built on it), so
// such a set is not put in force.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "conclusion/conclusion_area.h"

namespace ecg {

inline constexpr const char* kManifestFile = "manifest.txt";

// The files a manifest lists, in the order of loading.
inline constexpr std::array<const char*, 18> kManifestFiles = {
    "us0.dta", "us1.dta", "us2.dta", "us3.dta", "us4.dta",  "us5.dta",  "us6.dta",  "usp.dta", "us7.dta",
    "ust.dta", "us8.dta", "ud0.dta", "ud5.dta", "ud6.dta", "ud9.dta", "ud10.dta", "ud91.dta", "ud92.dta"};

// Largest manifest read, far above the eighteen lines it holds.
inline constexpr std::size_t kManifestLimit = 1 << 16;

struct ManifestEntry {
    unsigned long long size = 0;
    std::string sha256;  // 64 lower-case hexadecimal digits
};

// The entries of a manifest's text by file name.  Every line that does not
// follow the format, a file named twice or not at all, and a name that is
// not a table file is added to `faults`, naming the line or the file.
std::map<std::string, ManifestEntry> ParseManifest(const std::string& text, std::vector<std::string>& faults);

// Every reference of the loaded tables to a row beyond its table's count:
// the entries of both order lists (composite rules, count rules and
// statements of their bank), the branches, exceptions and checks of the
// statements each list names, the terms of every composite and count rule of
// both banks, the prerequisites of the phrases each bank evaluates, and the
// comparison's gates and sub-conditions (read in the dynamics bank).  Each
// fault names the referring file and row and the table it reaches into.
std::vector<std::string> ReferencesBeyondTables(const LoadedDecisionTables& t);

}  // namespace ecg
