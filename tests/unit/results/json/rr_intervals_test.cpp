// The RR text of a lead group, as the answer carries it today: empty for
// every cycle list, whatever text the target held before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/json/json_answer.h"

using namespace ecg;

TEST(RrIntervals, TextIsEmptyForEveryCycleList) {
    struct Case {
        const char* name;
        std::vector<int32_t> onsets;  // fused QRS onsets, samples at 250 per second
        std::string before;           // what the target held
    } cases[] = {
        {"no cycles", {}, ""},
        {"three cycles", {174, 366, 558}, "696,768,768"},
        {"a full group", std::vector<int32_t>(kMaxCycles, 100), "stale"},
    };
    for (const auto& c : cases) {
        CheckedArray<int32_t, 1, kMaxCycles> onsets;
        for (std::size_t i = 0; i < c.onsets.size(); ++i) onsets[static_cast<long long>(i) + 1] = c.onsets[i];
        std::string text = c.before;
        FormatRRIntervals(onsets, static_cast<int16_t>(c.onsets.size()), text);
        EXPECT_EQ(text, "") << c.name;
    }
}
