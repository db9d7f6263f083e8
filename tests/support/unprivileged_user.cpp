#include "support/unprivileged_user.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/process_context.h"
#include "support/temp_dir.h"

namespace ecg::test {
namespace {

constexpr uid_t kNobody = 65534;

struct Unprivileged {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
};

// The user "nobody", else the user of uid 65534; false where neither exists.
bool FindUnprivilegedUser(Unprivileged& user) {
    const passwd* entry = ::getpwnam("nobody");
    if (!entry || entry->pw_uid == 0) entry = ::getpwuid(kNobody);
    if (!entry || entry->pw_uid == 0) return false;
    user = {entry->pw_uid, entry->pw_gid, entry->pw_name};
    return true;
}

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string ReadAll(int fd) {
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

// One failure on the pipe: file, line and message, each ended by a NUL.
void SendFailure(int fd, const char* file, int line, const std::string& message) {
    WriteAll(fd, std::string(file && *file ? file : "(unknown file)") + '\0' + std::to_string(line) + '\0' +
                     message + '\0');
}

// The last record on the pipe, sent once the case has returned: a child
// that ends without it (a crash, an exit inside the case) did not run the
// case to its end, whatever its status.
void SendEnd(int fd) { WriteAll(fd, std::string(1, '\0') + "0" + '\0' + '\0'); }

void SendFailures(int fd, const testing::TestPartResult& part) {
    if (!part.failed()) return;
    // The trace of the scopes is the parent's too, and is added there.
    const std::string message = part.message();
    SendFailure(fd, part.file_name(), part.line_number(), message.substr(0, message.find("\nGoogle Test trace:")));
}

// The child: gives root up, runs the case in a fresh folder of the user and
// sends every failure it records, then the end; never returns.
[[noreturn]] void RunInChild(const Unprivileged& user, int out,
                             const std::function<void(const std::filesystem::path&)>& test_case) {
    // The child's failures are printed by the parent, once.
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Release(listeners.default_result_printer());
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0 || ::geteuid() == 0) {
        SendFailure(out, __FILE__, __LINE__, "could not give root up for the user " + user.name);
        ::_exit(1);
    }
    const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    const int before = result.total_part_count();
    // The results of this thread are caught here, whatever reporter the
    // parent had set when it forked (a test of this runner catches them
    // there); those of other threads reach the test's result.
    testing::TestPartResultArray caught;
    {
        testing::ScopedFakeTestPartResultReporter catching(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
        try {
            ScopedWorkDir work;
            if (BaseProcess().MainLog) BaseProcess().MainLog = std::make_unique<TMyLog>();
            test_case(work.path());
        } catch (const std::exception& e) {
            SendFailure(out, __FILE__, __LINE__, std::string("exception: ") + e.what());
        }
    }
    for (int i = 0; i < caught.size(); ++i) SendFailures(out, caught.GetTestPartResult(i));
    for (int i = before; i < result.total_part_count(); ++i) SendFailures(out, result.GetTestPartResult(i));
    SendEnd(out);
    ::_exit(0);
}

}  // namespace

void RunWithFileModesBinding(const std::filesystem::path& work,
                             const std::function<void(const std::filesystem::path& work)>& test_case) {
    if (::geteuid() != 0) {
        test_case(work);
        return;
    }
    Unprivileged user;
    if (!FindUnprivilegedUser(user)) {
        GTEST_SKIP() << "run as root, and no unprivileged user (\"nobody\" or uid " << kNobody
                     << ") to run a case with file modes binding it";
    }
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    std::fflush(nullptr);  // nothing buffered here is written twice
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipe_ends[0]);
        RunInChild(user, pipe_ends[1], test_case);
    }
    ::close(pipe_ends[1]);
    const std::string sent = ReadAll(pipe_ends[0]);
    ::close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the case run as the user " << user.name << " ended with status " << status;
    // file, line, message, file, ..., then the end: an empty file name.
    bool ended = false;
    std::size_t at = 0;
    while (at < sent.size() && !ended) {
        const std::size_t line_at = sent.find('\0', at) + 1;
        const std::size_t message_at = sent.find('\0', line_at) + 1;
        const std::size_t end = sent.find('\0', message_at);
        if (line_at == 0 || message_at == 0 || end == std::string::npos) {
            ADD_FAILURE() << "a cut report from the case run as the user " << user.name;
            break;
        }
        const std::string file = sent.substr(at, line_at - 1 - at);
        at = end + 1;
        if (file.empty()) {
            ended = true;
            break;
        }
        const int line = std::stoi(sent.substr(line_at, message_at - 1 - line_at));
        ADD_FAILURE_AT(file.c_str(), line) << "(run as the user " << user.name << ")\n"
                                           << sent.substr(message_at, end - message_at);
    }
    EXPECT_TRUE(ended) << "the case run as the user " << user.name
                       << " did not run to its end: the child ended before the case returned (a crash, an exit)";
}

}  // namespace ecg::test
