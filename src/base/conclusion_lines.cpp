/*
 * Writes the marker lines that structure a conclusion channel and sorts lines read back into
 * blank, marker and text. A marker is written only after the channel's open line has been ended,
 * so its digits do not join earlier text. The two classifiers share one strict integer conversion
 * but differ in trimming and in the length they accept for a marker.
 */
#include "base/conclusion_lines.h"

#include <cstdint>
#include <limits>

#include "base/checked.h"
#include "base/conclusion_store.h"

namespace ecg {

int UrgencyMarker(int grade) {
    if (grade < 0 || grade > kHighestUrgencyGrade) ThrowIndexError(grade, 0, kHighestUrgencyGrade);
    if (grade <= 2) return concl_marker::kSection;
    // Grades 3 to 7 map one to one: grade 5 gives 11 + (5 - 3) = 13.
    return concl_marker::kUrgencyGrade3 + (grade - 3);
}

std::string MarkerLine(int marker) { return std::to_string(marker); }

void ConclEndLine(int channel) {
    const std::vector<std::string>& lines = TConclLogger::GetInstance().Lines(channel);
    // Writing an empty text adds only the fresh line, so a second call in a row changes nothing.
    if (!lines.empty() && !lines.back().empty()) ConclWriteLn(channel, "");
}

void ConclWriteMarker(int channel, int marker) {
    ConclEndLine(channel);
    ConclWriteLn(channel, MarkerLine(marker));
}

std::vector<std::string> ConclReadLines(int channel) {
    std::vector<std::string> lines;
    TConclLogger::GetInstance().ConclCopyTo(channel, &lines);
    return lines;
}

bool LineToInteger(std::string_view line, int& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    // An empty line or a lone sign holds no digits and is not a number; value stays as it was on
    // each failure.
    if (i == line.size()) return false;
    int64_t v = 0;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // One above the maximum passes here because the sign is applied later and "-2147483648"
        // must convert. Stopping at once also keeps a long run of digits from overflowing v.
        if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return false;
    value = static_cast<int>(v);
    return true;
}

ClassifiedLine ClassifyShortMarkerLine(std::string_view line) {
    ClassifiedLine out;
    // The length decides first: "10" and "-5" can be markers, while "100" is text here and a
    // marker in ClassifyTrimmedLine.
    if (line.size() > 2) {
        out.kind = LineKind::kText;
        out.text = line;
    } else if (LineToInteger(line, out.marker)) {
        out.kind = LineKind::kMarker;
    }
    return out;
}

ClassifiedLine ClassifyTrimmedLine(std::string_view line) {
    // Blanks and control characters (bytes up to 0x20) go at both ends; the
    // bytes of UTF-8 letters are all above 0x7f and stay.
    auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t b = 0, e = line.size();
    while (b < e && is_blank(line[b])) ++b;
    while (e > b && is_blank(line[e - 1])) --e;
    // This is a view into the caller's line, so a text result is valid only while that buffer
    // lives.
    const std::string_view t = line.substr(b, e - b);
    ClassifiedLine out;
    if (t.empty()) return out;
    if (LineToInteger(t, out.marker)) {
        out.kind = LineKind::kMarker;
    } else {
        out.kind = LineKind::kText;
        out.text = t;
    }
    return out;
}

}  // namespace ecg
