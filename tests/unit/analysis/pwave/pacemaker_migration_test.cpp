// P-P intervals, the similar cycles of the migration analysis, the P-wave
// classes, marks and PQ change of the pacemaker-migration analysis, and the
// migration episodes, on hand-filled work areas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/pwave/migration_steps.h"
#include "analysis/pwave/pq_procedure.h"
#include "analysis/pwave/pwave.h"
#include "analysis/work_area.h"
#include "support/process_state.h"
#include "support/pwave_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// The lead quorums of one group of twelve leads.
void SetTwelveLeadQuorums() {
    AnalysisParameters& p = WA().params;
    p.LeadQuorum1 = 3;
    p.LeadQuorum2 = 1;
    p.LeadQuorum4 = 3;
    p.LeadQuorum5 = 4;
}

// ---------------------------------------------------------------------------
// P-P intervals.

class PPIntervals : public ProcessStateTest {
protected:
    // One group of twelve leads whose cycles stand `intervals` apart, each
    // with a strong P wave and a PQ of 0.16 s.
    static void SetCycles(const std::vector<int>& intervals) {
        const int n = static_cast<int>(intervals.size()) + 1;
        SetPWaveLayout(1, 12, n, 200);
        WorkArea& wa = WA();
        int32_t at = 200;
        for (int c = 1; c <= n; ++c) {
            wa.points.CycleReference[1][c] = at;
            wa.pwave.PWaveWeight[1][c] = 10.0f;
            wa.pwave.CyclePq[1][c] = 0.16f;
            if (c < n) at += intervals[static_cast<std::size_t>(c - 1)];
        }
    }
};

TEST_F(PPIntervals, RepresentativeAndShortestConfirmedInterval) {
    struct Case {
        std::vector<int> intervals;
        int16_t mean_pp, min_pp;
    };
    const std::vector<Case> cases = {
        {{100, 103, 120, 120, 121}, 120, 102},  // the first 120 stays; 100 and 103 give 101.5 -> 102
        {{100, 102, 140}, 102, 101},            // deviations 42, 40, 78
        {{200, 200, 200, 200}, 200, 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.intervals));
        ResetProcessState();
        SetCycles(k.intervals);
        AnalysePPIntervals();
        const PacemakerMigration& mig = WA().migration;
        for (std::size_t i = 0; i < k.intervals.size(); ++i) {
            const int c = static_cast<int>(i) + 1;
            EXPECT_EQ(mig.PPosition[1][c], WA().points.CycleReference[1][c] - 40 + 10) << "cycle " << c;
            EXPECT_EQ(mig.PPInterval[1][c], k.intervals[i]) << "cycle " << c;
        }
        EXPECT_EQ(mig.MeanPP, k.mean_pp);
        EXPECT_EQ(mig.MinPP, k.min_pp);
    }
}

TEST_F(PPIntervals, CycleWithoutPMarkBreaksBothIntervalsAndGroupOnsetServesAWeakP) {
    SetCycles({200, 200, 200, 200});
    WorkArea& wa = WA();
    wa.pwave.PWaveWeight[1][3] = 6.0f;  // not above 6 x LeadShareFactor
    wa.pwave.PWaveWeight[1][4] = 1.0f;
    wa.points.GroupPoint1[1][4] = wa.points.CycleReference[1][4] - 30;
    AnalysePPIntervals();
    const PacemakerMigration& mig = wa.migration;
    EXPECT_EQ(mig.PPosition[1][3], 0);
    EXPECT_EQ(mig.PPInterval[1][2], 0);
    EXPECT_EQ(mig.PPInterval[1][3], 0);
    EXPECT_EQ(mig.PPosition[1][4], wa.points.CycleReference[1][4] - 20);
    EXPECT_EQ(mig.PPInterval[1][4], 190);  // to the strong P of cycle 5 (QRS onset - 40 + 10)
}

TEST_F(PPIntervals, NoIntervalsGiveZeros) {
    SetCycles({200, 200});
    for (int c = 1; c <= 3; ++c) WA().pwave.PWaveWeight[1][c] = 0.0f;
    AnalysePPIntervals();
    EXPECT_EQ(WA().migration.MeanPP, 0);
    EXPECT_EQ(WA().migration.MinPP, 0);
}

