#include "base/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

void ResetLogLocationForTesting() {
    BaseProcess().LogFolder.clear();
    BaseProcess().LogFile.clear();
}

namespace {

constexpr const char* kTrimFileName = "vuzodarovaza.log.new";

// Takes the exclusive lock of the log folder, on a description of the
// folder opened for this line alone (a description shared with another
// process, as after a fork, would share its lock too), then opens the log
// file, created when missing.  Every writer appends and trims under this one
// lock, so the name keeps the file opened until the lock is let go, and a
// writer that waits is never sent back by a trim that replaced the file.
// 0 or a file result; the lock goes with `lock`.
int OpenLockedLog(int folder, FileDescriptor& lock, FileDescriptor& file) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    FileDescriptor held(fd);
    while (::flock(held.get(), LOCK_EX) != 0)
        if (errno != EINTR) return errno;
    if (const int result = OpenForAppendAt(folder, kLogFileName, FileAccess::OwnerOnly, file)) return result;
    lock = std::move(held);
    return 0;
}

// The whole content of the open file.  0 or the errno.
int ReadOpenFile(int fd, std::string& bytes) {
    bytes.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

// The starts of the lines of a text; lines end with LF, CR LF or CR, and a
// last line may lack its end.
std::vector<std::size_t> LineStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (i < text.size()) ++i;
    }
    return starts;
}

// Appends one line to the locked log, then trims it to its last `max_lines`
// lines.  0 or a file result; a line that cannot be written whole is taken
// out again, and a trim that fails leaves the log as it was.
int AppendAndTrim(int folder, int fd, const std::string& line, int max_lines) {
    std::string text;
    if (const int result = ReadOpenFile(fd, text)) return result;
    // A last line left without its end (by another writer) is ended first,
    // in the same write.
    std::string added;
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') added += '\n';
    added += line;
    added += '\n';
    ssize_t written = -1;
    do written = ::write(fd, added.data(), added.size());
    while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(added.size())) {
        const int result = written < 0 ? errno : ENOSPC;
        if (written > 0 && ::ftruncate(fd, static_cast<off_t>(text.size())) != 0) return errno;
        return result;
    }
    text += added;
    const std::vector<std::size_t> starts = LineStarts(text);
    if (static_cast<long long>(starts.size()) <= max_lines) return 0;
    const std::size_t keep_from = starts[starts.size() - static_cast<std::size_t>(max_lines)];
    return ReplaceFileAt(folder, kLogFileName, kTrimFileName, std::string_view(text).substr(keep_from));
}

}  // namespace

void TMyLog::Fail(const std::string& why) {
    folder_ = FileDescriptor();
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
    folder_ = OpenOrCreateFolder(folder, why);
    if (!folder_.valid()) {
        ReportLogFailure(why);
        return;
    }
    FileDescriptor log_file;
    if (const int result = OpenForAppendAt(folder_.get(), kLogFileName, FileAccess::OwnerOnly, log_file))
        Fail(file + ": " + FileResultText(result));
}

void TMyLog::TrimToMax() {
    while (static_cast<long long>(lines_.size()) > max_lines_) lines_.pop_back();
}

bool TMyLog::AddLine(const std::string& text) {
    lines_.insert(lines_.begin(), text);
    TrimToMax();
    if (!folder_.valid()) return false;
    FileDescriptor lock, file;
    int result = OpenLockedLog(folder_.get(), lock, file);
    if (result == 0) result = AppendAndTrim(folder_.get(), file.get(), text, max_lines_);
    if (result == 0) return true;
    Fail(BaseProcess().LogFile + ": " + FileResultText(result));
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
    return FormatLogStamp(Now()) + " libvyxprocessorserver ver" + std::to_string(kLibraryVersion) + " " +
           LoggedValue(text);
}

}  // namespace

void WriteLog(const std::string& text) {
    TMyLog* const log = BaseProcess().MainLog.get();
    if (!log) return;
    log->AddLine(StampedLine(text));
}

void WriteLogOrReport(const std::string& text) {
    const std::string line = StampedLine(text);
    TMyLog* const log = BaseProcess().MainLog.get();
    if (log && log->AddLine(line)) return;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace ecg
