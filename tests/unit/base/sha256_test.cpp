// SHA-256 of the library: the published test messages, and the same digest
// however the message is fed in pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/sha256.h"

using namespace ecg;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Sha256, PublishedTestMessages) {
    struct Case {
        std::string message;
        const char* digest;
    };
    // The million letters fill 15625 blocks of 64 bytes exactly, so the padding takes a block of
    // its own.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Cut to 20 characters so that a failure does not print a million letters.
        SCOPED_TRACE(c.message.substr(0, 20));
        EXPECT_EQ(Sha256Hex(Bytes(c.message)), c.digest);
    }
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
    std::vector<uint8_t> message(300);
    // Since 7 is odd, 256 consecutive bytes all differ, so full blocks hashed out of order change
    // the digest.
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(i * 7 + 3);
    // Padding adds one byte and an 8-byte length: 55 + 9 fills one block, 56 needs a second, and
    // 119 + 9 fills two.
    for (const std::size_t length : {std::size_t{55}, std::size_t{56}, std::size_t{63}, std::size_t{64},
                                     std::size_t{65}, std::size_t{119}, std::size_t{300}}) {
        const std::span<const uint8_t> whole(message.data(), length);
        const std::string digest = Sha256Hex(whole);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{13}, std::size_t{64}}) {
            SCOPED_TRACE(std::to_string(length) + " bytes in pieces of " + std::to_string(piece));
            Sha256 hash;
            // Pieces of 13 do not divide a block: the fifth covers bytes 52 to 64 and crosses its
            // end. The last piece is cut to what remains, so 300 in pieces of 64 ends with 44.
            for (std::size_t at = 0; at < length; at += piece) hash.Update(whole.subspan(at, std::min(piece, length - at)));
            EXPECT_EQ(hash.Hex(), digest);
        }
    }
}

}  // namespace
