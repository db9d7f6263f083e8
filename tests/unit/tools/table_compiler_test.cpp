// The decision-table compiler and decompiler: the default source compiles
// without a warning, decompiling its files gives the normalised source back,
// builds repeat byte for byte, the fixed offsets hold, and every check
// rejects its bad case.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tables/table_compiler.h"
#include "tables/table_format.h"

using namespace ecg;
using nlohmann::json;

namespace {

const std::filesystem::path kSource = std::filesystem::path(CARDIO_SOURCE_DIR) / "tables" / "src";

std::vector<uint8_t> Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int32_t Int32At(const std::vector<uint8_t>& b, std::size_t at) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<uint32_t>(b.at(at + k)) << (8 * k);
    return static_cast<int32_t>(u);
}

table_compiler::CompiledSet CompileDefault() {
    return table_compiler::Compile(table_compiler::ReadSourceFolder(kSource));
}

TEST(TableCompiler, DefaultSourceCompilesWithoutWarnings) {
    const auto set = CompileDefault();
    EXPECT_TRUE(set.warnings.empty()) << set.warnings.front();
    for (const std::string& file : table_format::FolderFiles()) EXPECT_TRUE(set.description.contains(file)) << file;
}

TEST(TableCompiler, DecompilingGivesTheNormalisedSourceBack) {
    const auto set = CompileDefault();
    test::ScopedWorkDir dir;
    table_format::WriteTableFiles(dir.path() / "us", set.description);
    const json decompiled = table_format::ReadTableFolder(dir.path() / "us");
    EXPECT_EQ(decompiled, table_format::NormaliseDescription(set.description));

    // And the decompiled form writes the same bytes again.
    table_format::WriteTableFiles(dir.path() / "again", decompiled);
    for (const std::string& file : table_format::FolderFiles())
        EXPECT_EQ(Bytes(dir.path() / "us" / file), Bytes(dir.path() / "again" / file)) << file;
}

TEST(TableCompiler, BuildsRepeatByteForByte) {
    test::ScopedWorkDir dir;
    table_format::WriteTableFiles(dir.path() / "a", CompileDefault().description);
    table_format::WriteTableFiles(dir.path() / "b", CompileDefault().description);
    for (const std::string& file : table_format::FolderFiles()) {
        const auto a = Bytes(dir.path() / "a" / file);
        EXPECT_EQ(a, Bytes(dir.path() / "b" / file)) << file;
        // The build's own compiled folder is the same set.
        EXPECT_EQ(a, Bytes(std::filesystem::path(CARDIO_DEFAULT_TABLES) / file)) << file;
    }
}

// Offsets that the engine reads, in the compiled bytes: statement 24 (RBBB)
// has class 3 at byte 229 and two-digit code 22 at byte 1227; the first
// explanation line of a rule sits at byte 261 of its record.
TEST(TableCompiler, FixedOffsetsInTheCompiledFiles) {
    const auto us = std::filesystem::path(CARDIO_DEFAULT_TABLES);
    const auto us7 = Bytes(us / "us7.dta");
    ASSERT_EQ(us7.size(), 127u * 1235u);
    const std::size_t s24 = 23u * 1235u;
    EXPECT_EQ(Int32At(us7, s24), 24);
    EXPECT_EQ(us7[s24 + 229], 3);
    EXPECT_EQ(Int32At(us7, s24 + 1227), 22);
    EXPECT_EQ(us7[s24 + 4], 31) << "length byte of a 31-letter Windows-1251 text";

    const auto set = CompileDefault();
    const int rbbb = set.map["ids"]["rbbb"]["n"];
    const auto us5 = Bytes(us / "us5.dta");
    EXPECT_EQ(Int32At(us5, (rbbb - 1) * 265u + 261), 4);
    EXPECT_EQ(Bytes(us / "us0.dta").size(), 6000u);
    EXPECT_EQ(Bytes(us / "usd.tmp").size(), 2532u) << "written at full size, zero-filled";
}

// A small source whose statement 41 is explained through a rule.
json SmallSource() {
    return json::parse(R"({
      "Usl1": [ { "n": 169, "sentinel": true, "Property": "ecg.hr_category", "Values": ["high"] },
                { "id": "p_pos_II", "Property": "lead.P_type", "Values": ["positive"], "in": { "first": ["II"] } } ],
      "Usl2": [ { "id": "pq_ok", "Param": "PQ", "Relation": ">=", "Threshold": "0.10 s" } ],
      "Usl5": [ { "id": "sinus", "Terms": ["@p_pos_II", "@pq_ok"] } ],
      "Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Code": "СР", "Severity": 1, "WriteOption": "explain",
                  "Branches": [ { "term": "@sinus" } ] } ],
      "us0": [ { "kind": 5, "rows": ["@sinus"] }, { "kind": 7, "rows": [41] } ],
      "StatementOrder": [41],
      "ust": ["Пояснение"]
    })");
}

TEST(TableCompiler, SmallSourceCompilesCleanly) {
    const auto set = table_compiler::Compile(SmallSource());
    EXPECT_TRUE(set.warnings.empty());
    EXPECT_EQ(set.description["us7.dta"].size(), 41u) << "rows 1..40 padded";
    EXPECT_EQ(set.map["padding"]["us7.dta"].size(), 40u);
}

// A rule term marked "?" (a finding that shows nothing reads as not
// holding) is lowered to its own mark, the plain and negated terms to 0 and 1.
TEST(TableCompiler, TermReadFalseWhereItShowsNothing) {
    json source = SmallSource();
    source["Usl5"][0]["Terms"] = {"?@p_pos_II", "!@pq_ok", "@pq_ok"};
    const auto set = table_compiler::Compile(source);
    const int sinus = set.map["ids"]["sinus"]["n"];
    const json& row = set.description["us5.dta"][sinus - 1];
    EXPECT_EQ(row["TermNegated"], json::parse("[2, 1, 0]")) << row.dump();
}

