// The body of the conclusion HTML: the lines of channel 0, then those of
// channel 2, each text line in the style its markers set.
//
// Channel 0, one walk from style 0 with the text shown:
//   "0".."3"  style of the following text: "1" blue, "3" dark red, "0" and
//             "2" plain
//   "8", "9"  hide the following text (the comparison details, and what
//             follows the main conclusion) until a "7" shows it again
//   "10"      hides the text and sets dark red
// Channel 2, when it holds lines: the recommendation heading, then two walks
// over its lines with the same rules, where "9" also switches the text on
// or off, "10" sets grey in the first walk and dark red in the second, and
// every other integer v sets style v - 2 ("11".."15" the urgency colours).
// The first walk starts with the text off, so it shows what follows the
// first "9" (the urgency part); the second starts with it on, so it shows
// what stands before (the findings).  The style carries over from channel 0
// into the first walk.
//
// Lines of at most two bytes are markers when they convert to an integer
// and are dropped otherwise; blank lines are dropped with them.
#include <string>
#include <vector>

#include "base/conclusion_lines.h"
#include "base/conclusion_store.h"
#include "results/html/conclusion_html.h"
#include "results/html/html_fragments.h"

namespace ecg {
namespace {

struct WalkState {
    int style = html::style::kPlain;
    int mode = concl_marker::kComparisonEnd;  // 7 shows the text, 8 and 9 hide it
    bool show = true;                          // channel 2: the text is on
};

void AppendLine(std::string& html, int style, std::string_view text) {
    const html::LineStyle s = html::StyleOf(style);
    html.append(s.open);
    html.append(text);
    html.append(s.close);
}

void WalkChannel0(const std::vector<std::string>& lines, WalkState& st, std::string& html) {
    for (const std::string& line : lines) {
        const ClassifiedLine c = ClassifyShortMarkerLine(line);
        if (c.kind == LineKind::kMarker) {
            const int v = c.marker;
            if (v >= concl_marker::kExplanation && v <= concl_marker::kSection) {
                st.style = v;
            } else if (v >= concl_marker::kComparisonEnd && v <= concl_marker::kMainEnd) {
                st.mode = v;
            } else if (v == concl_marker::kReferral) {
                st.mode = concl_marker::kMainEnd;
                st.style = html::style::kDarkRed;
            }
        } else if (c.kind == LineKind::kText) {
            if (st.mode != concl_marker::kComparisonDetails && st.mode != concl_marker::kMainEnd)
                AppendLine(html, st.style, c.text);
        }
    }
}

// One walk over channel 2; `urgency_walk` is the first walk, which shows the
// part after the first "9".
void WalkChannel2(const std::vector<std::string>& lines, bool urgency_walk, WalkState& st, std::string& html) {
    for (const std::string& line : lines) {
        const ClassifiedLine c = ClassifyShortMarkerLine(line);
        if (c.kind == LineKind::kMarker) {
            const int v = c.marker;
            if (v >= concl_marker::kExplanation && v <= concl_marker::kSection) {
                st.style = v;
            } else if (v >= concl_marker::kComparisonEnd && v <= concl_marker::kMainEnd) {
                st.mode = v;  // no effect on the text of channel 2
                if (v == concl_marker::kMainEnd) st.show = !st.show;
            } else if (v == concl_marker::kReferral) {
                st.mode = concl_marker::kMainEnd;
                st.style = urgency_walk ? html::style::kGrey : html::style::kDarkRed;
            } else {
                // "11".."15" give the urgency styles 9..13; the other values
                // (4..6, 16 and above, negative) styles without a colour.
                st.style = v - 2;
            }
        } else if (c.kind == LineKind::kText) {
            if (st.show) AppendLine(html, st.style, c.text);
        }
    }
}

}  // namespace

std::string GetDecisionMainString() {
    std::string html(html::kBodyStart);
    WalkState st;
    WalkChannel0(ConclReadLines(ONEECG), st, html);

    const std::vector<std::string> recommendations = ConclReadLines(TAKTECG);
    if (!recommendations.empty()) {
        html.append(html::kRecommendationHeading);
        st.show = false;
        WalkChannel2(recommendations, true, st, html);
        st = WalkState{};
        WalkChannel2(recommendations, false, st, html);
    }

    html.append(html::kBodyEnd);
    ConclClear(ONEECG);
    return html;
}

}  // namespace ecg
