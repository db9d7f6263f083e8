// "decision": the findings of channel 0 by section, their explanation lines,
// where reading stops, and the advice of the result codes and the level.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "base/conclusion_store.h"
#include "results/json/json_answer.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;
using OJson = nlohmann::ordered_json;

namespace {

class Decision : public ProcessStateTest {
protected:
    // Writes each line as the writers do: the text, then the line end.  An
    // empty entry is a blank line, as the mark operations leave them.
    static void Channel0(std::initializer_list<const char*> lines) {
        for (const char* line : lines) ConclWriteLn(ONEECG, line);
    }
    static std::string Abnormalities(const Zaklu& z = Zaklu{}) {
        return RenderAnswerText(BuildDecision(z)["abnormalities"]);
    }
    static std::string Excluded(const Zaklu& z = Zaklu{}) {
        return RenderAnswerText(BuildDecision(z)["exludedAbnormalities"]);
    }
};

}  // namespace

TEST_F(Decision, TwoStatementBlocksEndedByTheMainEnd) {
    // The interpretation's "1", two statement blocks, the closing "3" and
    // "9", and an additional-recording statement after it that is not read.
    Channel0({"", "1", "", "1", "-Синусовый ритм ", "", "0", "", "1", "-Отклонение оси ", "", "0", "3", "9", "",
              "1", "Снимите правые грудные отведения", "", "0"});
    EXPECT_EQ(RenderAnswerText(BuildDecision(Zaklu{})),
              "{ \"regRec\" : { \"code\" : \"\", \"text\" : \"\" }, "
              "\"deliveryRec\" : { \"code\" : \"0\", \"text\" : \"\" }, "
              "\"abnormalities\" : { \"abnormality1\" : \"-Синусовый ритм\", \"text1\" : {}, "
              "\"abnormality2\" : \"-Отклонение оси\", \"text2\" : {} }, "
              "\"exludedAbnormalities\" : {}, \"cito\" : \"false\" }");
}

TEST_F(Decision, ExplanationLinesAndGluedText) {
    // Two text lines after a "1" make one text; the lines after "0" are the
    // explanations, in order.
    Channel0({"1", "-Гипертрофия ", "левого желудочка", "0", "  R в V5 > 26 мм ", "индекс Соколова > 35 мм", "1",
              "-Блокада ", "0", "9"});
    EXPECT_EQ(Abnormalities(),
              "{ \"abnormality1\" : \"-Гипертрофиялевого желудочка\", "
              "\"text1\" : { \"subtext0\" : \"R в V5 > 26 мм\", \"subtext1\" : \"индекс Соколова > 35 мм\" }, "
              "\"abnormality2\" : \"-Блокада\", \"text2\" : {} }");
}

TEST_F(Decision, ExcludedSectionRestartsTheNumbers) {
    Channel0({"1", "1", "-A ", "0", "1", "-B ", "0", "3", "                         Исключить ", "1", "-C ", "0",
              "e1", "1", "-D ", "0", "3", "9"});
    EXPECT_EQ(Abnormalities(),
              "{ \"abnormality1\" : \"-A\", \"text1\" : {}, \"abnormality2\" : \"-B\", \"text2\" : {} }");
    EXPECT_EQ(Excluded(),
              "{ \"abnormality1\" : \"-C\", \"text1\" : { \"subtext0\" : \"e1\" }, "
              "\"abnormality2\" : \"-D\", \"text2\" : {} }");
}

TEST_F(Decision, HeadingMustBeExactAfterTrimming) {
    // "Исключить что-то" is a finding-less text line, not the heading.
    Channel0({"1", "-A ", "0", "3", "Исключить что-то", "1", "-B ", "0", "9"});
    EXPECT_EQ(Abnormalities(),
              "{ \"abnormality1\" : \"-A\", \"text1\" : {}, \"abnormality2\" : \"-B\", \"text2\" : {} }");
    EXPECT_EQ(Excluded(), "{}");
}

TEST_F(Decision, StatusMarkerClosesBothSections) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
        const char* main;
        const char* excluded;
    } cases[] = {
        {"normal ECG", {"1", "2", " Норма ", "1"}, "{}", "{}"},
        {"refusal with the stage message",
         {"1", " Мало нормальных комплексов, ЭКГ не подлежит анализу ", "2", "Отказ"},
         "{ \"abnormality1\" : \"Мало нормальных комплексов, ЭКГ не подлежит анализу\", \"text1\" : {} }", "{}"},
        {"refusal without a message", {"1", "2", "Отказ"}, "{}", "{}"},
        {"finding after a status line is dropped",
         {"1", "-A ", "0", "2", " Cito", "1", "-B ", "0", "9"},
         "{ \"abnormality1\" : \"-A\", \"text1\" : {} }", "{}"},
        {"status line inside the excluded section",
         {"3", "Исключить ", "1", "-C ", "0", "2", " Cito", "1", "-D ", "0", "9"}, "{}",
         "{ \"abnormality1\" : \"-C\", \"text1\" : {} }"},
        {"the excluded section opens again after a status line",
         {"2", " Норма ", "1", "-X ", "0", "3", "Исключить ", "1", "-Y ", "0", "9"}, "{}",
         "{ \"abnormality1\" : \"-Y\", \"text1\" : {} }"},
    };
    for (const auto& c : cases) {
        ResetProcessState();
        for (const char* line : c.lines) ConclWriteLn(ONEECG, line);
        EXPECT_EQ(Abnormalities(), c.main) << c.name;
        EXPECT_EQ(Excluded(), c.excluded) << c.name;
    }
}

