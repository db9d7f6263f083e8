// The library's log file: "vuzodarovaza.log" in the folder "log" under the
// current directory of the first processing call of the process.  Newest line
// on top, at most 500 lines, the whole file rewritten after every line.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ecg {

inline constexpr int kLibraryVersion = 20240607;

class TMyLog {
public:
    // Fixes the log location on first use, creates folder and file when
    // missing and reads the present lines (top line first, no trimming).
    TMyLog();
    ~TMyLog() = default;
    TMyLog(const TMyLog&) = delete;
    TMyLog& operator=(const TMyLog&) = delete;

    // Puts one line on top, trims to MaxLines and rewrites the file.
    void AddLine(const std::string& text);
    void TrimToMax();
    // One line of text followed by the hex dump of a 32768-byte block.
    void AddHexDump(const std::string& text, const unsigned char (&block)[32768]);
    void ClearLines() { lines_.clear(); }

    const std::vector<std::string>& lines() const { return lines_; }
    int max_lines() const { return max_lines_; }

private:
    int max_lines_ = 500;
    std::vector<std::string> lines_;  // index 0 is the newest line
};

// The log object of the running processing call (none between calls), the
// log location and the stamp clock are held in the process context
// (BaseProcess().MainLog, base/process_context.h).

// The one logging call: stamps the text and puts it on top of the log.
// Without a live log object the line is dropped.
void WriteLog(const std::string& text);

// Stamp "D-M-YY hh:nn:ss" (date alone at exactly 00:00:00).
std::string FormatLogStamp(const std::tm& t);

// The full name of the log file, empty until the first log object was built.
const std::string& LogFilePath();

// Test hooks: a fixed clock, and forgetting the fixed log location.
void SetLogClockForTesting(std::function<std::tm()> clock);
void ResetLogLocationForTesting();

}  // namespace ecg