// The lead quantifiers of a row lowered to its lead mode, minimum and lead
// list: a share of seven of the twelve leads, and more than half of those
// the recording holds.
TEST(TableCompiler, LeadQuantifiersLowered) {
    json source = SmallSource();
    source["Usl2"] = json::parse(R"([
        { "id": "pq_ok", "Param": "PQ", "Relation": ">=", "Threshold": "0.10 s" },
        { "id": "noisy_seven", "Param": "noise", "Relation": ">=", "Threshold": "0.6 mm", "in": { "min": 7, "of": ["@all"] } },
        { "id": "noisy_most", "Param": "noise", "Relation": ">=", "Threshold": "0.6 mm", "in": { "most_of": ["@all"] } },
        { "id": "noisy_most_limb", "Param": "noise", "Relation": ">=", "Threshold": "0.6 mm",
          "in": { "most_of": ["@limb"], "min": 2 }, "shown": ["II"] } ])");
    const auto set = table_compiler::Compile(source);
    EXPECT_TRUE(set.warnings.empty()) << set.warnings.front();
    auto row = [&](const char* id) { return set.description["us2.dta"][set.map["ids"][id]["n"].get<int>() - 1]; };
    const json twelve = json::parse("[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]");
    EXPECT_EQ(row("noisy_seven")["LeadMode"], 6);
    EXPECT_EQ(row("noisy_seven")["MinLeads"], 7);
    EXPECT_EQ(row("noisy_most")["LeadMode"], 11);
    EXPECT_EQ(row("noisy_most").value("MinLeads", 0), 0);
    EXPECT_EQ(row("noisy_most")["TestLeads"], twelve);
    EXPECT_EQ(row("noisy_most")["ShownLeads"], twelve);
    EXPECT_EQ(row("noisy_most_limb")["LeadMode"], 11);
    EXPECT_EQ(row("noisy_most_limb")["MinLeads"], 2);
    EXPECT_EQ(row("noisy_most_limb")["TestLeads"], json::parse("[1, 2, 3, 4, 5, 6]"));
    EXPECT_EQ(row("noisy_most_limb")["ShownLeads"], json::parse("[2]"));
}

struct BadCase {
    const char* name;
    const char* patch;  // JSON merge patch of the small source
    const char* error;  // part of the expected error
};

class TableCompilerCheck : public ::testing::TestWithParam<BadCase> {};

