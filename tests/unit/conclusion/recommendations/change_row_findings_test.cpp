// The findings of the change rows and overload rows in the series
// recommendations: which rows give a block, the onset and history of a
// finding, its grade, and the measurement change of the rate, QRS and QT
// rows.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/work_area.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/recommendations/composition.h"
#include "records/tpar.h"
#include "support/recommendation_series.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;

// Drives Compose over small made-up ECG series and checks both the lines it returns and the
// management code it leaves in the current item's snapshot. A case starts from reset process state
// and a rebuilt fixture, lays out its series, then fills the comparison with the base ECG (A), the
// comparison with the previous ECG (B) and the stored results of earlier items, from which onset
// and history are found. The case data has to follow the call of Series, because it is written
// into the items laid out there. The second test skips the composition and gives
// MeasurementChangeClass pairs of current and previous values.
constexpr int kRate = tpar::ecg_field::kHeartRate;
constexpr int kQrs = tpar::ecg_field::kQrs;
constexpr int kQt = tpar::ecg_field::kQt;

const std::string kNoReferral = "Динамика ЭКГ не требует обращения к врачу-функционалисту";
const std::string kIfWorse3 =
    "Если ухудшилось самочувствие, отправьте ЭКГ врачу-функционалисту в дневное время";

// Change rows 5, 47 and 8 take their wording from statements 40, 52 and 6. Overload row 1 brings
// its own wording and uses statement 2 for its history counts.
class ChangeRowFindings : public RecommendationSeries {
public:
    void SetUp() override {
        RecommendationSeries::SetUp();
        Statement(40, "Синусовая тахикардия");
        Statement(52, "Удлинение QT");
        Statement(6, "Изменения нижней стенки");
        // The two-digit code 5 is the first index of stat_lok in the two statement 6 cases below;
        // list 7 holds this statement.
        Statement(30, "Рубец нижней стенки")["TwoDigitCode"] = 5;
        Statement(2, "Гипертрофия левого предсердия");
        ChangeRow(5, 40);
        ChangeRow(47, 52);
        ChangeRow(8, 6);
        List(7, {30});
        OverloadRow(1, "перегрузка левого предсердия", {2});
        LoadTables();
    }
};

// Blocks that raised no grade (those of a disappeared finding), written
// before "9", and the recommendation line of grades 0..2.
Lines Low(const Lines& blocks) {
    // With no blocks the result is "3", "9", "3" and the no-referral text, which is how a case
    // shows that its finding was dropped.
    Lines out = {"3"};
    out.insert(out.end(), blocks.begin(), blocks.end());
    out.insert(out.end(), {"9", "3", kNoReferral});
    return out;
}
// The one graded block, written after the recommendation line of its grade.
Lines Top(const Lines& block, const std::string& marker = "3", const std::string& text = kNoReferral) {
    // Nothing stands between "3" and "9" here, so a block that failed to become the top one would
    // show up as a difference.
    Lines out = {"3", "9", marker, text};
    out.insert(out.end(), block.begin(), block.end());
    return out;
}
// Grade 3 changes both marker and text, so a finding lowered from 3 to 2 is expected as Top and an
// unlowered one as Top3.
Lines Top3(const Lines& block) { return Top(block, "11", kIfWorse3); }

}  // namespace

