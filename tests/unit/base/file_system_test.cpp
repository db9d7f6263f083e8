// Writing a whole file: content replaced, permissions given only to a file
// the call creates, names planted as links or as files of another kind
// refused and left as they are, and a failure reported as its errno.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "base/file_system.h"
#include "support/file_size_limit.h"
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

TEST(WriteWholeFile, ReplacesTheContentAndSetsPermissionsOnlyOnCreation) {
    ScopedWorkDir dir;
    const auto path = dir.path() / "f.txt";
    std::ofstream(path) << "a longer old content";
    ::chmod(path.c_str(), 0644);

    EXPECT_EQ(WriteWholeFile(path.string(), "new", FileAccess::Shared), 0);
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(Permissions(path), 0644u);

    // A file the call did not create keeps its permissions.
    EXPECT_EQ(WriteWholeFile(path.string(), std::string_view("x\0y", 3), FileAccess::OwnerOnly), 0);
    EXPECT_EQ(ReadFile(path), std::string("x\0y", 3));
    EXPECT_EQ(Permissions(path), 0644u);

    const auto fresh = dir.path() / "fresh.txt";
    EXPECT_EQ(WriteWholeFile(fresh.string(), "", FileAccess::OwnerOnly), 0);
    EXPECT_EQ(ReadFile(fresh), "");
    EXPECT_EQ(Permissions(fresh), 0600u);
}

// Names another user could plant in a shared working folder: the call
// refuses them, and neither the name nor what it leads to is changed.
TEST(WriteWholeFile, RefusesLinksAndFilesOfAnotherKind) {
    ScopedWorkDir dir;
    const auto target = dir.path() / "target";
    struct Case {
        const char* name;
        void (*plant)(const std::filesystem::path& name, const std::filesystem::path& target);
        int result;
    } cases[] = {
        {"link to a file",
         [](const auto& n, const auto& t) { std::filesystem::create_symlink(t, n); }, kLinkRefused},
        {"dangling link",
         [](const auto& n, const auto&) { std::filesystem::create_symlink("nowhere", n); }, kLinkRefused},
        {"link to a folder",
         [](const auto& n, const auto&) { std::filesystem::create_directory_symlink("/tmp", n); }, kLinkRefused},
        {"second hard link of a file",
         [](const auto& n, const auto& t) { std::filesystem::create_hard_link(t, n); }, kNotOwnPlainFile},
        {"pipe", [](const auto& n, const auto&) { ASSERT_EQ(::mkfifo(n.c_str(), 0600), 0); }, kNotOwnPlainFile},
        {"folder", [](const auto& n, const auto&) { std::filesystem::create_directory(n); }, kNotOwnPlainFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(target);
        std::ofstream(target) << "kept";
        ::chmod(target.c_str(), 0644);
        const auto name = dir.path() / "input_.json";
        c.plant(name, target);
        for (const FileAccess access : {FileAccess::OwnerOnly, FileAccess::Shared})
            EXPECT_EQ(WriteWholeFile(name.string(), "patient data", access), c.result);
        EXPECT_EQ(ReadFile(target), "kept");
        EXPECT_EQ(Permissions(target), 0644u);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
        EXPECT_NE(FileResultText(c.result).find("the name is"), std::string::npos);
        std::filesystem::remove(name);
    }
}

// Writing inside an open folder, and reading back under the same rules.
TEST(WriteWholeFileAt, WritesAndReadsInsideAnOpenFolderOnly) {
    ScopedWorkDir dir;
    std::string why;
    const FileDescriptor folder = OpenOrCreateFolder((dir.path() / "log").string(), why);
    ASSERT_TRUE(folder.valid()) << why;
    EXPECT_EQ(WriteWholeFileAt(folder.get(), "f.log", "line\n", FileAccess::OwnerOnly), 0);
    EXPECT_EQ(Permissions(dir.path() / "log" / "f.log"), 0600u);
    std::string bytes;
    EXPECT_EQ(ReadWholeFileAt(folder.get(), "f.log", bytes), 0);
    EXPECT_EQ(bytes, "line\n");
    EXPECT_EQ(ReadWholeFileAt(folder.get(), "missing.log", bytes), ENOENT);

    std::ofstream(dir.path() / "secret") << "not for the log";
    std::filesystem::create_symlink(dir.path() / "secret", dir.path() / "log" / "link.log");
    EXPECT_EQ(ReadWholeFileAt(folder.get(), "link.log", bytes), kLinkRefused);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(WriteWholeFileAt(folder.get(), "link.log", "x", FileAccess::OwnerOnly), kLinkRefused);
    EXPECT_EQ(ReadFile(dir.path() / "secret"), "not for the log");
}

// The folder is opened, or created, without following a link; a link or a
// file in its place is refused by name.
TEST(OpenOrCreateFolder, RefusesALinkOrAFileInItsPlace) {
    ScopedWorkDir dir;
    std::string why;
    EXPECT_TRUE(OpenOrCreateFolder((dir.path() / "made").string(), why).valid());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "made"));
    EXPECT_TRUE(OpenOrCreateFolder((dir.path() / "made").string(), why).valid());

    std::filesystem::create_directory(dir.path() / "elsewhere");
    std::filesystem::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "linked");
    EXPECT_FALSE(OpenOrCreateFolder((dir.path() / "linked").string(), why).valid());
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;

    std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "dangling");
    EXPECT_FALSE(OpenOrCreateFolder((dir.path() / "dangling").string(), why).valid());
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));

    std::ofstream(dir.path() / "plain") << "x";
    EXPECT_FALSE(OpenOrCreateFolder((dir.path() / "plain").string(), why).valid());
    EXPECT_NE(why.find("not a folder"), std::string::npos) << why;
}

