// The coded findings of the series recommendations: rhythm, infarction and
// ST-T positions of the comparison with their sentences, walls, history, the
// ST-T lead history and the rules that set their grade.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "conclusion/conclusion_area.h"
#include "records/tpar.h"
#include "support/recommendation_series.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;

// Feeds coded positions (kod_za), infarction walls (inf_) and ST-T walls (rep_) into the two
// comparisons and checks the sentences, their order around the recommendation line and the
// resulting grade. Onset and history come from the snapshots of earlier items, while ST, T and QRS
// come from the current measurements. Most ST-T cases start from PersistingSt and change one
// condition at a time. As that helper and the case lambdas call Series themselves, r_din is set
// only after them. The last tests follow the walk over earlier unblockings and check that it
// leaves the current statement results as they were.
constexpr int kSt = tpar::lead_field::kSt;
constexpr int kTNegative = tpar::lead_field::kTNegative;
constexpr int kQrs = tpar::ecg_field::kQrs;
constexpr int kZone = tpar::ecg_code::kTransitionZone;
// Lead rows of Values start at 1, because row 0 holds the values of the whole ECG. Lead II is
// therefore row 2 and V5 row 11.
constexpr int kV5 = 11;
constexpr int kII = 2;

const std::string kNoReferral = "Динамика ЭКГ не требует обращения к врачу-функционалисту";
const std::string kIfWorse3 =
    "Если ухудшилось самочувствие, отправьте ЭКГ врачу-функционалисту в дневное время";
const std::string kClinic = "Обратитесь в поликлинику для коррекции лечения";
const std::string kUrgent = "cрочно, иначе в дневное время отправьте ЭКГ врачу-функционалисту";
const std::string kCito = "СРОЧНО отправьте ЭКГ врачу-функционалисту";
const std::string kLasting = ", возникшее 03.03.24 cохраняется последние 1 дней (2 ЭКГ)";

class CodedFindings : public RecommendationSeries {
public:
    // No table here links positions to statements. The expected lines show the link: positions 10,
    // 12, 16, 20 and 6 are worded by statements 20, 66, 84, 75 and 108.
    void SetUp() override {
        RecommendationSeries::SetUp();
        Statement(20, "Инфаркт миокарда");
        Statement(72, "Очаговые изменения");
        Statement(66, "Рубцовые изменения");
        Statement(84, "Ишемия")["TwoDigitCode"] = 10;
        Statement(75, "Изменения реполяризации");
        Statement(108, "Блокада ветви");
        json& advice = Statement(30, "Стенокардия");
        advice["AdviceValue1"] = 4;
        // Links statement 30 to list 2 and so to statement 31, whose code 11 is the first index of
        // stat_lok for "earlier seen" counts. Code 10 of statement 84 is the index for the
        // "worsened" counts.
        advice["TableIndex"] = 2;
        Statement(31, "Ишемия в анамнезе")["TwoDigitCode"] = 11;
        List(2, {31});
        LoadTables();
    }
    using json = nlohmann::json;
};

Lines Top(const Lines& blocks, const std::string& marker, const std::string& text) {
    Lines out = {"3", "9", marker, text};
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

// An ST-T finding of position 16 that appeared against the base ECG
// (item 0) two items back and persists: items 0..3, the current item 3.
void PersistingSt(CodedFindings& t) {
    // Series comes first, since the lines below write into its items and into the comparisons of
    // its last item.
    t.Series(4);
    CodedFindings::Base(0);
    CodedFindings::A().kod_za[16] = 3;
    // Index 5 is the lateral wall. The same wall in item 2 below makes that item the onset.
    CodedFindings::A().rep_[5] = 3;
    CodedFindings::B().kod_za[16] = 1;
    t.Snap(2).dp_rez_din.Uh_Ul = 4;
    t.Snap(2).dp_rez_din.rep_[5] = 3;
    // The level alone produces the ST line for V5; a case that sets it back to 0 loses that line.
    WA().meas.Measurements.Values[kV5][kSt] = 2.0f;
}

}  // namespace

