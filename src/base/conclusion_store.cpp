/*
 * Keeps the conclusion texts in one store owned by the process context and formats numbers for
 * them. The free functions fetch the store, building it if needed, and forward to its methods. All
 * writing ends in AppendText, which extends the channel's last line, and AppendLine then opens a
 * new one. Channel numbers are checked before the channel array is accessed.
 */
#include "base/conclusion_store.h"

#include <cstdio>

#include "base/checked.h"
#include "base/process_context.h"

namespace ecg {

TConclLogger& TConclLogger::GetInstance() {
    std::unique_ptr<TConclLogger>& store = BaseProcess().ConclusionStore;
    // A reference returned earlier dangles once Destroy has run, so callers should fetch the store
    // again rather than keep it.
    if (!store) store.reset(new TConclLogger());
    return *store;
}

void TConclLogger::Destroy() { BaseProcess().ConclusionStore.reset(); }
bool TConclLogger::Exists() { return static_cast<bool>(BaseProcess().ConclusionStore); }

std::vector<std::string>& TConclLogger::Channel(int channel) {
    if (channel < 0 || channel > 2) ThrowIndexError(channel, 0, 2);
    return channels_[static_cast<std::size_t>(channel)];
}

const std::vector<std::string>& TConclLogger::Lines(int channel) const {
    if (channel < 0 || channel > 2) ThrowIndexError(channel, 0, 2);
    return channels_[static_cast<std::size_t>(channel)];
}

void TConclLogger::ClearChannel(int channel) { Channel(channel).clear(); }

void TConclLogger::AppendText(int channel, const std::string& text) {
    auto& c = Channel(channel);
    // A new or cleared channel has no line yet, so the first text, even an empty one, creates the
    // open line.
    if (c.empty())
        c.push_back(text);
    else
        c.back() += text;
}

void TConclLogger::AppendLine(int channel, const std::string& text) {
    AppendText(channel, text);
    Channel(channel).emplace_back();
}

// The first AppendLine ends the open line. With "abc" open the channel becomes "abc", "1", ""; if
// "abc" was already ended it becomes "abc", "", "1", "", with a blank before the marker.
void TConclLogger::AppendTrueMark(int channel) {
    AppendLine(channel, "");
    AppendLine(channel, "1");
}

void TConclLogger::AppendFalseMark(int channel) {
    AppendLine(channel, "");
    AppendLine(channel, "0");
}

// The folder is shared: setting it for one channel replaces it for all three. A non-empty folder
// is stored with a closing slash.
void TConclLogger::SetChannelDir(int channel, const std::string& folder) {
    Channel(channel);  // validates the channel number
    if (folder.empty())
        dir_.clear();
    else
        dir_ = folder.back() == '/' ? folder : folder + "/";
}

void TConclLogger::ConclCopyTo(int channel, std::vector<std::string>* dest) const {
    // The channel number is checked even when dest is null.
    const auto& c = Lines(channel);
    if (dest) *dest = c;
}

void ConclClear(int channel) { TConclLogger::GetInstance().ClearChannel(channel); }
void ConclWrite(int channel, const std::string& text) { TConclLogger::GetInstance().AppendText(channel, text); }
void ConclWriteLn(int channel, const std::string& text) { TConclLogger::GetInstance().AppendLine(channel, text); }
void ConclWriteTrue(int channel) { TConclLogger::GetInstance().AppendTrueMark(channel); }
void ConclWriteFalse(int channel) { TConclLogger::GetInstance().AppendFalseMark(channel); }
void ConclSetDir(int channel) { TConclLogger::GetInstance().SetChannelDir(channel, ""); }

std::string FloatToStrPadded(int width, int decimals, long double value) {
    // %Lf never uses an exponent; a locale separator other than "." is
    // replaced below.  Ties in the last decimal go to the even digit.
    const int d = decimals < 0 ? 0 : decimals;
    // The first call only measures the length, so a value of any size fits the string allocated
    // from it.
    const int n = std::snprintf(nullptr, 0, "%.*Lf", d, value);
    std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    // The size includes the terminating null, which lands on the string's own terminator.
    if (n > 0) std::snprintf(s.data(), s.size() + 1, "%.*Lf", d, value);
    for (char& c : s)
        if (c == ',') c = '.';
    // The size is compared as a signed int, so a negative width adds no padding instead of turning
    // into a huge unsigned number.
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

std::string IntToStrPadded(int32_t value, int width) {
    std::string s = std::to_string(value);
    // For example, 42 with width 5 gets three leading blanks, while 123456 stays whole.
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

}  // namespace ecg
