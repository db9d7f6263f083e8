// The line protocol of the conclusion channels: a marker is always a line of
// its own, and each reader classifies lines by its own rule.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/checked.h"
#include "base/conclusion_lines.h"
#include "base/conclusion_store.h"
#include "support/process_state.h"

using namespace ecg;
using Lines = std::vector<std::string>;

class ConclusionLines : public ecg::test::ProcessStateTest {
protected:
    // The store is looked up on each call, so a test that resets or destroys it midway still reads
    // the current one and not a stale reference.
    static Lines Ch(int c) { return TConclLogger::GetInstance().Lines(c); }
};

// The last string of a channel is the line still open, and ending a line appends an empty string.
// A marker therefore fills an empty last string as it is, but after open text such as "-Блокада"
// it first has to end that line, which gives {"-Блокада", "3", ""}.
TEST_F(ConclusionLines, MarkerEndsTheOpenTextLineFirst) {
    struct Case {
        const char* name;
        std::function<void()> before;
        Lines expected;
    } cases[] = {
        {"empty channel", [] {}, {"3", ""}},
        {"text line still open", [] { ConclWrite(ONEECG, "-Блокада"); }, {"-Блокада", "3", ""}},
        {"text line ended", [] { ConclWriteLn(ONEECG, "-Блокада"); }, {"-Блокада", "3", ""}},
        {"after a mark operation", [] { ConclWriteFalse(ONEECG); }, {"", "0", "3", ""}},
        {"text pieces", [] {
             // Two writes without an end of line join into one string with their spaces kept, "
             // нижней" + " обл. " = " нижней обл. ", so the marker ends one line and not two.
             ConclWrite(ONEECG, " нижней");
             ConclWrite(ONEECG, " обл. ");
         }, {" нижней обл. ", "3", ""}},
    };
    for (const auto& c : cases) {
        // All cases write to the same channel; without the reset the lines of one case would show
        // up in the next.
        ecg::test::ResetProcessState();
        c.before();
        ConclWriteMarker(ONEECG, concl_marker::kSection);
        EXPECT_EQ(Ch(ONEECG), c.expected) << c.name;
    }
    // Without the helper a marker written onto open text is glued to it and
    // no longer reads as a marker.
    ecg::test::ResetProcessState();
    ConclWrite(ONEECG, "текст");
    ConclWriteLn(ONEECG, MarkerLine(concl_marker::kSection));
    // The first line here is "текст3", which is no integer as a whole.
    EXPECT_EQ(ClassifyTrimmedLine(Ch(ONEECG).front()).kind, LineKind::kText);
}

// Ending a line does nothing on an empty channel or when the last string is already empty, so a
// repeated call adds no blank line: after "b" the first call appends "" and the second finds it
// there. Channel numbers outside the range, here 3 and -1, throw.
TEST_F(ConclusionLines, EndLineTouchesOnlyAnOpenTextLine) {
    ConclEndLine(TAKTECG);
    EXPECT_TRUE(Ch(TAKTECG).empty());
    ConclWriteLn(TAKTECG, "a");
    ConclEndLine(TAKTECG);
    EXPECT_EQ(Ch(TAKTECG), Lines({"a", ""}));
    ConclWrite(TAKTECG, "b");
    ConclEndLine(TAKTECG);
    ConclEndLine(TAKTECG);
    EXPECT_EQ(Ch(TAKTECG), Lines({"a", "b", ""}));
    EXPECT_THROW(ConclEndLine(3), RangeError);
    EXPECT_THROW(ConclWriteMarker(-1, concl_marker::kFinding), RangeError);
}

TEST_F(ConclusionLines, ReadLinesCopiesTheChannel) {
    // Unlike ConclWriteMarker, a mark operation does not fill the empty open line: on an empty
    // channel it leaves "" above its "1". The "x" then goes into the open line after the mark.
    ConclWriteTrue(ONEECG);
    ConclWriteLn(ONEECG, "x");
    EXPECT_EQ(ConclReadLines(ONEECG), Lines({"", "1", "x", ""}));
    // Reading does not drain the channel; the same lines are still there.
    EXPECT_EQ(Ch(ONEECG), Lines({"", "1", "x", ""}));
    EXPECT_TRUE(ConclReadLines(TAKTECG).empty());
}

