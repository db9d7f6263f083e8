// The output of the series recommendations in channel 2: the no-change
// lines with their dates, the blocks around the urgency marker and the
// recommendation line, the first-registration lines, the eleventh block that
// ends the collection, and the management code of the snapshot.  The JSON
// answer's series member carries the lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/recommendations/recommendations.h"
#include "records/tpar.h"
#include "results/json/json_answer.h"
#include "support/channel_lines.h"
#include "support/recommendation_series.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;

const std::string kNoReferral = "Динамика ЭКГ не требует обращения к врачу-функционалисту";
const std::string kDaytime = "Отправьте ЭКГ врачу-функционалисту в дневное время";
const std::string kIfWorse3 =
    "Если ухудшилось самочувствие, отправьте ЭКГ врачу-функционалисту в дневное время";
const std::string kClinic = "Обратитесь в поликлинику для коррекции лечения";
const std::string kUrgent = "cрочно, иначе в дневное время отправьте ЭКГ врачу-функционалисту";
const std::string kCito = "СРОЧНО отправьте ЭКГ врачу-функционалисту";
const std::string kAgainstPrevious = "     По сравнению с предыдущей ЭКГ";
const std::string kAgainstBase = "     По сравнению с базовой ЭКГ ";
const std::string kAppeared = "-по сравнению с предыдущей ЭКГ от 01.03.24 отмечается появление ";

class RecommendationOutput : public RecommendationSeries {
public:
    void SetUp() override {
        RecommendationSeries::SetUp();
        Statement(20, "Инфаркт миокарда");
        Statement(40, "Синусовая тахикардия");
        Statement(41, "Синусовая брадикардия");
        Statement(66, "Рубцовые изменения");
        for (int s = 101; s <= 111; ++s) Statement(s, "Находка " + std::to_string(s));
        ChangeRow(5, 40);
        ChangeRow(6, 41);
        for (int k = 11; k <= 21; ++k) ChangeRow(k, 90 + k);
        OverloadRow(1, "перегрузка левого предсердия", {2});
        LoadTables();
    }
    // Both comparisons changed, so that no no-change line is written.
    static void Changed() {
        B().r_din = 2;
        A().r_din = 2;
    }
};

}  // namespace

TEST_F(RecommendationOutput, NoChangeAgainstThePreviousEcgThatIsTheBase) {
    Series(2);
    EXPECT_EQ(Compose(), (Lines{"3", kAgainstPrevious + " от 01.03.24 без динамики", "9", "3", kNoReferral}));
    EXPECT_EQ(Snap(1).dp_takt, 0);
    EXPECT_EQ(Snap(1).dp_zu_din, Zaklu{});
    // Grade 0 is written with the text of grade 2 and counted as 2 by the
    // next item's statistics; the snapshot keeps the code of grade 0.
    EXPECT_EQ(CA().carried.RecommendationGrade, 2);
}

TEST_F(RecommendationOutput, FirstItemLeavesChannelTwoAndItsSnapshotAlone) {
    Series(2);
    ConclWriteLn(TAKTECG, "kept");
    Snap(0).dp_takt = 13;
    n = 0;
    EXPECT_EQ(Compose(), (Lines{"kept"}));
    EXPECT_EQ(Snap(0).dp_takt, 13);
}

TEST_F(RecommendationOutput, ElectrodeNotesAloneWithEachDateCitedOnce) {
    // Item 2 against the previous item 1 and the base item 0, neither
    // changed; the chest-electrode note names the previous ECG's date first,
    // so the no-change line against it carries none, and the base line has
    // two blanks before "от".
    Series(3);
    Base(0);
    CA().ecg.findings.FindingFlags.V7[64] = 2;
    B().kod_za[32] = 2;
    WA().meas.Measurements.EcgCodes[tpar::ecg_code::kTransitionZone] = 3;
    EXPECT_EQ(Compose(),
              (Lines{"3", kAgainstPrevious + " без динамики", kAgainstBase + " от 01.03.24 без динамики", "1",
                     "- Возможно перепутаны электроды на руках", "1",
                     "- Возможно смещены грудные электроды (по сравнению с предыдущей ЭКГ от 02.03.24переходная "
                     "зона стала V3)",
                     "9", "3", kNoReferral}));
    EXPECT_EQ(Snap(2).dp_takt, 0);
}