TEST_F(ChangeRowFindings, RowsAndTheirBlocks) {
    struct Case {
        const char* name;
        int count;
        // Day offsets from 01.03.24, one per item. An empty list gives consecutive days, so item 1
        // falls on 02.03.24.
        std::vector<int> days;
        // The lambdas capture nothing: they reach A, B and Base as static members, but need the
        // fixture argument for Snap.
        std::function<void(ChangeRowFindings&)> setup;
        Lines expected;
        // Grades 0, 1 and 2 share one marker and one text, so only this code tells them apart.
        int code;
    } cases[] = {
        {"b = 1 opens no block: the finding is no longer registered", 2, {},
         [](ChangeRowFindings&) {
             // The base comparison still holds 3, but the 1 against the previous ECG decides: the
             // finding is reported as gone and the code is 1.
             A().T_92[5] = 3;
             B().T_92[5] = 1;
         },
         Low({"3", "     По сравнению с предыдущей ЭКГ от 01.03.24", "0", "-Не регистрируется Синусовая тахикардия"}),
         1},
        {"new finding at n = 1", 2, {}, [](ChangeRowFindings&) { B().T_92[5] = 3; },
         Top3({"1", "-по сравнению с предыдущей ЭКГ от 01.03.24 отмечается появление Синусовая тахикардия"}), 11},
        {"old finding lowered: onset at item 1, six items back within ten days", 8, {},
         [](ChangeRowFindings& t) {
             // The current item is 7 and the onset item 1: six items, but also only six days back.
             // The finding therefore stays, with its grade lowered from 3 to 2.
             Base(0);
             A().T_92[5] = 3;
             t.Snap(1).dp_rez_din.T_92[5] = 2;
         },
         Top({"1", "-Сохраняется нарушение, возникшее 02.03.24 Синусовая тахикардия"}), 2},
        {"old finding dropped: onset more than two items and ten days back", 8, {0, 1, 20, 21, 22, 23, 24, 25},
         [](ChangeRowFindings& t) {
             // Same values as the case above, but items 1 and 7 now lie 25 - 1 = 24 days apart, so
             // both distances are exceeded.
             Base(0);
             A().T_92[5] = 3;
             t.Snap(1).dp_rez_din.T_92[5] = 2;
         },
         Low({}), 0},
        {"a consultation mark counts by its low byte only", 8, {},
         [](ChangeRowFindings& t) {
             Base(0);
             A().T_92[5] = 3;
             t.Snap(1).dp_rez_din.T_92[5] = 2;
             t.Snap(3).dp_consulting = 0x100;
         },
         Top({"1", "-Сохраняется нарушение, возникшее 02.03.24 Синусовая тахикардия"}), 2},
        {"onset walk stopped at an ECG taken as base at once", 8, {},
         [](ChangeRowFindings& t) {
             // The low byte of 0x101 is 1, so item 3 ends the walk back from item 7 before it
             // reaches the onset at item 1.
             Base(0);
             A().T_92[5] = 3;
             t.Snap(1).dp_rez_din.T_92[5] = 2;
             t.Snap(3).dp_consulting = 0x101;
         },
         Low({}), 0},
        {"history before the episode", 5, {},
         [](ChangeRowFindings& t) {
             Base(0);
             A().T_92[5] = 3;
             t.Snap(2).dp_rez_din.T_92[5] = 2;
             // The count per statement (index 40) feeds "было", the count per row (index 5) feeds
             // "возникало". Both are running counts, read from the item before the onset.
             t.Snap(1).dp_stat_z.stat_zakl[40] = 1;
             t.Snap(1).dp_stat_z.stat_T_92[5] = 1;
         },
         // Onset at item 2: m = 2 + 1 > 2 lowers 3 to 2; 1 of 3 items is 33 %.
         Top({"1", "-Сохраняется нарушение, возникшее 03.03.24 Синусовая тахикардия", "0",
              " ранее такое нарушение было 1 раз, в 33 % случ., возникало 1 раз."}),
         2},
        {"statement 6 dropped by its inferior-wall counts", 2, {},
         [](ChangeRowFindings&) {
             B().T_92[8] = 2;
             // The second index is the wall: 2 is the inferior one. The next case differs only in
             // using wall 1, and its finding is kept.
             CA().carried.SeriesStatementCounts.stat_lok[5][2] = 1;
         },
         Low({}), 0},
        {"statement 6 kept without inferior-wall counts", 2, {},
         [](ChangeRowFindings&) {
             B().T_92[8] = 2;
             CA().carried.SeriesStatementCounts.stat_lok[5][1] = 1;
         },
         Top({"1", "-по сравнению с предыдущей ЭКГ от 01.03.24 отмечается появление Изменения нижней стенки"}), 2},
        {"QT longer by more than 0.02 s: worsening", 3, {},
         [](ChangeRowFindings& t) {
             Base(0);
             // The row value is 2 now and at item 1 in all three QT cases, so the wording depends
             // on the measurement alone: 0.40 - 0.37 = 0.03 s here, -0.03 s and 0.01 s in the next
             // two.
             A().T_92[47] = 2;
             t.Snap(1).dp_rez_din.T_92[47] = 2;
             WA().meas.Measurements.Values[0][kQt] = 0.40f;
             t.Snap(1).dp_tpr.Values[0][kQt] = 0.37f;
         },
         Top({"1", "-Ухудшается нарушение, возникшее 02.03.24 Удлинение QT"}), 2},
        {"QT shorter by more than 0.02 s: worsening too", 3, {},
         [](ChangeRowFindings& t) {
             Base(0);
             A().T_92[47] = 2;
             t.Snap(1).dp_rez_din.T_92[47] = 2;
             WA().meas.Measurements.Values[0][kQt] = 0.40f;
             t.Snap(1).dp_tpr.Values[0][kQt] = 0.43f;
         },
         Top({"1", "-Ухудшается нарушение, возникшее 02.03.24 Удлинение QT"}), 2},
        {"QT within 0.02 s: persisting", 3, {},
         [](ChangeRowFindings& t) {
             Base(0);
             A().T_92[47] = 2;
             t.Snap(1).dp_rez_din.T_92[47] = 2;
             WA().meas.Measurements.Values[0][kQt] = 0.40f;
             t.Snap(1).dp_tpr.Values[0][kQt] = 0.39f;
         },
         Top({"1", "-Сохраняется нарушение, возникшее 02.03.24 Удлинение QT"}), 2},
        {"overload raised against the base, not against the previous ECG", 4, {},
         [](ChangeRowFindings& t) {
             Base(0);
             A().T_91[1] = 2;
             t.Snap(2).dp_rez_din.T_91[1] = 2;
         },
         Top({"1", "-Сохраняется перегрузка левого предсердия возникшая 03.03.24"}), 2},
        {"overload raised against both", 4, {},
         [](ChangeRowFindings& t) {
             Base(0);
             A().T_91[1] = 2;
             // The 3 against the previous ECG sets the grade and turns "Сохраняется" into
             // "Продолжает увеличиваться"; the onset at item 2 is found through dp_rezdin_op this
             // time.
             B().T_91[1] = 3;
             t.Snap(2).dp_rezdin_op.T_91[1] = 2;
         },
         Top3({"1", "-Продолжает увеличиваться перегрузка левого предсердия возникшая 03.03.24"}), 11},
        {"overload new against the previous ECG", 2, {}, [](ChangeRowFindings&) { B().T_91[1] = 2; },
         Top({"1", "-Увеличилась перегрузка левого предсердия"}), 2},
        {"overload with its history", 5, {},
         [](ChangeRowFindings& t) {
             Base(0);
             A().T_91[1] = 2;
             t.Snap(3).dp_rez_din.T_91[1] = 2;
             t.Snap(2).dp_stat_z.stat_zakl[2] = 2;
         },
         // Onset at item 3: 2 of the 4 items before it.
         Top({"1", "-Сохраняется перегрузка левого предсердия возникшая 04.03.24", "0",
              " ранее такая перегрузка была 2 раз, в 50 % случ., "}),
         2},
    };
    for (const auto& c : cases) {
        ResetProcessState();
        // The framework has already run SetUp once, but the reset above makes the tables due again
        // for every case.
        SetUp();
        Series(c.count, c.days);
        // A nonzero r_din marks the comparison as changed, which keeps the no-change lines out of
        // the expected output.
        A().r_din = B().r_din = 1;
        c.setup(*this);
        EXPECT_EQ(Compose(), c.expected) << c.name;
        EXPECT_EQ(Snap(n).dp_takt, c.code) << c.name;
    }
}

