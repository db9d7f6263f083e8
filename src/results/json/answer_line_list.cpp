// The answer's reading of a conclusion channel: every line trimmed of blanks
// and control characters at both ends, empty lines dropped, each kept line
// with its marker value.  A whole line that converts to a 32-bit integer is a
// marker of that value; any other line, and a line reading a negative number
// ("-1" among them), is text.
#include <string>
#include <string_view>
#include <vector>

#include "base/conclusion_lines.h"
#include "results/json/json_answer.h"

namespace ecg {
namespace {

std::string_view TrimBlanks(std::string_view line) {
    auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t b = 0, e = line.size();
    while (b < e && is_blank(line[b])) ++b;
    while (e > b && is_blank(line[e - 1])) --e;
    return line.substr(b, e - b);
}

}  // namespace

AnswerLineList ReadAnswerLineList(int channel) {
    AnswerLineList list;
    for (const std::string& raw : ConclReadLines(channel)) {
        const std::string_view t = TrimBlanks(raw);
        if (t.empty()) continue;
        AnswerLine line;
        line.text = std::string(t);
        int v = 0;
        line.value = LineToInteger(t, v) ? v : -1;
        list.push_back(std::move(line));
    }
    return list;
}

}  // namespace ecg
