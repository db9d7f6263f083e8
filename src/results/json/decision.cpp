// "decision": the conclusion of the ECG as the answer carries it.
//
// The abnormalities come from the lines of channel 0 (ReadAnswerLineList):
// a walk that starts in the main section and looks at each line together
// with the line after it, so the last line is never looked at on its own:
//   "3" + "Исключить"  the main section closes and the section of findings to
//                      exclude opens; its findings are numbered from 1 again
//   "8", "9"           the comparison details or the end of the main
//                      conclusion: nothing after it is read
//   "2"                a status line follows (refusal, norm, urgency): both
//                      sections close, later findings are counted but kept
//                      nowhere
//   "1" + text         a finding: its text lines are glued together without
//                      separator up to the next marker; when that marker is
//                      "0", the text lines after it, up to the next marker,
//                      are the finding's explanation lines
// A run of text lines also ends at the end of the list.
//
// The advice comes from the conclusion record: the re-recording texts of the
// result codes that ask for another recording, the referral text of the
// level, and "cito" for the urgent level.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/conclusion_lines.h"
#include "base/conclusion_store.h"
#include "results/json/json_answer.h"

namespace ecg {
namespace {

using OJson = nlohmann::ordered_json;

// The heading line of the section of findings to exclude, as trimmed.
inline constexpr std::string_view kExcludeHeading = "Исключить";

// Result codes that ask for another recording, with their advice.
struct ReRecordingAdvice {
    uint8_t code;
    std::string_view text;
};
inline constexpr ReRecordingAdvice kReRecordingAdvice[] = {
    {56, "Снимите ЭКГ на вдохе и выдохе"},
    {59, "Снимите ЭКГ по Нэбу  или  V7 - V9"},
    {60, "Снимите высокие грудные отведения"},
    {61, "Снимите правые грудные отведения"},
    {64, "Перепутаны электроды на руках"},
    {124, "Снимите ЭКГ повторно: запись непригодна для анализа"},
};
inline constexpr std::string_view kAdviceSeparator = "\r\n";

// Conclusion levels: 4..6 shown to a doctor, 7 urgent.
inline constexpr uint8_t kFirstReferralLevel = 4;
inline constexpr uint8_t kLastReferralLevel = 6;
inline constexpr uint8_t kUrgentLevel = 7;
inline constexpr std::string_view kReferralText = "Показать врачу";
inline constexpr std::string_view kUrgentReferralText = "Срочно показать врачу";

inline constexpr int kResultCodes = 10;

bool IsMarker(const AnswerLineList& l, std::size_t j, int marker) { return l[j].value == marker; }

// Reads the finding whose first text line is at j: the glued text and the
// explanation lines after a "0".  Leaves j on the marker line that ends the
// finding, or at the end of the list.
void ReadFinding(const AnswerLineList& l, std::size_t& j, std::string& text, OJson& subtexts) {
    text = l[j].text;
    for (++j; j < l.size() && !l[j].IsMarker(); ++j) text += l[j].text;
    if (j >= l.size() || !IsMarker(l, j, concl_marker::kExplanation)) return;
    int k = 0;
    for (++j; j < l.size() && !l[j].IsMarker(); ++j) subtexts["subtext" + std::to_string(k++)] = l[j].text;
}

struct Sections {
    OJson main = OJson::object();
    OJson excluded = OJson::object();
};

Sections ReadAbnormalities(const AnswerLineList& l) {
    Sections s;
    bool main_open = true, excluded_open = false;
    int number = 0;
    std::size_t j = 0;
    while (j + 1 < l.size()) {
        const int code = l[j].value;
        const AnswerLine& next = l[j + 1];
        if (code == concl_marker::kSection && next.text == kExcludeHeading) {
            main_open = false;
            excluded_open = true;
            number = 0;
            ++j;
            continue;
        }
        if (code == concl_marker::kComparisonDetails || code == concl_marker::kMainEnd) break;
        if (code == concl_marker::kStatus) {
            main_open = false;
            excluded_open = false;
            ++j;
            continue;
        }
        if (code == concl_marker::kFinding && next.value == -1) {
            ++j;
            std::string text;
            OJson subtexts = OJson::object();
            ReadFinding(l, j, text, subtexts);
            // A finding of a closed section still uses up its number.
            ++number;
            OJson* target = main_open ? &s.main : excluded_open ? &s.excluded : nullptr;
            if (target) {
                (*target)["abnormality" + std::to_string(number)] = text;
                (*target)["text" + std::to_string(number)] = std::move(subtexts);
            }
            continue;
        }
        ++j;
    }
    return s;
}

OJson ReRecordingRecommendation(const Zaklu& conclusion) {
    std::string codes, texts;
    for (int slot = 1; slot <= kResultCodes; ++slot) {
        const uint8_t code = conclusion.Codes[slot];
        for (const ReRecordingAdvice& advice : kReRecordingAdvice) {
            if (advice.code != code) continue;
            if (!codes.empty()) {
                codes += ';';
                texts += kAdviceSeparator;
            }
            codes += std::to_string(code);
            texts += advice.text;
        }
    }
    OJson o = OJson::object();
    o["code"] = codes;
    o["text"] = texts;
    return o;
}

OJson ReferralRecommendation(uint8_t level) {
    OJson o = OJson::object();
    o["code"] = std::to_string(level);
    if (level >= kFirstReferralLevel && level <= kLastReferralLevel)
        o["text"] = std::string(kReferralText);
    else if (level == kUrgentLevel)
        o["text"] = std::string(kUrgentReferralText);
    else
        o["text"] = "";
    return o;
}

}  // namespace

OJson BuildDecision(const Zaklu& conclusion) {
    Sections s = ReadAbnormalities(ReadAnswerLineList(ONEECG));
    OJson o = OJson::object();
    o["regRec"] = ReRecordingRecommendation(conclusion);
    o["deliveryRec"] = ReferralRecommendation(conclusion.Level);
    o["abnormalities"] = std::move(s.main);
    o["exludedAbnormalities"] = std::move(s.excluded);
    o["cito"] = conclusion.Level == kUrgentLevel ? "true" : "false";
    return o;
}

}  // namespace ecg
