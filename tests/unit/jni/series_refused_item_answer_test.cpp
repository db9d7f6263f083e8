// List requests with the default tables in which an item before the last
// is refused, cannot be loaded, is paced, or comes back with the stored
// snapshot of a refusal: the last item is compared with the nearest earlier
// item that was analysed (and is not paced), and its answer is that of the
// list without that item.  A refused last item (its analysis, its tables,
// its rule stack, its paced rhythm) shows no recommendation of the item
// before it and names no earlier ECG; a paced last item answers as when
// alone, and a change of its rate is the finding of its comparison, which
// names the ECG it was compared with.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jni/request_entry.h"
#include "records/tpar.h"
#include "support/process_state.h"
#include "support/request_answers.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"
#include "support/table_writer.h"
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

enum class Fault { kNone, kFlat, kUnscalable, kPaced };

// kFlat: no beats at all, the analysis refuses the recording; kUnscalable:
// samples that cannot be scaled (an empty digital range, minimum equal to
// maximum), the item cannot be loaded; kPaced: ventricular pacing at
// `paced_rate` per minute, marked paced ("ivr" "1"), which the tables leave
// unevaluated.
std::string Item(const SyntheticEcgOptions& options, const std::string& date, int id, Fault fault = Fault::kNone,
                 double paced_rate = 70) {
    SyntheticEcgOptions o = options;
    if (fault == Fault::kPaced) {
        o.heart_rate_bpm = paced_rate;
        o.pacing = true;
        o.qrs_scale = 1.6;
    }
    SyntheticEcg ecg = GenerateSyntheticEcg(o);
    if (fault == Fault::kFlat)
        for (auto& lead : ecg.leads)
            for (std::size_t i = 0; i < lead.size(); ++i) lead[i] = static_cast<int16_t>(i % 3);
    EdfFile edf = SyntheticEcgToEdf(ecg);
    if (fault == Fault::kUnscalable)
        for (EdfSignal& signal : edf.signals) signal.digital_min = signal.digital_max;
    if (fault != Fault::kPaced) return ItemDocument(BuildEdf(edf), date, id);
    nlohmann::ordered_json item = nlohmann::ordered_json::parse(ItemDocument(BuildEdf(edf), date, id));
    item["ivr"] = "1";
    return item.dump();
}

class SeriesRefusedItemAnswer : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        std::filesystem::copy(CARDIO_DEFAULT_TABLES, dir.path() / "us", std::filesystem::copy_options::recursive);
    }
    static std::string List(const std::vector<std::string>& items) { return ListAnswer(items); }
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
    } cases[] = {{"refused", Fault::kFlat}, {"unloadable", Fault::kUnscalable}, {"paced", Fault::kPaced}};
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
    // Nothing was compared: no earlier ECG named, no earlier RR intervals.
    EXPECT_EQ(answer["dynamicDecision"]["ecgheader"], Json::object());
    EXPECT_EQ(answer["dynamicDecisionwithBaseECG"]["ecgheader"], Json::object());
    EXPECT_FALSE(answer.contains("rrIntervals_previous"));
    EXPECT_EQ(answer["dynamicDecisionwitSeriesECG"],
              Json::parse(R"({"cito":"false","dynamicCode":"0","recomendationComment":{"font":"3","text":""},)"
                          R"("strings1":{},"strings2":{}})"));
    EXPECT_EQ(List({a, b, Item(Normal(), "09.06.2024 09:00:00", 3, Fault::kUnscalable)}), "ERROR Processing List ECG");
}

// A paced first item leaves the ST elevation of the second its own
// conclusion: urgent, the acute injury named, nothing that dismisses it.
// With no other item before it (a refused one aside), nothing is compared:
// the answer is that of the second item alone.
TEST_F(SeriesRefusedItemAnswer, PacedEarlierItemLeavesTheReportedEcgItsConclusion) {
    const std::string paced = Item(Normal(), "01.06.2024 09:00:00", 1, Fault::kPaced);
    const std::string last = Item(StElevation(), "09.06.2024 09:00:00", 2);
    const std::string text = List({paced, last});
    ASSERT_EQ(text.find("ERROR"), std::string::npos) << text;
    const Json answer = Answer(text);
    EXPECT_EQ(answer["commonRec"]["code"], "7");
    EXPECT_EQ(answer["decision"]["cito"], "true");
    EXPECT_NE(answer["decision"]["abnormalities"].dump().find("Острое повреждение"), std::string::npos)
        << answer["decision"].dump();
    EXPECT_EQ(text.find("не требует обращения"), std::string::npos);
    EXPECT_EQ(text.find("Вариант нормы"), std::string::npos);
    EXPECT_EQ(answer, Answer(List({last})));
    // A refused item between them changes nothing.
    const std::string flat = Item(Normal(), "05.06.2024 09:00:00", 2, Fault::kFlat);
    EXPECT_EQ(Answer(List({paced, flat, last})), answer);
}

