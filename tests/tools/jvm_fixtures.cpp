// Writes the item documents that the JVM host tests send: synthetic 12-lead
// recordings at 250, 500 and 1000 samples per second, one of a patient with
// an artificial pacemaker, the rhythms of synthetic_rhythms.h at every rate
// ("rhythm-NAME-RATE.json"), and 10 s recordings of every lead layout (two
// groups of six, three groups of four, a single lead) at every rate
// ("layout-NAME-RATE.json"), recordings of a wide and of a narrow QRS
// ("qrs-wide.json", "qrs-narrow.json"), and decision-table sets, each a
// folder of the files of a "us" folder ("tables-NAME/"):
//   tables-oversized  the smallest set in force, but "us1.dta" of 231 rows
//   tables-wideqrs    one statement (44, class 4, explained) whose branch is
//                     the threshold condition QRS duration >= 0.12 s
//   tables-onestatement  one statement (1, class 2, explained) whose branch
//                     is the threshold condition heart rate >= 60
// For the answer section a recording at 75 per minute alone ("answer-75.json")
// and after an earlier one in a list request ("answer-75-list.json"), and the
// QRS and QT the measurement should find ("answer-75.truth", seconds).
// For the recommendations section a list request of three recordings four
// days apart ("series-rbbb-list.json"): the same normal recording twice, then
// a right bundle-branch block.
//   jvm_fixtures DIR
#include <exception>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/synthetic_edf.h"
#include "support/synthetic_rhythms.h"
#include "support/table_writer.h"

using namespace ecg::test;

namespace {

std::string Item(int rate, bool paced) {
    SyntheticEcgOptions o;
    o.sample_rate = rate;
    o.heart_rate_bpm = 70;
    o.noise_uv = 8.0;
    o.seed = static_cast<uint32_t>(rate) + (paced ? 1u : 0u);
    o.pacing = paced;
    if (paced) o.qrs_scale = 1.6;
    auto item = nlohmann::json::parse(ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o))),
                                                   "07.06.2024 10:15:00", 1));
    if (paced) item["ivr"] = "1";
    return item.dump();
}

// Lead layouts of the layout items.
enum class Layout { TwoGroups, ThreeGroups, SingleLead };

std::string LayoutItem(int rate, Layout layout) {
    SyntheticEcgOptions o;
    o.sample_rate = rate;
    o.heart_rate_bpm = 80;
    o.noise_uv = 5.0;
    o.seed = static_cast<uint32_t>(rate) + 7u;
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    auto keep = [&f](std::initializer_list<int> leads) {
        std::vector<EdfSignal> kept;
        for (int l : leads) kept.push_back(f.signals[static_cast<std::size_t>(l - 1)]);
        f.signals = kept;
    };
    switch (layout) {
        case Layout::TwoGroups:
            keep({1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12});
            f.recording = "G G1(I,II,III,V1,V2,V3) G2(R,L,F,V4,V5,V6)";
            break;
        case Layout::ThreeGroups:
            f.recording = "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)";
            break;
        case Layout::SingleLead:
            keep({2});
            break;
    }
    return ItemDocument(BuildEdf(f), "07.06.2024 10:15:00", 1);
}

// A sinus recording at 500 samples per second whose drawn QRS is stretched
// by `qrs_scale`.  The delineated QRS comes out narrower than drawn.
std::string QrsItem(double qrs_scale) {
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    o.heart_rate_bpm = 70;
    o.noise_uv = 5.0;
    o.seed = 41;
    o.qrs_scale = qrs_scale;
    return ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o))), "07.06.2024 10:15:00", 1);
}

// Drawn QRS scales of the QRS recordings: the wide one is measured well
// above 0.12 s, the narrow one well below.
constexpr double kWideQrsScale = 2.0;
constexpr double kNarrowQrsScale = 1.2;