TEST_F(CodedFindings, PositionsAndTheirBlocks) {
    struct Case {
        const char* name;
        std::function<void(CodedFindings&)> setup;
        Lines expected;
        int code;
    } cases[] = {
        {"one infarction block; the ST-T position whose walls it named is dropped",
         [](CodedFindings& t) {
             t.Series(2);
             // Position 11 has the higher class 4, yet the single block has the wording of
             // position 10 and its grade 3.
             B().kod_za[10] = 3;
             B().kod_za[11] = 4;
             B().inf_[2] = 2;
             B().kod_za[16] = 3;
             // The ST-T wall 2 is the wall the infarction block already names, so no second block
             // follows.
             B().rep_[2] = 3;
         },
         // The ST-T class against the previous ECG makes the infarction "appeared".
         Top({"1", "-Появилось по сравнению с предыдущей ЭКГ от 01.03.24 Инфаркт миокарда под вопросом нижней обл.",
              "0"},
             "11", kIfWorse3),
         11},
        {"an ST-T position with a wall of its own is written beside the infarction",
         [](CodedFindings& t) {
             t.Series(2);
             B().kod_za[10] = 3;
             B().inf_[2] = 2;
             B().kod_za[16] = 3;
             B().rep_[2] = 3;
             // Wall 5 is not named by the infarction, so the ST-T block is written with both its
             // walls. It stands before "9", as the infarction keeps the top place. The date is
             // cited only in the infarction sentence, although that is printed second.
             B().rep_[5] = 3;
         },
         {"3", "1", "-Появилось по сравнению с предыдущей ЭКГ Ишемия нижней, боковой обл.", "0", "9", "11", kIfWorse3,
          "1", "-Появилось по сравнению с предыдущей ЭКГ от 01.03.24 Инфаркт миокарда под вопросом нижней обл.",
          "0"},
         11},
        {"position 20 has no history lines",
         [](CodedFindings& t) {
             t.Series(4);
             Base(0);
             A().kod_za[20] = 3;
             A().rep_[5] = 3;
             // The class at position 16 is set although the finding is at position 20. Compared
             // with PersistingSt, the history lines are missing from the expected block.
             B().kod_za[16] = 1;
             t.Snap(2).dp_rez_din.Uh_Ul = 4;
             t.Snap(2).dp_rez_din.rep_[5] = 3;
         },
         Top({"1", "-Изменения реполяризации боковой обл." + kLasting, "0"}, "11", kIfWorse3), 11},
        {"no related list: the block ends with the error line and raises no grade",
         [](CodedFindings& t) {
             t.Series(4);
             Base(0);
             // The onset is found through kod_za itself here. No conclusion code is set in the
             // snapshot, so no related list is found and class 3 leaves the grade at 0.
             A().kod_za[6] = 3;
             t.Snap(2).dp_rez_din.kod_za[6] = 2;
         },
         {"3", "1", "-Блокада ветви" + kLasting, "0", " Ошибка", "9", "3", kNoReferral}, 0},
        {"statement 66 at class 5 is questionable",
         [](CodedFindings& t) {
             t.Series(2);
             B().kod_za[12] = 5;
             B().inf_[1] = 2;
         },
         Top({"1", "-Продолжается по сравнению с предыдущей ЭКГ от 01.03.24 Рубцовые изменения под вопросом передней "
                   "обл.",
              "0"},
             "13", kClinic),
         13},
        {"statement 66 at class 6 is not",
         [](CodedFindings& t) {
             // Differs from the case above only in class 6 instead of 5: the words "под вопросом"
             // disappear and the code rises from 13 to 14.
             t.Series(2);
             B().kod_za[12] = 6;
             B().inf_[1] = 2;
         },
         Top({"1", "-Продолжается по сравнению с предыдущей ЭКГ от 01.03.24 Рубцовые изменения передней обл.", "0"},
             "14", "Если есть боли," + kUrgent),
         14},
        {"a lasting infarction finding of grade 6 is lowered to 3, not 5",
         [](CodedFindings& t) {
             // The onset at item 1 is 02.03.24 and the current item lies on day 8, which gives 8 -
             // 1 = 7 days and 2 ECGs.
             t.Series(3, {0, 1, 8});
             Base(0);
             A().kod_za[10] = 6;
             A().inf_[2] = 2;
             t.Snap(1).dp_rez_din.inf_[2] = 2;
         },
         Top({"1", "-Инфаркт миокарда под вопросом нижней обл., возникшее 02.03.24 cохраняется последние 7 дней (2 ЭКГ)",
              "0"},
             "11", kIfWorse3),
         11},
        {"a new ST elevation never seen before is listed with 'ни разу'",
         [](CodedFindings& t) { PersistingSt(t); },
         Top({"1", "-Ишемия боковой обл." + kLasting, "0", "3", " ещё ранее такого нарушения не было ", "0",
              " такой уровень ST ранее регистрировался в отв. V5 ни разу   "},
             "11", kIfWorse3),
         11},
        {"an ST elevation seen in earlier ECGs is left out of the ST line",
         [](CodedFindings& t) {
             PersistingSt(t);
             // The earlier 1.8 is a little below the current 2.0 and still counts as the same
             // level, so V5 is not listed.
             t.Snap(1).dp_tpr.Values[kV5][kSt] = 1.8f;
         },
         Top({"1", "-Ишемия боковой обл." + kLasting, "0", "3", " ещё ранее такого нарушения не было ", "0"}, "11",
             kIfWorse3),
         11},
        {"an ST-T finding often seen in the series is lowered",
         [](CodedFindings& t) {
             PersistingSt(t);
             // Takes the ST line away, so that only the history is left to act on the grade.
             WA().meas.Measurements.Values[kV5][kSt] = 0.0f;
             t.Snap(3).dp_zu.Codes[1] = 30;  // statement 30 relates statement 31
             // Six exceeds the four items of the series; the printed share stops at 100 %. The
             // grade goes from 3 to 2, hence marker "3" and code 2.
             t.Snap(1).dp_stat_z.stat_lok[11][5] = 6;
             t.Snap(1).dp_stat_z.stat_lok[10][5] = 1;
         },
         Top({"1", "-Ишемия боковой обл." + kLasting, "0", "3",
              " ещё ранее такое нарушение было 6 раз, в 100 % случ.,  ухудшалось 1 раз.", "0"},
             "3", kNoReferral),
         2},
    };
    for (const auto& c : cases) {
        ResetProcessState();
        SetUp();
        c.setup(*this);
        // Placed after the setup because the setup calls Series, unlike in the change row tests,
        // where the loop does so.
        A().r_din = B().r_din = 1;
        EXPECT_EQ(Compose(), c.expected) << c.name;
        EXPECT_EQ(Snap(n).dp_takt, c.code) << c.name;
    }
}

