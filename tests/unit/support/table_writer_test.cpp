// The table writer's offsets against byte dumps typed by hand from the file
// format: a wrong offset must not be able to hide in the writer and the
// loader at once.
#include "support/table_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ecg::test;
using nlohmann::json;

namespace {

std::string Hex(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = from; i < from + n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// Every byte outside [from, from + n) is 0.
void ExpectZeroOutside(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t n) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i < from || i >= from + n) {
            ASSERT_EQ(bytes[i], 0) << "byte " << i;
        }
    }
}

TEST(TableWriter, WholeInterLeadRecordMatchesItsDump) {
    const auto bytes = EncodeRecord("Usl4", json::parse(R"({"Number": 1, "Group": 2, "Params": [5, 5],
        "Operation": 1, "Relation": 3, "Threshold": 0.5, "Tolerance": -2.0, "Leads": [7, 12]})"));
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(Hex(bytes, 0, 44),
              "01000000" "02000000" "00000000" "05000000" "05000000" "01000000" "03000000"
              "0000003f" "000000c0" "07000000" "0c000000");
}

// One field at a time: where its bytes land and what they hold.
struct FieldCase {
    const char* record;
    const char* fields;
    std::size_t size;
    std::size_t offset;
    const char* hex;
};

TEST(TableWriter, FieldsLandAtTheirOffsets) {
    const FieldCase cases[] = {
        {"Usl5", R"({"Number": 0, "ExplanationLine": 16909060})", 265, 261, "04030201"},
        {"Usl5", R"({"Number": 0, "Comment": "ab"})", 265, 180, "026162"},
        {"Usl5", R"({"Number": 0, "TestLeads": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9]})", 265, 176, "09000000"},
        {"Usl6", R"({"Number": 0, "Wall": 3})", 225, 93, "03000000"},
        {"Usl6", R"({"Number": 0, "TermRows": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65535]})", 225, 221,
         "ffff0000"},
        {"Usl7", R"({"Number": 0, "TwoDigitCode": 30})", 1235, 1227, "1e000000"},
        {"Usl7", R"({"Number": 0, "Severity": 8, "StatementKind": 2, "WriteOption": 1})", 1235, 229, "080201"},
        {"Usl7", R"({"Number": 0, "Text": "Ж"})", 1235, 4, "01c6"},
        {"Usl7", R"({"Number": 0, "Code": "1.2"})", 1235, 85, "03312e32"},
        // Exception [8][10] is the last of 80: 475 + 4 x 79.
        {"Usl7", R"({"Number": 0, "ExceptionKinds": [[], [], [], [], [], [], [], [0,0,0,0,0,0,0,0,0,6]]})", 1235, 791,
         "06000000"},
        {"Usl7", R"({"Number": 0, "ExceptionFlags": [[], [0, 1]]})", 1235, 1126, "01"},
        {"Usl8", R"({"Number": 0, "Texts": ["", "x"]})", 248, 53, "0178"},
        {"Usl8", R"({"Number": 0, "PrereqStates": [[], [0, 0, 1]]})", 248, 244, "01000000"},
        {"Usl10", R"({"Number": 0, "UseCurrent": 1, "UseStatus": 2, "CombineMode": 3})", 82, 48, "010203000000"},
        // RowClass [r][a][k] at 832 + 4 x (((r - 1) x 2 + (a - 1)) x 3 + k): [2][2][1] at 872.
        {"Usl92", R"({"RowClass": [[], [[], [0, 7]]]})", 4576, 872, "07000000"},
        // SubKind [r][a][k] at 2080 + 4 x (((r - 1) x 2 + (a - 1)) x 2 + (k - 1)): [2][1][2] at 2100.
        {"Usl92", R"({"SubKind": [[], [[0, 9]]]})", 4576, 2100, "09000000"},
        {"Usl92", R"({"GateRow": [0, 0, 5]})", 4576, 632, "05000000"},
        {"Uslp", R"({"TableRows": [[], [0, 0, 0, 0, 0, 0, 0, 4]]})", 5251, 3043, "04000000"},
        {"Sled", R"({"V2": [1]})", 2532, 230, "01"},
        {"Sled", R"({"V7": [0, 5]})", 2532, 2111, "05"},
        {"Sled", R"({"PhraseFlags": [[], [0, 1]]})", 2532, 2240, "01"},
        {"Usl2", R"({"Number": 0, "Threshold": 1.5})", 132, 20, "0000c03f"},
        {"Usl9", R"({"Number": 0, "PreviousParam": 46})", 140, 16, "2e000000"},
        {"Usl91", R"({"Number": 0, "GateRows": [0, 2]})", 198, 194, "02000000"},
        {"Usl0", R"({"Entries": [-7, 12]})", 6000, 0, "f9ffffff0c000000"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " " + c.fields);
        const auto bytes = EncodeRecord(c.record, json::parse(c.fields));
        ASSERT_EQ(bytes.size(), c.size);
        const std::size_t n = std::string(c.hex).size() / 2;
        EXPECT_EQ(Hex(bytes, c.offset, n), c.hex);
        ExpectZeroOutside(bytes, c.offset, n);
    }
}

TEST(TableWriter, LastElementsOfLongArrays) {
    // StatementOrder [127] of Uslp ends at 508; V10 [75] of Sled is its last byte.
    json order = json::array();
    for (int i = 1; i < 127; ++i) order.push_back(0);
    order.push_back(127);
    auto bytes = EncodeRecord("Uslp", json{{"StatementOrder", order}});
    EXPECT_EQ(Hex(bytes, 504, 4), "7f000000");
    ExpectZeroOutside(bytes, 504, 4);

    json v10 = json::array();
    for (int i = 1; i < 75; ++i) v10.push_back(0);
    v10.push_back(3);
    bytes = EncodeRecord("Sled", json{{"V10", v10}});
    EXPECT_EQ(bytes[2531], 3);
    ExpectZeroOutside(bytes, 2531, 1);
}

TEST(TableWriter, RefusesWhatDoesNotFitTheFormat) {
    EXPECT_THROW(EncodeRecord("Usl1", json::parse(R"({"Propery": 5})")), std::invalid_argument);
    EXPECT_THROW(EncodeRecord("Usl1", json::parse(R"({"Values": [1, 2, 3, 4, 5]})")), std::invalid_argument);
    EXPECT_THROW(EncodeRecord("Usl7", json::parse(R"({"Severity": 256})")), std::invalid_argument);
    EXPECT_THROW(EncodeRecord("Usl7", json::parse(R"({"Code": "12345678901"})")), std::invalid_argument);
    EXPECT_THROW(EncodeRecord("Usl99", json::object()), std::invalid_argument);
}

}  // namespace