TEST_F(RecommendationOutput, ChestElectrodeNoteReferences) {
    struct Case {
        const char* name;
        uint8_t a, b;
        const char* reference;
    } cases[] = {
        {"previous only", 0, 2, "по сравнению с предыдущей ЭКГ от 02.03.24"},
        {"base only", 2, 1, "по сравнению с базовой ЭКГ от 01.03.24"},
        {"both", 2, 3, "по сравнению с предыдущей ЭКГ от 02.03.24 и базовой ЭКГ от 01.03.24"},
    };
    for (const auto& c : cases) {
        Series(3);
        Base(0);
        A().r_din = B().r_din = 1;
        A().kod_za[32] = c.a;
        B().kod_za[32] = c.b;
        WA().meas.Measurements.EcgCodes[tpar::ecg_code::kTransitionZone] = 5;
        const Lines lines = Compose();
        ASSERT_GE(lines.size(), 3u) << c.name;
        EXPECT_EQ(lines[2], std::string("- Возможно смещены грудные электроды (") + c.reference +
                                "переходная зона стала V5)")
            << c.name;
    }
}

TEST_F(RecommendationOutput, TopBlockFollowsTheRecommendationLine) {
    // Row 5 reaches grade 6 first, row 6 only 3: row 6's block stays before
    // "9", row 5's follows the recommendation line, whose opening words are
    // glued to the text of grade 6.  The date of item 0 is cited once.
    Series(2);
    Changed();
    B().T_92[5] = 6;
    B().T_92[6] = 3;
    EXPECT_EQ(Compose(), (Lines{"3", "1", "-по сравнению с предыдущей ЭКГ отмечается появление Синусовая брадикардия",
                                "9", "14", "Если ухудшилось самочувствие," + kUrgent, "1",
                                kAppeared + "Синусовая тахикардия"}));
    EXPECT_EQ(Snap(1).dp_takt, 14);
    Zaklu record;
    record.Level = 6;
    record.Codes[1] = 40;
    record.Codes[2] = 41;
    EXPECT_EQ(Snap(1).dp_zu_din, record);
}

TEST_F(RecommendationOutput, GradeSixOfAnInfarctionFindingOpensWithPain) {
    Series(2);
    Changed();
    B().kod_za[12] = 6;  // statement 66
    B().inf_[1] = 2;
    EXPECT_EQ(Compose(), (Lines{"3", "9", "14", "Если есть боли," + kUrgent, "1",
                                "-Продолжается по сравнению с предыдущей ЭКГ от 01.03.24 Рубцовые изменения "
                                "передней обл.",
                                "0"}));
    EXPECT_EQ(Snap(1).dp_takt, 14);
}

TEST_F(RecommendationOutput, EveryGradeHasItsMarkerAndLine) {
    struct Case {
        int grade;
        const char* marker;
        std::string text;
        int code;
    } cases[] = {
        {2, "3", kNoReferral, 2}, {3, "11", kIfWorse3, 11}, {4, "12", kDaytime, 12},
        {5, "13", kClinic, 13},   {7, "15", kCito, 15},
    };
    for (const auto& c : cases) {
        Series(2);
        Changed();
        B().T_92[5] = static_cast<uint8_t>(c.grade);
        EXPECT_EQ(Compose(), (Lines{"3", "9", c.marker, c.text, "1", kAppeared + "Синусовая тахикардия"}))
            << c.grade;
        EXPECT_EQ(Snap(1).dp_takt, c.code) << c.grade;
    }
}

