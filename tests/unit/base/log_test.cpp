#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "base/log.h"
#include "base/process_context.h"
#include "support/file_size_limit.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "support/unprivileged_user.h"

using namespace ecg;
using ecg::test::MakeLogFolder;
using ecg::test::ReadFile;
using ecg::test::ResetProcessState;
using ecg::test::RunWithFileModesBinding;
using ecg::test::ScopedWorkDir;

namespace {

// Makes the log folder in `dir` and writes a log of 500 lines, line(i) for
// i = 0..499, each with its line feed; returns the text written.
std::string SeedFullLog(const std::filesystem::path& dir, const std::function<std::string(int)>& line) {
    MakeLogFolder(dir);
    std::string seeded;
    for (int i = 0; i < 500; ++i) seeded += line(i) + "\n";
    std::ofstream(dir / "log" / "vuzodarovaza.log", std::ios::binary) << seeded;
    return seeded;
}

std::string OldLine(int i) { return "old " + std::to_string(i); }

// Writes one line through a new log under the umask `mask`, which is put
// back after.
void WriteOneLineUnder(mode_t mask) {
    const mode_t old = ::umask(mask);
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    WriteLog("line");
    BaseProcess().MainLog.reset();
    ::umask(old);
}

std::tm At(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}

struct FixedClock {
    explicit FixedClock(std::tm t) { SetLogClockForTesting([t] { return t; }); }
    ~FixedClock() { SetLogClockForTesting(nullptr); }
};

}  // namespace

TEST(LogStamp, DayMonthTwoDigitYearAndTime) {
    EXPECT_EQ(FormatLogStamp(At(2024, 6, 7, 9, 5, 3)), "7-6-24 09:05:03");
    EXPECT_EQ(FormatLogStamp(At(2005, 12, 31, 23, 59, 59)), "31-12-05 23:59:59");
    EXPECT_EQ(FormatLogStamp(At(2024, 6, 7, 0, 0, 0)), "7-6-24");  // midnight: date alone
    EXPECT_EQ(FormatLogStamp(At(2024, 6, 7, 0, 0, 1)), "7-6-24 00:00:01");
}

TEST(LogFile, NewestLineLastInTheFolderOfTheFirstCall) {
    ScopedWorkDir dir;
    FixedClock clock(At(2024, 6, 7, 9, 5, 3));
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    WriteLog("starting ProcessListECG!");
    WriteLog("second");
    BaseProcess().MainLog.reset();
    EXPECT_EQ(ReadFile(dir.path() / "log" / "vuzodarovaza.log"),
              "7-6-24 09:05:03 libvyxprocessorserver ver20240607 starting ProcessListECG!\n"
              "7-6-24 09:05:03 libvyxprocessorserver ver20240607 second\n");

    // A later change of directory does not move the log.
    std::filesystem::create_directory(dir.path() / "elsewhere");
    std::filesystem::current_path(dir.path() / "elsewhere");
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    WriteLog("third");
    BaseProcess().MainLog.reset();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere" / "log"));
    const std::string file = ReadFile(dir.path() / "log" / "vuzodarovaza.log");
    EXPECT_EQ(file.substr(file.size() - 56), "7-6-24 09:05:03 libvyxprocessorserver ver20240607 third\n");
}

// The file is trimmed to its newest 500 lines, each ended by LF (a CR alone
// ends no line); the object keeps only the lines it logged.
TEST(LogFile, KeepsAtMost500LinesEndedByLineFeeds) {
    ScopedWorkDir dir;
    MakeLogFolder(dir.path());
    std::string seeded;
    for (int i = 0; i < 600; ++i) seeded += "old " + std::to_string(i) + "\n";
    seeded += "a\r\nb\rc";  // the last line without its end
    std::ofstream(dir.path() / "log" / "vuzodarovaza.log", std::ios::binary) << seeded;
    TMyLog log;
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(log.AddLine("new"));
    std::string expected;
    for (int i = 103; i < 600; ++i) expected += "old " + std::to_string(i) + "\n";
    expected += "a\r\nb\rc\nnew\n";
    EXPECT_EQ(ReadFile(dir.path() / "log" / "vuzodarovaza.log"), expected);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"new"});
}

// Carriage returns inside a line written by an earlier writer are no line
// ends: a line holding hundreds of them does not push the earlier lines out.
TEST(LogFile, CarriageReturnsInsideALineDropNoLine) {
    ScopedWorkDir dir;
    MakeLogFolder(dir.path());
    std::string seeded;
    for (int i = 0; i < 498; ++i) seeded += "old " + std::to_string(i) + "\n";
    seeded += "ItemsCount: " + std::string(600, '\r') + "\n";
    std::ofstream(dir.path() / "log" / "vuzodarovaza.log", std::ios::binary) << seeded;
    TMyLog log;
    EXPECT_TRUE(log.AddLine("new"));
    EXPECT_EQ(ReadFile(dir.path() / "log" / "vuzodarovaza.log"), seeded + "new\n");
}

// Between processing calls there is no log object: a line is neither
// written nor kept for the next log object.
TEST(LogFile, WithoutLogObjectLinesAreDropped) {
    ScopedWorkDir dir;
    FixedClock clock(At(2024, 6, 7, 9, 5, 3));
    BaseProcess().MainLog.reset();
    WriteLog("nowhere");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "log"));
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    EXPECT_TRUE(BaseProcess().MainLog->lines().empty());
    WriteLog("somewhere");
    BaseProcess().MainLog.reset();
    EXPECT_EQ(ReadFile(dir.path() / "log" / "vuzodarovaza.log"),
              "7-6-24 09:05:03 libvyxprocessorserver ver20240607 somewhere\n");
}

