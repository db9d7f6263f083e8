// A refusal of the analysis says why in the log: the refusal lines of the
// runner are followed by one line naming the check that refused the ECG,
// also where the check writes no line into the conclusion.  The answer stays
// the refusal it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/analysis_refusal.h"
#include "analysis/work_area.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/edf_builder.h"
#include "support/request_answers.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

constexpr const char* kDate = "07.06.2024 10:15:00";
constexpr const char* kEarlierDate = "01.06.2024 09:00:00";
constexpr const char* kRefusalLine = "processing отказ";
constexpr const char* kCheckLine = "analysis refused: ";

using Edit = std::function<void(SyntheticEcg&)>;

// The item document of a generated recording, its samples changed by `edit`.
std::string Item(const SyntheticEcgOptions& o, const Edit& edit = nullptr, const char* date = kDate, int id = 2) {
    SyntheticEcg ecg = GenerateSyntheticEcg(o);
    if (edit) edit(ecg);
    return ItemDocument(BuildEdf(SyntheticEcgToEdf(ecg)), date, id);
}

// Leads (1 I .. 12 V6) without a signal: all 0, or a slow ripple of 10 uV.
Edit Flat(std::vector<int> leads) {
    return [leads](SyntheticEcg& ecg) {
        for (int lead : leads)
            for (int16_t& v : ecg.leads[static_cast<std::size_t>(lead - 1)]) v = 0;
    };
}
Edit Ripple() {
    return [](SyntheticEcg& ecg) {
        for (auto& lead : ecg.leads)
            for (std::size_t i = 0; i < lead.size(); ++i) lead[i] = static_cast<int16_t>(i % 3);
    };
}

SyntheticEcgOptions Plain(void (*change)(SyntheticEcgOptions&)) {
    SyntheticEcgOptions o = PlainRecording();
    change(o);
    return o;
}

// Twelve leads without a beat.
std::string NoBeat(const char* date = kDate, int id = 2) { return Item(PlainRecording(), Ripple(), date, id); }

// A normal recording with two beats in its 10 s.
std::string TwoBeats(const char* date = kDate, int id = 2) {
    return Item(Plain([](SyntheticEcgOptions& o) { o.heart_rate_bpm = 12; }), nullptr, date, id);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

const std::string kNoQrs = "no QRS complex found in lead group 1: none of its first ranked leads has an R or S wave";
const std::string kFewComplexes = "fewer than 3 QRS complexes in lead group 1";

class AnalysisRefusalLog : public DefaultTablesTest {
protected:
    std::filesystem::path LogFile() const { return dir_.path() / "log" / "vuzodarovaza.log"; }
};

}  // namespace

