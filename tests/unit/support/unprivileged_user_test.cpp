// The runner that takes the cases needing file modes to an unprivileged user
// when the suite runs as root.  Its verdict must be the case's: a case that
// fails there fails the test with its own file and line, a case that dies
// there fails the test, and a case runs (as that user, not skipped) where
// the user exists.  What the runner reports is caught here, so the planted
// failures fail nothing but the checks on them.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "support/temp_dir.h"
#include "support/unprivileged_user.h"

using ecg::test::RunWithFileModesBinding;
using ecg::test::ScopedWorkDir;

namespace {

using Case = std::function<void(const std::filesystem::path& work)>;

// The uid the runner gives root up for: "nobody", else uid 65534; 0 where
// neither exists.
uid_t UnprivilegedUid() {
    const passwd* entry = ::getpwnam("nobody");
    if (!entry || entry->pw_uid == 0) entry = ::getpwuid(65534);
    return entry ? entry->pw_uid : 0;
}

// What the runner reports for the case, caught in `reported` instead of
// failing this test.
void RunCaught(const Case& test_case, testing::TestPartResultArray& reported) {
    ScopedWorkDir dir;
    testing::ScopedFakeTestPartResultReporter catching(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &reported);
    RunWithFileModesBinding(dir.path(), test_case);
}

// Whether a failure was reported at the file and line, naming the user and
// holding `text`.
bool FailureAt(const testing::TestPartResultArray& reported, const char* file, int line, const std::string& text) {
    for (int i = 0; i < reported.size(); ++i) {
        const testing::TestPartResult& part = reported.GetTestPartResult(i);
        const std::string message = part.message();
        if (part.failed() && std::string(part.file_name() ? part.file_name() : "") == file &&
            part.line_number() == line && message.find(text) != std::string::npos &&
            message.find("run as the user") != std::string::npos)
            return true;
    }
    return false;
}

bool AnyFailure(const testing::TestPartResultArray& reported) {
    for (int i = 0; i < reported.size(); ++i)
        if (reported.GetTestPartResult(i).failed()) return true;
    return false;
}

// The messages reported, for a failure message.
std::string Messages(const testing::TestPartResultArray& reported) {
    std::string all;
    for (int i = 0; i < reported.size(); ++i) all += std::string("\n  [") + reported.GetTestPartResult(i).message() + "]";
    return all;
}

// The case's work folder goes with it (a child that dies leaves it behind
// otherwise), and a crash writes no core file.
void BeforeDying(const std::filesystem::path& work) {
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
}

class UnprivilegedRunner : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "not run as root: the runner runs every case in this process, with file modes binding it";
        if (UnprivilegedUid() == 0) GTEST_SKIP() << "run as root, but no unprivileged user (\"nobody\" or uid 65534)";
    }
};

}  // namespace

// The case runs, once, as the unprivileged user, in a working folder it
// may write, and a case that passes there passes here.
TEST_F(UnprivilegedRunner, TheCaseRunsAsTheUser) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    testing::TestPartResultArray reported;
    RunCaught([&ends](const std::filesystem::path& work) {
        const uid_t uid = ::geteuid();
        const bool writable = ::access(work.c_str(), W_OK) == 0;
        EXPECT_EQ(::write(ends[1], &uid, sizeof uid), static_cast<ssize_t>(sizeof uid));
        EXPECT_EQ(::write(ends[1], &writable, sizeof writable), static_cast<ssize_t>(sizeof writable));
    }, reported);
    ::close(ends[1]);
    uid_t uid = 0;
    bool writable = false;
    const bool ran = ::read(ends[0], &uid, sizeof uid) == static_cast<ssize_t>(sizeof uid) &&
                     ::read(ends[0], &writable, sizeof writable) == static_cast<ssize_t>(sizeof writable);
    ::close(ends[0]);
    ASSERT_TRUE(ran) << "the case did not run" << Messages(reported);
    EXPECT_EQ(uid, UnprivilegedUid());
    EXPECT_TRUE(writable);
    for (int i = 0; i < reported.size(); ++i) {
        ADD_FAILURE() << "reported for a case that passed: " << reported.GetTestPartResult(i).message();
    }
}

// A failure of the case, fatal or not, fails the test with the case's own
// file and line.
TEST_F(UnprivilegedRunner, AFailureOfTheCaseFailsTheTestWithItsFileAndLine) {
    const int expect_line = __LINE__ + 1;
    const Case expecting = [](const std::filesystem::path&) { EXPECT_EQ(2 + 2, 5) << "the case's own check"; };
    const int assert_line = __LINE__ + 1;
    const Case asserting = [](const std::filesystem::path&) { ASSERT_TRUE(false) << "the case's own assertion"; };
    const struct {
        const char* name;
        const Case& run;
        int line;
        const char* text;
    } cases[] = {
        {"a failing check", expecting, expect_line, "the case's own check"},
        {"a failing assertion", asserting, assert_line, "the case's own assertion"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestPartResultArray reported;
        RunCaught(c.run, reported);
        EXPECT_TRUE(FailureAt(reported, __FILE__, c.line, c.text)) << Messages(reported);
    }
}

// A case that dies as the user, by a crash or by an exit of any status,
// fails the test.
TEST_F(UnprivilegedRunner, ACaseThatDiesFailsTheTest) {
    const struct {
        const char* name;
        Case run;
    } cases[] = {
        {"a crash", [](const std::filesystem::path& work) { BeforeDying(work); std::raise(SIGSEGV); }},
        {"an exit of status 0", [](const std::filesystem::path& work) { BeforeDying(work); ::_exit(0); }},
        {"an exit of status 3", [](const std::filesystem::path& work) { BeforeDying(work); ::_exit(3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestPartResultArray reported;
        RunCaught(c.run, reported);
        EXPECT_TRUE(AnyFailure(reported)) << Messages(reported);
    }
}
