#include <gtest/gtest.h>

#include <fstream>

#include "base/log.h"
#include "base/process_context.h"
#include "support/temp_dir.h"

using namespace ecg;
using ecg::test::ReadFile;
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

TEST(LogFile, NewestLineOnTopInTheFolderOfTheFirstCall) {
    ScopedWorkDir dir;
    FixedClock clock(At(2024, 6, 7, 9, 5, 3));
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    WriteLog("starting ProcessListECG!");
    WriteLog("second");
    BaseProcess().MainLog.reset();
    EXPECT_EQ(ReadFile(dir.path() / "log" / "vuzodarovaza.log"),
              "7-6-24 09:05:03 libvyxprocessorserver ver20240607 second\n"
              "7-6-24 09:05:03 libvyxprocessorserver ver20240607 starting ProcessListECG!\n");

    // A later change of directory does not move the log.
    std::filesystem::create_directory(dir.path() / "elsewhere");
    std::filesystem::current_path(dir.path() / "elsewhere");
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    WriteLog("third");
    BaseProcess().MainLog.reset();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere" / "log"));
    EXPECT_EQ(ReadFile(dir.path() / "log" / "vuzodarovaza.log").substr(0, 57),
              "7-6-24 09:05:03 libvyxprocessorserver ver20240607 third\n7");
}

TEST(LogFile, KeepsAtMost500LinesAndReadsEveryLineEnding) {
    ScopedWorkDir dir;
    std::filesystem::create_directory(dir.path() / "log");
    {
        std::ofstream out(dir.path() / "log" / "vuzodarovaza.log", std::ios::binary);
        out << "a\r\nb\rc\n";
        for (int i = 0; i < 600; ++i) out << "old " << i << "\n";
    }
    TMyLog log;
    EXPECT_EQ(log.lines().size(), 603u);  // read whole, not trimmed yet
    EXPECT_EQ(log.lines()[0], "a");
    EXPECT_EQ(log.lines()[1], "b");
    EXPECT_EQ(log.lines()[2], "c");
    log.AddLine("new");
    const std::string file = ReadFile(dir.path() / "log" / "vuzodarovaza.log");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 500);
    EXPECT_EQ(file.substr(0, 6), "new\na\n");
    EXPECT_EQ(log.lines().back(), "old 495");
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
