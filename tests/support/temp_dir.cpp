#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "base/log.h"
#include "conclusion/tables/decision_tables.h"

namespace ecg::test {

ScopedWorkDir::ScopedWorkDir() : old_(std::filesystem::current_path()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "cardio-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    ResetLogLocationForTesting();
}

ScopedWorkDir::~ScopedWorkDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
    ResetLogLocationForTesting();
}

void MakeTableFolder(const std::filesystem::path& us, std::initializer_list<const char*> skip) {
    std::filesystem::create_directories(us);
    std::vector<const char*> names(kStatementTableFiles.begin(), kStatementTableFiles.end());
    names.push_back(kBaseFlagsFile);
    names.insert(names.end(), kDynamicsTableFiles.begin(), kDynamicsTableFiles.end());
    for (const char* name : names) {
        bool skipped = false;
        for (const char* s : skip) skipped |= std::string(s) == name;
        if (!skipped) std::ofstream(us / name);
    }
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace ecg::test