// Every check that a generated recording reaches, each with its exact line,
// alone and in lists: after a normal item (the refused item is analysed
// again for the answer), after an item refused by another check, and in a
// list of its own, where the answer takes the interpretation of the item's
// own analysis again.  Every refusal line of the request, in order, is
// followed by the line of its check.
TEST_F(AnalysisRefusalLog, EveryRefusalNamesItsCheck) {
    const std::string normal = Item(PlainRecording(), nullptr, kEarlierDate, 1);
    // Three beats, the first cut by the record start and 0.35 s before the
    // second: the first is dropped, and two are left.
    const SyntheticEcgOptions cut_first = Plain([](SyntheticEcgOptions& o) {
        o.first_r_s = 0.12;
        o.beats = {BeatPlan{}, BeatPlan{BeatKind::kNormal, 0.35}, BeatPlan{BeatKind::kNormal, 3.5}};
    });
    const SyntheticEcgOptions noise1000 = Plain([](SyntheticEcgOptions& o) { o.noise_uv = 1000; });
    struct Case {
        const char* name;
        bool list;  // a list request, else the one item sent alone
        std::vector<std::string> items;
        std::vector<std::string> checks;  // of every refusal line, in order
    } cases[] = {
        {"no beat", false, {NoBeat()}, {kNoQrs}},
        {"aVL alone", false, {ItemDocument(EdfOfLeads(PlainRecording(), {5}), kDate, 2)}, {kNoQrs}},
        {"2 s", false, {Item(Plain([](SyntheticEcgOptions& o) { o.duration_s = 2; }))}, {kNoQrs}},
        {"two beats", false, {TwoBeats()}, {kFewComplexes}},
        {"first beat cut by the start", false, {Item(cut_first)}, {kFewComplexes}},
        {"lead II alone, 1000 uV noise", false, {ItemDocument(EdfOfLeads(noise1000, {2}), kDate, 2)},
         {"fewer than 2 normal beats per 10 s in lead group 1"}},
        {"1000 uV noise", false, {Item(noise1000)},
         {"no lead of lead group 1 has a usable cycle to lead the delineation"}},
        {"400 uV noise",
         false,
         {Item(Plain([](SyntheticEcgOptions& o) { o.noise_uv = 400; }))},
         {"no cycle of lead group 1 to find the characteristic P wave in"}},
        {"V2 flat", false, {Item(PlainRecording(), Flat({8}))}, {"fewer than 2 delineated cycles per 10 s in lead V2"}},
        {"aVF flat", false, {Item(PlainRecording(), Flat({6}))},
         {"the averaged cycle of lead AVF cannot be delineated and is flat"}},
        {"aVL alone after a normal item",
         true,
         {normal, ItemDocument(EdfOfLeads(PlainRecording(), {5}), kDate, 2)},
         {kNoQrs, kNoQrs}},
        {"two beats after an item with no beat", true, {NoBeat(kEarlierDate, 1), TwoBeats()},
         {kNoQrs, kFewComplexes, kFewComplexes}},
        {"no beat after two beats", true, {TwoBeats(kEarlierDate, 1), NoBeat()}, {kFewComplexes, kNoQrs, kNoQrs}},
        {"two beats in a list of its own, its interpretation taken again", true, {TwoBeats()},
         {kFewComplexes, kFewComplexes}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(LogFile());
        const std::string answer = c.list ? ListAnswer(c.items) : ShortAnswer(c.items[0]);
        ASSERT_FALSE(answer.empty());
        const ordered_json doc = ordered_json::parse(answer);
        EXPECT_EQ(doc["commonRec"]["code"], "0") << answer;
        EXPECT_EQ(doc["commonRec"]["text"], "Отказ ") << answer;

        const std::vector<std::string> log = Lines(ReadFile(LogFile()));
        std::vector<std::string> checks;
        for (std::size_t k = 0; k < log.size(); ++k) {
            if (log[k].find(kRefusalLine) == std::string::npos) continue;
            ASSERT_LT(k + 1, log.size());
            const std::size_t at = log[k + 1].find(kCheckLine);
            ASSERT_NE(at, std::string::npos) << log[k + 1];
            checks.push_back(log[k + 1].substr(at + std::string(kCheckLine).size()));
        }
        EXPECT_EQ(checks, c.checks);
    }
}

// The preparation's refusal is named after the check that refused the ECG
// where it was another check, or the same check of another group.
TEST_F(AnalysisRefusalLog, ThePreparationsRefusalIsNamedWhereItDiffers) {
    const auto set = [](RefusalRecord& r, RefusalCheck check, int16_t group) {
        r.Check = check;
        r.Group = group;
        r.Lead = 0;
    };
    AnalysisRefusal& refusal = WA().refusal;
    const std::string prepared = " (the signal preparation refused first: ";
    set(refusal.Refused, RefusalCheck::kFewComplexes, 1);
    set(refusal.Preparation, RefusalCheck::kNoQrsFound, 1);
    EXPECT_EQ(AnalysisRefusalText(), kFewComplexes + prepared + kNoQrs + ")");
    set(refusal.Refused, RefusalCheck::kNoQrsFound, 2);
    const std::string group2 =
        "no QRS complex found in lead group 2: none of its first ranked leads has an R or S wave";
    EXPECT_EQ(AnalysisRefusalText(), group2 + prepared + kNoQrs + ")");
    set(refusal.Refused, RefusalCheck::kNoQrsFound, 1);
    EXPECT_EQ(AnalysisRefusalText(), kNoQrs);
    set(refusal.Preparation, RefusalCheck::kNone, 0);
    EXPECT_EQ(AnalysisRefusalText(), kNoQrs);
}

// The checks that refuse without a message line of their own, for which the
// runner writes "few normal complexes" into the answer of a recording of
// fewer than twelve leads: no QRS found, too few normal beats and no mean RR
// interval; every other check writes its own line.
TEST_F(AnalysisRefusalLog, ChecksThatRefuseWithoutALineOfTheirOwn) {
    using C = RefusalCheck;
    const std::pair<C, bool> checks[] = {
        {C::kNone, false},
        {C::kLeadLayout, false},
        {C::kNoQrsFound, true},
        {C::kFewComplexes, false},
        {C::kLowQrsAmplitude, false},
        {C::kFewNormalBeats, true},
        {C::kNoMeanRr, true},
        {C::kNoReferencedCycle, false},
        {C::kFewDelineatedCycles, false},
        {C::kNoLeadingLead, false},
        {C::kFlatAveragedCycle, false},
        {C::kUnclearLeads, false},
        {C::kNoPWaveCycles, false},
        {C::kNoPWaveFewCycles, false},
        {C::kDenseArtefacts, false},
    };
    for (const auto& [check, without_line] : checks)
        EXPECT_EQ(RefusesWithoutLine(check), without_line) << static_cast<int>(check);
}
