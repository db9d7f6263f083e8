// The findings of the change rows (T_92, one class per row of "ud92.dta")
// and of the overload rows (T_91, one class per row of "ud91.dta") that
// appeared or worsened.
//
// For a change row the finding is new when the previous ECG did not show it
// (class 2 or more against it); otherwise its onset is sought back through
// the stored comparisons of the earlier items, and a finding whose episode
// is old (more than two items and ten days back) is left out.  The history
// before the episode (how often the statement and its related statements
// were present, how often the row changed) moderates the grade: an old,
// frequent or only slightly changed finding gets a lower grade than its
// class.  An overload finding keeps its class; its onset is the first item
// after the base ECG from which it stayed raised.

#include <algorithm>
#include <string>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/phrase_table.h"
#include "base/rounding.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/recommendations/composition.h"
#include "conclusion/tables/fixed_rows.h"
#include "records/tpar.h"

namespace ecg::advice {
namespace {

constexpr int kHeartRate = tpar::ecg_field::kHeartRate;
constexpr int kQrs = tpar::ecg_field::kQrs;
constexpr int kQt = tpar::ecg_field::kQt;

// Heart-rate limits of the rate rows, per minute: fast above 90 and 30 above
// before, slow below 50 and 15 below before; the step of the slowing rows 5.
constexpr float kFastRate = 90;
constexpr float kFastRise = 30;
constexpr float kSlowRate = 50;
constexpr float kSlowFall = 15;
constexpr float kRateStep = 5;
// Step of the QRS and QT rows, s.
constexpr long double kIntervalStep = 0.02;

// Rows of each change test.
constexpr int kRateRows[] = {1, 3, 4, 12};
constexpr int kSlowingRows[] = {2, 8, 21, 22, 23, 24, 25};
constexpr int kSpeedingRow = 2;
constexpr int kQrsRows[] = {30, 31, 34, 35, 38, 39, 40, 42};
constexpr int kQtRow = 47;

// Change classes.
constexpr int kWorse = 2;
constexpr int kBetter = 1;
constexpr int kNewClass = 2;

// Statement 6 and the entry of "usp.dta" that lists the statements whose
// inferior-wall counts decide whether it is worth a block.
constexpr int kInferiorCountedStatement = 6;
constexpr int kInferiorStatementsEntry = 7;
constexpr int kInferiorWall = 2;
constexpr long double kInferiorShare = 0.1;
// An episode more than this many items and days back is old.
constexpr int kOldEpisodeItems = 2;
constexpr int kOldEpisodeDays = 10;
// Grade rules: QRS-widening statements graded by the threshold condition
// that holds a wide QRS; statements of a QRS change graded by their
// repetitions; statements never lowered.
constexpr int kQrsWidthStatements[] = {24, 25, 90, 91};
constexpr int kWideQrsCondition = kThresholdWideQrs;
constexpr int kRepeatedStatements[] = {44, 92};
constexpr int kPrecedingClassRow = 3;
constexpr int kUnloweredStatements[] = {45, 49, 50, 51, 54, 86, 96, 107, 110};
constexpr int kFrequentPercent = 50;
constexpr int kVeryFrequentPercent = 60;
constexpr int kPercentCap = 100;
// The statement of each overload row.
constexpr int kOverloadStatements[kIncreaseDecreaseRows] = {2, 22, 21, 23};
// History lines of an overload from this onset on, of a change row from 2.
constexpr int kOverloadHistoryFrom = 3;
constexpr int kRowHistoryFrom = 2;

template <std::size_t N>
bool IsOneOf(int v, const int (&set)[N]) {
    return std::find(std::begin(set), std::end(set), v) != std::end(set);
}

int PercentOfEpisode(int count, int since) {
    return std::min(kPercentCap, static_cast<int>(RoundHalfEven(count * 100.0 / (since + 1))));
}

// A change-row finding: the row's statement with the statements related to
// it, each with its own change row (0 none).
struct RowFinding {
    CheckedArray<int, 1, 1 + kRelatedStatements> G;
    CheckedArray<int, 1, 1 + kRelatedStatements> R;
    int GroupSize = 0;
    int Since = 0;
    int Days = 0;
    int PriorCount = 0;
    int PriorRowCount = 0;
    int PriorPercent = 0;
    int ChangeClass = 0;
};

int RowStatement(int k) { return CA().tables.Ud92Record.RowStatement[k]; }

void BuildGroup(int k, int s, RowFinding& f) {
    const auto& t = CA().tables;
    f.G[1] = s;
    f.R[1] = k;
    f.GroupSize = 1;
    const int e = StatementRow(s).TableIndex;
    if (e <= 0) return;
    for (int i = 1; i <= kRelatedStatements; ++i) {
        const int m = t.StatementTables.TableRows[e][i];
        if (m <= 0 || m == s) continue;
        int row = 0;
        for (int r = 1; r <= kChangeRows; ++r)
            if (RowStatement(r) == m) row = r;
        ++f.GroupSize;
        f.G[f.GroupSize] = m;
        f.R[f.GroupSize] = row;
    }
}

// Statement 6 is left out where the statements of the inferior wall were
// localised there in more than a tenth of the series.
bool InferiorCountsTooHigh(int n) {
    const auto& t = CA().tables;
    const stat_rez& counts = CA().carried.SeriesStatementCounts;
    long sum = 0;
    for (int i = 1; i <= kRelatedStatements; ++i) {
        const int m = t.StatementTables.TableRows[kInferiorStatementsEntry][i];
        if (m <= 0) continue;
        const int code = StatementRow(m).TwoDigitCode;
        if (code >= 1 && code <= 30) sum += counts.stat_lok[code][kInferiorWall];
    }
    return sum > kInferiorShare * n;
}

// The onset of a finding the previous ECG already showed: the latest earlier
// item whose own comparison found the row (or a related row) appeared.
// False when the walk meets an item taken as base at once, or finds none.
bool FindOnset(Composition& c, int k, RowFinding& f) {
    for (int j = c.n - 1; j >= 1; --j) {
        if (ConsultingMark(c, j) != 0) return false;
        ScratchResult() = Snapshot(c, j).dp_rez_din;
        int cls = ScratchResult().T_92[k];
        for (int i = 2; i <= f.GroupSize; ++i)
            if (f.R[i] > 0) cls = std::max<int>(cls, ScratchResult().T_92[f.R[i]]);
        if (cls >= kNewClass) {
            f.Since = j;
            return true;
        }
    }
    return false;
}

void CountHistory(Composition& c, RowFinding& f) {
    f.PriorCount = f.PriorRowCount = f.PriorPercent = 0;
    if (f.Since < kRowHistoryFrom) return;
    c.SeriesStatementCountsSaved = Snapshot(c, f.Since - 1).dp_stat_z;
    const stat_rez& saved = c.SeriesStatementCountsSaved;
    for (int i = 1; i <= f.GroupSize; ++i) {
        f.PriorCount += saved.stat_zakl[f.G[i]];
        if (f.R[i] > 0) f.PriorRowCount += saved.stat_T_92[f.R[i]];
    }
    f.PriorPercent = PercentOfEpisode(f.PriorCount, f.Since);
}

int RowGrade(Composition& c, int s, int g, const RowFinding& f) {
    const int n = c.n;
    const int m = (n - f.Since) + f.PriorCount;
    if (IsOneOf(s, kQrsWidthStatements)) {
        if (CA().ecg.findings.FindingFlags.V2[kWideQrsCondition] == 0) {
            if (f.PriorCount > 0 || f.Since < n) g = 2;
        } else if (f.Days > 0) {
            if (m == 2 || m == 3)
                g = 4;
            else if (m >= 4)
                g = 2;
        }
    } else if (IsOneOf(s, kRepeatedStatements)) {
        if (m > 1) g = (m < 4 || (f.Days < 1 && ResultB().T_92[kPrecedingClassRow] != 1)) ? 4 : 2;
    } else if (!IsOneOf(s, kUnloweredStatements)) {
        if (f.Days > 0 && ((f.Days > kOldEpisodeDays && n - f.Since > 1) || m > 2 || f.PriorPercent > kFrequentPercent))
            g = g - 1;
        if (g > 3 && f.PriorPercent > kVeryFrequentPercent) g = f.ChangeClass < kWorse ? 2 : 3;
    }
    return g;
}

void WriteRowBlock(Composition& c, int k, int s, int g, const RowFinding& f) {
    const int n = c.n;
    if (!OpenBlock(c)) return;
    BlockLine(c, 1) = "1";
    c.LineIndex = 2;
    std::string& line = BlockLine(c, 2);
    if (f.Since == n) {
        line = "-" + Phrase(phrase::kAgainstPrevious) + ReferenceDateText(c, n - 1) + Phrase(phrase::kAppearance);
    } else if (f.ChangeClass < kWorse) {
        line = Phrase(phrase::kPersisting) + ItemDateText(c, f.Since) + " ";
        if (f.ChangeClass == kBetter) line += Phrase(phrase::kSlightlyBetter) + ReferenceDateText(c, n - 1);
    } else {
        line = Phrase(phrase::kWorsening) + ItemDateText(c, f.Since) + " ";
    }
    AppendStatementText(c, k, 1);
    RecordCode(c, s);
    if (f.Since >= kRowHistoryFrom) {
        if (f.PriorCount == 0) {
            BlockLine(c, 3) = "3";
            BlockLine(c, 4) = Phrase(phrase::kEarlier) + Phrase(phrase::kNeverBefore);
        } else {
            BlockLine(c, 3) = "0";
            std::string& h = BlockLine(c, 4);
            h = Phrase(phrase::kEarlier) + Phrase(phrase::kWasBefore) + Num(f.PriorCount) + Phrase(phrase::kTimesIn) +
                Num(f.PriorPercent) + Phrase(phrase::kPercentOfCases);
            if (f.PriorRowCount > 0) h += Phrase(phrase::kOccurred) + Num(f.PriorRowCount) + Phrase(phrase::kTimes);
        }
    }
    RaiseGrade(c, g);
}

void ChangeRow(Composition& c, int k) {
    const int n = c.n;
    const int s = RowStatement(k);
    if (s <= 0) return;
    const int a = ResultA().T_92[k];
    const int b = ResultB().T_92[k];
    if ((a < 2 && b < 2) || b == kBetter) return;
    if (s == kInferiorCountedStatement && InferiorCountsTooHigh(n)) return;

    RowFinding f;
    BuildGroup(k, s, f);
    int g = std::max(a, b);
    if (b >= kNewClass) {
        f.Since = n;
        f.Days = 0;
    } else {
        if (!FindOnset(c, k, f)) return;
        f.Days = Days(c, f.Since, n);
        if (n - f.Since > kOldEpisodeItems && f.Days > kOldEpisodeDays) return;
    }
    CountHistory(c, f);
    if (f.Since < n) {
        WA().meas.PreviousMeasurements = Snapshot(c, n - 1).dp_tpr;
        f.ChangeClass = MeasurementChangeClass(k);
    }
    g = RowGrade(c, s, g, f);
    if (g >= 2) WriteRowBlock(c, k, s, g, f);
}

// The first item after the base from which overload row k stayed raised in
// both stored comparisons of every later item.
int OverloadOnset(Composition& c, int k) {
    for (int j = c.n - 1; j > BaseIndex(); --j) {
        ScratchResult() = Snapshot(c, j).dp_rezdin_op;
        c.DynamicsResultC = Snapshot(c, j).dp_rez_din;
        if (ScratchResult().T_91[k] < 2 && c.DynamicsResultC.T_91[k] < 2) return j + 1;
    }
    return BaseIndex() + 1;
}

void OverloadRow(Composition& c, int k) {
    const int n = c.n;
    const int a = ResultA().T_91[k];
    const int b = ResultB().T_91[k];
    if (a < 2 && b < 2) return;
    const int since = OverloadOnset(c, k);
    const int g = std::max(a, b);
    if (!OpenBlock(c)) return;
    const auto& t = CA().tables;
    const Usl91& row = t.Ud91Records[k];
    CA().ecg.current.Ud91RecordPtr = ToInt16(k);
    BlockLine(c, 1) = "1";
    if (since == n)
        BlockLine(c, 2) = Phrase(phrase::kIncreased) + row.Text;
    else
        BlockLine(c, 2) = Phrase(b < 2 ? phrase::kPersists : phrase::kKeepsIncreasing) + row.Text +
                          Phrase(phrase::kArisenFem) + ItemDateText(c, since);
    const int s = kOverloadStatements[k - 1];
    CA().ecg.current.StatementPtr = ToInt16(s);
    RecordCode(c, s);
    c.LineIndex = 3;
    if (since >= kOverloadHistoryFrom) {
        c.SeriesStatementCountsSaved = Snapshot(c, since - 1).dp_stat_z;
        int prior = 0;
        for (int i = 1; i <= 4; ++i) {
            const int v = row.StatementList[i];
            if (v > 0) prior += c.SeriesStatementCountsSaved.stat_zakl[v & 0xFF];
        }
        const int percent = PercentOfEpisode(prior, since);
        BlockLine(c, 3) = "0";
        BlockLine(c, 4) = prior == 0 ? Phrase(phrase::kNoOverloadBefore)
                                     : Phrase(phrase::kOverloadBefore) + Num(prior) + Phrase(phrase::kTimesIn) +
                                           Num(percent) + Phrase(phrase::kPercentOfCases);
        c.LineIndex = 5;
    }
    RaiseGrade(c, g);
}

}  // namespace

int MeasurementChangeClass(int k) {
    const auto& now = WA().meas.Measurements.Values[0];
    const auto& before = WA().meas.PreviousMeasurements.Values[0];
    const float hr = now[kHeartRate], hrp = before[kHeartRate];
    const long double qrs = now[kQrs], qrsp = before[kQrs];
    const long double qt = now[kQt], qtp = before[kQt];
    if (IsOneOf(k, kRateRows)) {
        if (hr > kFastRate && hr > hrp + kFastRise) return kWorse;
        if (hr < kSlowRate && hr < hrp - kSlowFall) return kWorse;
        if (hrp > kFastRate && hr < hrp - kFastRise) return kBetter;
        if (hrp < kSlowRate && hr > hrp + kSlowFall) return kBetter;
        return 0;
    }
    if (IsOneOf(k, kSlowingRows)) {
        if (hr < hrp - kRateStep) return kWorse;
        if (k == kSpeedingRow && hr > hrp + kRateStep) return kBetter;
        return 0;
    }
    if (IsOneOf(k, kQrsRows)) {
        if (qrs > qrsp + kIntervalStep) return kWorse;
        if (qrs < qrsp - kIntervalStep) return kBetter;
        return 0;
    }
    if (k == kQtRow && (qt > qtp + kIntervalStep || qt < qtp - kIntervalStep)) return kWorse;
    return 0;
}

void ChangeRowFindings(Composition& c) {
    for (int k = 1; k <= kChangeRows && !c.Stopped; ++k) ChangeRow(c, k);
}

void OverloadFindings(Composition& c) {
    for (int k = 1; k <= kIncreaseDecreaseRows && !c.Stopped; ++k) OverloadRow(c, k);
}

}  // namespace ecg::advice
