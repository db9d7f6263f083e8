// The rounded moving average: window placement, half-to-even rounding of
// exact halves (both signs) and the edge positions taking the nearest mean.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/prepare/moving_average.h"

using namespace ecg;

namespace {

struct AverageCase {
    std::string name;
    std::vector<int16_t> in;
    int32_t first, last;
    int left, right;
    std::vector<int16_t> expected;
};

TEST(RoundedMovingAverage, WindowRoundingAndEdges) {
    const std::vector<AverageCase> cases = {
        {"pairs: exact halves go to the even neighbour", {1, 2, 3, 4, 5, 6}, 1, 5, 0, 1, {2, 2, 4, 4, 6, 6}},
        {"negative halves as well", {-1, -2, -3, -4}, 1, 3, 0, 1, {-2, -2, -4, -4}},
        {"one mains period at 500 per second, both edges filled",
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}, 5, 7, 4, 5,
         {55, 55, 55, 55, 55, 65, 75, 75, 75, 75, 75, 75}},
        {"four points, one more on the left", {4, 0, 0, 10, 0, 6}, 3, 4, 2, 1, {4, 4, 4, 2, 2, 2}},
    };
    auto in = std::make_unique<OneLeadSignal>();
    auto out = std::make_unique<OneLeadSignal>();
    for (const AverageCase& c : cases) {
        const auto n = static_cast<int32_t>(c.in.size());
        for (int32_t i = 1; i <= n; ++i) (*in)[i] = c.in[static_cast<std::size_t>(i - 1)];
        out->Fill(int16_t{-7777});
        RoundedMovingAverage(*in, *out, n, c.first, c.last, c.left, c.right);
        std::vector<int16_t> got;
        for (int32_t i = 1; i <= n; ++i) got.push_back((*out)[i]);
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ((*out)[n + 1], -7777) << c.name << ": nothing written beyond n";
    }
}

// Over a whole lead of random samples at the int16 limits and around
// them, every output equals the rounded mean of its window summed afresh,
// for the window shapes of the group signal, the 500-per-second path and the
// mains filters, up to the last sample of the lead.
TEST(RoundedMovingAverage, EqualsFreshWindowSumsOverAWholeLead) {
    auto in = std::make_unique<OneLeadSignal>();
    auto out = std::make_unique<OneLeadSignal>();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> any(-32768, 32767), small(-3, 3);
    for (int32_t i = 1; i <= 70000; ++i)
        (*in)[i] = static_cast<int16_t>(i % 1000 < 500 ? any(rng) : (i % 2000 < 1000 ? 32767 - small(rng) - 3 : small(rng)));
    struct Shape {
        int left, right;
    };
    for (const Shape w : {Shape{2, 2}, Shape{2, 1}, Shape{4, 5}, Shape{9, 10}, Shape{0, 1}}) {
        const int32_t n = 70000, first = w.left + 1, last = n - w.right;
        RoundedMovingAverage(*in, *out, n, first, last, w.left, w.right);
        for (int32_t q = first; q <= last; ++q) {
            long long s = 0;
            for (int32_t t = q - w.left; t <= q + w.right; ++t) s += (*in)[t];
            const double mean = static_cast<double>(s) / (w.left + w.right + 1);
            const double rounded = std::nearbyint(mean);  // ties to even in the default rounding mode
            ASSERT_EQ((*out)[q], static_cast<int16_t>(rounded)) << w.left << "+" << w.right << " at " << q;
        }
    }
}

}  // namespace
