#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

#ifndef CARDIO_SOURCE_DIR
#define CARDIO_SOURCE_DIR "."
#endif

using namespace ecg::test;

// The requests in examples/ are made by the synthetic generator.  With
// CARDIO_WRITE_EXAMPLES set the test writes them anew.
TEST(Examples, AreTheGeneratorsOutput) {
    const std::string dir = std::string(CARDIO_SOURCE_DIR) + "/examples/";
    const std::pair<const char*, std::string> files[] = {
        {"item-short.json", ExampleShortItem()},
        {"request-list.json", ExampleListRequest()},
    };
    for (const auto& [name, content] : files) {
        if (std::getenv("CARDIO_WRITE_EXAMPLES")) std::ofstream(dir + name, std::ios::binary) << content;
        EXPECT_EQ(ReadFile(dir + name), content) << name << " is out of date: rerun with CARDIO_WRITE_EXAMPLES=1";
    }
}
