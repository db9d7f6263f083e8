#include "base/log.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/file_system.h"

namespace ecg {

std::unique_ptr<TMyLog> MainLog;

namespace {

std::string g_log_dir;
std::string g_log_file;
std::function<std::tm()> g_clock;

std::tm Now() {
    if (g_clock) return g_clock();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace

const std::string& LogFilePath() { return g_log_file; }

void SetLogClockForTesting(std::function<std::tm()> clock) { g_clock = std::move(clock); }

void ResetLogLocationForTesting() {
    g_log_dir.clear();
    g_log_file.clear();
}

TMyLog::TMyLog() {
    if (g_log_file.empty()) {
        std::string dir = CurrentDirectory();
        if (dir.empty() || dir.back() != '/') dir += '/';
        g_log_dir = dir + "log";
        g_log_file = g_log_dir + "/" + "vuzodarovaza.log";
    }
    std::error_code ec;
    std::filesystem::create_directories(g_log_dir, ec);
    if (ec) throw std::runtime_error("cannot create the log folder " + g_log_dir + ": " + ec.message());
    if (!EnsureFileExists(g_log_file)) return;
    std::ifstream in(g_log_file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the log file " + g_log_file);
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
    if (const int err = WriteWholeFile(g_log_file, out, FileAccess::Shared))
        throw std::runtime_error("cannot write the log file " + g_log_file + ": " + std::strerror(err));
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
    if (!MainLog) return;
    MainLog->AddLine(FormatLogStamp(Now()) + " libvyxprocessorserver ver" + std::to_string(kLibraryVersion) + " " +
                     text);
}

}  // namespace ecg