// The smallest set in force with a first table one row too long.
void WriteOversizedTableSet(const std::filesystem::path& us) {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < 231; ++i) rows.push_back(nlohmann::json::object());
    WriteMinimalTableSet(us, {{"us1.dta", rows}});
}

// One statement, 44, of class 4 with its branches explained: it holds when
// the QRS duration of the ECG (measurement-record column 28, whole-ECG row)
// is at least 0.12 s.  Statement rows are addressed by their number, so rows
// 1..43 stand empty before it.
constexpr int kWideQrsStatement = 44;

void WriteWideQrsTableSet(const std::filesystem::path& us) {
    using nlohmann::json;
    json condition = {{"Number", 1}, {"Group", 1}, {"Param", 28}, {"Relation", 4}, {"Threshold", 0.12},
                      {"LeadMode", 0}};
    json statements = json::array();
    for (int i = 1; i < kWideQrsStatement; ++i) statements.push_back(json::object());
    statements.push_back({{"Text", " Уширение комплекса QRS "},
                          {"Code", "44"},
                          {"Severity", 4},
                          {"WriteOption", 1},
                          {"BranchKinds", {2}},
                          {"BranchRows", {1}}});
    WriteMinimalTableSet(us, {{"us2.dta", json::array({condition})},
                              {"us7.dta", statements},
                              {"us0.dta", {{"Entries", {-7, kWideQrsStatement}}}},
                              {"usp.dta", {{"StatementOrder", {kWideQrsStatement}}}}});
}

// A 75-per-minute recording at 500 samples per second with a little noise.
SyntheticEcg AnswerEcg(uint32_t seed) {
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    o.heart_rate_bpm = 75;
    o.noise_uv = 5.0;
    o.seed = seed;
    return GenerateSyntheticEcg(o);
}

// The EDF file of a recording made on `start_date` ("dd.mm.yy").
std::vector<uint8_t> EdfOn(const SyntheticEcg& ecg, const std::string& start_date) {
    SyntheticEdfOptions e;
    e.start_date = start_date;
    return BuildEdf(SyntheticEcgToEdf(ecg, e));
}

// The one statement, established by a whole-ECG heart rate of 60 or more
// and written with the explanation of that condition.
nlohmann::json OneStatementTables() {
    using nlohmann::json;
    json rate = json::object();
    rate["Group"] = 1;
    rate["Param"] = 31;
    rate["Relation"] = 4;  // >=
    rate["Threshold"] = 60;
    json statement = json::object();
    statement["Text"] = "Синусовый ритм ";
    statement["Code"] = "1";
    statement["Severity"] = 2;
    statement["WriteOption"] = 1;
    statement["BranchKinds"] = json::array({2});
    statement["BranchRows"] = json::array({1});
    return json{{"us2.dta", json::array({rate})}, {"us7.dta", json::array({statement})}};
}

// The list of the recommendations section.  The block's QRS is stretched to about
// 130 ms, so that the rsR' of V1 and the broad S of I and V6 are measured as
// a complete block.
constexpr double kRbbbQrsScale = 1.4;

std::string RbbbSeriesList() {
    SyntheticEcgOptions normal;
    normal.noise_uv = 5.0;
    normal.heart_rate_bpm = 80;
    normal.seed = 3;
    SyntheticEcgOptions block;
    for (const NamedRhythm& r : DetectionRhythms(250))
        if (r.name == "rsr_wide_qrs") block = r.options;
    block.qrs_scale = kRbbbQrsScale;
    const auto item = [](const SyntheticEcgOptions& o, const char* date, int id) {
        return ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o))), date, id);
    };
    nlohmann::ordered_json list;
    list["ItemsCount"] = 3;
    list["Item0"] = item(normal, "01.06.2024 09:00:00", 1);
    list["Item1"] = item(normal, "05.06.2024 09:00:00", 2);
    list["Item2"] = item(block, "09.06.2024 09:00:00", 3);
    return list.dump();
}