TEST_F(PPIntervals, CharacteristicPDurationOfTheLeadChosen) {
    struct Lead {
        int lead;
        float height, duration;
        int16_t noise;
    };
    struct Case {
        std::string name;
        std::vector<Lead> leads;
        float expected;
    };
    const std::vector<Case> cases = {
        {"the first qualifying lead", {{1, 1.0f, 0.10f, 2}}, 0.10f},
        {"same duration: kept", {{1, 1.0f, 0.10f, 2}, {2, 1.2f, 0.10f, 2}}, 0.10f},
        {"1.3 times taller replaces", {{1, 1.0f, 0.10f, 2}, {2, 1.4f, 0.10f, 2}}, 0.10f},
        {"longer at comparable height", {{1, 1.0f, 0.10f, 2}, {2, 0.9f, 0.11f, 2}}, 0.11f},
        {"never a noisier lead", {{1, 1.0f, 0.10f, 2}, {2, 2.0f, 0.12f, 3}}, 0.10f},
        {"V3 is left out", {{1, 1.0f, 0.10f, 2}, {9, 2.0f, 0.12f, 2}}, 0.10f},
        {"no qualifying lead", {}, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetCycles({200, 200, 200, 200});
        WorkArea& wa = WA();
        wa.pwave.SelectedCycleCount[1] = 5;
        for (const Lead& l : k.leads) {
            wa.pwave.CharCycleCount[l.lead] = 5;
            auto& row = wa.meas.Measurements.Values[l.lead];
            row[1] = l.height;
            row[3] = l.height;
            row[24] = l.duration;
            wa.noise.NoiseLevel[l.lead] = l.noise;
        }
        AnalysePPIntervals();
        EXPECT_FLOAT_EQ(wa.pwave.CharacteristicP, k.expected);
    }
    // The third case: 1.4 > 1.3 x 1.0 replaces the lead, with its duration.
    ResetProcessState();
    SetCycles({200, 200, 200, 200});
    WorkArea& wa = WA();
    wa.pwave.SelectedCycleCount[1] = 5;
    for (int l : {1, 2}) {
        wa.pwave.CharCycleCount[l] = 5;
        wa.meas.Measurements.Values[l][1] = l == 1 ? 1.0f : 1.4f;
        wa.meas.Measurements.Values[l][3] = l == 1 ? 1.0f : 1.4f;
        wa.meas.Measurements.Values[l][24] = l == 1 ? 0.10f : 0.09f;
    }
    AnalysePPIntervals();
    EXPECT_FLOAT_EQ(wa.pwave.CharacteristicP, 0.09f);
}

TEST_F(PPIntervals, PDurationWeightedOverPlainLeadsWhenNoLeadIsTall) {
    SetCycles({200, 200, 200, 200});
    WorkArea& wa = WA();
    wa.pwave.SelectedCycleCount[1] = 5;
    // Lead 1: 5 cycles x 0.5 mm at 0.10 s; lead 2: 4 cycles x 0.5 mm at
    // 0.12 s; lead 3 is too wide for the weighting.
    const float heights[] = {0.5f, 0.5f, 0.5f};
    const float durations[] = {0.10f, 0.12f, 0.18f};
    const int16_t cycles[] = {5, 4, 5};
    for (int l = 1; l <= 3; ++l) {
        wa.pwave.CharCycleCount[l] = cycles[l - 1];
        wa.pwave.Ap1[l] = 0.5f;
        wa.meas.Measurements.Values[l][3] = heights[l - 1];
        wa.meas.Measurements.Values[l][24] = durations[l - 1];
    }
    AnalysePPIntervals();
    EXPECT_NEAR(wa.pwave.CharacteristicP, (2.5 * 0.10 + 2.0 * 0.12) / 4.5, 1e-6);
}

// ---------------------------------------------------------------------------
// Similar cycles.

class SimilarCycles : public ProcessStateTest {
protected:
    static constexpr int kAnchor = 50;
    // One group of three leads, `cycles` cycles 400 samples apart, all in
    // work with PQ 0.16 s = dpq0, P phases of 1.0 and 0.2 mm in every lead,
    // aligned on their cycle reference.
    static void SetUpGroup(int cycles) {
        SetPWaveLayout(1, 3, cycles, 400);
        WorkArea& wa = WA();
        wa.selection.LeadingLead[1] = 0;
        wa.selection.AveragedCycleAnchor = kAnchor;
        wa.pwave.dpq0 = 0.16f;
        wa.pwave.SelectedCycleCount[1] = static_cast<int16_t>(cycles);
        for (int c = 1; c <= cycles; ++c) {
            wa.pwave.CycleInWork[1][c] = 1;
            wa.pwave.CyclePq[1][c] = 0.16f;
            for (int l = 1; l <= 3; ++l) {
                SetLeadP(l, c, 1.0f, 0.2f, 0.16f);
                wa.points.CycleMeasures[l][c][24] = 0.1f;
            }
        }
    }
    // The window of cycle c in lead l: level before the alignment sample
    // plus a straight drift falling to 0 there, level after it.
    static void SetWindow(int lead, int c, int level, int drift_per_sample) {
        auto& as = WA().sig.AnalysisSignal[lead];
        const int a = WA().points.CycleReference[1][c];
        for (int j = 0; j <= 200; ++j) {
            const int pos = a - kAnchor + j;
            as[pos] = static_cast<int16_t>(level + (j < kAnchor ? drift_per_sample * (kAnchor - j) : 0));
        }
    }
};

TEST_F(SimilarCycles, AveragedCycleOfThePairIsLevelledBeforeItsAnchor) {
    SetUpGroup(3);
    SetWindow(1, 1, 0, 2);   // drift 2 per sample, levelled away
    SetWindow(1, 2, 10, 0);  // flat at 10
    SetWindow(1, 3, 40, 0);
    WA().points.CycleMeasures[2][1][1] = 1.2f;  // a different first phase in lead 2 of cycle 1
    SelectSimilarCyclesForMigration();
    const WorkArea& wa = WA();
    // Ties keep the first pair (1, 2): cycle 3 agrees no better.
    EXPECT_EQ(wa.pwave.SimilarCycleCount[1], 2);
    for (int j : {1, 20, kAnchor - 1, kAnchor, 120, 200})
        EXPECT_EQ(wa.averaging.AveragedCycle[1][j], 5) << "sample " << j;
    EXPECT_FLOAT_EQ(wa.pwave.Ap1_har[2], 1.1f);
    EXPECT_FLOAT_EQ(wa.pwave.Ap2_har[2], 0.2f);
}

TEST_F(SimilarCycles, EqualScoresKeepTheSmallerFirstThenSecondCycle) {
    SetUpGroup(4);
    for (int c = 1; c <= 4; ++c) SetWindow(1, c, 10 * c, 0);
    SelectSimilarCyclesForMigration();
    EXPECT_EQ(WA().averaging.AveragedCycle[1][100], 15);  // cycles 1 and 2
    // Cycle 1 too far from dpq0 for a first cycle: the pair is (2, 3).
    ResetProcessState();
    SetUpGroup(4);
    for (int c = 1; c <= 4; ++c) SetWindow(1, c, 10 * c, 0);
    WA().pwave.CyclePq[1][1] = 0.19f;
    SelectSimilarCyclesForMigration();
    EXPECT_EQ(WA().averaging.AveragedCycle[1][100], 25);
}

TEST_F(SimilarCycles, NoPairGivesZeroFailedAveragedCycles) {
    struct Case {
        std::string name;
        int selected;
        float second_pq;  // PQ of cycles 2.. (the first keeps dpq0)
        float second_phase;
    };
    for (const Case& k : {Case{"fewer than 3 cycles in the P analysis", 2, 0.16f, 1.0f},
                          Case{"second cycle beyond 0.07 s of the first", 3, 0.24f, 1.0f},
                          Case{"disagreement outweighs agreement", 3, 0.16f, 4.0f}}) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUpGroup(3);
        WorkArea& wa = WA();
        wa.pwave.SelectedCycleCount[1] = static_cast<int16_t>(k.selected);
        // Cycles 2 and 3 with first phases of 1 and 2 times second_phase.
        for (int c = 2; c <= 3; ++c) {
            wa.pwave.CyclePq[1][c] = k.second_pq;
            for (int l = 1; l <= 3; ++l) SetLeadP(l, c, k.second_phase * static_cast<float>(c - 1), 0.0f, k.second_pq);
        }
        for (int l = 1; l <= 3; ++l) {
            wa.pwave.Ap1_har[l] = 0.7f;
            wa.averaging.AveragedCycle[l].Fill(int16_t{9});
        }
        SelectSimilarCyclesForMigration();
        for (int l = 1; l <= 3; ++l) {
            EXPECT_EQ(wa.pwave.SimilarCycleCount[l], 0);
            EXPECT_EQ(wa.points.DelineationFailed[l][0], 1);
            EXPECT_EQ(wa.averaging.AveragedCycle[l][1], 0);
            EXPECT_EQ(wa.averaging.AveragedCycle[l][200], 0);
            EXPECT_FLOAT_EQ(wa.pwave.Ap1_har[l], 0.7f);
        }
    }
}