// A full disk: a file whose write fails is removed, whether the call made it
// or wrote over a file of its own; nothing partial is left under the name.
TEST(WriteWholeFile, AFailedWriteLeavesNoPartialFile) {
    ScopedWorkDir dir;
    const auto path = dir.path() / "input_.json";
    const std::string big(64 * 1024, 'x');
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        if (existing) std::ofstream(path) << "an earlier copy";
        int result = 0;
        {
            ecg::test::ScopedFileSizeLimit full(4096);
            result = WriteWholeFile(path.string(), big, FileAccess::OwnerOnly);
        }
        EXPECT_EQ(result, EFBIG);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// Replacing a file by renaming a new owner-only one over it: the name holds
// the old content or the new one, whole; a failed write leaves the old one
// and no new file behind.
TEST(ReplaceFileAt, RenamesANewOwnerOnlyFileOverTheName) {
    ScopedWorkDir dir;
    std::string why;
    const FileDescriptor folder = OpenOrCreateFolder((dir.path() / "log").string(), why);
    ASSERT_TRUE(folder.valid()) << why;
    const auto path = dir.path() / "log" / "f.log";
    std::ofstream(path) << "old\n";
    ::chmod(path.c_str(), 0644);
    std::ofstream(dir.path() / "log" / "f.new") << "left by a process that stopped";
    EXPECT_EQ(ReplaceFileAt(folder.get(), "f.log", "f.new", "new\n"), 0);
    EXPECT_EQ(ReadFile(path), "new\n");
    EXPECT_EQ(Permissions(path), 0600u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "log" / "f.new"));
    {
        ecg::test::ScopedFileSizeLimit full(4096);
        EXPECT_EQ(ReplaceFileAt(folder.get(), "f.log", "f.new", std::string(64 * 1024, 'x')), EFBIG);
    }
    EXPECT_EQ(ReadFile(path), "new\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "log" / "f.new"));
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
    // A link is neither followed nor counted as the file.
    std::filesystem::create_symlink(dir.path() / "absent", dir.path() / "link.tmp");
    EXPECT_FALSE(EnsureFileExists((dir.path() / "link.tmp").string()));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "absent"));
}

TEST(CurrentDirectory, IsTheProcessDirectory) {
    ScopedWorkDir dir;
    EXPECT_EQ(CurrentDirectory(), std::filesystem::current_path().string());
}

}  // namespace
