// Sends requests to the library one after another in this one process and
// writes each answer to a file of its own: the tests compare the answer to
// a request sent first in a fresh process with its answer after others.
//   request_answers OUT_PREFIX (list|short) REQUEST.json [(list|short) REQUEST.json ...]
// Answer k (from 0) goes to OUT_PREFIX.k; a request without an answer
// leaves an empty file.  Runs in the current directory (the library reads
// "us" and writes "log" there).
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "jni/request_entry.h"

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::cerr << "usage: request_answers OUT_PREFIX (list|short) REQUEST.json ...\n";
        return 2;
    }
    const std::string prefix = argv[1];
    for (int k = 0; 2 + 2 * k < argc; ++k) {
        const std::string mode = argv[2 + 2 * k];
        std::ifstream in(argv[3 + 2 * k], std::ios::binary);
        if (!in || (mode != "list" && mode != "short")) {
            std::cerr << "cannot read " << argv[3 + 2 * k] << " as a " << mode << " request\n";
            return 2;
        }
        const ecg::TByteArray request((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::optional<std::string> answer =
            mode == "list" ? ecg::ProcessListRequest(request) : ecg::ProcessShortRequest(request);
        std::ofstream out(prefix + "." + std::to_string(k), std::ios::binary);
        if (answer) out << *answer;
        if (!out) {
            std::cerr << "cannot write " << prefix << "." << k << "\n";
            return 1;
        }
    }
    return 0;
}
