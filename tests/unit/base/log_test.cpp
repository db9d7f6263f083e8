#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "base/log.h"
#include "base/process_context.h"
#include "support/file_size_limit.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

using namespace ecg;
using ecg::test::ReadFile;
using ecg::test::ResetProcessState;
using ecg::test::ScopedWorkDir;

namespace {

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

// The file is trimmed to its newest 500 lines, counting every line ending;
// the object keeps only the lines it logged.
TEST(LogFile, KeepsAtMost500LinesAndCountsEveryLineEnding) {
    ScopedWorkDir dir;
    std::filesystem::create_directory(dir.path() / "log");
    std::string seeded;
    for (int i = 0; i < 600; ++i) seeded += "old " + std::to_string(i) + "\n";
    seeded += "a\r\nb\rc";  // the last line without its end
    std::ofstream(dir.path() / "log" / "vuzodarovaza.log", std::ios::binary) << seeded;
    TMyLog log;
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(log.AddLine("new"));
    std::string expected;
    for (int i = 104; i < 600; ++i) expected += "old " + std::to_string(i) + "\n";
    expected += "a\r\nb\rc\nnew\n";
    EXPECT_EQ(ReadFile(dir.path() / "log" / "vuzodarovaza.log"), expected);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"new"});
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
    const mode_t old = ::umask(022);
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    WriteLog("line");
    BaseProcess().MainLog.reset();
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "log" / "vuzodarovaza.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A log file made earlier keeps the permissions it has.
TEST(LogFile, KeepsThePermissionsOfAnExistingFile) {
    ScopedWorkDir dir;
    std::filesystem::create_directory(dir.path() / "log");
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
             std::filesystem::create_directory(w / "log");
             std::filesystem::create_symlink(t / "victim", w / "log" / "vuzodarovaza.log");
         },
         "symbolic link"},
        {"log file a dangling link",
         [](const auto& w, const auto& t) {
             std::filesystem::create_directory(w / "log");
             std::filesystem::create_symlink(t / "absent", w / "log" / "vuzodarovaza.log");
         },
         "symbolic link"},
        {"log folder a link to another folder",
         [](const auto& w, const auto& t) { std::filesystem::create_directory_symlink(t, w / "log"); },
         "symbolic link"},
        {"log file a second hard link of another file",
         [](const auto& w, const auto& t) {
             std::filesystem::create_directory(w / "log");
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
        std::filesystem::create_directories(dir.path() / "log" / "vuzodarovaza.log");
        std::string err;
        EXPECT_NO_THROW(err = CallWithLog("first", "second"));
        EXPECT_NE(err.find("vuzodarovaza.log"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "log" / "vuzodarovaza.log"));
    }
    if (::geteuid() != 0) {  // the owner of every file may write anywhere
        ResetProcessState();
        ScopedWorkDir dir;
        std::filesystem::create_directory(dir.path() / "log");
        ::chmod((dir.path() / "log").c_str(), 0500);
        std::string err;
        EXPECT_NO_THROW(err = CallWithLog("first", "second"));
        EXPECT_NE(err.find("vuzodarovaza.log"), std::string::npos) << err;
        ::chmod((dir.path() / "log").c_str(), 0700);
    }
    {   // The log file belongs to another user (a case for a process that may
        // give a file away).
        ResetProcessState();
        ScopedWorkDir dir;
        std::filesystem::create_directory(dir.path() / "log");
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
    std::filesystem::create_directory(dir.path() / "log");
    const auto file = dir.path() / "log" / "vuzodarovaza.log";
    std::string seeded;
    for (int i = 0; i < 500; ++i) seeded += "old " + std::to_string(i) + "\n";
    std::ofstream(file, std::ios::binary) << seeded;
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
