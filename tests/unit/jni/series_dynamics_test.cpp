// List requests of two synthetic recordings against the default tables: a
// finding that is new in the second recording raises the dynamics code of
// the answer (urgent with " Cito" where the finding is urgent), names itself
// in the comparison, and gives the series recommendations a coded finding;
// a finding that is gone reads as an improvement.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jni/request_entry.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/other_chest_leads.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"
#include "support/synthetic_rhythms.h"
#include "support/temp_dir.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

SyntheticEcgOptions Normal() { return PlainRecording(); }

SyntheticEcgOptions EarlyRepolarisation() { return WithEarlyRepolarisation(PlainRecording()); }

SyntheticEcgOptions Named(const std::string& name) {
    for (const auto& r : DetectionRhythms(500))
        if (r.name == name) return r.options;
    ADD_FAILURE() << "no rhythm " << name;
    return Normal();
}

// An old anteroseptal infarction: QS complexes in V1..V3.
SyntheticEcgOptions AnteroseptalQWaves() {
    SyntheticEcgOptions o = Normal();
    for (int v = 0; v < 3; ++v) {
        o.chest[v].q = 0;
        o.chest[v].r = -0.90;
        o.chest[v].s = 0;
    }
    return o;
}

// A definite anterior fascicular block drawn into a recording: axis -55
// degrees with the frontal q deepened (qR in I and aVL, rS in II, III, aVF).
SyntheticEcgOptions AnteriorFascicularBlock(SyntheticEcgOptions o) {
    o.frontal_axis_deg = -55.0;
    o.frontal.q = -0.20;
    return o;
}

// The item of the recording with only the given leads (1 I .. 12 V6), each
// under its own label, in the order given.
std::string Item(const SyntheticEcgOptions& o, const std::vector<int>& leads, const std::string& date, int id) {
    return ItemDocument(EdfOfLeads(o, leads), date, id);
}

// The answer of a list request of two recordings, four days apart.
ordered_json Pair(const SyntheticEcgOptions& earlier, const SyntheticEcgOptions& now,
                  const std::vector<int>& earlierLeads = AllLeads(), const std::vector<int>& nowLeads = AllLeads()) {
    nlohmann::json request;
    request["ItemsCount"] = 2;
    request["Item0"] = Item(earlier, earlierLeads, "01.06.2024 09:00:00", 1);
    request["Item1"] = Item(now, nowLeads, "05.06.2024 09:00:00", 2);
    const std::string text = request.dump();
    const auto answer = ProcessListRequest(TByteArray(text.begin(), text.end()));
    if (!answer) return ordered_json();
    return ordered_json::parse(*answer);
}

// The texts of the comparison's abnormalities, one per line.
std::vector<std::string> Abnormalities(const ordered_json& doc) {
    std::vector<std::string> out;
    for (const auto& [key, value] : doc["dynamicDecision"]["abnormalities"].items())
        if (key.rfind("abnormality", 0) == 0) out.push_back(value.get<std::string>());
    return out;
}

// The series recommendation's lines, before and after its recommendation.
std::vector<std::string> SeriesLines(const ordered_json& doc) {
    std::vector<std::string> out;
    for (const char* part : {"strings1", "strings2"})
        for (const auto& [key, value] : doc["dynamicDecisionwitSeriesECG"][part].items())
            if (key.rfind("text", 0) == 0) out.push_back(value.get<std::string>());
    return out;
}

class SeriesDynamics : public DefaultTablesTest {};

}  // namespace

