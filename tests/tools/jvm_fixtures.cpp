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
// For the series section a list request of three recordings four days apart
// ("series-rbbb-list.json"): the same normal recording twice, then a right
// bundle-branch block.
//   jvm_fixtures DIR
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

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

// The list of the series section.  The block's QRS is stretched to about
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
