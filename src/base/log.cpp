#include "base/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "base/file_system.h"
#include "base/process_context.h"

namespace ecg {
namespace {

std::tm Now() {
    const std::function<std::tm()>& clock = BaseProcess().Seams.LogClock;
    if (clock) return clock();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

constexpr const char* kLogFileName = "vuzodarovaza.log";

// The first failure of the log in the process goes to the standard error
// stream; later ones are not repeated.
void ReportLogFailure(const std::string& why) {
    bool& reported = BaseProcess().LogFailureReported;
    if (reported) return;
    reported = true;
    std::fprintf(stderr, "libvyxprocessorserver ver%d: the log is not written: %s\n", kLibraryVersion,
                 why.c_str());
    std::fflush(stderr);
}

}  // namespace

const std::string& LogFilePath() { return BaseProcess().LogFile; }

void SetLogClockForTesting(std::function<std::tm()> clock) { BaseProcess().Seams.LogClock = std::move(clock); }

void SetLogWritesForTesting(std::function<ssize_t(int, const void*, std::size_t, off_t)> write) {
    BaseProcess().Seams.LogWrite = std::move(write);
}

void SetLogReadsForTesting(std::function<void(std::size_t)> read) { BaseProcess().Seams.LogRead = std::move(read); }

void ResetLogLocationForTesting() {
    BaseProcess().LogFolder.clear();
    BaseProcess().LogFile.clear();
}

namespace {

constexpr const char* kLockFileName = "vuzodarovaza.log.lock";

// The longest wait for the lock of the log.  A writer holds it for the
// few microseconds of one line; a longer hold is a process stopped or stuck
// while writing, and the call goes on without the log.
constexpr std::chrono::milliseconds kLockWait{2000};

// The pauses between tries for a lock held by another writer: short at
// first, as a line is written quickly, longer while the wait lasts.
constexpr std::chrono::microseconds kFirstLockPause{50};
constexpr std::chrono::microseconds kLongestLockPause{10000};

// Why the open log folder may not be used, empty when it may: another user
// (root aside) could replace its files, and anyone who may write it could
// plant a lock file of their own or take the lock.
std::string FolderRefusal(int folder, const std::string& path) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return "cannot read the folder " + path + ": " + std::strerror(errno);
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return "the folder " + path + " belongs to another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return "the folder " + path + " may be written by group or others (mode " + mode +
               "): the log folder is used only when they may not write it";
    }
    return {};
}

// A lock file that group or others may open: whoever opens it can hold the
// lock, so it is not used.
constexpr int kLockFileOpenToOthers = -100;

// Opens the lock file of the folder, created owner-only when missing.  0, a
// file result or kLockFileOpenToOthers.
int OpenLockFile(int folder, FileDescriptor& lock) {
    if (const int result = OpenForAppendAt(folder, kLockFileName, FileAccess::OwnerOnly, lock)) return result;
    struct stat st {};
    if (::fstat(lock.get(), &st) != 0) return errno;
    if ((st.st_mode & 077) != 0) {
        lock = FileDescriptor();
        return kLockFileOpenToOthers;
    }
    return 0;
}

// Takes the exclusive lock of the open lock file within kLockWait; 0,
// ETIMEDOUT or the errno.  Tries without blocking and pauses between tries,
// so no wait outlasts the limit and no signal is needed to end one.
int LockWithinLimit(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    std::chrono::microseconds pause = kFirstLockPause;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EWOULDBLOCK && errno != EINTR) return errno;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return ETIMEDOUT;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
        const auto wait = std::min(pause, left);
        struct timespec ts {};
        ts.tv_sec = static_cast<time_t>(wait.count() / 1000000);
        ts.tv_nsec = static_cast<long>(wait.count() % 1000000 * 1000);
        ::nanosleep(&ts, nullptr);  // an interrupted pause only tries sooner
        pause = std::min(pause * 2, kLongestLockPause);
    }
}

// One write into the log file: at `offset`, or at the end when it is
// negative (the file is open with the append flag then).
ssize_t WriteLogBytes(int fd, const char* bytes, std::size_t size, off_t offset) {
    const auto& seam = BaseProcess().Seams.LogWrite;
    if (seam) return seam(fd, bytes, size, offset);
    return offset < 0 ? ::write(fd, bytes, size) : ::pwrite(fd, bytes, size, offset);
}

