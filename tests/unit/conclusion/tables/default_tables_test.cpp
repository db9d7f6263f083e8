// The default table set compiled by the build: the library loads it with the
// tables in force, statements, order lists, phrases and explanation lines as
// the source gives them; and every statement test vector of the source gives
// its statement the status it names; a vector of a statement of the
// comparison does so between the statements of two ECGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "base/process_context.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "conclusion/inference.h"
#include "conclusion/process_context.h"
#include "conclusion/tables/decision_tables.h"
#include "support/process_state.h"
#include "support/table_folder_load.h"
#include "support/rule_tables.h"
#include "support/temp_dir.h"
#include "tables/table_compiler.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class DefaultTables : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        BaseProcess().MainLog = std::make_unique<TMyLog>();
        std::filesystem::copy(CARDIO_DEFAULT_TABLES, us(), std::filesystem::copy_options::recursive);
        ConclusionProcess().DataFolder = us().string();
    }
    std::filesystem::path us() const { return dir.path() / "us"; }
    // The default set loaded for twelve leads and the measurement record
    // filled with a statement test vector's values and codes.
    void LoadWithVector(const nlohmann::json& v) {
        LoadTwelveLeadTablesFrom(us().string());
        ASSERT_EQ(CA().tables.TablesInForce, 1);
        Tpar& m = WA().meas.Measurements;
        for (const nlohmann::json& c : v["values"]) m.Values[c[0].get<int>()][c[1].get<int>()] = c[2].get<float>();
        for (const nlohmann::json& c : v["ecg_codes"]) m.EcgCodes[c[0].get<int>()] = c[1].get<int16_t>();
        for (const nlohmann::json& c : v["lead_codes"])
            m.LeadCodes[c[0].get<int>()][c[1].get<int>()] = c[2].get<int16_t>();
    }
    ScopedWorkDir dir;
};

table_compiler::CompiledSet CompiledSource() {
    return table_compiler::Compile(
        table_compiler::ReadSourceFolder(std::filesystem::path(CARDIO_SOURCE_DIR) / "tables" / "src"));
}