TEST_P(TableCompilerCheck, RejectsItsBadCase) {
    json source = SmallSource();
    source.merge_patch(json::parse(GetParam().patch));
    try {
        table_compiler::Compile(source);
        FAIL() << "compiled";
    } catch (const table_compiler::CompileError& e) {
        ASSERT_FALSE(e.errors().empty());
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableCompilerCheck,
    ::testing::Values(
        BadCase{"BareNumberOnDuration",
                R"({"Usl2": [ { "id": "pq_ok", "Param": "PQ", "Relation": ">=", "Threshold": 0.10 } ]})",
                "bare number 0.1 on an duration column"},
        BadCase{"BareNumberOnAmplitude",
                R"({"Usl2": [ { "id": "pq_ok", "Param": "ST", "Relation": ">=", "Threshold": 1, "in": { "first": ["V2"] } } ]})",
                "bare number 1 on an amplitude column"},
        BadCase{"WrongUnit",
                R"({"Usl2": [ { "id": "pq_ok", "Param": "PQ", "Relation": ">=", "Threshold": "1 mm" } ]})",
                "unit \"mm\" does not fit the column"},
        BadCase{"TextOutsideWindows1251",
                R"({"Usl7": [ { "n": 41, "Text": "QTc ≥ 450 мс", "Severity": 1, "Branches": [ { "term": "@sinus" } ] } ]})",
                "has no Windows-1251 form"},
        BadCase{"ControlCharacterInText",
                R"({"Usl7": [ { "n": 41, "Text": "Синусовый\nритм", "Severity": 1, "Branches": [ { "term": "@sinus" } ] } ]})",
                "control character"},
        BadCase{"ExplanationLineOutsideWindows1251", R"({"ust": ["→ V1"]})", "has no Windows-1251 form"},
        BadCase{"UnresolvedId", R"({"Usl5": [ { "id": "sinus", "Terms": ["@p_pos_II", "@pq_missing"] } ]})",
                "unresolved row @pq_missing"},
        BadCase{"UnresolvedNumber", R"({"Usl5": [ { "id": "sinus", "Terms": ["@p_pos_II", "c2:99"] } ]})",
                "unresolved row c2:99"},
        BadCase{"UnresolvedStatementInOrder", R"({"StatementOrder": [41, 28]})", "unresolved statement 28"},
        BadCase{"SentinelUnderExplainedBranch",
                R"({"Usl5": [ { "id": "sinus", "Terms": ["@p_pos_II", "c1:169"] } ]})",
                "sentinel row Usl1 us1.dta row 169 under an explained branch"},
        BadCase{"MostOfMoreThanListed",
                R"({"Usl2": [ { "id": "pq_ok", "Param": "PQ", "Relation": ">=", "Threshold": "0.10 s", "in": { "most_of": ["I", "II"], "min": 3 } } ]})",
                "minimum lead count 3 outside 0..2"},
        BadCase{"MostOfNoLead",
                R"({"Usl2": [ { "id": "pq_ok", "Param": "PQ", "Relation": ">=", "Threshold": "0.10 s", "in": { "most_of": [] } } ]})",
                "a quantifier over no lead"},
        BadCase{"WholeEcgColumnPerLead",
                R"({"Usl2": [ { "id": "pq_ok", "Param": "sokolow", "Relation": ">=", "Threshold": "35 mm", "in": { "first": ["V1"] } } ]})",
                "never written in the lead rows"},
        BadCase{"PerLeadPropertyOverTheWholeEcg",
                R"({"Usl1": [ { "n": 169, "sentinel": true, "Property": "ecg.hr_category", "Values": ["high"] },
                              { "id": "p_pos_II", "Property": "lead.P_type", "Values": ["positive"] } ]})",
                "reads lead I"},
        BadCase{"ListedEmptyRule", R"({"Usl5": [ { "id": "sinus", "Terms": [] } ]})", "has no term"},
        BadCase{"TooManyTerms",
                R"({"Usl5": [ { "id": "sinus", "Terms": ["@p_pos_II", "@pq_ok", "@pq_ok", "@pq_ok", "@pq_ok", "@pq_ok"] } ]})",
                "more than 5 terms"},
        BadCase{"RowBeyondCapacity", R"({"Usl8": [ { "n": 51, "Spacing": 1, "Texts": ["x"] } ]})", "outside 1..50"},
        // A difference read the other way round by the evaluator.
        BadCase{"DifferenceBelowThreshold",
                R"({"Usl3": [ { "id": "d", "Params": ["HRmax", "HRmin"], "Operation": "A-B", "Relation": "<", "Threshold": "5 /min" } ]})",
                "write \"B-A\""},
        // Related statements and the entries that hold them.
        BadCase{"TableIndexWithoutEntry",
                R"({"Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Severity": 1, "TableIndex": 3,
                                "Branches": [ { "term": "@sinus" } ] } ], "TableRows": { "1": [41] }})",
                "TableIndex 3 names an empty TableRows entry"},
        // A comparison condition read by the single-ECG conclusion.
        BadCase{"EarlierEcgInTheSingleBank",
                R"({"Usl9": [ { "id": "qrs_up", "Param": "QRS", "Operation": "A-B", "Relation": ">=", "Threshold": "0.02 s" } ],
                    "Usl5": [ { "id": "sinus", "Terms": ["@p_pos_II", "@qrs_up"] } ]})",
                "compares with the earlier ECG"},
        BadCase{"InterLeadGateOfAChangeLine",
                R"({"Usl4": [ { "id": "cornell", "Leads": ["aVL", "V3"], "Params": ["R", "S"], "Operation": "A+B",
                                "Relation": ">", "Threshold": "2.8 mV" } ],
                    "Usl91": [ { "n": 4, "Text": "перегрузка левого желудочка", "Statements": [41],
                                 "Gates": { "increase": "@cornell" } } ]})",
                "an inter-lead condition reads 0"},
        BadCase{"PhraseOfTheOtherBank",
                R"j({"Usl8": [ { "n": 3, "Spacing": 1, "PhraseBank": 1, "Texts": ["(x)"], "Prerequisites": [["c1:169"]] } ],
                    "Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Severity": 1, "Phrases": [3],
                                "Branches": [ { "term": "@sinus" } ] } ]})j",
                "belongs to the other bank"},
        BadCase{"InfarctionStagePhraseTurnedRound",
                R"j({"Usl5": [ { "id": "sinus", "Terms": ["@p_pos_II", "@pq_ok"] }, { "n": 644, "sentinel": true, "Terms": ["@pq_ok"] } ],
                    "us0": [ { "kind": 5, "rows": ["@sinus", 644] }, { "kind": 7, "rows": [41] } ],
                    "Usl8": [ { "n": 8, "Spacing": 1, "Texts": ["(острая стадия)", "(подострая стадия)"],
                                "Prerequisites": [["r5:644"], ["!r5:644"]] } ]})j",
                "phrase row 8 is the infarction stage"},
        BadCase{"FlutterFormPhraseWithoutTheRhythm",
                R"j({"Usl8": [ { "n": 31, "Spacing": 1, "Texts": ["(правильная форма)"], "Prerequisites": [["c1:169"]] } ]})j",
                "phrase row 31 is the flutter form"},
        BadCase{"TermMarkedAndNegated",
                R"({"Usl5": [ { "id": "sinus", "Terms": ["?!@p_pos_II", "@pq_ok"] } ]})",
                "cannot be negated here"},
        BadCase{"SentinelRuleNotListed",
                R"({"Usl5": [ { "id": "sinus", "Terms": ["@p_pos_II", "@pq_ok"] }, { "n": 722, "sentinel": true, "Terms": ["@pq_ok"] } ]})",
                "a sentinel rule that us0 does not list"},
        BadCase{"TooManyStatementsInAStatementCondition",
                R"({"Usl10": [ { "n": 23, "Statements": [41, 41, 41, 41, 41, 41], "Relation": "none_present" } ]})",
                "1 to 5 statements"},
        // With statement tests, every statement with a branch needs a vector on either side.
        BadCase{"StatementWithoutANegativeVector",
                R"({"Tests": [ { "statement": 41, "expect": "present", "leads": { "II": { "PQ": "0.16 s" } } } ]})",
                "no negative test vector"},
        // One alphabet per word: a Latin letter inside a Russian word, wherever the text is written.
        BadCase{"LatinLettersInARussianStatementText",
                R"({"Usl7": [ { "n": 41, "Text": "AV-блокада I степени", "Severity": 1, "Branches": [ { "term": "@sinus" } ] } ]})",
                "the word \"AV-блокада\" mixes Latin and Cyrillic letters"},
        BadCase{"LatinLetterInARussianCode",
                R"({"Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Code": "CР", "Severity": 1, "Branches": [ { "term": "@sinus" } ] } ]})",
                "the word \"CР\" mixes"},
        BadCase{"CyrillicLetterInALatinAbbreviation",
                R"({"Usl7": [ { "n": 41, "Text": "Удлинение интервала QТ", "Severity": 1, "Branches": [ { "term": "@sinus" } ] } ]})",
                "the word \"QТ\" mixes"},
        BadCase{"MixedWordInAPhrase",
                R"j({"Usl8": [ { "n": 3, "Spacing": 1, "Texts": ["(Мoбитц II)"], "Prerequisites": [["c1:169"]] } ]})j",
                "mixes Latin and Cyrillic letters"},
        BadCase{"MixedWordInAnExplanationLine", R"({"ust": ["Подъём ST в V2-V3 по пoлу"]})", "the word \"пoлу\" mixes"},
        BadCase{"MixedWordInAChangeLine",
                R"({"Usl91": [ { "n": 4, "Text": "перегрузка левoго желудочка", "Statements": [41],
                                 "Gates": { "increase": "@sinus" } } ]})",
                "the word \"левoго\" mixes"},
        // A vector of one ECG names statements of the comparison only, and
        // a statement of the comparison is tested between two ECGs.
        BadCase{"ComparisonVectorOfASingleEcgStatement",
                R"({"Tests": [ { "statement": 41, "expect": "present", "now": { "41": "present" } },
                               { "statement": 41, "expect": "absent" } ]})",
                "test a statement of the comparison only"},
        BadCase{"ComparisonStatementTestedOnOneEcg",
                R"({"Usl10": [ { "id": "sinus_now", "Statements": [41], "Relation": "some_definite" } ],
                    "Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Severity": 1, "Branches": [ { "term": "@sinus" } ] },
                              { "n": 74, "Text": "Повреждение", "Severity": 7, "StatementKind": "dynamics", "TwoDigitCode": 28,
                                "Branches": [ { "term": "@sinus_now", "wall": "anterior" } ] } ],
                    "ud0": [ { "kind": 7, "rows": [74] } ], "StatementOrder": [41, 74],
                    "Tests": [ { "statement": 74, "expect": "present", "now": { "41": ["anterior"] } },
                               { "statement": 74, "expect": "absent", "leads": { "II": { "PQ": "0.16 s" } } },
                               { "statement": 41, "expect": "present" }, { "statement": 41, "expect": "absent" } ]})",
                "is tested with \"now\" and \"before\""},
        BadCase{"UnknownWallOfAComparisonVector",
                R"({"Usl10": [ { "id": "sinus_now", "Statements": [41], "Relation": "some_definite" } ],
                    "Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Severity": 1, "Branches": [ { "term": "@sinus" } ] },
                              { "n": 74, "Text": "Повреждение", "Severity": 7, "StatementKind": "dynamics", "TwoDigitCode": 28,
                                "Branches": [ { "term": "@sinus_now", "wall": "anterior" } ] } ],
                    "ud0": [ { "kind": 7, "rows": [74] } ], "StatementOrder": [41, 74],
                    "Tests": [ { "statement": 74, "expect": "present", "now": { "41": ["front"] } },
                               { "statement": 74, "expect": "absent", "now": {} },
                               { "statement": 41, "expect": "present" }, { "statement": 41, "expect": "absent" } ]})",
                "unknown wall \"front\""},
        // Coded findings of the series recommendations.
        BadCase{"WallFindingWithoutTwoDigitCode",
                R"({"Usl10": [ { "id": "sinus_now", "Statements": [41], "Relation": "some_definite", "walls": ["anterior"] } ],
                    "Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Severity": 1, "Branches": [ { "term": "@sinus" } ] },
                              { "n": 84, "Text": "Ишемия", "Severity": 6, "StatementKind": "dynamics",
                                "Branches": [ { "term": "@sinus_now", "wall": "anterior" } ] } ],
                    "ud0": [ { "kind": 7, "rows": [84] } ], "StatementOrder": [41, 84]})",
                "needs a two-digit code"},
        BadCase{"ConductionFindingWithoutRelatedStatements",
                R"({"Usl10": [ { "id": "sinus_now", "Statements": [41], "Relation": "some_definite" } ],
                    "Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Severity": 1, "Branches": [ { "term": "@sinus" } ] },
                              { "n": 77, "Text": "Блокада", "Severity": 7, "StatementKind": "dynamics",
                                "Branches": [ { "term": "@sinus_now" } ] } ],
                    "ud0": [ { "kind": 7, "rows": [77] } ], "StatementOrder": [41, 77]})",
                "needs its related statements"},
        BadCase{"RepolarisationFindingWithoutAWall",
                R"({"Usl10": [ { "id": "sinus_now", "Statements": [41], "Relation": "some_definite" } ],
                    "Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Severity": 1, "Branches": [ { "term": "@sinus" } ] },
                              { "n": 74, "Text": "Повреждение", "Severity": 7, "StatementKind": "dynamics", "TwoDigitCode": 28,
                                "Branches": [ { "term": "@sinus_now" } ] } ],
                    "ud0": [ { "kind": 7, "rows": [74] } ], "StatementOrder": [41, 74]})",
                "every branch of statement 74 needs a wall"},
        // Rules decided afresh inside each other (own lead, companion leads)
        // in a cycle, under a statement that is not explained: the
        // evaluation alone never ends.
        BadCase{"RuleNestingItself",
                R"({"Usl5": [ { "id": "sinus", "Terms": ["@p_pos_II", "@loop"] },
                              { "id": "loop", "in": "rule_lead", "Terms": ["@pq_ok", "@loop"] } ],
                    "Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Severity": 1, "Branches": [ { "term": "@sinus" } ] } ]})",
                "rules nest each other in a cycle: "},
        BadCase{"RulesNestingEachOther",
                R"({"Usl5": [ { "id": "sinus", "Terms": ["@p_pos_II", "@a"] },
                              { "id": "a", "in": "rule_lead", "Terms": ["@b"] },
                              { "id": "b", "in": "companions", "of": ["V1"], "Terms": ["@pq_ok", "@a"] } ],
                    "Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Severity": 1, "Branches": [ { "term": "@sinus" } ] } ]})",
                "(a) -> "},
        BadCase{"ExplanationLineLongerThanItsField", R"({"ust": ["1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456"]})",
                "line 1 has 256 characters, more than the 255 an explanation line holds"},
        BadCase{"QuotientByZero",
                R"({"Usl3": [ { "id": "q0", "Params": ["HRmax", "HRmin"], "Operation": "A-B/k", "Relation": ">=", "Threshold": 0 } ]})",
                "a quotient with a coefficient of 0"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// Words are runs of letters, digits, hyphens and apostrophes: Latin
// abbreviations beside Russian words pass, a word of both alphabets does not.
TEST(TableCompiler, MixedAlphabetWords) {
    struct Case {
        const char* text;
        std::vector<std::string> mixed;
    };
    const std::vector<Case> cases = {
        {"Подъём сегмента ST  и зубца Т ", {}},
        {"Феномен WPW", {}},
        {"rsR' V1-V2, QRS >= 0.12 с", {}},
        {"АВ-блокада II степени (Мобитц I)", {}},
        {"ЭОС влево", {}},
        {"AV-блокада", {"AV-блокада"}},
        {"зубцы T", {}},
        {"зубцыT и ST-сегмент", {"зубцыT", "ST-сегмент"}},
        {"(Мoбитц II)", {"Мoбитц"}},
        {"V1-V2,ОКС", {}},
        {"R'ы", {"R'ы"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(table_compiler::MixedAlphabetWords(c.text), c.mixed) << c.text;
}

// A rule read by its stored result nests nothing afresh: naming itself so
// is no cycle for the evaluation, and 255 characters fit an explanation
// line.  The leads and explanation of a statement follow stored results
// too: explained, the same rule never ends.
TEST(TableCompiler, NestingByStoredResultIsNoCycle) {
    json source = SmallSource();
    source["Usl5"] = json::parse(R"([ { "id": "sinus", "Terms": ["@p_pos_II", "@kept"] },
                                      { "id": "kept", "Terms": ["@pq_ok", "@kept"] } ])");
    source["ust"] = {std::string(255, 'x')};
    source["Usl7"][0]["WriteOption"] = "plain";
    EXPECT_NO_THROW(table_compiler::Compile(source));
    source["Usl7"][0]["WriteOption"] = "explain";
    try {
        table_compiler::Compile(source);
        FAIL() << "compiled";
    } catch (const table_compiler::CompileError& e) {
        ASSERT_EQ(e.errors().size(), 1u) << e.what();
        EXPECT_NE(e.errors()[0].find("us7.dta row 41: its leads or explanation follow rules that name each other in a "
                                     "cycle: "),
                  std::string::npos)
            << e.what();
        EXPECT_NE(e.errors()[0].find("(kept) -> 5.2 (kept)"), std::string::npos) << e.what();
    }
}

// The errors of a source the compiler refuses; none for one it compiles.
std::vector<std::string> CompileErrors(const json& source) {
    try {
        table_compiler::Compile(source);
    } catch (const table_compiler::CompileError& e) {
        return e.errors();
    }
    return {};
}

// A chain of rules under statement 41: "sinus" names r1, each r(k) names
// r(k+1), the last names a condition alone; `in` is the lead mode of the
// chained rules (nullptr: read by their stored result); a chain over the
// companion leads starts from "sinus" decided in lead I, the whole ECG
// having none.  A branch of a wall may be handed with its wall to another
// statement, which may be explained.
json RuleChain(int nested, const char* in, bool explained, const char* wall = nullptr, bool negated = false) {
    json source = SmallSource();
    json rules = json::array({{{"id", "sinus"}, {"Terms", {"@p_pos_II", "@r1"}}}});
    if (in != nullptr && std::string(in) == "companions") rules[0]["in"] = {{"first", {"I"}}};
    for (int k = 1; k <= nested; ++k) {
        json rule = {{"id", "r" + std::to_string(k)}, {"Terms", json::array({"@pq_ok"})}};
        if (k < nested) rule["Terms"].push_back((negated ? "!@r" : "@r") + std::to_string(k + 1));
        if (in != nullptr) rule["in"] = in;
        rules.push_back(rule);
    }
    if (negated) rules[0]["Terms"][1] = "!@r1";
    source["Usl5"] = rules;
    source["Usl7"][0]["WriteOption"] = explained ? "explain" : "plain";
    if (wall != nullptr) source["Usl7"][0]["Branches"][0]["wall"] = wall;
    return source;
}

// The rule stack has sixteen levels, and the compiler counts them as the
// engine takes them.  The evaluation takes one per nested rule, decided
// afresh in the rule's lead or over its companion leads: sixteen fit, a
// seventeenth would refuse every ECG that reaches it; rules read by their
// stored result take one level each, one at a time.  The leads and the
// explanation of a statement take one level for every term they follow,
// whatever the lead mode: under an explained statement, or a branch of a
// wall, fifteen nested rules fit, and sixteen do not, afresh or stored.  The
// leads follow no negated term and the explanation follows every one: a
// chain of negated rules is as deep as its explanation.
TEST(TableCompiler, NestingDeeperThanTheRuleStackIsRejected) {
    struct Case {
        int nested;
        const char* in;
        bool explained;
        const char* error;  // nullptr: compiles
        const char* wall = nullptr;
        bool negated = false;  // each rule names the next negated: the leads stop at once, the explanation does not
    };
    const Case cases[] = {
        {16, "rule_lead", false, nullptr},
        {16, "companions", false, nullptr},
        {40, nullptr, false, nullptr},
        {17, "rule_lead", false, "(sinus): rules nest each other 17 deep, more than the 16 levels of the rule stack: "},
        {30, "rule_lead", false, "(sinus): rules nest each other 30 deep, more than the 16 levels of the rule stack: "},
        {17, "companions", false, "(sinus): rules nest each other 17 deep, more than the 16 levels of the rule stack: "},
        {15, "rule_lead", true, nullptr},
        {15, "companions", true, nullptr},
        {15, nullptr, true, nullptr},
        {16, "rule_lead", true, "us7.dta row 41: its leads follow rules 17 deep, more than the 16 levels of the rule stack: "},
        {16, "companions", true, "us7.dta row 41: its leads follow rules 17 deep, more than the 16 levels of the rule stack: "},
        {16, nullptr, true, "us7.dta row 41: its leads follow rules 17 deep, more than the 16 levels of the rule stack: "},
        {17, nullptr, true, "us7.dta row 41: its leads follow rules 18 deep, more than the 16 levels of the rule stack: "},
        {40, nullptr, true, "us7.dta row 41: its leads follow rules 41 deep, more than the 16 levels of the rule stack: "},
        {15, nullptr, false, nullptr, "inferior"},
        {16, nullptr, false, "us7.dta row 41: its leads follow rules 17 deep, more than the 16 levels of the rule stack: ",
         "inferior"},
        {15, "rule_lead", true, nullptr, nullptr, true},
        {16, "rule_lead", true, "us7.dta row 41: its explanation follow rules 17 deep, more than the 16 levels of the rule "
         "stack: ", nullptr, true},
        {15, "rule_lead", false, nullptr, "inferior", true},
        {16, "rule_lead", false, "us7.dta row 41: its explanation follow rules 17 deep, more than the 16 levels of the rule "
         "stack: ", "inferior", true},
        {16, nullptr, false, "us7.dta row 41: its explanation follow rules 17 deep, more than the 16 levels of the rule "
         "stack: ", "inferior", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nested) + " " + (c.in == nullptr ? "stored" : c.in) +
                     (c.explained ? ", explained" : "") + (c.wall != nullptr ? ", of a wall" : "") +
                     (c.negated ? ", negated" : ""));
        const std::vector<std::string> errors = CompileErrors(RuleChain(c.nested, c.in, c.explained, c.wall, c.negated));
        if (c.error == nullptr) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << "compiled, or more than one error";
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        // The walk named down to its last rule.
        const std::string last = "(r" + std::to_string(c.nested) + ")";
        EXPECT_NE(errors[0].find(last), std::string::npos) << errors[0];
    }
}

// A nested rule of lead mode 10 is decided over the companion leads of the
// lead its rule is decided in, and the whole ECG (lead 0) has none: the
// order list decides a rule of lead mode 0 or 1 there, and a nested rule of
// the rule's lead in the same lead.  Such a term is refused, named with the
// way the list reaches it; decided in a lead or per lead, not reached
// ("first" decides by its first term) or never decided over the whole ECG
// (not listed), the same term compiles.
TEST(TableCompiler, RuleOverCompanionLeadsOfTheWholeEcgIsRejected) {
    const std::string refusal =
        "nests a rule over the companion leads of the rule's lead, and this rule is decided over the whole ECG (lead "
        "0), which has none: every ECG that reaches the term is refused (us0: ";
    struct Case {
        const char* name;
        const char* rules;  // "Usl5"; "sinus" is listed in us0
        std::string error;  // empty: compiles
        const char* ud0 = nullptr;  // the comparison's order list
    };
    const Case cases[] = {
        {"whole ECG",
         R"([ { "id": "sinus", "Terms": ["@p_pos_II", "@around"] },
              { "id": "around", "in": "companions", "Terms": ["@pq_ok"] } ])",
         "Usl5 us5.dta row 1 (sinus): term 2 (@around) " + refusal + "1 (sinus))"},
        {"rule's lead, listed",
         R"([ { "id": "sinus", "in": "rule_lead", "Terms": ["@around", "@p_pos_II"] },
              { "id": "around", "in": "companions", "Terms": ["@pq_ok"] } ])",
         "Usl5 us5.dta row 1 (sinus): term 1 (@around) " + refusal + "1 (sinus))"},
        {"through rules of the rule's lead",
         R"([ { "id": "sinus", "Terms": ["@p_pos_II", "@here"] },
              { "id": "here", "in": "rule_lead", "Terms": ["@pq_ok", "@there"] },
              { "id": "there", "in": "rule_lead", "Terms": ["!@around"] },
              { "id": "around", "in": "companions", "Terms": ["@pq_ok"] } ])",
         "Usl5 us5.dta row 3 (there): term 1 (!@around) " + refusal + "1 (sinus) -> 2 (here) -> 3 (there))"},
        {"comparison's bank",
         R"([ { "id": "sinus", "Terms": ["@p_pos_II", "@pq_ok"] },
              { "id": "later", "bank": "dynamics", "Terms": ["@pq_ok", "@around"] },
              { "id": "around", "bank": "dynamics", "in": "companions", "Terms": ["@pq_ok"] } ])",
         "Usl5 ud5.dta row 1 (later): term 2 (@around) " +
             std::string(refusal).replace(refusal.find("us0"), 3, "ud0") + "1 (later))",
         R"([ { "kind": 5, "rows": ["@later"] } ])"},
        {"in lead I",
         R"([ { "id": "sinus", "in": { "first": ["I"] }, "Terms": ["@p_pos_II", "@around"] },
              { "id": "around", "in": "companions", "Terms": ["@pq_ok"] } ])",
         ""},
        {"per lead",
         R"([ { "id": "sinus", "in": "pairs", "of": ["I", "III", "aVF"], "Terms": ["@around", "@p_pos_II"] },
              { "id": "around", "in": "companions", "Terms": ["@pq_ok"] } ])",
         ""},
        {"after the first term of \"first\"",
         R"([ { "id": "sinus", "Combination": "first", "Terms": ["@p_pos_II", "@around"] },
              { "id": "around", "in": "companions", "Terms": ["@pq_ok"] } ])",
         ""},
        {"not listed",
         R"([ { "id": "sinus", "Terms": ["@p_pos_II", "@pq_ok"] },
              { "id": "spare", "Terms": ["@p_pos_II", "@around"] },
              { "id": "around", "in": "companions", "Terms": ["@pq_ok"] } ])",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json source = SmallSource();
        source["Usl5"] = json::parse(c.rules);
        if (c.ud0 != nullptr) source["ud0"] = json::parse(c.ud0);
        EXPECT_EQ(CompileErrors(source), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    }
}

