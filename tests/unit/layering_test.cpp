// The library's folders are layers, lowest first: base, records, analysis,
// conclusion, results, service, jni.  A source file may include its own
// layer and the layers below it, never one above.
//
// Within the layers analysis, conclusion and results the sub-folders are
// ranked in turn, lowest first:
//   analysis    the stages in the order of their dependence: the R-peak
//               detection (which the preparation runs at load time), the
//               signal preparation, the QRS localization and fusion, the
//               beat pass, the T waves, the delineation, the measurement of
//               the averaged cycles, the P wave, the rhythm, the ectopy and
//               the final stage that runs the steps of the last four;
//   conclusion  tables < rules < statements < dynamics < recommendations;
//   results     code_lists < html < json < xml.
// A file of a sub-folder may include its own sub-folder, lower-ranked ones,
// the root files of its layer and the lower layers.  A root file of a layer
// (one outside every sub-folder, such as analysis/work_area.h, which
// gathers the stages' shares of the work area) may include any sub-folder of
// its layer.  Every sub-folder of these three layers must have a rank, so
// that a new folder takes its place in the order.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int> kLayerRank = {{"base", 1},       {"records", 2}, {"analysis", 3}, {"conclusion", 4},
                                               {"results", 5},    {"service", 6}, {"jni", 7}};

// Ranks of the sub-folders of a layer; a layer without an entry has no
// ranked sub-folders.
const std::map<std::string, std::map<std::string, int>> kSubFolderRank = {
    {"analysis",
     {{"detection", 1},
      {"prepare", 2},
      {"qrs", 3},
      {"beatpass", 4},
      {"waves", 5},
      {"delineation", 6},
      {"measurement", 7},
      {"pwave", 8},
      {"rhythm", 9},
      {"ectopy", 10},
      {"finish", 11}}},
    {"conclusion", {{"tables", 1}, {"rules", 2}, {"statements", 3}, {"dynamics", 4}, {"recommendations", 5}}},
    {"results", {{"code_lists", 1}, {"html", 2}, {"json", 3}, {"xml", 4}}},
};

int RankOf(const std::string& folder) {
    const auto it = kLayerRank.find(folder);
    return it == kLayerRank.end() ? 0 : it->second;
}

// Where a file lies: its layer, and its sub-folder in a layer with ranked
// sub-folders ("" for a root file of the layer, or a layer without ranks).
struct Place {
    std::string layer;
    std::string sub;
};

Place PlaceOf(const fs::path& rel) {
    std::vector<std::string> parts;
    for (const auto& p : rel) parts.push_back(p.string());
    Place place{parts.front(), ""};
    if (parts.size() > 2 && kSubFolderRank.count(place.layer) != 0) place.sub = parts[1];
    return place;
}

// 0 when the sub-folder has no rank in its layer.
int SubRankOf(const Place& place) {
    const auto layer = kSubFolderRank.find(place.layer);
    if (layer == kSubFolderRank.end()) return 0;
    const auto it = layer->second.find(place.sub);
    return it == layer->second.end() ? 0 : it->second;
}

// Why an include of `to` from `from` breaks the order ("" when it does not).
std::string Violation(const Place& from, const Place& to) {
    const int own = RankOf(from.layer), target = RankOf(to.layer);
    if (target > own) return "a higher layer";
    if (target < own || from.sub.empty() || to.sub.empty()) return "";
    if (SubRankOf(to) == 0) return "a sub-folder without a rank";
    if (SubRankOf(to) > SubRankOf(from)) return "a later sub-folder of its layer";
    return "";
}

TEST(Layering, NoSourceIncludesAHigherLayer) {
    const fs::path src = fs::path(CARDIO_SOURCE_DIR) / "src";
    const std::regex include_line(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::string offending;
    std::string unranked;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path rel = fs::relative(entry.path(), src);
        if (entry.is_directory()) {
            const Place place = PlaceOf(rel / "x");
            if (!place.sub.empty() && SubRankOf(place) == 0) unranked += rel.string() + "\n";
            continue;
        }
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const Place own = PlaceOf(rel);
        ASSERT_NE(RankOf(own.layer), 0) << rel << " lies outside the layer folders";
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include_line)) continue;
            const fs::path target(m[1].str());
            if (target.begin() == target.end() || std::next(target.begin()) == target.end()) continue;
            if (RankOf(target.begin()->string()) == 0) continue;  // not a library folder
            const std::string why = Violation(own, PlaceOf(target));
            if (!why.empty()) offending += rel.string() + ":" + std::to_string(n) + ": " + line + "  (" + why + ")\n";
        }
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(offending.empty()) << "includes of a higher layer or a later sub-folder:\n" << offending;
    EXPECT_TRUE(unranked.empty()) << "sub-folders without a rank in kSubFolderRank:\n" << unranked;
}

// The rules on a table of includes, each a source file, the file it
// includes and whether the include keeps the order.
TEST(Layering, RankTableRules) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"analysis/prepare/group_signal.cpp", "analysis/detection/r_peak_detection.h", true},
        {"analysis/detection/cycle_list.cpp", "analysis/prepare/signal_state.h", false},
        {"analysis/ectopy/ectopy_sequence.cpp", "analysis/rhythm/rhythm.h", true},
        {"analysis/rhythm/rhythm_analysis.cpp", "analysis/ectopy/ectopy.h", false},
        {"analysis/pwave/cycle_pq.cpp", "analysis/pwave/pwave.h", true},
        {"analysis/qrs/qrs_fusion.cpp", "analysis/work_area.h", true},
        {"analysis/work_area.h", "analysis/finish/final_stage_state.h", true},
        {"analysis/delineation/lead_delineation.cpp", "records/ecg_record.h", true},
        {"analysis/delineation/lead_delineation.cpp", "conclusion/tables/table.h", false},
        {"analysis/waves/twave_stage.cpp", "analysis/newstage/x.h", false},
        {"conclusion/rules/rule.cpp", "conclusion/tables/table.h", true},
        {"conclusion/tables/table.cpp", "conclusion/rules/rule.h", false},
        {"conclusion/recommendations/r.cpp", "conclusion/dynamics/d.h", true},
        {"conclusion/statements/s.cpp", "conclusion/dynamics/d.h", false},
        {"conclusion/inference.cpp", "conclusion/recommendations/r.h", true},
        {"conclusion/dynamics/d.cpp", "conclusion/inference.h", true},
        {"conclusion/rules/rule.cpp", "analysis/finish/final_stage.h", true},
        {"results/xml/envelope.cpp", "results/code_lists/codes.h", true},
        {"results/html/page.cpp", "results/json/answer.h", false},
        {"results/json/answer.cpp", "results/html/page.h", true},
        {"results/code_lists/codes.cpp", "results/xml/envelope.h", false},
        {"results/answer.cpp", "results/xml/envelope.h", true},
        {"results/json/answer.cpp", "service/request.h", false},
        {"service/driver.cpp", "results/xml/envelope.h", true},
        {"jni/exports.cpp", "service/driver.h", true},
    };
    for (const Case& c : cases) {
        const std::string why = Violation(PlaceOf(c.from), PlaceOf(c.to));
        EXPECT_EQ(why.empty(), c.allowed) << c.from << " -> " << c.to << ": " << why;
    }
}

}  // namespace