TEST_F(CodedFindings, TransitionZoneLowersSevenToSixForAnAnteroseptalChange) {
    struct Case {
        int zone;
        const char* marker;
        std::string text;
    } cases[] = {
        {2, "14", "Если есть боли," + kUrgent},  // V2: the change may follow from the zone
        {3, "15", kCito},                        // V3: it does not
    };
    for (const auto& c : cases) {
        ResetProcessState();
        SetUp();
        Series(2);
        B().r_din = 7;
        B().kod_za[16] = 7;
        // Index 3 is the anteroseptal wall, the one that a shift of the chest electrodes can
        // imitate when the zone is at V2.
        B().rep_[3] = 3;
        // Position 32 raises the chest-electrode note. It cites the date of the previous ECG
        // first, so the ischaemia sentence goes without one.
        B().kod_za[32] = 2;
        // Current and previous values are equal, so the change is signalled by position 32 and not
        // by a difference between the two.
        WA().meas.Measurements.EcgCodes[kZone] = static_cast<int16_t>(c.zone);
        WA().meas.PreviousMeasurements.EcgCodes[kZone] = static_cast<int16_t>(c.zone);
        EXPECT_EQ(Compose(),
                  (Lines{"3", "1",
                         "- Возможно смещены грудные электроды (по сравнению с предыдущей ЭКГ от 01.03.24переходная "
                         "зона стала V" +
                             std::to_string(c.zone) + ")",
                         "9", c.marker, c.text, "1",
                         "-Появилось по сравнению с предыдущей ЭКГ Ишемия передне-перегород. обл.", "0"}))
            << c.zone;
    }
}

