// The answer to a request does not depend on what the process answered
// before: for a table of ordinary recordings A and B, the answer to B sent
// after A equals, byte for byte, the answer to B sent first in a fresh
// process.  Both runs are child processes of their own (request_answers),
// so nothing the test process did before can mask a carry-over.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <fstream>
#include <string>
#include <vector>

#include "jni/request_entry.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

extern char** environ;

using namespace ecg::test;

namespace {

struct Request {
    std::string name;
    std::string mode;  // "short" or "list"
    std::string text;
};

struct RecordingSpec {
    int rate = 250;
    double hr = 72;
    uint32_t seed = 1;
    bool paced = false;
    std::string recording = {};  // the EDF recording field (lead groups)
    int channels = 12;           // the first `channels` leads are kept
    bool flat = false;           // every lead 0 (refused)
    double seconds = 10.0;
    double noise_uv = 8.0;
    bool fibrillation = false;
    double end_margin_s = 0.4;   // the last R apex lies at least this far before the end
};

std::string ItemText(const RecordingSpec& r, const char* date, int id, bool is_group = false, bool with_id = true) {
    SyntheticEcgOptions o;
    o.sample_rate = r.rate;
    o.heart_rate_bpm = r.hr;
    o.noise_uv = r.noise_uv;
    o.seed = r.seed;
    o.duration_s = r.seconds;
    o.end_margin_s = r.end_margin_s;
    if (r.fibrillation) o.atrial.rhythm = AtrialRhythm::kFibrillation;
    if (r.paced) o.pacing = true, o.qrs_scale = 1.6;
    SyntheticEcg ecg = GenerateSyntheticEcg(o);
    if (r.flat)
        for (auto& lead : ecg.leads) lead.assign(lead.size(), 0);
    EdfFile f = SyntheticEcgToEdf(ecg);
    f.signals.resize(static_cast<std::size_t>(r.channels));
    if (!r.recording.empty()) f.recording = r.recording;
    nlohmann::ordered_json item = nlohmann::ordered_json::parse(ItemDocument(BuildEdf(f), date, id));
    item["debug"] = false;
    if (r.paced) item["ivr"] = "1";
    if (is_group) item["IsGroup"] = 1;
    if (!with_id) item.erase("Id");
    return item.dump();
}

// The names of Requests(), in its order (the test names of the table).
constexpr const char* kRequestNames[] = {"rate250",     "rate500",      "rate1000_noid",        "threegroups",
                                         "isgroup",     "sixleads",     "paced",                "series",
                                         "series_refused_first", "single_noisy", "fibrillation", "five_seconds",
                                         "late_last_beat"};

std::vector<Request> Requests() {
    const char* day = "07.06.2024 10:15:00";
    std::vector<Request> r;
    r.push_back({"rate250", "short", ItemText({250, 72, 11}, day, 1)});
    r.push_back({"rate500", "short", ItemText({500, 60, 12}, day, 1)});
    r.push_back({"rate1000_noid", "short", ItemText({1000, 90, 13}, day, 1, false, false)});
    r.push_back({"threegroups", "short",
                 ItemText({250, 80, 14, false, "G1(I,II,III,aVR) G2(aVL,aVF,V1,V2) G3(V3,V4,V5,V6)"}, day, 3)});
    r.push_back({"isgroup", "short", ItemText({500, 66, 15}, day, 1, true)});
    r.push_back({"sixleads", "short", ItemText({250, 75, 16, false, "", 6}, day, 1)});
    r.push_back({"paced", "short", ItemText({500, 70, 17, true}, day, 2)});
    nlohmann::ordered_json list;
    list["ItemsCount"] = 2;
    list["Item0"] = ItemText({500, 64, 18}, "01.06.2024 09:00:00", 1);
    list["Item1"] = ItemText({500, 78, 19}, day, 2);
    r.push_back({"series", "list", list.dump()});
    // A series whose earlier ECG is refused: the last item is analysed
    // without a comparison.
    list["Item0"] = ItemText({500, 64, 20, false, "", 12, true}, "01.06.2024 09:00:00", 1);
    r.push_back({"series_refused_first", "list", list.dump()});
    // Recordings whose analysis leaves parts of the work area unvisited: a
    // noisy single lead (cycles the delineation never visits), a 12-lead
    // fibrillation, a 5 s recording (the averaged cycle pasted after 10 s)
    // and one whose last beat sits within 44 samples of the end.
    RecordingSpec single{250, 60, 21, false, "", 1};
    single.noise_uv = 60.0;
    r.push_back({"single_noisy", "short", ItemText(single, day, 1)});
    RecordingSpec fibrillation{500, 75, 22};
    fibrillation.fibrillation = true;
    r.push_back({"fibrillation", "short", ItemText(fibrillation, day, 1)});
    RecordingSpec short5{250, 72, 23};
    short5.seconds = 5.0;
    r.push_back({"five_seconds", "short", ItemText(short5, day, 1)});
    RecordingSpec late_beat{500, 75, 24};
    late_beat.end_margin_s = 0.15;
    r.push_back({"late_last_beat", "short", ItemText(late_beat, day, 1)});
    return r;
}

// One run of request_answers in the current directory: requests sent in
// order in one fresh process, answer k in answer-TAG.k.
struct ChildRun {
    std::vector<const Request*> requests;
    std::string tag;
    pid_t pid = 0;
};

bool Start(ChildRun& run) {
    const std::filesystem::path dir = std::filesystem::current_path();
    std::vector<std::string> args = {CARDIO_REQUEST_ANSWERS, (dir / ("answer-" + run.tag)).string()};
    for (const Request* r : run.requests) {
        const std::filesystem::path file = dir / ("request-" + r->name + ".json");
        if (!std::filesystem::exists(file)) std::ofstream(file, std::ios::binary) << r->text;
        args.push_back(r->mode);
        args.push_back(file.string());
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return posix_spawn(&run.pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}

// The answers of the run once it has ended; none when it failed.
std::vector<std::string> Finish(ChildRun& run) {
    int status = 0;
    if (waitpid(run.pid, &status, 0) != run.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "request_answers failed for " << run.tag;
        return {};
    }
    std::vector<std::string> answers;
    for (std::size_t k = 0; k < run.requests.size(); ++k)
        answers.push_back(ReadFile(std::filesystem::current_path() / ("answer-" + run.tag + "." + std::to_string(k))));
    return answers;
}

// Answers of every run, at most four runs at a time.
std::vector<std::vector<std::string>> AnswersOfRuns(std::vector<ChildRun>& runs) {
    std::vector<std::vector<std::string>> answers(runs.size());
    constexpr std::size_t kAtOnce = 4;
    for (std::size_t first = 0; first < runs.size(); first += kAtOnce) {
        const std::size_t end = std::min(runs.size(), first + kAtOnce);
        std::vector<bool> started(end - first);
        for (std::size_t k = first; k < end; ++k) started[k - first] = Start(runs[k]);
        for (std::size_t k = first; k < end; ++k) {
            if (started[k - first])
                answers[k] = Finish(runs[k]);
            else
                ADD_FAILURE() << "request_answers did not start for " << runs[k].tag;
        }
    }
    return answers;
}

// Where two answers first differ, with some text either side.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const std::size_t from = i > 120 ? i - 120 : 0;
    return "at byte " + std::to_string(i) + "\n  fresh:   ..." + a.substr(from, 240) + "\n  after A: ..." +
           b.substr(from, 240);
}

}  // namespace

// For each request B of the table: B alone in a fresh process, and one
// process that sends every other request A of the table, each followed by B.
// Every ordered pair (A, B) is thus adjacent once, and the history before A
// grows along the run, so a carry-over that A leaves is caught whatever came
// before it.
class AnswerIndependenceTable : public ::testing::TestWithParam<std::size_t> {};

TEST_P(AnswerIndependenceTable, AnswerAfterEveryOtherRequestEqualsAnswerInAFreshProcess) {
    ScopedWorkDir dir;
    MakeTableFolder(dir.path() / "us");
    const std::vector<Request> requests = Requests();
    ASSERT_EQ(requests.size(), std::size(kRequestNames));
    const Request& b = requests.at(GetParam());
    ASSERT_EQ(b.name, kRequestNames[GetParam()]);
    std::vector<ChildRun> runs{{{&b}, b.name}, {{}, "others-then-" + b.name}};
    for (const Request& a : requests)
        if (&a != &b) {
            runs[1].requests.push_back(&a);
            runs[1].requests.push_back(&b);
        }
    const std::vector<std::vector<std::string>> answers = AnswersOfRuns(runs);
    ASSERT_EQ(answers[0].size(), 1u);
    const std::string& fresh = answers[0][0];
    ASSERT_EQ(fresh.rfind("{", 0), 0u) << b.name << ": " << fresh.substr(0, 200);
    ASSERT_EQ(answers[1].size(), runs[1].requests.size());
    for (std::size_t k = 1; k < answers[1].size(); k += 2)
        EXPECT_EQ(fresh, answers[1][k]) << b.name << " after " << runs[1].requests[k - 1]->name << " differs "
                                        << FirstDifference(fresh, answers[1][k]);
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, AnswerIndependenceTable,
                         ::testing::Range<std::size_t>(0, std::size(kRequestNames)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return kRequestNames[info.param]; });

namespace {

// A recording drawn from the generator's range of ordinary recordings.
RecordingSpec RandomRecording(std::mt19937& rng) {
    const auto pick = [&rng](std::initializer_list<double> values) {
        std::uniform_int_distribution<std::size_t> d(0, values.size() - 1);
        return *(values.begin() + d(rng));
    };
    RecordingSpec r;
    r.rate = static_cast<int>(pick({250, 500, 1000}));
    r.hr = pick({48, 60, 72, 95, 120});
    r.seed = static_cast<uint32_t>(rng() % 1000 + 100);
    r.channels = static_cast<int>(pick({1, 6, 12, 12}));
    r.seconds = pick({5, 8, 10, 10, 15});
    r.noise_uv = pick({4, 8, 30, 60});
    r.fibrillation = pick({0, 0, 0, 1}) != 0;
    r.end_margin_s = pick({0.15, 0.25, 0.4});
    return r;
}

}  // namespace

// The same property over random pairs of the generator's recordings (a
// fixed seed, so that a failure repeats).
TEST(AnswerIndependence, RandomPairsOfRecordingsAnswerAsInAFreshProcess) {
    ScopedWorkDir dir;
    MakeTableFolder(dir.path() / "us");
    const char* day = "07.06.2024 10:15:00";
    std::mt19937 rng(20240607);
    constexpr int kPairs = 8;
    std::vector<Request> requests;
    for (int k = 0; k < 2 * kPairs; ++k) {
        const RecordingSpec r = RandomRecording(rng);
        requests.push_back({"random" + std::to_string(k) + "_" + std::to_string(r.rate) + "_" +
                                std::to_string(r.channels) + "ch_" + std::to_string(static_cast<int>(r.seconds)) + "s",
                            "short", ItemText(r, day, 1)});
    }
    std::vector<ChildRun> runs;
    for (int k = 0; k < kPairs; ++k) {
        const Request& a = requests[static_cast<std::size_t>(2 * k)];
        const Request& b = requests[static_cast<std::size_t>(2 * k + 1)];
        runs.push_back({{&b}, b.name});
        runs.push_back({{&a, &b}, a.name + "-" + b.name});
    }
    const std::vector<std::vector<std::string>> answers = AnswersOfRuns(runs);
    for (int k = 0; k < kPairs; ++k) {
        const auto& fresh = answers[static_cast<std::size_t>(2 * k)];
        const auto& after = answers[static_cast<std::size_t>(2 * k + 1)];
        ASSERT_EQ(fresh.size(), 1u);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(fresh[0], after[1]) << runs[static_cast<std::size_t>(2 * k + 1)].tag << " differs "
                                      << FirstDifference(fresh[0], after[1]);
    }
}

namespace {

nlohmann::json FullParamOf(const std::optional<std::string>& answer) {
    EXPECT_TRUE(answer.has_value());
    return answer ? nlohmann::json::parse(*answer).at("FullParam") : nlohmann::json::object();
}

std::optional<std::string> Send(const Request& r) {
    const ecg::TByteArray bytes(r.text.begin(), r.text.end());
    return r.mode == "list" ? ecg::ProcessListRequest(bytes) : ecg::ProcessShortRequest(bytes);
}

}  // namespace

// The snapshot's cycle counts, RR intervals and fused QRS onsets of the
// groups an ECG does not have are 0, whatever ECG of more groups came before.
TEST(AnswerIndependence, BeatListsOfAbsentGroupsAreEmpty) {
    ScopedWorkDir dir;
    MakeTableFolder(dir.path() / "us");
    const std::vector<Request> requests = Requests();
    const auto by_name = [&](const std::string& name) {
        for (const Request& r : requests)
            if (r.name == name) return r;
        throw std::runtime_error(name);
    };
    struct Case {
        const char* before;
        const char* ecg;
        int groups;
    };
    for (const Case& c : {Case{"threegroups", "rate250", 1}, Case{"threegroups", "isgroup", 2},
                          Case{"isgroup", "rate500", 1}, Case{"threegroups", "series", 1}}) {
        SCOPED_TRACE(std::string(c.ecg) + " after " + c.before);
        const nlohmann::json before = FullParamOf(Send(by_name(c.before)));
        EXPECT_NE(before.at("dp_cikl").at(std::to_string(c.groups + 1)), "0");
        const nlohmann::json full = FullParamOf(Send(by_name(c.ecg)));
        for (int g = 1; g <= 3; ++g) {
            const std::string group = std::to_string(g);
            if (g <= c.groups) {
                EXPECT_NE(full.at("dp_cikl").at(group), "0") << g;
                continue;
            }
            EXPECT_EQ(full.at("dp_cikl").at(group), "0") << g;
            for (const char* table : {"dp_rr", "dp_x6"})
                for (const auto& entry : full.at(table).at(group))
                    EXPECT_EQ(entry.begin().value(), "0") << table << " group " << g << " " << entry.dump();
        }
    }
}

// The measurement record's ECG number ("i0t") of an ECG analysed without an
// earlier ECG is 0, whatever series came before; with an earlier ECG it is
// the current ECG's number.
TEST(AnswerIndependence, EcgNumberIsNotCarriedFromAnEarlierRequest) {
    ScopedWorkDir dir;
    MakeTableFolder(dir.path() / "us");
    const std::vector<Request> requests = Requests();
    const Request* series = nullptr;
    const Request* without_id = nullptr;
    const Request* refused_first = nullptr;
    for (const Request& r : requests) {
        if (r.name == "series") series = &r;
        if (r.name == "rate1000_noid") without_id = &r;
        if (r.name == "series_refused_first") refused_first = &r;
    }
    ASSERT_TRUE(series && without_id && refused_first);
    EXPECT_EQ(FullParamOf(Send(*series)).at("dp_tpr").at("i0t"), "2");
    EXPECT_EQ(FullParamOf(Send(*without_id)).at("dp_tpr").at("i0t"), "0");
    EXPECT_EQ(FullParamOf(Send(*series)).at("dp_tpr").at("i0t"), "2");
    EXPECT_EQ(FullParamOf(Send(*refused_first)).at("dp_tpr").at("i0t"), "0");
}

// A last item whose samples cannot be scaled (an empty digital range,
// minimum equal to maximum) is refused; the series never answers with the
// earlier item's measurement record in its place.
TEST(AnswerIndependence, UnscalableLastItemIsNotAnsweredWithTheEarlierItem) {
    ScopedWorkDir dir;
    MakeTableFolder(dir.path() / "us");
    const char* day = "07.06.2024 10:15:00";
    const std::string first = ItemText({500, 64, 31}, "01.06.2024 09:00:00", 1);
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    o.seed = 32;
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    for (EdfSignal& s : f.signals) s.digital_min = s.digital_max;
    nlohmann::ordered_json unscalable = nlohmann::ordered_json::parse(ItemDocument(BuildEdf(f), day, 2));
    unscalable["debug"] = false;

    nlohmann::ordered_json alone;
    alone["ItemsCount"] = 1;
    alone["Item0"] = first;
    const std::optional<std::string> first_answer = Send({"alone", "list", alone.dump()});
    ASSERT_TRUE(first_answer && nlohmann::json::accept(*first_answer));
    const nlohmann::json first_record = FullParamOf(first_answer).at("dp_tpr");

    nlohmann::ordered_json series;
    series["ItemsCount"] = 2;
    series["Item0"] = first;
    series["Item1"] = unscalable.dump();
    const std::optional<std::string> answer = Send({"series", "list", series.dump()});
    ASSERT_TRUE(answer.has_value());
    if (nlohmann::json::accept(*answer)) {
        const nlohmann::json doc = nlohmann::json::parse(*answer);
        if (doc.contains("FullParam")) {
            EXPECT_NE(doc.at("FullParam").at("dp_tpr"), first_record);
        }
    }
    EXPECT_NE(*answer, *first_answer);
}
