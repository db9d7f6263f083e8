#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/checked.h"
#include "records/packed_ecg_block.h"

using namespace ecg;

namespace {

// An independent reader of the block layout: every sample is the running
// value moved by its step, down when the sign flag is set.
std::vector<int> Unpack(const TVYXECGFormat250& block, int start) {
    static const int kLargeStep[16] = {18, 21, 24, 28, 33, 39, 46, 54, 63, 73, 84, 96, 109, 123, 139, 160};
    std::vector<int> out;
    int v = start;
    for (int g = 0; g < 1875; ++g) {
        const uint8_t flags = block[3 * g + 1], b1 = block[3 * g + 2], b2 = block[3 * g + 3];
        const int codes[4] = {b1 >> 4, b1 & 15, b2 >> 4, b2 & 15};
        for (int k = 1; k <= 4; ++k) {
            const bool large = (flags & (128 >> (k - 1))) != 0;
            const bool negative = (flags & (8 >> (k - 1))) != 0;
            const int step = large ? kLargeStep[codes[k - 1]] : codes[k - 1];
            v += negative ? -step : step;
            out.push_back(v);
        }
    }
    return out;
}

struct Lead {
    std::unique_ptr<TUnPackedECG250> samples = std::make_unique<TUnPackedECG250>();
    std::unique_ptr<TVYXECGFormat250> block = std::make_unique<TVYXECGFormat250>();
};

// A test trace with slow waves, a sharp complex every 200 samples and a
// large step, so that small, large and very large differences all occur.
void FillTrace(TUnPackedECG250& s, int offset) {
    for (int n = 1; n <= 7500; ++n) {
        double v = 80.0 * std::sin(n * 0.02) + offset;
        const int phase = n % 200;
        if (phase < 10) v += 150.0 * (phase < 5 ? phase : 10 - phase);
        if (n > 6000) v += 900.0;
        s[n] = static_cast<int16_t>(std::lround(v));
    }
}

}  // namespace

TEST(PackedEcgBlock, CodeTable) {
    struct Case { int a; int code; int step; bool large; } cases[] = {
        {0, 0, 0, false},    {1, 1, 1, false},    {15, 15, 15, false},  {16, 15, 15, false},
        {17, 0, 18, true},   {19, 0, 18, true},   {20, 1, 21, true},    {22, 1, 21, true},
        {23, 2, 24, true},   {25, 2, 24, true},   {26, 3, 28, true},    {30, 3, 28, true},
        {31, 4, 33, true},   {35, 4, 33, true},   {36, 5, 39, true},    {42, 5, 39, true},
        {43, 6, 46, true},   {49, 6, 46, true},   {50, 7, 54, true},    {58, 7, 54, true},
        {59, 8, 63, true},   {67, 8, 63, true},   {68, 9, 73, true},    {78, 9, 73, true},
        {79, 10, 84, true},  {89, 10, 84, true},  {90, 11, 96, true},   {102, 11, 96, true},
        {103, 12, 109, true}, {115, 12, 109, true}, {116, 13, 123, true}, {130, 13, 123, true},
        {131, 14, 139, true}, {147, 14, 139, true}, {148, 15, 160, true}, {65535, 15, 160, true},
    };
    for (const auto& c : cases) {
        const PackedStep s = PackedStepOf(c.a);
        EXPECT_EQ(s.code, c.code) << "a = " << c.a;
        EXPECT_EQ(s.step, c.step) << "a = " << c.a;
        EXPECT_EQ(s.large, c.large) << "a = " << c.a;
    }
}

TEST(PackedEcgBlock, FirstGroupAndRunningValues) {
    // Differences 0, 5, 16 and -20: the 16 is coded 15, the -20 takes the
    // large step 21 downwards.  The rest of the lead sits on the running
    // value -1, so every later group is zero.
    Lead lead;
    lead.samples->Fill(int16_t{-1});
    const int16_t first[4] = {0, 5, 21, 0};
    for (int k = 0; k < 4; ++k) (*lead.samples)[k + 1] = first[k];
    int16_t running = 0;
    PackECG250(*lead.samples, *lead.block, running);
    EXPECT_EQ((*lead.block)[1], 16 + 1);
    EXPECT_EQ((*lead.block)[2], 0 * 16 + 5);
    EXPECT_EQ((*lead.block)[3], 15 * 16 + 1);
    for (int i = 4; i <= 5625; ++i) ASSERT_EQ((*lead.block)[i], 0) << "byte " << i;
    EXPECT_EQ(running, -1);
    const std::vector<int> v = Unpack(*lead.block, 0);
    EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + 4), (std::vector<int>{0, 5, 20, -1}));
}

