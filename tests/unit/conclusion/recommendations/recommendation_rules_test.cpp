// The rules of the series recommendations whose wrong reading no other case
// shows: the findings no longer registered against the previous ECG and those
// improved against the base ECG, the grades of the change rows of a QRS width
// and of a repeated finding, the earlier ECGs counted for a rate or QRS
// finding, and the grade rules of the rhythm, infarction and bundle-branch
// findings.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "records/tpar.h"
#include "support/recommendation_series.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;

constexpr int kRate = tpar::ecg_field::kHeartRate;
constexpr int kQrs = tpar::ecg_field::kQrs;

const std::string kNoReferral = "Динамика ЭКГ не требует обращения к врачу-функционалисту";
const std::string kIfWorse3 =
    "Если ухудшилось самочувствие, отправьте ЭКГ врачу-функционалисту в дневное время";
const std::string kPreviousHead = "     По сравнению с предыдущей ЭКГ";
const std::string kAlsoPreviousHead = "     При этом отмечается по сравнению с предыдущей ЭКГ";
const std::string kBaseHead = "     По сравнению с базовой ЭКГ ";
const std::string kAlsoBaseHead = "     При этом отмечается по сравнению с базовой ЭКГ";

class RecommendationRules : public RecommendationSeries {
public:
    void SetUp() override {
        RecommendationSeries::SetUp();
        // Change rows; rows 9, 10, 11, 13 and 5 have no measurement test,
        // row 30 is a QRS row.
        Statement(40, "Синусовая тахикардия");
        Statement(24, "Блокада правой ножки");
        Statement(90, "Неполная блокада правой ножки");
        Statement(44, "Замедление проведения");
        Statement(92, "Выраженное замедление проведения");
        Statement(42, "Расширение QRS");
        Statement(25, "Блокада левой ножки");
        Statement(45, "Синусовая аритмия");
        ChangeRow(5, 40);
        ChangeRow(9, 24);
        ChangeRow(10, 90);
        ChangeRow(11, 44);
        ChangeRow(13, 92);
        ChangeRow(30, 42);
        ChangeRow(35, 25);
        ChangeRow(38, 24);
        ChangeRow(3, 45);
        OverloadRow(1, "перегрузка левого предсердия", {2});
        // Statements of the comparison's positions.
        Statement(76, "Улучшение реполяризации");
        Statement(81, "Нормализация ST");
        Statement(71, "Исчезла блокада");
        Statement(82, "Уменьшились рубцовые изменения");
        Statement(69, "Тахикардия");
        Statement(70, "Расширение комплекса QRS");
        Statement(84, "Ишемия")["TwoDigitCode"] = 10;
        // Infarction positions: their own wall codes, and the related list
        // of entry 3 (statement 31).
        for (int s : {20, 72, 66, 79}) {
            json& row = Statement(s, "Очаговые изменения " + std::to_string(s));
            row["TwoDigitCode"] = s % 30 + 1;
            row["AdviceValue2"] = 3;
        }
        Statement(31, "Инфаркт в анамнезе")["TwoDigitCode"] = 11;
        List(3, {31});
        LoadTables();
    }
    using json = nlohmann::json;

    // Runs each case from a fresh state; the comparisons are marked changed
    // so that no no-change line is written.
    template <typename Case>
    void RunCases(const std::vector<Case>& cases, const std::function<void(const Case&, const Lines&)>& check) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ResetProcessState();
            SetUp();
            c.setup(*this);
            A().r_din = B().r_din = 1;
            check(c, Compose());
        }
    }
};

// Blocks that raised no grade above 2, then the recommendation of grade 2.
Lines Low(const Lines& blocks) {
    Lines out = {"3"};
    out.insert(out.end(), blocks.begin(), blocks.end());
    out.insert(out.end(), {"9", "3", kNoReferral});
    return out;
}

using Setup = std::function<void(RecommendationRules&)>;

struct LinesCase {
    const char* name;
    Setup setup;
    Lines expected;
    int code;
};

}  // namespace

