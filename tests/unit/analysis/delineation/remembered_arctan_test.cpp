// The remembered arctangent gives std::atan's value bit for bit, whether the
// argument is new, remembered, or pushed out of its slot by others.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "analysis/delineation/remembered_arctan.h"

using namespace ecg;

namespace {

// The value bits of an extended number (the padding bytes are not compared).
bool SameBits(long double a, long double b) {
    constexpr std::size_t kValueBytes = std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);
    return std::memcmp(&a, &b, kValueBytes) == 0;
}

// The arguments the delineation takes: chord quotients rise / (2 x run) in
// double, and fifths of differences over 6 in extended precision.
std::vector<long double> ChordArguments() {
    std::vector<long double> args;
    for (int rise = -400; rise <= 400; rise += 3)
        for (int run = 1; run <= 90; run += 7)
            args.push_back(static_cast<long double>(static_cast<double>(rise) / (2.0 * static_cast<double>(run))));
    for (int d = -500; d <= 500; ++d) args.push_back(static_cast<long double>(d) / 6);
    return args;
}

TEST(RememberedArctan, EqualsTheDirectArctangentNewAndRemembered) {
    const std::vector<long double> args = ChordArguments();
    ASSERT_GT(args.size(), 4096u);  // more than the table holds: slots are taken over
    for (int pass = 0; pass < 3; ++pass)
        for (long double x : args) ASSERT_TRUE(SameBits(RememberedArctan(x), std::atan(x))) << static_cast<double>(x);
    // Backwards: the arguments pushed out early come back.
    for (auto it = args.rbegin(); it != args.rend(); ++it) ASSERT_TRUE(SameBits(RememberedArctan(*it), std::atan(*it)));
}

TEST(RememberedArctan, SpecialArgumentsKeepTheirSignAndKind) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const struct {
        long double x;
        const char* name;
    } cases[] = {{0.0L, "zero"},
                 {-0.0L, "negative zero"},
                 {inf, "infinity"},
                 {-inf, "negative infinity"},
                 {std::numeric_limits<long double>::denorm_min(), "smallest"},
                 {std::numeric_limits<long double>::max(), "largest"},
                 {1e300L, "huge"}};
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) EXPECT_TRUE(SameBits(RememberedArctan(c.x), std::atan(c.x))) << c.name;
        // Zero and negative zero share no slot value: each keeps its sign.
        EXPECT_FALSE(std::signbit(RememberedArctan(0.0L)));
        EXPECT_TRUE(std::signbit(RememberedArctan(-0.0L)));
    }
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(RememberedArctan(nan)));
    EXPECT_TRUE(std::isnan(RememberedArctan(nan)));
}

TEST(RememberedArctan, AnotherThreadGivesTheSameValues) {
    const std::vector<long double> args = ChordArguments();
    for (long double x : args) RememberedArctan(x);
    bool same = true;
    std::thread other([&] {
        for (long double x : args) same = same && SameBits(RememberedArctan(x), std::atan(x));
    });
    other.join();
    EXPECT_TRUE(same);
}

}  // namespace