// ---- Recordings of the default table set ----
//
// The normal recording: 72 per minute, PQ 0.16 s, a QRS of about 0.09 s,
// frontal axis +60 degrees, 20 microvolts of noise, a man of 50 recorded on
// 07.06.2024.  Each finding recording draws one finding into it.

SyntheticEcgOptions NormalRecording(uint32_t seed) {
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    o.heart_rate_bpm = 72;
    o.pq_s = 0.16;
    o.qrs_scale = 0.95;
    o.frontal_axis_deg = 60.0;
    o.noise_uv = 20.0;
    o.seed = seed;
    return o;
}

// Right bundle-branch block: rSR' in V1 and V2, a deep broad S in I, V5 and
// V6 (leads I and II drawn by hand, the axis stays near +60), the QRS
// stretched by `qrs_scale`.
SyntheticEcgOptions RightBlock(double qrs_scale, uint32_t seed) {
    SyntheticEcgOptions o = NormalRecording(seed);
    o.qrs_scale = qrs_scale;
    o.frontal_axis_deg.reset();
    o.lead_i = {0.08, -0.02, 0.75, -0.50, 0.20};
    o.lead_ii = {0.15, -0.04, 0.90, -0.40, 0.30};
    o.chest[0] = {0.06, 0.00, 0.25, -0.60, -0.25};
    o.chest[0].r2 = 0.90;
    o.chest[1] = {0.06, 0.00, 0.35, -0.80, -0.15};
    o.chest[1].r2 = 0.70;
    o.chest[4] = {0.06, -0.04, 0.80, -0.70, 0.30};
    o.chest[5] = {0.05, -0.03, 0.50, -0.70, 0.25};
    return o;
}

// Left bundle-branch block: a broad notched R without q or s in I, V5 and
// V6, deep S in V1..V3, T opposite to the QRS.
SyntheticEcgOptions LeftBlock(double qrs_scale, uint32_t seed) {
    SyntheticEcgOptions o = NormalRecording(seed);
    o.qrs_scale = qrs_scale;
    o.frontal = {0.16, 0.0, 1.10, 0.0, -0.30};
    o.frontal.notch = 0.9;
    o.chest[0] = {0.06, 0.00, 0.10, -1.40, 0.40};
    o.chest[1] = {0.06, 0.00, 0.15, -1.80, 0.50};
    o.chest[2] = {0.06, 0.00, 0.25, -1.40, 0.40};
    o.chest[3] = {0.06, 0.00, 0.60, -0.60, 0.10};
    o.chest[4] = {0.06, 0.00, 1.20, 0.00, -0.30};
    o.chest[4].notch = 1.0;
    o.chest[5] = {0.05, 0.00, 1.10, 0.00, -0.30};
    o.chest[5].notch = 0.9;
    return o;
}

// The EDF file of a recording made on `date` ("dd.mm.yy") by a man born on
// `birth` ("dd.mm.yyyy").
std::vector<uint8_t> FindingEdf(const SyntheticEcgOptions& o, const std::string& date = "07.06.24",
                                const std::string& birth = "01.01.1974") {
    SyntheticEdfOptions e;
    e.start_date = date;
    e.patient = "X M " + birth + " X";
    return BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(o), e));
}

std::string FindingItem(const SyntheticEcgOptions& o, const std::string& birth = "01.01.1974") {
    return ItemDocument(FindingEdf(o, "07.06.24", birth), "07.06.2024 10:15:00", 1);
}

// A list request of items made on the given days ("dd.mm.yyyy"), numbered
// from 1.
std::string FindingList(const std::vector<std::pair<SyntheticEcgOptions, std::string>>& items) {
    nlohmann::ordered_json list;
    list["ItemsCount"] = items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& day = items[i].second;
        const std::string edf_date = day.substr(0, 6) + day.substr(8, 2);
        list["Item" + std::to_string(i)] = ItemDocument(FindingEdf(items[i].first, edf_date),
                                                        day + " 10:15:00", static_cast<int>(i) + 1);
    }
    return list.dump();
}

