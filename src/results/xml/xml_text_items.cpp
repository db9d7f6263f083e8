// The text items of the diagnosis document, each packed as the base64 of its
// UTF-8 text.
//
// Items "992", "995" and "999" render conclusion channel 0.  They read its
// prepared lines: every line trimmed of bytes up to 0x20 at both ends, empty
// lines dropped.  A prepared line that is a whole non-negative 32-bit
// integer is a marker line (base/conclusion_lines.h gives the markers);
// every other line is text, a negative number too.  One filter reduces the
// marker lines before a rendering:
//   - a marker line is dropped when the next prepared line is an integer of
//     either sign (a marker that governs nothing), or when it repeats the
//     value of the last marker line kept (0 before the first);
//   - otherwise it is kept and its value is the last kept value;
//   - a text line is kept, except that the last prepared line is kept only
//     when it is no integer at all.
// "992" filters from the first "9" marker on; "995" follows the last kept
// value from the first line and keeps the lines from the first "8" marker
// on; "999" walks the lines before the first "8" or "9" marker.  The
// renderings mark a section opened by "3" (or "2", "3" in the comparison
// block) between "==" and put the explanations after a "0" in parentheses.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_lines.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "base/rounding.h"
#include "conclusion/conclusion_area.h"
#include "records/base64.h"
#include "results/xml/xml_documents.h"
#include "results/xml/xml_items.h"

namespace ecg {
namespace {

namespace ef = tpar::ecg_field;
namespace ec = tpar::ecg_code;
namespace lf = tpar::lead_field;
namespace mk = concl_marker;

struct PreparedLine {
    std::string text;
    bool integer = false;  // the whole line is a 32-bit integer
    int value = 0;         // that integer
    bool IsMarker() const { return integer && value >= 0; }
    bool IsText() const { return !IsMarker(); }
};
using PreparedLines = std::vector<PreparedLine>;

PreparedLines ReadPreparedLines() {
    PreparedLines lines;
    for (const std::string& raw : ConclReadLines(ONEECG)) {
        std::size_t b = 0, e = raw.size();
        while (b < e && static_cast<unsigned char>(raw[b]) <= 0x20) ++b;
        while (e > b && static_cast<unsigned char>(raw[e - 1]) <= 0x20) --e;
        if (b == e) continue;
        PreparedLine line;
        line.text = raw.substr(b, e - b);
        line.integer = LineToInteger(line.text, line.value);
        lines.push_back(std::move(line));
    }
    return lines;
}

int FirstMarker(const PreparedLines& lines, int a, int b = -1) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].IsMarker() && (lines[i].value == a || lines[i].value == b)) return static_cast<int>(i);
    return -1;
}

// The filter's decision on line i, given the last kept marker value (which
// a kept marker updates).
bool KeepLine(const PreparedLines& lines, std::size_t i, int& lastKept) {
    const PreparedLine& line = lines[i];
    if (i + 1 == lines.size()) return !line.integer;
    if (!line.IsMarker()) return true;
    if (lines[i + 1].integer || line.value == lastKept) return false;
    lastKept = line.value;
    return true;
}

// The kept lines of positions from..to-1; the last kept value is followed
// from position `follow` (at most `from`) on.
PreparedLines Filter(const PreparedLines& lines, std::size_t follow, std::size_t from, std::size_t to,
                     int& lastKept) {
    PreparedLines kept;
    for (std::size_t i = follow; i < to; ++i) {
        const bool keep = KeepLine(lines, i, lastKept);
        if (keep && i >= from) kept.push_back(lines[i]);
    }
    return kept;
}

std::string Pack(const std::string& text) { return TEncDecHelper::EncodeString(text); }

// The two switches of a rendering: the "==" section and the parenthesis.
struct RenderState {
    std::string out;
    bool equals = false;
    bool paren = false;
    void CloseEquals(std::string_view mark) {
        if (equals) out += mark, equals = false;
    }
    void CloseParen(std::string_view mark) {
        if (paren) out += mark, paren = false;
    }
    void Finish() {
        CloseEquals("==");
        CloseParen(")");
    }
};

bool NextKeptIsText(const PreparedLines& kept, std::size_t i) { return i + 1 < kept.size() && kept[i + 1].IsText(); }

