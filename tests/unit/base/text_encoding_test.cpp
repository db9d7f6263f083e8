/*
 * Checks the conversions between UTF-8 and Windows-1251 and the length-prefixed fields that hold
 * Windows-1251 text: byte 0 is the length, the text follows from byte 1. Field tests store with
 * String_ToByteArray and read back with Cp1251FieldToString, often over a prefilled field so that
 * bytes written by mistake show. The byte mapping is compared with iconv and with a UTF-8 encoder
 * of the test's own. Tests that look at log lines swap in a log object in a scratch folder and
 * take it out again at the end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <string>

#include <iconv.h>
#include <unistd.h>

#include "base/checked.h"
#include "base/log.h"
#include "base/process_context.h"
#include "base/text_encoding.h"

using namespace ecg;

namespace {

// UTF-8 of one code point below U+10000 (written apart from the library's
// own encoder).
std::string Utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        // Zhe, U+0416, gives 0xC0 | 0x10 = 0xD0 and then 0x80 | 0x16 = 0x96.
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

template <int N>
Cp1251Storage<N> Filled(uint8_t v) {
    Cp1251Storage<N> f;
    f.Fill(v);
    return f;
}

// A log object in a scratch folder, for the lines the conversions write.
class ScratchLog {
public:
    // The old folder is saved before the change, and the process id in the new name keeps test
    // processes running side by side apart. The log object is made last, when the scratch folder
    // is already current.
    ScratchLog() : old_(std::filesystem::current_path()) {
        dir_ = std::filesystem::temp_directory_path() / ("text_encoding_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        ResetLogLocationForTesting();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
    }
    // Undoes the constructor in order: the log object goes first, and the working folder is left
    // before it is deleted.
    ~ScratchLog() {
        BaseProcess().MainLog.reset();
        ResetLogLocationForTesting();
        std::filesystem::current_path(old_);
        std::error_code ec;
        // The error_code form reports a failed removal without throwing; an exception leaving a
        // destructor would end the process.
        std::filesystem::remove_all(dir_, ec);
    }
    // Only the tail is compared, so whatever the log puts before the message does not matter. The
    // size test must come first, or the subtraction would wrap for a line shorter than the text.
    bool TopLineEndsWith(const std::string& text) const {
        const auto& l = BaseProcess().MainLog->lines();
        return !l.empty() && l[0].size() >= text.size() &&
               l[0].compare(l[0].size() - text.size(), text.size(), text) == 0;
    }

private:
    std::filesystem::path old_, dir_;
};

}  // namespace

TEST(Cp1251Field, CyrillicRoundTrip) {
    auto f = Filled<40>(0xEE);
    String_ToByteArray("Иванов", f);  // 6 letters, 12 UTF-8 bytes
    // The length counts stored Windows-1251 bytes, one per character, not the 12 bytes of the
    // UTF-8 source.
    EXPECT_EQ(f[0], 6);
    const uint8_t want[] = {0xC8, 0xE2, 0xE0, 0xED, 0xEE, 0xE2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f[i + 1], want[i]) << i;
    EXPECT_EQ(f[7], 0xEE);  // bytes after the text untouched
    EXPECT_EQ(Cp1251FieldToString(f), "Иванов");
}

TEST(Cp1251Field, StoringCutsToTheCapacityInWholeCharacters) {
    // One letter takes two bytes in UTF-8 but one in the field, so the cut has to come after
    // conversion: cutting the source to one byte would leave half a letter.
    struct Case { const char* text; const char* stored; } cases[] = {
        {"Ж", "Ж"}, {"Жук", "Ж"}, {"ab", "a"}, {"Ё-ё", "Ё"},
    };
    for (const auto& c : cases) {
        Cp1251Storage<1> f;
        String_ToByteArray(c.text, f);
        EXPECT_EQ(f[0], 1) << c.text;
        EXPECT_EQ(Cp1251FieldToString(f), c.stored) << c.text;
    }
    Cp1251Storage<3> f3;
    String_ToByteArray("Петров", f3);
    EXPECT_EQ(Cp1251FieldToString(f3), "Пет");
    // 300 characters into the largest field: 255 kept.
    Cp1251Storage<255> big;
    String_ToByteArray(std::string(300, 'x'), big);
    EXPECT_EQ(big[0], 255);
    EXPECT_EQ(Cp1251FieldToString(big), std::string(255, 'x'));
}

TEST(Cp1251Field, UnrepresentableCharactersBecomeQuestionMarks) {
    // One question mark stands for a whole character, not for each of its bytes: the four-byte one
    // between "a" and "b" gives a single mark. Literals are split after an escape such as \x80
    // because a following "b" would be read as another hex digit.
    struct Case { std::string text; std::string back; } cases[] = {
        {"αβ", "??"},                       // Greek
        {"Ab€№", "Ab€№"},                   // in Windows-1251
        {"x\xE2\x80\x95y", "x?y"},          // U+2015 has no Windows-1251 byte
        {"日本", "??"},                      // three-byte characters
        {"a\xF0\x9F\x98\x80" "b", "a?b"},   // outside the BMP
        {"a\xFF" "b", "a?b"},               // not UTF-8
        {"a\xD0", "a?"},                    // cut sequence at the end
        {std::string("a\0b", 3), std::string("a\0b", 3)},  // a zero byte is a character
    };
    for (const auto& c : cases) {
        Cp1251Storage<40> f;
        String_ToByteArray(c.text, f);
        EXPECT_EQ(Cp1251FieldToString(f), c.back) << c.text;
    }
}

TEST(Cp1251Field, EmptyTextWritesOnlyTheLengthByte) {
    auto f = Filled<10>(0x41);
    String_ToByteArray("", f);
    // The bytes after it still spell "AAAAAAAAAA", so the zero length alone makes the field read
    // as empty.
    EXPECT_EQ(f[0], 0);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(f[i], 0x41);
    EXPECT_EQ(Cp1251FieldToString(f), "");
}

TEST(Cp1251Field, ReadingStopsAtTheLength) {
    Cp1251Storage<10> f;
    String_ToByteArray("ABCDEFGH", f);
    // Overwrites only the length and the first two text bytes; "CDEFGH" from the earlier store is
    // still in the field behind them.
    String_ToByteArray("Щи", f);
    EXPECT_EQ(Cp1251FieldToString(f), "Щи");
}

TEST(Cp1251Field, LengthAboveCapacityIsRangeError) {
    Cp1251Storage<3> f;
    // A length byte set by hand, as damaged data could hold: it is refused, not cut to the
    // capacity. A length equal to the capacity is still valid.
    f[0] = 4;
    EXPECT_THROW(Cp1251FieldToString(f), RangeError);
    f[0] = 3;
    EXPECT_NO_THROW(Cp1251FieldToString(f));
}

TEST(Cp1251Field, Byte98ReadsAsHorizontalBar) {
    Cp1251Storage<3> f;
    f[0] = 3;
    f[1] = 'a';
    // The mapping of 0x98 works one way only: it reads as U+2015, but storing U+2015 gives a
    // question mark.
    f[2] = 0x98;
    f[3] = 0xE0;
    EXPECT_EQ(Cp1251FieldToString(f), "a\xE2\x80\x95" "а");
    EXPECT_EQ(Cp1251Table[0x98], u'\u2015');
}

TEST(Cp1251Field, FieldsInsideARecord) {
    uint8_t record[20] = {};
    // Offset 5 with capacity 10 covers record bytes 5 to 15: the length at 5, the text from 6.
    Cp1251Field text(std::span<uint8_t>(record), 5, 10);
    String_ToByteArray("Ёж", text);
    EXPECT_EQ(record[5], 2);
    EXPECT_EQ(record[6], 0xA8);
    EXPECT_EQ(record[7], 0xE6);
    EXPECT_EQ(Cp1251FieldToString(ConstCp1251Field(std::span<const uint8_t>(record), 5, 10)), "Ёж");
    // The field's N + 1 bytes must lie inside the record.
    EXPECT_NO_THROW(Cp1251Field(std::span<uint8_t>(record), 9, 10));
    // From offset 10 the field would need bytes 10 to 20, and the record ends at 19; offset 9 is
    // the last that fits.
    EXPECT_THROW(Cp1251Field(std::span<uint8_t>(record), 10, 10), RangeError);
    EXPECT_THROW(Cp1251Field(std::span<uint8_t>(record), 30, 1), RangeError);
    // Capacity must be 1 to 255, as the length is a single byte.
    EXPECT_THROW(Cp1251Field(std::span<uint8_t>(record), 0, 0), RangeError);
    EXPECT_THROW(ConstCp1251Field(std::span<const uint8_t>(record), 0, 256), RangeError);
    EXPECT_THROW(text[11], RangeError);
}

TEST(Cp1251Field, CopyBetweenCapacities) {
    Cp1251Storage<80> src;
    String_ToByteArray("Сидоров Иван", src);
    auto dst = Filled<3>(0);
    CopyCp1251Field(dst, src);
    EXPECT_EQ(Cp1251FieldToString(dst), "Сид");
    // The larger field gets only the three letters that survived the first copy.
    Cp1251Storage<80> back;
    CopyCp1251Field(back, dst);
    EXPECT_EQ(Cp1251FieldToString(back), "Сид");
}

TEST(Cp1251Field, StoringNeverFailsForTextContent) {
    // Every text has a Windows-1251 form: no conversion failure reaches the
    // log, and the field holds the converted text.
    ScratchLog log;
    Cp1251Storage<10> f;
    // An earlier text is put in so that a store which failed and left the field alone would show
    // up as "old".
    String_ToByteArray("old", f);
    // After the plain word come bytes that never occur in UTF-8, a surrogate, an overlong form and
    // a value above U+10FFFF; the last three give one mark for the whole sequence.
    const std::string texts[] = {"новый", "\xFF\xFE", "\xED\xA0\x80", "\xE0\x80\x80", "\xF4\x90\x80\x80"};
    const std::string stored[] = {"новый", "??", "?", "?", "?"};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_NO_THROW(String_ToByteArray(texts[i], f));
        EXPECT_EQ(Cp1251FieldToString(f), stored[i]) << i;
    }
    EXPECT_TRUE(BaseProcess().MainLog->lines().empty());
}

TEST(TextConversions, TableAgreesWithTheConverterForEveryByte) {
    // The platform's converter, an independent source of the mapping.
    const iconv_t cd = iconv_open("UTF-8", "WINDOWS-1251");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        if (b != 0x98) {  // undefined for the converter
            char in[1] = {static_cast<char>(b)};
            char out[8];
            char* pin = in;
            char* pout = out;
            // iconv advances pout past what it wrote, so the range from out to pout is exactly the
            // converted character.
            std::size_t in_left = 1, out_left = sizeof out;
            ASSERT_NE(iconv(cd, &pin, &in_left, &pout, &out_left), static_cast<std::size_t>(-1)) << b;
            EXPECT_EQ(Cp1251ToUtf8(one), std::string(out, pout)) << "byte " << b;
        }
        const uint8_t byte = static_cast<uint8_t>(b);
        // A second route to the same text, from byte to UTF-16 to the test's own encoder; it also
        // covers 0x98, which the iconv comparison skips.
        const std::u16string u = Cp1251BytesToUnicode(std::span<const uint8_t>(&byte, 1));
        ASSERT_EQ(u.size(), 1u);
        const std::string utf8 = Utf8Of(u[0]);
        EXPECT_EQ(Cp1251ToUtf8(one), utf8) << "byte " << b;
        // Every byte but the undefined 0x98 comes back from its character.
        if (b != 0x98) {
            EXPECT_EQ(Utf8ToCp1251(utf8), one) << "byte " << b;
        }
    }
    EXPECT_EQ(Cp1251BytesToUnicode({}), u"");
    iconv_close(cd);
}

TEST(TextConversions, RoundTripAndIdentityConversions) {
    ScratchLog log;
    EXPECT_EQ(GetUTF8from1251String("Пульс α"), "Пульс ?");
    // The logged line carries both result and source, so the letter lost to the question mark can
    // still be read there.
    EXPECT_TRUE(log.TopLineEndsWith("GetUTF8from1251String=Пульс ? from Пульс α"));
    EXPECT_EQ(SystemToUtf8("ЭКГ"), "ЭКГ");
    EXPECT_EQ(Utf8ToSystem("ЭКГ"), "ЭКГ");
}

TEST(UpperCase, AllLettersCyrillicIncluded) {
    // Greek letters are raised too, though Windows-1251 lacks them, while the micro sign stays
    // although Unicode pairs it with a Greek capital.
    struct Case { const char* in; const char* out; } cases[] = {
        {"иванов иван", "ИВАНОВ ИВАН"}, {"ёлка", "ЁЛКА"}, {"abc-xyz 12", "ABC-XYZ 12"},
        {"ґєії", "ҐЄІЇ"}, {"ЖЖ", "ЖЖ"}, {"αβ", "ΑΒ"}, {"", ""}, {"10 µv", "10 µV"},
        {"a\xFF" "б", "A\xFF" "Б"},  // a stray byte stays as it is
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUpper(c.in), c.out) << c.in;
}

TEST(UpperCase, FixedMappingAgreesWithThePlatformForWindows1251Letters) {
    // Every character of Windows-1251, upper-cased both ways.
    for (int b = 0; b < 256; ++b) {
        const char32_t c = Cp1251Table[static_cast<std::size_t>(b)];
        EXPECT_EQ(Utf8ToUpper(Utf8Of(c)), Utf8Of(UpperCaseAsciiCyrillic(c))) << "byte " << b;
    }
}

TEST(TextConversions, ProcessLocaleIsNeverChanged) {
    // A null locale argument only queries. The answer is copied because a later setlocale call may
    // overwrite the returned buffer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    Cp1251Storage<40> f;
    String_ToByteArray("Привет αβ", f);
    (void)Cp1251FieldToString(f);
    (void)Utf8ToUpper("привет");
    (void)Utf8ToCp1251("ЭКГ");
    (void)Cp1251ToUtf8("\xDD\xCA\xC3\x98");
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
}
