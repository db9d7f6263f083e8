// Small valid EDF and EDF+ files (a few KB each): the seed corpus of the
// import's fuzz target and the base of the mutation tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/edf_builder.h"

namespace ecg::test {

// (file name, file) pairs.
std::vector<std::pair<std::string, EdfFile>> EdfSeedFiles();

// Whole recordings for the request's fuzz target (fuzz/corpus/request/):
// 10 s of 12 leads, so that the fuzzer starts from inputs that reach the
// paths that need a whole recording (tens of KB each).
std::vector<std::pair<std::string, EdfFile>> RequestSeedFiles();

}  // namespace ecg::test