// The manifest the compiler writes beside a set: every table file but the
// two flag files, in load order, with its size and SHA-256; the build's
// default set carries it.
TEST(TableCompiler, ManifestListsEveryTableFile) {
    EXPECT_EQ(table_format::Sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(table_format::Sha256Hex({'a', 'b', 'c'}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    const auto us = std::filesystem::path(CARDIO_DEFAULT_TABLES);
    std::ifstream in(us / table_format::kManifestFile, std::ios::binary);
    ASSERT_TRUE(in) << "no manifest in the default set";
    std::vector<std::string> names;
    std::string name, hex;
    unsigned long long size = 0;
    while (in >> name >> size >> hex) {
        names.push_back(name);
        EXPECT_EQ(size, std::filesystem::file_size(us / name)) << name;
        EXPECT_EQ(hex, table_format::Sha256Hex(Bytes(us / name))) << name;
    }
    std::vector<std::string> expected;
    for (const std::string& f : table_format::FolderFiles())
        if (f != "uss.tmp" && f != "usd.tmp") expected.push_back(f);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names, table_format::ManifestFiles());
}

// The sentinel check follows what the explanations print: the same row under
// a plain statement's branch, or in an exception, is accepted.
TEST(TableCompiler, SentinelOutsideExplainedBranchesIsAccepted) {
    json plain = SmallSource();
    plain["Usl5"][0]["Terms"] = {"@p_pos_II", "c1:169"};
    plain["Usl7"][0]["WriteOption"] = "plain";
    EXPECT_NO_THROW(table_compiler::Compile(plain));

    json exception = SmallSource();
    exception["Usl7"][0]["Branches"][0]["exceptions"] = {{{"term", "c1:169"}}};
    EXPECT_NO_THROW(table_compiler::Compile(exception));
}

TEST(TableCompiler, OrderWarnings) {
    json source = SmallSource();
    source["us0"] = {{{"kind", 7}, {"rows", {41}}}, {{"kind", 5}, {"rows", {"@sinus"}}}};
    const auto set = table_compiler::Compile(source);
    ASSERT_EQ(set.warnings.size(), 1u);
    EXPECT_NE(set.warnings[0].find("before it is evaluated"), std::string::npos) << set.warnings[0];

    source = SmallSource();
    source["StatementOrder"] = json::array();
    source["Usl7"].push_back({{"n", 2}, {"Text", "x"}, {"Severity", 2}});
    source["StatementOrder"] = {2};
    const auto unlisted = table_compiler::Compile(source);
    ASSERT_EQ(unlisted.warnings.size(), 1u);
    EXPECT_NE(unlisted.warnings[0].find("never written"), std::string::npos) << unlisted.warnings[0];
}

// The comparison's tables in their raw form: a difference of the current
// and the earlier ECG either way round, a statement condition, the chamber
// lines and their gates; the gaps of the statement conditions are false.
TEST(TableCompiler, ComparisonTablesLowered) {
    json source = SmallSource();
    source["Usl9"] = json::parse(R"([
        { "id": "qrs_up", "Param": "QRS", "Operation": "A-B", "Relation": ">=", "Threshold": "20 ms" },
        { "id": "r_down", "Param": "R", "Operation": "B-A", "Relation": ">", "Threshold": "0.2 mV", "in": { "first": ["V1"] } } ])");
    source["Usl10"] = json::parse(R"([
        { "n": 3, "Statements": [41], "ecg": "earlier", "Relation": "some_present", "walls": ["inferior", "lateral"] } ])");
    source["Usl91"] = json::parse(R"([
        { "n": 1, "Text": "перегрузка", "Statements": [41], "Gates": { "increase": "@qrs_up", "decrease": "d10:3" } } ])");
    const auto set = table_compiler::Compile(source);
    EXPECT_TRUE(set.warnings.empty()) << set.warnings.front();
    const json& ud9 = set.description["ud9.dta"];
    ASSERT_EQ(ud9.size(), 2u);
    EXPECT_EQ(ud9[0]["Param"], 28);
    EXPECT_EQ(ud9[0]["Operation"], 1);
    EXPECT_EQ(ud9[0]["Relation"], 4);
    EXPECT_FLOAT_EQ(ud9[0]["Threshold"].get<float>(), 0.02f);
    EXPECT_EQ(ud9[0]["Group"], 1) << "evaluated by the comparison";
    // "B exceeds A by more than 2 mm" is the relation "<" of the difference.
    EXPECT_EQ(ud9[1]["Relation"], 1);
    EXPECT_FLOAT_EQ(ud9[1]["Threshold"].get<float>(), 2.0f);
    EXPECT_EQ(ud9[1]["LeadMode"], 2);

    const json& ud10 = set.description["ud10.dta"];
    ASSERT_EQ(ud10.size(), 3u);
    EXPECT_EQ(ud10[0]["CombineMode"], 4) << "padding: no relation, false";
    EXPECT_EQ(ud10[2]["StatementNumbers"], json::array({41}));
    EXPECT_EQ(ud10[2]["UseCurrent"], 0);
    EXPECT_EQ(ud10[2]["UseStatus"], 1);
    EXPECT_EQ(ud10[2]["CombineMode"], 3);
    EXPECT_EQ(ud10[2]["Walls"], json::array({2, 5}));

    const json& ud91 = set.description["ud91.dta"];
    ASSERT_EQ(ud91.size(), 1u);
    EXPECT_EQ(ud91[0]["StatementList"], json::array({41}));
    EXPECT_EQ(ud91[0]["GateKinds"], json::array({9, 10}));
    EXPECT_EQ(ud91[0]["GateRows"], json::array({1, 3}));
}