TEST_F(SimilarCycles, WindowBeyondTheRecordLeavesOneCycleButItsPPhasesCount) {
    SetUpGroup(3);
    WorkArea& wa = WA();
    wa.time.SampleCount = 900;  // cycle 2 at 800: its window ends at 950
    SetWindow(1, 1, 10, 0);
    SelectSimilarCyclesForMigration();
    EXPECT_EQ(wa.pwave.SimilarCycleCount[1], 1);
    EXPECT_EQ(wa.points.DelineationFailed[1][0], 1);
    EXPECT_EQ(wa.averaging.AveragedCycle[1][100], 0);
    EXPECT_FLOAT_EQ(wa.pwave.Ap1_har[1], 1.0f);
    EXPECT_FLOAT_EQ(wa.pwave.Ap2_har[1], 0.2f);
}

TEST_F(SimilarCycles, LevelledMeanBeyondTheSignalRangeLeavesTheLeadFailed) {
    // Lead 1 of both cycles starts its window at 32000 and lies at -32000
    // from the second sample on: levelling lifts its first samples far
    // beyond the 16-bit range.  Lead 2 keeps its ordinary average.
    SetUpGroup(3);
    WorkArea& wa = WA();
    for (int c = 1; c <= 3; ++c) {
        SetWindow(1, c, -32000, 0);
        SetWindow(2, c, 10, 0);
        wa.sig.AnalysisSignal[1][wa.points.CycleReference[1][c] - kAnchor] = 32000;
    }
    EXPECT_NO_THROW(SelectSimilarCyclesForMigration());
    EXPECT_EQ(wa.points.DelineationFailed[1][0], 1);
    EXPECT_EQ(wa.averaging.AveragedCycle[1][1], 0);
    EXPECT_EQ(wa.averaging.AveragedCycle[1][100], 0);
    EXPECT_EQ(wa.points.DelineationFailed[2][0], 0);
    EXPECT_EQ(wa.averaging.AveragedCycle[2][100], 10);
}

// ---------------------------------------------------------------------------
// P-wave classes, marks and PQ change.

