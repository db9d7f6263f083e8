// Series statistics: how often each statement, wall, change row, grade,
// rhythm flag and per-lead finding occurred over the items of a series.
// The counts live in SeriesStatementCounts; the series step restores them
// from the snapshot of the item before, adds the current item's findings
// here and stores them into the item's snapshot.

#include "analysis/work_area.h"
#include "base/checked.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"

namespace ecg {
namespace {

// Statement kind of the dynamics conclusion: counted with the comparison,
// never with the single ECG.
constexpr uint8_t kDynamicsStatementKind = 2;
// Status above this: the statement is present.
constexpr uint8_t kAbsent = 1;
// Localisation values that count a wall: involved (1) and possibly
// involved (3); a wall only taken from the statement (2) is not counted.
constexpr uint8_t kWallInvolved = 1;
constexpr uint8_t kWallPossiblyInvolved = 3;
// Two-digit codes that have a row of wall counts.
constexpr int kFirstTwoDigitCode = 1;
constexpr int kLastTwoDigitCode = 30;
// Per-lead codes: 2 a finding counted per lead, 9 the atrial-wave code,
// whose value 5 means atrial waves.
constexpr int kLeadCodeCounted = 2;
constexpr int kLeadCodeAtrial = 9;
constexpr int16_t kAtrialWaveCode = 5;
// Rows of stat_pr2: leads with atrial waves, leads with code 2.
constexpr int kAtrialWaveRow = 1;
constexpr int kLeadCodeRow = 2;
// Change-record entries of class 2 or more are counted.
constexpr uint8_t kCountedChangeClass = 1;
// Positions of kod_za holding the wall statements 84, 74, 68, 85, 75
// (position 21 is free).
constexpr int kFirstWallStatementPosition = 16;
constexpr int kLastWallStatementPosition = 21;

void Increment(int16_t& counter) { counter = ToInt16(counter + 1); }

// One present statement: its count, and for its two-digit code the walls it
// was localised in.
void CountStatement(int s) {
    auto& counts = CA().carried.SeriesStatementCounts;
    Increment(counts.stat_zakl[s]);
    const int32_t code = CA().tables.Statements[s].TwoDigitCode;
    if (code < kFirstTwoDigitCode || code > kLastTwoDigitCode) return;
    const auto& walls = CA().ecg.statements.StatementLocalisation[s];
    for (int w = 1; w <= kHeartWalls; ++w)
        if (walls[w] == kWallInvolved || walls[w] == kWallPossiblyInvolved) Increment(counts.stat_lok[code][w]);
}

// The present statements of one kind class: those of the dynamics conclusion
// or all others.  A statement without a text is never counted.
void CountPresentStatements(bool dynamics) {
    const auto& status = CA().ecg.findings.FindingFlags.V7;
    for (int s = 1; s <= kStatementCount; ++s) {
        const Usl7& st = CA().tables.Statements[s];
        if (!(st.Text > " ")) continue;
        if ((st.StatementKind == kDynamicsStatementKind) != dynamics) continue;
        if (status[s] > kAbsent) CountStatement(s);
    }
}

}  // namespace

void CountSingleEcgStatistics() {
    auto& counts = CA().carried.SeriesStatementCounts;
    const auto& wa = WA();
    CountPresentStatements(false);
    if (wa.final_stage.SeriesRhythmFlag1 == 1) Increment(counts.stat_pr[1]);
    if (wa.final_stage.SeriesRhythmFlag2 == 1) Increment(counts.stat_pr[2]);
    const Tpar& m = wa.meas.Measurements;
    for (int k = 1; k <= 12; ++k) {
        if (wa.atrial.AtrialWaveAmplitude[k] >= 1 || m.LeadCodes[k][kLeadCodeAtrial] == kAtrialWaveCode)
            Increment(counts.stat_pr2[kAtrialWaveRow][k]);
        if (m.LeadCodes[k][kLeadCodeCounted] > 0) Increment(counts.stat_pr2[kLeadCodeRow][k]);
    }
}

void CountDynamicsStatistics() {
    auto& counts = CA().carried.SeriesStatementCounts;
    const auto& carried = CA().carried;
    const din_rez& b = carried.series.DynamicsResultB;
    CountPresentStatements(true);
    for (int i = 1; i <= 4; ++i)
        if (b.T_91[i] > kCountedChangeClass) Increment(counts.stat_T_91[i]);
    for (int i = 1; i <= 52; ++i)
        if (b.T_92[i] > kCountedChangeClass) Increment(counts.stat_T_92[i]);
    Increment(counts.stat_r_din[carried.RecommendationGrade]);
}

void RecountBaseChangeStatements() {
    const auto& series = CA().carried.series;
    if (series.DynamicsResultA.sm_bl_ma != 0) return;
    const auto& status = CA().ecg.findings.FindingFlags.V7;
    for (int i = kFirstWallStatementPosition; i <= kLastWallStatementPosition; ++i) {
        const int s = DynamicsStatementCodes()[i];
        if (s == 0) continue;
        if (series.DynamicsResultA.kod_za[i] > kCountedChangeClass &&
            series.DynamicsResultB.kod_za[i] <= kCountedChangeClass && status[s] > kAbsent)
            CountStatement(s);
    }
}

}  // namespace ecg