// A paced last item answers as when alone (the paced line, "Отказ", level
// 0), never a normal variant or "no change", and its series comment says
// nothing: the rate did not change, so no comparison stands.
TEST_F(SeriesRefusedItemAnswer, PacedLastItemAnswersAsAlone) {
    const std::string first = Item(StElevation(), "01.06.2024 09:00:00", 1);
    const std::string paced = Item(Normal(), "09.06.2024 09:00:00", 2, Fault::kPaced);
    const std::string text = List({first, paced});
    ASSERT_EQ(text.find("ERROR"), std::string::npos) << text;
    const Json answer = Answer(text);
    const Json alone = Answer(List({paced}));
    for (const char* member : {"decision", "commonRec", "abnormalityCodes", "shortComment"})
        EXPECT_EQ(answer[member], alone[member]) << member;
    EXPECT_EQ(answer["commonRec"], Json::parse(R"({"code":"0","text":"Отказ "})"));
    EXPECT_EQ(text.find("Вариант нормы"), std::string::npos);
    EXPECT_EQ(text.find("без динамики"), std::string::npos);
    EXPECT_EQ(text.find("Без динамики"), std::string::npos);
    EXPECT_EQ(text.find("не требует обращения"), std::string::npos);
    EXPECT_EQ(answer["dynamicRec"], Json::parse(R"({"code":"0","text":""})"));
    EXPECT_EQ(answer["dynamicDecisionwitSeriesECG"]["recomendationComment"]["text"], "");
}

// Items sent back with the "FullParam" of their own answers: the flat item's
// snapshot records its refusal, so it is passed over as when it was sent
// bare, and the ST elevation is compared with the normal first item.
TEST_F(SeriesRefusedItemAnswer, RestoredRefusalIsPassedOver) {
    const auto with_own_snapshot = [this](const std::string& item) {
        const Json own = Json::parse(List({item}));
        Json doc = Json::parse(item);
        doc["FullParam"] = own["FullParam"];
        return doc.dump();
    };
    const std::string normal = Item(Normal(), "01.06.2024 09:00:00", 1);
    const std::string flat = Item(Normal(), "05.06.2024 09:00:00", 2, Fault::kFlat);
    const std::string last = Item(StElevation(), "09.06.2024 09:00:00", 3);
    const std::string text = List({with_own_snapshot(normal), with_own_snapshot(flat), last});
    ASSERT_EQ(text.find("ERROR"), std::string::npos) << text;
    const Json answer = Answer(text);
    EXPECT_EQ(answer["dynamicRec"]["code"], "7");
    EXPECT_NE(answer["dynamicDecision"]["abnormalities"].dump().find("-Отмеч. появление Острое повреждение"),
              std::string::npos)
        << answer["dynamicDecision"].dump();
    EXPECT_EQ(answer, Answer(List({with_own_snapshot(normal), flat, last})));
}