TEST_F(DefaultTables, LoadWithTheTablesInForce) {
    LoadDecisionTables();
    const LoadedDecisionTables& t = CA().tables;
    EXPECT_EQ(t.TablesInForce, 1);
    for (const std::string& line : BaseProcess().MainLog->lines()) {
        EXPECT_EQ(line.find("ERROR loadus "), std::string::npos) << line;
        EXPECT_EQ(line.find("unverified"), std::string::npos) << "the set carries its manifest: " << line;
    }

    // Statements at their fixed numbers, with the texts and classes of the source.
    EXPECT_EQ(t.TableRowCounts[7], 127);
    EXPECT_EQ(t.Statements[41].Text, "Синусовый ритм");
    EXPECT_EQ(t.Statements[41].Severity, 1);
    // The rhythm not determined names no finding: of the normal class, right
    // after sinus rhythm in the output order.
    EXPECT_EQ(t.Statements[42].Text, "Ритм не определён");
    EXPECT_EQ(t.Statements[42].Severity, 1);
    EXPECT_EQ(t.StatementTables.StatementOrder[2], 42);
    EXPECT_EQ(t.Statements[24].Text, "блокада правой ножки пучка Гиса");
    EXPECT_EQ(t.Statements[24].Severity, 3);
    EXPECT_EQ(t.Statements[24].TwoDigitCode, 22);
    EXPECT_EQ(t.Statements[120].Text, "Пауза ритма ");
    EXPECT_EQ(t.Statements[78].Text, "Удлинение интервала QT до 0,50 с и более");
    EXPECT_EQ(t.Statements[78].Severity, 7);

    // A definite ST elevation is moved to the acute injury of class 7; the
    // possible form keeps class 6.
    EXPECT_EQ(t.Statements[14].Severity, 6);
    EXPECT_EQ(t.Statements[52].Text, "Острое повреждение миокарда с подъёмом сегмента ST ");
    EXPECT_EQ(t.Statements[52].Severity, 7);
    EXPECT_EQ(t.Statements[54].Severity, 7);

    // Texts in Cyrillic letters; a pattern on the ECG is a phenomenon.
    EXPECT_EQ(t.Statements[8].Text, "АВ-блокада I степени");
    EXPECT_EQ(t.Statements[19].Text, "Отрицательные зубцы Т ");
    EXPECT_EQ(t.Statements[127].Text, "Феномен WPW");
    EXPECT_EQ(t.Statements[26].Text, "Феномен ранней реполяризации желудочков");

    // The output order starts with the rhythm and ends with the advice; the
    // comparison's statements follow it.
    EXPECT_EQ(t.StatementTables.StatementOrder[1], 41);
    int last = 0, comparison = 0;
    for (int i = 1; i <= 127 && t.StatementTables.StatementOrder[i] != 0; ++i) {
        if (t.Statements[t.StatementTables.StatementOrder[i]].StatementKind != 2) {
            last = i;
            EXPECT_EQ(comparison, 0) << "a statement of one ECG after the comparison's at " << i;
        } else {
            ++comparison;
        }
    }
    EXPECT_EQ(t.StatementTables.StatementOrder[last], 60);
    EXPECT_GT(comparison, 0);
    EXPECT_EQ(t.Statements[74].StatementKind, 2);
    EXPECT_EQ(t.Statements[74].Severity, 7);

    // Phrases and the explanation lines in their Windows-1251 round trip.
    EXPECT_EQ(t.PhraseRecords[1].Texts[1], "Полная");
    EXPECT_EQ(t.PhraseRecords[1].Texts[2], "Неполная");
    EXPECT_EQ(t.PhraseRecords[31].Texts[1], "(правильная форма)");
    EXPECT_EQ(t.ExplanationLines[2], "Индекс Соколова-Лайона >= 35 мм");

    // The order list begins with the composite rules and holds the statements.
    EXPECT_EQ(t.RuleList.Entries[1], -5);
    bool statement_41 = false;
    for (int i = 1, kind = 5; i <= 1500 && t.RuleList.Entries[i] != 0; ++i) {
        if (t.RuleList.Entries[i] < 0) kind = -t.RuleList.Entries[i];
        else if (kind == 7 && t.RuleList.Entries[i] == 41) statement_41 = true;
    }
    EXPECT_TRUE(statement_41);
}