class MigrationAnalysis : public ProcessStateTest {
protected:
    // One group of twelve leads, `cycles` normal cycles 200 samples apart,
    // strong P waves of PQ 0.16 s = dpq0, and in every lead cycle P phases
    // of 1.0 and 0 mm with a P duration of 0.1 s; the lead rows and the
    // characteristic phases alike.
    static void SetUpGroup(int cycles) {
        SetPWaveLayout(1, 12, cycles, 200);
        SetTwelveLeadQuorums();
        WorkArea& wa = WA();
        wa.pwave.dpq0 = 0.16f;
        wa.pwave.SelectedCycleCount[1] = static_cast<int16_t>(cycles);
        wa.final_stage.P_energ = 10.0f;
        for (int c = 1; c <= cycles; ++c) {
            wa.pwave.CyclePq[1][c] = 0.16f;
            wa.pwave.PWaveWeight[1][c] = 10.0f;
            for (int l = 1; l <= 12; ++l) {
                SetLeadP(l, c, 1.0f, 0.0f, 0.16f);
                wa.points.CycleMeasures[l][c][24] = 0.1f;
                wa.points.LeadCycleShapeCodes[l][c][1] = 2;
            }
        }
        for (int l = 1; l <= 12; ++l) {
            auto& row = wa.meas.Measurements.Values[l];
            row[1] = 1.0f;
            row[3] = 1.0f;
            row[25] = 0.16f;
            wa.pwave.CharPFlag[l] = 1.0f;
            wa.pwave.Ap1_har[l] = 1.0f;
            wa.pwave.CharCycleCount[l] = static_cast<int16_t>(cycles);
        }
    }
};

TEST_F(MigrationAnalysis, MarksFromCountMeasureAndFieldSum) {
    SetUpGroup(4);  // Q1 3, Q2 1, Q4 3, Q5 4; P_energ 10
    struct Case {
        int k;
        float m, s;
        int16_t mark;
    };
    for (const Case& c : {Case{4, 9.0f, 1.0f, 3},   // 9 > 8.33, 9 > 5, 9 > 6, 4 > 3
                          Case{3, 9.0f, 1.0f, 2},   // rule 2: 9 > 3, 9 > 2, 9 > 2, 9 > 0.7
                          Case{0, 9.0f, 1.0f, 0},   // no strongly deviating lead, no mark
                          Case{1, 2.1f, 0.0f, 1},   // too light for 2: 2.1 > 0.7, 2.1 > 2.0 (0.4 + 1.6)
                          Case{1, 1.8f, 0.2f, 1},     // 1.8 > 0.6 (0.4 + S) and 1.8 > 1.68 (0.42 x Q5)
                          Case{1, 1.675f, 0.2f, -1},  // 1.675 > 1.667 (E / 6) and > 0.4, below 1.68
                          Case{2, 0.5f, 5.0f, 0}}) {
        SCOPED_TRACE("K " + std::to_string(c.k) + ", M " + std::to_string(c.m) + ", S " + std::to_string(c.s));
        EXPECT_EQ(MigrationMarkOf(c.k, c.m, c.s), c.mark);
    }
}

TEST_F(MigrationAnalysis, ClassesOfLeadIIAgainstACharacteristicPOfOneMillimetre) {
    // P1 = 0.3 against H1 = 1.0 in lead II: only the smaller-P rule holds;
    // the shape code then makes it 2 (code 1), 4 (code 3) or leaves 1.
    for (const auto& [shape, cls] : std::vector<std::pair<uint8_t, int32_t>>{{1, 2}, {2, 1}, {3, 4}, {4, 1}}) {
        SCOPED_TRACE("P shape code " + std::to_string(shape));
        ResetProcessState();
        SetUpGroup(6);
        WorkArea& wa = WA();
        for (int c = 1; c <= 6; ++c) SetLeadP(2, c, 0.3f, 0.0f, 0.16f);
        wa.points.LeadCycleShapeCodes[2][4][1] = shape;
        LeadTSizes t;
        t.Fill(0.0f);
        ClassifyLeadPWaves(1, 2, false, t);
        EXPECT_EQ(wa.migration.MigrationClass[2][4], cls);
    }
}