// A paced last item whose rate rose from 72 to 110 per minute since the item
// before it: "decision" keeps the paced line alone, and the rate change is
// the finding of the comparison, listed in "dynamicDecision" with the
// urgent code that raises the common advice.  The comparison names the ECG
// it was compared with: its number and date in both "ecgheader" objects,
// its RR intervals as "rrIntervals_previous".  A paced
// ECG has no series recommendations, also when a base ECG could be chosen
// before the item it is compared with (three items).
TEST_F(SeriesRefusedItemAnswer, PacedRateChangeIsTheFindingOfTheComparison) {
    const std::string normal1 = Item(Normal(), "01.06.2024 09:00:00", 1);
    const std::string normal2 = Item(Normal(), "05.06.2024 09:00:00", 2);
    struct Case {
        const char* name;
        std::vector<std::string> items;
        const char* header;  // of the item compared with (the date its recording gives)
        const std::string& compared;
    } cases[] = {
        {"normal, paced", {normal1, Item(Normal(), "09.06.2024 09:00:00", 2, Fault::kPaced, 110)},
         R"({"num":"1","date":"7-6-24"})", normal1},
        {"normal, normal, paced", {normal1, normal2, Item(Normal(), "09.06.2024 09:00:00", 3, Fault::kPaced, 110)},
         R"({"num":"2","date":"7-6-24"})", normal2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = List(c.items);
        ASSERT_EQ(text.find("ERROR"), std::string::npos) << text;
        const Json answer = Answer(text);
        const Json& main = answer["decision"]["abnormalities"];
        EXPECT_EQ(main.size(), 2u) << main.dump();
        EXPECT_NE(main.value("abnormality1", "").find("Ритм электрокардиостимулятора"), std::string::npos)
            << main.dump();
        EXPECT_EQ(answer["shortComment"], "ОТКАЗ");
        EXPECT_EQ(answer["decision"]["cito"], "false");
        const Json& change = answer["dynamicDecision"];
        const std::string listed = change["abnormalities"].dump();
        EXPECT_NE(listed.find("- отмечается появление Тахикардии. Исключить ошибку кардиостимуляции"),
                  std::string::npos)
            << listed;
        EXPECT_NE(listed.find("ЧСС"), std::string::npos) << listed;
        EXPECT_EQ(change["cito"], "true");
        EXPECT_EQ(change["dynamicCode"], "7");
        // Refused, yet the comparison it reports names the ECG it was
        // compared with.
        EXPECT_EQ(change["ecgheader"], Json::parse(c.header));
        EXPECT_EQ(answer["dynamicDecisionwithBaseECG"]["ecgheader"], Json::parse(c.header));
        const Json compared = Answer(List({c.compared}));
        ASSERT_TRUE(compared.contains("rrIntervals"));
        EXPECT_EQ(answer.value("rrIntervals_previous", Json()), compared["rrIntervals"]);
        EXPECT_EQ(answer["dynamicDecisionwithBaseECG"]["abnormalities"], change["abnormalities"]);
        EXPECT_EQ(answer["commonRec"]["code"], "7");
        EXPECT_EQ(answer["dynamicRec"]["code"], "7");
        EXPECT_EQ(answer["dynamicDecisionwitSeriesECG"],
                  Json::parse(R"({"cito":"true","dynamicCode":"7","recomendationComment":{"font":"3","text":""},)"
                              R"("strings1":{},"strings2":{}})"));
    }
}

// Every refusal of the reported ECG leaves it compared with nothing: its
// analysis refused (no beats), its tables not in force (the folder missing
// or one file cut short), its rules nesting past the rule stack (a rule that
// holds below 65 per minute and then names itself, against a last item at
// 58 per minute), its paced rhythm at the earlier ECG's rate.  Each answers
// the refusal, both comparison objects name no earlier ECG and no earlier
// RR text is given; the same list of two analysed ECGs names the first.
TEST_F(SeriesRefusedItemAnswer, EveryRefusalOfTheReportedEcgNamesNoEarlierEcg) {
    const std::filesystem::path us = dir.path() / "us";
    const auto fresh_tables = [&us] {
        std::filesystem::remove_all(us);
        std::filesystem::copy(CARDIO_DEFAULT_TABLES, us, std::filesystem::copy_options::recursive);
    };
    const auto cut_short = [&us] {
        const std::filesystem::path file = us / "us7.dta";
        std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
    };
    const auto nesting_rule = [&us] {
        std::filesystem::remove_all(us);
        nlohmann::json slow = {{"Group", 1}, {"Param", tpar::ecg_field::kHeartRate}, {"Relation", 1}, {"Threshold", 65}};
        nlohmann::json rule = {{"TermKinds", {2, 5}}, {"TermRows", {1, 1}}, {"Combination", 1}, {"LeadMode", 1}};
        WriteMinimalTableSet(us, {{"us2.dta", nlohmann::json::array({slow})},
                                  {"us5.dta", nlohmann::json::array({rule})},
                                  {"us0.dta", {{"Entries", {-5, 1, -7, 1}}}}});
    };
    SyntheticEcgOptions slow = Normal();
    slow.heart_rate_bpm = 58;
    const std::string first = Item(Normal(), "01.06.2024 09:00:00", 1);
    const std::string st = Item(StElevation(), "09.06.2024 09:00:00", 2);
    struct Case {
        const char* name;
        std::string last;
        std::function<void()> tables;
        const char* reason;
    } cases[] = {
        {"analysis refused", Item(Normal(), "09.06.2024 09:00:00", 2, Fault::kFlat), [] {}, "Отказ"},
        {"tables missing", st, [&us] { std::filesystem::remove_all(us); }, "Таблицы решающих правил не загружены"},
        {"tables cut short", st, cut_short, "Таблицы решающих правил не загружены"},
        {"rule stack", Item(slow, "09.06.2024 09:00:00", 2), nesting_rule, "зацикливание STEKa"},
        {"paced", Item(Normal(), "09.06.2024 09:00:00", 2, Fault::kPaced), [] {}, "Ритм электрокардиостимулятора"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_tables();
        c.tables();
        const std::string text = List({first, c.last});
        ASSERT_EQ(text.find("ERROR"), std::string::npos) << text;
        const Json answer = Answer(text);
        EXPECT_EQ(answer["shortComment"], "ОТКАЗ");
        EXPECT_NE(text.find(c.reason), std::string::npos) << answer["decision"].dump();
        EXPECT_EQ(answer["dynamicRec"], Json::parse(R"({"code":"0","text":""})"));
        EXPECT_EQ(answer["dynamicDecision"]["ecgheader"], Json::object());
        EXPECT_EQ(answer["dynamicDecisionwithBaseECG"]["ecgheader"], Json::object());
        EXPECT_FALSE(answer.contains("rrIntervals_previous"));
    }
    fresh_tables();
    const Json analysed = Answer(List({first, st}));
    EXPECT_EQ(analysed["dynamicDecision"]["ecgheader"]["num"], "1");
    EXPECT_EQ(analysed["dynamicDecisionwithBaseECG"]["ecgheader"]["num"], "1");
    EXPECT_TRUE(analysed.contains("rrIntervals_previous"));
}

namespace {

// Twelve leads of 300 microvolts of Gaussian noise and no beat: read as a
// recording that holds no ECG (statement 124, level 8).
SyntheticEcgOptions Noise() {
    SyntheticEcgOptions o = Normal();
    o.sample_rate = 500;
    o.max_beats = 0;
    o.noise_uv = 300;
    o.seed = 11;
    return o;
}

}  // namespace

// A recording read as holding no ECG takes no part in a comparison: reported
// after an anterior ST elevation it answers as when alone (no comparison, no
// earlier ECG named), and a normal ECG reported after it answers as when
// alone (level 1), the noise passed over as a refused item is.
TEST_F(SeriesRefusedItemAnswer, UnreadableRecordingTakesNoPartInAComparison) {
    const std::string noise = Item(Noise(), "05.06.2024 09:00:00", 2);
    const Json noise_alone = Answer(List({noise}));
    ASSERT_EQ(noise_alone["decision"]["regRec"]["code"], "124") << noise_alone["decision"].dump();
    ASSERT_EQ(noise_alone["commonRec"]["code"], "8");

    const std::string st = Item(StElevation(), "01.06.2024 09:00:00", 1);
    const std::string noise_after_st = List({st, noise});
    ASSERT_EQ(noise_after_st.find("ERROR"), std::string::npos) << noise_after_st;
    const Json reported_noise = Answer(noise_after_st);
    EXPECT_EQ(reported_noise, noise_alone);
    EXPECT_FALSE(reported_noise.contains("rrIntervals_previous"));
    EXPECT_EQ(noise_after_st.find("Не регистрируется"), std::string::npos);

    const std::string normal = Item(Normal(), "09.06.2024 09:00:00", 3);
    const Json normal_alone = Answer(List({normal}));
    ASSERT_EQ(normal_alone["commonRec"]["code"], "1");
    const std::string normal_after_noise = List({noise, normal});
    ASSERT_EQ(normal_after_noise.find("ERROR"), std::string::npos) << normal_after_noise;
    const Json reported_normal = Answer(normal_after_noise);
    EXPECT_EQ(reported_normal, normal_alone);
    EXPECT_EQ(reported_normal["commonRec"]["code"], "1");
    EXPECT_EQ(normal_after_noise.find("появление"), std::string::npos);
    // Sent back with the "FullParam" of its own answer, the noise is passed
    // over all the same.
    Json restored = Json::parse(noise);
    restored["FullParam"] = Json::parse(List({noise}))["FullParam"];
    EXPECT_EQ(Answer(List({restored.dump(), normal})), normal_alone);
}
