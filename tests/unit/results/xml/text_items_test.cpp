// The text items of the diagnosis document: the three renderings of
// conclusion channel 0 with their marker filter, the common recommendation,
// the per-lead measurement table and the main parameters, each decoded from
// its base64.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "records/base64.h"
#include "results/xml/xml_documents.h"
#include "results/xml/xml_items.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;
namespace ef = tpar::ecg_field;
namespace ec = tpar::ecg_code;
namespace lf = tpar::lead_field;

namespace {

struct ChannelCase {
    std::vector<std::string> lines;
    std::string expected;
};

class XmlTextItems : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    static void Channel(const std::vector<std::string>& lines) {
        ConclClear(ONEECG);
        for (const std::string& line : lines) ConclWriteLn(ONEECG, line);
    }
    static std::string Decoded(const std::string& b64) { return TEncDecHelper::DecodeToString(b64); }
    static std::string TrimmedPhrase(int slot) {
        const std::string& p = Phrase(slot);
        const auto b = p.find_first_not_of(' ');
        return b == std::string::npos ? "" : p.substr(b, p.find_last_not_of(' ') - b + 1);
    }

    void Check(std::string (*build)(), const std::vector<ChannelCase>& cases) {
        for (const ChannelCase& c : cases) {
            std::string trace;
            for (const std::string& l : c.lines) trace += "[" + l + "]";
            SCOPED_TRACE(trace);
            Channel(c.lines);
            EXPECT_EQ(Decoded(build()), c.expected);
        }
    }
};

}  // namespace

TEST_F(XmlTextItems, MainConclusionEndFromTheFirstNine) {
    Check(BuildXmlItem992Text,
          {
              {{"9", "A", "3", "B", "C", "1", "D"}, "A; ==B;C== D"},
              {{"9", "X", "0", "A", "2", "B"}, "X (A); B"},
              // The second "0" repeats the last kept value.
              {{"9", "X", "0", "A", "0", "B"}, "X (A;B)"},
              // "9" governs a marker, "0" repeats the starting value.
              {{"9", "0", "A"}, "A"},
              // Lines before the "9" are not part of the item.
              {{"1", "Head", "9", "X", "3", "Y"}, "X; ==Y=="},
              // Blank lines are dropped and lines trimmed; a negative number is text.
              {{"  9 ", "", "\tA ", "-1", "B", "0", "C"}, "A;-1;B (C)"},
              // The last line is dropped when it is an integer.
              {{"9", "A", "-5"}, "A"},
              {{"A", "1", "B"}, ""},
              {{}, ""},
          });
}

TEST_F(XmlTextItems, ComparisonBlockFromTheFirstEight) {
    Check(BuildXmlItem995Text,
          {
              // "Z" becomes "1" and drops out before the "0".
              {{"8", "X", "Y", "Z", "0", "A", "B"}, "X;Y; (A);B"},
              // Fewer than three lines after the "8": nothing is replaced.
              {{"8", "X", "Y"}, "X;Y"},
              // The lead listing up to the next integer line is removed...
              {{"8", "X", "Y", "Z", "Отв.|V1", "W", "0", "A"}, "X;Y; (A)"},
              // ...but not a bare heading, nor one that no integer line follows.
              {{"8", "X", "Y", "Z", "Отв.|", "W", "0", "A"}, "X;YОтв.|;W; (A)"},
              {{"8", "X", "Y", "Z", "Отв.|V1", "W"}, "X;YОтв.|V1;W"},
              // Sections: "2" and "3" open "==", "1" closes it.
              {{"8", "X", "Y", "Z", "3", "A", "1", "B"}, "X;Y; ==A== ;B"},
              // The last kept value is followed from the first line: the "8"
              // governs a marker and drops out, and the "0" after it differs
              // from the "3" kept before it.
              {{"3", "T", "8", "0", "A", "B"}, "; (A)"},
              {{"1", "A"}, ""},
              {{}, ""},
          });
}

TEST_F(XmlTextItems, HeadBeforeTheFirstEightOrNine) {
    Check(BuildXmlItem999Text,
          {
              {{"A", "B", "C", "1", "D", "3", "E", "9", "F"}, "ABC\r\nD\r\n==E=="},
              {{"A", "B", "C", "D", "E"}, "ABC\r\nD\r\nE"},
              // The walk starts with the style the filtering pass kept last: "3".
              {{"A", "B", "C", "D", "3", "E", "8", "F"}, "ABC\r\n==D==\r\n==E=="},
              // A negative number is text; the last line when reached goes on a
              // line of its own, and is dropped when it is an integer.
              {{"A", "-1", "B"}, "A-1\r\nB"},
              {{"A", "5"}, "A"},
              {{"A"}, "\r\nA"},
              {{}, ""},
          });
}

