// The library's folders are layers, lowest first: base, records, analysis,
// conclusion, results, service, jni.  A source file may include its own
// layer and the layers below it, never one above.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int> kLayerRank = {{"base", 1},       {"records", 2}, {"analysis", 3}, {"conclusion", 4},
                                               {"results", 5},    {"service", 6}, {"jni", 7}};

int RankOf(const std::string& folder) {
    const auto it = kLayerRank.find(folder);
    return it == kLayerRank.end() ? 0 : it->second;
}

TEST(Layering, NoSourceIncludesAHigherLayer) {
    const fs::path src = fs::path(CARDIO_SOURCE_DIR) / "src";
    const std::regex include_line(R"re(^\s*#\s*include\s+"([a-z_]+)/)re");
    std::string offending;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const fs::path rel = fs::relative(entry.path(), src);
        const int own = RankOf(rel.begin()->string());
        ASSERT_NE(own, 0) << rel << " lies outside the layer folders";
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (std::regex_search(line, m, include_line) && RankOf(m[1]) > own)
                offending += rel.string() + ":" + std::to_string(n) + ": " + line + "\n";
        }
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(offending.empty()) << "includes of a higher layer:\n" << offending;
}

}  // namespace
