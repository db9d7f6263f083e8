// The library's log file: "vuzodarovaza.log" in the folder "log" under the
// current directory of the first processing call of the process.  Newest line
// on top, at most 500 lines, the whole file rewritten after every line.
//
// The log carries a patient's diagnostic codes: the file is created for its
// owner alone (0600).  Folder and file are never reached through a link, and
// a file of that name that is not a regular file of the process's own user
// is left alone.  A log that cannot be opened, read or written does not stop
// the call: its lines are dropped, and the first failure of the process is
// reported once on the standard error stream.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace ecg {

inline constexpr int kLibraryVersion = 20240607;

// Longest text of one logged line, in bytes.  A request field can be
// megabytes long, and the whole file is rewritten after every line.
inline constexpr std::size_t kLoggedValueLimit = 1024;

class TMyLog {
public:
    // Fixes the log location on first use, creates folder and file when
    // missing and reads the present lines (top line first, no trimming).
    // A folder or file that cannot be used leaves the object without a file
    // (reported once on the standard error stream).
    TMyLog();
    ~TMyLog() = default;
    TMyLog(const TMyLog&) = delete;
    TMyLog& operator=(const TMyLog&) = delete;

    // Puts one line on top, trims to MaxLines and rewrites the file (when
    // the object has one; a failure to write leaves it without).
    void AddLine(const std::string& text);
    void TrimToMax();
    // One line of text followed by the hex dump of a 32768-byte block.
    void AddHexDump(const std::string& text, const unsigned char (&block)[32768]);
    void ClearLines() { lines_.clear(); }

    const std::vector<std::string>& lines() const { return lines_; }
    int max_lines() const { return max_lines_; }
    // True while the lines reach the file.
    bool has_file() const { return folder_.valid(); }

private:
    // Takes the log out of use for the rest of the call.
    void Fail(const std::string& why);

    int max_lines_ = 500;
    std::vector<std::string> lines_;  // index 0 is the newest line
    FileDescriptor folder_;           // the open log folder; invalid: no file
};

// The log object of the running processing call (none between calls), the
// log location and the stamp clock are held in the process context
// (BaseProcess().MainLog, base/process_context.h).

// The one logging call: stamps the text and puts it on top of the log.
// Without a live log object the line is dropped.  A text longer than
// kLoggedValueLimit is cut (LoggedValue).
void WriteLog(const std::string& text);

// The text as the log keeps it: whole up to kLoggedValueLimit bytes, else its
// first bytes up to that limit (never splitting a UTF-8 character) followed
// by " ... (<n> bytes)" giving its full length.
std::string LoggedValue(std::string_view text);

// Stamp "D-M-YY hh:nn:ss" (date alone at exactly 00:00:00).
std::string FormatLogStamp(const std::tm& t);

// The full name of the log file, empty until the first log object was built.
const std::string& LogFilePath();

// Test hooks: a fixed clock, and forgetting the fixed log location.
void SetLogClockForTesting(std::function<std::tm()> clock);
void ResetLogLocationForTesting();

}  // namespace ecg