// Each pair: the dynamics code of the answer, the comparison's statement
// that names the change, and the text that the series recommendation
// takes up.
TEST_F(SeriesDynamics, NewFindingRaisesTheDynamicsCode) {
    struct Case {
        const char* name;
        SyntheticEcgOptions earlier, now;
        int code;
        const char* statement;  // in the comparison and the series recommendation (none: no change)
    };
    const Case cases[] = {
        {"anterior ST elevation", Normal(), AnteriorStElevation(), 7, "-Острое повреждение миокарда"},
        {"left bundle-branch block", Normal(), LeftBundleBranchBlock(), 6,
         "-Впервые возникшая блокада левой ножки пучка Гиса"},
        {"atrial fibrillation", Normal(), Named("fibrillation"), 6, "-Впервые возникшая фибрилляция предсердий"},
        {"2:1 AV block", Normal(), Named("block_2to1"), 7, "-Впервые возникшая АВ-блокада II-III степени"},
        {"anteroseptal Q waves", Normal(), AnteroseptalQWaves(), 6, "-Впервые возникшие патологические зубцы Q"},
        // A Wenckebach block is new but not urgent.
        {"Wenckebach AV block", Normal(), Named("wenckebach_4to3"), 4,
         "-Впервые возникшая АВ-блокада II степени (Мобитц I)"},
        // Nothing new: no statement of the comparison, no code.
        {"normal again", Normal(), Normal(), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        const ordered_json doc = Pair(c.earlier, c.now);
        ASSERT_TRUE(doc.contains("dynamicRec"));
        const auto lines = Abnormalities(doc);
        const auto series = SeriesLines(doc);
        EXPECT_EQ(doc["dynamicRec"]["code"], std::to_string(c.code)) << Joined(lines) << Joined(series);
        EXPECT_EQ(doc["dynamicDecision"]["cito"], c.code == 7 ? "true" : "false");
        EXPECT_EQ(doc["dynamicDecision"]["dynamicCode"], std::to_string(c.code));
        // Without a dynamics code the common recommendation is the level of
        // the current ECG's own conclusion (a normal variant here).
        EXPECT_EQ(doc["commonRec"]["code"], c.code == 0 ? "1" : std::to_string(c.code));
        if (c.statement == nullptr) {
            EXPECT_EQ(lines, std::vector<std::string>{"без динамики"});
            continue;
        }
        EXPECT_TRUE(Holds(lines, c.statement)) << Joined(lines);
        EXPECT_TRUE(Holds(series, std::string(c.statement).substr(1))) << Joined(series);
        EXPECT_FALSE(Holds(lines, "без динамики")) << Joined(lines);
    }
}

// A finding of the earlier recording that is gone: named as no longer
// registered, with the improvement of the repolarisation in its wall; the
// dynamics code is that of an improvement, the common advice the level of
// the reported ECG, and the series recommendation needs no doctor.
TEST_F(SeriesDynamics, GoneFindingReadsAsAnImprovement) {
    const ordered_json doc = Pair(AnteriorStElevation(), Normal());
    ASSERT_TRUE(doc.contains("dynamicRec"));
    const auto lines = Abnormalities(doc);
    const auto series = SeriesLines(doc);
    // The ST elevation of the earlier recording, by its own text.
    EXPECT_TRUE(Holds(lines, "-Не регистрируется ")) << Joined(lines);
    EXPECT_TRUE(Holds(lines, "-Улучшение процессов реполяризации")) << Joined(lines);
    EXPECT_EQ(doc["dynamicRec"]["code"], "1");
    EXPECT_EQ(doc["dynamicRec"]["text"], "Отмечается улучшение");
    EXPECT_EQ(doc["commonRec"]["code"], "1");
    EXPECT_EQ(doc["dynamicDecision"]["cito"], "false");
    EXPECT_TRUE(Holds(series, "-Не регистрируется ")) << Joined(series);
    EXPECT_TRUE(Holds(series, "-Улучшение процессов реполяризации передней")) << Joined(series);
    EXPECT_EQ(doc["dynamicDecisionwitSeriesECG"]["recomendationComment"]["text"],
              "Динамика ЭКГ не требует обращения к врачу-функционалисту");
    EXPECT_EQ(doc["FullParam"]["dp_takt"], "1") << "grade 1: an improvement";
}

// A comparison that names a finding as new or as gone never reads "Без
// динамики": an appearance raises the dynamics code to its class (the
// statement's severity, 2 at least), findings gone alone read as an
// improvement, and a minor change never lowers the common advice below the
// reported ECG's own level.
TEST_F(SeriesDynamics, NamedChangeIsNeverNoChange) {
    SyntheticEcgOptions injury_lafb = AnteriorFascicularBlock(AnteriorStElevation());
    struct Case {
        const char* name;
        SyntheticEcgOptions earlier, now;
        const char* line;
        int code;
        int common;
    };
    const Case cases[] = {
        {"new anterior fascicular block", Normal(), AnteriorFascicularBlock(Normal()),
         "-Отмеч. появление Блокада передней ветви левой ножки пучка Гиса", 2, 2},
        {"anterior fascicular block gone", AnteriorFascicularBlock(Normal()), Normal(),
         "-Не регистрируется Блокада передней ветви левой ножки пучка Гиса", 1, 1},
        {"new anterior fascicular block beside a known acute injury", AnteriorStElevation(), injury_lafb,
         "-Отмеч. появление Блокада передней ветви левой ножки пучка Гиса", 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        const ordered_json doc = Pair(c.earlier, c.now);
        ASSERT_TRUE(doc.contains("dynamicRec"));
        const auto lines = Abnormalities(doc);
        EXPECT_TRUE(Holds(lines, c.line)) << Joined(lines);
        EXPECT_FALSE(Holds(lines, "без динамики")) << Joined(lines);
        EXPECT_EQ(doc["dynamicRec"]["code"], std::to_string(c.code)) << Joined(lines);
        EXPECT_NE(doc["dynamicRec"]["text"], "Без динамики") << Joined(lines);
        EXPECT_EQ(doc["dynamicDecision"]["dynamicCode"], std::to_string(c.code));
        EXPECT_EQ(doc["commonRec"]["code"], std::to_string(c.common)) << Joined(lines);
    }
}

// An early-repolarisation pattern after a normal recording: the pattern
// alone, a normal variant, and no acute injury, no dynamics code, no Cito.
TEST_F(SeriesDynamics, EarlyRepolarisationIsNoNewInjury) {
    const ordered_json doc = Pair(Normal(), EarlyRepolarisation());
    ASSERT_TRUE(doc.contains("dynamicRec"));
    const auto lines = Abnormalities(doc);
    std::vector<std::string> own;
    for (const auto& [key, value] : doc["decision"]["abnormalities"].items())
        if (key.rfind("abnormality", 0) == 0) own.push_back(value.get<std::string>());
    EXPECT_TRUE(Holds(own, "-Феномен ранней реполяризации желудочков")) << Joined(own);
    EXPECT_FALSE(Holds(own, "Подъём сегмента ST")) << Joined(own);
    EXPECT_FALSE(Holds(own, "Острое повреждение")) << Joined(own);
    EXPECT_EQ(doc["commonRec"]["code"], "1");
    EXPECT_FALSE(Holds(lines, "Острое повреждение")) << Joined(lines);
    EXPECT_FALSE(Holds(lines, "Подъём сегмента ST")) << Joined(lines);
    EXPECT_EQ(doc["dynamicRec"]["code"], "0") << Joined(lines);
    EXPECT_EQ(doc["dynamicDecision"]["cito"], "false");
    EXPECT_EQ(doc["decision"]["cito"], "false");
}

// A recording of fewer than twelve leads is read for its rhythm alone, and
// so is its comparison, whichever of the two recordings it is: no finding
// that needs particular leads is named as new or as gone, and no change of
// the ST segment, the T waves or the Q waves is drawn from it; the current
// ECG's own conclusion still names what its twelve leads show, and one of
// fewer leads with nothing abnormal advises a recording of all twelve
// (level 8), never a normal variant.  The rhythm is still compared.
TEST_F(SeriesDynamics, FewerLeadsAreComparedForTheRhythmAlone) {
    SyntheticEcgOptions slow = Normal();
    slow.heart_rate_bpm = 38;
    struct Case {
        const char* name;
        SyntheticEcgOptions earlier, now;
        std::vector<int> earlierLeads, nowLeads;
        int code;   // of the dynamics
        int level;  // of the common recommendation
        std::vector<std::string> own, must;
    };
    // The ST segment, walls, Q waves, the repolarisation.
    const std::vector<std::string> lead_changes = {"ST", " обл.", "зубц", "реполяризации", "Острое повреждение"};
    const int kV2 = 8, kII = 2;
    const Case cases[] = {
        {"anterior ST elevation, then V2 of a normal ECG", AnteriorStElevation(), Normal(), AllLeads(), {kV2}, 0, 8,
         {"Заключение ограничено анализом ритма"}, {"без динамики"}},
        {"V2 of a normal ECG, then an anterior ST elevation", Normal(), AnteriorStElevation(), {kV2}, AllLeads(), 0,
         7, {"-Острое повреждение миокарда с подъёмом сегмента ST"}, {"без динамики"}},
        {"V1-V6 of a normal ECG, then an anterior ST elevation", Normal(), AnteriorStElevation(),
         {7, 8, 9, 10, 11, 12}, AllLeads(), 0, 7, {"-Острое повреждение миокарда с подъёмом сегмента ST"},
         {"без динамики"}},
        {"II of a normal ECG, then II at 38 per minute", Normal(), slow, {kII}, {kII}, 2, 3,
         {"-Синусовая брадикардия"}, {"-Отмеч. появление Синусовая брадикардия"}},
        {"II of a normal ECG, then II of a 2:1 AV block", Normal(), Named("block_2to1"), {kII}, {kII}, 7, 7,
         {"-АВ-блокада II степени"},
         {"-Отмеч. появление АВ-блокада II степени", "-Впервые возникшая АВ-блокада II-III степени"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        const ordered_json doc = Pair(c.earlier, c.now, c.earlierLeads, c.nowLeads);
        ASSERT_TRUE(doc.contains("dynamicRec"));
        const auto lines = Abnormalities(doc);
        const auto series = SeriesLines(doc);
        std::vector<std::string> own;
        for (const auto& [key, value] : doc["decision"]["abnormalities"].items())
            if (key.rfind("abnormality", 0) == 0) own.push_back(value.get<std::string>());
        for (const std::string& m : c.own) EXPECT_TRUE(Holds(own, m)) << m << Joined(own);
        for (const std::string& m : c.must) EXPECT_TRUE(Holds(lines, m)) << m << Joined(lines);
        for (const std::string& n : lead_changes) {
            EXPECT_FALSE(Holds(lines, n)) << n << Joined(lines);
            EXPECT_FALSE(Holds(series, n)) << n << Joined(series);
        }
        EXPECT_EQ(doc["dynamicRec"]["code"], std::to_string(c.code)) << Joined(lines);
        EXPECT_EQ(doc["dynamicDecision"]["cito"], c.code == 7 ? "true" : "false");
        EXPECT_EQ(doc["commonRec"]["code"], std::to_string(c.level)) << Joined(own);
    }
    // The ST elevation of the twelve-lead recording is urgent in its own
    // conclusion whatever the earlier recording had.
    ResetProcessState();
    const ordered_json doc = Pair(Normal(), AnteriorStElevation(), {kV2}, AllLeads());
    EXPECT_EQ(doc["decision"]["cito"], "true");
}

// A recording in lead groups, placed by its labels, is compared with its base
// ECG over the leads it holds, as the same recording in one group: in
// [normal, normal, anterior ST elevation] the first item is the base ECG,
// and the series recommendation names the new injury against both the
// preceding and the base ECG, word for word as for one-group files.
TEST_F(SeriesDynamics, RecordingsInLeadGroupsKeepTheirBaseComparison) {
    using G = LeadGroups;
    struct Case {
        const char* name;
        std::array<G, 3> groups;  // of the three items
        bool chest_first;
    };
    const Case cases[] = {
        {"one group", {G::kOne, G::kOne, G::kOne}, false},
        {"two groups of six", {G::kTwoOfSix, G::kTwoOfSix, G::kTwoOfSix}, false},
        {"two groups, chest leads stored first", {G::kTwoOfSix, G::kTwoOfSix, G::kTwoOfSix}, true},
        {"three groups of four", {G::kThreeOfFour, G::kThreeOfFour, G::kThreeOfFour}, false},
        {"a base in two groups, then one group", {G::kTwoOfSix, G::kOne, G::kOne}, false},
        {"one group, then the current ECG in two groups", {G::kOne, G::kOne, G::kTwoOfSix}, false},
    };
    const std::array<SyntheticEcgOptions, 3> recordings = {Normal(), Normal(), AnteriorStElevation()};
    const std::array<const char*, 3> dates = {"01.06.2024 09:00:00", "05.06.2024 09:00:00", "09.06.2024 09:00:00"};
    std::vector<std::string> one_group;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        nlohmann::json request;
        request["ItemsCount"] = 3;
        for (int k = 0; k < 3; ++k)
            request["Item" + std::to_string(k)] =
                ItemDocument(EdfInGroups(recordings[k], c.groups[k], c.chest_first), dates[k], k + 1);
        const std::string text = request.dump();
        const auto answer = ProcessListRequest(TByteArray(text.begin(), text.end()));
        ASSERT_TRUE(answer.has_value());
        const ordered_json doc = ordered_json::parse(*answer);
        const auto series = SeriesLines(doc);
        EXPECT_EQ(doc["FullParam"]["dp_base"], "1") << "the base ECG is the first item";
        EXPECT_TRUE(Holds(series, "-Появилось по сравнению с предыдущей ЭКГ и базовой ЭКГ от 01.06.24 Острое "
                                  "повреждение миокарда"))
            << Joined(series);
        EXPECT_EQ(doc["dynamicRec"]["code"], "7");
        if (one_group.empty())
            one_group = series;
        else
            EXPECT_EQ(series, one_group) << Joined(series) << Joined(one_group);
    }
}

// A recording of the six limb leads compared with an earlier one of twelve
// leads compares what both show: an acute inferior injury that the limb
// leads show is new against a normal twelve-lead ECG (urgent dynamics); an
// anterior ST elevation of the twelve leads is not read as gone from limb
// leads that cannot show the anterior wall.
TEST_F(SeriesDynamics, LimbLeadRecordingIsComparedForWhatBothShow) {
    SyntheticEcgOptions inferior = Normal();
    inferior.lead_i.st = -0.09;
    inferior.lead_ii.st = 0.18;
    inferior.lead_ii.t = 0.45;
    const std::vector<int> limb = {1, 2, 3, 4, 5, 6};
    ResetProcessState();
    const ordered_json injury = Pair(Normal(), inferior, AllLeads(), limb);
    const auto injury_lines = Abnormalities(injury);
    EXPECT_TRUE(Holds(injury_lines, "Острое повреждение миокарда")) << Joined(injury_lines);
    EXPECT_EQ(injury["dynamicRec"]["code"], "7") << Joined(injury_lines);
    ResetProcessState();
    const ordered_json gone = Pair(AnteriorStElevation(), Normal(), AllLeads(), limb);
    const auto gone_lines = Abnormalities(gone);
    for (const char* n : {"ST", " обл.", "Острое повреждение", "Не регистрируется"})
        EXPECT_FALSE(Holds(gone_lines, n)) << n << Joined(gone_lines);
}


namespace {

// Acute inferior injury: the ST raised at J in II, III and aVF, depressed in
// I and aVL.
SyntheticEcgOptions InferiorInjury() {
    SyntheticEcgOptions o = Normal();
    o.lead_i.st = -0.09;
    o.lead_ii.st = 0.18;
    o.lead_ii.t = 0.45;
    return o;
}

// The answer of a list request of two recordings, as files, four days apart.
ordered_json PairOfFiles(const std::vector<uint8_t>& earlier, const std::vector<uint8_t>& now) {
    nlohmann::json request;
    request["ItemsCount"] = 2;
    request["Item0"] = ItemDocument(earlier, "01.06.2024 09:00:00", 1);
    request["Item1"] = ItemDocument(now, "05.06.2024 09:00:00", 2);
    const std::string text = request.dump();
    const auto answer = ProcessListRequest(TByteArray(text.begin(), text.end()));
    if (!answer) return ordered_json();
    return ordered_json::parse(*answer);
}

}  // namespace

// An earlier recording of the six limb leads (alone, with V1 and V2, or with
// V4R in V4's slot) compared with a twelve-lead recording compares what both
// show.  A finding the earlier leads could read compares as against an
// earlier ECG of twelve leads, word for word: an inferior injury is new
// (urgent), an RBBB new where V1 and V2 were recorded, an inferior injury of
// the limb leads gone; the rhythm is compared.  A finding they could not read
// is neither new nor gone: an anterior ST elevation after the limb leads
// alone, an RBBB after limb leads without V1 and V2; after V1 and V2 the
// elevation they show is new in the anteroseptal wall, never in the anterior
// wall, whose V3 was not recorded.
TEST_F(SeriesDynamics, EarlierLimbLeadRecordingIsComparedForWhatBothShow) {
    SyntheticEcgOptions slow = Normal();
    slow.heart_rate_bpm = 38;
    const std::vector<int> limb = {1, 2, 3, 4, 5, 6};
    const std::vector<int> limb_v1_v2 = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint8_t> with_v4r =
        EdfWithOtherPositions(Normal(), AsRightSidedLeads(Normal()), 9, {"ECG V4R"});
    struct Case {
        const char* name;
        std::vector<uint8_t> earlier;
        SyntheticEcgOptions earlier_options, now;
        bool as_twelve;  // the comparison reads as against the earlier ECG as twelve leads
        int code;
        std::vector<std::string> must, series_must, never;
    };
    // The ST segment, walls, injuries, the repolarisation, the blocks.
    const std::vector<std::string> lead_changes = {"ST", " обл.", "Острое повреждение", "реполяризации", "блокада"};
    const Case cases[] = {
        {"six limb leads, then an inferior injury", EdfOfLeads(Normal(), limb), Normal(), InferiorInjury(), true, 7,
         {"-Отмеч. появление Острое повреждение миокарда с подъёмом сегмента ST", "-Острое повреждение миокарда"},
         {"Острое повреждение миокарда нижней обл."}, {"передн"}},
        {"limb leads, V1 and V2, then an inferior injury", EdfOfLeads(Normal(), limb_v1_v2), Normal(),
         InferiorInjury(), true, 7, {"-Отмеч. появление Острое повреждение миокарда с подъёмом сегмента ST"},
         {"Острое повреждение миокарда нижней обл."}, {"передн"}},
        {"V4R in V4's slot, then an inferior injury", with_v4r, Normal(), InferiorInjury(), true, 7,
         {"-Отмеч. появление Острое повреждение миокарда с подъёмом сегмента ST"},
         {"Острое повреждение миокарда нижней обл."}, {"передн"}},
        {"an inferior injury of the six limb leads, then a normal ECG", EdfOfLeads(InferiorInjury(), limb),
         InferiorInjury(), Normal(), true, 1,
         {"-Не регистрируется Острое повреждение миокарда с подъёмом сегмента ST",
          "-Улучшение процессов реполяризации"},
         {"-Улучшение процессов реполяризации нижней обл."}, {"появление"}},
        {"limb leads, V1 and V2, then an RBBB", EdfOfLeads(Normal(), limb_v1_v2), Normal(),
         RightBundleBranchBlock(), true, 3, {"-Отмеч. появление Полная блокада правой ножки пучка Гиса"}, {}, {}},
        {"six limb leads, then sinus bradycardia", EdfOfLeads(Normal(), limb), Normal(), slow, true, 2,
         {"-Отмеч. появление Синусовая брадикардия"}, {}, lead_changes},
        {"six limb leads, then an anterior ST elevation", EdfOfLeads(Normal(), limb), Normal(),
         AnteriorStElevation(), false, 0, {"без динамики"}, {}, lead_changes},
        {"six limb leads, then an RBBB", EdfOfLeads(Normal(), limb), Normal(), RightBundleBranchBlock(), false, 0,
         {"без динамики"}, {}, lead_changes},
        {"limb leads, V1 and V2, then an anterior ST elevation", EdfOfLeads(Normal(), limb_v1_v2), Normal(),
         AnteriorStElevation(), false, 7, {"-Острое повреждение миокарда"},
         {"Острое повреждение миокарда передне-перегород. обл."}, {"передней", "Не регистрируется"}},
        {"an inferior injury of the six limb leads, then the same on twelve leads",
         EdfOfLeads(InferiorInjury(), limb), InferiorInjury(), InferiorInjury(), false, 0, {"без динамики"}, {},
         lead_changes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        const ordered_json doc = PairOfFiles(c.earlier, EdfOfLeads(c.now, AllLeads()));
        ASSERT_TRUE(doc.contains("dynamicRec"));
        const auto lines = Abnormalities(doc);
        const auto series = SeriesLines(doc);
        for (const std::string& m : c.must) EXPECT_TRUE(Holds(lines, m)) << m << Joined(lines);
        for (const std::string& m : c.series_must) EXPECT_TRUE(Holds(series, m)) << m << Joined(series);
        for (const std::string& n : c.never) {
            EXPECT_FALSE(Holds(lines, n)) << n << Joined(lines);
            EXPECT_FALSE(Holds(series, n)) << n << Joined(series);
        }
        EXPECT_EQ(doc["dynamicRec"]["code"], std::to_string(c.code)) << Joined(lines);
        EXPECT_EQ(doc["dynamicDecision"]["cito"], c.code == 7 ? "true" : "false");
        if (!c.as_twelve) continue;
        ResetProcessState();
        const ordered_json twelve = Pair(c.earlier_options, c.now);
        EXPECT_EQ(lines, Abnormalities(twelve)) << Joined(lines) << Joined(Abnormalities(twelve));
    }
}
