// The decision tables of a list request: its first standards initialisation
// loads and checks the set, every later one gives the tables as that
// loading left them, and a set changed meanwhile is read by the next
// request only.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/process_context.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/process_context.h"
#include "records/tpar.h"
#include "service/process_context.h"
#include "service/processor.h"
#include "service/request_driver.h"
#include "service/series_loop.h"
#include "service/series_step.h"
#include "support/default_set_recordings.h"
#include "support/edf_builder.h"
#include "support/process_state.h"
#include "support/synthetic_edf.h"
#include "support/table_writer.h"
#include "support/tables_folder_test.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::json;

namespace {

class RequestTables : public TablesFolderTest {
protected:
    // Lines of the log that contain `text`.
    static int Lines(const std::string& text) {
        int n = 0;
        for (const std::string& line : BaseProcess().MainLog->lines()) n += line.find(text) != std::string::npos;
        return n;
    }
};

// A set without a manifest logs one line per loading.
constexpr const char* kLoading = "loadus decision tables unverified";

TEST_F(RequestTables, AListProcessorLoadsTheSetOnceAndAnyOtherAtEveryInitialisation) {
    WriteMinimalTableSet(us());
    {
        TCGMProcessor proc;
        KeepRepeatedWork(proc);
        for (int k = 0; k < 3; ++k) {
            InitStandardECGORVEX(proc);
            EXPECT_EQ(CA().tables.TablesInForce, 1);
        }
        EXPECT_EQ(Lines(kLoading), 1);
    }
    BaseProcess().MainLog->ClearLines();
    TCGMProcessor plain;
    for (int k = 0; k < 3; ++k) InitStandardECGORVEX(plain);
    EXPECT_EQ(Lines(kLoading), 3);
}

TEST_F(RequestTables, ASetChangedDuringARequestIsReadByTheNextRequest) {
    WriteMinimalTableSet(us());
    TCGMProcessor proc;
    KeepRepeatedWork(proc);
    InitStandardECGORVEX(proc);
    ASSERT_EQ(CA().tables.TablesInForce, 1);
    // Emptied order list: a set not in force, once it is read.
    WriteMinimalTableSet(us(), {{"us0.dta", {{"Entries", json::array()}}}});
    InitStandardECGORVEX(proc);
    EXPECT_EQ(CA().tables.TablesInForce, 1) << "the request goes on with the set it loaded";
    EXPECT_EQ(Lines("ERROR loadus "), 0);

    TCGMProcessor next;
    KeepRepeatedWork(next);
    InitStandardECGORVEX(next);
    EXPECT_EQ(CA().tables.TablesInForce, 0);
    EXPECT_EQ(Lines("ERROR loadus "), 1);
    // A set refused at the loading stays refused for the rest of that request.
    WriteMinimalTableSet(us());
    InitStandardECGORVEX(next);
    EXPECT_EQ(CA().tables.TablesInForce, 0);
    EXPECT_EQ(Lines("ERROR loadus "), 1);
}

// What the conclusion writes into the tables (the test leads of a composite
// rule decided over the companion leads, in either bank, and the order list
// in force) is put back before the next ECG of the request.
TEST_F(RequestTables, WhatTheConclusionWritesIntoTheTablesIsPutBack) {
    const json rule = {{"Number", 1}, {"LeadMode", 10}, {"TestLeads", {7, 8, 9}}};
    WriteMinimalTableSet(us(), {{"us5.dta", json::array({rule})}, {"ud5.dta", json::array({rule})}});
    TCGMProcessor proc;
    KeepRepeatedWork(proc);
    InitStandardECGORVEX(proc);
    LoadedDecisionTables& t = CA().tables;
    ASSERT_EQ(t.CompositeRules[1].TestLeads[1], 7);
    ASSERT_EQ(t.DynamicsCompositeRules[1].TestLeads[3], 9);
    const uint8_t list = t.RuleListPtr;
    t.CompositeRules[1].TestLeads[1] = 2;
    t.CompositeRules[1].TestLeads[4] = 3;
    t.DynamicsCompositeRules[1].TestLeads[3] = 4;
    t.CompositeRules[kCompositeRuleRows].TestLeads[12] = 5;
    t.RuleListPtr = list == kSingleEcgRuleList ? kDynamicsRuleList : kSingleEcgRuleList;
    InitStandardECGORVEX(proc);
    EXPECT_EQ(t.CompositeRules[1].TestLeads[1], 7);
    EXPECT_EQ(t.CompositeRules[1].TestLeads[4], 0);
    EXPECT_EQ(t.DynamicsCompositeRules[1].TestLeads[3], 9);
    EXPECT_EQ(t.CompositeRules[kCompositeRuleRows].TestLeads[12], 0);
    EXPECT_EQ(t.RuleListPtr, list);
    EXPECT_EQ(Lines(kLoading), 1);
}

// A series step concludes with the tables as loaded, as it does right after a
// fresh loading.  Rule 2 is of lead mode 10: decided in its own right over
// the lead it was loaded with (V1, whose R is 2 mm), its R above 4 mm does
// not hold.  Rule 1, decided in V1 before it, nests it: nested, it is
// decided over the companion leads of V1 (III, aVF, V5, V6, whose R is 6 to
// 12 mm), which the conclusion writes into its test leads.  The list item's
// own analysis leaves them there for the series step that follows it.
TEST_F(RequestTables, ASeriesStepIsConcludedWithTheTablesAsLoaded) {
    const json tall_r = {{"Param", tpar::lead_field::kR}, {"Relation", 3}, {"Threshold", 4}, {"LeadMode", 1}};
    const json nesting = {{"TermKinds", {5}}, {"TermRows", {2}}, {"LeadMode", 2}, {"TestLeads", {7}}};
    const json companions = {
        {"TermKinds", {2}}, {"TermRows", {1}}, {"LeadMode", 10}, {"MinLeads", 1}, {"TestLeads", {7}}};
    WriteMinimalTableSet(us(), {{"us2.dta", json::array({tall_r})},
                                {"us5.dta", json::array({nesting, companions})},
                                {"us0.dta", {{"Entries", {-5, 2, 1, -7, 1}}}}});
    const std::string text = ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(PlainRecording()))),
                                          "07.06.2024 10:15:00", 1);
    // A processor of a list request of that one item.
    const auto list_processor = [&](TCGMProcessor& proc) {
        ConclusionProcess().DataFolder = us().string();
        KeepRepeatedWork(proc);
        proc.Items = {TByteArray(text.begin(), text.end())};
        proc.Snapshots.assign(1, TDinamicParams{});
        ServiceProcess().SeriesItemDates = {45450.43};
        ServiceProcess().SeriesItemNumbers = {1};
    };
    // The findings of the two rules after the last conclusion.
    const auto rules = [] {
        const auto& v5 = CA().ecg.findings.FindingFlags.V5;
        return std::vector<int>{v5[1], v5[2]};
    };

    // The series step alone, right after the loading.
    std::vector<int> fresh;
    {
        TCGMProcessor proc;
        list_processor(proc);
        InitStandardECGORVEX(proc);
        ASSERT_EQ(CA().tables.TablesInForce, 1);
        CA().carried.SeriesEcgCount = 1;
        proc.SeriesItemUsable = proc.SeriesItemRefused = proc.SeriesItemPaced = {0};
        ProcessSeriesItem(0, proc);
        fresh = rules();
    }
    EXPECT_EQ(fresh, (std::vector<int>{1, 0}));

    // The series loop: the item's own analysis, then its series step.
    ResetProcessState();
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    TCGMProcessor proc;
    list_processor(proc);
    fillDinamicParams(proc);
    ASSERT_EQ(proc.SeriesItemUsable, std::vector<uint8_t>{1});
    EXPECT_EQ(rules(), fresh);
    EXPECT_EQ(CA().tables.CompositeRules[2].TestLeads[1], 3) << "written by the series step's own conclusion";
}

}  // namespace
