/*
 * Checks how the conclusion store builds up the lines of its channels, and how numbers are padded
 * into text. The write functions and the logger singleton work on the same store, so the tests
 * write through the first and read back through the second. Write continues the last string of a
 * channel, and WriteLn also appends an empty one for the next text.
 */
#include <gtest/gtest.h>

#include "base/checked.h"
#include "base/conclusion_store.h"
#include "support/process_state.h"

using namespace ecg;
using Lines = std::vector<std::string>;

class ConclusionStore : public ecg::test::ProcessStateTest {
protected:
    static Lines Ch(int c) { return TConclLogger::GetInstance().Lines(c); }
};

TEST_F(ConclusionStore, WorkedSequence) {
    ConclWrite(ONEECG, "a");
    EXPECT_EQ(Ch(0), Lines({"a"}));
    ConclWrite(ONEECG, "b");
    EXPECT_EQ(Ch(0), Lines({"ab"}));
    ConclWriteLn(ONEECG, "c");
    EXPECT_EQ(Ch(0), Lines({"abc", ""}));
    // The mark does not use the empty open line but goes below it, which leaves a blank line
    // between "abc" and "1".
    ConclWriteTrue(ONEECG);
    EXPECT_EQ(Ch(0), Lines({"abc", "", "1", ""}));
    ConclWriteFalse(ONEECG);
    EXPECT_EQ(Ch(0), Lines({"abc", "", "1", "", "0", ""}));
    EXPECT_TRUE(Ch(2).empty());
}

TEST_F(ConclusionStore, MarkersAndEmptyLines) {
    ConclWriteLn(TAKTECG, "");
    EXPECT_EQ(Ch(2), Lines({"", ""}));
    ConclClear(TAKTECG);
    ConclWrite(TAKTECG, "x");
    ConclWriteTrue(TAKTECG);  // line still open: "1" lands right below
    EXPECT_EQ(Ch(2), Lines({"x", "1", ""}));
}

TEST_F(ConclusionStore, CopyKeepsEveryLineAsItIs) {
    ConclWriteLn(ONEECG, "a, \"b\"\nc");
    // The old content shows that a copy replaces the destination and does not append to it. The
    // line feed inside the text does not split the line.
    Lines dest = {"old"};
    TConclLogger::GetInstance().ConclCopyTo(ONEECG, &dest);
    EXPECT_EQ(dest, Lines({"a, \"b\"\nc", ""}));
    // A null destination: nothing is copied and the channel is left as it is.
    EXPECT_NO_THROW(TConclLogger::GetInstance().ConclCopyTo(ONEECG, nullptr));
    EXPECT_EQ(Ch(0), Lines({"a, \"b\"\nc", ""}));
}

TEST_F(ConclusionStore, FreedStoreComesBackEmptyAndChannelsAreChecked) {
    ConclWriteLn(ONEECG, "x");
    TConclLogger::Destroy();
    // The next access after Destroy builds a new, empty store.
    EXPECT_TRUE(Ch(0).empty());
    EXPECT_THROW(ConclWrite(3, "x"), RangeError);
    EXPECT_THROW(ConclClear(-1), RangeError);
    ConclSetDir(ONEECG);
    EXPECT_EQ(TConclLogger::GetInstance().dir(), "");
    TConclLogger::GetInstance().SetChannelDir(ONEECG, "/tmp/x");
    // The folder is kept with a closing slash, added when the given path has none.
    EXPECT_EQ(TConclLogger::GetInstance().dir(), "/tmp/x/");
}

// The width is a minimum: shorter results are filled with spaces on the left, longer ones are
// never cut, as "120" at width 1. The argument order differs: FloatToStrPadded takes width,
// decimals, value, but IntToStrPadded takes value, width.
TEST(NumberFormatting, PaddedFixedTexts) {
    EXPECT_EQ(FloatToStrPadded(3, 1, 2.0L), "2.0");
    EXPECT_EQ(FloatToStrPadded(1, 0, 120.0L), "120");
    EXPECT_EQ(FloatToStrPadded(4, 2, -0.5L), "-0.50");
    EXPECT_EQ(FloatToStrPadded(5, 3, 0.092L), "0.092");
    EXPECT_EQ(FloatToStrPadded(5, 2, 1.5L), " 1.50");
    EXPECT_EQ(FloatToStrPadded(4, 0, 7.0L), "   7");
    EXPECT_EQ(IntToStrPadded(5, 3), "  5");
    EXPECT_EQ(IntToStrPadded(-12, 2), "-12");
    EXPECT_EQ(IntToStrPadded(42, 0), "42");
}
