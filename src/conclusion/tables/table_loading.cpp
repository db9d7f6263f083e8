#include "conclusion/tables/decision_tables.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_system.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/process_context.h"

namespace ecg {
namespace {

std::string TablePath(const char* name) {
    std::string dir = ConclusionProcess().DataFolder;
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir + name;
}

// Checks only that the file opens; no table is read from it.
void CheckTable(const char* name) {
    const std::string path = TablePath(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw TableFileError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    ::close(fd);
}

}  // namespace

void LoadDecisionTables() {
    for (const char* name : kStatementTableFiles) CheckTable(name);
    EnsureFileExists(TablePath(kBaseFlagsFile));
    for (const char* name : kDynamicsTableFiles) CheckTable(name);
    CheckTable(kStatementTableFiles[0]);
    ClearFindingFlags();
}

void ClearFindingFlags() { CA().ecg.findings.FindingFlags = Sled{}; }

}  // namespace ecg
