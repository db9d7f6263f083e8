// The conclusion code lists: dotted codes with their group, suffix and wall
// rules, the sorted two-digit codes with their refining flags and the
// working slot after the ten codes, and the fixed-order list.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "conclusion/conclusion_area.h"
#include "conclusion/tables/fixed_rows.h"
#include "records/base64.h"
#include "results/code_lists/code_lists.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;
using Codes = std::vector<std::string>;

namespace {

// A conclusion with its finding flags and walls, set directly.
struct Conclusion {
    Zaklu result;
    Sled flags;
    StatementWalls walls;

    // Codes go into slots from 1 upwards in list order, so {41, 26} puts 41 in slot 1 and 26 in
    // slot 2. A list must hold at most ten codes, the number of slots.
    explicit Conclusion(std::initializer_list<int> codes) {
        int slot = 1;
        for (int c : codes) result.Codes[slot++] = static_cast<uint8_t>(c);
    }
    // Built anew for each list, so a flag or wall changed between two calls shows in the second
    // one.
    CodeListSource Source() const { return {result, flags, walls}; }
    Codes Dotted() const { return BuildEKCodes(Source()); }
    std::string TwoDigit() const { return BuildRohmineCodes(Source()); }
    // The fixed-order list comes as base64; decoding it lets the tests compare plain digits.
    std::string FixedOrder() const { return TEncDecHelper::DecodeToString(BuildCodeList01to30(Source())); }
};

}  // namespace

TEST(CodeLists, NoCodes) {
    const Conclusion c({});
    EXPECT_TRUE(c.Dotted().empty());
    EXPECT_EQ(c.TwoDigit(), "");
    EXPECT_EQ(BuildCodeList01to30(c.Source()), "");
}

TEST(CodeLists, PresenceTestReadsAllTenSlots) {
    Conclusion c({41, 26});
    // Slots 3 to 9 stay empty, so a search that stopped at the first empty slot would miss 119.
    c.result.Codes[10] = 119;
    EXPECT_TRUE(HasResultCode(c.result, 41));
    EXPECT_TRUE(HasResultCode(c.result, 119));
    EXPECT_FALSE(HasResultCode(c.result, 27));
    EXPECT_TRUE(HasResultCodeByte(c.result, 26));
}

TEST(CodeLists, Code40With28GivesOnly07) {
    Conclusion c({40, 28});
    // 40 maps to 06 alone but to 07 beside 28, and 07 then removes the 02 that 28 gives by itself.
    EXPECT_EQ(c.TwoDigit(), "07");
    EXPECT_EQ(c.Dotted(), (Codes{"1.2", "1.17"}));
    // This row swaps the suffix of the second dotted code, 1.17 to 1.7, and leaves 1.2 alone.
    c.flags.V5[478] = 1;
    EXPECT_EQ(c.Dotted(), (Codes{"1.2", "1.7"}));
    EXPECT_EQ(c.FixedOrder(), "0206");  // the fixed list keeps 02 and gives 06
}

TEST(CodeLists, Code35RefinedByRows169And168) {
    struct Case {
        uint8_t v169, v168;
        const char* twoDigit;
        const char* dotted;
        const char* fixedOrder;
    } cases[] = {
        {1, 0, "0204", "1.18.2", "0204"},
        {0, 0, "04", "1.18.1", "04"},
        {1, 1, "0203", "1.18.2.3", "020304"},
        {0, 1, "0304", "1.18.3", "0304"},
        {2, 0, "0204", "1.18", "0204"},  // a lead count is no 1: no suffix, but not 0 either
    };
    for (const auto& k : cases) {
        // Statement 35 is looked up twice for the sorted list: row 169 gives 02 when set and 04
        // when 0, row 168 gives 03 when set and 04 when 0. The merged values explain the table:
        // 1/1 gives 02 and 03 without 04, while 0/1 gives 04 and 03, sorted to 0304.
        Conclusion c({35});
        c.flags.V1[169] = k.v169;
        c.flags.V1[168] = k.v168;
        EXPECT_EQ(c.TwoDigit(), k.twoDigit) << int(k.v169) << "/" << int(k.v168);
        // A 1 in row 169 adds ".2", a 1 in row 168 adds ".3", and ".1" needs both rows at 0.
        EXPECT_EQ(c.Dotted(), Codes{k.dotted}) << int(k.v169) << "/" << int(k.v168);
        // Unlike the sorted list, the fixed one keeps 04 whatever the rows hold, hence 020304 for
        // 1/1.
        EXPECT_EQ(c.FixedOrder(), k.fixedOrder) << int(k.v169) << "/" << int(k.v168);
    }
    // Code 55 takes the same suffixes, never ".1".
    Conclusion c55({55});
    // Both rows are 0 here, the state in which 35 would read 1.18.1.
    EXPECT_EQ(c55.Dotted(), Codes{"1.19"});
    EXPECT_EQ(c55.TwoDigit(), "04");
}