// Findings no longer registered against the previous ECG: the ST-T
// improvements with their walls (one block), the findings without walls, the
// infarction walls, an overload no longer raised; and the findings improved
// against a base ECG other than the previous one.
TEST_F(RecommendationRules, FindingsGoneAndImproved) {
    const std::vector<LinesCase> cases = {
        {"an ST-T improvement names its improved walls",
         [](RecommendationRules& t) {
             t.Series(2);
             B().kod_za[22] = 1;
             B().rep_[5] = 1;
         },
         Low({"3", kPreviousHead + " от 01.03.24", "0", "-Улучшение реполяризации боковой обл."}), 1},
        {"an ST-T improvement without an improved wall is left out",
         [](RecommendationRules& t) {
             t.Series(2);
             B().kod_za[22] = 1;
             B().rep_[5] = 2;
         },
         Low({}), 0},
        {"an ST-T improvement beside a QRS-width change is left out",
         [](RecommendationRules& t) {
             t.Series(2);
             B().kod_za[22] = 1;
             B().rep_[5] = 1;
             B().sm_bl_ma = 1;
         },
         Low({}), 0},
        {"only the first ST-T improvement is written",
         [](RecommendationRules& t) {
             t.Series(2);
             B().kod_za[22] = 1;
             B().kod_za[23] = 1;
             B().rep_[5] = 1;
         },
         Low({"3", kPreviousHead + " от 01.03.24", "0", "-Улучшение реполяризации боковой обл."}), 1},
        {"a finding without walls is written beside a QRS-width change",
         [](RecommendationRules& t) {
             t.Series(2);
             B().kod_za[27] = 1;
             B().sm_bl_ma = 1;
         },
         Low({"3", kPreviousHead + " от 01.03.24", "0", "-Исчезла блокада"}), 1},
        {"the infarction position names the walls of the infarction",
         [](RecommendationRules& t) {
             t.Series(2);
             B().kod_za[28] = 1;
             B().inf_[2] = 1;
         },
         Low({"3", kPreviousHead + " от 01.03.24", "0", "-Уменьшились рубцовые изменения нижней обл."}), 1},
        {"an overload no longer raised",
         [](RecommendationRules& t) {
             t.Series(2);
             B().T_91[1] = 1;
         },
         Low({"3", kPreviousHead + " от 01.03.24", "0", "-Снизилась перегрузка левого предсердия"}), 1},
        {"one header after a graded finding, without the date it cited",
         [](RecommendationRules& t) {
             t.Series(2);
             B().T_92[5] = 3;
             B().kod_za[27] = 1;
             B().T_91[1] = 1;
         },
         {"3", "3", kAlsoPreviousHead, "0", "-Исчезла блокада", "0", "-Снизилась перегрузка левого предсердия", "9",
          "11", kIfWorse3, "1",
          "-по сравнению с предыдущей ЭКГ от 01.03.24 отмечается появление Синусовая тахикардия"},
         11},
        {"the header after a finding of grade 2",
         [](RecommendationRules& t) {
             t.Series(2);
             B().T_92[5] = 2;
             B().kod_za[27] = 1;
         },
         {"3", "3", kAlsoPreviousHead, "0", "-Исчезла блокада", "9", "3", kNoReferral, "1",
          "-по сравнению с предыдущей ЭКГ от 01.03.24 отмечается появление Синусовая тахикардия"},
         2},
        {"improved against the base beside a QRS-width change against the previous ECG",
         [](RecommendationRules& t) {
             t.Series(3);
             Base(0);
             A().kod_za[22] = 1;
             A().rep_[1] = 1;
             B().sm_bl_ma = 1;
         },
         Low({"3", kBaseHead + " от 01.03.24", "0", "-Улучшение реполяризации передней обл."}), 1},
        {"improved against the base when the previous ECG lacks leads",
         [](RecommendationRules& t) {
             t.Series(3);
             Base(0);
             A().kod_za[22] = 1;
             A().rep_[1] = 1;
             CA().carried.series.PreviousCoversLeads = 0;
         },
         Low({"3", kBaseHead + " от 01.03.24", "0", "-Улучшение реполяризации передней обл."}), 1},
        {"not improved against the base when the previous ECG explains the change",
         [](RecommendationRules& t) {
             t.Series(3);
             Base(0);
             A().kod_za[22] = 1;
             A().rep_[1] = 1;
         },
         Low({}), 0},
        {"not improved against a base that is the previous ECG",
         [](RecommendationRules& t) {
             t.Series(2);
             A().kod_za[22] = 1;
             A().rep_[1] = 1;
             B().sm_bl_ma = 1;
         },
         Low({}), 0},
        {"not improved beside a QRS-width change against the base",
         [](RecommendationRules& t) {
             t.Series(3);
             Base(0);
             A().kod_za[22] = 1;
             A().rep_[1] = 1;
             A().sm_bl_ma = 1;
             B().sm_bl_ma = 1;
         },
         Low({}), 0},
        {"the base header after a graded finding",
         [](RecommendationRules& t) {
             t.Series(3);
             Base(0);
             A().kod_za[22] = 1;
             A().rep_[1] = 1;
             B().sm_bl_ma = 1;
             B().T_92[5] = 3;
         },
         {"3", "3", kAlsoBaseHead + " от 01.03.24", "0", "-Улучшение реполяризации передней обл.", "9", "11",
          kIfWorse3, "1", "-по сравнению с предыдущей ЭКГ от 02.03.24 отмечается появление Синусовая тахикардия",
          "3", " ранее такого нарушения не было "},
         11},
        {"no improvement against the base after an ST-T improvement against the previous ECG",
         [](RecommendationRules& t) {
             t.Series(3);
             Base(0);
             CA().carried.series.PreviousCoversLeads = 0;
             B().kod_za[23] = 1;
             B().rep_[5] = 1;
             A().kod_za[22] = 1;
             A().rep_[1] = 1;
         },
         Low({"3", kPreviousHead + " от 02.03.24", "0", "-Нормализация ST боковой обл."}), 1},
        // The infarction finding names the lateral wall first; the ST-T
        // improvement names only the anterior one.
        {"an ST-T improvement leaves out a wall that an infarction finding named",
         [](RecommendationRules& t) {
             t.Series(2);
             B().kod_za[10] = 2;
             B().inf_[5] = 2;
             B().kod_za[22] = 1;
             B().rep_[1] = 1;
             B().rep_[5] = 1;
         },
         {"3", "3", kAlsoPreviousHead, "0", "-Улучшение реполяризации передней обл.", "9", "3", kNoReferral, "1",
          "-Продолжается по сравнению с предыдущей ЭКГ от 01.03.24 Очаговые изменения 20 под вопросом боковой обл.",
          "0"},
         2},
    };
    RunCases<LinesCase>(cases, [this](const LinesCase& c, const Lines& lines) {
        EXPECT_EQ(lines, c.expected);
        EXPECT_EQ(Snap(n).dp_takt, c.code);
    });
}