// A paced ECG whose rate changed: its refusal heads the document, the rate
// lines are the comparison's text.
TEST_F(XmlTextItems, PacedRateChangeIsTheComparisonsText) {
    const std::vector<std::string> lines = {
        " Ритм электрокардиостимулятора, автоматическое заключение не сформировано ", "2", "Отказ", "8", "3",
        "            По сравнению с ЭКГ  1  от 7-6-24", "7", "1",
        "- отмечается появление Тахикардии. Исключить ошибку кардиостимуляции", "   ЧСС  38", "2", " Cito", "7"};
    Check(BuildXmlItem999Text,
          {{lines, "Ритм электрокардиостимулятора, автоматическое заключение не сформированоОтказ"}});
    Check(BuildXmlItem995Text, {{lines, " ==По сравнению с ЭКГ  1  от 7-6-24== ;- отмечается появление Тахикардии. "
                                        "Исключить ошибку кардиостимуляции;ЧСС  38; ==Cito=="}});
}

TEST_F(XmlTextItems, CommonRecommendationOfTheLevel) {
    for (uint8_t level : {0, 3, 8}) {
        CA().ecg.result.CoreConclusion.Level = level;
        EXPECT_EQ(Decoded(CommonRecommendationBase64()), std::string(RecommendationTexts[level]));
    }
    CA().ecg.result.CoreConclusion.Level = 0;
    EXPECT_EQ(Decoded(CommonRecommendationBase64()).rfind("Отказ ", 0), 0u);
}

TEST_F(XmlTextItems, MeasurementTables) {
    auto& m = WA().meas.Measurements;
    auto& lead0 = m.Values[1];
    lead0[lf::kPPositive] = 1.5f;
    lead0[lf::kPNegative] = 0.5f;
    lead0[lf::kQ] = 2;
    lead0[lf::kQDuration] = 0.032f;
    lead0[lf::kFirstR] = 12.34f;
    lead0[lf::kS] = 5;
    lead0[lf::kSt] = -1.25f;  // -0.125 mV: the exact half goes to the even digit
    lead0[lf::kTPositive] = 3;
    // Four significant digits for the amplitudes, three for the Q duration.
    m.Values[12][lf::kFirstR] = 1234;
    m.Values[12][lf::kQDuration] = 0.1234f;

    const std::string zeros =
        "<column name=\"P+\">0.00</column><column name=\"P-\">0.00</column><column name=\"Q\">0.00</column>"
        "<column name=\"дл.Q\">0.0</column><column name=\"R^\">0.00</column><column name=\"R>\">0.00</column>"
        "<column name=\"S\">0.00</column><column name=\"ST\">0.00</column><column name=\"T+\">0.00</column>"
        "<column name=\"T-\">0.00</column>";
    std::string expected =
        "<tables><L number=\"0\"><column name=\"P+\">0.15</column><column name=\"P-\">0.05</column>"
        "<column name=\"Q\">0.20</column><column name=\"дл.Q\">32.0</column><column name=\"R^\">1.23</column>"
        "<column name=\"R>\">0.00</column><column name=\"S\">0.50</column><column name=\"ST\">-0.12</column>"
        "<column name=\"T+\">0.30</column><column name=\"T-\">0.00</column></L>";
    for (int n = 1; n <= 10; ++n) expected += "<L number=\"" + std::to_string(n) + "\">" + zeros + "</L>";
    expected +=
        "<L number=\"11\"><column name=\"P+\">0.00</column><column name=\"P-\">0.00</column>"
        "<column name=\"Q\">0.00</column><column name=\"дл.Q\">123.0</column><column name=\"R^\">123.40</column>"
        "<column name=\"R>\">0.00</column><column name=\"S\">0.00</column><column name=\"ST\">0.00</column>"
        "<column name=\"T+\">0.00</column><column name=\"T-\">0.00</column></L></tables>";
    EXPECT_EQ(Decoded(MeasurementTablesXml()), expected);
}

namespace {

class XmlMainParams : public XmlTextItems {
protected:
    void SetUp() override {
        XmlTextItems::SetUp();
        // A normal ECG of 12 leads at 75 per minute.
        WA().layout.ChannelsPerGroup = 12;
        WA().beatresults.HeartRate = 77;
        WA().mvalues.ReportedQtLimit = 0.42f;
        auto& r0 = WA().meas.Measurements.Values[0];
        r0[ef::kHeartRate] = 75;
        r0[ef::kLowestRate] = 60;
        r0[ef::kHighestRate] = 80;
        r0[ef::kAxis] = 45;
        r0[ef::kSokolow] = 25.3f;
        r0[ef::kPq] = 0.16f;
        r0[ef::kPDuration] = 0.1f;
        r0[ef::kQrs] = 0.09f;
        r0[ef::kQt] = 0.38f;
        WA().meas.Measurements.EcgCodes[ec::kAxisClass] = 4;
    }
    static std::string Params(const std::vector<std::string>& v, const std::string& axisText) {
        const char* const tags[] = {
            "<param name=\"ЧСС\" units=\"уд.мин\">",   "<param name=\"PQ\" units=\"сек.\">",
            "<param name=\"P\" units=\"сек.\">",        "<param name=\"QRS\" units=\"сек.\">",
            "<param name=\"QT\" units=\"сек.\">",       "<param name=\"Эл.ось\" units=\"°\">",
            "<param name=\"Инд.Сок.\" units=\" \">",    "<param name=\"QTд\" units=\"сек.\">",
            "<param name=\"QTc\" units=\"сек.\">",      "<param name=\"QTc(F)\" units=\"сек.\">",
        };
        std::string s = "<params>";
        for (int i = 0; i < 10; ++i) {
            s += std::string(tags[i]) + "<id>" + std::to_string(i) + "</id><value>" + v[static_cast<std::size_t>(i)] +
                 "</value>";
            if (i == 5) s += "<tvalue>" + axisText + "</tvalue>";
            s += "</param>";
        }
        return s + "</params>";
    }
};

}  // namespace