TEST_F(MigrationAnalysis, PQAndSizeRulesOfOneCycle) {
    struct Case {
        std::string name;
        float p1, p2, pql, pd;
        int16_t noise;
        bool short_diastole;
        float t_size;
        int32_t cls;
    };
    const std::vector<Case> cases = {
        {"as its own averaged cycle", 1.0f, 0.0f, 0.16f, 0.1f, 0, false, 0.0f, 0},
        {"no PQ, large P", 0.6f, 0.0f, 0.0f, 0.1f, 0, false, 0.0f, 5},
        {"no PQ, P of 0.5 mm goes on to the size rules", 0.5f, 0.0f, 0.0f, 0.1f, 0, false, 0.0f, 0},
        {"no PQ, P of 0.4 mm below half the clean P waves", 0.4f, 0.0f, 0.0f, 0.1f, 0, false, 0.0f, 1},
        {"PQ 0.05 s too long", 1.0f, 0.0f, 0.21f, 0.1f, 0, false, 0.0f, 5},
        {"PQ 0.1 s too long with a large P", 1.0f, 0.0f, 0.26f, 0.1f, 0, false, 0.0f, -1},
        {"positive P above twice the usual", 2.5f, 0.0f, 0.16f, 0.1f, 0, false, 0.0f, 3},
        {"P far above the usual", 5.0f, 0.0f, 0.16f, 0.1f, 0, false, 0.0f, -1},
        {"noisy lead keeps 0", 0.2f, 0.0f, 0.16f, 0.1f, 5, false, 0.0f, 0},
        {"large T and short diastole", 0.2f, 0.0f, 0.16f, 0.1f, 0, true, 1.2f, 0},
        {"large T, short diastole, class 5 stays", 0.6f, 0.0f, 0.0f, 0.1f, 0, true, 1.2f, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUpGroup(6);
        WorkArea& wa = WA();
        const int lead = 1, c = 4;
        wa.pwave.wes_har[lead] = 1.0f;
        wa.noise.NoiseLevel[lead] = k.noise;
        SetLeadP(lead, c, k.p1, k.p2, k.pql);
        wa.points.CycleMeasures[lead][c][24] = k.pd;
        LeadTSizes t;
        t.Fill(0.0f);
        t[lead] = k.t_size;
        ClassifyLeadPWaves(1, lead, k.short_diastole, t);
        EXPECT_EQ(wa.migration.MigrationClass[lead][c], k.cls);
    }
}

TEST_F(MigrationAnalysis, DeviationWithinTheNoiseAllowanceBecomesUnusable) {
    SetUpGroup(4);
    WorkArea& wa = WA();
    wa.migration.MigrationClass[1][2] = kMigrationPlainShape;  // P as usual: w = 0
    wa.migration.MigrationClass[2][2] = kMigrationPlainShape;
    SetLeadP(2, 2, 0.2f, 0.0f, 0.16f);                          // w = 0.8 - 0.2 noise = 0.6
    wa.noise.NoiseLevel[2] = 1;
    MarkMigrationCycles(1);
    EXPECT_EQ(wa.migration.MigrationClass[1][2], kMigrationUnusable);
    EXPECT_EQ(wa.migration.MigrationClass[2][2], kMigrationPlainShape);
    EXPECT_FLOAT_EQ(wa.migration.MigrationMeasure[1][2], 0.6f);
    // Seven undeviating leads of P 1.0 mm: lead 1 is now unusable and adds
    // nothing, and V3..V5 stay out while the P wave may lie in the T wave
    // (PQ 40 samples, not below RR 200 - QT 100 - 60).
    EXPECT_FLOAT_EQ(wa.migration.MigrationFieldSum[1][2], 7.0f);
}

TEST_F(MigrationAnalysis, StableLeadVoteToleratesTwoDeviatingCyclesOnlyInLongGroups) {
    struct Case {
        int cycles, bad;
        uint8_t amig;
    };
    for (const Case& k : {Case{11, 2, 12}, Case{11, 3, 11}, Case{10, 2, 11}}) {
        SCOPED_TRACE(std::to_string(k.cycles) + " cycles, " + std::to_string(k.bad) + " deviating");
        ResetProcessState();
        SetUpGroup(k.cycles);
        for (int c = 2; c < 2 + k.bad; ++c) WA().migration.MigrationClass[1][c] = kMigrationSmaller;
        VoteStableLeads(1);
        EXPECT_EQ(WA().migration.Amig, k.amig);
        EXPECT_EQ(WA().migration.Amig2, 0);  // P of 1.0 mm: not large
    }
}

TEST_F(MigrationAnalysis, PqLengtheningOverThreeCycles) {
    struct Case {
        float a, b, c;
        uint8_t state;
    };
    for (const Case& k : {Case{0.22f, 0.30f, 0.33f, kPqLengthens}, Case{0.22f, 0.25f, 0.28f, kPqSteady},
                          Case{0.18f, 0.19f, 0.30f, kPqSteady}}) {
        SCOPED_TRACE(std::to_string(k.a) + ", " + std::to_string(k.b) + ", " + std::to_string(k.c));
        ResetProcessState();
        SetUpGroup(5);
        WorkArea& wa = WA();
        wa.pwave.CyclePq[1][1] = k.a;
        wa.pwave.CyclePq[1][2] = k.b;
        wa.pwave.CyclePq[1][3] = k.c;
        wa.pwave.SmallestCyclePq = 0.16f;
        wa.pwave.LargestCyclePq = 0.33f;
        auto& row0 = wa.meas.Measurements.Values[0];
        row0[25] = 0.16f;
        FindLengtheningPq(1);
        EXPECT_EQ(wa.migration.MigrationState, k.state);
        if (k.state == kPqLengthens) {
            EXPECT_FLOAT_EQ(row0[37], 0.16f);
            EXPECT_FLOAT_EQ(row0[38], 0.33f);
            EXPECT_FLOAT_EQ(row0[25], 0.22f);
        } else {
            EXPECT_EQ(row0[37], 0.0f);
            EXPECT_FLOAT_EQ(row0[25], 0.16f);
        }
    }
    // A first PQ outside the extremes leaves field 25.
    ResetProcessState();
    SetUpGroup(5);
    WorkArea& wa = WA();
    wa.pwave.CyclePq[1][1] = 0.22f;
    wa.pwave.CyclePq[1][2] = 0.30f;
    wa.pwave.CyclePq[1][3] = 0.33f;
    wa.pwave.SmallestCyclePq = 0.24f;
    wa.pwave.LargestCyclePq = 0.33f;
    FindLengtheningPq(1);
    EXPECT_EQ(wa.migration.MigrationState, kPqLengthens);
    EXPECT_EQ(wa.meas.Measurements.Values[0][25], 0.0f);
    EXPECT_FLOAT_EQ(wa.meas.Measurements.Values[0][37], 0.24f);
}

TEST_F(MigrationAnalysis, PqVariesStronglyAroundDpq0) {
    // PQ 0.16, 0.16, 0.30, 0.31, 0.29, 0.30 with dpq0 0.16: Small 2, Big 4.
    SetUpGroup(6);
    WorkArea& wa = WA();
    const float pq[] = {0.16f, 0.16f, 0.30f, 0.31f, 0.29f, 0.30f};
    for (int c = 1; c <= 6; ++c) wa.pwave.CyclePq[1][c] = pq[c - 1];
    FindVaryingPq(1);
    EXPECT_EQ(wa.migration.MigrationState, kPqVariesStrongly);
    // In this order the whole analysis finds the lengthening 0.16, 0.30,
    // 0.31 first, which stops the variability test.
    wa.migration.MigrationState = 0;
    AnalysePacemakerMigration();
    EXPECT_EQ(wa.migration.MigrationState, kPqLengthens);
    // Reordered so that no three cycles lengthen: state 3.
    const float reordered[] = {0.16f, 0.30f, 0.29f, 0.31f, 0.16f, 0.30f};
    for (int c = 1; c <= 6; ++c) wa.pwave.CyclePq[1][c] = reordered[c - 1];
    AnalysePacemakerMigration();
    EXPECT_EQ(wa.migration.MigrationState, kPqVariesStrongly);
}

// Below muscle noise over the complexes, with the averaged PQ measured, a
// cycle whose P wave was taken from an earlier wave no higher than the
// summed noise of the group's leads (NoiseLevel / 10 mm each) adds no PQ to
// the spread around dpq0.  Cycles 2, 4 and 6 read a PQ of 0.30 s from such
// a wave, the others 0.16 s = dpq0: counted, three cycles lie far from dpq0,
// more than the record length factor of 2 (the PQ varies strongly); left
// out, none does.  Without an averaged PQ the successive cycles are
// compared and every cycle counts: five differences of 0.14 s.
class PqSpreadUnderLightNoise : public MigrationAnalysis {};

TEST_F(PqSpreadUnderLightNoise, AnEarlierWaveWithinTheGroupNoiseAddsNoPq) {
    struct Case {
        const char* name;
        float dpq0;
        int16_t noise, noisier_v6;  // NoiseLevel of every lead, and of V6
        float weight;               // P weight of cycles 2, 4, 6, mm
        int16_t from_hump;          // CyclePFromHump of cycles 2, 4, 6
        uint8_t state;
    };
    const float kAtSum = 6.0f;  // twelve leads of level 5
    const float kAboveSum = std::nextafter(kAtSum, 10.0f);
    const Case cases[] = {
        {"a wave as high as the summed noise", 0.16f, 5, 5, kAtSum, kPFromEarlierWave, kPqSteady},
        {"a wave just above the summed noise", 0.16f, 5, 5, kAboveSum, kPFromEarlierWave, kPqVariesStrongly},
        {"one noisier lead raises the sum over it", 0.16f, 5, 6, kAboveSum, kPFromEarlierWave, kPqSteady},
        {"the cycle's own P wave", 0.16f, 5, 5, kAtSum, 0, kPqVariesStrongly},
        {"no averaged PQ: successive cycles compared", 0.0f, 5, 5, kAtSum, kPFromEarlierWave, kPqVariesStrongly},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUpGroup(6);
        WorkArea& wa = WA();
        wa.pwave.dpq0 = k.dpq0;
        wa.time.RecordLengthFactor = 2.0f;
        for (int l = 1; l <= 12; ++l) wa.noise.NoiseLevel[l] = k.noise;
        wa.noise.NoiseLevel[12] = k.noisier_v6;
        for (int c : {2, 4, 6}) {
            wa.pwave.CyclePq[1][c] = 0.30f;
            wa.pwave.PWaveWeight[1][c] = k.weight;
            wa.pwave.CyclePFromHump[1][c] = k.from_hump;
        }
        FindVaryingPq(1);
        EXPECT_EQ(wa.migration.MigrationState, k.state);
    }
}

TEST_F(MigrationAnalysis, EctopicCyclesKeepAtMostMarkOne) {
    SetUpGroup(8);
    WorkArea& wa = WA();
    PacemakerMigration& mig = wa.migration;
    wa.cycles.CycleStatus[1][2] = 4;
    mig.MigrationMark[1][2] = 3;
    mig.MigrationMeasure[1][2] = 5.0f;  // above E / 3 and S + 0.5
    wa.cycles.CycleStatus[1][3] = 5;
    mig.MigrationMark[1][3] = 1;
    mig.MigrationMeasure[1][3] = 5.0f;
    mig.MigrationMark[1][4] = 2;  // a normal cycle after an ectopic one, not early (200 > 0.8 x 200)
    wa.cycles.CycleStatus[1][6] = 4;
    wa.beatpass.CycleRrIntervals[1][6] = 150;  // an early normal cycle after it
    mig.MigrationMark[1][7] = 3;
    MarkHighestAndEctopicCycles(1);
    EXPECT_EQ(mig.MigrationMark[1][2], 1);
    EXPECT_EQ(mig.MigrationMark[1][3], 0);
    EXPECT_EQ(mig.MigrationMarkMax, 2);
}

// ---------------------------------------------------------------------------
// Migration episodes.

class MigrationEpisodes : public ProcessStateTest {
protected:
    // One group of twelve leads, `cycles` normal cycles 200 samples apart
    // with strong P waves; cycle 2 carries mark 1, so that the episode
    // search runs.
    static void SetUpGroup(int cycles) {
        SetPWaveLayout(1, 12, cycles, 200);
        SetTwelveLeadQuorums();
        WorkArea& wa = WA();
        wa.beatpass.GroupMeanRrInterval[1] = 200;
        wa.pwave.dpq0 = 0.16f;
        for (int c = 1; c <= cycles; ++c) {
            wa.pwave.PWaveWeight[1][c] = 5.0f;
            wa.pwave.CyclePq[1][c] = 0.16f;
        }
        wa.migration.MigrationMark[1][2] = 1;
    }
    static std::vector<int> Statuses() {
        std::vector<int> v;
        for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c) v.push_back(WA().cycles.CycleStatus[1][c]);
        return v;
    }
};

