/*
 * Checks the Base64 encoder and decoder against fixed pairs, round trips and a slow reference
 * decoder. The fixed cases settle padding, foreign characters and the position of a decoded
 * stream. The random texts then compare the library's decoding with ReferenceDecode, which
 * restates the same rules one character at a time.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "records/base64.h"

using namespace ecg;

TEST(Base64, EncodesWithStandardPadding) {
    struct Case { std::string in, out; } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {"ошибка обработки ЭКГ. Отказ.", "0L7RiNC40LHQutCwINC+0LHRgNCw0LHQvtGC0LrQuCDQrdCa0JMuINCe0YLQutCw0Lcu"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TEncDecHelper::EncodeString(c.in), c.out);
        EXPECT_EQ(TEncDecHelper::DecodeToString(c.out), c.in);
    }
    // The 24 bits split into 63, 63, 56 and 0, which reaches the last alphabet character "/";
    // three bytes need no padding.
    EXPECT_EQ(TEncDecHelper::EncodeBytes({0xFF, 0xFE, 0x00}), "//4A");
}

TEST(Base64, DecodingSkipsForeignCharactersAndStopsAtPadding) {
    EXPECT_EQ(TEncDecHelper::DecodeToString("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(TEncDecHelper::DecodeToString(" Z m 9 v\tY\nm\nF\ny "), "foobar");
    EXPECT_EQ(TEncDecHelper::DecodeToString("Zg==Zm9v"), "f");
    EXPECT_EQ(TEncDecHelper::DecodeToString("Zm8"), "fo");  // unpadded final group
    EXPECT_TRUE(TEncDecHelper::DecodeToBytes("").empty());
    EXPECT_TRUE(TEncDecHelper::DecodeToBytes("!!!").empty());
}

TEST(Base64, StreamIsPositionedAtItsEnd) {
    auto s = TEncDecHelper::DecodeToStream("Zm9vYmFy");
    EXPECT_EQ(s.Size(), 6u);
    EXPECT_EQ(s.Position(), 6u);
    // The stream is handed over standing at its end, so it must be rewound before anything can be
    // read.
    s.SetPosition(0);
    char buf[6];
    EXPECT_EQ(s.Read(buf, 10), 6u);
    EXPECT_EQ(std::string(buf, 6), "foobar");
    auto empty = TEncDecHelper::DecodeToStream("");
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(Base64, AllByteValuesRoundTrip) {
    TByteArray all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
    // The lengths run 0, 37, 74 up to 222. As 37 leaves 1 when divided by 3, they pass through all
    // three padding forms.
    for (std::size_t n = 0; n < all.size(); n += 37) {
        TByteArray part(all.begin(), all.begin() + static_cast<long>(n));
        EXPECT_EQ(TEncDecHelper::DecodeToBytes(TEncDecHelper::EncodeBytes(part)), part);
    }
}

namespace {

// Character by character: 6-bit groups of the alphabet's characters, others
// skipped, up to the first "=".
ecg::TByteArray ReferenceDecode(const std::string& s) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    ecg::TByteArray out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        // This must come before the lookup: "=" is not in the alphabet and would otherwise be
        // skipped like a foreign character.
        if (c == '=') break;
        const std::size_t v = alphabet.find(c);
        if (v == std::string::npos) continue;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        // At most 6 bits are left over from before, so one character completes at most one byte.
        // Old bits above the byte are masked off.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    // Fewer than 8 remaining bits are dropped: "Zg" gives 12 bits, hence "f" and 4 bits unused.
    return out;
}

}  // namespace

// Texts of alphabet characters with line breaks, blanks, other bytes and
// padding mixed in at random places decode as the character-by-character
// reading does.
TEST(Base64, MixedTextsDecodeAsReadCharacterByCharacter) {
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(1951);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int round = 0; round < 3000; ++round) {
        std::string s;
        const int n = static_cast<int>(rng() % 200);
        const int noise = static_cast<int>(rng() % 4);  // 0: none, up to one in four
        for (int i = 0; i < n; ++i) {
            // Noise 1, 2 and 3 replace on average one character in 12, 6 and 4.
            if (noise && rng() % (12 / noise) == 0) {
                const char others[] = {'\n', '\r', ' ', '=', '-', '_', '\0', '\x80', '\xff', '.'};
                s += others[rng() % std::size(others)];
            } else {
                s += alphabet[rng() % 64];
            }
        }
        EXPECT_EQ(ecg::TEncDecHelper::DecodeToBytes(s), ReferenceDecode(s)) << s;
    }
}
