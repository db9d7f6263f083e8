#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "base/log.h"
#include "support/table_writer.h"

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
    nlohmann::json set = MinimalTableSet();
    for (const char* s : skip) set.erase(s);
    WriteTableFiles(us, set);
}

void MakeLogFolder(const std::filesystem::path& work) {
    std::filesystem::create_directory(work / "log");
    std::filesystem::permissions(work / "log", std::filesystem::perms::owner_all);
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace ecg::test
