// A list request of three synthetic recordings with the default tables: the
// last item's series recommendations reach the answer's series member and
// its snapshot.  Items 0 and 1 are the same normal recording; item 2 has a
// wide QRS, new against item 1, which is also its base.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "jni/request_entry.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"
#include "support/synthetic_rhythms.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;

namespace {

std::string Item(const SyntheticEcgOptions& o, const std::string& date, int id) {
    return ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o))), date, id);
}

class SeriesRecommendationAnswer : public ProcessStateTest {};

}  // namespace

TEST_F(SeriesRecommendationAnswer, NewFindingOfTheLastItemIsTheTopBlock) {
    ScopedWorkDir dir;
    std::filesystem::copy(CARDIO_DEFAULT_TABLES, dir.path() / "us", std::filesystem::copy_options::recursive);
    SyntheticEcgOptions normal;
    normal.noise_uv = 5.0;
    normal.heart_rate_bpm = 80;
    normal.seed = 3;
    SyntheticEcgOptions wide;
    for (const auto& r : DetectionRhythms(250))
        if (r.name == "rsr_wide_qrs") wide = r.options;
    nlohmann::json request;
    request["ItemsCount"] = 3;
    request["Item0"] = Item(normal, "01.06.2024 09:00:00", 1);
    request["Item1"] = Item(normal, "05.06.2024 09:00:00", 2);
    request["Item2"] = Item(wide, "09.06.2024 09:00:00", 3);
    const std::string text = request.dump();
    const auto answer = ProcessListRequest(TByteArray(text.begin(), text.end()));
    ASSERT_TRUE(answer.has_value());
    const auto doc = nlohmann::ordered_json::parse(*answer);

    // The finding's statement is the first code of the snapshot's record; its
    // text follows the opening of a new finding, dated with item 1.
    const auto& full = doc["FullParam"];
    const int takt = std::stoi(full["dp_takt"].get<std::string>());
    const auto& record = full["dp_zu_din"];
    EXPECT_NE(record["zakl"][0]["1"], "0");
    const int grade = std::stoi(record["cito"].get<std::string>());
    EXPECT_EQ(takt, grade < 3 ? grade : grade + 8);
    EXPECT_GE(grade, 2);

    const auto& series = doc["dynamicDecisionwitSeriesECG"];
    EXPECT_EQ(series["recomendationComment"]["font"], grade < 3 ? "3" : std::to_string(takt));
    EXPECT_EQ(series["strings1"], nlohmann::ordered_json::object());
    const std::string opening = "-по сравнению с предыдущей ЭКГ от 05.06.24 отмечается появление ";
    ASSERT_TRUE(series["strings2"].contains("text1"));
    EXPECT_EQ(series["strings2"]["font1"], 1);
    const std::string finding = series["strings2"]["text1"].get<std::string>();
    EXPECT_EQ(finding.substr(0, opening.size()), opening);
    EXPECT_GT(finding.size(), opening.size());
}
