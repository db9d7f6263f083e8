// A fresh temporary folder made current for the life of the object; the
// library writes its log, "input_.json" and "uss.tmp" under the current
// directory.
#pragma once

#include <filesystem>
#include <string>

namespace ecg::test {

class ScopedWorkDir {
public:
    ScopedWorkDir();
    ~ScopedWorkDir();
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path old_;
    std::filesystem::path dir_;
};

// Writes every decision-table file of the "us" folder except those named in
// `skip`: the smallest complete set whose tables are in force
// (MinimalTableSet of support/table_writer.h).
void MakeTableFolder(const std::filesystem::path& us, std::initializer_list<const char*> skip = {});

std::string ReadFile(const std::filesystem::path& p);

// Makes the log folder "log" of the working folder `work` owner-only, as the
// library makes it (a folder group or others may write is not used).
void MakeLogFolder(const std::filesystem::path& work);

}  // namespace ecg::test
