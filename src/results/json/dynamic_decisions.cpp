// The dynamic decisions: the change against the earlier ECG as the answer
// carries it.
//
// BuildDynamicDecision reads channel 0 (ReadAnswerLineList) from its first
// "8" on: the comparison block is "8", "3", the header line "По сравнению с
// ЭКГ  N ", "0", the line of interval changes, "1", the change lines, "7"
// (that of a paced rhythm: "8", "3", the header line, "7", "1", the rate
// lines, "7").
// Looking at each line with the one after it:
//   "8"          the comparison block opens; everything before it is not read
//   "2"          skipped (the " Cito" after it is a lone text line)
//   "9"          the end of the main conclusion: nothing after it is read
//   "1" + text   every text line is an abnormality of its own with no
//                explanation lines; the last line of the run waits, and takes
//                the lines after a "0" that ends the run as its explanation
//   "0" + text   an abnormality whose text is one blank and whose explanation
//                lines are the text lines after the "0" (the interval changes)
// A text line without such a marker in front (the header line) is skipped; a
// run of text lines also ends at the end of the list.  An abnormality that a
// following text line writes out before its run has ended is logged as
// "ab_n:" + its number + " " + its (empty) explanation object.
//
// BuildSeriesDynamicDecision reads channel 2: every marker followed by text
// lines gives one pair of style code and text per line, in "strings1" before
// the "9" and in "strings2" after it; the "9" itself is followed by the
// urgency marker ("3" for grades 0..2 written before the "9" when the line
// after it is text) and the recommendation line, "recomendationComment".
// Without a "9" the comment keeps the style 3 and an empty text.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/conclusion_lines.h"
#include "base/conclusion_store.h"
#include "base/log.h"
#include "results/json/json_answer.h"

namespace ecg {
namespace {

using OJson = nlohmann::ordered_json;

// The text of an abnormality that holds only the explanation lines after a
// "0": one blank, which the next text line of a run replaces.
inline constexpr const char* kBlankText = " ";
// Style of the recommendation line when no urgency marker stands after the
// "9", and when channel 2 holds no "9".
inline constexpr int kPlainRecommendationStyle = concl_marker::kSection;

inline constexpr uint8_t kUrgentDynamicsCode = 7;

const char* CitoText(uint8_t dynamicsCode) { return dynamicsCode == kUrgentDynamicsCode ? "true" : "false"; }

class ComparisonWalk {
public:
    explicit ComparisonWalk(AnswerLineList lines) : l_(std::move(lines)) {}

    OJson Abnormalities() {
        bool open = false;
        std::size_t i = 0;
        while (i + 1 < l_.size()) {
            const int code = l_[i].value;
            const int next = l_[i + 1].value;
            if (code == concl_marker::kComparisonDetails) {
                open = true;
                ++i;
            } else if (!open || code == concl_marker::kStatus) {
                ++i;
            } else if (code == concl_marker::kMainEnd) {
                break;
            } else if ((code == concl_marker::kExplanation || code == concl_marker::kFinding) && next == -1) {
                ReadRun(code, i);
            } else {
                ++i;
            }
        }
        return std::move(out_);
    }

private:
    bool IsText(std::size_t i) const { return i < l_.size() && !l_[i].IsMarker(); }

    void Add(std::string text) {
        ++number_;
        out_["abnormality" + std::to_string(number_)] = std::move(text);
        out_["text" + std::to_string(number_)] = std::move(subtexts_);
        subtexts_ = OJson::object();
    }

    // The run that starts with the marker at i; leaves i on the marker line
    // that ends it, or at the end of the list.
    void ReadRun(int code, std::size_t& i) {
        std::string pending = kBlankText;
        bool explanations = code == concl_marker::kExplanation;
        if (code == concl_marker::kFinding) {
            pending.clear();
            for (++i; IsText(i);) {
                if (pending.empty() || pending == kBlankText)
                    pending = l_[i].text;
                else
                    pending += l_[i].text;
                ++i;
                if (IsText(i)) {
                    Add(std::exchange(pending, kBlankText));
                    WriteLog("ab_n:" + std::to_string(number_) + " " +
                             RenderAnswerText(out_["text" + std::to_string(number_)]));
                }
            }
            explanations = i < l_.size() && l_[i].value == concl_marker::kExplanation;
        }
        if (explanations) {
            int k = 0;
            for (++i; IsText(i); ++i) subtexts_["subtext" + std::to_string(k++)] = l_[i].text;
        }
        Add(std::move(pending));
    }

    AnswerLineList l_;
    OJson out_ = OJson::object();
    OJson subtexts_ = OJson::object();
    int number_ = 0;
};

struct SeriesWalk {
    OJson strings1 = OJson::object();
    OJson strings2 = OJson::object();
    int commentStyle = kPlainRecommendationStyle;
    std::string commentText;

    void Read(const AnswerLineList& l) {
        bool second_part = false;
        int k = 0;
        std::size_t i = 0;
        while (i + 1 < l.size()) {
            const int code = l[i].value;
            const int next = l[i + 1].value;
            if (code == concl_marker::kMainEnd) {
                if (next > 0) {
                    commentStyle = next;
                    if (i + 2 < l.size()) {
                        commentText = l[i + 2].text;
                        i += 3;
                    } else {
                        commentText.clear();
                        i += 2;
                    }
                } else {
                    commentStyle = kPlainRecommendationStyle;
                    commentText = l[i + 1].text;
                    i += 2;
                }
                second_part = true;
                k = 0;
            } else if (code >= 0 && next < 0) {
                OJson& strings = second_part ? strings2 : strings1;
                for (++i; i < l.size() && !l[i].IsMarker(); ++i) {
                    ++k;
                    strings["font" + std::to_string(k)] = code;  // the answer's only JSON numbers
                    strings["text" + std::to_string(k)] = l[i].text;
                }
            } else {
                ++i;
            }
        }
    }
};

}  // namespace

std::string AnswerShortDate(TDateTime t) {
    int year = 0, month = 0, day = 0;
    DecodeDate(t, year, month, day);
    const int yy = ((year % 100) + 100) % 100;
    return std::to_string(day) + "-" + std::to_string(month) + "-" + (yy < 10 ? "0" : "") + std::to_string(yy);
}

OJson BuildDynamicDecision(const TPacientInfo* previous, uint8_t dynamicsCode, int /*mode: both give the same object*/) {
    OJson abnormalities = ComparisonWalk(ReadAnswerLineList(ONEECG)).Abnormalities();
    OJson header = OJson::object();
    if (previous) {
        header["num"] = std::to_string(static_cast<uint32_t>(previous->EcgId));
        header["date"] = AnswerShortDate(previous->GetEcgDateTime());
    }
    OJson o = OJson::object();
    o["ecgheader"] = std::move(header);
    o["abnormalities"] = std::move(abnormalities);
    o["cito"] = CitoText(dynamicsCode);
    o["dynamicCode"] = std::to_string(dynamicsCode);
    return o;
}

OJson BuildSeriesDynamicDecision(uint8_t dynamicsCode) {
    SeriesWalk walk;
    walk.Read(ReadAnswerLineList(TAKTECG));
    OJson comment = OJson::object();
    comment["font"] = std::to_string(walk.commentStyle);
    comment["text"] = walk.commentText;
    OJson o = OJson::object();
    o["cito"] = CitoText(dynamicsCode);
    o["dynamicCode"] = std::to_string(dynamicsCode);
    o["recomendationComment"] = std::move(comment);
    o["strings1"] = std::move(walk.strings1);
    o["strings2"] = std::move(walk.strings2);
    return o;
}

}  // namespace ecg
