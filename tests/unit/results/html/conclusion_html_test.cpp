// The conclusion HTML of the envelope: the measurements header, the body
// styled by the channel markers, the error block and the base64 payload.
// The expected pages are written out from the fixed fragments, not taken
// from the composer's own constants.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/conclusion_lines.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "records/base64.h"
#include "records/tpar.h"
#include "results/html/conclusion_html.h"
#include "support/html_fragments.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test::html;
namespace field = tpar::ecg_field;
namespace code = tpar::ecg_code;
using Lines = std::vector<std::string>;

namespace {

// After n lines a channel holds n + 1 entries, because the last write leaves an empty open line;
// that is the closing "" or the + 1 in the checks below.
void Put(int channel, const Lines& lines) {
    for (const std::string& l : lines) ConclWriteLn(channel, l);
}

class ConclusionHtml : public ecg::test::ProcessStateTest {
protected:
    // The base set-up comes first, then the phrases. Tests that reset the state between cases
    // repeat the same pair, since a reset alone would leave out the second step.
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    static Tpar& M() { return WA().meas.Measurements; }
    // Row 0 holds the values of the whole ECG that the header prints. The reference lets a test
    // overwrite a single value in place.
    static auto& Row0() { return M().Values[0]; }
    // A sinus ECG with every header value measured.
    static void MeasuredEcg() {
        // PQ, its smallest and its largest value all differ, so a header that mixed them up would
        // fail the comparison.
        Row0()[field::kHeartRate] = 75;
        Row0()[field::kPq] = 0.16f;
        Row0()[field::kSmallestPq] = 0.14f;
        Row0()[field::kLargestPq] = 0.18f;
        Row0()[field::kPDuration] = 0.1f;
        Row0()[field::kQrs] = 0.09f;
        Row0()[field::kQt] = 0.38f;
        Row0()[field::kAxis] = 45;
        // The axis name follows this class, not the degrees: class 4 prints "нормальная" beside
        // the 45.
        M().EcgCodes[code::kAxisClass] = 4;
    }
    // Argument 0 means no error, so the full page is composed. The call also empties channel 0,
    // and a second Page() in the same test no longer shows its lines.
    static std::string Page() { return TEncDecHelper::DecodeToString(ComposeConclusionHtml(0)); }
    static std::string AxisLine(const std::string& inside) { return "<div>" + B("Эл.ось ") + inside + "</font></div>"; }
};

TEST_F(ConclusionHtml, HeaderShowsTheMeasurements) {
    MeasuredEcg();
    // Intervals are printed with three decimals, 0.16 as "0.160", and the rate as a whole number.
    // The PQ value is followed by its range, smallest to largest.
    const std::string line1 = kHeaderStart + "ЧСС= </font>" + V("75") + B(" уд/мин ") + B("PQ=") + V("0.160") +
                              B(" - ") + V("0.140") + B(" - ") + V("0.180") + B("с ") + B("P=") + V("0.100") +
                              B("с ") + B("QRS=") + V("0.090") + B("с ") + B("QT=") + V("0.380") + B("с ") + "</div>";
    const std::string line2 = AxisLine(V("45") + B("°-") + V("нормальная"));
    EXPECT_EQ(ComposeMeasurementsHeader(), line1 + line2);
    // Empty channels: the header, then the body's frame alone.
    EXPECT_EQ(Page(), line1 + line2 + kBodyStart + kBodyEnd);
}

TEST_F(ConclusionHtml, HeaderVariants) {
    // QRS and QT close the first line in every variant, so the cases spell out only what stands
    // before them.
    const std::string tail = B("QRS=") + V("0.090") + B("с ") + B("QT=") + V("0.380") + B("с ") + "</div>";
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture; they reach the state through
        // the static Row0() and M().
        void (*change)();
        std::string line1;
    } cases[] = {
        {"PQ 0 hides PQ, its range and P",
         [] { Row0()[field::kPq] = 0; },
         kHeaderStart + "ЧСС= </font>" + V("75") + B(" уд/мин ") + tail},
        {"no per-cycle PQ: no range; P 0: no P",
         [] {
             // Clearing the smallest PQ is enough to drop the range, although the largest is still
             // 0.18.
             Row0()[field::kSmallestPq] = 0;
             Row0()[field::kPDuration] = 0;
         },
         kHeaderStart + "ЧСС= </font>" + V("75") + B(" уд/мин ") + B("PQ=") + V("0.160") + B("с ") + tail},
        {"rhythm class above 0: the rate range",
         [] {
             M().EcgCodes[code::kRhythmClass] = 9;
             // The bound is printed as a whole number, 58.4 as "58". The rate of 75 gives way to
             // the range 58-121.
             Row0()[field::kLowestRate] = 58.4f;
             Row0()[field::kHighestRate] = 121;
             Row0()[field::kPq] = 0;
         },
         kHeaderStart + "ЧСС= </font>" + V("58") + B("-") + V("121") + B(" уд/мин ") + tail},
        {"rhythm class above 0, bounds cleared: the rate, never 0-0",
         [] {
             // The class asks for a range, but with both bounds at 0 the header falls back on the
             // rate, 75.
             M().EcgCodes[code::kRhythmClass] = 12;
             Row0()[field::kLowestRate] = 0;
             Row0()[field::kHighestRate] = 0;
             Row0()[field::kPq] = 0;
         },
         kHeaderStart + "ЧСС= </font>" + V("75") + B(" уд/мин ") + tail},
    };
    for (const auto& c : cases) {
        // Without the reset a change from one case, such as the cleared PQ, would carry over into
        // the next.
        ecg::test::ResetProcessState();
        LoadPhrases();
        MeasuredEcg();
        c.change();
        EXPECT_EQ(ComposeMeasurementsHeader(), c.line1 + AxisLine(V("45") + B("°-") + V("нормальная"))) << c.name;
    }
}

