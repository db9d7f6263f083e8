// The requests of the whole-request benchmark (bench/, scripts/bench.sh),
// made by the synthetic generator: the benchmark times them and a test keeps
// the digests of their answers.
#pragma once

#include <string>
#include <vector>

namespace ecg::test {

struct BenchmarkRequest {
    std::string name;  // file name without ".json"
    std::string mode;  // "short" (one item) or "list" (a list document)
    std::string text;
};

// 10 s and 60 s of 12 leads at 500 per second, 30 s at 1000 per second as
// single items; the 10 s item once more as a list of one; a series of two
// 10 s ECGs as a list.
std::vector<BenchmarkRequest> BenchmarkRequests();

// A long recording as a single item, for the peak memory of long requests:
// `seconds` of 12 leads at 500 per second ("ecg-<seconds>s-500").
BenchmarkRequest LongBenchmarkRequest(int seconds);

}  // namespace ecg::test
