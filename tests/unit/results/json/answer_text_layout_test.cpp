// The answer's text layout: objects as "{ " .. " }" with " : " and ", ",
// strings with the JSON escapes but "/" and Cyrillic raw, numbers only where
// the tree holds numbers.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "results/json/json_answer.h"

using namespace ecg;
using OJson = nlohmann::ordered_json;

// Checks the two functions that turn answer values into text: RenderAnswerText lays out a whole
// JSON tree, and AnswerNumberText formats one number to a given count of decimals. The trees are
// ordered_json, which keeps insertion order, so the expected strings list members in the order
// they were assigned. Empty objects and arrays come out as {} and [] with no blank inside.
TEST(AnswerTextLayout, ObjectsArraysAndNumbersInTheAnswersSpacing) {
    OJson rec = OJson::object();
    rec["code"] = "1";
    rec["text"] = "Вариант нормы ";
    OJson doc = OJson::object();
    doc["commonRec"] = rec;
    doc["abnormalities"] = OJson::object();
    doc["recomendationComment"] = {{"font", 3}, {"text", ""}};
    doc["list"] = OJson::array({"1", "2"});
    doc["none"] = OJson::array();
    EXPECT_EQ(RenderAnswerText(doc),
              "{ \"commonRec\" : { \"code\" : \"1\", \"text\" : \"Вариант нормы \" }, \"abnormalities\" : {}, "
              "\"recomendationComment\" : { \"font\" : 3, \"text\" : \"\" }, \"list\" : [ \"1\", \"2\" ], "
              "\"none\" : [] }");
    EXPECT_EQ(RenderAnswerText(OJson::object()), "{}");
}

// Invalid UTF-8 is replaced rather than refused: the lone byte after "a" gives EF BF BD, and the
// "b" behind it survives.
TEST(AnswerTextLayout, StringEscapes) {
    struct Case {
        const char* name;
        std::string in, want;
    } cases[] = {
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"two-character escapes", "\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
        {"other control characters", std::string("\x01\x1f", 2) + std::string(1, '\0'), "\"\\u0001\\u001f\\u0000\""},
        {"slash and Cyrillic raw", "уд/мин 1-2 дней", "\"уд/мин 1-2 дней\""},
        {"degree sign and DEL raw", "°\x7f", "\"°\x7f\""},
        {"a stray byte becomes U+FFFD", "a\xff" "b", "\"a\xEF\xBF\xBD" "b\""},
        {"a cut-off character becomes U+FFFD", "я\xd1", "\"я\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RenderAnswerText(OJson(c.in)), c.want) << c.name;
        OJson o = OJson::object();
        o[c.in] = "";  // member names are written the same way
        EXPECT_EQ(RenderAnswerText(o), "{ " + c.want + " : \"\" }") << c.name;
    }
}

// The sign follows the rounded value: -0.001 at two decimals becomes 0.00, while -0.6 at none
// stays negative as -1. 25.25 is exact in binary, so at one decimal it is a true tie and goes to
// the even digit, 25.2.
TEST(AnswerNumberText, FixedDecimalsWithoutANegativeZero) {
    struct Case {
        long double value;
        int decimals;
        const char* want;
    } cases[] = {
        {75, 0, "75"},      {0.108L, 2, "0.11"}, {-0.2f, 2, "-0.20"}, {25.25f, 1, "25.2"},
        {0.125, 3, "0.125"}, {0, 2, "0.00"},     {-0.001, 2, "0.00"}, {-0.4, 0, "0"},
        {-0.6, 0, "-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(AnswerNumberText(c.value, c.decimals), c.want) << static_cast<double>(c.value);
}
