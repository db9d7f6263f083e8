/*
 * Fixes the results of the double-to-int32_t conversions, ties to even and ties away from zero,
 * and of the index-checked array and checked integer arithmetic, which throw RangeError for what
 * does not fit. For the conversions, range is judged on the rounded result, not on the input. Two
 * tests switch the floating-point rounding mode, which is state of the whole thread, so they save
 * the old mode and put it back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "base/checked.h"
#include "base/rounding.h"

using namespace ecg;

TEST(RoundHalfEven, TiesGoToEvenNeighbour) {
    // The low end is written -2147483647 - 1 because 2147483648 does not fit an int. -2147483648.4
    // lies below the range, yet rounds to that end and is accepted.
    struct Case { double x; int32_t want; } cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},   {2.5000001, 3}, {-0.5, 0}, {-1.5, -2},
        {-2.5, -2}, {-2.6, -3}, {0.49999, 0}, {3.5, 4},     {-3.5, -4}, {0.0, 0},
        {2147483647.4, 2147483647}, {-2147483648.4, -2147483647 - 1}, {-2147483648.0, -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.want) << c.x;
}

TEST(RoundHalfEven, OutOfRangeIsRangeError) {
    // 2147483647.5 is a tie whose even neighbour is 2147483648, one past the range, so it fails
    // where 2147483647.4 passes.
    for (double x : {2147483647.6, 2147483648.0, -2147483648.6, 2147483647.5, 1e300,
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(RoundHalfEven(x), RangeError) << x;
}

TEST(RoundHalfEven, NotANumberGivesZero) {
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(RoundHalfEven, IndependentOfRoundingMode) {
    const int old = std::fegetround();
    // Code that followed the current mode would turn 2.5 into 3 under FE_UPWARD and 2.6 into 2
    // under FE_DOWNWARD.
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        EXPECT_EQ(RoundHalfEven(2.5), 2);
        EXPECT_EQ(RoundHalfEven(-2.5), -2);
        EXPECT_EQ(RoundHalfEven(2.6), 3);
    }
    std::fesetround(old);
}

TEST(RoundHalfAway, TiesGoAwayFromZero) {
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(0.5), 1);
    EXPECT_EQ(RoundHalfAway(0.4), 0);
    EXPECT_THROW(RoundHalfAway(2147483647.5), RangeError);
}

TEST(CheckedArray, KeepsIndexOriginAndChecksBounds) {
    CheckedArray<int, 1, 12> leads;
    leads[1] = 7;
    leads[12] = 9;
    EXPECT_EQ(leads[1], 7);
    EXPECT_EQ(leads[12], 9);
    EXPECT_THROW(leads[0], RangeError);
    EXPECT_THROW(leads[13], RangeError);

    CheckedArray<CheckedArray<int16_t, 0, 300>, 1, 3> cycles;
    cycles.Fill(int16_t{5});
    EXPECT_EQ(cycles[3][300], 5);
    EXPECT_EQ(cycles[1][0], 5);
    EXPECT_THROW(cycles[0][0], RangeError);
    EXPECT_THROW(cycles[1][301], RangeError);
}

TEST(CheckedNarrowing, RefusesValuesThatDoNotFit) {
    EXPECT_EQ(ToInt16(32767), 32767);
    EXPECT_EQ(ToInt16(-32768), -32768);
    EXPECT_THROW(ToInt16(32768), RangeError);
    EXPECT_THROW(ToInt16(-32769), RangeError);
    EXPECT_EQ(ToByte(255), 255);
    EXPECT_THROW(ToByte(256), RangeError);
    EXPECT_THROW(ToByte(-1), RangeError);
    EXPECT_EQ(ToInt8(-128), -128);
    EXPECT_THROW(ToInt8(128), RangeError);
    EXPECT_EQ(AddInt32(2147483646, 1), 2147483647);
    EXPECT_THROW(AddInt32(2147483647, 1), RangeError);
    // The product is 2^32, whose low 32 bits are zero, so a wrapped result would pass for a
    // plausible 0.
    EXPECT_THROW(MulInt32(65536, 65536), RangeError);
    EXPECT_THROW(CheckedDiv(1, 0), RangeError);
    EXPECT_THROW(CheckedMod(1, 0), RangeError);
}

// The inline conversion and the checked conversion of any value agree:
// halves, values next to halves and to the range ends, small and large
// values of every sign, in every rounding mode.
TEST(RoundHalfEven, InlineConversionAgreesWithTheCheckedOne) {
    std::vector<double> xs;
    for (double base : {0.0, 1.0, 2.0, 3.0, 1000.0, 1001.0, 65535.0, 1048576.0, 2147483645.0, 2147483646.0})
        for (double frac : {0.0, 0.25, 0.5, 0.75})
            for (double sign : {1.0, -1.0}) {
                const double x = sign * (base + frac);
                // Both neighbours of a tie matter: the double just below 2.5 must give 2, the one
                // just above it 3.
                xs.insert(xs.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300), std::nextafter(x, -1e300)});
            }
    for (double x : {2147483647.0, -2147483648.0, -2147483647.5, 2147483646.5, -0.0})
        xs.insert(xs.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300), std::nextafter(x, -1e300)});
    std::mt19937_64 rng(20240607);
    for (int k = 0; k < 200000; ++k) {
        // Scales run from 2^0 to 2^31, times a factor in -1..1; a factor of exactly 1 at the top
        // scale gives 2147483648, which does not fit.
        const double scale = std::ldexp(1.0, static_cast<int>(rng() % 32));
        xs.push_back((static_cast<double>(rng() % 2000001) / 1000000.0 - 1.0) * scale);
    }
    const int old = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (double x : xs) {
            // The wide conversion's outcome is settled first, value or failure, so the inline one
            // must throw for exactly the same inputs.
            int32_t wide = 0;
            bool wide_fails = false;
            try {
                wide = RoundHalfEvenWide(x);
            } catch (const RangeError&) {
                wide_fails = true;
            }
            if (wide_fails)
                EXPECT_THROW(RoundHalfEven(x), RangeError) << x;
            else
                EXPECT_EQ(RoundHalfEven(x), wide) << std::hexfloat << x;
        }
    }
    std::fesetround(old);
}
