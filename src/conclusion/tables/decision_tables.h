// The decision tables: the files of the "us" folder, their loading, the
// clearing of the findings and the evaluators of single condition rows.
//
// Steps:
//   table records         the record of every file, decoded into the types of
//                         table_records.h
//   loading               LoadDecisionTables: every file in its fixed order
//                         into the tables of the conclusion area, with the
//                         row counts and the bank selector
//   clearing              ClearFindingFlags before the single-ECG conclusion,
//                         ClearDynamicsFindingFlags before the comparison
//   condition evaluators  one condition row for one lead: a coded property,
//                         a parameter against a threshold, two parameters, a
//                         value of the current against the earlier ECG, two
//                         leads; the prerequisites of a phrase; whether a lead
//                         may be evaluated
#pragma once

#include <array>
#include <stdexcept>
#include <string>

namespace ecg {

// The files of the folder, each group in the order of loading: the statement
// tables, then "uss.tmp" (created empty when missing), then the dynamics
// tables; the first statement table is read once more at the end.
inline constexpr std::array<const char*, 11> kStatementTableFiles = {
    "us0.dta", "us1.dta", "us2.dta", "us3.dta", "us4.dta", "us5.dta",
    "us6.dta", "usp.dta", "us7.dta", "ust.dta", "us8.dta"};
inline constexpr const char* kBaseFlagsFile = "uss.tmp";
inline constexpr std::array<const char*, 8> kDynamicsTableFiles = {
    "ud0.dta", "ud5.dta", "ud6.dta", "ud9.dta", "ud10.dta", "ud91.dta", "ud92.dta", "usd.tmp"};

// A decision-table file that cannot be opened or read.
class TableFileError : public std::runtime_error {
public:
    explicit TableFileError(const std::string& what) : std::runtime_error(what) {}
};

// Reads every decision-table file from DataFolder (conclusion/
// process_context.h), in the fixed order; an empty "uss.tmp" is created when
// it is missing.  The first other missing or unreadable file stops the
// loading with a TableFileError naming it.
void LoadDecisionTables();

// Sets every finding flag to 0.
void ClearFindingFlags();

}  // namespace ecg