// Paced recordings at a rate: a pacing spike before every QRS, "ivr" "1".
SyntheticEcgOptions Paced(double rate, uint32_t seed) {
    SyntheticEcgOptions o = NormalRecording(seed);
    o.heart_rate_bpm = rate;
    o.pacing = true;
    o.qrs_scale = 1.6;
    return o;
}

std::string PacedList(double before, double now) {
    nlohmann::ordered_json list;
    list["ItemsCount"] = 2;
    auto item0 = nlohmann::json::parse(ItemDocument(FindingEdf(Paced(before, 61), "01.06.24"), "01.06.2024 10:15:00", 1));
    auto item1 = nlohmann::json::parse(ItemDocument(FindingEdf(Paced(now, 62)), "07.06.2024 10:15:00", 2));
    item0["ivr"] = "1";
    item1["ivr"] = "1";
    list["Item0"] = item0.dump();
    list["Item1"] = item1.dump();
    return list.dump();
}

// The finding recordings ("finding-NAME.json") and the comparison lists
// ("compare-NAME.json").
void AddFindingRecordings(std::vector<std::pair<std::string, std::string>>& files) {
    auto add = [&files](const std::string& name, const SyntheticEcgOptions& o) {
        files.emplace_back("finding-" + name + ".json", FindingItem(o));
    };
    const SyntheticEcgOptions normal = NormalRecording(101);
    add("normal", normal);
    add("rbbb", RightBlock(1.45, 102));
    auto with = [&normal](const std::function<void(SyntheticEcgOptions&)>& change) {
        SyntheticEcgOptions o = normal;
        change(o);
        return o;
    };
    for (double rate : {45.0, 110.0})
        add("rate-" + std::to_string(static_cast<int>(rate)), with([rate](auto& o) { o.heart_rate_bpm = rate; }));
    // PQ as measured runs about 0.01 s above the drawn one: 0.19, 0.20, 0.22
    // and 0.24 s.
    for (int pq : {185, 190, 210, 230})
        add("pq-" + std::to_string(pq), with([pq](auto& o) { o.pq_s = pq / 1000.0; }));
    // R in aVL stays below the 1.1 mV of left ventricular hypertrophy.
    add("axis-m35", with([](auto& o) {
        o.frontal_axis_deg = -35.0;
        o.frontal.r = 0.9;
    }));
    add("axis-120", with([](auto& o) { o.frontal_axis_deg = 120.0; }));
    // Sokolow-Lyon index S(V1) + R(V5) of 40 mm.
    const auto sokolow = with([](auto& o) {
        o.chest[0].s = -1.60;
        o.chest[4].r = 2.40;
    });
    add("sokolow-40", sokolow);
    files.emplace_back("finding-sokolow-40-young.json", FindingItem(sokolow, "01.01.1985"));
    // QTc of about 0.49 s at 72 per minute.
    add("qtc-049", with([](auto& o) { o.t_delay_s = 0.07; }));
    // ST elevation of 0.25 mV in II, III and aVF: ST and T along +90 degrees.
    add("st-inferior", with([](auto& o) {
        o.frontal_t_axis_deg = 90.0;
        o.frontal.st = 0.29;
    }));
    // T inversion in I, V5 and V6: the T axis at +150 degrees.
    add("tneg-lateral", with([](auto& o) {
        o.frontal_t_axis_deg = 150.0;
        o.chest[4].t = -0.30;
        o.chest[5].t = -0.30;
    }));
    add("af", with([](auto& o) { o.atrial.rhythm = AtrialRhythm::kFibrillation; }));
    add("flutter-21", with([](auto& o) {
        o.atrial.rhythm = AtrialRhythm::kFlutter;
        o.atrial.conduction = {2};
    }));
    add("bigeminy", with([](auto& o) { o.beats = WithVentricularBeats(0.90, 0.50, 1, 1, 40); }));
    add("sves", with([](auto& o) {
        // Every fourth beat a premature supraventricular one, then a pause.
        for (int i = 0; i < 16; ++i) {
            BeatPlan b;
            b.rr_s = 0.83;
            if (i % 4 == 3) b.kind = BeatKind::kPac, b.rr_s = 0.55;
            if (i % 4 == 0 && i > 0) b.rr_s = 1.05;
            o.beats.push_back(b);
        }
    }));
    add("lbbb-014", LeftBlock(1.55, 104));

    const SyntheticEcgOptions rbbb = RightBlock(1.45, 105);
    files.emplace_back("compare-normal-rbbb.json", FindingList({{normal, "01.06.2024"}, {rbbb, "07.06.2024"}}));
    files.emplace_back("compare-rbbb-normal.json", FindingList({{rbbb, "01.06.2024"}, {normal, "07.06.2024"}}));
    files.emplace_back("compare-normal-twice.json", FindingList({{normal, "01.06.2024"}, {normal, "07.06.2024"}}));
    SyntheticEcgOptions longer = NormalRecording(106);
    longer.pq_s = 0.18;
    longer.heart_rate_bpm = 77;
    files.emplace_back("compare-intervals.json", FindingList({{normal, "01.06.2024"}, {longer, "07.06.2024"}}));
    files.emplace_back("compare-four.json",
                       FindingList({{NormalRecording(107), "01.04.2024"}, {NormalRecording(108), "10.04.2024"},
                                    {RightBlock(1.45, 109), "30.05.2024"}, {RightBlock(1.45, 110), "07.06.2024"}}));
    {
        SyntheticEcgOptions lvh = NormalRecording(111);
        lvh.chest[0].s = -1.60;
        lvh.chest[4].r = 2.40;
        files.emplace_back("compare-normal-lvh.json", FindingList({{normal, "01.06.2024"}, {lvh, "07.06.2024"}}));
        files.emplace_back("compare-lvh-normal.json", FindingList({{lvh, "01.06.2024"}, {normal, "07.06.2024"}}));
    }
    {
        // A recording of noise alone, which the analysis refuses, between
        // two that it analyses.
        SyntheticEcgOptions noise = NormalRecording(112);
        noise.max_beats = 0;
        files.emplace_back("compare-refused.json",
                           FindingList({{NormalRecording(113), "01.06.2024"}, {noise, "03.06.2024"},
                                        {RightBlock(1.45, 114), "05.06.2024"}, {RightBlock(1.45, 115), "07.06.2024"}}));
    }
    files.emplace_back("compare-paced-80-95.json", PacedList(80, 95));
    files.emplace_back("compare-paced-80-89.json", PacedList(80, 89));
    {
        nlohmann::json paced = nlohmann::json::parse(FindingItem(Paced(72, 63)));
        paced["ivr"] = "1";
        files.emplace_back("finding-paced.json", paced.dump());
    }
}

