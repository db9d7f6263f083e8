// Times whole requests in one process through the library's request entry
// (the calls the exported functions make), with the per-stage clock on.
//   bench_requests write DIR
//       writes the benchmark's requests (BenchmarkRequests of the tests'
//       support), made by the tests' synthetic ECG generator, into DIR
//   bench_requests write-long DIR SECONDS
//       writes one long request (12 leads at 500 per second) into DIR, for
//       the peak memory of long recordings
//   bench_requests run (short|list) REQUEST.json RUNS
//       sends the request RUNS times (after two unmeasured runs) and prints
//       one line: median and minimum milliseconds, each stage's share of the
//       measured time in percent, and the peak resident memory in MB
// Runs in the current directory: the library reads "us" and writes "log"
// there.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/process_context.h"
#include "base/stage_clock.h"
#include "jni/request_entry.h"
#include "support/benchmark_requests.h"

using namespace ecg;
using namespace ecg::test;

namespace {

int Write(const std::string& dir, const std::vector<BenchmarkRequest>& requests) {
    for (const BenchmarkRequest& r : requests) {
        std::ofstream out(dir + "/" + r.name + ".json", std::ios::binary);
        out << r.text;
        if (!out) {
            std::fprintf(stderr, "cannot write %s/%s.json\n", dir.c_str(), r.name.c_str());
            return 1;
        }
    }
    return 0;
}

int Run(const std::string& mode, const std::string& file, int runs) {
    std::ifstream in(file, std::ios::binary);
    if (!in || (mode != "short" && mode != "list") || runs < 1) {
        std::fprintf(stderr, "cannot run %s as a %s request %d times\n", file.c_str(), mode.c_str(), runs);
        return 2;
    }
    const TByteArray request((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto send = [&] { return mode == "list" ? ProcessListRequest(request) : ProcessShortRequest(request); };
    for (int k = 0; k < 2; ++k)
        if (!send()) {
            std::fprintf(stderr, "%s: no answer\n", file.c_str());
            return 1;
        }
    BaseProcess().StageClockEnabled = true;
    ResetStageClock();
    std::vector<double> ms;
    for (int k = 0; k < runs; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        send();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    double total = 0;
    for (double t : ms) total += t;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = runs % 2 ? sorted[runs / 2] : (sorted[runs / 2 - 1] + sorted[runs / 2]) / 2;
    std::printf("%8.2f %8.2f", median, sorted.front());
    double staged = 0;
    for (int64_t ns : BaseProcess().StageNanoseconds) {
        std::printf(" %5.1f", 100.0 * (static_cast<double>(ns) / 1e6) / total);
        staged += static_cast<double>(ns) / 1e6;
    }
    std::printf(" %5.1f", 100.0 * (total - staged) / total);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(" %7.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "write") return Write(args[1], BenchmarkRequests());
    if (args.size() == 3 && args[0] == "write-long" && std::atoi(args[2].c_str()) > 0)
        return Write(args[1], {LongBenchmarkRequest(std::atoi(args[2].c_str()))});
    if (args.size() == 4 && args[0] == "run") return Run(args[1], args[2], std::atoi(args[3].c_str()));
    std::fprintf(stderr,
                 "usage: bench_requests write DIR\n"
                 "       bench_requests write-long DIR SECONDS\n"
                 "       bench_requests run (short|list) REQUEST.json RUNS\n");
    return 2;
}