// The default set: the chamber lines at their fixed rows, the statement
// conditions of the anterior fascicular block, and a change row for every
// statement of the output order except the advice, the electrode note and
// two normal variants.
TEST(TableCompiler, DefaultComparisonContent) {
    const auto set = CompileDefault();
    const json& ud91 = set.description["ud91.dta"];
    ASSERT_EQ(ud91.size(), 4u);
    const int chamber[] = {2, 22, 21, 23};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(ud91[r]["StatementList"][0], chamber[r]) << "row " << r + 1;
        EXPECT_GT(ud91[r]["GateKinds"][0], 0);
        EXPECT_GT(ud91[r]["GateKinds"][1], 0);
    }
    const json& ud10 = set.description["ud10.dta"];
    ASSERT_GE(ud10.size(), 50u);
    EXPECT_EQ(ud10[22]["CombineMode"], 0);
    EXPECT_EQ(ud10[49]["CombineMode"], 3);
    // Every other statement condition is read by a statement of the
    // comparison, in a branch or an exception: none is padding.
    std::set<int> read;
    for (const json& st : set.description["us7.dta"]) {
        if (st.value("StatementKind", 0) != 2) continue;
        for (std::size_t b = 0; b < st["BranchKinds"].size(); ++b) {
            if (st["BranchKinds"][b] == 10) read.insert(st["BranchRows"][b].get<int>());
            for (std::size_t e = 0; e < st["ExceptionKinds"][b].size(); ++e)
                if (st["ExceptionKinds"][b][e] == 10) read.insert(st["ExceptionRows"][b][e].get<int>());
        }
    }
    for (std::size_t r = 0; r < ud10.size(); ++r)
        if (r != 22 && r != 49) {
            EXPECT_NE(ud10[r]["CombineMode"], 4) << "row " << r + 1;
            EXPECT_TRUE(read.count(static_cast<int>(r) + 1)) << "row " << r + 1;
        }

    const json& rows = set.description["ud92.dta"]["RowStatement"];
    std::set<int> changing;
    for (const json& s : rows) changing.insert(s.get<int>());
    // Junctional rhythm, the idioventricular escape rhythm, a QTc of 0.50 s,
    // tall T waves and the non-specific ST-T changes have no change row: the
    // rows without a role are taken.  Nor has the rhythm not determined,
    // which names no finding that could come or go, nor the unreadable
    // recording (124), which asks for another recording as 64 does.
    const std::set<int> without_row = {18, 40, 42, 45, 78, 123, 124};
    for (const json& s : set.description["usp.dta"]["StatementOrder"])
        if (s != 60 && s != 64 && s != 37 && s != 26 && !without_row.count(s.get<int>()) &&
            set.description["us7.dta"][s.get<int>() - 1].value("StatementKind", 0) != 2) {
            EXPECT_TRUE(changing.count(s.get<int>())) << "statement " << s;
        }
    // A statement that appears is written at its own severity, and at 2 at
    // least (1 would read as an improvement): the class is the dynamics code
    // the appearance raises, never that of "no change".
    const json& classes = set.description["ud92.dta"]["RowClass"];
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int s = rows[r].get<int>();
        if (s <= 0) continue;
        const int severity = set.description["us7.dta"][s - 1].value("Severity", 0);
        const int appearing = classes[r].empty() ? 0 : classes[r][0][0].get<int>();
        EXPECT_EQ(appearing, std::max(severity, 2)) << "row " << r + 1 << ", statement " << s;
    }
    EXPECT_EQ(rows[34], 24) << "row 35: right bundle-branch block";
    EXPECT_EQ(rows[37], 25) << "row 38: left bundle-branch block";
    EXPECT_EQ(rows[0], 28) << "row 1: sinus tachycardia";
}

