// In-memory conclusion texts of one request: three channels of text lines.
// A channel's last line is its open line; text is appended to it, and ending
// a line adds a fresh empty line.  Short numeric lines ("1", "0", "9", ...)
// are markers that the conclusion writers and the result builders agree on;
// the store gives them no meaning (base/conclusion_lines.h does).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ecg {

enum TConclFileType : int { ONEECG = 0, DINECG = 1, TAKTECG = 2 };

class TConclLogger {
public:
    // The store of the process (held in the process context,
    // base/process_context.h), built empty on first use.
    static TConclLogger& GetInstance();
    // Frees the store; the next GetInstance builds a fresh, empty one.
    static void Destroy();
    static bool Exists();

    void ClearChannel(int channel);
    void AppendText(int channel, const std::string& text);
    void AppendLine(int channel, const std::string& text);
    void AppendTrueMark(int channel);
    void AppendFalseMark(int channel);
    void SetChannelDir(int channel, const std::string& folder);
    // Replaces *dest by the channel's lines; a null destination does nothing.
    void ConclCopyTo(int channel, std::vector<std::string>* dest) const;

    const std::vector<std::string>& Lines(int channel) const;
    const std::string& dir() const { return dir_; }

private:
    TConclLogger() = default;
    std::vector<std::string>& Channel(int channel);
    std::array<std::vector<std::string>, 3> channels_;
    std::string dir_;
};

// Plain wrappers used by the conclusion writers.
void ConclClear(int channel);
void ConclWrite(int channel, const std::string& text);
void ConclWriteLn(int channel, const std::string& text);
void ConclWriteTrue(int channel);
void ConclWriteFalse(int channel);
void ConclSetDir(int channel);

// Fixed-point text with exactly `decimals` decimals, "." separator, padded
// with leading blanks to at least `width` characters (never cut).
std::string FloatToStrPadded(int width, int decimals, long double value);
// Decimal text right-aligned to `width` by leading blanks (never cut).
std::string IntToStrPadded(int32_t value, int width);

}  // namespace ecg
