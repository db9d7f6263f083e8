/*
 * Opens and closes the table files one by one, stopping with an exception at the first that fails,
 * and resets the finding flags once all have passed.
 */
#include "conclusion/decision_tables.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "analysis/work_area.h"
#include "base/file_system.h"

namespace ecg {

std::string DataFolder;

namespace {

std::string TablePath(const char* name) {
    std::string dir = DataFolder;
    // The empty test comes first because back() on an empty string is undefined; "/d/us" and
    // "/d/us/" both give "/d/us/us0.dta".
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir + name;
}

// Interim loader: checks that the file can be opened.
void CheckTable(const char* name) {
    const std::string path = TablePath(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw TableFileError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    ::close(fd);
}

}  // namespace

void LoadDecisionTables() {
    for (const char* name : {"us0.dta", "us1.dta", "us2.dta", "us3.dta", "us4.dta", "us5.dta", "us6.dta", "usp.dta",
                             "us7.dta", "ust.dta", "us8.dta"})
        CheckTable(name);
    EnsureFileExists(TablePath("uss.tmp"));
    for (const char* name : {"ud0.dta", "ud5.dta", "ud6.dta", "ud9.dta", "ud10.dta", "ud91.dta", "ud92.dta",
                             "usd.tmp", "us0.dta"})
        CheckTable(name);
    // Reached only when no check above has thrown, so a failed load leaves the earlier flags as
    // they were.
    ClearFindingFlags();
}

void ClearFindingFlags() { WA().concl.FindingFlags = Sled{}; }

}  // namespace ecg
