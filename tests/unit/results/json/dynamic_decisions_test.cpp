// The dynamic decisions: the comparison block of channel 0 read as
// abnormalities, the earlier ECG's header, and the series recommendations of
// channel 2 as style/text pairs around the recommendation line.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/conclusion_store.h"
#include "base/datetime.h"
#include "base/log.h"
#include "base/process_context.h"
#include "results/json/json_answer.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using OJson = nlohmann::ordered_json;

namespace {

// Drives two builders with marker and text lines written to the conclusion store and compares the
// JSON they return. BuildDynamicDecision is fed through ONEECG and takes the earlier ECG's number
// and date from a TPacientInfo; BuildSeriesDynamicDecision is fed through TAKTECG. The builders
// get no line list as an argument, so the store is the state shared between a test and the code
// under it: lines must be written before the call, and tests that try several independent lists
// clear the channel between them.
class DynamicDecisions : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        // A new log for every test, so Logged() cannot match a line left by an earlier one.
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        previous.SetEcgId(3);
        // The time of day does not reach the header, which shows this moment as 15-11-23.
        previous.SetEcgDateTime(EncodeDate(2023, 11, 15) + EncodeTime(10, 30, 0, 0));
    }
    static void Write(int channel, std::initializer_list<const char*> lines) {
        for (const char* line : lines) ConclWriteLn(channel, line);
    }
    std::string Abnormalities() const {
        return RenderAnswerText(BuildDynamicDecision(&previous, 0, 0)["abnormalities"]);
    }
    // Matches the end of a log line, so whatever the log puts in front of the text does not
    // matter. The size check must come first: the subtraction is unsigned and would wrap for a
    // line shorter than the text.
    static bool Logged(const std::string& text) {
        for (const std::string& line : BaseProcess().MainLog->lines())
            if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
                return true;
        return false;
    }

    // As a member it is constructed before SetUp() creates the log and destroyed after TearDown()
    // has run.
    ScopedWorkDir dir;
    TPacientInfo previous;
};

// The lines the comparison writes after the current ECG's statements.
const std::initializer_list<const char*> kComparisonBlock = {
    "8", "3", "            По сравнению с ЭКГ  3   от 15-11-23", "0", " ЧСС +12 уд/мин QRS +0.02 с", "1",
    "-Отмеч. появление Блокады ", "-Не регистрируется Тахикардии ", "7"};

}  // namespace

// The "8" opens the reading and the "7" ends it. The heading follows a "3", so it yields nothing.
// The "0" comes before any change line, so its text needs a carrier and gets an abnormality named
// by a single blank. The two lines after the "1" then become numbers 2 and 3, with the blanks at
// their ends trimmed.
TEST_F(DynamicDecisions, ComparisonBlockGivesOneAbnormalityPerChangeLine) {
    // The earlier ECG's "1", the current ECG's statement, the comparison,
    // then the closing lines, which are not read.
    Write(ONEECG, {"1", "1", "-Синусовый ритм ", "0"});
    Write(ONEECG, kComparisonBlock);
    Write(ONEECG, {"3", "9", "1", "Снимите ЭКГ на вдохе и выдохе", "0"});
    const OJson o = BuildDynamicDecision(&previous, 4, 0);
    EXPECT_EQ(RenderAnswerText(o),
              "{ \"ecgheader\" : { \"num\" : \"3\", \"date\" : \"15-11-23\" }, "
              "\"abnormalities\" : { \"abnormality1\" : \" \", "
              "\"text1\" : { \"subtext0\" : \"ЧСС +12 уд/мин QRS +0.02 с\" }, "
              "\"abnormality2\" : \"-Отмеч. появление Блокады\", \"text2\" : {}, "
              "\"abnormality3\" : \"-Не регистрируется Тахикардии\", \"text3\" : {} }, "
              "\"cito\" : \"false\", \"dynamicCode\" : \"4\" }");
    // Only the change line written out before its run ended is logged.
    EXPECT_TRUE(Logged("ab_n:2 {}"));
    EXPECT_FALSE(Logged("ab_n:1 {}"));
    EXPECT_FALSE(Logged("ab_n:3 {}"));
    // Both modes give the same object.
    EXPECT_EQ(BuildDynamicDecision(&previous, 4, 1), o);
}

