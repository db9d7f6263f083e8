/*
 * Checks the shared phrase table against a separately written list, slot by slot, then the spaces
 * and look-alike letters that matter in single texts. Phrase and PhraseFilled read by slot number
 * from state that LoadPhrases fills and ClearPhrases empties, so the fixture loads before a test
 * and clears after it. The last test has no fixture and does both itself, because it also reads
 * the constant text runs with the table empty.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/checked.h"
#include "base/phrase_table.h"

using namespace ecg;

namespace {

// The flag stands apart from the text because a filled slot may hold an empty string, which the
// bytes alone cannot tell from an unfilled slot.
struct ExpectedSlot {
    int slot;
    bool filled;
    const char* utf8_hex;
};

// Every slot of the table in a second, independent form: whether it is
// filled, and the UTF-8 bytes of its text in hex.
constexpr ExpectedSlot kExpected[] = {
#include "phrase_table_expected.inc"
};
// A missing row would otherwise leave a slot unchecked without any test failing.
static_assert(sizeof kExpected / sizeof kExpected[0] == kPhraseSlots);

// Bytes are read as unsigned char, since a negative char would index before the digits; 0xD0 gives
// 13 and 0, so "D0".
std::string Hex(const std::string& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class PhraseTable : public ::testing::Test {
protected:
    void SetUp() override { LoadPhrases(); }
    void TearDown() override { ClearPhrases(); }
};

}  // namespace

TEST_F(PhraseTable, EverySlotHoldsItsListedText) {
    for (const ExpectedSlot& e : kExpected) {
        EXPECT_EQ(Hex(Phrase(e.slot)), e.utf8_hex) << "slot " << e.slot << ": " << Phrase(e.slot);
        EXPECT_EQ(PhraseFilled(e.slot), e.filled) << "slot " << e.slot;
    }
}

TEST_F(PhraseTable, TextsKeepTheirExactBytes) {
    EXPECT_EQ(Phrase(0), "Отказ ");
    EXPECT_EQ(Phrase(740), "Отказ");
    EXPECT_NE(Phrase(0), Phrase(740));
    EXPECT_EQ(Phrase(54), "в этом  ");
    EXPECT_EQ(Phrase(64), " ");
    // Latin "c" (U+0063) before Cyrillic letters.
    EXPECT_EQ(Phrase(16).substr(0, 3), "c\xD1\x80");
    EXPECT_EQ(Phrase(792).substr(0, 4), " c\xD0\xBE");
    EXPECT_EQ(Phrase(537), "R\"");
    EXPECT_EQ(Phrase(540), "S\"");
    EXPECT_EQ(Phrase(335), " Установить значения цвета \"по умочанию\"");
}

TEST_F(PhraseTable, FilledEmptySlotsDifferFromSeparators) {
    for (int slot : {666, 764, 798, 799, 800, 801, 802, 803, 804, 805, 806, 832, 833, 839}) {
        EXPECT_TRUE(PhraseFilled(slot)) << slot;
        EXPECT_EQ(Phrase(slot), "") << slot;
    }
    for (int slot : {9, 53, 67, 73, 455, 531, 627, 655, 665, 673, 679, 685, 689, 707, 713, 723, 727, 733, 739, 941,
                     957, 967, 981}) {
        EXPECT_FALSE(PhraseFilled(slot)) << slot;
        EXPECT_EQ(Phrase(slot), "") << slot;
    }
}

TEST_F(PhraseTable, ClearEmptiesAllAndReloadGivesTheSameTable) {
    std::array<std::string, kPhraseSlots> first;
    // Copied into strings of the test's own, so that clearing the table cannot touch the texts
    // compared at the end.
    for (int s = 0; s < kPhraseSlots; ++s) first[static_cast<std::size_t>(s)] = Phrase(s);
    ClearPhrases();
    for (int s = 0; s < kPhraseSlots; ++s) {
        EXPECT_EQ(Phrase(s), "") << s;
        EXPECT_FALSE(PhraseFilled(s)) << s;
    }
    LoadPhrases();
    LoadPhrases();  // loading a filled table changes nothing
    for (int s = 0; s < kPhraseSlots; ++s) EXPECT_EQ(Phrase(s), first[static_cast<std::size_t>(s)]) << s;
}

TEST_F(PhraseTable, SlotOutsideTheTableIsRangeError) {
    EXPECT_THROW(Phrase(-1), RangeError);
    EXPECT_THROW(Phrase(990), RangeError);
    EXPECT_THROW(PhraseFilled(990), RangeError);
    EXPECT_NO_THROW(Phrase(989));
}

TEST(PhraseRuns, RecommendationTextsMatchTheirSlots) {
    LoadPhrases();
    ASSERT_EQ(RecommendationTexts.size(), 9u);
    ASSERT_EQ(DynamicsRecommendationTexts.size(), 8u);
    for (int level = 0; level <= 8; ++level) EXPECT_EQ(RecommendationTexts[level], Phrase(level)) << level;
    // Codes start at slot 10: levels take slots 0 to 8, and slot 9 is an unfilled separator
    // between the runs.
    for (int code = 0; code <= 7; ++code) EXPECT_EQ(DynamicsRecommendationTexts[code], Phrase(10 + code)) << code;
    EXPECT_THROW(RecommendationTexts[9], RangeError);
    EXPECT_THROW(DynamicsRecommendationTexts[-1], RangeError);
    EXPECT_THROW(DynamicsRecommendationTexts[8], RangeError);
    ClearPhrases();
    // The constant runs do not depend on the table being loaded.
    EXPECT_EQ(RecommendationTexts[0], "Отказ ");
}
