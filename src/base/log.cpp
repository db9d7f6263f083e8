#include "base/log.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/file_system.h"
#include "base/process_context.h"

namespace ecg {
namespace {

std::tm Now() {
    const std::function<std::tm()>& clock = BaseProcess().LogClock;
    if (clock) return clock();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace

const std::string& LogFilePath() { return BaseProcess().LogFile; }

void SetLogClockForTesting(std::function<std::tm()> clock) { BaseProcess().LogClock = std::move(clock); }

void ResetLogLocationForTesting() {
    BaseProcess().LogFolder.clear();
    BaseProcess().LogFile.clear();
}

TMyLog::TMyLog() {
    std::string& folder = BaseProcess().LogFolder;
    std::string& file = BaseProcess().LogFile;
    if (file.empty()) {
        std::string dir = CurrentDirectory();
        if (dir.empty() || dir.back() != '/') dir += '/';
        folder = dir + "log";
        file = folder + "/" + "vuzodarovaza.log";
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot create the log folder " + folder + ": " + ec.message());
    if (!EnsureFileExists(file)) return;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the log file " + file);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string all = ss.str();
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
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        out += '\n';
    }
    const std::string& file = BaseProcess().LogFile;
    if (const int err = WriteWholeFile(file, out, FileAccess::Shared))
        throw std::runtime_error("cannot write the log file " + file + ": " + std::strerror(err));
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

void WriteLog(const std::string& text) {
    TMyLog* const log = BaseProcess().MainLog.get();
    if (!log) return;
    log->AddLine(FormatLogStamp(Now()) + " libvyxprocessorserver ver" + std::to_string(kLibraryVersion) + " " +
                     text);
}

}  // namespace ecg
