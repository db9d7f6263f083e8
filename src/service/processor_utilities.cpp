#include "service/processor_utilities.h"

#include <cxxabi.h>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "records/string_helpers.h"
#include "results/html/conclusion_html.h"
#include "service/json_fields.h"

namespace ecg {
namespace {

constexpr const char* kLineBreak = "\n";

// ---- exception report -------------------------------------------------------

std::string DemangledClassName(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

// Readable forms of the current call stack, innermost first, from the
// caller of ExceptionReportText on (this function and the report builder
// itself are left out).
[[gnu::noinline]] std::vector<std::string> CallStackFrames() {
    constexpr int kOwnFrames = 2;
    constexpr int kMaxFrames = 64;
    void* addresses[kMaxFrames];
    const int n = ::backtrace(addresses, kMaxFrames);
    std::vector<std::string> frames;
    if (n <= kOwnFrames) return frames;
    const int count = n - kOwnFrames;
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(addresses + kOwnFrames, count),
                                                         &std::free);
    for (int i = 0; i < count; ++i) frames.emplace_back(symbols ? symbols.get()[i] : "?");
    return frames;
}

// ---- folder removal ---------------------------------------------------------

// Closes a directory stream (and its descriptor) when it leaves scope.
struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The entry names of an open folder except "." and "..", in byte order.
std::vector<std::string> ListEntries(DIR* dir) {
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Deletes the folder `name` relative to the open folder `parent_fd` (or to
// the current directory).  The folder is opened without following a link
// in its last component, and every entry is examined without following
// links, so no deletion ever reaches outside the tree.
bool DeleteTreeAt(int parent_fd, const std::string& name, int32_t level, bool stop_on_error, bool remove_folder) {
    const int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DirHandle dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return false;
    }
    const int dir_fd = ::dirfd(dir.get());
    bool result = true;
    for (const std::string& entry : ListEntries(dir.get())) {
        struct stat st {};
        const bool is_folder =
            ::fstatat(dir_fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        if (is_folder)
            result = DeleteTreeAt(dir_fd, entry, level, stop_on_error, true);
        else
            result = ::unlinkat(dir_fd, entry.c_str(), 0) == 0;
        if (!result && stop_on_error) return false;
    }
    dir.reset();
    if (remove_folder && ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) != 0) return false;
    return result;
}

// A trailing "/" would make the last component follow a link; "/" itself
// stays as it is.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// ---- INI reading ------------------------------------------------------------

std::string_view TrimBlanks(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The value of `key` in the first section named `section` of an INI text:
// section and key names compare without regard to ASCII case, blanks around
// names and values are ignored, a value in matching quotes loses them, and
// lines starting with ";" are comments.  Empty when the key is absent.
bool FindIniValue(const std::string& text, std::string_view section, std::string_view key, std::string& value) {
    std::string_view rest = text;
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    bool in_section = false;
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        const std::string_view line = TrimBlanks(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            const std::size_t length = close == std::string_view::npos ? line.npos : close - 1;
            const std::string_view name = TrimBlanks(line.substr(1, length));
            if (in_section) return false;  // only the first section of that name counts
            in_section = SameNameIgnoringCase(name, section);
            continue;
        }
        if (!in_section) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !SameNameIgnoringCase(TrimBlanks(line.substr(0, eq)), key)) continue;
        std::string_view v = TrimBlanks(line.substr(eq + 1));
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        value.assign(v);
        return true;
    }
    return false;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- exam stamp -------------------------------------------------------------

std::string TwoDigits(int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

// The date-times of the years 1..9999, the range the calendar converts.
bool InCalendarRange(TDateTime t) {
    static const TDateTime first = EncodeDate(1, 1, 1);
    static const TDateTime after_last = EncodeDate(9999, 12, 31) + 1.0;
    return std::isfinite(t) && t >= first && t < after_last;
}

}  // namespace

std::string ExceptionReportText(const std::exception* exception) {
    std::string out = std::string("Program exception! ") + kLineBreak + "Stacktrace:" + kLineBreak + kLineBreak;
    if (exception) {
        out += "Exception class: " + DemangledClassName(*exception) + kLineBreak;
        out += std::string("Message: ") + exception->what() + kLineBreak;
    }
    const std::vector<std::string> frames = CallStackFrames();
    // The failure address is where the report was asked for: the caller.
    out += frames.empty() ? std::string("?") : frames.front();
    for (const std::string& frame : frames) out += kLineBreak + frame;
    return out;
}

bool DeleteDirectoryTree(const std::string& folder, int32_t level, bool stop_on_error, bool remove_folder) {
    if (folder.empty()) return false;
    return DeleteTreeAt(AT_FDCWD, WithoutTrailingSlashes(folder), level, stop_on_error, remove_folder);
}

bool IsSameExamFolder(const TCGMProcessor& proc, const std::string& folder) {
    const std::string text = ReadWholeFile(folder + proc.PathSeparator + "Pacient.dta");
    std::string object_id_text, db_path;
    int32_t object_id = 0;
    if (!FindIniValue(text, "DB", "ObjectID", object_id_text) || !TryParseInt32(object_id_text, object_id))
        object_id = 0;
    if (!FindIniValue(text, "DB", "DB_Path", db_path)) db_path.clear();
    return object_id == proc.ExamObjectId && db_path == FormatExamStamp(proc, proc.ExamDateTime);
}

std::string FormatExamStamp(const TCGMProcessor& /*proc*/, TDateTime stamp) {
    if (!InCalendarRange(stamp)) throw DateConvertError("date-time value is outside the years 1..9999");
    int year, month, day, hour, minute, second, msec;
    DecodeDate(stamp, year, month, day);
    DecodeTime(stamp, hour, minute, second, msec);
    return TwoDigits(day) + TwoDigits(month) + TwoDigits(year % 100) + TwoDigits(hour) + TwoDigits(minute) +
           TwoDigits(second);
}

int32_t ReadECGType(const TCGMProcessor& /*proc*/, const TByteArray& item) {
    const Json doc = ParseJsonText(std::string(item.begin(), item.end()));
    std::string type = ReadTextMember(doc, "Type");
    if (HasMember(doc, "TypeOrigin")) {
        std::string origin = ReadTextMember(doc, "TypeOrigin");
        if (!origin.empty()) type = std::move(origin);
    }
    int32_t value = 0;
    if (!TryParseInt32(type, value)) throw ConvertError("\"" + type + "\" is an invalid integer");
    return value;
}

void CopyResultText(const TCGMProcessor& /*proc*/, std::string& out, const std::string& text) { out = text; }

void CopyMessageText(const TCGMProcessor& /*proc*/, std::string& out, const std::string& text) { out = text; }

void ProcessorIdle() {}

std::string MainParamsHtml(const TCGMProcessor& /*proc*/) { return ComposeMeasurementsHeader(); }

std::string TextResultHtml(const TCGMProcessor& /*proc*/) { return GetDecisionMainString(); }

const std::string& AboutNoticeText() {
    // Never destroyed: a host thread may still ask for it at exit.
    static const std::string& text = *new std::string(
        "libcardiotrace: interpretation of 12-lead resting ECGs. "
        "Copyright (c) the CardioTrace developers. All rights reserved.");
    return text;
}

std::string AboutNoticeBase64() { return TEncDecHelper::EncodeString(AboutNoticeText()); }

}  // namespace ecg