// The log carries diagnostic codes: created for its owner alone, whatever
// the umask lets through.
TEST(LogFile, IsCreatedForTheOwnerAlone) {
    ScopedWorkDir dir;
    WriteOneLineUnder(022);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "log" / "vuzodarovaza.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A log file made earlier keeps the permissions it has.
TEST(LogFile, KeepsThePermissionsOfAnExistingFile) {
    ScopedWorkDir dir;
    MakeLogFolder(dir.path());
    const auto file = dir.path() / "log" / "vuzodarovaza.log";
    std::ofstream(file) << "old\n";
    ::chmod(file.c_str(), 0640);
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    WriteLog("new");
    BaseProcess().MainLog.reset();
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadFile(file).find("old\n"), 0u);
    EXPECT_NE(ReadFile(file).find("new\n"), std::string::npos);
}

namespace {

// Builds the log object of one call and writes two lines with the standard
// error stream captured; returns what was written there.
std::string CallWithLog(const char* first, const char* second) {
    testing::internal::CaptureStderr();
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    WriteLog(first);
    WriteLog(second);
    BaseProcess().MainLog.reset();
    return testing::internal::GetCapturedStderr();
}

// The report of a failing log is made once per process: every case starts
// from a reset process.
class LogFailure : public ecg::test::ProcessStateTest {};

}  // namespace

