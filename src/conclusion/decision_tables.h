// Loading of the decision-table files of the "us" folder and the clearing of
// the finding flags.
#pragma once

#include <stdexcept>
#include <string>

namespace ecg {

// Folder of the decision-table files; set by the request side before loading.
extern std::string DataFolder;

// A decision-table file that cannot be opened or read.
class TableFileError : public std::runtime_error {
public:
    explicit TableFileError(const std::string& what) : std::runtime_error(what) {}
};

// Reads every decision-table file from DataFolder, in the fixed order; an
// empty "uss.tmp" is created when it is missing.  The first other missing or
// unreadable file stops the loading with a TableFileError naming it.
void LoadDecisionTables();

// Sets every finding flag to 0.
void ClearFindingFlags();

}  // namespace ecg
