// The rounded moving average: window placement, half-to-even rounding of
// exact halves (both signs) and the edge positions taking the nearest mean.
#include <gtest/gtest.h>

#include <memory>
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

}  // namespace