TEST(CodeLists, TenCodesWith35UseTheSlotAfterThem) {
    // Ten selected statements, the last of them 35: its copy refined by row
    // 168 lands in the slot after the ten.
    for (uint8_t v168 : {0, 1}) {
        Conclusion c({1, 3, 16, 18, 58, 63, 88, 103, 26, 35});
        c.flags.V1[168] = v168;
        // The other nine statements give no two-digit value, so the result comes from 35 and its
        // copy alone.
        EXPECT_EQ(c.TwoDigit(), v168 ? "0304" : "04") << int(v168);
        // The code of 35 comes first although 35 sits in the last slot: the dotted order is the
        // builder's, not that of the slots.
        EXPECT_EQ(c.Dotted(), (Codes{v168 ? "1.18.3" : "1.18.1", "11.3", "11.1"})) << int(v168);
    }
}

TEST(CodeLists, RepeatedDottedCodes) {
    // Both statements yield 11.7 and both entries stay; the dotted list is not made distinct,
    // unlike the two-digit one.
    EXPECT_EQ(Conclusion({14, 11}).Dotted(), (Codes{"11.7", "11.7"}));
    Conclusion walls({13, 122});
    walls.walls[13][1] = 1;
    walls.walls[122][2] = 1;
    EXPECT_EQ(walls.Dotted(), (Codes{"10.4.3", "10.3.1", "10.4.3", "10.3.4"}));
    EXPECT_EQ(walls.TwoDigit(), "29");  // 13 at status 0 gives none, 122 gives 29
}

TEST(CodeLists, GroupRowsAddTheParentOnlyWithoutASubCode) {
    Conclusion c({36});
    // With no sub-code row set the parent 3.10 stands in; once rows 125 and 130 are 1, their
    // sub-codes replace it.
    EXPECT_EQ(c.Dotted(), Codes{"3.10"});
    c.flags.V1[125] = 1;
    c.flags.V1[130] = 1;
    c.flags.V1[124] = 2;  // a lead count: not a sub-code
    EXPECT_EQ(c.Dotted(), (Codes{"3.10.4.4", "3.10.4.6"}));
    EXPECT_EQ(c.TwoDigit(), "11");

    Conclusion c95({95});
    c95.flags.V1[51] = 1;
    EXPECT_EQ(c95.Dotted(), (Codes{"3.6", "3.10", "7.4"}));

    Conclusion c34({34});
    c34.flags.V5[597] = 1;
    c34.flags.V1[49] = 1;
    // The .8 stands before the .5, so the dotted codes must not be expected in numeric order.
    EXPECT_EQ(c34.Dotted(), (Codes{"3.11.3.8", "3.11.3.5"}));

    // A group whose two sub-codes cover 1 and 0 gives the parent for any
    // other value.
    Conclusion c24({24});
    EXPECT_EQ(c24.Dotted(), Codes{"7.2.2"});
    // 3 is neither 1 nor 0, so no sub-code fits and the bare 7.2 is left.
    c24.flags.V5[722] = 3;
    EXPECT_EQ(c24.Dotted(), Codes{"7.2"});
    EXPECT_EQ(c24.TwoDigit(), "22");
}

TEST(CodeLists, WallCodesOfStatement27) {
    Conclusion c({27});
    // Row 644 picks the leading code, 10.4.1 when it is 1 and 10.4.2 when it is 0; the wall codes
    // follow it.
    c.flags.V5[644] = 1;
    c.walls[27][1] = 1;
    // The wall index is not the suffix: wall 5 gives 10.3.2 and wall 7, set below, gives 10.3.6.
    c.walls[27][5] = 1;
    c.walls[27][2] = 2;  // only a 1 counts
    EXPECT_EQ(c.Dotted(), (Codes{"10.4.1", "10.3.1", "10.3.2"}));
    EXPECT_EQ(c.TwoDigit(), "29");
    c.flags.V5[644] = 0;
    c.walls[27][7] = 1;
    EXPECT_EQ(c.Dotted(), (Codes{"10.4.2", "10.3.1", "10.3.2", "10.3.6"}));
}

TEST(CodeLists, StatusGradesOfStatement96) {
    Conclusion c({96});
    // The status decides: 3 yields the dotted 5 but no two-digit value, 4 is enough for 17 in both
    // two-digit lists.
    c.flags.V7[96] = 3;
    EXPECT_EQ(c.Dotted(), Codes{"5"});
    EXPECT_EQ(c.TwoDigit(), "");
    c.flags.V7[96] = 4;
    EXPECT_EQ(c.TwoDigit(), "17");
    EXPECT_EQ(c.FixedOrder(), "17");
}