// The default set damaged as a copy can be: one flipped byte, an emptied or
// cut table, with its manifest or without.  Each is refused, the log line
// naming the file; without the manifest the set alone loads, unverified.
TEST_F(DefaultTables, DamagedCopiesAreRefused) {
    struct Case {
        const char* name;
        bool keep_manifest;
        const char* file;
        long long cut_to;         // -1: one byte flipped instead
        std::string named;        // empty: in force
    };
    const auto ud10_size = static_cast<long long>(
        std::filesystem::file_size(std::filesystem::path(CARDIO_DEFAULT_TABLES) / "ud10.dta"));
    const Case cases[] = {
        {"one flipped byte", true, "us1.dta", -1, "\"us1.dta\" differs from its SHA-256"},
        {"one flipped byte, no manifest", false, "us1.dta", -1, ""},
        {"coded conditions emptied", false, "us1.dta", 0, "of \"us1.dta\", which holds 0"},
        {"thresholds emptied", false, "us2.dta", 0, "of \"us2.dta\", which holds 0"},
        {"change table emptied", false, "ud92.dta", 0, "\"ud92.dta\" holds no record"},
        {"statements cut inside a record", false, "us7.dta", 1235 * 100 + 17, "\"us7.dta\" holds 123517 bytes"},
        // The last dynamics condition is named by a statement's exception alone.
        {"dynamics conditions one whole record short", false, "ud10.dta", ud10_size - kUsl10Bytes,
         " exception 1 names row " + std::to_string(ud10_size / kUsl10Bytes) + " of \"ud10.dta\", which holds "},
        {"no manifest", false, nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(us());
        std::filesystem::copy(CARDIO_DEFAULT_TABLES, us(), std::filesystem::copy_options::recursive);
        if (!c.keep_manifest) std::filesystem::remove(us() / "manifest.txt");
        if (c.file != nullptr && c.cut_to >= 0) std::filesystem::resize_file(us() / c.file, static_cast<std::uintmax_t>(c.cut_to));
        if (c.file != nullptr && c.cut_to < 0) {
            std::string bytes = ReadFile(us() / c.file);
            bytes.at(bytes.size() / 2) = static_cast<char>(bytes.at(bytes.size() / 2) ^ 0x10);
            std::ofstream(us() / c.file, std::ios::binary | std::ios::trunc) << bytes;
        }
        BaseProcess().MainLog->ClearLines();
        LoadDecisionTables();
        std::vector<std::string> loadus, unverified;
        for (const std::string& line : BaseProcess().MainLog->lines()) {
            if (line.find("ERROR loadus ") != std::string::npos) loadus.push_back(line);
            if (line.find("unverified") != std::string::npos) unverified.push_back(line);
        }
        EXPECT_EQ(unverified.size(), c.keep_manifest ? 0u : 1u);
        if (c.named.empty()) {
            EXPECT_EQ(CA().tables.TablesInForce, 1);
            EXPECT_TRUE(loadus.empty()) << loadus.front();
            continue;
        }
        EXPECT_EQ(CA().tables.TablesInForce, 0);
        ASSERT_EQ(loadus.size(), 1u);
        EXPECT_NE(loadus[0].find(c.named), std::string::npos) << loadus[0];
    }
}

// Each vector of the source's statement tests, in a fresh process state with
// the default set loaded and all twelve leads analysed: its statement's
// status (definite 4 and 5, possible 2 and 3, absent 0 and 1) and, where the
// vector names one, the phrase flags of a row.
TEST_F(DefaultTables, StatementTestVectors) {
    using nlohmann::json;
    const auto set = CompiledSource();
    ASSERT_FALSE(set.tests.empty());
    for (const json& v : set.tests) {
        const int n = v["statement"];
        SCOPED_TRACE("statement " + std::to_string(n) + ": " + v["name"].get<std::string>());
        LoadWithVector(v);
        if (HasFatalFailure()) return;
        if (v.contains("now")) {
            // Two twelve-lead ECGs with the statements the vector names.
            SetEarlierEcgLeads({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
            WA().earlier.PreviousLeadCount = 12;
            for (const json& e : v["now"]) {
                const int s = e[0];
                CA().ecg.findings.FindingFlags.V7[s] = e[1].get<uint8_t>();
                for (const json& w : e[2]) CA().ecg.statements.StatementLocalisation[s][w.get<int>()] = 1;
            }
            for (const json& e : v["before"]) {
                const int s = e[0];
                CA().carried.PreviousStatementResults.Status[s] = e[1].get<uint8_t>();
                for (const json& w : e[2]) CA().carried.PreviousStatementResults.Localisation[s][w.get<int>() + 1] = 1;
            }
            CompareWithPreviousEcg();
        } else {
            InferConclusion();
        }

        const Sled& f = CA().ecg.findings.FindingFlags;
        const int status = f.V7[n];
        const std::string expect = v["expect"];
        if (expect == "present") EXPECT_GE(status, 4);
        else if (expect == "possible") EXPECT_TRUE(status == 2 || status == 3) << status;
        else EXPECT_LE(status, 1);
        if (v.contains("walls")) {
            for (int w = 1; w <= 7; ++w) {
                const bool listed = std::find(v["walls"].begin(), v["walls"].end(), json(w)) != v["walls"].end();
                EXPECT_EQ(CA().ecg.statements.StatementLocalisation[n][w] == 1, listed) << "wall " << w;
            }
        }
        if (v.contains("phrase")) {
            const int row = v["phrase"]["row"];
            EXPECT_EQ(f.PhraseFlags[row][1], v["phrase"]["flags"][0].get<int>()) << "phrase row " << row;
            EXPECT_EQ(f.PhraseFlags[row][2], v["phrase"]["flags"][1].get<int>()) << "phrase row " << row;
        }
    }
}

// Every statement of one ECG, established by its own test vector, is
// excluded once the same measurements carry a fastest ventricular rate above
// 300 per minute in the statement's rate text (lead I's row) with no lead
// holding an R wave of 1 mV (noise taken for complexes): the recording holds
// no ECG to read, and the one statement left stands in the closing group
// (124), asking for it to be repeated.
TEST_F(DefaultTables, NothingIsReadBesideAnUnreadableRecording) {
    using nlohmann::json;
    constexpr int kUnreadable = 124;
    constexpr float kImpossibleRate = 350.0f;
    constexpr float kNoiseR = 9.9f;  // mm: below the R wave of 1 mV
    const auto set = CompiledSource();
    int tried = 0;
    for (const json& v : set.tests) {
        const int n = v["statement"];
        if (v["expect"] != "present" || v.contains("now") || n == kUnreadable) continue;
        SCOPED_TRACE("statement " + std::to_string(n) + ": " + v["name"].get<std::string>());
        LoadWithVector(v);
        if (HasFatalFailure()) return;
        Tpar& m = WA().meas.Measurements;
        m.Values[0][tpar::ecg_field::kHighestRate] = kImpossibleRate;
        m.Values[1][tpar::ecg_field::kHighestRate] = kImpossibleRate;
        for (int lead = 1; lead <= 12; ++lead)
            m.Values[lead][tpar::lead_field::kR] = std::min(m.Values[lead][tpar::lead_field::kR], kNoiseR);
        InferConclusion();
        const auto& status = CA().ecg.findings.FindingFlags.V7;
        EXPECT_GE(status[kUnreadable], 4);
        for (int place = 1; place <= 127; ++place) {
            const int c = CA().tables.StatementTables.StatementOrder[place];
            if (c < 1) break;
            if (c != kUnreadable) {
                EXPECT_LE(status[c], 1) << "statement " << c;
            }
        }
        ++tried;
    }
    EXPECT_GT(tried, 0);
}

// A fast rhythm of alike wide complexes that the beats mark is a heart's
// ventricular rhythm, read as the wide-QRS tachycardia (45) and never as a
// recording to repeat (124), even where its averaged cycle keeps no QRS
// duration, no QT and no R wave of 1 mV, or its rate text reaches past 300
// per minute; nor does a QRS so left unmeasured read as narrow, for a
// junctional rhythm (40) beside it.  A QRS of 0.10 s or more measured under
// the mark is the wide complex the beats show, cut short where the T waves
// run into the complexes, and reads as wide, never as narrow; the mark makes
// no QRS measured below 0.10 s wide, and without it the same empty cycle is
// still unreadable and a QRS of 0.11 s no wide one.
TEST_F(DefaultTables, MarkedFastWideRhythmReadsTheWideTachycardia) {
    using nlohmann::json;
    constexpr int kWideTachycardia = 45;
    constexpr int kUnreadable = 124;
    constexpr int kJunctional = 40;
    constexpr int16_t kNoP = 1;
    constexpr float kNoiseR = 9.9f;  // mm: below the R wave of 1 mV
    struct Case {
        const char* name;
        bool marked;
        float qrs, qt, fastest;
        bool wide_tachycardia, unreadable;
    };
    const Case cases[] = {
        {"marked, cycle empty", true, 0.0f, 0.0f, 230.0f, true, false},
        {"marked, cycle empty, fastest 340 /min", true, 0.0f, 0.0f, 340.0f, true, false},
        {"marked, QRS 0.16 s, fastest 340 /min", true, 0.16f, 0.24f, 340.0f, true, false},
        {"marked, narrow QRS measured", true, 0.08f, 0.24f, 230.0f, false, false},
        {"marked, QRS 0.10 s measured", true, 0.10f, 0.24f, 230.0f, true, false},
        {"marked, QRS 0.11 s measured", true, 0.11f, 0.24f, 230.0f, true, false},
        {"marked, QRS 0.09 s measured", true, 0.09f, 0.24f, 230.0f, false, false},
        {"not marked, QRS 0.11 s measured", false, 0.11f, 0.24f, 230.0f, false, false},
        {"not marked, cycle empty", false, 0.0f, 0.0f, 230.0f, false, true},
    };
    const auto set = CompiledSource();
    const json* vt = nullptr;
    for (const json& v : set.tests)
        if (v["statement"] == kWideTachycardia && v["expect"] == "present" && !v.contains("now") &&
            v["name"].get<std::string>().rfind("ventricular tachycardia", 0) == 0)
            vt = &v;
    ASSERT_NE(vt, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadWithVector(*vt);
        if (HasFatalFailure()) return;
        Tpar& m = WA().meas.Measurements;
        m.Values[0][tpar::ecg_field::kHeartRate] = 220.0f;
        m.Values[0][tpar::ecg_field::kQrs] = c.qrs;
        m.Values[0][tpar::ecg_field::kQt] = c.qt;
        m.Values[0][tpar::ecg_field::kHighestRate] = c.fastest;
        m.Values[1][tpar::ecg_field::kHighestRate] = c.fastest;
        for (int lead = 1; lead <= 12; ++lead)
            m.Values[lead][tpar::lead_field::kR] = std::min(m.Values[lead][tpar::lead_field::kR], kNoiseR);
        m.LeadCodes[6][tpar::lead_code::kPPhase] = kNoP;  // aVF, as II: no P wave
        WA().beatresults.FastWideRhythm = c.marked ? 1 : 0;
        InferConclusion();
        const auto& status = CA().ecg.findings.FindingFlags.V7;
        EXPECT_EQ(status[kWideTachycardia] >= 4, c.wide_tachycardia) << int{status[kWideTachycardia]};
        EXPECT_EQ(status[kUnreadable] >= 4, c.unreadable) << int{status[kUnreadable]};
        if (c.marked && c.wide_tachycardia) {
            EXPECT_LE(status[kJunctional], 1);
        }
    }
}

// Beside a marked fast rhythm of wide complexes read as the wide-QRS
// tachycardia nothing is read off its complexes, also where the averaged
// cycle measures them cut short (a QRS of 0.11 s at 220 per minute): no
// right ventricular hypertrophy, no posterior fascicular block, no early
// repolarisation and no tall peaked T wave, each of which a narrower QRS
// alone lets stand.  The source's own vector of each finding, read alone
// with the mark set, still names it: the mark by itself removes nothing.
TEST_F(DefaultTables, NoComplexFindingBesideAMarkedWideTachycardiaCutShort) {
    using nlohmann::json;
    constexpr int kWideTachycardia = 45;
    constexpr int16_t kNoP = 1;
    struct Case {
        int statement;
        const char* vector;  // the name of the source's vector that names it
    };
    const Case cases[] = {
        {21, "axis +115, S 8 mm in V6, R 6 mm over S 4 mm in V1"},
        {21, "R 8 mm over S 3 mm in V1"},
        {5, "axis +110, rS in I and aVL, qR in III and aVF"},
        {26, "J elevation 1.5 mm with notch in V5, V6"},
        {123, "symmetric T 12 mm in V2, V3"},
        {123, "symmetric T 6 mm in II, aVF"},
    };
    const auto set = CompiledSource();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.statement) + ": " + c.vector);
        const json* found = nullptr;
        for (const json& v : set.tests)
            if (v["statement"] == c.statement && v["name"] == c.vector && !v.contains("now")) found = &v;
        ASSERT_NE(found, nullptr);
        const auto& status = CA().ecg.findings.FindingFlags.V7;

        LoadWithVector(*found);
        if (HasFatalFailure()) return;
        WA().beatresults.FastWideRhythm = 1;
        InferConclusion();
        EXPECT_GE(status[c.statement], 2) << "alone: " << int{status[c.statement]};
        EXPECT_LE(status[kWideTachycardia], 1) << "alone: " << int{status[kWideTachycardia]};

        LoadWithVector(*found);
        if (HasFatalFailure()) return;
        Tpar& m = WA().meas.Measurements;
        m.Values[0][tpar::ecg_field::kHeartRate] = 220.0f;
        m.Values[0][tpar::ecg_field::kQrs] = 0.11f;
        m.Values[0][tpar::ecg_field::kQt] = 0.24f;
        m.Values[0][tpar::ecg_field::kHighestRate] = 230.0f;
        m.Values[1][tpar::ecg_field::kHighestRate] = 230.0f;
        m.LeadCodes[2][tpar::lead_code::kPPhase] = kNoP;  // II
        m.LeadCodes[6][tpar::lead_code::kPPhase] = kNoP;  // aVF
        WA().beatresults.FastWideRhythm = 1;
        InferConclusion();
        EXPECT_GE(status[kWideTachycardia], 4) << int{status[kWideTachycardia]};
        EXPECT_LE(status[c.statement], 1) << int{status[c.statement]};
    }
}

}  // namespace