TEST_F(RecommendationOutput, FirstRegistrationRaisesTheGradeToTheConclusionLevel) {
    const std::string kNewLeads =
        "На основании впервые зарегистрированной ЭКГ в таких отведениях (см. комп. закл.)";
    const std::string kNewConduction = "На основании ЭКГ впервые с таким проведением";
    struct Case {
        const char* name;
        int level;
        bool previousCovers, rule26;
        std::string line;
        const char* marker;
        std::string text;
        int code;
    } cases[] = {
        {"leads covered by neither", 5, false, false, kNewLeads, "13", kClinic, 13},
        {"conduction seen first", 4, true, true, kNewConduction, "12", kDaytime, 12},
    };
    for (const auto& c : cases) {
        Series(2);
        Changed();
        B().T_92[6] = 3;
        CA().ecg.result.CoreConclusion.Level = static_cast<uint8_t>(c.level);
        CA().carried.series.PreviousCoversLeads = c.previousCovers ? 1 : 0;
        CA().carried.series.BaseCoversLeads = c.previousCovers ? 1 : 0;
        CA().ecg.findings.FindingFlags.V5[26] = c.rule26 ? 1 : 0;
        // The grade-3 block is no longer the top block: it stays before "9".
        EXPECT_EQ(Compose(), (Lines{"3", c.line, "1", kAppeared + "Синусовая брадикардия", "9", c.marker, c.text}))
            << c.name;
        EXPECT_EQ(Snap(1).dp_takt, c.code) << c.name;
        EXPECT_LE(CA().carried.RecommendationGrade, 7) << c.name;
    }
}

// The level 8 advises another recording of all twelve leads: a recording
// of fewer leads with nothing of the first abnormal class.  It carries no
// urgency of its own, and the first-registration rules weigh it as the
// normal class: the recommendations are those of level 1, whether a finding
// of the comparison set a grade or none did.
TEST_F(RecommendationOutput, ReRecordingLevelWeighsAsTheNormalClass) {
    for (const bool finding : {false, true}) {
        SCOPED_TRACE(finding ? "a finding of grade 3" : "no finding");
        std::vector<Lines> composed;
        std::vector<int> codes;
        for (const uint8_t level : {uint8_t{1}, uint8_t{8}}) {
            Series(2);
            Changed();
            if (finding) B().T_92[6] = 3;
            CA().ecg.result.CoreConclusion.Level = level;
            CA().carried.series.PreviousCoversLeads = 0;
            CA().carried.series.BaseCoversLeads = 0;
            composed.push_back(Compose());
            codes.push_back(Snap(1).dp_takt);
        }
        EXPECT_EQ(composed[1], composed[0]);
        EXPECT_EQ(codes[1], codes[0]);
        EXPECT_EQ(codes[1], finding ? 11 : 1);
        EXPECT_EQ(std::find(composed[1].begin(), composed[1].end(), kCito), composed[1].end());
    }
}

TEST_F(RecommendationOutput, EleventhFindingEndsTheCollection) {
    // Eleven new findings of rows 11..21: ten blocks; the eleventh finding,
    // the overload and the finding no longer registered are left out.
    Series(2);
    Changed();
    for (int k = 11; k <= 21; ++k) B().T_92[k] = 2;
    B().T_91[1] = 3;
    B().T_92[5] = 1;
    const Lines lines = Compose();
    Lines expected = {"3"};
    for (int k = 12; k <= 20; ++k) expected.insert(expected.end(), {"1", "-по сравнению с предыдущей ЭКГ отмечается появление Находка " + std::to_string(90 + k)});
    expected.insert(expected.end(), {"9", "3", kNoReferral, "1", kAppeared + "Находка 101"});
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(Snap(1).dp_takt, 2);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(Snap(1).dp_zu_din.Codes[i], 100 + i) << i;
}

TEST_F(RecommendationOutput, SeriesMemberOfTheAnswerCarriesTheLines) {
    Series(2);
    Changed();
    B().T_92[5] = 6;
    B().T_92[6] = 3;
    Compose();
    const auto o = BuildSeriesDynamicDecision(0);
    EXPECT_EQ(RenderAnswerText(o["recomendationComment"]),
              "{ \"font\" : \"14\", \"text\" : \"Если ухудшилось самочувствие," + kUrgent + "\" }");
    EXPECT_EQ(RenderAnswerText(o["strings1"]),
              "{ \"font1\" : 1, \"text1\" : \"-по сравнению с предыдущей ЭКГ отмечается появление Синусовая "
              "брадикардия\" }");
    EXPECT_EQ(RenderAnswerText(o["strings2"]),
              "{ \"font1\" : 1, \"text1\" : \"" + kAppeared + "Синусовая тахикардия\" }");
}