// None of these lists holds an "8", so statements, a lone "7" and a refusal all give an empty
// object.
TEST_F(DynamicDecisions, WithoutComparisonDetailsNothingIsRead) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
    } cases[] = {
        {"no comparison", {"1", "1", "-A ", "0", "3", "9"}},
        {"paced shortcut writing only its end", {"1", "7", "3", "9"}},
        {"refused earlier ECG, channel cleared", {"1", "2", "Отказ"}},
        {"empty channel", {}},
    };
    for (const auto& c : cases) {
        // Writing appends, so without this the lines of the previous case would be read again.
        ConclClear(ONEECG);
        Write(ONEECG, c.lines);
        EXPECT_EQ(Abnormalities(), "{}") << c.name;
    }
}

// Lines of one "1" run stay separate here, each with its own number, whereas BuildDecision glues
// such lines into one text.
TEST_F(DynamicDecisions, StatusAndEndMarkersInsideTheBlock) {
    // The paced shortcut's rate lines: a "1"-led run, " Cito" after a "2"
    // skipped as a lone text line; and nothing after a "9".
    Write(ONEECG, {"8", "1", "- отмечается появление Тахикардии. Исключить ошибку кардиостимуляции", "   ЧСС +15", "2",
                   " Cito", "7", "3", "9", "1", "-после конца ", "0"});
    EXPECT_EQ(Abnormalities(),
              "{ \"abnormality1\" : \"- отмечается появление Тахикардии. Исключить ошибку кардиостимуляции\", "
              "\"text1\" : {}, \"abnormality2\" : \"ЧСС +15\", \"text2\" : {} }");
}

// The explanations go to the last line of the run: "-Дин Y" gets e1 and e2, while "-Увеличилась X"
// keeps an empty text1. A later "1" carries the numbering on at 3.
TEST_F(DynamicDecisions, LastChangeLineTakesTheExplanationsAfterZero) {
    // A dynamics statement block: "1", its text, "0", its explanations.
    Write(ONEECG, {"8", "1", "-Увеличилась X ", "-Дин Y ", "0", "e1", "e2", "1", "без динамики", "7"});
    EXPECT_EQ(Abnormalities(),
              "{ \"abnormality1\" : \"-Увеличилась X\", \"text1\" : {}, "
              "\"abnormality2\" : \"-Дин Y\", \"text2\" : { \"subtext0\" : \"e1\", \"subtext1\" : \"e2\" }, "
              "\"abnormality3\" : \"без динамики\", \"text3\" : {} }");
}

// The last entry of a run must not get lost when no marker follows it: I2 still becomes a subtext
// and C2 still becomes an abnormality.
TEST_F(DynamicDecisions, RunsEndAtTheEndOfTheList) {
    Write(ONEECG, {"8", "0", "I1", "I2"});
    EXPECT_EQ(Abnormalities(), "{ \"abnormality1\" : \" \", \"text1\" : { \"subtext0\" : \"I1\", \"subtext1\" : \"I2\" } }");
    ConclClear(ONEECG);
    Write(ONEECG, {"8", "1", "C1", "C2"});
    EXPECT_EQ(Abnormalities(),
              "{ \"abnormality1\" : \"C1\", \"text1\" : {}, \"abnormality2\" : \"C2\", \"text2\" : {} }");
}