TEST_F(ConclusionHtml, AxisLineByClass) {
    struct Case {
        int axis_class;
        float degrees;
        std::string inside;
    } cases[] = {
        {0, -30, V("-30") + B("°-")},  // not determined: degrees only
        {1, -120, V("-120") + B("°-") + V("резко вправо")},
        {8, 0, V("SI-SII-SIII")},  // SI-SII-SIII: the name only
    };
    for (const auto& c : cases) {
        // No reset is needed here: the header values are written afresh, and the two values under
        // test are set right after.
        MeasuredEcg();
        M().EcgCodes[code::kAxisClass] = static_cast<int16_t>(c.axis_class);
        Row0()[field::kAxis] = c.degrees;
        const std::string header = ComposeMeasurementsHeader();
        // The last "<div><font" opens the axis line, so the cut drops the measurement line before
        // it. If the pattern were missing, rfind would return npos and substr would throw.
        EXPECT_EQ(header.substr(header.rfind("<div><font")), AxisLine(c.inside)) << "class " << c.axis_class;
    }
    // A class above 8 fails before the body is read: channel 0 stays.
    M().EcgCodes[code::kAxisClass] = 9;
    Put(ONEECG, {"1", "-Текст"});
    EXPECT_THROW(ComposeConclusionHtml(0), RangeError);
    EXPECT_EQ(ecg::test::ConclusionChannel0(), Lines({"1", "-Текст", ""}));
}