// A statement test vector: its baseline, then its own cells, in the units of
// the measurement record (0.2 mV is 2 mm), codes by their names.
TEST(TableCompiler, StatementTestVectorsLowered) {
    json source = SmallSource();
    source["Baselines"] = json::parse(R"({ "b": { "ecg": { "HR": "72 /min" }, "codes": { "ecg.sex": "female" } } })");
    source["Tests"] = json::parse(R"([
        { "statement": 41, "base": "b", "expect": "present", "name": "p",
          "leads": { "II": { "ST": "0.2 mV" } }, "lead_codes": { "II": { "lead.P_type": "positive" } } },
        { "statement": 41, "expect": "absent" } ])");
    const auto set = table_compiler::Compile(source);
    ASSERT_EQ(set.tests.size(), 2u);
    const json& t = set.tests[0];
    EXPECT_EQ(t["statement"], 41);
    EXPECT_EQ(t["expect"], "present");
    ASSERT_EQ(t["values"].size(), 2u);
    EXPECT_EQ(t["values"][0], json::array({0, 31, 72.0}));
    EXPECT_EQ(t["values"][1][0], 2);
    EXPECT_EQ(t["values"][1][1], 12);
    EXPECT_FLOAT_EQ(t["values"][1][2].get<float>(), 2.0f);
    EXPECT_EQ(t["ecg_codes"], json::array({json::array({1, 2})}));
    EXPECT_EQ(t["lead_codes"], json::array({json::array({2, 1, 2})}));
    EXPECT_TRUE(set.tests[1]["values"].empty());
}