namespace {

// A case graded by its dp_takt; `sentence`, when given, is a line of the
// output.
struct GradeCase {
    const char* name;
    Setup setup;
    int code;
    std::string sentence = {};
};

void CheckGrade(const RecommendationRules& t, const GradeCase& c, const Lines& lines) {
    EXPECT_EQ(t.snaps.at(static_cast<std::size_t>(t.n)).dp_takt, c.code);
    if (!c.sentence.empty()) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.sentence), lines.end()) << c.sentence;
    }
}

// A change-row finding persisting since item `since` of `count` items, on
// row k against the base item 0.
void Persisting(RecommendationRules& t, int count, int k, int a, int since, const std::vector<int>& days = {}) {
    t.Series(count, days);
    RecommendationRules::Base(0);
    RecommendationRules::A().T_92[k] = static_cast<uint8_t>(a);
    t.Snap(since).dp_rez_din.T_92[k] = 2;
}

}  // namespace

// The grade of a change-row finding: the QRS-width statements by threshold
// condition 15 and their recurrences, the repeated statements 44 and 92, and
// a frequent finding that is only slightly changed.
TEST_F(RecommendationRules, ChangeRowGrades) {
    const std::vector<GradeCase> cases = {
        {"24 without condition 15, persisting, counts 2",
         [](RecommendationRules& t) { Persisting(t, 3, 9, 4, 1); }, 2,
         "-Сохраняется нарушение, возникшее 02.03.24 Блокада правой ножки"},
        {"24 without condition 15, new, keeps its class",
         [](RecommendationRules& t) {
             t.Series(2);
             B().T_92[9] = 4;
         },
         12},
        {"24 without condition 15, new with an earlier occurrence, counts 2",
         [](RecommendationRules& t) {
             t.Series(3);
             B().T_92[9] = 4;
             t.Snap(1).dp_stat_z.stat_zakl[24] = 1;
         },
         2},
        {"90 under condition 15 in its second recurrence counts 4",
         [](RecommendationRules& t) {
             Persisting(t, 4, 10, 6, 2);
             CA().ecg.findings.FindingFlags.V2[15] = 1;
             t.Snap(1).dp_stat_z.stat_zakl[90] = 1;
         },
         12},
        {"90 under condition 15 in its third recurrence counts 4",
         [](RecommendationRules& t) {
             Persisting(t, 4, 10, 6, 2);
             CA().ecg.findings.FindingFlags.V2[15] = 1;
             t.Snap(1).dp_stat_z.stat_zakl[90] = 2;
         },
         12},
        {"90 under condition 15 in its fourth recurrence counts 2",
         [](RecommendationRules& t) {
             Persisting(t, 4, 10, 6, 2);
             CA().ecg.findings.FindingFlags.V2[15] = 1;
             t.Snap(1).dp_stat_z.stat_zakl[90] = 3;
         },
         2},
        {"90 under condition 15 once keeps its class",
         [](RecommendationRules& t) {
             Persisting(t, 4, 10, 6, 2);
             CA().ecg.findings.FindingFlags.V2[15] = 1;
         },
         14},
        {"44 seen twice counts 4", [](RecommendationRules& t) { Persisting(t, 4, 11, 6, 1); }, 12},
        {"92 seen twice counts 4", [](RecommendationRules& t) { Persisting(t, 4, 13, 6, 1); }, 12},
        {"44 seen four times over days counts 2", [](RecommendationRules& t) { Persisting(t, 6, 11, 6, 1); }, 2},
        {"44 seen four times the same day counts 4",
         [](RecommendationRules& t) { Persisting(t, 6, 11, 6, 1, {0, 0, 0, 0, 0, 0}); }, 12},
        {"44 seen four times the same day after row 3 improved counts 2",
         [](RecommendationRules& t) {
             Persisting(t, 6, 11, 6, 1, {0, 0, 0, 0, 0, 0});
             B().T_92[3] = 1;
         },
         2},
        {"a finding in more than 60 % of the ECGs before it counts 2",
         [](RecommendationRules& t) {
             Persisting(t, 4, 5, 6, 2);
             t.Snap(1).dp_stat_z.stat_zakl[40] = 2;
         },
         2},
        {"a finding in more than 60 % of the ECGs before it and a worse QRS counts 3",
         [](RecommendationRules& t) {
             Persisting(t, 4, 30, 6, 2);
             t.Snap(1).dp_stat_z.stat_zakl[42] = 2;
             WA().meas.Measurements.Values[0][kQrs] = 0.12f;
             t.Snap(2).dp_tpr.Values[0][kQrs] = 0.09f;
         },
         11, "-Ухудшается нарушение, возникшее 03.03.24 Расширение QRS"},
        {"a finding in 60 % of the ECGs before it is only lowered by one",
         [](RecommendationRules& t) {
             Persisting(t, 6, 5, 6, 4);
             t.Snap(3).dp_stat_z.stat_zakl[40] = 3;
         },
         13},
        {"a slightly narrower QRS is written as a slight improvement",
         [](RecommendationRules& t) {
             Persisting(t, 4, 30, 3, 1);
             WA().meas.Measurements.Values[0][kQrs] = 0.08f;
             t.Snap(2).dp_tpr.Values[0][kQrs] = 0.11f;
         },
         11,
         "-Сохраняется нарушение, возникшее 02.03.24 с незначительным улучшением по сравнению с предыдущей ЭКГ от "
         "03.03.24Расширение QRS"},
    };
    RunCases<GradeCase>(cases, [this](const GradeCase& c, const Lines& lines) { CheckGrade(*this, c, lines); });
}

