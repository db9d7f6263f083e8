// The library's log file: "vuzodarovaza.log" in the folder "log" under the
// current directory of the first processing call of the process.  Oldest
// line first, newest last, at most 500 lines.
//
// Several processes may log into one folder.  A line is appended to the file
// as it is on disk (O_APPEND, one write per line), and the file is trimmed to
// its last 500 lines by writing them to a new file renamed over the log; both
// happen under an exclusive advisory lock (flock) on the log folder, taken
// anew for every line (a lock on the file itself would be lost with the file
// a trim replaces), so no process drops the lines of another and a trim
// never leaves a cut line.  A line that cannot be written whole (a full disk) is
// taken out again.
//
// The log carries a patient's diagnostic codes: the file is created for its
// owner alone (0600), and so is every trimmed file renamed over it.  Folder
// and file are never reached through a link, and a file of that name that is
// not a regular file of the process's own user is left alone.  A log that
// cannot be opened or written does not stop the call: its lines are dropped,
// and the first failure of the process is reported once on the standard
// error stream.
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
// megabytes long, and the whole file is read for every line.
inline constexpr std::size_t kLoggedValueLimit = 1024;

class TMyLog {
public:
    // Fixes the log location on first use, and creates folder and file when
    // missing (at the start of every processing call).  A folder or file
    // that cannot be used leaves the object without a file (reported once on
    // the standard error stream).
    TMyLog();
    ~TMyLog() = default;
    TMyLog(const TMyLog&) = delete;
    TMyLog& operator=(const TMyLog&) = delete;

    // Keeps the line and appends it to the file, trimming the file to
    // MaxLines (when the object has a file; a failure to write leaves it
    // without).  True when the line reached the file.
    bool AddLine(const std::string& text);
    // One line of text followed by the hex dump of a 32768-byte block.
    void AddHexDump(const std::string& text, const unsigned char (&block)[32768]);
    void ClearLines() { lines_.clear(); }

    // The lines logged through this object, newest first, at most MaxLines.
    const std::vector<std::string>& lines() const { return lines_; }
    int max_lines() const { return max_lines_; }
    // True while the lines reach the file.
    bool has_file() const { return folder_.valid(); }

private:
    // Takes the log out of use for the rest of the call.
    void Fail(const std::string& why);
    // Deletes the oldest kept lines while more than MaxLines remain.
    void TrimToMax();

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

// WriteLog for a line that must not be lost: when the log cannot take it
// (no log object, no file, or a failing write), the line goes to the
// standard error stream instead.
void WriteLogOrReport(const std::string& text);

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