TEST_F(MigrationEpisodes, ThreeNormalCyclesWithWeakPWaves) {
    SetUpGroup(8);
    WorkArea& wa = WA();
    for (int c : {5, 6, 7}) wa.pwave.PWaveWeight[1][c] = 0.5f;
    FindMigrationEpisodes();
    EXPECT_EQ(wa.final_stage.EpisodeFlags[2], 1);
    EXPECT_EQ(wa.meas.Measurements.EcgCodes[34], 4);
    EXPECT_EQ(wa.migration.MigrationMarkMax, 1);
}

TEST_F(MigrationEpisodes, RunAroundAnExtrasystoleCounts) {
    SetUpGroup(9);
    WorkArea& wa = WA();
    for (int c : {5, 6, 8}) wa.pwave.PWaveWeight[1][c] = 0.5f;
    wa.cycles.CycleStatus[1][7] = 4;
    FindMigrationEpisodes();
    EXPECT_EQ(wa.final_stage.EpisodeFlags[2], 1);
    EXPECT_EQ(wa.meas.Measurements.EcgCodes[34], 4);
}

TEST_F(MigrationEpisodes, HumpBeforeTheNextQrsResetsTheRun) {
    SetUpGroup(8);
    WorkArea& wa = WA();
    for (int c : {5, 6, 7}) wa.pwave.PWaveWeight[1][c] = 0.5f;
    wa.selection.GroupTHump[1][5] = wa.points.CycleReference[1][6] - 70;
    FindMigrationEpisodes();
    EXPECT_EQ(wa.final_stage.EpisodeFlags[2], 0);
    EXPECT_EQ(wa.meas.Measurements.EcgCodes[34], 0);
}