TEST_F(CodedFindings, FullStBlockEndsWithTheUnblockedNoteOnItsEleventhLine) {
    // The ST-T finding of position 16 with every optional line: history with
    // its counts, a wall that is an exception, the ST and T lines, the
    // improvement against the base; then a complete bundle-branch block with
    // a QRS of 0.14 s, whose two earlier unblockings showed no ST-T change.
    PersistingSt(*this);
    A().r_din = B().r_din = 1;
    // Adds the inferior wall to the finding. The history counts below are for wall 5 only, which
    // is why this wall is reported as "впервые".
    A().rep_[2] = 3;
    // A 1 marks an improved wall, here the anterior one. It is left out of the finding's walls and
    // appears in the line about the base ECG.
    A().rep_[1] = 1;
    A().kod_za[22] = 2;
    WA().meas.Measurements.Values[kII][kTNegative] = 3.0f;
    WA().meas.Measurements.Values[0][kQrs] = 0.14f;
    CA().ecg.findings.FindingFlags.V7[24] = 3;
    Snap(3).dp_zu.Codes[1] = 30;  // statement 30 relates statement 31
    Snap(1).dp_stat_z.stat_lok[11][5] = 4;
    // Four earlier sightings do not lower the grade in this block: the expected marker stays "11".
    // They do put " но" in front of the ST and T lines, which start without it when there is no
    // earlier finding.
    Snap(1).dp_stat_z.stat_lok[10][5] = 4;
    // Marks item 2 as an unblocking, as the next line does item 1. Neither has an ST-T wall in
    // dp_rezdin_op, so the closing note is written.
    Snap(2).dp_rez_din.sm_bl_ma = 1;
    Snap(1).dp_rez_din.sm_bl_ma = 1;
    EXPECT_EQ(Compose(),
              (Lines{"3", "9", "11", kIfWorse3, "1", "-Ишемия нижней, боковой обл." + kLasting, "0", "3",
                     " ещё ранее такое нарушение было 4 раз, в 100 % случ.,  ухудшалось 4 раз.",
                     " но в  нижней обл. впервые", "0",
                     " но такой уровень ST ранее регистрировался в отв. V5 ни разу   ",
                     " но такой уровень отр.T ранее регистрировался в отв. II ни разу   ",
                     " При этом по сравнению с базовой ЭКГ от 01.03.24 улучшение процессов реполяризации передней обл.",
                     " ранее при разблокировании было без нарушений "}));
    // An unblocking that showed an ST-T change leaves the note out and puts
    // the block in front of the sentence instead.
    ResetProcessState();
    SetUp();
    PersistingSt(*this);
    A().r_din = B().r_din = 1;
    WA().meas.Measurements.Values[0][kQrs] = 0.14f;
    CA().ecg.findings.FindingFlags.V7[24] = 3;
    Snap(2).dp_rez_din.sm_bl_ma = 1;
    // The lateral wall changed at the unblocking of item 2, which contradicts the note and gives
    // the sentence its " При блокаде " opening.
    Snap(2).dp_rezdin_op.rep_[5] = 3;
    const Lines lines = Compose();
    // Guards the index below: the sentence is element 5, after "3", "9", marker, recommendation
    // text and "1".
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[5], " При блокаде -Ишемия боковой обл." + kLasting);
    EXPECT_EQ(lines.back(), " такой уровень ST ранее регистрировался в отв. V5 ни разу   ");
}

// The walk over the earlier unblockings reads the related statements of an
// earlier ECG from its snapshot; the current ECG's statement results, which
// the series stores as the item's own, stay untouched whether the earlier
// ECG shows the statement in the finding's wall or not.
TEST_F(CodedFindings, UnblockingWalkLeavesTheCurrentStatementResults) {
    struct Case {
        const char* name;
        bool shown;  // item 1 shows the related statement 31 in the lateral wall
    } cases[] = {{"related statement shown", true}, {"related statement not shown", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        SetUp();
        PersistingSt(*this);
        A().r_din = B().r_din = 1;
        WA().meas.Measurements.Values[0][kQrs] = 0.14f;
        CA().ecg.findings.FindingFlags.V7[24] = 3;
        Snap(3).dp_zu.Codes[1] = 30;        // statement 30 relates statement 31
        Snap(2).dp_rez_din.sm_bl_ma = 1;    // one unblocking without an ST-T change
        Snap(1).dp_din1.Status[31] = 4;     // item 1: not unblocked, read for statement 31
        // Localisation is shifted by one against rep_, so wall 5 sits in element 6. The status is
        // the same in both cases and only the wall differs.
        Snap(1).dp_din1.Localisation[31][6] = c.shown ? 1 : 0;  // wall 5 (element 6)
        // Filled with values that item 1 does not have, so that results loaded from the earlier
        // snapshot over the current ones would fail the comparison after Compose.
        din_ own;
        own.Status[84] = 5;
        own.Localisation[84][6] = 1;
        own.PhraseFlags[3][1] = 1;
        CA().ecg.result.CurrentStatementResults = own;
        const Lines lines = Compose();
        EXPECT_EQ(CA().ecg.result.CurrentStatementResults, own);
        // The note and the " При блокаде " opening exclude each other: statement 31 in the lateral
        // wall of item 1 removes the first and brings the second.
        const bool noted = std::find(lines.begin(), lines.end(), " ранее при разблокировании было без нарушений ") !=
                           lines.end();
        EXPECT_EQ(noted, !c.shown);
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[5].starts_with(" При блокаде "), c.shown) << lines[5];
    }
}