TEST_F(ConclusionHtml, PacedHeaderShowsTheRateAlone) {
    // The paced header closes the rate and writes the unit with its own fragments, so the
    // expectation is spelled out instead of using B().
    const std::string unit = std::string("</font>") + R"(<font style="letter-spacing: 0px;" color="#0000a0">)" +
                             " уд/мин</font>";
    struct Case {
        int diagnosis_code;  // whole-ECG code 4 or 5 that holds 21
        int16_t rhythm_class;
        std::string header;
    } cases[] = {
        {code::kDiagnosis1, 0, kHeaderStart + "ЧСС= " + "72" + unit},
        {code::kDiagnosis2, 0, kHeaderStart + "ЧСС= " + "72" + unit},
        {code::kDiagnosis1, 3,
         kHeaderStart + "ЧСС= " + "</font>" + V("60") + B("-") + V("80") +
             R"(<font style="letter-spacing: 0px;" color="#000000">)" + unit},
    };
    for (const auto& c : cases) {
        ecg::test::ResetProcessState();
        LoadPhrases();
        MeasuredEcg();
        // Class 9 already makes the ordinary header throw a RangeError, so 12 would fail this test
        // if the paced path read the axis.
        M().EcgCodes[code::kAxisClass] = 12;  // never read for a paced ECG
        Row0()[field::kHeartRate] = 72;
        // The bounds are set in all three cases but show only with rhythm class 3, as 60-80 in
        // place of 72. With class 0 they are ignored.
        Row0()[field::kLowestRate] = 60;
        Row0()[field::kHighestRate] = 80;
        M().EcgCodes[code::kRhythmClass] = c.rhythm_class;
        // Either of the two diagnosis codes holding 21 makes the ECG paced. The expected header
        // then has no PQ, QRS, QT or axis, though MeasuredEcg set them.
        M().EcgCodes[c.diagnosis_code] = 21;
        EXPECT_EQ(ComposeMeasurementsHeader(), c.header) << "code " << c.diagnosis_code;
    }
}

TEST_F(ConclusionHtml, Channel0StyledByItsMarkers) {
    // Marker lines set the style of the text after them: 1 is blue, 0 and 2 are plain, 3 is dark
    // red. 8 hides what follows until 7, and 9 hides the rest. Text before the first marker is
    // plain. In the comparison case "-А" is blue, "-Б" falls between 8 and 7 and vanishes, and
    // "-В" shows again.
    struct Case {
        const char* name;
        Lines lines;
        std::string body;
    } cases[] = {
        {"refused with a stage message",
         {"", "1", " Мало нормальных комплексов, ЭКГ не подлежит анализу ", "2", "Отказ"},
         Blue(" Мало нормальных комплексов, ЭКГ не подлежит анализу ") + Plain("Отказ")},
        {"normal ECG", {"", "1", "2", " Норма ", "1", "3", "9"}, Plain(" Норма ")},
        {"statement, explanation, excluded section",
         {"", "1", "-Блокада ", "", "0", "QRS > 0.12 с", "3", "                         Исключить ", "", "1",
          "-Гипертрофия ", "", "0"},
         Blue("-Блокада ") + Plain("QRS > 0.12 с") + DarkRed("                         Исключить ") +
             Blue("-Гипертрофия ")},
        {"comparison hidden until 7, main end and referral hidden",
         {"1", "-А", "8", "3", "            По сравнению с ЭКГ  2   от 1-2-24", "0", "PQ +0.02", "1", "-Б", "7",
          "1", "-В", "3", "9", "Запись", "10", "3", "-Показать врачу  "},
         Blue("-А") + Blue("-В")},
        {"paced rate change: the heading hidden, the rate lines shown",
         {" Ритм электрокардиостимулятора, автоматическое заключение не сформировано ", "2", "Отказ", "8", "3",
          "            По сравнению с ЭКГ  1  от 7-6-24", "7", "1",
          "- отмечается появление Тахикардии. Исключить ошибку кардиостимуляции", "   ЧСС  38", "2", " Cito", "7"},
         Plain(" Ритм электрокардиостимулятора, автоматическое заключение не сформировано ") + Plain("Отказ") +
             Blue("- отмечается появление Тахикардии. Исключить ошибку кардиостимуляции") + Blue("   ЧСС  38") +
             Plain(" Cito")},
        {"short lines: markers or dropped; three digits are text",
         {"1", "V1", "ab", "-", "100", "4", "Z12"},
         Blue("100") + Blue("Z12")},
    };
    for (const auto& c : cases) {
        // Writing appends to a channel, so lines left from the previous case would show up in this
        // body.
        ecg::test::ResetProcessState();
        LoadPhrases();
        Put(ONEECG, c.lines);
        EXPECT_EQ(GetDecisionMainString(), kBodyStart + c.body + kBodyEnd) << c.name;
        // Reading the body consumes channel 0, also when part of its lines were hidden.
        EXPECT_TRUE(ecg::test::ConclusionChannel0().empty()) << c.name;
    }
}

TEST_F(ConclusionHtml, Channel2UrgencyPartFirst) {
    const char* kUrgent = "СРОЧНО отправьте ЭКГ врачу-функционалисту";
    // The channel is walked twice: first the part after 9, the urgency lines, then the findings
    // before it. In the first case the red line written last therefore comes straight after the
    // heading, and "-Находка" follows. A grade marker sets the background: 11 to 15 stand for
    // grades 3 to 7.
    struct Case {
        const char* name;
        Lines lines;
        std::string body;
    } cases[] = {
        {"heading, the grade-7 line in red, then the finding in blue",
         {"3", "1", "-Находка", "9", "15", kUrgent},
         kHeading + OnBackground("#ff0000", kUrgent) + Blue("-Находка")},
        {"urgency colours of grades 3 to 6",
         {"9", "11", "Г3", "12", "Г4", "13", "Г5", "14", "Г6"},
         kHeading + OnBackground("#0080C0", "Г3") + OnBackground("#3f9902", "Г4") +
             OnBackground("#74743a", "Г5") + OnBackground("#804000", "Г6")},
        {"grades 0 to 2 and a history line",
         {"3", "1", "-Находка", "0", "История", "9", "3", "Наблюдение"},
         kHeading + DarkRed("Наблюдение") + Blue("-Находка") + Plain("История")},
        {"no 9: the second walk shows every text line",
         {"3", "Первая", "1", "Вторая"},
         kHeading + DarkRed("Первая") + Blue("Вторая")},
        {"10: grey in the urgency part, dark red among the findings",
         {"10", "До", "9", "10", "После"},
         kHeading + OnBackground("#787878", "После") + DarkRed("До")},
        {"blank lines only: the heading alone", {""}, kHeading},
    };
    for (const auto& c : cases) {
        ecg::test::ResetProcessState();
        LoadPhrases();
        Put(TAKTECG, c.lines);
        EXPECT_EQ(GetDecisionMainString(), kBodyStart + c.body + kBodyEnd) << c.name;
        // Channel 2 is kept for the next reader.
        EXPECT_EQ(TConclLogger::GetInstance().Lines(TAKTECG).size(), c.lines.size() + 1) << c.name;
    }
}

TEST_F(ConclusionHtml, PayloadIsBase64OfThePageAndClearsChannel0) {
    MeasuredEcg();
    Put(ONEECG, {"1", "-Блокада "});
    Put(TAKTECG, {"3", "1", "-Находка", "9", "11", "Повторить ЭКГ"});
    // Composed before the page is built, so that the decoded page can be compared with a header
    // obtained on its own.
    const std::string header = ComposeMeasurementsHeader();
    const std::string b64 = ComposeConclusionHtml(0);
    EXPECT_TRUE(std::regex_match(b64, std::regex("[A-Za-z0-9+/]*={0,2}"))) << "one line of the standard alphabet";
    // Padded base64 has a length divisible by four; a cut or unpadded payload would fail here.
    EXPECT_EQ(b64.size() % 4, 0u);
    const std::string channel2 = kHeading + OnBackground("#0080C0", "Повторить ЭКГ") + Blue("-Находка");
    // The page runs header, body start, channel 0, channel 2, body end; within channel 2 the
    // grade-3 line precedes the finding.
    EXPECT_EQ(TEncDecHelper::DecodeToString(b64), header + kBodyStart + Blue("-Блокада ") + channel2 + kBodyEnd);
    EXPECT_TRUE(ecg::test::ConclusionChannel0().empty());
    // A second call in the same request: channel 0 is gone, channel 2 stays.
    EXPECT_EQ(Page(), header + kBodyStart + channel2 + kBodyEnd);
}

TEST_F(ConclusionHtml, ErrorCodeGivesTheErrorBlockAlone) {
    // Measurements and a statement are both present, which shows that an error code leaves them
    // out of the page.
    MeasuredEcg();
    Put(ONEECG, {"1", "-Блокада "});
    // Expected payload computed with an independent base64 encoder.
    EXPECT_EQ(ComposeConclusionHtml(5),
              "PGRpdiBhbGlnbj0iY2VudGVyIj48Zm9udCBzdHlsZT0ibGV0dGVyLXNwYWNpbmc6IDBweDsiIHNpemU9NCBjb2xvcj0iIzAwMDAwMCIg"
              "ZmFjZT0idGltZXMgbmV3IHJvbWFuIj5FcnJvciA1PC9mb250PjwvZGl2Pg==");
    EXPECT_EQ(TEncDecHelper::DecodeToString(ComposeConclusionHtml(255)),
              R"(<div align="center"><font style="letter-spacing: 0px;" size=4 color="#000000" )"
              R"(face="times new roman">Error 255</font></div>)");
    // The error path does not read the body, so the statement stays in channel 0, whereas a
    // successful page would have cleared it.
    EXPECT_EQ(ecg::test::ConclusionChannel0(), Lines({"1", "-Блокада ", ""}));
}

}  // namespace
