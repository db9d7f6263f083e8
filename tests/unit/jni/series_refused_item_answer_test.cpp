// List requests with the default tables in which an item before the last
// is refused or cannot be loaded: the last item is compared with the nearest
// earlier item that was analysed, and its answer is that of the list without
// the refused item.  A refused last item shows no recommendation of the
// item before it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jni/request_entry.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Json = nlohmann::ordered_json;

SyntheticEcgOptions Normal() {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = 72;
    o.noise_uv = 5.0;
    o.seed = 3;
    return o;
}

// ST elevation in V1..V4.
SyntheticEcgOptions StElevation() {
    SyntheticEcgOptions o = Normal();
    for (int v = 0; v < 4; ++v) o.chest[static_cast<std::size_t>(v)].st = 0.3;
    return o;
}

enum class Fault { kNone, kFlat, kUnscalable };

// kFlat: no beats at all, the analysis refuses the recording; kUnscalable:
// samples that cannot be scaled (a physical range given in microvolts gives a
// sample divisor of 0), the item cannot be loaded.
std::string Item(const SyntheticEcgOptions& o, const std::string& date, int id, Fault fault = Fault::kNone) {
    SyntheticEcg ecg = GenerateSyntheticEcg(o);
    if (fault == Fault::kFlat)
        for (auto& lead : ecg.leads)
            for (std::size_t i = 0; i < lead.size(); ++i) lead[i] = static_cast<int16_t>(i % 3);
    EdfFile edf = SyntheticEcgToEdf(ecg);
    if (fault == Fault::kUnscalable)
        for (EdfSignal& signal : edf.signals) signal.physical_max = "12000";
    return ItemDocument(BuildEdf(edf), date, id);
}

class SeriesRefusedItemAnswer : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        std::filesystem::copy(CARDIO_DEFAULT_TABLES, dir.path() / "us", std::filesystem::copy_options::recursive);
    }
    static std::string List(const std::vector<std::string>& items) {
        nlohmann::json request;
        request["ItemsCount"] = static_cast<int>(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) request["Item" + std::to_string(i)] = items[i];
        const std::string text = request.dump();
        return ProcessListRequest(TByteArray(text.begin(), text.end())).value_or("");
    }
    // The answer without its stored snapshot, which holds the list positions.
    static Json Answer(const std::string& text) {
        Json doc = Json::parse(text);
        doc.erase("FullParam");
        return doc;
    }
    ScopedWorkDir dir;
};

}  // namespace

// The middle item refused or unloadable: the last item is compared with the
// first, its appearing ST elevation (an acute injury) is the urgent finding, and the answer is
// that of the list without the middle item.
TEST_F(SeriesRefusedItemAnswer, MiddleItemIsPassedOver) {
    const std::string first = Item(Normal(), "01.06.2024 09:00:00", 1);
    const std::string last = Item(StElevation(), "09.06.2024 09:00:00", 3);
    const std::string without = List({first, last});
    ASSERT_EQ(without.find("ERROR"), std::string::npos) << without;
    const Json expected = Answer(without);
    const std::string series = expected["dynamicDecisionwitSeriesECG"].dump();
    EXPECT_NE(series.find("Острое повреждение миокарда"), std::string::npos) << series;
    EXPECT_EQ(series.find("не требует обращения"), std::string::npos) << series;

    struct Case {
        const char* name;
        Fault fault;
    } cases[] = {{"refused", Fault::kFlat}, {"unloadable", Fault::kUnscalable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = List({first, Item(Normal(), "05.06.2024 09:00:00", 2, c.fault), last});
        ASSERT_EQ(text.find("ERROR"), std::string::npos) << text;
        EXPECT_EQ(Answer(text), expected);
    }
}

// A refused last item answers the refusal with an empty series member, no
// comparison line nor recommendation of the item before it; an unloadable
// last item fails the list.
TEST_F(SeriesRefusedItemAnswer, RefusedLastItemShowsNoEarlierRecommendation) {
    const std::string a = Item(Normal(), "01.06.2024 09:00:00", 1);
    const std::string b = Item(Normal(), "05.06.2024 09:00:00", 2);
    const Json answer = Answer(List({a, b, Item(Normal(), "09.06.2024 09:00:00", 3, Fault::kFlat)}));
    EXPECT_EQ(answer["shortComment"], "ОТКАЗ");
    EXPECT_EQ(answer["dynamicDecisionwitSeriesECG"],
              Json::parse(R"({"cito":"false","dynamicCode":"0","recomendationComment":{"font":"3","text":""},)"
                          R"("strings1":{},"strings2":{}})"));
    EXPECT_EQ(List({a, b, Item(Normal(), "09.06.2024 09:00:00", 3, Fault::kUnscalable)}), "ERROR Processing List ECG");
}