TEST_F(XmlMainParams, NormalEcg) {
    EXPECT_EQ(Decoded(MainParamsXml()),
              Params({"75", "0.16", "0.10", "0.09", "0.38", "45", "25.3", "0.42", "0.42", "0.41"}, "нормальная"));
    EXPECT_EQ(WA().beatresults.HeartRate, 75);
}

TEST_F(XmlMainParams, PacedRhythmFillsOnlyTheRate) {
    WA().meas.Measurements.EcgCodes[ec::kDiagnosis2] = 21;
    EXPECT_EQ(Decoded(MainParamsXml()), Params({"75", "", "", "", "", "", "", "", "", ""}, ""));
    EXPECT_EQ(WA().beatresults.HeartRate, 77) << "a paced rhythm leaves the rate as it was";
}

TEST_F(XmlMainParams, RateRangeOfAClassifiedRhythm) {
    auto& r0 = WA().meas.Measurements.Values[0];
    WA().meas.Measurements.EcgCodes[ec::kRhythmClass] = 1;
    r0[ef::kLowestRate] = 60;
    r0[ef::kHeartRate] = 72;
    r0[ef::kHighestRate] = 72;
    const std::string text = Decoded(MainParamsXml());
    EXPECT_NE(text.find("<id>0</id><value>60-72</value>"), std::string::npos) << text;
    r0[ef::kHighestRate] = 90;
    EXPECT_NE(Decoded(MainParamsXml()).find("<id>0</id><value>60-72-90</value>"), std::string::npos);
    // Bounds cleared for not enclosing the rate are left out, never shown as 0.
    r0[ef::kLowestRate] = 0;
    r0[ef::kHighestRate] = 0;
    EXPECT_NE(Decoded(MainParamsXml()).find("<id>0</id><value>72</value>"), std::string::npos);
    r0[ef::kHighestRate] = 90;
    EXPECT_NE(Decoded(MainParamsXml()).find("<id>0</id><value>72-90</value>"), std::string::npos);
}

TEST_F(XmlMainParams, VerificationAndLayoutLeaveOutTheirValues) {
    // Three leads per group: no axis, but the Sokolow index.
    WA().layout.ChannelsPerGroup = 3;
    EXPECT_EQ(Decoded(MainParamsXml()),
              Params({"75", "0.16", "0.10", "0.09", "0.38", "", "25.3", "0.42", "0.42", "0.41"}, ""));
    // Verification mode: neither axis, index nor P.
    WA().layout.ChannelsPerGroup = 12;
    WA().run.VerificationMode = 1;
    EXPECT_EQ(Decoded(MainParamsXml()), Params({"75", "0.16", "", "0.09", "0.38", "", "", "0.42", "0.42", "0.41"}, ""));
    // SI-SII-SIII: the class name without an axis value; no PQ, no P.
    WA().run.VerificationMode = 0;
    WA().meas.Measurements.EcgCodes[ec::kAxisClass] = 8;
    WA().meas.Measurements.Values[0][ef::kPq] = 0;
    const std::string text = Decoded(MainParamsXml());
    EXPECT_NE(text.find("<id>5</id><value></value><tvalue>" + TrimmedPhrase(kPhraseAxisClassFirst + 8) + "</tvalue>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<id>1</id><value></value>"), std::string::npos);
    EXPECT_NE(text.find("<id>2</id><value></value>"), std::string::npos);
}

TEST(XmlFixedText, DigitsDecimalsAndTies) {
    struct Case {
        long double value;
        int decimals, precision;
        const char* text;
    };
    const Case cases[] = {
        {72.5, 0, 3, "72"},   {73.5, 0, 3, "74"},     {-0.4, 0, 5, "0"},      {-12.6, 0, 5, "-13"},
        {12345.0, 0, 3, "12345"},  // more integer digits than allowed: written whole
        {0.125, 2, 4, "0.12"}, {123.4, 2, 4, "123.40"}, {9.5, 1, 3, "9.5"},   {25.25, 1, 4, "25.2"},
        {1234.0, 1, 3, "1234.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(xml::FixedText(c.value, c.decimals, c.precision), c.text) << c.text;
}
