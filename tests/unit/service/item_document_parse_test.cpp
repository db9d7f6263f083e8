// An item document read with its recording taken as it stands gives the same
// document, or the same error, as the JSON reader over the whole text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "service/json_fields.h"

using namespace ecg;

namespace {

// The document, or "error: " and the message.
std::string Outcome(const std::string& text, bool whole) {
    try {
        return (whole ? ParseJsonText(text) : ParseItemText(text)).dump();
    } catch (const JsonMemberError& e) {
        return std::string("error: ") + e.what();
    }
}

const std::string kItem =
    R"({"InputDateTime":"07.06.2024 10:15:00","Description":"d \"q\"","Nested":{"a":[1,{"b":"}"}],"Data":"x"},)"
    R"("Data":"MDEyMzQ1Njc4OWFiY2RlZg==","debug":false,"Id":3})";

}  // namespace

TEST(ItemDocumentParse, SameDocumentOrSameErrorAsTheWholeReading) {
    const std::vector<std::string> texts = {
        kItem,
        R"({"Data":"QUJD"})",
        R"(  { "Data" : "QUJD" , "Id" : 1 }  )",
        R"({"Data":""})",
        R"({"Data":"QU\/JD"})",                 // an escape in the recording
        R"({"Data":"QUJD\n"})",                 // an escaped line break
        "{\"Data\":\"QUJD\nQUJD\"}",            // a raw line break: not JSON
        R"({"Data":5})",
        R"({"Data":null,"Id":2})",
        R"({"Data":"QUJD","Data":"REVG"})",     // twice
        R"({"D\u0061ta":"QUJD"})",              // an escaped key
        R"({"D\u0061ta":"QUJD","Data":"REVG"})",
        R"({"data":"QUJD"})",
        R"({"Data":"QUJD"} trailing)",
        R"({"Data":"QUJD",})",
        R"({"Data":"QUJD" "Id":1})",
        R"({"Id":1,"Data":"QUJD")",
        R"({"Id":[1,2,{"Data":"x"}],"Data":"QUJD"})",
        R"({"Id":tru,"Data":"QUJD"})",
        R"(["Data","QUJD"])",
        R"({})",
        "",
        "{\"Data\":\"QU\xff\"}",
    };
    for (const std::string& t : texts) EXPECT_EQ(Outcome(t, false), Outcome(t, true)) << t;
}

// Every byte of an item document changed to a set of telling characters.
TEST(ItemDocumentParse, OneByteMutationsReadAlike) {
    const char values[] = {'"', '\\', '{', '}', '[', ']', ',', ':', ' ', 'A', '=', '\n', '\0', '\x80'};
    int differing = 0;
    for (std::size_t pos = 0; pos < kItem.size(); ++pos)
        for (char v : values) {
            std::string t = kItem;
            if (t[pos] == v) continue;
            t[pos] = v;
            if (Outcome(t, false) != Outcome(t, true)) {
                ++differing;
                ADD_FAILURE() << "byte " << pos << " set to " << int{v} << ": " << t;
            }
        }
    EXPECT_EQ(differing, 0);
}
