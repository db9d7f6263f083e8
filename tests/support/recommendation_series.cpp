/*
 * Describes the decision tables as JSON, writes them to a temporary folder and has the library
 * load them, then composes recommendations for a series held partly in the fixture and partly in
 * the global conclusion area. SetUp lays down neutral tables, and Statement, List, ChangeRow and
 * OverloadRow alter only that JSON, so they count only if LoadTables runs afterwards. Series must
 * precede Snap, Base and Compose, as it rebuilds the snapshots and resets the base and both
 * comparisons.
 */
#include "support/recommendation_series.h"

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/process_context.h"
#include "conclusion/recommendations/recommendations.h"
#include "conclusion/tables/decision_tables.h"
#include "support/channel_lines.h"
#include "support/table_writer.h"

namespace ecg::test {
namespace {

using nlohmann::json;

// Makes `count` copies of `each`, so Zeros(55, Zeros(8)) is 55 rows of eight zeros.
json Zeros(int count, const json& each = 0) { return json::array_t(static_cast<std::size_t>(count), each); }

const char* const kLeadNames[12] = {"I", "II", "III", "AVR", "AVL", "AVF", "V1", "V2", "V3", "V4", "V5", "V6"};

}  // namespace

void RecommendationSeries::SetUp() {
    // The reset has to come first: it would wipe the client type and the lead names set below.
    ProcessStateTest::SetUp();
    LoadPhrases();
    ConclusionProcess().ClientType = 1;
    statements_ = Zeros(kStatementCount, json::object());
    statements_[0] = {{"Text", " Норма "}, {"Code", "1"}, {"Severity", 1}};
    usp_ = {{"StatementOrder", {1}}, {"TableRows", Zeros(55, Zeros(8))}};
    ud92_ = {{"RowStatement", Zeros(52)}};
    ud91_ = json::array();
    for (int lead = 1; lead <= 12; ++lead) {
        auto& field = WA().layout.LeadNames[lead];
        const std::string name = kLeadNames[lead - 1];
        // Byte 0 holds the length and the characters follow from byte 1: "AVR" is stored as 3, A,
        // V, R.
        field[0] = static_cast<uint8_t>(name.size());
        for (std::size_t i = 0; i < name.size(); ++i)
            field[static_cast<long long>(i) + 1] = static_cast<uint8_t>(name[i]);
    }
}

json& RecommendationSeries::Statement(int s, const std::string& text) {
    json& row = statements_[static_cast<std::size_t>(s - 1)];
    row["Text"] = text;
    return row;
}

// Overwrites from the first column on and leaves the rest, so a shorter list written over a longer
// one keeps the old tail.
void RecommendationSeries::List(int e, const std::vector<int>& statements) {
    json& row = usp_["TableRows"][static_cast<std::size_t>(e - 1)];
    for (std::size_t i = 0; i < statements.size(); ++i) row[i] = statements[i];
}

void RecommendationSeries::ChangeRow(int k, int s) { ud92_["RowStatement"][static_cast<std::size_t>(k - 1)] = s; }

// Missing rows before k are filled with empty objects: k = 3 on an empty table leaves rows 1 and 2
// empty.
void RecommendationSeries::OverloadRow(int k, const std::string& text, const std::vector<int>& statements) {
    while (static_cast<int>(ud91_.size()) < k) ud91_.push_back(json::object());
    ud91_[static_cast<std::size_t>(k - 1)] = {{"Text", text}, {"StatementList", statements}};
}

void RecommendationSeries::LoadTables() {
    const auto us = dir_.path() / "us";
    WriteMinimalTableSet(us, {{"us7.dta", statements_}, {"usp.dta", usp_}, {"ud92.dta", ud92_}, {"ud91.dta", ud91_}});
    ConclusionProcess().DataFolder = us.string();
    LoadDecisionTables();
    // A fatal failure here leaves only this function; the calling test goes on unless it checks
    // for it.
    ASSERT_EQ(CA().tables.TablesInForce, 1);
}

// `days` is either empty or holds at least `count` entries. A count of 3 makes item 2 the current
// one and item 1 the base; a count of 1 leaves the base index at -1.
void RecommendationSeries::Series(int count, const std::vector<int>& days) {
    n = count - 1;
    snaps.assign(static_cast<std::size_t>(count), TDinamicParams{});
    dates.assign(static_cast<std::size_t>(count), 0.0);
    usable.assign(static_cast<std::size_t>(count), 1);
    for (int k = 0; k < count; ++k)
        dates[static_cast<std::size_t>(k)] =
            EncodeDate(2024, 3, 1) + (days.empty() ? k : days[static_cast<std::size_t>(k)]);
    auto& series = CA().carried.series;
    series.BaseEcgIndex = static_cast<int16_t>(n - 1);
    series.PreviousCoversLeads = 1;
    series.BaseCoversLeads = 1;
    series.DynamicsResultA = din_rez{};
    series.DynamicsResultB = din_rez{};
    CA().ecg.result.CoreConclusion.Level = 1;
}

// `at` throws for an item outside the series, and so for any item before Series has been called.
TDinamicParams& RecommendationSeries::Snap(int k) { return snaps.at(static_cast<std::size_t>(k)); }
din_rez& RecommendationSeries::A() { return CA().carried.series.DynamicsResultA; }
din_rez& RecommendationSeries::B() { return CA().carried.series.DynamicsResultB; }
void RecommendationSeries::Base(int k) { CA().carried.series.BaseEcgIndex = static_cast<int16_t>(k); }

std::vector<std::string> RecommendationSeries::Compose() {
    // `n` is the index of the current item, one less than the number of snapshots passed with it.
    ComposeRecommendations(static_cast<int16_t>(n), SeriesItems{snaps, dates, usable});
    return NonBlankLines(TAKTECG);
}

}  // namespace ecg::test
