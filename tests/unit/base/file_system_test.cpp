// Writing a whole file: content replaced, permissions given only to a file
// the call creates, names planted as links or as files of another kind
// refused and left as they are, and a failure reported as its errno.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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
    const FileDescriptor folder = OpenOrCreateFolder((dir.path() / "log").string(), 0700, why);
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
    EXPECT_TRUE(OpenOrCreateFolder((dir.path() / "made").string(), 0700, why).valid());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "made"));
    EXPECT_EQ(Permissions(dir.path() / "made"), 0700u);
    EXPECT_TRUE(OpenOrCreateFolder((dir.path() / "made").string(), 0700, why).valid());

    std::filesystem::create_directory(dir.path() / "elsewhere");
    std::filesystem::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "linked");
    EXPECT_FALSE(OpenOrCreateFolder((dir.path() / "linked").string(), 0700, why).valid());
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;

    std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "dangling");
    EXPECT_FALSE(OpenOrCreateFolder((dir.path() / "dangling").string(), 0700, why).valid());
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));

    std::ofstream(dir.path() / "plain") << "x";
    EXPECT_FALSE(OpenOrCreateFolder((dir.path() / "plain").string(), 0700, why).valid());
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

// The name taken over while the write fails: the file the call wrote is
// removed only while the name is still that file; a file put under the name
// in the meantime is left as it is.  The name is taken over from the signal
// that a write past the size limit raises, the moment the write fails.
volatile sig_atomic_t taken_over = 0;

void TakeOverTheName(int) {
    if (taken_over) return;
    taken_over = 1;
    ::rename("input_.json", "input_.json.written");
    const int fd = ::open("input_.json", O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return;
    const ssize_t n = ::write(fd, "another request", 15);
    (void)n;
    ::close(fd);
}

TEST(WriteWholeFile, AFailedWriteRemovesOnlyTheFileItWrote) {
    ScopedWorkDir dir;
    taken_over = 0;
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction take {}, previous {};
    take.sa_handler = TakeOverTheName;
    ::sigemptyset(&take.sa_mask);
    ASSERT_EQ(::sigaction(SIGXFSZ, &take, &previous), 0);
    struct rlimit limited = old;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int result = WriteWholeFile("input_.json", std::string(64 * 1024, 'x'), FileAccess::OwnerOnly);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(result, EFBIG);
    ASSERT_EQ(taken_over, 1);
    EXPECT_EQ(ReadFile(dir.path() / "input_.json"), "another request");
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