TEST(ConclusionMarkers, UrgencyMarkerByGrade) {
    // Grades 0 to 2 share marker 3; from grade 3 on the marker is grade + 8, so 3 gives 11 and 7
    // gives 15. The table is indexed by grade and has to grow with kHighestUrgencyGrade, or the
    // loop reads past its end.
    const int expected[] = {3, 3, 3, 11, 12, 13, 14, 15};
    for (int grade = 0; grade <= kHighestUrgencyGrade; ++grade)
        EXPECT_EQ(UrgencyMarker(grade), expected[grade]) << "grade " << grade;
    EXPECT_THROW(UrgencyMarker(-1), RangeError);
    EXPECT_THROW(UrgencyMarker(8), RangeError);
    EXPECT_EQ(MarkerLine(concl_marker::kReferral), "10");
}

// The whole line must be one integer that fits an int: a leading sign is accepted, while spaces, a
// lone sign, trailing letters and overflow are refused.
TEST(ConclusionMarkers, LineToInteger) {
    struct Case {
        const char* line;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},           {"15", true, 15},          {"-1", true, -1},
        {"+7", true, 7},          {"", false, 0},            {"-", false, 0},
        {"1a", false, 0},         {" 1", false, 0},          {"1 ", false, 0},
        {"V1", false, 0},         {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        // A start value that no case expects shows that a successful call really stored its
        // result; with 0 the "0" case would pass without a store. After a refusal the value is not
        // checked.
        int v = 12345;
        EXPECT_EQ(LineToInteger(c.line, v), c.ok) << '"' << c.line << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.value) << '"' << c.line << '"';
        }
    }
}

// The cases fit two rules. The short reading takes a line of up to two characters as a marker if
// it is an integer and as blank otherwise, and anything longer as text. The trimmed reading strips
// the spaces first, then decides, whatever the length: " 3 " is text for the first and marker 3
// for the second.
TEST(ConclusionMarkers, ReadersClassifyLinesEachByItsRule) {
    struct Case {
        const char* line;
        LineKind short_kind;    // the HTML composer's reading
        LineKind trimmed_kind;  // the JSON and XML builders' reading
        int marker;             // the marker value where either reads one
        const char* trimmed_text;
    } cases[] = {
        {"1", LineKind::kMarker, LineKind::kMarker, 1, ""},
        {"15", LineKind::kMarker, LineKind::kMarker, 15, ""},
        {"", LineKind::kBlank, LineKind::kBlank, 0, ""},
        {"   ", LineKind::kText, LineKind::kBlank, 0, ""},
        // A lead name alone is dropped by the composer, text for the others.
        {"V1", LineKind::kBlank, LineKind::kText, 0, "V1"},
        // Three digits: text for the composer, a marker for the others.
        {"100", LineKind::kText, LineKind::kMarker, 100, ""},
        {" 3 ", LineKind::kText, LineKind::kMarker, 3, ""},
        {" Норма ", LineKind::kText, LineKind::kText, 0, "Норма"},
        {"                         Исключить ", LineKind::kText, LineKind::kText, 0, "Исключить"},
        {"-1", LineKind::kMarker, LineKind::kMarker, -1, ""},
    };
    for (const auto& c : cases) {
        const ClassifiedLine s = ClassifyShortMarkerLine(c.line);
        const ClassifiedLine t = ClassifyTrimmedLine(c.line);
        EXPECT_EQ(s.kind, c.short_kind) << '"' << c.line << '"';
        EXPECT_EQ(t.kind, c.trimmed_kind) << '"' << c.line << '"';
        if (s.kind == LineKind::kMarker) {
            EXPECT_EQ(s.marker, c.marker) << c.line;
        }
        if (s.kind == LineKind::kText) {
            // The short reading hands the text on with its padding; the trimmed one below gives "
            // Норма " as "Норма".
            EXPECT_EQ(s.text, c.line);
        }
        if (t.kind == LineKind::kMarker) {
            EXPECT_EQ(t.marker, c.marker) << c.line;
        }
        if (t.kind == LineKind::kText) {
            EXPECT_EQ(t.text, c.trimmed_text) << c.line;
        }
    }
}