// A comparison vector: the statements of both ECGs with their statuses and
// walls (definite with walls 5, without 4, possible 2, possible with walls 3,
// absent with the walls another statement took 1) and the walls the statement
// must hold.
TEST(TableCompiler, ComparisonTestVectorsLowered) {
    json source = SmallSource();
    source.merge_patch(json::parse(R"({
        "Usl10": [ { "id": "sinus_now", "Statements": [41], "Relation": "some_definite" } ],
        "Usl7": [ { "n": 41, "Text": "Синусовый ритм", "Severity": 1, "Branches": [ { "term": "@sinus" } ] },
                  { "n": 74, "Text": "Повреждение", "Severity": 7, "StatementKind": "dynamics", "TwoDigitCode": 28,
                    "Branches": [ { "term": "@sinus_now", "wall": "anterior" } ] } ],
        "ud0": [ { "kind": 7, "rows": [74] } ], "StatementOrder": [41, 74],
        "Tests": [ { "statement": 74, "expect": "present", "walls": ["anterior"],
                     "now": { "41": ["anterior", "inferior"] }, "before": { "41": { "possible": ["lateral"] } } },
                   { "statement": 74, "expect": "absent", "now": { "41": "possible" }, "before": { "41": [] } },
                   { "statement": 41, "expect": "present" }, { "statement": 41, "expect": "absent" },
                   { "statement": 74, "expect": "absent", "now": { "41": { "absorbed": ["inferior"] } }, "before": {} } ] })"));
    const auto set = table_compiler::Compile(source);
    ASSERT_EQ(set.tests.size(), 5u);
    EXPECT_EQ(set.tests[0]["now"], json::parse("[[41, 5, [1, 2]]]"));
    EXPECT_EQ(set.tests[0]["before"], json::parse("[[41, 3, [5]]]"));
    EXPECT_EQ(set.tests[0]["walls"], json::parse("[1]"));
    EXPECT_EQ(set.tests[1]["now"], json::parse("[[41, 2, []]]"));
    EXPECT_EQ(set.tests[1]["before"], json::parse("[[41, 4, []]]"));
    EXPECT_FALSE(set.tests[2].contains("now"));
    EXPECT_EQ(set.tests[4]["now"], json::parse("[[41, 1, [2]]]"));
}

TEST(TableCompiler, CommentsInTheSourceText) {
    const json j = table_compiler::ParseSourceText("// a comment\n{ \"ust\": [\"x\"] /* inline */ }", "t.jsonc");
    EXPECT_EQ(j["ust"][0], "x");
    EXPECT_THROW(table_compiler::ParseSourceText("{ \"ust\": [ }", "t.jsonc"), table_compiler::CompileError);
}

}  // namespace