// Day and month have no leading zero but the year keeps two digits, so 9 January 2005 reads
// 9-1-05. Code 7 sets "cito" and its neighbour 6 does not, in both builders.
TEST_F(DynamicDecisions, HeaderDateAndUrgency) {
    struct Case {
        int year, month, day;
        int32_t id;
        uint8_t code;
        const char* header;
        const char* cito;
    } cases[] = {
        {2023, 11, 15, 3, 0, "{ \"num\" : \"3\", \"date\" : \"15-11-23\" }", "false"},
        {2024, 3, 5, 12, 7, "{ \"num\" : \"12\", \"date\" : \"5-3-24\" }", "true"},
        {2005, 1, 9, 1, 6, "{ \"num\" : \"1\", \"date\" : \"9-1-05\" }", "false"},
    };
    for (const auto& c : cases) {
        TPacientInfo p;
        p.SetEcgId(c.id);
        p.SetEcgDateTime(EncodeDate(c.year, c.month, c.day));
        const OJson o = BuildDynamicDecision(&p, c.code, 0);
        EXPECT_EQ(RenderAnswerText(o["ecgheader"]), c.header);
        EXPECT_EQ(o["cito"], c.cito);
        EXPECT_EQ(o["dynamicCode"], std::to_string(c.code));
        const OJson s = BuildSeriesDynamicDecision(c.code);
        EXPECT_EQ(s["cito"], c.cito);
        EXPECT_EQ(s["dynamicCode"], std::to_string(c.code));
    }
}

// A marker stays in force until the next one, so A and B both get font 3. The "9" switches to the
// comment, which takes 12 as its font and R as its text. C has no marker of its own after that and
// is dropped. Fonts are numbers in the strings objects but a string in the comment.
TEST_F(DynamicDecisions, SeriesRecommendationsAroundTheUrgencyMarker) {
    Write(TAKTECG, {"3", "A", "B", "9", "12", "R", "C"});
    EXPECT_EQ(RenderAnswerText(BuildSeriesDynamicDecision(0)),
              "{ \"cito\" : \"false\", \"dynamicCode\" : \"0\", "
              "\"recomendationComment\" : { \"font\" : \"12\", \"text\" : \"R\" }, "
              "\"strings1\" : { \"font1\" : 3, \"text1\" : \"A\", \"font2\" : 3, \"text2\" : \"B\" }, "
              "\"strings2\" : {} }");
}

// The comment's font falls back to "3" when no number follows the "9" or there is no "9" at all;
// in the latter case all pairs land in strings1. Numbering starts again at 1 in strings2, and a
// closing marker with no text behind it, like the last "3" after H2, adds no pair.
TEST_F(DynamicDecisions, SeriesCommentForms) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
        const char* comment;
        const char* strings1;
        const char* strings2;
    } cases[] = {
        {"grade 0..2: text right after the 9", {"9", "R"}, "{ \"font\" : \"3\", \"text\" : \"R\" }", "{}", "{}"},
        {"no 9 in the channel", {"3", "A", "1", "B"}, "{ \"font\" : \"3\", \"text\" : \"\" }",
         "{ \"font1\" : 3, \"text1\" : \"A\", \"font2\" : 1, \"text2\" : \"B\" }", "{}"},
        {"empty channel", {}, "{ \"font\" : \"3\", \"text\" : \"\" }", "{}", "{}"},
        {"grade marker last", {"3", "A", "9", "15"}, "{ \"font\" : \"15\", \"text\" : \"\" }",
         "{ \"font1\" : 3, \"text1\" : \"A\" }", "{}"},
        {"marked block after the comment, numbered from 1",
         {"3", "A", "9", "14", "Если есть боли,R", "1", "H1", "0", "H2", "3"},
         "{ \"font\" : \"14\", \"text\" : \"Если есть боли,R\" }", "{ \"font1\" : 3, \"text1\" : \"A\" }",
         "{ \"font1\" : 1, \"text1\" : \"H1\", \"font2\" : 0, \"text2\" : \"H2\" }"},
        {"text without a marker in front is skipped", {"A", "3", "B", "9", "11", "R", "X"},
         "{ \"font\" : \"11\", \"text\" : \"R\" }", "{ \"font1\" : 3, \"text1\" : \"B\" }", "{}"},
    };
    for (const auto& c : cases) {
        ConclClear(TAKTECG);
        Write(TAKTECG, c.lines);
        const OJson o = BuildSeriesDynamicDecision(0);
        EXPECT_EQ(RenderAnswerText(o["recomendationComment"]), c.comment) << c.name;
        EXPECT_EQ(RenderAnswerText(o["strings1"]), c.strings1) << c.name;
        EXPECT_EQ(RenderAnswerText(o["strings2"]), c.strings2) << c.name;
    }
}