std::string RenderMainEnd(const PreparedLines& kept) {
    RenderState r;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const PreparedLine& line = kept[i];
        if (line.IsText()) {
            r.out += line.text;
            if (NextKeptIsText(kept, i)) r.out += ';';
            continue;
        }
        switch (line.value) {
            case mk::kExplanation:
                r.out += " (";
                r.paren = true;
                break;
            case mk::kFinding:
            case mk::kStatus:
                r.CloseEquals("== ");
                r.CloseParen("); ");
                break;
            case mk::kSection:
                r.CloseParen(") ");
                r.out += "; ==";
                r.equals = true;
                break;
            case mk::kMainEnd:
                r.Finish();
                break;
            default:
                break;
        }
    }
    r.Finish();
    return r.out;
}

std::string RenderComparison(const PreparedLines& kept) {
    RenderState r;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const PreparedLine& line = kept[i];
        if (line.IsText()) {
            r.out += line.text;
            r.CloseParen(")");
            if (NextKeptIsText(kept, i)) r.out += ';';
            continue;
        }
        switch (line.value) {
            case mk::kExplanation:
                r.CloseEquals("==");
                r.out += "; (";
                r.paren = true;
                break;
            case mk::kFinding:
                r.CloseEquals("== ;");
                r.CloseParen("); ");
                break;
            case mk::kStatus:
            case mk::kSection:
                r.CloseParen(") ");
                if (i > 0) r.out += ';';
                r.out += " ==";
                r.equals = true;
                break;
            case mk::kMainEnd:
                r.Finish();
                break;
            default:
                break;
        }
    }
    r.Finish();
    return r.out;
}

// The heading of the lead listing in the comparison block: "Отв.|" and the
// leads after it.
inline constexpr std::string_view kLeadListingStart = "Отв.|";

std::size_t Utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Removes the first lead listing after the first line: from its heading up
// to the next integer line, when there is one.
void RemoveLeadListing(PreparedLines& lines) {
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& t = lines[i].text;
        if (t.compare(0, kLeadListingStart.size(), kLeadListingStart) != 0 ||
            Utf8Length(t) <= Utf8Length(kLeadListingStart))
            continue;
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            if (lines[j].integer) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.begin() + static_cast<std::ptrdiff_t>(j));
                break;
            }
        }
        return;
    }
}

// Lines after the "8" marker of the comparison block: the third is read as
// a "1" marker.
inline constexpr std::size_t kComparisonMarkedLine = 3;

// ---- measurement tables and main parameters --------------------------------

inline constexpr int kLeadRows = 12;
inline constexpr long double kMillivoltsPerMm = 10;  // amplitudes: mm / 10 = mV
inline constexpr long double kMsPerSecond = 1000;

// The ten columns of a lead: amplitudes in mm written in millivolts with
// two decimals, the Q duration in seconds written in milliseconds with one.
struct TableColumn {
    const char* openTag;
    int field;
    bool milliseconds;
};
const TableColumn kLeadColumns[] = {
    {"<column name=\"P+\">", lf::kPPositive, false}, {"<column name=\"P-\">", lf::kPNegative, false},
    {"<column name=\"Q\">", lf::kQ, false},          {"<column name=\"дл.Q\">", lf::kQDuration, true},
    {"<column name=\"R^\">", lf::kFirstR, false},    {"<column name=\"R>\">", lf::kSecondR, false},
    {"<column name=\"S\">", lf::kS, false},          {"<column name=\"ST\">", lf::kSt, false},
    {"<column name=\"T+\">", lf::kTPositive, false}, {"<column name=\"T-\">", lf::kTNegative, false},
};

// Diagnosis code of a rhythm driven by an artificial pacemaker.
inline constexpr int16_t kPacedRhythmCode = 21;
// Axis class of the SI-SII-SIII type: a class name but no axis value.
inline constexpr int16_t kAxisClassSiSiiSiii = 8;
// Leads per group above which a recording shows the electrical axis.
inline constexpr int16_t kAxisMinChannels = 3;
inline constexpr long double kSecondsPerMinute = 60;

struct MainParamTexts {
    std::string heartRate, pq, p, qrs, qt, axis, axisText, sokolow, qtd, qtc, qtcF;
};