TEST_F(ChangeRowFindings, MeasurementChangeOfTheRateQrsAndQtRows) {
    struct Case {
        // The row number selects the test: rate for rows 1, 2, 3, 4 and 12, QRS for 30, 31 and 34,
        // QT for 47. Result 2 is a change in the row's own direction, 1 the opposite change, 0 no
        // relevant change.
        int row;
        float hr, hrp, qrs, qrsp, qt, qtp;
        int expected;
    } cases[] = {
        {1, 121, 90, 0, 0, 0, 0, 2},   // fast and 31 faster
        {1, 120, 90, 0, 0, 0, 0, 0},   // 30 faster only
        {3, 44, 60, 0, 0, 0, 0, 2},    // slow and 16 slower
        {4, 60, 95, 0, 0, 0, 0, 1},    // was fast, 35 slower
        {12, 66, 49, 0, 0, 0, 0, 1},   // was slow, 17 faster
        {2, 60, 66, 0, 0, 0, 0, 2},    // slowing row
        {2, 72, 66, 0, 0, 0, 0, 1},    // only row 2 counts a speeding
        {8, 72, 66, 0, 0, 0, 0, 0},
        {30, 70, 70, 0.11f, 0.08f, 0, 0, 2},
        {31, 70, 70, 0.08f, 0.11f, 0, 0, 1},
        {34, 70, 70, 0.10f, 0.09f, 0, 0, 0},
        {47, 70, 70, 0, 0, 0.36f, 0.40f, 2},
        {9, 150, 60, 0.2f, 0.08f, 0.5f, 0.3f, 0},  // a row without a test
    };
    for (const auto& c : cases) {
        // Row 0 of Values holds the measurements of the whole ECG. All six values are written in
        // every pass, so nothing carries over from the case before.
        auto& now = WA().meas.Measurements.Values[0];
        auto& before = WA().meas.PreviousMeasurements.Values[0];
        now[kRate] = c.hr, before[kRate] = c.hrp;
        now[kQrs] = c.qrs, before[kQrs] = c.qrsp;
        now[kQt] = c.qt, before[kQt] = c.qtp;
        EXPECT_EQ(advice::MeasurementChangeClass(c.row), c.expected) << c.row << " " << c.hr << " " << c.hrp;
    }
}
