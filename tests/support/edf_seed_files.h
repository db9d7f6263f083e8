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

}  // namespace ecg::test
