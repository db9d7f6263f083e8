// Fixed texts of the conclusion HTML: the header's fonts, the body's frame,
// the recommendation heading, the error block and the line styles.  The
// bytes are what the hosts' viewers expect; keep them exactly.
#pragma once

#include <string_view>

namespace ecg::html {

// Header: a small black Times font holding the first line's division.
inline constexpr std::string_view kHeaderStart =
    "<font style=\"letter-spacing: 0px;\" size=2 color=\"#000000\" face=\"times new roman\"><div>"
    "<font style=\"letter-spacing: 0px;\" color=\"#000000\">";
// A measured value in dark blue.
inline constexpr std::string_view kValueOpen = "<font style=\"letter-spacing: 0px;\" color=\"#0000a0\">";
inline constexpr std::string_view kValueClose = "</font>";
// A label or unit in black: kBlackOpen + text + kFontClose.
inline constexpr std::string_view kBlackOpen = "<font style=\"letter-spacing: 0px;\" color=\"#000000\">";
inline constexpr std::string_view kFontClose = "</font>";

// Body: white page, grey Times font around every conclusion line.
inline constexpr std::string_view kBodyStart =
    "<body bgcolor=\"#ffffff\" leftmargin=1 topmargin=0 rightmargin=1 bottommargin=0>"
    "<font style=\"letter-spacing: 0px;\" size=4 color=\"#787878\" face=\"times new roman\">";
inline constexpr std::string_view kBodyEnd = "</font></body>";

inline constexpr std::string_view kRecommendationHeading =
    "<div align=\"center\"><font style=\"letter-spacing: 0px;\" size=4 color=\"#000000\" "
    "face=\"times new roman\">Рекомендация</font></div>";
// The error block: kErrorOpen + decimal error code + kErrorClose.
inline constexpr std::string_view kErrorOpen =
    "<div align=\"center\"><font style=\"letter-spacing: 0px;\" size=4 color=\"#000000\" "
    "face=\"times new roman\">Error ";
inline constexpr std::string_view kErrorClose = "</font></div>";

// Line styles of the body, by style code.
namespace style {
inline constexpr int kPlain = 0;
inline constexpr int kBlue = 1;             // a finding
inline constexpr int kDarkRed = 3;          // a section, the closing referral
inline constexpr int kUrgencyGrade3 = 9;    // channel 2: blue background
inline constexpr int kUrgencyGrade4 = 10;   //   green
inline constexpr int kUrgencyGrade5 = 11;   //   olive
inline constexpr int kUrgencyGrade6 = 12;   //   brown
inline constexpr int kUrgencyGrade7 = 13;   //   red
inline constexpr int kGrey = 14;            // channel 2: a referral in the urgency part
}  // namespace style

struct LineStyle {
    std::string_view open;
    std::string_view close;
};

// The opening and closing of a body line of the given style; a code
// without a style of its own gives a bare division.
constexpr LineStyle StyleOf(int code) {
    constexpr std::string_view kDivClose = "</font></div>";
    switch (code) {
        case style::kBlue:
            return {"<div><font style=\"letter-spacing: 0px;\" color=\"#0000a0\">", kDivClose};
        case style::kDarkRed:
            return {"<div><font style=\"letter-spacing: 0px;\" color=\"#800000\">", kDivClose};
        case style::kUrgencyGrade3:
            return {"<div><font style=\"letter-spacing: 0px;background:#0080C0\" color=\"#ffffff\">", kDivClose};
        case style::kUrgencyGrade4:
            return {"<div><font style=\"letter-spacing: 0px;background:#3f9902\" color=\"#ffffff\">", kDivClose};
        case style::kUrgencyGrade5:
            return {"<div><font style=\"letter-spacing: 0px;background:#74743a\" color=\"#ffffff\">", kDivClose};
        case style::kUrgencyGrade6:
            return {"<div><font style=\"letter-spacing: 0px;background:#804000\" color=\"#ffffff\">", kDivClose};
        case style::kUrgencyGrade7:
            return {"<div><font style=\"letter-spacing: 0px;background:#ff0000\" color=\"#ffffff\">", kDivClose};
        case style::kGrey:
            return {"<div><font style=\"letter-spacing: 0px;background:#787878\" color=\"#ffffff\">", kDivClose};
        default:
            return {"<div>", "</div>"};
    }
}

}  // namespace ecg::html