TEST_F(MigrationEpisodes, LargeStableLeadLeavesOnlyTheEscapeComplexes) {
    SetUpGroup(8);
    WorkArea& wa = WA();
    for (int c : {5, 6, 7}) wa.pwave.PWaveWeight[1][c] = 0.5f;
    wa.migration.Amig2 = 1;
    // An escape complex: a normal cycle of mark 2 after a ventricular one,
    // 200 samples later (above 180 even with a mean RR of 300).
    wa.cycles.MeanRrInterval = 300;
    wa.cycles.CycleStatus[1][3] = 4;
    wa.migration.MigrationMark[1][4] = 2;
    FindMigrationEpisodes();
    EXPECT_EQ(wa.meas.Measurements.EcgCodes[20], 2);
    EXPECT_EQ(wa.migration.MigrationMark[1][4], -1);
    EXPECT_EQ(wa.final_stage.EpisodeFlags[2], 0);
    EXPECT_EQ(wa.meas.Measurements.EcgCodes[34], 0);
    EXPECT_EQ(wa.final_stage.RhythmFlags[4], 0);
    // After a pause above 1.7 times the group's mean RR the code is 4.
    ResetProcessState();
    SetUpGroup(8);
    WA().beatpass.GroupMeanRrInterval[1] = 110;
    WA().cycles.CycleStatus[1][3] = 4;
    WA().migration.MigrationMark[1][4] = 2;
    WA().migration.Amig2 = 1;
    FindMigrationEpisodes();
    EXPECT_EQ(WA().meas.Measurements.EcgCodes[20], 4);
}

TEST_F(MigrationEpisodes, LongestMarkedRunBecomesAnEpisodeWithoutPWaves) {
    struct Case {
        std::vector<int16_t> marks;
        std::vector<int> statuses;
    };
    const std::vector<Case> cases = {
        {{2, 2, 0, 1, 1, 1}, {0, 0, 0, 2, 2, 2}},
        {{1, 1, 1, 2, 2, 2}, {2, 2, 2, 2, 2, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.marks));
        ResetProcessState();
        SetUpGroup(6);
        WorkArea& wa = WA();
        for (int c = 1; c <= 6; ++c) {
            wa.migration.MigrationMark[1][c] = k.marks[static_cast<std::size_t>(c - 1)];
            // Weak P waves inside the episode only.
            if (k.statuses[static_cast<std::size_t>(c - 1)] == 2) wa.pwave.PWaveWeight[1][c] = 0.5f;
        }
        FindMigrationEpisodes();
        EXPECT_EQ(wa.final_stage.EpisodeFlags[2], 1);
        EXPECT_EQ(Statuses(), k.statuses);
        EXPECT_FLOAT_EQ(wa.meas.Measurements.Values[0][35], 75.0f);
    }
}

