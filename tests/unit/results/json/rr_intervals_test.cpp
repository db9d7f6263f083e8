// The RR text of a lead group: the first onset's position, then the
// intervals, in milliseconds, joined by ",".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/checked.h"
#include "results/json/json_answer.h"

using namespace ecg;

namespace {

CheckedArray<int32_t, 1, kMaxCycles> Onsets(const std::vector<int32_t>& samples) {
    CheckedArray<int32_t, 1, kMaxCycles> onsets;
    for (std::size_t i = 0; i < samples.size(); ++i) onsets[static_cast<long long>(i) + 1] = samples[i];
    return onsets;
}

}  // namespace

TEST(RrIntervals, FirstPositionThenIntervalsInMilliseconds) {
    struct Case {
        const char* name;
        std::vector<int32_t> onsets;  // fused QRS onsets, samples at 250 per second
        int16_t count;
        std::string expected;
    } cases[] = {
        {"three cycles", {174, 366, 558}, 3, "696,768,768"},
        {"one cycle", {174}, 1, "696"},
        {"count below the filled onsets", {174, 366, 558}, 2, "696,768"},
        {"no cycles", {174, 366}, 0, ""},
        {"negative count", {174}, -1, ""},
        {"onset at sample 0 and a shorter interval", {0, 250, 450}, 3, "0,1000,800"},
    };
    for (const auto& c : cases) {
        std::string text = "stale";
        FormatRRIntervals(Onsets(c.onsets), c.count, text);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(RrIntervals, FullGroupAndCountBeyondTheCycleTable) {
    std::vector<int32_t> samples;
    for (int c = 1; c <= kMaxCycles; ++c) samples.push_back(100 * c);
    const auto onsets = Onsets(samples);
    std::string text;
    FormatRRIntervals(onsets, static_cast<int16_t>(kMaxCycles), text);
    std::string expected = "400";
    for (int c = 2; c <= kMaxCycles; ++c) expected += ",400";
    EXPECT_EQ(text, expected);

    // A count past the table is a range error; the target keeps its text.
    text = "kept";
    EXPECT_THROW(FormatRRIntervals(onsets, static_cast<int16_t>(kMaxCycles + 1), text), RangeError);
    EXPECT_EQ(text, "kept");
}
