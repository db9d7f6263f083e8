// Recordings of fewer than twelve leads against the default tables: a file
// that holds I, II and V1..V6 answers the twelve-lead conclusion whatever
// other limb leads it holds, and a recording of fewer leads is refused only
// where none of its leads shows complexes to measure, the reason standing in
// the answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/edf_builder.h"
#include "support/edf_lead_layouts.h"
#include "support/reading_cases.h"
#include "support/request_answers.h"
#include "support/synthetic_edf.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

const std::string kFewNormal = "Мало нормальных комплексов, ЭКГ не подлежит анализу";

// First-degree AV block: sinus rhythm at 90 per minute, every P wave 0.26 s
// before its QRS, so that at this rate the P wave stands close after the T
// wave of the beat before.
SyntheticEcgOptions FirstDegreeBlockAt90() {
    SyntheticEcgOptions o = SinusAt(11, 90);
    o.pq_s = 0.26;
    return o;
}

// Complete left bundle-branch block at `rate` per minute whose V1..V3 show
// QS-like complexes (an r of 0.03 mV before the deep S), at 500 per second.
SyntheticEcgOptions BlockWithQsInV1V3(double rate) {
    SyntheticEcgOptions o = LeftBundleBranchBlock(12);
    o.heart_rate_bpm = rate;
    for (int v = 0; v < 3; ++v) o.chest[v].r = 0.03;
    return o;
}

// The signals of the leads `stored` (1 I .. 12 V6) in that order, lead III
// labelled `label_iii` where one is given.
std::vector<uint8_t> SignalsOf(const SyntheticEcgOptions& o, const std::vector<int>& stored, const std::string& label_iii) {
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    std::vector<EdfSignal> kept;
    for (const int lead : stored) {
        kept.push_back(f.signals.at(static_cast<std::size_t>(lead - 1)));
        if (lead == 3 && !label_iii.empty()) kept.back().label = label_iii;
    }
    f.signals = std::move(kept);
    return BuildEdf(f);
}

class FewerLeadsAnswer : public DefaultTablesTest {
protected:
    std::filesystem::path LogPath() const { return dir_.path() / "log" / "vuzodarovaza.log"; }
    // The answer to the recording read through `leads`, with the log lines
    // its request wrote.
    ordered_json AnswerLogged(const SyntheticEcgOptions& o, const std::vector<int>& leads, std::string& log) {
        if (std::filesystem::exists(LogPath())) std::filesystem::resize_file(LogPath(), 0);
        ordered_json doc = Answer(o, leads);
        log = ReadFile(LogPath());
        return doc;
    }
};

}  // namespace