TEST_F(MigrationEpisodes, UnsteadyEpisodeGetsNoRates) {
    SetUpGroup(6);
    WorkArea& wa = WA();
    const int16_t rr[] = {200, 200, 205, 260, 200};  // RR(3) 200, RR(4) 205, RR(5) 260 inside 3..6
    for (int c = 1; c <= 5; ++c) wa.beatpass.CycleRrIntervals[1][c] = rr[c - 1];
    for (int c = 3; c <= 6; ++c) {
        wa.migration.MigrationMark[1][c] = 2;
        wa.pwave.PWaveWeight[1][c] = 0.5f;
    }
    wa.migration.MigrationMark[1][2] = 0;
    FindMigrationEpisodes();
    EXPECT_EQ(wa.final_stage.EpisodeFlags[2], 1);
    EXPECT_EQ(Statuses(), std::vector<int>(6, 0));
    EXPECT_EQ(wa.meas.Measurements.Values[0][35], 0.0f);
}

TEST_F(MigrationEpisodes, WanderingPacemakerFlagFromTheMarkCounts) {
    struct Case {
        std::string name;
        int16_t mean_rr;
        std::vector<int> marks;  // cycles 2.. of mark 2; others 0
        int k3_cycles;
        uint8_t flag;
    };
    const std::vector<Case> cases = {
        {"three cycles of mark 2 at RR 200", 200, {3, 5, 7}, 0, 1},
        {"the same at RR 130", 130, {3, 5, 7}, 0, 0},
        {"two cycles of mark 3 at RR 130", 130, {}, 2, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUpGroup(10);
        WorkArea& wa = WA();
        wa.migration.MigrationMark[1][2] = 0;
        wa.cycles.MeanRrInterval = k.mean_rr;
        wa.final_stage.P_energ = 5.0f;
        for (int c : k.marks) wa.migration.MigrationMark[1][c] = 2;
        for (int i = 0; i < k.k3_cycles; ++i) wa.migration.MigrationMark[1][3 + 2 * i] = 3;
        FindMigrationEpisodes();
        EXPECT_EQ(wa.final_stage.RhythmFlags[4], k.flag);
    }
}

TEST_F(MigrationEpisodes, StrongMarksSetTheFlagEvenAfterTheSteadyRateVeto) {
    SetUpGroup(10);
    WorkArea& wa = WA();
    wa.migration.MigrationMark[1][2] = 0;
    wa.final_stage.P_energ = 5.0f;
    wa.beatresults.MinHeartRate = 75;
    wa.beatresults.MaxHeartRate = 76;
    for (int c : {3, 5}) wa.migration.MigrationMark[1][c] = 3;
    FindMigrationEpisodes();
    EXPECT_EQ(wa.final_stage.RhythmFlags[4], 1);
    // Two cycles of mark 2 only: the veto clears the flag of K23 > F.
    ResetProcessState();
    SetUpGroup(10);
    WA().migration.MigrationMark[1][2] = 0;
    WA().final_stage.P_energ = 5.0f;
    WA().beatresults.MinHeartRate = 75;
    WA().beatresults.MaxHeartRate = 76;
    for (int c : {3, 5, 7}) WA().migration.MigrationMark[1][c] = 2;
    FindMigrationEpisodes();
    EXPECT_EQ(WA().final_stage.RhythmFlags[4], 0);
}

TEST_F(MigrationEpisodes, KindOfTheEpisodeFromTheClassesAndThePolarityInTheInferiorLeads) {
    struct Case {
        std::string name;
        int32_t cls;             // class of leads I, II, III in the episode
        float inside, outside;   // P of II, III, aVF inside and outside the episode (negative: inverted)
        uint8_t flag1, flag3;
    };
    const std::vector<Case> cases = {
        {"large negative P, inverted in II, III, aVF", kMigrationLargerNegative, -1.0f, 1.0f, 0, 1},
        {"large negative P, upright in II, III, aVF", kMigrationLargerNegative, 1.0f, 1.0f, 0, 0},
        {"large positive P, upright P outside", kMigrationLargerPositive, 2.0f, 1.0f, 1, 0},
        {"large positive P, inverted P outside", kMigrationLargerPositive, 2.0f, -1.0f, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUpGroup(10);
        WorkArea& wa = WA();
        wa.migration.MigrationMark[1][2] = 0;
        for (int c = 1; c <= 10; ++c) {
            const bool inside = c >= 3 && c <= 6;
            if (inside) wa.migration.MigrationMark[1][c] = 2;
            const float p = inside ? k.inside : k.outside;
            for (int l : {2, 3, 6}) SetLeadP(l, c, p > 0 ? p : 0.0f, p < 0 ? -p : 0.0f, 0.16f);
            if (inside)
                for (int l : {1, 2, 3}) wa.migration.MigrationClass[l][c] = k.cls;
        }
        FindMigrationEpisodes();
        EXPECT_EQ(wa.final_stage.EpisodeFlags[1], k.flag1);
        EXPECT_EQ(wa.final_stage.EpisodeFlags[2], 0);
        EXPECT_EQ(wa.final_stage.EpisodeFlags[3], k.flag3);
        EXPECT_EQ(Statuses(), std::vector<int>(10, 0));
    }
}

}  // namespace