// Writes all bytes at `offset`; 0 or the errno of the failing write (EIO
// for a write that takes nothing).  `done` counts the bytes written.
int WriteAllAt(int fd, const char* bytes, std::size_t size, off_t offset, std::size_t& done) {
    done = 0;
    while (done < size) {
        const ssize_t n = WriteLogBytes(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The whole lines of `bytes` from `from` on, each with its LF, the last one
// ended when it has none.
void SpillLines(const char* bytes, std::size_t from, std::size_t size, std::string& spilled) {
    if (from >= size) return;
    spilled.append(bytes + from, size - from);
    if (spilled.back() != '\n') spilled += '\n';
}

// Cuts the file after the last whole line of the `written` bytes of `lines`
// that it holds from its start, and puts the lines of `lines` after them
// (`size` bytes in all) into `spilled`: every one of them is in the file or
// there, whole.  0 or the errno of the cut.
int CutAfterWholeLines(int fd, const char* lines, std::size_t written, std::size_t size, std::string& spilled) {
    const void* last = written > 0 ? ::memrchr(lines, '\n', written) : nullptr;
    const std::size_t whole = last ? static_cast<std::size_t>(static_cast<const char*>(last) - lines) + 1 : 0;
    if (::ftruncate(fd, static_cast<off_t>(whole)) != 0) return errno;
    SpillLines(lines, whole, size, spilled);
    return 0;
}

}  // namespace

void TMyLog::Fail(const std::string& why) {
    folder_ = FileDescriptor();
    lock_ = FileDescriptor();
    ReportLogFailure(why);
}

TMyLog::TMyLog() {
    std::string& folder = BaseProcess().LogFolder;
    std::string& file = BaseProcess().LogFile;
    if (file.empty()) {
        std::string dir;
        try {
            dir = CurrentDirectory();
        } catch (const std::exception& e) {
            ReportLogFailure(e.what());
            return;
        }
        if (dir.empty() || dir.back() != '/') dir += '/';
        folder = dir + "log";
        file = folder + "/" + kLogFileName;
    }
    std::string why;
    folder_ = OpenOrCreateFolder(folder, 0700, why);
    if (folder_.valid()) why = FolderRefusal(folder_.get(), folder);
    if (!why.empty()) {
        Fail(why);
        return;
    }
    if (const int result = OpenLockFile(folder_.get(), lock_)) {
        const std::string reason = result == kLockFileOpenToOthers
                                       ? "group or others may open it: the lock file is used only with mode 0600"
                                       : FileResultText(result);
        Fail(folder + "/" + kLockFileName + ": " + reason);
        return;
    }
    FileDescriptor log_file;
    if (const int result = OpenForAppendAt(folder_.get(), kLogFileName, FileAccess::OwnerOnly, log_file))
        Fail(file + ": " + FileResultText(result));
}

void TMyLog::TrimToMax() {
    while (static_cast<long long>(lines_.size()) > max_lines_) lines_.pop_back();
}

int TMyLog::ReadLog(int fd, off_t& from, std::size_t& size, std::size_t& file_size) {
    from = 0;
    size = 0;
    file_size = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    file_size = static_cast<std::size_t>(st.st_size);
    // A longer file is read with the byte before the bound, which tells
    // whether a line begins right at it.
    const std::size_t wanted = std::min(file_size, kLogReadLimit + 1);
    from = static_cast<off_t>(file_size - wanted);
    if (buffer_.size() < wanted) buffer_.resize(wanted);
    while (size < wanted) {
        const ssize_t n = ::pread(fd, buffer_.data() + size, wanted - size, from + static_cast<off_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (BaseProcess().Seams.LogRead) BaseProcess().Seams.LogRead(static_cast<std::size_t>(n));
        if (n == 0) break;  // cut meanwhile by a writer that holds no lock
        size += static_cast<std::size_t>(n);
    }
    file_size = static_cast<std::size_t>(from) + size;
    return 0;
}

// The file holds its lines, each ended by LF (a CR alone ends no line), the
// last perhaps without its end (left so by a writer that stopped).  The new
// line goes after them, the last old line ended first in the same write.
// With fewer than MaxLines old lines it is appended; otherwise the newest
// MaxLines - 1 old lines and the new one are written over the start of the
// file and the file is cut after them.  A file longer than kLogReadLimit is
// read from its last kLogReadLimit bytes and the byte before them, whose
// lines begin after their first LF (what comes before may begin earlier),
// and is rewritten so.
//
// A write that fails drops no old line.  An append is cut back.  Where the
// rewrite is longer than the file, the part beyond its end is written first,
// and cut off again when it fails.  A rewrite that fails over the start of
// the file writes the old bytes back and cuts the file to its old size;
// where that fails too (or the old bytes were not read, in a file longer
// than kLogReadLimit), the file is cut after the last whole line it holds
// from its start and the lines that were to follow are spilled.  A file
// whose old bytes were not read and whose start took no byte is left as
// it was.
int TMyLog::AppendAndTrim(int fd, const std::string& line, std::string& spilled) {
    off_t from = 0;
    std::size_t size = 0, file_size = 0;
    if (const int result = ReadLog(fd, from, size, file_size)) return result;
    const bool all_read = from == 0;  // every old byte is at hand to be written back
    const bool whole_file = all_read && file_size <= kLogReadLimit;
    const bool ended = size == 0 || buffer_[size - 1] == '\n';
    const std::size_t old_end = ended ? size : size + 1;  // the old lines with their ends
    const std::size_t end = old_end + line.size() + 1;
    if (buffer_.size() < end) buffer_.resize(end);
    char* const bytes = buffer_.data();
    if (!ended) bytes[size] = '\n';
    std::memcpy(bytes + old_end, line.data(), line.size());
    bytes[end - 1] = '\n';

    // Where the lines read begin: after the first LF of a part of the file,
    // which holds the byte before the bound (none: the part is the end of
    // one line begun before the bound, dropped with the LF that would end
    // it).
    std::size_t first = 0;
    if (!whole_file) {
        const void* found = std::memchr(bytes, '\n', size);
        first = found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes) + 1 : old_end;
    }
    // The start of the newest MaxLines - 1 old lines: after the MaxLines-th
    // line end from the end of the old lines.
    const char* at = bytes + old_end;
    int ends = 0;
    while (ends < max_lines_) {
        const void* found = ::memrchr(bytes + first, '\n', static_cast<std::size_t>(at - bytes) - first);
        if (!found) break;
        at = static_cast<const char*>(found);
        ++ends;
    }
    if (ends < max_lines_ && whole_file) {
        const std::size_t added = end - size;
        ssize_t written = -1;
        do written = WriteLogBytes(fd, bytes + size, added, -1);
        while (written < 0 && errno == EINTR);
        if (written == static_cast<ssize_t>(added)) return 0;
        const int result = written < 0 ? errno : ENOSPC;
        if (written > 0 && ::ftruncate(fd, static_cast<off_t>(size)) != 0) return errno;
        return result;
    }

    const std::size_t keep_from = ends < max_lines_ ? first : static_cast<std::size_t>(at - bytes) + 1;
    const char* const kept = bytes + keep_from;
    const std::size_t length = end - keep_from;
    const std::size_t kept_old = old_end - keep_from;  // the old lines kept, with their ends
    // Positioned writes: the append flag would send them to the end.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_APPEND) != 0) return errno;
    std::size_t done = 0;
    if (length > file_size) {
        if (const int result =
                WriteAllAt(fd, kept + file_size, length - file_size, static_cast<off_t>(file_size), done)) {
            if (::ftruncate(fd, static_cast<off_t>(file_size)) != 0) return errno;
            return result;
        }
    }
    const std::size_t over = std::min(length, file_size);
    int result = WriteAllAt(fd, kept, over, 0, done);
    if (result == 0 && length < file_size && ::ftruncate(fd, static_cast<off_t>(length)) != 0) result = errno;
    if (result == 0) return 0;

    // The rewrite failed: the old lines back as they were.
    if (all_read) {
        std::size_t restored = 0;
        if (WriteAllAt(fd, bytes, done, 0, restored) == 0) {
            if (::ftruncate(fd, static_cast<off_t>(file_size)) != 0) return errno;
            return result;
        }
        if (const int cut = CutAfterWholeLines(fd, bytes, restored, size, spilled)) return cut;
        return result;
    }
    // The old bytes before the lines kept were not read: the file is cut to
    // the kept lines written over its start, and left as it was when no byte
    // was written there (the part beyond its old end cut off again).
    if (done == 0) {
        if (length > file_size && ::ftruncate(fd, static_cast<off_t>(file_size)) != 0) return errno;
        return result;
    }
    if (const int cut = CutAfterWholeLines(fd, kept, std::min(done, kept_old), kept_old, spilled)) return cut;
    return result;
}

bool TMyLog::AddLine(const std::string& text) {
    lines_.insert(lines_.begin(), EscapedControls(text));
    TrimToMax();
    if (!folder_.valid()) return false;
    const std::string& line = lines_.front();
    if (const int result = LockWithinLimit(lock_.get())) {
        Fail(BaseProcess().LogFolder + "/" + kLockFileName + ": " +
             (result == ETIMEDOUT ? std::string("the lock of the log was not had within 2 s") : std::strerror(result)));
        return false;
    }
    FileDescriptor file;
    std::string spilled;
    int result = OpenForAppendAt(folder_.get(), kLogFileName, FileAccess::OwnerOnly, file);
    if (result == 0) result = AppendAndTrim(file.get(), line, spilled);
    ::flock(lock_.get(), LOCK_UN);
    if (result == 0) return true;
    Fail(BaseProcess().LogFile + ": " + FileResultText(result));
    if (!spilled.empty()) {
        // Old lines that a failed rewrite could not leave in the file.
        std::fwrite(spilled.data(), 1, spilled.size(), stderr);
        std::fflush(stderr);
    }
    return false;
}

void TMyLog::AddHexDump(const std::string& text, const unsigned char (&block)[32768]) {
    static const char* kHex = "0123456789ABCDEF";
    std::string dump;
    dump.reserve(32768 * 3);
    for (unsigned char b : block) {
        dump += kHex[b >> 4];
        dump += kHex[b & 15];
        dump += ' ';
    }
    AddLine(text + dump);
}

std::string FormatLogStamp(const std::tm& t) {
    char buf[64];
    if (t.tm_hour == 0 && t.tm_min == 0 && t.tm_sec == 0)
        std::snprintf(buf, sizeof buf, "%d-%d-%02d", t.tm_mday, t.tm_mon + 1, (t.tm_year + 1900) % 100);
    else
        std::snprintf(buf, sizeof buf, "%d-%d-%02d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                      (t.tm_year + 1900) % 100, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::string EscapedControls(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string escaped;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != 0x7F) continue;
        if (escaped.empty()) escaped.reserve(text.size() + 16);
        escaped.append(text, from, i - from);
        from = i + 1;
        if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else {
            escaped += "\\x";
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    if (from == 0) return std::string(text);
    escaped.append(text, from, std::string_view::npos);
    return escaped;
}

std::string LoggedValue(std::string_view text) {
    if (text.size() <= kLoggedValueLimit) return std::string(text);
    std::size_t keep = kLoggedValueLimit;
    // Back to the first byte of a UTF-8 character (continuation bytes are
    // 10xxxxxx).
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    return std::string(text.substr(0, keep)) + " ... (" + std::to_string(text.size()) + " bytes)";
}

namespace {

std::string StampedLine(const std::string& text) {
    return FormatLogStamp(Now()) + kLogLineName + std::to_string(kLibraryVersion) + " " +
           EscapedControls(LoggedValue(text));
}

}  // namespace

void WriteLog(const std::string& text) {
    TMyLog* const log = BaseProcess().MainLog.get();
    if (!log) return;
    log->AddLine(StampedLine(text));
}

namespace {

// Puts the stamped line into the log; false when the log cannot take it.
bool LogTakes(const std::string& line) {
    TMyLog* const log = BaseProcess().MainLog.get();
    return log && log->AddLine(line);
}

void WriteToStandardError(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

void WriteLogOrReport(const std::string& text) {
    const std::string line = StampedLine(text);
    if (!LogTakes(line)) WriteToStandardError(line);
}

void WriteReasonOrReport(const std::string& subject, const std::string& text, const std::string& reason) {
    const std::string line = StampedLine(text);
    if (LogTakes(line)) return;
    // Kept as the log would keep it: bounded, and whole where a line shows it.
    const std::string why = LoggedValue(reason.empty() ? text : reason);
    auto& reported = BaseProcess().ReportedReasons;
    const auto last = reported.find(subject);
    if (last != reported.end() && last->second == why) return;
    reported[subject] = why;
    WriteToStandardError(line);
}

}  // namespace ecg