TEST(CodeLists, TwoDigitValuesDistinctAndSorted) {
    struct Case {
        const char* name;
        std::initializer_list<int> codes;
        const char* twoDigit;
    } cases[] = {
        {"119 alone", {119}, "31"},
        {"8 and 105 once", {8, 105}, "14"},
        {"52 and 121 once", {52, 121}, "28"},
        {"sorted", {120, 41, 4}, "011519"},
        {"4 with 44", {4, 44, 41}, "0121"},
        {"07 removes 02", {28, 86}, "07"},
        {"02 without 07", {28, 29}, "0203"},
        {"62 by its threshold row", {62}, "06"},
    };
    for (const auto& k : cases) EXPECT_EQ(Conclusion(k.codes).TwoDigit(), k.twoDigit) << k.name;

    Conclusion c62({62});
    // The threshold row turns the 06 of statement 62 into 07.
    c62.flags.V2[411] = 1;
    EXPECT_EQ(c62.TwoDigit(), "07");
    // 119 exists in the sorted list alone, as 31; it has no dotted code.
    EXPECT_TRUE(Conclusion({119}).Dotted().empty());
}

TEST(CodeLists, DottedCodesOf52And121WithTheirWalls) {
    Conclusion c({52, 121});
    c.walls[52][3] = 1;
    c.walls[121][4] = 1;
    c.walls[121][6] = 1;
    EXPECT_EQ(c.Dotted(), (Codes{"10.1", "10.3.3", "10.9", "10.3.5", "10.3.7"}));
}

TEST(CodeLists, MappingOfOneSlot) {
    // The flag is the value found in the row, either a presence mark or a status: for 96, status 3
    // maps to 0 and status 4 to 17. A result of 0 means that the slot adds no code.
    struct Case {
        uint8_t code, flag;
        int16_t row;
        int32_t want;
    } cases[] = {
        {35, 1, 169, 2}, {35, 3, 168, 3}, {55, 0, 168, 4}, {40, 0, 28, 6},  {40, 1, 28, 7},  {4, 1, 44, 0},
        {4, 0, 44, 15},  {96, 3, 96, 0},  {96, 4, 96, 17}, {13, 5, 13, 29}, {23, 2, 23, 0},  {23, 4, 23, 30},
        {6, 0, 419, 0},  {6, 1, 419, 24}, {25, 1, 309, 23}, {119, 0, 0, 31}, {78, 0, 0, 0},
        {45, 0, 18, 8},  {45, 1, 18, 0},  {110, 0, 0, 8},
    };
    for (const auto& k : cases) EXPECT_EQ(MapRohmineCode(k.code, k.flag, k.row), k.want) << int(k.code);
}

// Statement 45 gives the ventricular codes as the escape rhythm (or where
// its form row is not set); as a wide-QRS tachycardia, whose mechanism is
// not measured, it gives none.
TEST(CodeLists, WideQrsTachycardiaGivesNoVentricularCode) {
    struct Case {
        const char* name;
        int form_phrase;  // phrase of the form row of 45 that is set, 0 none
        Codes dotted;
        const char* two_digit;
    } cases[] = {
        {"escape", 2, {"1.15.3"}, "08"},
        {"no form phrase", 0, {"1.15.3"}, "08"},
        {"wide-QRS tachycardia", 1, {}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Conclusion c({45});
        // Phrase 0 stands for no choice, so nothing is written and the row stays clear.
        if (k.form_phrase != 0) c.flags.PhraseFlags[kPhraseVentricularRhythmForm][k.form_phrase] = 1;
        EXPECT_EQ(c.Dotted(), k.dotted);
        EXPECT_EQ(c.TwoDigit(), k.two_digit);
        EXPECT_EQ(c.FixedOrder(), k.two_digit);
    }
    // 110 gives 08 by itself, so silencing 45 as a tachycardia must not remove the 08 of its
    // neighbour.
    Conclusion episodes({45, 110});
    episodes.flags.PhraseFlags[kPhraseVentricularRhythmForm][1] = 1;
    EXPECT_EQ(episodes.TwoDigit(), "08");
    EXPECT_EQ(episodes.FixedOrder(), "08");
}

TEST(CodeLists, FixedOrderListDiffersFromTheSortedOne) {
    Conclusion c({120, 41});
    EXPECT_EQ(c.FixedOrder(), "0119");
    Conclusion paced({28, 86});
    paced.flags.V5[672] = 1;
    EXPECT_EQ(paced.FixedOrder(), "07");    // 02 left out with 86 and row 672
    paced.flags.V5[672] = 0;
    EXPECT_EQ(paced.FixedOrder(), "0207");  // 07 removes nothing here
    EXPECT_EQ(Conclusion({119}).FixedOrder(), "");
    // The two characters "01" are two bytes, which base64 writes as three digits and one "=".
    EXPECT_EQ(BuildCodeList01to30(Conclusion({41}).Source()), "MDE=");
}

class CodeListsOfTheConclusion : public ProcessStateTest {};

TEST_F(CodeListsOfTheConclusion, ReadTheConclusionArea) {
    auto& ecg = CA().ecg;
    ecg.result.CoreConclusion.Codes[1] = 27;
    ecg.findings.FindingFlags.V5[644] = 1;
    ecg.statements.StatementLocalisation[27][5] = 1;
    // The source takes no argument and reads the process-wide area filled above.
    EXPECT_EQ(BuildEKCodes(CurrentCodeListSource()), (Codes{"10.4.1", "10.3.2"}));
    EXPECT_EQ(BuildRohmineCodes(CurrentCodeListSource()), "29");
}
