// Writing a whole file: content replaced, the owner-only form enforced on a
// file that already exists, the shared form leaving its permissions, and a
// failure reported as its errno.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "base/file_system.h"
#include "support/temp_dir.h"

using namespace ecg;
using ecg::test::ReadFile;
using ecg::test::ScopedWorkDir;

namespace {

mode_t Permissions(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

TEST(WriteWholeFile, ReplacesTheContentAndKeepsOrSetsPermissions) {
    ScopedWorkDir dir;
    const auto path = dir.path() / "f.txt";
    std::ofstream(path) << "a longer old content";
    ::chmod(path.c_str(), 0644);

    EXPECT_EQ(WriteWholeFile(path.string(), "new", FileAccess::Shared), 0);
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(Permissions(path), 0644u);

    EXPECT_EQ(WriteWholeFile(path.string(), std::string_view("x\0y", 3), FileAccess::OwnerOnly), 0);
    EXPECT_EQ(ReadFile(path), std::string("x\0y", 3));
    EXPECT_EQ(Permissions(path), 0600u);

    const auto fresh = dir.path() / "fresh.txt";
    EXPECT_EQ(WriteWholeFile(fresh.string(), "", FileAccess::OwnerOnly), 0);
    EXPECT_EQ(ReadFile(fresh), "");
    EXPECT_EQ(Permissions(fresh), 0600u);
}

TEST(WriteWholeFile, MissingFolderGivesItsErrno) {
    ScopedWorkDir dir;
    EXPECT_EQ(WriteWholeFile((dir.path() / "no" / "f.txt").string(), "x", FileAccess::Shared), ENOENT);
}

TEST(EnsureFileExists, CreatesEmptyAndLeavesAnExistingFile) {
    ScopedWorkDir dir;
    const auto path = dir.path() / "uss.tmp";
    EXPECT_TRUE(EnsureFileExists(path.string()));
    EXPECT_EQ(ReadFile(path), "");
    std::ofstream(path) << "kept";
    EXPECT_TRUE(EnsureFileExists(path.string()));
    EXPECT_EQ(ReadFile(path), "kept");
    EXPECT_FALSE(EnsureFileExists((dir.path() / "no" / "uss.tmp").string()));
}

TEST(CurrentDirectory, IsTheProcessDirectory) {
    ScopedWorkDir dir;
    EXPECT_EQ(CurrentDirectory(), std::filesystem::current_path().string());
}

}  // namespace
