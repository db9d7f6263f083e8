// A list request leaves nothing of its series behind for the next request:
// the atrial-wave search of a later single ECG must not read the counts of
// atrial fibrillation and flutter that the list's items gathered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "conclusion/conclusion_area.h"
#include "jni/request_entry.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;

namespace {

std::string Item(const SyntheticEcgOptions& o, const std::string& date, int id) {
    return ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o))), date, id);
}

SyntheticEcgOptions Fibrillation(uint32_t seed) {
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    o.noise_uv = 5.0;
    o.seed = seed;
    o.atrial.rhythm = AtrialRhythm::kFibrillation;
    return o;
}

std::string Short(const std::string& item) {
    const auto answer = ProcessShortRequest(TByteArray(item.begin(), item.end()));
    return answer.value_or("");
}

class SeriesCarryOver : public ProcessStateTest {};

}  // namespace

// Two fibrillation recordings as a list, then a single recording: within
// the list the last item's wave search reads the series' two atrial
// findings; the single request that follows reads none.
TEST_F(SeriesCarryOver, ListLeavesNoAtrialHistoryForTheNextRequest) {
    ScopedWorkDir dir;
    std::filesystem::copy(CARDIO_DEFAULT_TABLES, dir.path() / "us", std::filesystem::copy_options::recursive);
    nlohmann::json request;
    request["ItemsCount"] = 2;
    request["Item0"] = Item(Fibrillation(21), "01.06.2024 09:00:00", 1);
    request["Item1"] = Item(Fibrillation(22), "05.06.2024 09:00:00", 2);
    const std::string list = request.dump();

    SyntheticEcgOptions flutter;
    flutter.sample_rate = 500;
    flutter.noise_uv = 20.0;
    flutter.seed = 33;
    flutter.atrial.rhythm = AtrialRhythm::kFlutter;
    flutter.atrial.conduction = {4};
    for (auto& v : flutter.atrial.flutter_mv) v *= 0.06;
    const std::string item = Item(flutter, "07.06.2024 09:00:00", 3);

    const std::string first = Short(item);
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(ProcessListRequest(TByteArray(list.begin(), list.end())).has_value());
    EXPECT_EQ(WA().patient.SeriesAtrialHistory, 2);  // the list's last item saw both
    EXPECT_EQ(CA().carried.SeriesPosition, 0);
    EXPECT_EQ(CA().carried.SeriesEcgCount, 0);

    EXPECT_EQ(Short(item), first);
    EXPECT_EQ(WA().patient.SeriesAtrialHistory, 0);
}
