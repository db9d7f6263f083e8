// The library's log file: "vuzodarovaza.log" in the folder "log" under the
// current directory of the first processing call of the process.  Oldest
// line first, newest last, at most 500 lines.
//
// Several processes may log into one folder.  Every line is written under an
// exclusive advisory lock (flock) of the lock file "vuzodarovaza.log.lock"
// beside the log, taken anew for every line.  Below 500 lines the line is
// appended (O_APPEND, one write); at 500 the file is rewritten in place, its
// newest lines and the new one written from its start and the file cut to
// their length, so it holds 500 lines again.  The rewrite needs no new
// file: it writes over bytes the file already holds, and only a new line
// longer than the lines it drops needs room on the disk.  No process drops
// the lines of another: each reads and writes the file under the lock and
// drops only the oldest lines past the limit, whoever wrote them.
//
// A write that fails (a full disk, a write error) drops no line that was in
// the file and leaves none cut: an append that wrote part of its line is cut
// back to the old length, and a rewrite that failed part way writes the old
// bytes back and cuts the file to its old length, so every old line is
// there whole, as before.  The new line is then not in the file (AddLine
// says so, and WriteLogOrReport writes it on the standard error stream).
// Should the writing back fail too, the file is cut after the last old line
// written back whole, and the old lines after it are written on the standard
// error stream: every line is in one of the two places, whole.
//
// One line reads at most kLogReadLimit bytes of the log, the newest: what
// 500 of the longest lines WriteLog writes hold (and, of a larger log, the
// byte before them, which tells whether a line begins right there).  A
// larger log (a redirect into it, a zero-filled tail after a crash) is cut
// with the next line to the newest whole lines within that size, and the
// bytes before them (a line begun before the bound) are dropped.  No line of
// WriteLog is longer, so the newest 499 lines are kept when they are the
// library's.  Should that cut fail before it writes a byte over the start of
// the file, the file is left as it was; should it fail later, the file is
// cut after the kept lines written whole, and the other kept lines go to the
// standard error stream.  A process killed between the rewrite
// and the cut (or a power cut) can leave the newest lines twice, with one
// cut line among them.
//
// The log carries a patient's diagnostic codes: folder, file and lock file
// are created for their owner alone (0700, 0600, 0600); an existing log file
// keeps its mode.  Nobody else may hold the writers back: a folder that
// belongs to another user (root aside) or that group or others may write is
// not used, a lock file that others may open is not used either, and a lock
// not had within 2 s gives up the log for the rest of the call.  Folder and
// files are never reached through a link, and a file of one of these names
// that is not a regular file of the process's own user is left alone.  A
// log that cannot be used does not stop the call: its lines are dropped (but
// those of WriteLogOrReport and WriteReasonOrReport, which go to the standard
// error stream), and the first failure of the process is reported once on the
// standard error stream.
//
// A logged line is one line whatever the text: its control characters are
// written escaped ("\n", "\r", "\xNN"), and only LF ends a line of the file.
#pragma once

#include <sys/types.h>

#include <cstddef>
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
// megabytes long, and the log is read for every line.
inline constexpr std::size_t kLoggedValueLimit = 1024;

// The most lines the log file keeps.
inline constexpr int kLogMaxLines = 500;

// What WriteLog puts before the text: the stamp ("31-12-99 23:59:59" at the
// longest), the library's name, its version and a space.
inline constexpr char kLogLineName[] = " libvyxprocessorserver ver";
inline constexpr std::size_t kLogStampLimit = sizeof "31-12-99 23:59:59" - 1;
constexpr std::size_t DecimalDigits(unsigned long long n) { return n < 10 ? 1 : 1 + DecimalDigits(n / 10); }
inline constexpr std::size_t kLogLinePrefixLimit =
    kLogStampLimit + (sizeof kLogLineName - 1) + DecimalDigits(kLibraryVersion) + 1;

