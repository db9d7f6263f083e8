#include "base/log.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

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
    std::string all;
    int result = ReadWholeFileAt(folder_.get(), kLogFileName, all);
    if (result == ENOENT) result = WriteWholeFileAt(folder_.get(), kLogFileName, {}, FileAccess::OwnerOnly);
    if (result != 0) {
        Fail(file + ": " + FileResultText(result));
        return;
    }
    // Lines end with LF, CR LF or CR.
    std::string cur;
    bool pending = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const char c = all[i];
        if (c == '\n' || c == '\r') {
            lines_.push_back(cur);
            cur.clear();
            pending = false;
            if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
        } else {
            cur += c;
            pending = true;
        }
    }
    if (pending) lines_.push_back(cur);
}

void TMyLog::TrimToMax() {
    while (static_cast<long long>(lines_.size()) > max_lines_) lines_.pop_back();
}

void TMyLog::AddLine(const std::string& text) {
    lines_.insert(lines_.begin(), text);
    TrimToMax();
    if (!folder_.valid()) return;
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        out += '\n';
    }
    if (const int result = WriteWholeFileAt(folder_.get(), kLogFileName, out, FileAccess::OwnerOnly))
        Fail(BaseProcess().LogFile + ": " + FileResultText(result));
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

void WriteLog(const std::string& text) {
    TMyLog* const log = BaseProcess().MainLog.get();
    if (!log) return;
    log->AddLine(FormatLogStamp(Now()) + " libvyxprocessorserver ver" + std::to_string(kLibraryVersion) + " " +
                 LoggedValue(text));
}

}  // namespace ecg
