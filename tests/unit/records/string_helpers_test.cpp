/*
 * Runs the text helpers over tables of literal inputs and expected results: name splitting, values
 * with units, compact dates, lists, numbers and conversions between text and bytes. The helpers
 * are static and keep no object between calls; several return results through reference arguments.
 * Failures are part of the contract: ConvertError for text that does not parse, RangeError for
 * values or sizes outside their limits, DateConvertError for impossible dates and InvalidCastError
 * for a value without a number. The last test checks that the helpers leave the process locale
 * alone.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "base/checked.h"
#include "base/datetime.h"
#include "records/string_helpers.h"

using namespace ecg;
using H = TMyStringHelper;
using Parts = std::vector<std::string>;

TEST(StringHelpers, SplitFIO) {
    // A second word of two characters is split into initials, and one of a single character gives
    // a name without a patronymic. Characters are counted, not bytes: "ИП" is four bytes long and
    // is still split.
    struct Case { const char* text; const char* s; const char* n; const char* p; } cases[] = {
        {"  abcd ab  ", "ABCD", "A", "B"},
        {"abcd", "ABCD", "", ""},
        {"abcd ijk efgh", "ABCD", "IJK", "EFGH"},
        {"\tabcd   ijk  efgh\r\n", "ABCD", "IJK", " EFGH"},  // patronymic not trimmed again
        {"abcd ijk", "ABCD", "IJK", ""},
        {"Иванов ИП", "Иванов", "И", "П"},                  // two Cyrillic initials, four bytes
        {"Иванов иП", "Иванов", "и", "П"},                  // upper case is ASCII only
        {"abcd a", "ABCD", "A", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        // The outputs start as "x" to show that each is overwritten, also when its part is
        // missing.
        std::string s = "x", n = "x", p = "x";
        H::SplitFIO(c.text, s, n, p);
        EXPECT_EQ(s, c.s) << c.text;
        EXPECT_EQ(n, c.n) << c.text;
        EXPECT_EQ(p, c.p) << c.text;
    }
}

TEST(StringHelpers, JoinFIO) {
    EXPECT_EQ(H::JoinFIO("abcd", "", ""), "ABCD");
    EXPECT_EQ(H::JoinFIO("abcd", "ijk", "efgh"), "ABCD IJK EFGH");
    EXPECT_EQ(H::JoinFIO("", "ijk", ""), "IJK");
    // An empty middle part still contributes its separator, hence two spaces, while blanks at the
    // ends are trimmed.
    EXPECT_EQ(H::JoinFIO("abcd", "", "efgh"), "ABCD  EFGH");
    EXPECT_EQ(H::JoinFIO("Петров", "a", "б"), "Петров A б");
}

TEST(StringHelpers, ValueUnitAndDecimalSeparator) {
    // The value runs over digits and separators up to the first other character. The rest becomes
    // the unit, trimmed and in upper case, so "12 mm/s" gives "12" and "MM/S". A text without a
    // unit gives an empty one.
    struct Case { const char* text; const char* value; const char* unit; } cases[] = {
        {"12.5 mV", "12.5", "MV"}, {"5MM", "5", "MM"}, {"25", "25", ""}, {" 25 ", "25", ""},
        {"0,5 s", "0,5", "S"}, {"12 mm/s", "12", "MM/S"}, {"1.", "1.", ""},
    };
    for (const auto& c : cases) {
        std::string v = "x", u = "x";
        H::SplitValueUnit(c.text, v, u);
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(u, c.unit) << c.text;
    }
    for (const char* bad : {"mV", "", "  ", "abc"}) {
        std::string v, u;
        try {
            H::SplitValueUnit(bad, v, u);
            ADD_FAILURE() << "no error for '" << bad << "'";
        } catch (const InvalidCastError& e) {
            // The message quotes the input after trimming and upper-casing: "mV" ends it with
            // "MV", and an input of blanks ends it at the colon.
            EXPECT_EQ(std::string(e.what()), "Wrong value syntax:" + [&] {
                std::string t = bad;
                while (!t.empty() && t.back() == ' ') t.pop_back();
                while (!t.empty() && t.front() == ' ') t.erase(0, 1);
                // toupper is undefined for negative values, which a plain char may hold, hence the
                // cast to unsigned char.
                for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                return t;
            }());
        }
    }
    EXPECT_EQ(H::NormalizeDecimalSeparator("1,5 mv"), "1.5 MV");
    EXPECT_EQ(H::NormalizeDecimalSeparator("2.25"), "2.25");
}

TEST(StringHelpers, CompactDateTime) {
    const TDateTime t = EncodeDate(2024, 6, 7) + EncodeTime(9, 5, 3, 0);
    // Two digits each for day, month, year, hour, minute and second: 07 06 24 09 05 03.
    EXPECT_EQ(H::DateTimeToCompactText(t), "070624090503");
    EXPECT_DOUBLE_EQ(H::CompactTextToDateTime("070624090503"), t);
    // The 999 milliseconds are dropped, not rounded up into the next second and year.
    EXPECT_EQ(H::DateTimeToCompactText(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 999)), "311299235959");
    EXPECT_EQ(H::YearToStr(t), "2024");
    EXPECT_EQ(H::YearToStr(EncodeDate(1951, 1, 2)), "1951");
    EXPECT_THROW(H::CompactTextToDateTime("0706240905x3"), ConvertError);
    EXPECT_THROW(H::CompactTextToDateTime("07062409"), ConvertError);  // parts missing
    EXPECT_THROW(H::CompactTextToDateTime("310224090503"), DateConvertError);  // 31 February
    EXPECT_THROW(H::CompactTextToDateTime("070624250503"), DateConvertError);  // hour 25
}

TEST(StringHelpers, SplitToList) {
    // Empty parts at the start and in the middle are kept, but one after a final separator is not:
    // "a,b," gives two parts and "," gives a single empty one.
    struct Case { const char* text; char sep; Parts parts; } cases[] = {
        {"G G1(I,II,III) G2(R,L,F)", 'G', {"", " ", "1(I,II,III) ", "2(R,L,F)"}},
        {"a,,b", ',', {"a", "", "b"}},
        {",a", ',', {"", "a"}},
        {"a,b,", ',', {"a", "b"}},
        {"", ',', {}},
        {",", ',', {""}},
        {"abc", ',', {"abc"}},
    };
    for (const auto& c : cases) EXPECT_EQ(H::SplitToList(c.text, c.sep), c.parts) << c.text;
}

TEST(StringHelpers, LeadSetsAndNumberLists) {
    EXPECT_EQ(H::LeadSetToStr(TLeadSet{1, 7, 12}), "1,7,12");
    EXPECT_EQ(H::LeadSetToStr(TLeadSet{}), "");
    EXPECT_EQ(H::StrToLeadSet("1, 7 ,12"), (TLeadSet{1, 7, 12}));
    EXPECT_EQ(H::StrToLeadSet(""), TLeadSet{});
    // Leads run from 1 to 12, so the numbers just outside on either side are refused.
    EXPECT_THROW(H::StrToLeadSet("13"), RangeError);
    EXPECT_THROW(H::StrToLeadSet("0"), RangeError);
    EXPECT_THROW(H::StrToLeadSet("1,x"), ConvertError);
    EXPECT_THROW(H::StrToLeadSet("1,,2"), ConvertError);
    EXPECT_EQ(H::IntArrayToStr({3, -1, 70000}), "3,-1,70000");
    EXPECT_EQ(H::IntArrayToStr({}), "");
    // Each number is reduced to its low byte: 300 - 256 = 44, and -1 becomes 255 below. Parts
    // after the fourth are ignored, but fewer than four are an error.
    EXPECT_EQ(H::StrToFourBytes("192.168.1.300"), (std::array<uint8_t, 4>{192, 168, 1, 44}));
    EXPECT_EQ(H::StrToFourBytes("1.2.3.-1.9"), (std::array<uint8_t, 4>{1, 2, 3, 255}));
    EXPECT_THROW(H::StrToFourBytes("1.2.3"), RangeError);
    EXPECT_THROW(H::StrToFourBytes("1.2.x.4"), ConvertError);
}

TEST(StringHelpers, StrToInt) {
    // The smallest value is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in 32 bits before the minus is applied.
    struct Case { const char* text; int32_t v; } ok[] = {
        {"0", 0}, {"12", 12}, {"+7", 7}, {"-13", -13}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : ok) EXPECT_EQ(H::StrToInt(c.text), c.v) << c.text;
    // Blanks, a lone sign, a double sign, hexadecimal and one more than the largest value are all
    // refused; nothing is trimmed or clamped.
    for (const char* bad : {"", "-", "+", " 1", "1 ", "1.0", "2147483648", "99999999999999999999", "+-1", "0x10"})
        EXPECT_THROW(H::StrToInt(bad), ConvertError) << bad;
    try {
        H::StrToInt("abc");
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "\"abc\" is an invalid integer");
    }
}

TEST(StringHelpers, BytesToString) {
    EXPECT_EQ(H::BytesToString({3, 65, 66, 67, 68}, true, false), "ABC");
    EXPECT_EQ(H::BytesToString({65, 66}, false, true), "AB");
    EXPECT_EQ(H::BytesToString({0, 65}, true, true), "");
    EXPECT_EQ(H::BytesToString({}, false, false), "");
    // With the length flag set, the first byte is the length, so an empty array has nothing to
    // read. Below, a length of 3 exceeds the two bytes that follow.
    EXPECT_THROW(H::BytesToString({}, true, false), RangeError);
    EXPECT_THROW(H::BytesToString({3, 65, 66}, true, false), RangeError);
    const uint8_t block[] = {2, 0xD0, 0x96, 0x99};
    EXPECT_EQ(H::BufferToString(block, 2, true, true), "Ж");
    // The number passed is the index of the last byte taken, so 1 yields two bytes. An index of 4
    // would need a fifth byte from a block of four and throws.
    EXPECT_EQ(H::BufferToString(block, 1, false, true), std::string("\x02\xD0"));
    EXPECT_THROW(H::BufferToString(block, 4, false, true), RangeError);
}

TEST(StringHelpers, StringToBytes) {
    // An empty or longer array is resized to the text, but a shorter one keeps its size and the
    // text is cut. With three bytes and a prefix only two characters fit, and the length byte says
    // 2, not 3. A single byte leaves room for just a zero length.
    struct Case { TByteArray start; bool prefix; TByteArray want; } cases[] = {
        {{}, false, {65, 66, 67}},
        {{}, true, {3, 65, 66, 67}},
        {TByteArray(100, 9), true, {3, 65, 66, 67}},
        {TByteArray(100, 9), false, {65, 66, 67}},
        {{9, 9}, false, {65, 66}},          // a shorter array keeps its length
        {{9, 9, 9}, true, {2, 65, 66}},
        {{9}, true, {0}},
    };
    for (const auto& c : cases) {
        TByteArray b = c.start;
        H::StringToBytes("ABC", b, c.prefix);
        EXPECT_EQ(b, c.want) << c.start.size() << " " << c.prefix;
    }
    TByteArray e;
    H::StringToBytes("", e, true);
    EXPECT_EQ(e, TByteArray({0}));
    TByteArray big;
    // A length of 256 does not fit in one byte. The error comes before the array is changed, so it
    // is still empty afterwards.
    EXPECT_THROW(H::StringToBytes(std::string(256, 'a'), big, true), RangeError);
    EXPECT_TRUE(big.empty());
    H::StringToBytes(std::string(255, 'a'), big, true);
    EXPECT_EQ(big.size(), 256u);
    EXPECT_EQ(big[0], 255);
}

TEST(StringHelpers, StringToBufferKeepsLengthByteInsideTheCopy) {
    uint8_t block[6];
    // The 0xEE filler makes bytes that the call did not write recognisable.
    std::fill(std::begin(block), std::end(block), 0xEE);
    // Returns the number of bytes written: one for the length and two characters.
    EXPECT_EQ(H::StringToBuffer("AB", block, 5, true), 3);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(block[1], 'A');
    EXPECT_EQ(block[3], 0xEE);
    // Cut to the capacity: the length byte says 5, not 7.
    EXPECT_EQ(H::StringToBuffer("ABCDEFG", block, 5, true), 6);
    EXPECT_EQ(block[0], 5);
    EXPECT_EQ(H::BytesToString(TByteArray(block, block + 6), true, true), "ABCDE");
    // Without a length byte a capacity of 5 still writes six bytes, so all six hold characters and
    // 'F' is the last.
    EXPECT_EQ(H::StringToBuffer("ABCDEFG", block, 5, false), 6);
    EXPECT_EQ(block[5], 'F');
    EXPECT_THROW(H::StringToBuffer("ABCDEFG", block, 9, false), RangeError);  // block too small
}

TEST(StringHelpers, Cp1251AndPlainConversions) {
    const std::string cp = H::RecodeToCp1251("ЭКГ f");
    TByteArray bytes;
    H::StringToBytes(cp, bytes, false);
    // Each Cyrillic letter becomes one byte in Windows-1251, while ASCII characters keep their
    // values.
    EXPECT_EQ(bytes, TByteArray({0xDD, 0xCA, 0xC3, ' ', 'f'}));
    EXPECT_EQ(H::StringToBytesZ("AB"), TByteArray({65, 66, 0}));
    // An empty text gives an empty array, without the closing zero that other texts receive.
    EXPECT_EQ(H::StringToBytesZ(""), TByteArray{});
    EXPECT_EQ(H::BackslashToSlash("a\\b\\c/d"), "a/b/c/d");
    EXPECT_EQ(H::SlashToBackslash("a/b\\c"), "a\\b\\c");
}

TEST(StringHelpers, ProcessLocaleIsNeverChanged) {
    // A null argument only queries the locale. The result is copied into a string because a later
    // setlocale call may overwrite the storage it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::string s, n, p;
    H::SplitFIO("петров пп", s, n, p);
    (void)H::RecodeToCp1251("Привет");
    (void)H::DateTimeToCompactText(EncodeDate(2024, 6, 7));
    (void)H::NormalizeDecimalSeparator("1,5");
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
}
