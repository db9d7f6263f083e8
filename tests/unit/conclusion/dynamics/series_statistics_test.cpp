// The series statistics added for one item: present statements with their
// walls, rhythm flags, per-lead atrial waves and code 2, the change rows and
// grade of a comparison, and the recount of the statements that only the
// comparison with the base ECG found.

#include <gtest/gtest.h>

#include "analysis/work_area.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/dynamics.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class SeriesStatistics : public ProcessStateTest {
protected:
    // Statement s with a text, its kind and two-digit code, at status `status`.
    static void Present(int s, uint8_t status, uint8_t kind = 0, int32_t code = 0) {
        Usl7& st = CA().tables.Statements[s];
        st.Number = s;
        st.Text = " Текст ";
        st.StatementKind = kind;
        st.TwoDigitCode = code;
        CA().ecg.findings.FindingFlags.V7[s] = status;
    }
    static stat_rez& Counts() { return CA().carried.SeriesStatementCounts; }
};

}  // namespace

TEST_F(SeriesStatistics, SingleEcgCountsPresentStatementsAndTheirWalls) {
    Present(10, 4, 0, 5);   // present, code 5
    Present(11, 2, 1, 0);   // possible counts as present; no code, no walls
    Present(12, 1, 0, 5);   // absent
    Present(13, 5, 2, 5);   // dynamics conclusion: not a single-ECG count
    Present(14, 3, 0, 31);  // code outside 1..30: counted, walls not
    CA().tables.Statements[15].Text = " ";  // no text: never counted
    CA().ecg.findings.FindingFlags.V7[15] = 4;
    auto& loc = CA().ecg.statements.StatementLocalisation;
    loc[10][1] = 1;
    loc[10][2] = 2;  // taken from the statement: not counted
    loc[10][7] = 3;
    loc[14][1] = 1;
    Counts().stat_zakl[10] = 2;  // carried from the items before

    CountSingleEcgStatistics();
    EXPECT_EQ(Counts().stat_zakl[10], 3);
    EXPECT_EQ(Counts().stat_zakl[11], 1);
    EXPECT_EQ(Counts().stat_zakl[12], 0);
    EXPECT_EQ(Counts().stat_zakl[13], 0);
    EXPECT_EQ(Counts().stat_zakl[14], 1);
    EXPECT_EQ(Counts().stat_zakl[15], 0);
    EXPECT_EQ(Counts().stat_lok[5][1], 1);
    EXPECT_EQ(Counts().stat_lok[5][2], 0);
    EXPECT_EQ(Counts().stat_lok[5][7], 1);
}

TEST_F(SeriesStatistics, SingleEcgCountsRhythmFlagsAndLeadFindings) {
    auto& wa = WA();
    wa.final_stage.SeriesRhythmFlag1 = 1;
    wa.final_stage.SeriesRhythmFlag2 = 2;  // only the value 1 counts
    wa.atrial.AtrialWaveAmplitude[3] = 1;
    wa.atrial.AtrialWaveAmplitude[4] = -2;
    wa.meas.Measurements.LeadCodes[5][9] = 5;  // atrial waves by code
    wa.meas.Measurements.LeadCodes[6][9] = 4;
    wa.meas.Measurements.LeadCodes[7][2] = 1;
    wa.meas.Measurements.LeadCodes[8][2] = -1;

    CountSingleEcgStatistics();
    EXPECT_EQ(Counts().stat_pr[1], 1);
    EXPECT_EQ(Counts().stat_pr[2], 0);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(Counts().stat_pr2[1][k], k == 3 || k == 5 ? 1 : 0) << k;
        EXPECT_EQ(Counts().stat_pr2[2][k], k == 7 ? 1 : 0) << k;
    }
}

TEST_F(SeriesStatistics, ComparisonCountsDynamicsStatementsChangeRowsAndGrade) {
    Present(70, 4, 2, 3);
    Present(71, 4, 0, 3);  // a single-ECG statement: counted with the single ECG only
    CA().ecg.statements.StatementLocalisation[70][4] = 1;
    auto& b = CA().carried.series.DynamicsResultB;
    b.T_91[2] = 2;
    b.T_91[3] = 1;  // class 1: an improvement, not counted
    b.T_92[52] = 3;
    CA().carried.RecommendationGrade = 7;

    CountDynamicsStatistics();
    EXPECT_EQ(Counts().stat_zakl[70], 1);
    EXPECT_EQ(Counts().stat_zakl[71], 0);
    EXPECT_EQ(Counts().stat_lok[3][4], 1);
    EXPECT_EQ(Counts().stat_T_91[2], 1);
    EXPECT_EQ(Counts().stat_T_91[3], 0);
    EXPECT_EQ(Counts().stat_T_92[52], 1);
    EXPECT_EQ(Counts().stat_r_din[7], 1);
    EXPECT_EQ(Counts().stat_r_din[0], 0);
}

TEST_F(SeriesStatistics, StatementsFoundOnlyAgainstTheBaseAreCountedAgain) {
    // Positions 16..20 hold 84, 74, 68, 85, 75.
    Present(84, 4, 2, 2);
    Present(74, 4, 2);
    Present(68, 1, 2);  // not present now
    Present(85, 4, 2);
    CA().ecg.statements.StatementLocalisation[84][2] = 1;
    auto& a = CA().carried.series.DynamicsResultA;
    auto& b = CA().carried.series.DynamicsResultB;
    a.kod_za[16] = 2;  // 84: found against the base only
    a.kod_za[17] = 3;
    b.kod_za[17] = 2;  // 74: found against the preceding item too
    a.kod_za[18] = 2;  // 68: not present now
    a.kod_za[19] = 1;  // 85: an improvement against the base
    a.kod_za[15] = 2;  // position 15 is not a wall statement's

    RecountBaseChangeStatements();
    EXPECT_EQ(Counts().stat_zakl[84], 1);
    EXPECT_EQ(Counts().stat_lok[2][2], 1);
    EXPECT_EQ(Counts().stat_zakl[74], 0);
    EXPECT_EQ(Counts().stat_zakl[68], 0);
    EXPECT_EQ(Counts().stat_zakl[85], 0);

    // A QRS-width or atrial change against the base: nothing is recounted.
    a.sm_bl_ma = 1;
    RecountBaseChangeStatements();
    EXPECT_EQ(Counts().stat_zakl[84], 1);
}