std::string TrimBlanks(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string HeartRateText(const Tpar& m) {
    using xml::FixedText;
    const auto& r0 = m.Values[0];
    const float rate = r0[ef::kHeartRate];
    if (m.EcgCodes[ec::kRhythmClass] < 1) return FixedText(rate, 0, 3);
    // A lowest or highest rate of 0 was cleared for not enclosing the rate:
    // left out, never shown as a rate of 0.
    const float lowest = r0[ef::kLowestRate];
    const float highest = r0[ef::kHighestRate];
    std::string text;
    if (lowest > 0 && lowest != rate) text = FixedText(lowest, 0, 0) + "-";
    text += FixedText(rate, 0, 0);
    if (highest > 0 && highest != rate) text += "-" + FixedText(highest, 0, 0);
    return text;
}

MainParamTexts MainParamValues() {
    using xml::FixedText;
    WorkArea& wa = WA();
    const Tpar& m = wa.meas.Measurements;
    const auto& r0 = m.Values[0];
    MainParamTexts t;
    t.heartRate = HeartRateText(m);
    if (m.EcgCodes[ec::kDiagnosis1] == kPacedRhythmCode || m.EcgCodes[ec::kDiagnosis2] == kPacedRhythmCode) return t;

    const bool verification = wa.run.VerificationMode != 0;
    if (!verification) {
        const int16_t axisClass = m.EcgCodes[ec::kAxisClass];
        if (wa.layout.ChannelsPerGroup > kAxisMinChannels) {
            if (axisClass < kAxisClassSiSiiSiii) t.axis = FixedText(r0[ef::kAxis], 0, 4);
            if (axisClass > 0 && axisClass <= kAxisClassSiSiiSiii)
                t.axisText = TrimBlanks(Phrase(kPhraseAxisClassFirst + axisClass));
        }
        t.sokolow = FixedText(r0[ef::kSokolow], 1, 4);
    }
    if (r0[ef::kPq] > 0) {
        t.pq = FixedText(r0[ef::kPq], 2, 4);
        if (!verification && r0[ef::kPDuration] > 0) t.p = FixedText(r0[ef::kPDuration], 2, 0);
    }
    t.qrs = FixedText(r0[ef::kQrs], 2, 0);
    t.qt = FixedText(r0[ef::kQt], 2, 0);
    if (r0[ef::kHeartRate] > 0) {
        wa.beatresults.HeartRate = ToInt16(RoundHalfEven(r0[ef::kHeartRate]));
        t.qtd = FixedText(wa.mvalues.ReportedQtLimit, 2, 0);
        // A rate below half a beat per minute rounds to 0 and gives no RR.
        const int16_t h = wa.beatresults.HeartRate;
        if (h > 0) {
            const long double rr = kSecondsPerMinute / h;  // seconds
            t.qtc = FixedText(r0[ef::kQt] / std::sqrt(rr), 2, 0);
            t.qtcF = FixedText(r0[ef::kQt] / std::cbrt(rr), 2, 0);
        }
    }
    return t;
}

std::string Param(const char* openTag, int id, const std::string& value, const std::string* classText = nullptr) {
    std::string s = std::string(openTag) + "<id>" + std::to_string(id) + "</id><value>" + value + "</value>";
    if (classText) s += "<tvalue>" + *classText + "</tvalue>";
    return s + "</param>";
}

}  // namespace

std::string CommonRecommendationBase64() {
    return Pack(std::string(RecommendationTexts[CA().ecg.result.CoreConclusion.Level]));
}

std::string BuildXmlItem992Text() {
    const PreparedLines lines = ReadPreparedLines();
    const int start = FirstMarker(lines, mk::kMainEnd);
    if (start < 0) return Pack("");
    int lastKept = 0;
    const auto from = static_cast<std::size_t>(start);
    return Pack(RenderMainEnd(Filter(lines, from, from, lines.size(), lastKept)));
}

std::string BuildXmlItem995Text() {
    PreparedLines lines = ReadPreparedLines();
    const int eight = FirstMarker(lines, mk::kComparisonDetails);
    if (eight >= 0) {
        // Without three lines after the marker nothing is replaced.
        const std::size_t at = static_cast<std::size_t>(eight) + kComparisonMarkedLine;
        if (at < lines.size()) {
            lines[at].text = "1";
            lines[at].integer = true;
            lines[at].value = mk::kFinding;
        }
    }
    RemoveLeadListing(lines);
    const int start = FirstMarker(lines, mk::kComparisonDetails);
    if (start < 0) return Pack("");
    int lastKept = 0;
    return Pack(RenderComparison(Filter(lines, 0, static_cast<std::size_t>(start), lines.size(), lastKept)));
}

