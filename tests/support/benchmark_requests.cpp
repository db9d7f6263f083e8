/*
 * Builds the benchmark's request texts from generated ECGs: options become a signal, the signal an
 * EDF file, the file an item document, and items are then used alone or wrapped in a list. Rates,
 * durations, seeds and dates are fixed, which keeps the requests repeatable for the digest test.
 */
#include "support/benchmark_requests.h"

#include <nlohmann/json.hpp>

#include "support/synthetic_edf.h"

namespace ecg::test {

namespace {

std::string Item(int rate, double seconds, double hr, uint32_t seed, const char* date, int id) {
    SyntheticEcgOptions o;
    o.sample_rate = rate;
    o.duration_s = seconds;
    o.heart_rate_bpm = hr;
    o.noise_uv = 8.0;
    o.wander_uv = 30.0;
    o.seed = seed;
    // The document is parsed again just to set its debug field; the ordered type keeps the other
    // keys in their places.
    nlohmann::ordered_json item =
        nlohmann::ordered_json::parse(ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o))), date, id));
    item["debug"] = false;
    return item.dump();
}

}  // namespace

std::vector<BenchmarkRequest> BenchmarkRequests() {
    const char* day = "07.06.2024 10:15:00";
    const std::string ten = Item(500, 10, 72, 7, day, 1);
    nlohmann::ordered_json one;
    one["ItemsCount"] = 1;
    // List entries hold the item's serialised text as a JSON string, not as a nested object.
    one["Item0"] = ten;
    nlohmann::ordered_json series;
    series["ItemsCount"] = 2;
    series["Item0"] = Item(500, 10, 64, 3, "01.06.2024 09:00:00", 1);
    series["Item1"] = Item(500, 10, 78, 5, day, 2);
    return {
        {"ecg-10s-500", "short", ten},
        {"ecg-10s-500-list", "list", one.dump()},
        {"ecg-60s-500", "short", Item(500, 60, 72, 8, day, 1)},
        {"ecg-30s-1000", "short", Item(1000, 30, 72, 9, day, 1)},
        {"series-2x10s-500", "list", series.dump()},
    };
}

BenchmarkRequest LongBenchmarkRequest(int seconds) {
    return {"ecg-" + std::to_string(seconds) + "s-500", "short",
            Item(500, seconds, 72, 10, "07.06.2024 10:15:00", 1)};
}

}  // namespace ecg::test