TEST(PackedEcgBlock, DifferenceOfSixteenCarriesTheRemainder) {
    Lead lead;
    lead.samples->Fill(int16_t{116});
    (*lead.samples)[1] = 116;  // running 100: difference 16
    int16_t running = 100;
    PackECG250(*lead.samples, *lead.block, running);
    EXPECT_EQ((*lead.block)[1], 0);          // neither large nor negative
    EXPECT_EQ((*lead.block)[2], 15 * 16 + 1);  // 15, then the remaining 1
    EXPECT_EQ(running, 116);
    const std::vector<int> v = Unpack(*lead.block, 100);
    EXPECT_EQ(v[0], 115);
    EXPECT_EQ(v[1], 116);
}

TEST(PackedEcgBlock, ConstantLeadAtTheRunningValueGivesZeroBytes) {
    for (int16_t level : {int16_t{0}, int16_t{1234}, int16_t{-32768}, int16_t{32767}}) {
        Lead lead;
        lead.samples->Fill(level);
        lead.block->Fill(uint8_t{0xAA});
        int16_t running = level;
        PackECG250(*lead.samples, *lead.block, running);
        for (int i = 1; i <= 5625; ++i) ASSERT_EQ((*lead.block)[i], 0) << "level " << level << " byte " << i;
        EXPECT_EQ(running, level);
    }
}

TEST(PackedEcgBlock, UnpackerFollowsTheTraceAndBlocksChain) {
    // Two consecutive blocks of one lead: the second starts from the running
    // value the first handed back.
    Lead a, b;
    FillTrace(*a.samples, 0);
    FillTrace(*b.samples, 40);
    int16_t running = 0;
    PackECG250(*a.samples, *a.block, running);
    const int after_a = running;
    PackECG250(*b.samples, *b.block, running);

    const std::vector<int> ua = Unpack(*a.block, 0);
    const std::vector<int> ub = Unpack(*b.block, after_a);
    EXPECT_EQ(ua.back(), after_a);
    EXPECT_EQ(ub.back(), running);

    // Where the difference to the previous reproduced value is 15 or less the
    // sample is reproduced exactly; elsewhere the error never grows beyond
    // what the 160-step catch-up leaves.
    int previous = 0, exact = 0;
    for (int n = 1; n <= 7500; ++n) {
        const int x = (*a.samples)[n];
        if (std::abs(x - previous) <= 15) {
            ASSERT_EQ(ua[n - 1], x) << "sample " << n;
            ++exact;
        }
        previous = ua[n - 1];
    }
    EXPECT_GT(exact, 6000);
    // The large step at sample 6001 is caught up within a few samples.
    for (int n = 6010; n <= 6100; ++n) EXPECT_LE(std::abs(ua[n - 1] - (*a.samples)[n]), 15) << "sample " << n;
    for (int n = 1; n <= 7500; ++n) {
        if (n % 200 <= 20) continue;  // inside a complex or its catch-up
        ASSERT_LE(std::abs(ub[n - 1] - (*b.samples)[n]), 15) << "sample " << n;
    }
}

TEST(PackedEcgBlock, RunningValueLeavingSixteenBitsIsARangeError) {
    struct Case { int16_t running; int16_t sample; } cases[] = {
        {32750, 32767},    // difference 17, step 18: 32768
        {32619, 32767},    // difference 148, step 160
        {-32751, -32768},  // difference -17, step 18: -32769
    };
    for (const auto& c : cases) {
        Lead lead;
        lead.samples->Fill(c.sample);
        lead.block->Fill(uint8_t{0xAA});
        int16_t running = c.running;
        EXPECT_THROW(PackECG250(*lead.samples, *lead.block, running), RangeError) << c.running;
        // Nothing of the failed block reaches the caller.
        EXPECT_EQ(running, c.running);
        for (int i = 1; i <= 5625; ++i) ASSERT_EQ((*lead.block)[i], 0xAA);
    }
    // The edges themselves are reachable when the step lands on them.
    Lead lead;
    lead.samples->Fill(int16_t{-32768});
    int16_t running = -32750;  // difference -18, step 18
    PackECG250(*lead.samples, *lead.block, running);
    EXPECT_EQ(running, -32768);
}