// An anterior injury stored as nine signals (I, II, III, V1..V6) or eleven
// (the twelve without aVR) answers as the twelve leads do: the same lines,
// the injury of the anterior wall, level 7 and cito; one log line names the
// limb leads derived from I and II.
TEST_F(FewerLeadsAnswer, NineOrElevenLeadsWithTheIndependentOnesAnswerAsTwelve) {
    const ordered_json twelve = Answer(AnteriorStElevation(), AllLeads());
    const std::vector<std::string> twelve_lines = ConclusionLines(twelve);
    ASSERT_TRUE(Holds(twelve_lines, "-Острое повреждение миокарда с подъёмом сегмента ST  обширн. передн."))
        << Joined(twelve_lines);
    struct Case {
        const char* name;
        std::vector<int> leads;
        const char* logged;
    } cases[] = {
        {"nine: I, II, III, V1-V6", {1, 2, 3, 7, 8, 9, 10, 11, 12},
         "EDF leads I, II, III and V1-V6 stored without aVR, aVL and aVF; each signal placed at the lead its label "
         "names, aVR, aVL and aVF derived from I and II"},
        {"nine: I, II, aVF, V1-V6", {1, 2, 6, 7, 8, 9, 10, 11, 12},
         "EDF leads I, II, aVF and V1-V6 stored without III, aVR and aVL; each signal placed at the lead its label "
         "names, III, aVR and aVL derived from I and II"},
        {"eleven: no aVR", {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12},
         "EDF leads I, II, III, aVL, aVF and V1-V6 stored without aVR; each signal placed at the lead its label "
         "names, aVR derived from I and II"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        const ordered_json doc = AnswerLogged(AnteriorStElevation(), c.leads, log);
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, twelve_lines) << Joined(lines);
        EXPECT_FALSE(Holds(lines, kLimited)) << Joined(lines);
        EXPECT_EQ(doc["commonRec"], twelve["commonRec"]);
        EXPECT_EQ(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "true");
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

// Six or seven leads that hold V2..V5 (V1..V6 alone; I, II and V1..V5) of a
// first-degree AV block at 90 per minute and of a sinus tachycardia at 120
// per minute: at these rates the P wave of V2..V5 stands within the expected
// QT of the beat before and is not counted, yet the leads left show it, so
// the rhythm is read as from II or V5 alone and as from the twelve leads
// (the rhythm-only reading of fewer leads), never refused.
TEST_F(FewerLeadsAnswer, FewerLeadsWithTheirPWavesInTheTWavesAreRead) {
    const std::vector<int> kChest = {7, 8, 9, 10, 11, 12};
    const std::vector<int> kSeven = {1, 2, 7, 8, 9, 10, 11};
    const std::vector<std::string> block = {"-Синусовый ритм с ЧСС  90", "-АВ-блокада I степени", kLimited};
    const std::vector<std::string> fast = {"-Синусовый ритм с ЧСС 120", "-Синусовая тахикардия", kLimited};
    // I and II with V1-V5 read with their leads, the limb leads they lack
    // derived: the line on V6 in place of the rhythm-only one.
    const std::string without_v6 = "Заключение сформировано без отведения V6 (менее 12 отведений)";
    const std::vector<std::string> block_seven = {block[0], block[1], without_v6};
    const std::vector<std::string> fast_seven = {fast[0], fast[1], without_v6};
    const LinesCase cases[] = {
        {"AV block I: V1-V6", FirstDegreeBlockAt90(), kChest, block, {kFewNormal}, "2"},
        {"AV block I: I, II, V1-V5", FirstDegreeBlockAt90(), kSeven, block_seven, {kFewNormal, kLimited}, "2"},
        {"AV block I: II", FirstDegreeBlockAt90(), {2}, block, {kFewNormal}, "2"},
        {"AV block I: V5", FirstDegreeBlockAt90(), {11}, block, {kFewNormal}, "2"},
        {"sinus at 120: V1-V6", SinusAt(11, 120), kChest, fast, {kFewNormal}, "2"},
        {"sinus at 120: I, II, V1-V5", SinusAt(11, 120), kSeven, fast_seven, {kFewNormal, kLimited}, "2"},
        {"sinus at 120: II", SinusAt(11, 120), {2}, fast, {kFewNormal}, "2"},
        {"sinus at 120: V5", SinusAt(11, 120), {11}, fast, {kFewNormal}, "2"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerWithLines(c);
        EXPECT_EQ(doc["commonRec"]["code"], c.level);
    }
    // The twelve leads of both read the same rhythm.
    for (const auto& [options, rhythm] : {std::pair{FirstDegreeBlockAt90(), block}, std::pair{SinusAt(11, 120), fast}}) {
        const std::vector<std::string> lines = ConclusionLines(Answer(options, AllLeads()));
        ExpectLines(lines, {rhythm[0], rhythm[1]}, {kFewNormal, kLimited});
    }
}

// aVL alone of a recording whose frontal axis lies across aVL shows no QRS
// complex to measure: the recording is refused (level 0), the answer saying
// why and the log naming the check.  The twelve leads of the same recording
// are read.
TEST_F(FewerLeadsAnswer, OneLeadWithoutComplexesIsRefusedWithItsReason) {
    std::string log;
    const ordered_json doc = AnswerLogged(PlainRecording(), {5}, log);
    EXPECT_EQ(doc["commonRec"]["code"], "0");
    EXPECT_EQ(doc["commonRec"]["text"], "Отказ ");
    const std::vector<std::string> lines = ConclusionLines(doc);
    EXPECT_EQ(lines, std::vector<std::string>{kFewNormal}) << Joined(lines);
    EXPECT_NE(log.find("analysis refused: no QRS complex found in lead group 1"), std::string::npos) << log;

    EXPECT_EQ(Answer(PlainRecording(), AllLeads())["commonRec"]["code"], "1");
}

// The block's QS complexes in V1..V3 as eight signals I, II, III, V1..V5 (III
// under its own label, "DIII" or "Lead 3"): without V6 the block cannot be
// told, so no scar, infarction or hypertrophy is read on the leads it
// deforms; the sinus rhythm and the line on V6 stand, level 8, not urgent.
// With V6 (nine signals) and on the twelve leads the block is named, level
// 5, and no scar.
TEST_F(FewerLeadsAnswer, BlockNotToldWithoutV6ReadsNoScarOnTheLeadsItDeforms) {
    const std::vector<int> kEight = {1, 2, 3, 7, 8, 9, 10, 11};
    const std::string without_v6 = "Заключение сформировано без отведения V6 (менее 12 отведений)";
    const std::string block = "-Полная блокада левой ножки пучка Гиса";
    const std::vector<std::string> kExcluded = {"Рубцовые", "Инфаркт", "Гипертрофия", "повреждение"};
    struct Case {
        const char* name;
        double rate;
        std::vector<int> stored;
        std::string label_iii;
        std::string line;   // the line that must stand beside the rhythm
        const char* level;
    } cases[] = {
        {"eight at 70", 70, kEight, "", without_v6, "8"},
        {"eight at 70, \"DIII\"", 70, kEight, "DIII", without_v6, "8"},
        {"eight at 72, \"Lead 3\"", 72, kEight, "Lead 3", without_v6, "8"},
        {"nine with V6 at 72", 72, {1, 2, 3, 7, 8, 9, 10, 11, 12}, "", block, "5"},
        {"twelve at 72", 72, AllLeads(), "", block, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json doc = AnswerToEdf(SignalsOf(BlockWithQsInV1V3(c.rate), c.stored, c.label_iii));
        const std::vector<std::string> lines = ConclusionLines(doc);
        ExpectLines(lines, {"-Синусовый ритм", c.line}, kExcluded);
        EXPECT_EQ(doc["commonRec"]["code"], c.level) << Joined(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false") << Joined(lines);
    }
}

// The twelve leads stored in three groups of four, one group's leads
// without a signal: that group shows no complex to detect and the
// recording is refused (level 0), the answer saying why, where the check
// writes no line of its own.
TEST_F(FewerLeadsAnswer, LeadGroupWithoutComplexesIsRefusedWithItsReason) {
    const struct {
        const char* name;
        std::vector<int> flat;  // leads 1 I .. 12 V6 without a signal
    } cases[] = {
        {"aVL, aVF, V5, V6 (the third group)", {5, 6, 11, 12}},
        {"III, aVR, V3, V4 (the second group)", {3, 4, 9, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcg ecg = GenerateSyntheticEcg(PlainRecording());
        for (const int lead : c.flat)
            for (int16_t& v : ecg.leads[static_cast<std::size_t>(lead - 1)]) v = 0;
        EdfFile f = SyntheticEcgToEdf(ecg);
        RecordInGroups(f, LeadGroups::kThreeOfFour);
        const ordered_json doc = AnswerToEdf(BuildEdf(f));
        EXPECT_EQ(doc["commonRec"]["code"], "0");
        EXPECT_EQ(doc["commonRec"]["text"], "Отказ ");
        const std::vector<std::string> lines = ConclusionLines(doc);
        EXPECT_EQ(lines, std::vector<std::string>{kFewNormal}) << Joined(lines);
    }
}