TEST_F(Decision, ComparisonDetailsEndTheReading) {
    // The earlier ECG's "1", the current ECG's statement, then the
    // comparison block: its lines are no findings of the decision.
    Channel0({"1", "1", "-A ", "0", "8", "3", "            По сравнению с ЭКГ  3   от 15-11-23", "0", "ЧСС +10", "1",
              "-Отмеч. появление X", "7", "3", "9"});
    EXPECT_EQ(Abnormalities(), "{ \"abnormality1\" : \"-A\", \"text1\" : {} }");
}

TEST_F(Decision, RunsEndAtTheEndOfTheList) {
    // A run of text or explanation lines that the list ends is read to the
    // end instead of past it.
    Channel0({"1", "-A ", "0", "e1", "e2"});
    EXPECT_EQ(Abnormalities(),
              "{ \"abnormality1\" : \"-A\", \"text1\" : { \"subtext0\" : \"e1\", \"subtext1\" : \"e2\" } }");
    ResetProcessState();
    Channel0({"1", "-A ", "-B "});
    EXPECT_EQ(Abnormalities(), "{ \"abnormality1\" : \"-A-B\", \"text1\" : {} }");
}

TEST_F(Decision, LastLineAloneAndNumbersAsMarkers) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
        const char* main;
    } cases[] = {
        {"empty channel", {}, "{}"},
        {"a lone text line is never looked at", {"-A "}, "{}"},
        {"a trailing marker opens nothing", {"-A ", "1"}, "{}"},
        // "-1" is text: it follows a "1" as a finding's text; a long line of
        // digits is a marker and ends the text run.
        {"minus one is text", {"1", "-1", "0", "9"}, "{ \"abnormality1\" : \"-1\", \"text1\" : {} }"},
        {"digits end a run", {"1", "-A ", "12345", "e1", "9"}, "{ \"abnormality1\" : \"-A\", \"text1\" : {} }"},
    };
    for (const auto& c : cases) {
        ResetProcessState();
        for (const char* line : c.lines) ConclWriteLn(ONEECG, line);
        EXPECT_EQ(Abnormalities(), c.main) << c.name;
    }
}

TEST_F(Decision, ReRecordingAdviceFromTheResultCodes) {
    Zaklu z;
    z.Level = 8;
    z.Codes[1] = 41;
    z.Codes[2] = 61;
    z.Codes[3] = 26;
    z.Codes[4] = 56;
    const OJson o = BuildDecision(z);
    EXPECT_EQ(RenderAnswerText(o["regRec"]),
              "{ \"code\" : \"61;56\", \"text\" : \"Снимите правые грудные отведения\\r\\n"
              "Снимите ЭКГ на вдохе и выдохе\" }");
    // Each of the five codes alone, and the two blanks around "или".
    const std::pair<uint8_t, const char*> single[] = {
        {56, "Снимите ЭКГ на вдохе и выдохе"},      {59, "Снимите ЭКГ по Нэбу  или  V7 - V9"},
        {60, "Снимите высокие грудные отведения"}, {61, "Снимите правые грудные отведения"},
        {64, "Перепутаны электроды на руках"},
    };
    for (const auto& [code, text] : single) {
        Zaklu one;
        one.Codes[10] = code;
        const OJson r = BuildDecision(one)["regRec"];
        EXPECT_EQ(r["code"], std::to_string(code));
        EXPECT_EQ(r["text"], text);
    }
}

TEST_F(Decision, ReferralAndUrgencyByLevel) {
    const char* const texts[] = {"", "", "", "", "Показать врачу", "Показать врачу", "Показать врачу",
                                 "Срочно показать врачу", ""};
    for (uint8_t level = 0; level <= 8; ++level) {
        Zaklu z;
        z.Level = level;
        const OJson o = BuildDecision(z);
        EXPECT_EQ(o["deliveryRec"]["code"], std::to_string(level));
        EXPECT_EQ(o["deliveryRec"]["text"], texts[level]) << int(level);
        EXPECT_EQ(o["cito"], level == 7 ? "true" : "false") << int(level);
    }
}

TEST_F(Decision, ChannelIsLeftAsItWas) {
    Channel0({"1", "-A ", "0", "9"});
    const auto before = TConclLogger::GetInstance().Lines(ONEECG);
    BuildDecision(Zaklu{});
    EXPECT_EQ(TConclLogger::GetInstance().Lines(ONEECG), before);
}