// The longest line WriteLog writes, its LF included: the prefix, the text cut
// at kLoggedValueLimit with every byte escaped into four ("\xNN"), and the
// note of its full length (" ... (<n> bytes)", n of at most 20 digits).
inline constexpr std::size_t kLoggedLengthNoteLimit = (sizeof " ... (" - 1) + 20 + (sizeof " bytes)" - 1);
inline constexpr std::size_t kLoggedLineLimit =
    kLogLinePrefixLimit + 4 * kLoggedValueLimit + kLoggedLengthNoteLimit + 1;

// The most bytes of the log file one logged line reads: what kLogMaxLines
// lines of the longest length hold (about 2 MB).
inline constexpr std::size_t kLogReadLimit = static_cast<std::size_t>(kLogMaxLines) * kLoggedLineLimit;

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

    // Keeps the line (control characters escaped) and appends it to the
    // file, trimming the file to MaxLines (when the object has a file; a
    // failure to write, or a lock not had in time, leaves it without).  True
    // when the line reached the file.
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
    // Reads the newest bytes of the locked log, at most kLogReadLimit and,
    // of a longer log, the byte before them, into buffer_: `from` is the
    // offset in the file of the first byte read,
    // `size` the count read, `file_size` the file's size; 0 or the errno.
    int ReadLog(int fd, off_t& from, std::size_t& size, std::size_t& file_size);
    // Writes one line into the locked log, appended or by the in-place
    // rewrite; 0 or the errno.  Old lines that a failing write could leave
    // neither in the file nor whole are put in `spilled` instead.
    int AppendAndTrim(int fd, const std::string& line, std::string& spilled);

    int max_lines_ = kLogMaxLines;
    std::vector<std::string> lines_;  // index 0 is the newest line
    FileDescriptor folder_;           // the open log folder; invalid: no file
    FileDescriptor lock_;             // the open lock file
    std::string buffer_;              // the log's bytes while a line is written
};

// The log object of the running processing call (none between calls), the
// log location and the stamp clock are held in the process context
// (BaseProcess().MainLog, base/process_context.h).

// The one logging call: stamps the text and puts it on top of the log, one
// line whatever the text holds.  Without a live log object the line is
// dropped.  A text longer than kLoggedValueLimit is cut (LoggedValue), and
// its control characters are escaped (EscapedControls).
void WriteLog(const std::string& text);

// WriteLog for a line that must not be lost: when the log cannot take it
// (no log object, no file, or a failing write), the line goes to the
// standard error stream instead.
void WriteLogOrReport(const std::string& text);

// WriteLog for a line that says why the decision tables are not in force or
// why the conclusion of an ECG is refused.  When the log cannot take it (no
// log object, no file, or a failing write), the line goes to the standard
// error stream the first time for its `subject` in the process, and again
// whenever its `reason` differs from the one last written there for that
// subject; the same reason again is not repeated.  An empty `reason` is the
// text itself.
void WriteReasonOrReport(const std::string& subject, const std::string& text, const std::string& reason = {});

// The text as the log keeps it: whole up to kLoggedValueLimit bytes, else its
// first bytes up to that limit (never splitting a UTF-8 character) followed
// by " ... (<n> bytes)" giving its full length.
std::string LoggedValue(std::string_view text);

// The text with every control character (below 0x20, and 0x7F) written as
// "\n", "\r" or "\xNN" (two upper-case hex digits); other bytes unchanged.
std::string EscapedControls(std::string_view text);

// Stamp "D-M-YY hh:nn:ss" (date alone at exactly 00:00:00).
std::string FormatLogStamp(const std::tm& t);

// The full name of the log file, empty until the first log object was built.
const std::string& LogFilePath();

// Test hooks: a fixed clock, and forgetting the fixed log location.
void SetLogClockForTesting(std::function<std::tm()> clock);
void ResetLogLocationForTesting();

// Test hooks of the log file's writes and reads: `write` plays every write
// (pwrite at `offset`, or write at the end when `offset` is negative) and
// returns as they do, so a test can make one fail part way; `read` is told
// the count of bytes of every read.  Empty: the system's calls alone.
void SetLogWritesForTesting(std::function<ssize_t(int fd, const void* bytes, std::size_t size, off_t offset)> write);
void SetLogReadsForTesting(std::function<void(std::size_t bytes)> read);

}  // namespace ecg
