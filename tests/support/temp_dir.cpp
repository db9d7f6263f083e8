#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/log.h"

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
    for (const char* name : {"us0.dta", "us1.dta", "us2.dta", "us3.dta", "us4.dta", "us5.dta", "us6.dta", "usp.dta",
                             "us7.dta", "ust.dta", "us8.dta", "uss.tmp", "ud0.dta", "ud5.dta", "ud6.dta", "ud9.dta",
                             "ud10.dta", "ud91.dta", "ud92.dta", "usd.tmp"}) {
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