namespace {

// Earlier item j with its conclusion code and one measurement.
struct Earlier {
    int code;  // 0: none
    float value;
};

}  // namespace

// The history of a rate finding (positions 1..4) and of the QRS finding
// (position 5): the earlier ECGs of the whole series coded for it whose rate
// or QRS is about as far out as the present one.
TEST_F(RecommendationRules, EarlierEcgsCountedForARateOrQrsFinding) {
    struct Case {
        const char* name;
        int position;
        int field;
        float now;
        std::vector<Earlier> earlier;  // items 0..3
        std::string history;
    } cases[] = {
        {"a fast rate: coded ECGs less than 5 slower", 1, kRate, 120, {{35, 118}, {55, 114}, {0, 125}, {87, 116}},
         " ещё ранее такое нарушение было 2 раз, в 50 % случ., "},
        {"a slow rate: coded ECGs less than 3 faster", 1, kRate, 45, {{35, 47}, {55, 48}, {0, 40}, {87, 30}},
         " ещё ранее такое нарушение было 2 раз, в 50 % случ., "},
        {"a rate within the limits counts none", 1, kRate, 70, {{35, 70}, {55, 70}, {87, 70}, {87, 70}},
         " ещё ранее такого нарушения не было "},
        {"a wide QRS: coded ECGs at most 0.01 s narrower", 5, kQrs, 0.12f,
         {{24, 0.115f}, {7, 0.10f}, {0, 0.13f}, {15, 0.125f}},
         " ещё ранее такой длительности QRS был 2 раз, в 50 % случ., "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetUp();
        Series(5);
        Base(0);
        A().r_din = B().r_din = 1;
        A().kod_za[c.position] = 3;
        Snap(3).dp_rez_din.kod_za[c.position] = 2;
        WA().meas.Measurements.Values[0][c.field] = c.now;
        for (int j = 0; j < 4; ++j) {
            const Earlier& e = c.earlier[static_cast<std::size_t>(j)];
            Snap(j).dp_zu.Codes[1] = static_cast<uint8_t>(e.code);
            Snap(j).dp_tpr.Values[0][c.field] = e.value;
        }
        const std::string text = c.position == 1 ? "Тахикардия" : "Расширение комплекса QRS";
        EXPECT_EQ(Compose(), (Lines{"3", "9", "11", kIfWorse3, "1",
                                    "-" + text + ", возникшее 04.03.24 cохраняется последние 1 дней (2 ЭКГ)", "0",
                                    "3", c.history, "0"}));
    }
}

// The grade rules of a rhythm finding (by the days since the previous and
// the base ECG), of an infarction finding (by its history), and of an ST-T
// finding after a bundle-branch block disappeared.
TEST_F(RecommendationRules, CodedFindingGrades) {
    // A rhythm finding (position 1) persisting since item 1 of items 0..2.
    const auto rhythm = [](int a, std::vector<int> days, bool qrsChange = false) {
        return [=](RecommendationRules& t) {
            t.Series(3, days);
            Base(0);
            A().kod_za[1] = static_cast<uint8_t>(a);
            t.Snap(1).dp_rez_din.kod_za[1] = 2;
            if (qrsChange) B().sm_bl_ma = 1;
        };
    };
    // An infarction finding at position k on the inferior wall persisting
    // since item 2 of items 0..3, with the counts of its related list (P) and
    // of its own statement (R) before.
    const auto infarction = [](int k, int a, int P, int R, std::vector<int> days = {}) {
        return [=](RecommendationRules& t) {
            t.Series(4, days);
            Base(0);
            A().kod_za[k] = static_cast<uint8_t>(a);
            A().inf_[2] = 2;
            t.Snap(2).dp_rez_din.inf_[2] = 2;
            const int own = DynamicsStatementCodes()[k] % 30 + 1;
            t.Snap(1).dp_stat_z.stat_lok[11][2] = static_cast<int16_t>(P);
            t.Snap(1).dp_stat_z.stat_lok[own][2] = static_cast<int16_t>(R);
        };
    };
    // A new ST-T finding (position 16) beside change row `row` of class
    // `cls` against the previous ECG.
    const auto unblocked = [](int b, int row, int cls) {
        return [=](RecommendationRules& t) {
            t.Series(2);
            B().kod_za[16] = static_cast<uint8_t>(b);
            B().rep_[5] = 3;
            B().T_92[row] = static_cast<uint8_t>(cls);
        };
    };
    // The sentence cites the previous ECG's date unless the new block of a
    // block that appeared cited it first.
    const std::string kStSentence = "-Появилось по сравнению с предыдущей ЭКГ от 01.03.24 Ишемия боковой обл.";
    const std::string kStSentenceUndated = "-Появилось по сравнению с предыдущей ЭКГ Ишемия боковой обл.";
    const std::vector<GradeCase> cases = {
        {"rhythm: a base three weeks back and the previous ECG days back give 3", rhythm(6, {0, 10, 25}), 11},
        {"rhythm: ... or 2 below grade 4", rhythm(3, {0, 10, 25}), 2},
        {"rhythm: a base more than ten days back lowers by one", rhythm(6, {0, 10, 12}), 13},
        {"rhythm: a base three weeks back and the previous ECG three days back lower by one",
         rhythm(6, {0, 22, 25}), 13},
        {"rhythm: the previous ECG a day back keeps the grade", rhythm(6, {0, 1, 2}), 14},
        {"rhythm: grade 5 is kept", rhythm(5, {0, 10, 25}), 13},
        {"rhythm: a QRS-width change keeps the grade", rhythm(6, {0, 10, 25}, true), 14},
        {"infarction at position 10 with its related list seen 3 times counts 3", infarction(10, 6, 3, 0), 11},
        {"... even from a lower class", infarction(10, 2, 3, 0), 11},
        {"infarction at position 10 seen twice keeps its class", infarction(10, 6, 2, 0), 14},
        {"infarction at position 11 seen 3 times counts 3", infarction(11, 6, 3, 0), 11},
        {"infarction at position 12 with its own statement seen 3 times counts 3", infarction(12, 6, 0, 3), 11},
        {"infarction at position 12 seen twice without a change counts 3", infarction(12, 6, 2, 0), 11},
        {"infarction at position 12 seen twice, changed the same day, keeps its class",
         infarction(12, 6, 2, 0, {0, 1, 2, 2}), 14},
        {"infarction at position 13 seen 3 times keeps its class", infarction(13, 6, 3, 0), 14},
        {"ST-T after a left bundle-branch block disappeared: one grade up", unblocked(3, 35, 1), 12,
         " После разблокирования " + kStSentence},
        {"ST-T after a right bundle-branch block disappeared: one grade up", unblocked(3, 38, 1), 12,
         " После разблокирования " + kStSentence},
        {"ST-T beside a block that appeared keeps its grade", unblocked(3, 35, 2), 11, kStSentenceUndated},
        {"ST-T of grade 7 after a block disappeared keeps its sentence", unblocked(7, 35, 1), 15, kStSentence},
    };
    RunCases<GradeCase>(cases, [this](const GradeCase& c, const Lines& lines) { CheckGrade(*this, c, lines); });
}
