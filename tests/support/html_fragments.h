// The fixed fragments of the conclusion HTML, written out independently of
// the composer's own constants, from which the tests spell the pages they
// expect.
#pragma once

#include <string>

namespace ecg::test::html {

inline const std::string kHeaderStart =
    R"(<font style="letter-spacing: 0px;" size=2 color="#000000" face="times new roman"><div>)"
    R"(<font style="letter-spacing: 0px;" color="#000000">)";
inline const std::string kBodyStart =
    R"(<body bgcolor="#ffffff" leftmargin=1 topmargin=0 rightmargin=1 bottommargin=0>)"
    R"(<font style="letter-spacing: 0px;" size=4 color="#787878" face="times new roman">)";
inline const std::string kBodyEnd = "</font></body>";
inline const std::string kHeading =
    R"(<div align="center"><font style="letter-spacing: 0px;" size=4 color="#000000" face="times new roman">)"
    "Рекомендация</font></div>";

// A measured value (blue) and a label (black) of the header.
inline std::string V(const std::string& x) {
    return R"(<font style="letter-spacing: 0px;" color="#0000a0">)" + x + "</font>";
}
inline std::string B(const std::string& x) {
    return R"(<font style="letter-spacing: 0px;" color="#000000">)" + x + "</font>";
}
// Body lines in their styles.
inline std::string Plain(const std::string& x) { return "<div>" + x + "</div>"; }
inline std::string Blue(const std::string& x) {
    return R"(<div><font style="letter-spacing: 0px;" color="#0000a0">)" + x + "</font></div>";
}
inline std::string DarkRed(const std::string& x) {
    return R"(<div><font style="letter-spacing: 0px;" color="#800000">)" + x + "</font></div>";
}
inline std::string OnBackground(const char* colour, const std::string& x) {
    return std::string(R"(<div><font style="letter-spacing: 0px;background:)") + colour + R"(" color="#ffffff">)" + x +
           "</font></div>";
}
inline std::string Red(const std::string& x) { return OnBackground("#ff0000", x); }

}  // namespace ecg::test::html