// Links planted where the log goes: nothing is written through them, the
// target keeps its content and permissions, the call goes on, and the
// failure is reported once on the standard error stream.
TEST_F(LogFailure, NothingIsWrittenThroughALink) {
    struct Case {
        const char* name;
        void (*plant)(const std::filesystem::path& work, const std::filesystem::path& target);
        const char* reported;
    } cases[] = {
        {"log file a link to another file",
         [](const auto& w, const auto& t) {
             MakeLogFolder(w);
             std::filesystem::create_symlink(t / "victim", w / "log" / "vuzodarovaza.log");
         },
         "symbolic link"},
        {"log file a dangling link",
         [](const auto& w, const auto& t) {
             MakeLogFolder(w);
             std::filesystem::create_symlink(t / "absent", w / "log" / "vuzodarovaza.log");
         },
         "symbolic link"},
        {"log folder a link to another folder",
         [](const auto& w, const auto& t) { std::filesystem::create_directory_symlink(t, w / "log"); },
         "symbolic link"},
        {"log file a second hard link of another file",
         [](const auto& w, const auto& t) {
             MakeLogFolder(w);
             std::filesystem::create_hard_link(t / "victim", w / "log" / "vuzodarovaza.log");
         },
         "single link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        ScopedWorkDir elsewhere;
        const std::filesystem::path target = elsewhere.path();
        std::ofstream(target / "victim") << "not the log\n";
        ::chmod((target / "victim").c_str(), 0644);
        ScopedWorkDir dir;
        c.plant(dir.path(), target);
        const std::string err = CallWithLog("first", "second");
        EXPECT_EQ(ReadFile(target / "victim"), "not the log\n");
        struct stat st {};
        ASSERT_EQ(::stat((target / "victim").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        EXPECT_FALSE(std::filesystem::exists(target / "absent"));
        EXPECT_FALSE(std::filesystem::exists(target / "vuzodarovaza.log"));
        EXPECT_NE(err.find(c.reported), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // A later call of the process does not report it again.
        EXPECT_EQ(CallWithLog("third", "fourth"), "");
    }
}

// A log that cannot be written never stops the call: the object is built
// and every line is taken without a failure.
TEST_F(LogFailure, UnwritableLogLetsTheCallGoOn) {
    {   // "log" is a regular file.
        ResetProcessState();
        ScopedWorkDir dir;
        std::ofstream(dir.path() / "log") << "a file, not a folder";
        std::string err;
        EXPECT_NO_THROW(err = CallWithLog("first", "second"));
        EXPECT_NE(err.find("not a folder"), std::string::npos) << err;
        EXPECT_EQ(ReadFile(dir.path() / "log"), "a file, not a folder");
    }
    {   // The folder is there, the file cannot be made in it: its name is
        // taken by a folder (a form that holds for every user, root too).
        ResetProcessState();
        ScopedWorkDir dir;
        MakeLogFolder(dir.path());
        std::filesystem::create_directory(dir.path() / "log" / "vuzodarovaza.log");
        std::string err;
        EXPECT_NO_THROW(err = CallWithLog("first", "second"));
        EXPECT_NE(err.find("vuzodarovaza.log"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "log" / "vuzodarovaza.log"));
    }
    {   // The folder may not be written (root may write anywhere: a run as
        // root takes this case as an unprivileged user).
        ResetProcessState();
        ScopedWorkDir dir;
        RunWithFileModesBinding(dir.path(), [](const std::filesystem::path& work) {
            MakeLogFolder(work);
            ::chmod((work / "log").c_str(), 0500);
            std::string err;
            EXPECT_NO_THROW(err = CallWithLog("first", "second"));
            EXPECT_NE(err.find("vuzodarovaza.log"), std::string::npos) << err;
            ::chmod((work / "log").c_str(), 0700);
        });
    }
    {   // The log file belongs to another user (a case for a process that may
        // give a file away).
        ResetProcessState();
        ScopedWorkDir dir;
        MakeLogFolder(dir.path());
        const auto file = dir.path() / "log" / "vuzodarovaza.log";
        std::ofstream(file) << "theirs\n";
        if (::geteuid() == 0 && ::chown(file.c_str(), 65534, 65534) == 0) {
            std::string err;
            EXPECT_NO_THROW(err = CallWithLog("first", "second"));
            EXPECT_NE(err.find("not a regular file of this user"), std::string::npos) << err;
            EXPECT_EQ(ReadFile(file), "theirs\n");
        }
    }
}

// Every logged text is kept whole up to 1 KB; a longer one is cut there, on
// a character boundary, with its full length noted.
TEST(LoggedValue, CutAtOneKilobyteWithTheFullLength) {
    const std::string cyrillic = "\xD0\x96";      // one two-byte character
    const std::string euro = "\xE2\x82\xAC";      // one three-byte character
    const std::string emoji = "\xF0\x9F\x98\x80";  // one four-byte character
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {std::string(1024, 'a'), std::string(1024, 'a')},
        {std::string(1025, 'a'), std::string(1024, 'a') + " ... (1025 bytes)"},
        // The character across the limit goes whole.
        {std::string(1023, 'a') + cyrillic, std::string(1023, 'a') + " ... (1025 bytes)"},
        {std::string(1022, 'a') + cyrillic + "b", std::string(1022, 'a') + cyrillic + " ... (1025 bytes)"},
        // Three- and four-byte characters across the limit: back over every
        // continuation byte to the character's first byte.
        {std::string(1022, 'a') + euro, std::string(1022, 'a') + " ... (1025 bytes)"},
        {std::string(1021, 'a') + euro + "b", std::string(1021, 'a') + euro + " ... (1025 bytes)"},
        {std::string(1021, 'a') + emoji, std::string(1021, 'a') + " ... (1025 bytes)"},
        {std::string(1022, 'a') + emoji, std::string(1022, 'a') + " ... (1026 bytes)"},
        {std::string(1023, 'a') + emoji, std::string(1023, 'a') + " ... (1027 bytes)"},
        {std::string(20 * 1024 * 1024, '7'), std::string(1024, '7') + " ... (20971520 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(LoggedValue(c.text), c.expected) << c.text.size();
}

// A request field of megabytes does not make the log file megabytes long.
TEST(LogFile, LongTextsAreWrittenCut) {
    ScopedWorkDir dir;
    FixedClock clock(At(2024, 6, 7, 9, 5, 3));
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    const std::string huge(20 * 1024 * 1024, '9');
    WriteLog("ItemsCount: " + huge);
    WriteLog("\"" + huge + "\" is an invalid integer");
    BaseProcess().MainLog.reset();
    const std::string stamp = "7-6-24 09:05:03 libvyxprocessorserver ver20240607 ";
    const std::string invalid = "\"" + huge + "\" is an invalid integer";
    EXPECT_EQ(ReadFile(dir.path() / "log" / "vuzodarovaza.log"),
              stamp + "ItemsCount: " + huge.substr(0, 1024 - 12) + " ... (" + std::to_string(12 + huge.size()) +
                  " bytes)\n" + stamp + invalid.substr(0, 1024) + " ... (" + std::to_string(invalid.size()) +
                  " bytes)\n");
}

namespace {

// The lines of a text, split at LF.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs `processes` processes at once in the current folder; each makes
// `calls` processing calls' log objects in a row and logs `per_call` lines
// "p<process> <n>" in each (n counting its lines from 0).
void LogFromSeveralProcesses(int processes, int calls, int per_call) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[1]);
            char go = 0;
            const bool started = ::read(ready[0], &go, 1) == 0;  // all start when the pipe closes
            int n = 0;
            for (int c = 0; c < calls; ++c) {
                BaseProcess().MainLog = std::make_unique<TMyLog>();
                for (int k = 0; k < per_call; ++k) WriteLog("p" + std::to_string(p) + " " + std::to_string(n++));
                BaseProcess().MainLog.reset();
            }
            ::_exit(started ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(ready[0]);
    ::close(ready[1]);
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

class SharedLog : public ecg::test::ProcessStateTest {};

}  // namespace

// Three processes logging into one folder at once: every line each of them
// logged is in the file, whole and once, in the order its process logged
// them; past the limit the file holds the newest 500 lines, which are for
// every process its last lines without a gap.
TEST_F(SharedLog, SeveralProcessesKeepEveryLine) {
    const std::string stamp = "7-6-24 09:05:03 libvyxprocessorserver ver20240607 ";
    struct Case {
        int calls;
        int per_call;
        std::size_t kept;
    } cases[] = {{10, 10, 300}, {10, 30, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls * c.per_call);
        ResetProcessState();
        FixedClock fixed(At(2024, 6, 7, 9, 5, 3));
        ScopedWorkDir dir;
        LogFromSeveralProcesses(3, c.calls, c.per_call);
        const std::vector<std::string> lines = SplitLines(ReadFile(dir.path() / "log" / "vuzodarovaza.log"));
        EXPECT_EQ(lines.size(), c.kept);
        std::map<int, std::vector<int>> logged;  // process -> its numbers in file order
        for (const std::string& line : lines) {
            ASSERT_EQ(line.rfind(stamp + "p", 0), 0u) << line;
            std::istringstream in(line.substr(stamp.size() + 1));
            int p = -1, n = -1;
            in >> p >> n;
            ASSERT_TRUE(in && in.eof()) << line;
            logged[p].push_back(n);
        }
        const int total = c.calls * c.per_call;
        for (const auto& [p, numbers] : logged) {
            SCOPED_TRACE(p);
            ASSERT_FALSE(numbers.empty());
            EXPECT_EQ(numbers.back(), total - 1);
            for (std::size_t i = 0; i < numbers.size(); ++i)
                EXPECT_EQ(numbers[i], total - static_cast<int>(numbers.size()) + static_cast<int>(i));
        }
        if (c.kept == 300u) {
            EXPECT_EQ(logged.size(), 3u);
        }
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "log" / "vuzodarovaza.log.new"));
    }
}

// A full disk while the log is written: a line that does not fit is taken
// out whole, the lines before it stay as they were, the failure is reported
// once, and a line logged once there is room again is appended whole.
TEST_F(SharedLog, ALineThatDoesNotFitLeavesNoCutLine) {
    ScopedWorkDir dir;
    const auto file = dir.path() / "log" / "vuzodarovaza.log";
    const std::string seeded = SeedFullLog(dir.path(), OldLine);
    testing::internal::CaptureStderr();
    bool taken = true;
    {
        ecg::test::ScopedFileSizeLimit full(seeded.size() + 16);
        TMyLog log;
        taken = log.AddLine("a line far longer than the room left on the disk");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(taken);
    EXPECT_EQ(ReadFile(file), seeded);
    EXPECT_NE(err.find("vuzodarovaza.log"), std::string::npos) << err;
    TMyLog later;
    EXPECT_TRUE(later.AddLine("room again"));
    EXPECT_EQ(ReadFile(file), seeded.substr(seeded.find('\n') + 1) + "room again\n");
}

namespace {

const std::string kStamp = "7-6-24 09:05:03 libvyxprocessorserver ver20240607 ";

mode_t ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Folder, file and lock file are made for their owner alone, whatever the
// umask lets through.
TEST(LogFile, ANewFolderFileAndLockFileAreOwnerOnly) {
    ScopedWorkDir dir;
    WriteOneLineUnder(0);
    EXPECT_EQ(ModeOf(dir.path() / "log"), 0700u);
    EXPECT_EQ(ModeOf(dir.path() / "log" / "vuzodarovaza.log"), 0600u);
    EXPECT_EQ(ModeOf(dir.path() / "log" / "vuzodarovaza.log.lock"), 0600u);
}

// A folder whose files another user could replace, or where anyone could
// plant a lock file or take the lock, is not used: nothing is made in it,
// the call goes on, and the failure is reported once.
TEST_F(LogFailure, AFolderOthersMayWriteOrOfAnotherUserIsNotUsed) {
    struct Case {
        const char* name;
        mode_t mode;
        bool other_owner;
        const char* reported;
    } cases[] = {
        {"group may write", 0770, false, "written by group or others (mode 0770"},
        {"others may write", 0757, false, "written by group or others (mode 0757"},
        {"everybody may write, sticky", 01777, false, "written by group or others (mode 1777"},
        {"another user's", 0700, true, "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        ScopedWorkDir dir;
        const auto folder = dir.path() / "log";
        MakeLogFolder(dir.path());
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.other_owner && (::geteuid() != 0 || ::chown(folder.c_str(), 65534, 65534) != 0)) continue;
        const std::string err = CallWithLog("first", "second");
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        EXPECT_NE(err.find(folder.string()), std::string::npos) << err;
        EXPECT_NE(err.find(c.reported), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(CallWithLog("third", "fourth"), "");
        EXPECT_EQ(ModeOf(folder), c.mode);
    }
}

// A lock file that group or others may open is not used: whoever opens it
// could hold the lock.
TEST_F(LogFailure, ALockFileOthersMayOpenIsNotUsed) {
    ScopedWorkDir dir;
    MakeLogFolder(dir.path());
    const auto lock = dir.path() / "log" / "vuzodarovaza.log.lock";
    std::ofstream(lock).flush();
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);
    const std::string err = CallWithLog("first", "second");
    EXPECT_NE(err.find("vuzodarovaza.log.lock: group or others may open it"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "log" / "vuzodarovaza.log"));
    EXPECT_EQ(ModeOf(lock), 0644u);
}

namespace {

// A process that holds an exclusive flock on `target` (opened for reading)
// until released, as another local user would (the user "nobody" when the
// tests run as root; the same user otherwise, on a description of its own).
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& target) {
        int ready[2], release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(2);
            const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
            const char state = fd < 0 ? 'o' : ::flock(fd, LOCK_EX) == 0 ? 'k' : 'f';
            if (::write(ready[1], &state, 1) != 1) ::_exit(3);
            // Held until the test lets go, for 3 s at most.
            struct pollfd released {release[0], POLLIN, 0};
            ::poll(&released, 1, 3000);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        if (::read(ready[0], &state_, 1) != 1) state_ = '?';
        ::close(ready[0]);
    }
    ~LockHolder() {
        ::close(release_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // 'k' locked, 'o' could not open the target.
    char state() const { return state_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    char state_ = '?';
};

}  // namespace

// Another local user may open the log folder (made earlier with mode 0755),
// a log file that kept a mode others may read, or the working folder, and
// hold a lock on it: no writer waits for that.  The lock file itself cannot
// be opened by another user.
TEST_F(SharedLog, ALockOnWhatOthersCanOpenDelaysNoLine) {
    struct Case {
        const char* name;
        const char* target;
    } cases[] = {
        {"the log folder", "log"},
        {"the log file", "log/vuzodarovaza.log"},
        {"the working folder", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        FixedClock fixed(At(2024, 6, 7, 9, 5, 3));
        ScopedWorkDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        std::filesystem::create_directory(dir.path() / "log");
        ASSERT_EQ(::chmod((dir.path() / "log").c_str(), 0755), 0);
        const auto file = dir.path() / "log" / "vuzodarovaza.log";
        std::ofstream(file) << "old\n";
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        LockHolder holder(dir.path() / c.target);
        ASSERT_EQ(holder.state(), 'k');
        const auto start = std::chrono::steady_clock::now();
        const std::string err = CallWithLog("first", "second");
        EXPECT_LT(SecondsSince(start), 1.0);
        EXPECT_EQ(err, "");
        EXPECT_EQ(ReadFile(file), "old\n" + kStamp + "first\n" + kStamp + "second\n");
        EXPECT_EQ(ModeOf(file), 0644u);
    }
    if (::geteuid() == 0) {
        ScopedWorkDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        std::filesystem::create_directory(dir.path() / "log");
        ASSERT_EQ(::chmod((dir.path() / "log").c_str(), 0755), 0);
        CallWithLog("first", "second");
        LockHolder holder(dir.path() / "log" / "vuzodarovaza.log.lock");
        EXPECT_EQ(holder.state(), 'o');
    }
}

// The lock of the log held by a writer that does not let go (stopped, or
// stuck, while writing): the call waits 2 s for its first line, then goes on
// without the log, reported once; once the lock is free the log takes lines
// again.
TEST_F(SharedLog, TheLockIsWaitedForAtMostTwoSeconds) {
    FixedClock fixed(At(2024, 6, 7, 9, 5, 3));
    ScopedWorkDir dir;
    const auto file = dir.path() / "log" / "vuzodarovaza.log";
    EXPECT_EQ(CallWithLog("before", "held"), "");
    const int held = ::open((dir.path() / "log" / "vuzodarovaza.log.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto start = std::chrono::steady_clock::now();
    const std::string err = CallWithLog("first", "second");
    const double waited = SecondsSince(start);
    ::close(held);
    EXPECT_GE(waited, 2.0);
    EXPECT_LT(waited, 3.0);
    EXPECT_NE(err.find("vuzodarovaza.log.lock: the lock of the log was not had within 2 s"), std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(ReadFile(file), kStamp + "before\n" + kStamp + "held\n");
    EXPECT_EQ(CallWithLog("third", "fourth"), "");
    EXPECT_EQ(ReadFile(file), kStamp + "before\n" + kStamp + "held\n" + kStamp + "third\n" + kStamp + "fourth\n");
}

namespace {

// Logs the lines of one call with WriteLogOrReport, the standard error
// stream captured; returns what was written there.
std::string CallReporting(const std::vector<std::string>& texts) {
    testing::internal::CaptureStderr();
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    for (const std::string& text : texts) WriteLogOrReport(text);
    BaseProcess().MainLog.reset();
    return testing::internal::GetCapturedStderr();
}

}  // namespace

// The trim rewrites the log in place: a name planted where a new file could
// go, or a folder the process may no longer write, loses no line.
TEST_F(SharedLog, ATrimNeedsNoNewFile) {
    for (const bool read_only : {false, true}) {
        SCOPED_TRACE(read_only ? "a folder the process may not write" : "a folder under the new file's name");
        ResetProcessState();
        FixedClock fixed(At(2024, 6, 7, 9, 5, 3));
        ScopedWorkDir dir;
        const auto trims = [read_only](const std::filesystem::path& work) {
            const auto file = work / "log" / "vuzodarovaza.log";
            SeedFullLog(work, OldLine);
            std::filesystem::create_directories(work / "log" / "vuzodarovaza.log.new" / "inside");
            CallReporting({});  // the lock file is there from an earlier call
            if (read_only) ::chmod((work / "log").c_str(), 0500);
            std::vector<std::string> texts;
            for (int k = 0; k < 17; ++k) texts.push_back("new " + std::to_string(k));
            const std::string err = CallReporting(texts);
            ::chmod((work / "log").c_str(), 0700);
            EXPECT_EQ(err, "");
            std::string expected;
            for (int i = 17; i < 500; ++i) expected += "old " + std::to_string(i) + "\n";
            for (const std::string& text : texts) expected += kStamp + text + "\n";
            EXPECT_EQ(ReadFile(file), expected);
        };
        // Root may write anywhere: a run as root takes the folder it may not
        // write as an unprivileged user.
        if (read_only)
            RunWithFileModesBinding(dir.path(), trims);
        else
            trims(dir.path());
    }
}

// A full disk at the limit: a line that takes no more room than the oldest
// line it pushes out is written over it; a longer line that finds no room
// is reported on the standard error stream and not written, as are the
// later lines of the call.  Every line is in exactly one of the two places,
// and the file never holds more than 500 lines.
TEST_F(SharedLog, AFullDiskKeepsEveryLineOnceAndAtMostTheLimit) {
    FixedClock fixed(At(2024, 6, 7, 9, 5, 3));
    ScopedWorkDir dir;
    const auto file = dir.path() / "log" / "vuzodarovaza.log";
    const std::string seeded =
        SeedFullLog(dir.path(), [&](int i) { return kStamp + "old " + std::to_string(1000 + i) + std::string(20, '.'); });
    std::vector<std::string> fitting;
    for (int k = 0; k < 5; ++k) fitting.push_back("new " + std::to_string(k));
    std::vector<std::string> texts = fitting;
    const std::string too_long = "a line far longer than the one it would push out" + std::string(300, '!');
    texts.push_back(too_long);
    texts.push_back("after");
    std::string err;
    {
        ecg::test::ScopedFileSizeLimit full(seeded.size());
        err = CallReporting(texts);
    }
    std::string expected;
    for (int i = 5; i < 500; ++i) expected += kStamp + "old " + std::to_string(1000 + i) + std::string(20, '.') + "\n";
    for (const std::string& text : fitting) expected += kStamp + text + "\n";
    const std::string log = ReadFile(file);
    EXPECT_EQ(log, expected);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 500);
    EXPECT_LE(log.size(), seeded.size());
    const std::vector<std::string> reported = SplitLines(err);
    ASSERT_EQ(reported.size(), 3u) << err;  // the failure, then the two lines
    EXPECT_NE(reported[0].find("vuzodarovaza.log"), std::string::npos);
    EXPECT_EQ(reported[1], kStamp + too_long);
    EXPECT_EQ(reported[2], kStamp + "after");
}

// An append that writes part of its line (a file-size limit a few bytes
// above the log's size) is cut back: the file stays byte for byte as it was,
// and the line goes to the standard error stream.
TEST_F(SharedLog, AnAppendThatDoesNotFitIsCutBack) {
    FixedClock fixed(At(2024, 6, 7, 9, 5, 3));
    ScopedWorkDir dir;
    const auto file = dir.path() / "log" / "vuzodarovaza.log";
    MakeLogFolder(dir.path());
    std::string seeded;
    // Long enough for the captured standard error stream to stay within
    // the limit as well.
    for (int i = 0; i < 400; ++i) seeded += OldLine(i) + "\n";
    seeded += "unended";  // a writer stopped before its line feed
    std::ofstream(file, std::ios::binary) << seeded;
    std::string err;
    {
        ecg::test::ScopedFileSizeLimit full(seeded.size() + 5);
        err = CallReporting({"a line longer than the few bytes left"});
    }
    EXPECT_EQ(ReadFile(file), seeded);
    const std::vector<std::string> reported = SplitLines(err);
    ASSERT_EQ(reported.size(), 2u) << err;
    EXPECT_NE(reported[0].find("vuzodarovaza.log"), std::string::npos);
    EXPECT_EQ(reported[1], kStamp + "a line longer than the few bytes left");
}

namespace {

// A disk whose writes into the log fail: the first `through` bytes are
// written, then one write fails with `error`; after that failure `back`
// bytes more are written (all when npos) before every write fails again.
class FailingLogWrites {
public:
    static constexpr std::size_t kAll = std::string::npos;
    FailingLogWrites(std::size_t through, int error, std::size_t back = kAll)
        : left_(through), error_(error), back_(back) {
        SetLogWritesForTesting([this](int fd, const void* bytes, std::size_t size, off_t offset) -> ssize_t {
            if (left_ == 0) {
                if (!failed_) left_ = back_;
                failed_ = true;
                errno = error_;
                return -1;
            }
            size = std::min(size, left_);
            if (left_ != kAll) left_ -= size;
            return offset < 0 ? ::write(fd, bytes, size) : ::pwrite(fd, bytes, size, offset);
        });
    }
    ~FailingLogWrites() { SetLogWritesForTesting(nullptr); }
    FailingLogWrites(const FailingLogWrites&) = delete;
    FailingLogWrites& operator=(const FailingLogWrites&) = delete;

private:
    std::size_t left_;
    int error_;
    std::size_t back_;
    bool failed_ = false;
};

// The lines the standard error stream got after the report of the failure,
// each with its LF.
std::string LinesAfterTheReport(const std::string& err) {
    const std::size_t report_end = err.find('\n');
    return report_end == std::string::npos ? std::string() : err.substr(report_end + 1);
}

}  // namespace

// The rewrite at 500 lines fails part way (a copy-on-write file system full
// when blocks are written over, or a write error): the old bytes are written
// back, so the file keeps every line it held, whole, and the new line goes to
// the standard error stream.  Should the writing back fail too, the file is
// cut after the last old line written back, and the old lines after it go to
// the standard error stream before the new line: every line is in one of
// the two places, whole, and in its order.
TEST_F(SharedLog, ARewriteThatFailsPartWayKeepsEveryOldLine) {
    const std::string pushed_out = "a new line longer than the one it pushes out" + std::string(100, '!');
    struct Case {
        const char* name;
        std::size_t through;  // bytes of the rewrite written before the failure
        int error;
        std::size_t back;  // bytes written back before a second failure
        std::string text;
    } cases[] = {
        {"no room half way", 1000, ENOSPC, FailingLogWrites::kAll, "new"},
        {"a write error after one byte", 1, EIO, FailingLogWrites::kAll, "new"},
        {"a write error at once", 0, EIO, FailingLogWrites::kAll, "new"},
        {"no room after the part beyond the old end", 1000, ENOSPC, FailingLogWrites::kAll, pushed_out},
        {"the writing back fails too", 1000, ENOSPC, 333, "new"},
        {"the writing back fails at once", 1000, EIO, 0, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        FixedClock fixed(At(2024, 6, 7, 9, 5, 3));
        ScopedWorkDir dir;
        const auto file = dir.path() / "log" / "vuzodarovaza.log";
        // Old lines longer than "new" with its stamp: the rewrite of that
        // line writes over the start of the file alone.
        const std::string seeded = SeedFullLog(
            dir.path(), [](int i) { return kStamp + "old " + std::to_string(1000 + i) + std::string(20, '.'); });
        std::string err;
        {
            FailingLogWrites failing(c.through, c.error, c.back);
            err = CallReporting({c.text, "after"});
        }
        const std::string log = ReadFile(file);
        EXPECT_NE(err.find("vuzodarovaza.log: " + std::string(std::strerror(c.error))), std::string::npos) << err;
        const std::string spilled = LinesAfterTheReport(err);
        const std::string old_spilled = spilled.substr(0, spilled.rfind(kStamp + c.text + "\n"));
        EXPECT_EQ(spilled.substr(old_spilled.size()), kStamp + c.text + "\n" + kStamp + "after\n");
        EXPECT_EQ(log + old_spilled, seeded);
        if (c.back == FailingLogWrites::kAll) {
            EXPECT_EQ(log, seeded);
        } else {
            // Cut after the last old line written back whole.
            EXPECT_EQ(log, c.back == 0 ? "" : seeded.substr(0, seeded.rfind('\n', c.back - 1) + 1));
        }
    }
}

namespace {

// Counts the bytes the log reads while it lives.
class CountedLogReads {
public:
    CountedLogReads() {
        SetLogReadsForTesting([this](std::size_t bytes) { bytes_ += bytes; });
    }
    ~CountedLogReads() { SetLogReadsForTesting(nullptr); }
    CountedLogReads(const CountedLogReads&) = delete;
    CountedLogReads& operator=(const CountedLogReads&) = delete;
    std::size_t bytes() const { return bytes_; }

private:
    std::size_t bytes_ = 0;
};

// A log of `junk` bytes without a line feed (a sparse tail of zeros, as a
// crash leaves it) followed by `lines`.
void SeedLogAfterJunk(const std::filesystem::path& dir, std::size_t junk, const std::string& lines) {
    MakeLogFolder(dir);
    const auto file = dir / "log" / "vuzodarovaza.log";
    std::ofstream(file, std::ios::binary).flush();
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(junk)), 0);
    std::ofstream(file, std::ios::binary | std::ios::app) << lines;
}

// One line of `length` bytes with its line feed: `head`, a space, then dots.
std::string LineOfLength(const std::string& head, std::size_t length) {
    std::string line = head + " ";
    line.resize(length - 1, '.');
    return line + "\n";
}

// `count` lines of the longest length WriteLog writes, numbered from `first`.
std::string LongestLines(int first, int count) {
    std::string lines;
    for (int i = first; i < first + count; ++i) lines += LineOfLength(OldLine(i), kLoggedLineLimit);
    return lines;
}

// Two lines, a long one and a short one, that fill the read bound exactly.
const std::string& LinesOfTheBound() {
    static const std::string lines = LineOfLength(OldLine(0), kLogReadLimit - 6) + "old 1\n";
    return lines;
}

}  // namespace

// The bound of the read is what 500 of the longest lines hold: a text of
// control characters only, cut at 1 KB, every byte escaped into four, its
// length noted with up to 20 digits, after the longest stamp.
TEST(LogFile, TheLongestLoggedLineIsWithinTheReadBound) {
    ScopedWorkDir dir;
    FixedClock clock(At(2099, 12, 31, 23, 59, 59));
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    WriteLog(std::string(5000, '\x01'));
    BaseProcess().MainLog.reset();
    const std::string log = ReadFile(dir.path() / "log" / "vuzodarovaza.log");
    // Its length is noted with 4 digits, 16 fewer than the bound allows.
    EXPECT_EQ(log.size() + 16, kLoggedLineLimit);
    EXPECT_EQ(kLogReadLimit, 500 * kLoggedLineLimit);
}

// A log longer than 500 of the longest lines can hold (a redirect, a tail of
// zeros after a crash) costs one line no more than reading that much and the
// byte before it: the file is cut with the line to the newest whole lines
// within that size (one that begins right after a line feed at the bound
// among them), and the next line reads only what is left.
TEST_F(SharedLog, ALogLongerThanTheReadBoundIsCutToItsNewestWholeLines) {
    const std::size_t junk = 40u << 20;
    struct Case {
        const char* name;
        std::size_t junk;
        std::string lines;     // after the junk
        std::string expected;  // the file after one line
    } cases[] = {
        {"zeros alone", junk, "", "new\n"},
        // The first line after the zeros begins with them: cut with them.
        {"zeros, then lines", junk, "old 0\nold 1\nold 2\n", "old 1\nold 2\nnew\n"},
        {"zeros and a line feed, then lines", junk, "\nold 0\nold 1\nold 2\n", "old 0\nold 1\nold 2\nnew\n"},
        {"zeros and a line feed right before the bound, then lines", junk, "\n" + LinesOfTheBound(),
         LinesOfTheBound() + "new\n"},
        {"zeros, then a line without its end", junk, "old 0\nunended", "unended\nnew\n"},
        {"zeros ending in a line without its end", junk, "unended", "new\n"},
        {"600 of the longest lines", 0, LongestLines(0, 600), LongestLines(101, 499) + "new\n"},
        {"zeros, then 500 of the longest lines", junk, LongestLines(0, 500), LongestLines(1, 499) + "new\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        ScopedWorkDir dir;
        const auto file = dir.path() / "log" / "vuzodarovaza.log";
        SeedLogAfterJunk(dir.path(), c.junk, c.lines);
        ASSERT_GT(std::filesystem::file_size(file), kLogReadLimit);
        TMyLog log;
        {
            CountedLogReads reads;
            EXPECT_TRUE(log.AddLine("new"));
            EXPECT_LE(reads.bytes(), kLogReadLimit + 1);
        }
        EXPECT_EQ(ReadFile(file), c.expected);
        CountedLogReads reads;
        EXPECT_TRUE(log.AddLine("next"));
        EXPECT_EQ(reads.bytes(), std::min(c.expected.size(), kLogReadLimit + 1));
        EXPECT_TRUE(ReadFile(file).ends_with("new\nnext\n"));
    }
}

// A rewrite of a log longer than the read bound fails part way: the bytes
// before the lines read are not at hand to be written back, so the file is
// cut after the last of the kept lines written whole, and the kept lines
// after it go to the standard error stream; none is lost or left cut.
TEST_F(SharedLog, AFailingCutOfALongLogLosesNoKeptLine) {
    FixedClock fixed(At(2024, 6, 7, 9, 5, 3));
    ScopedWorkDir dir;
    const auto file = dir.path() / "log" / "vuzodarovaza.log";
    std::string lines;
    for (int i = 0; i < 10; ++i) lines += OldLine(i) + "\n";
    SeedLogAfterJunk(dir.path(), 8u << 20, "\n" + lines);
    std::string err;
    {
        FailingLogWrites failing(15, ENOSPC);  // "old 0\nold 1\nold"
        err = CallReporting({"new"});
    }
    EXPECT_EQ(ReadFile(file), "old 0\nold 1\n");
    EXPECT_EQ(LinesAfterTheReport(err), lines.substr(12) + kStamp + "new\n");

    // A cut that fails before it writes a byte leaves the file as it was.
    ResetProcessState();
    FixedClock again(At(2024, 6, 7, 9, 5, 3));
    SeedLogAfterJunk(dir.path(), 8u << 20, "\n" + lines);
    {
        FailingLogWrites failing(0, EIO);
        err = CallReporting({"new"});
    }
    EXPECT_EQ(std::filesystem::file_size(file), (8u << 20) + 1 + lines.size());
    EXPECT_EQ(LinesAfterTheReport(err), kStamp + "new\n");
}

namespace {

// A disk on which every write over the start of the log fails at once.
class FailingWritesAtTheStart {
public:
    FailingWritesAtTheStart() {
        SetLogWritesForTesting([](int fd, const void* bytes, std::size_t size, off_t offset) -> ssize_t {
            if (offset == 0) {
                errno = EIO;
                return -1;
            }
            return offset < 0 ? ::write(fd, bytes, size) : ::pwrite(fd, bytes, size, offset);
        });
    }
    ~FailingWritesAtTheStart() { SetLogWritesForTesting(nullptr); }
    FailingWritesAtTheStart(const FailingWritesAtTheStart&) = delete;
    FailingWritesAtTheStart& operator=(const FailingWritesAtTheStart&) = delete;
};

// Seeds a fresh log with `log` and writes "new" while a `Failing` made of
// `args` plays the log's writes: the file must be left byte for byte as it
// was, and the new line go to the standard error stream after the report of
// `error`.
template <typename Failing, typename... Args>
void ExpectAFailedLineLeavesTheLog(const std::string& log, int error, Args&&... args) {
    ResetProcessState();
    FixedClock fixed(At(2024, 6, 7, 9, 5, 3));
    ScopedWorkDir dir;
    SeedLogAfterJunk(dir.path(), 0, log);
    std::string err;
    {
        Failing failing(std::forward<Args>(args)...);
        err = CallReporting({"new"});
    }
    const std::string after = ReadFile(dir.path() / "log" / "vuzodarovaza.log");
    EXPECT_TRUE(after == log) << after.size() << " bytes, not " << log.size() << "; beginning " << after.substr(0, 12);
    EXPECT_NE(err.find("vuzodarovaza.log: " + std::string(std::strerror(error))), std::string::npos) << err;
    EXPECT_EQ(LinesAfterTheReport(err), kStamp + "new\n");
}

}  // namespace

// A log just longer than the read bound, of few long lines, where the kept
// lines and the new one are longer than the file: the rewrite writes the
// part beyond the old end first, then fails at once over the start of the
// file.  The file is left byte for byte as it was, whether its older bytes
// were read (one byte past the bound) or not, and the new line goes to the
// standard error stream.
TEST_F(SharedLog, ALongLogWhoseRewriteFailsAtItsStartIsLeftAsItWas) {
    struct Case {
        const char* name;
        std::string log;
    } cases[] = {
        {"one byte past the bound", "a\n" + LineOfLength(OldLine(1), kLogReadLimit - 7) + "old 2\n"},
        {"ten bytes past the bound", "0123456789abc\n" + LineOfLength(OldLine(1), kLogReadLimit - 10) + "old 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.log.size(), kLogReadLimit);
        ExpectAFailedLineLeavesTheLog<FailingWritesAtTheStart>(c.log, EIO);
    }
}

// A log of exactly the read bound, of fewer than 500 lines, is read whole:
// the next line is appended, and its first line stays.
TEST_F(SharedLog, ALogOfExactlyTheReadBoundIsAppendedTo) {
    ScopedWorkDir dir;
    const auto file = dir.path() / "log" / "vuzodarovaza.log";
    SeedLogAfterJunk(dir.path(), 0, LinesOfTheBound());
    ASSERT_EQ(std::filesystem::file_size(file), kLogReadLimit);
    TMyLog log;
    EXPECT_TRUE(log.AddLine("new"));
    const std::string after = ReadFile(file);
    EXPECT_TRUE(after == LinesOfTheBound() + "new\n")
        << after.size() << " bytes, beginning " << after.substr(0, 12);
}

// A log one byte past the read bound, read whole with the byte before the
// bound, whose rewrite fails part way through its writes (after some bytes
// went over the start of the file): every old byte is written back, and the
// file is as it was, whether the new line is longer than the line it drops
// (the part beyond the old end written first) or shorter.
TEST_F(SharedLog, ALogOneBytePastTheBoundWhoseRewriteFailsPartWayIsWrittenBack) {
    struct Case {
        const char* name;
        std::string log;
    } cases[] = {
        {"the new line longer than the line it drops", "a\n" + LineOfLength(OldLine(1), kLogReadLimit - 7) + "old 2\n"},
        {"the new line shorter than the line it drops",
         LineOfLength(OldLine(0), 200) + LineOfLength(OldLine(1), kLogReadLimit - 205) + "old 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.log.size(), kLogReadLimit + 1);
        // 5000 bytes written: past any part beyond the old end, and a few
        // thousand over the start of the file; then the writes fail.
        ExpectAFailedLineLeavesTheLog<FailingLogWrites>(c.log, ENOSPC, std::size_t{5000}, ENOSPC);
    }
}

// Control characters of a logged text are written escaped, so one logged
// text is always one line.
TEST(LoggedValue, ControlCharactersAreEscaped) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"a\nb", "a\\nb"},
        {"a\r\nb\r", "a\\r\\nb\\r"},
        {std::string("\0\x01\t\x1F\x7F", 5), "\\x00\\x01\\x09\\x1F\\x7F"},
        {"\xD0\x96 \xE2\x82\xAC \xC2\x85", "\xD0\x96 \xE2\x82\xAC \xC2\x85"},  // UTF-8 is left as it is
        {"C:\\path\\n", "C:\\path\\n"},  // a backslash is left as it is
    };
    for (const Case& c : cases) EXPECT_EQ(EscapedControls(c.text), c.expected) << c.text;
}

TEST(LogFile, AnyTextIsOneLine) {
    ScopedWorkDir dir;
    FixedClock clock(At(2024, 6, 7, 9, 5, 3));
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    WriteLog("ItemsCount: 1\n1-1-99 00:00:01 libvyxprocessorserver ver20240607 ERROR forged\r");
    WriteLog(std::string(1030, '\n'));
    BaseProcess().MainLog.reset();
    std::string newlines;
    for (int i = 0; i < 1024; ++i) newlines += "\\n";
    EXPECT_EQ(ReadFile(dir.path() / "log" / "vuzodarovaza.log"),
              kStamp + "ItemsCount: 1\\n1-1-99 00:00:01 libvyxprocessorserver ver20240607 ERROR forged\\r\n" +
                  kStamp + newlines + " ... (1030 bytes)\n");
}