std::string BuildXmlItem999Text() {
    const PreparedLines lines = ReadPreparedLines();
    const int stopAt = FirstMarker(lines, mk::kMainEnd, mk::kComparisonDetails);
    const std::size_t stop = stopAt < 0 ? lines.size() : static_cast<std::size_t>(stopAt);
    // The style starts from the value that a filtering pass over the same
    // lines keeps last.
    int style = 0;
    Filter(lines, 0, 0, stop, style);

    // Lines before position 3 run on without a break.
    constexpr std::size_t kFirstBrokenLine = 3;
    std::string out;
    for (std::size_t i = 0; i < stop; ++i) {
        const PreparedLine& line = lines[i];
        if (i + 1 == lines.size()) {
            if (!line.integer) LineBreakText(out, line.text, 0, 0);
            break;
        }
        if (line.IsMarker()) {
            KeepLine(lines, i, style);
        } else if (i < kFirstBrokenLine) {
            out += line.text;
        } else {
            LineBreakText(out, style == mk::kSection ? "==" + line.text + "==" : line.text, 0, 0);
        }
    }
    return Pack(out);
}

std::string MeasurementTablesXml() {
    using xml::FixedText;
    const Tpar& m = WA().meas.Measurements;
    std::string s = "<tables>";
    for (int n = 0; n < kLeadRows; ++n) {
        const auto& row = m.Values[n + 1];
        s += "<L number=\"" + std::to_string(n) + "\">";
        for (const TableColumn& c : kLeadColumns) {
            s += c.openTag;
            s += c.milliseconds ? FixedText(row[c.field] * kMsPerSecond, 1, 3)
                                : FixedText(row[c.field] / kMillivoltsPerMm, 2, 4);
            s += "</column>";
        }
        s += "</L>";
    }
    s += "</tables>";
    return Pack(s);
}

std::string MainParamsXml() {
    const MainParamTexts t = MainParamValues();
    std::string s = "<params>";
    s += Param("<param name=\"ЧСС\" units=\"уд.мин\">", 0, t.heartRate);
    s += Param("<param name=\"PQ\" units=\"сек.\">", 1, t.pq);
    s += Param("<param name=\"P\" units=\"сек.\">", 2, t.p);
    s += Param("<param name=\"QRS\" units=\"сек.\">", 3, t.qrs);
    s += Param("<param name=\"QT\" units=\"сек.\">", 4, t.qt);
    s += Param("<param name=\"Эл.ось\" units=\"°\">", 5, t.axis, &t.axisText);
    s += Param("<param name=\"Инд.Сок.\" units=\" \">", 6, t.sokolow);
    s += Param("<param name=\"QTд\" units=\"сек.\">", 7, t.qtd);
    s += Param("<param name=\"QTc\" units=\"сек.\">", 8, t.qtc);
    s += Param("<param name=\"QTc(F)\" units=\"сек.\">", 9, t.qtcF);
    s += "</params>";
    return Pack(s);
}

void HtmlParagraph(std::string& s, const std::string& text) {
    static constexpr std::string_view kEnd = "</p>";
    if (s.size() >= kEnd.size() && s.compare(s.size() - kEnd.size(), kEnd.size(), kEnd) == 0)
        s.insert(s.size() - kEnd.size(), text);
    else
        s += "<p>" + text + "</p>";
}

void HtmlStyledParagraph(std::string& s, const std::string& text, int32_t bold, int32_t style) {
    if (bold >= 1) {
        s += "<p><b>" + text + "</b></p>";
        return;
    }
    const char* font = "<font>";
    switch (style) {
        case 0: font = "<font style=\"letter-spacing: 0px;\" color=\"#FFFF00\">"; break;
        case 1: font = "<font style=\"letter-spacing: 0px;\" color=\"#00BFFF\">"; break;
        case 2: font = "<font style=\"letter-spacing: 0px;\" color=\"#ffffff\">"; break;
        default: break;
    }
    s += std::string("<p>") + font + text + "</font></p>";
}

void LineBreakText(std::string& s, const std::string& text, int32_t, int32_t) { s += "\r\n" + text; }

}  // namespace ecg