// The recordings a reader holds the default set's criteria against
// ("criteria-NAME.json"): normal recordings with a biphasic P in V1 across
// the normal rates, AV blocks at a normal atrial rate, a sinus pause, an
// anterior ST elevation, a run of ventricular beats, tall T waves, early
// repolarisation, left ventricular hypertrophy with a discordant ST
// elevation, an ST elevation in V4-V5, atrial flutter with 4:1 conduction,
// a right axis with a weak r in V1 and a complete AV block.
void AddCriteriaRecordings(std::vector<std::pair<std::string, std::string>>& files) {
    auto add = [&files](const std::string& name, const SyntheticEcgOptions& o) {
        files.emplace_back("criteria-" + name + ".json", FindingItem(o));
    };
    // A normal P in V1: biphasic, its negative half 0.1 mV deep.
    auto normal = [](double rate, uint32_t seed) {
        SyntheticEcgOptions o = NormalRecording(seed);
        o.heart_rate_bpm = rate;
        o.chest[0].p = 0.10;
        o.chest[0].p_form = PForm::kBiphasic;
        return o;
    };
    for (int rate : {50, 60, 72, 90, 100}) add("normal-" + std::to_string(rate), normal(rate, 200u + rate));
    {
        // P waves at 80 per minute, every second one blocked: 40 per minute.
        SyntheticEcgOptions o = normal(72, 301);
        o.beats = AvConduction(0.75, {0.18, -0.18}, 13);
        add("block-2to1", o);
        // Wenckebach 4:3 at an atrial rate of 77 per minute.
        o = normal(72, 302);
        o.beats = AvConduction(0.78, {0.16, 0.26, 0.32, -0.32}, 12);
        add("wenckebach", o);
    }
    {
        // Sinus rhythm at 75 per minute with one pause of 2.2 s.
        SyntheticEcgOptions o = normal(75, 303);
        for (int i = 0; i < 10; ++i) {
            BeatPlan b;
            b.rr_s = i == 5 ? 2.2 : 0.8;
            o.beats.push_back(b);
        }
        add("pause", o);
    }
    {
        // ST elevation of 0.3 mV in V2 and V3 and 0.2 mV in V1 and V4, a man of 50.
        SyntheticEcgOptions o = normal(72, 304);
        o.chest[0].st = 0.20;
        o.chest[1].st = 0.30;
        o.chest[2].st = 0.30;
        o.chest[3].st = 0.20;
        add("stemi-anterior", o);
    }
    {
        // Five ventricular beats at 150 per minute after five sinus beats.
        SyntheticEcgOptions o = normal(75, 305);
        for (int i = 0; i < 14; ++i) {
            BeatPlan b;
            b.rr_s = 0.8;
            if (i >= 5 && i < 10) b.kind = BeatKind::kPvc, b.rr_s = 0.4;
            if (i == 10) b.rr_s = 1.2;
            o.beats.push_back(b);
        }
        add("ventricular-run", o);
    }
    {
        // Tall T waves: 1.4 mV in V2 and V3, 1.2 mV in V4.
        SyntheticEcgOptions o = normal(72, 306);
        o.chest[1].t = 1.40;
        o.chest[2].t = 1.40;
        o.chest[3].t = 1.20;
        add("tall-t", o);
    }
    {
        // Early repolarisation: a J wave (a terminal R' of 0.25 mV after a
        // small s) and a J elevation of 0.15-0.17 mV in II, III, aVF, V5 and
        // V6, no reciprocal depression.
        add("early-repolarisation", WithEarlyRepolarisation(normal(72, 307)));
    }
    {
        // Left ventricular hypertrophy by voltage (Sokolow-Lyon about 46 mm)
        // with deep S waves in V1-V3 and a discordant ST elevation of
        // 0.19-0.23 mV there, below a quarter of the QRS amplitude.
        SyntheticEcgOptions o = normal(72, 308);
        o.chest[0].s = -2.2;
        o.chest[1].s = -2.6;
        o.chest[2].s = -2.0;
        o.chest[4].r = 2.4;
        o.chest[0].st = 0.19;
        o.chest[1].st = 0.23;
        o.chest[2].st = 0.21;
        add("lvh-discordant-st", o);
    }
    {
        // ST elevation of 0.18 mV in V4 and 0.20 mV in V5 and nowhere else.
        SyntheticEcgOptions o = normal(72, 309);
        o.chest[3].st = 0.18;
        o.chest[4].st = 0.20;
        add("stemi-v4v5", o);
    }
    {
        // Atrial flutter with 4:1 conduction, its waves of 0.15 mV in V1-V3
        // falling on the QRS onset: Q waves of about 2 mm and 40 ms there.
        SyntheticEcgOptions o = normal(72, 310);
        o.atrial.rhythm = AtrialRhythm::kFlutter;
        o.atrial.conduction = {4};
        for (int v = 2; v <= 4; ++v) o.atrial.flutter_mv[static_cast<std::size_t>(v)] = 0.15;
        add("flutter-4to1", o);
    }
    {
        // A right axis (+124 degrees), S 0.83 mV in V5, and in V1 an r of
        // 0.28 mV over an s of 0.17 mV.
        SyntheticEcgOptions o = normal(72, 311);
        o.frontal_axis_deg = 124.0;
        o.chest[4].r = 0.9;
        o.chest[4].s = -0.83;
        o.chest[0].r = 0.28;
        o.chest[0].s = -0.17;
        add("rvh-weak-v1", o);
    }
    {
        // Complete AV block: sinus P waves at 75 per minute, none conducted,
        // and a narrow escape rhythm at 40 per minute.
        SyntheticEcgOptions o = normal(72, 312);
        SetAvDissociation(o, 0.8, 0.5, BeatKind::kEscape, 1.5, 0.9, 9.4);
        add("complete-block", o);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: jvm_fixtures DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<std::pair<std::string, std::string>> files = {
        {"item-250.json", Item(250, false)},
        {"item-500.json", Item(500, false)},
        {"item-1000.json", Item(1000, false)},
        {"item-paced.json", Item(500, true)},
    };
    for (int rate : {250, 500, 1000})
        for (const NamedRhythm& r : DetectionRhythms(rate))
            files.emplace_back("rhythm-" + r.name + "-" + std::to_string(rate) + ".json",
                               ItemDocument(BuildEdf(SyntheticEcgToEdf(GenerateSyntheticEcg(r.options))),
                                            "07.06.2024 10:15:00", 1));
    for (const int rate : {250, 500, 1000}) {
        const std::string r = std::to_string(rate);
        files.emplace_back("layout-two-" + r + ".json", LayoutItem(rate, Layout::TwoGroups));
        files.emplace_back("layout-three-" + r + ".json", LayoutItem(rate, Layout::ThreeGroups));
        files.emplace_back("layout-one-" + r + ".json", LayoutItem(rate, Layout::SingleLead));
    }
    {
        const SyntheticEcg ecg = AnswerEcg(75);
        files.emplace_back("answer-75.json", ItemDocument(BuildEdf(SyntheticEcgToEdf(ecg)), "07.06.2024 10:15:00", 1));
        files.emplace_back("answer-75.truth", std::to_string(ecg.known.qrs_ms / 1000.0) + " " +
                                                  std::to_string(ecg.known.qt_ms / 1000.0) + "\n");
        nlohmann::ordered_json list;
        list["ItemsCount"] = 2;
        list["Item0"] = ItemDocument(EdfOn(AnswerEcg(74), "01.06.24"), "01.06.2024 09:00:00", 1);
        list["Item1"] = ItemDocument(BuildEdf(SyntheticEcgToEdf(ecg)), "07.06.2024 10:15:00", 2);
        files.emplace_back("answer-75-list.json", list.dump());
    }
    files.emplace_back("series-rbbb-list.json", RbbbSeriesList());
    AddFindingRecordings(files);
    AddCriteriaRecordings(files);
    files.emplace_back("qrs-wide.json", QrsItem(kWideQrsScale));
    files.emplace_back("qrs-narrow.json", QrsItem(kNarrowQrsScale));
    try {
        WriteOversizedTableSet(std::filesystem::path(dir) / "tables-oversized");
        WriteWideQrsTableSet(std::filesystem::path(dir) / "tables-wideqrs");
        WriteMinimalTableSet(std::filesystem::path(dir) / "tables-onestatement", OneStatementTables());
    } catch (const std::exception& e) {
        std::cerr << "cannot write the table sets: " << e.what() << "\n";
        return 1;
    }
    for (const auto& [name, text] : files) {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << text;
        if (!out) {
            std::cerr << "cannot write " << dir << "/" << name << "\n";
            return 1;
        }
    }
    return 0;
}
