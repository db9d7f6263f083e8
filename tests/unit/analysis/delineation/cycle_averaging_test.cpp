// Selection of the cycles for averaging and the averaged cycle: on a clean
// recording through the whole delineation stage, every lead's averaged
// cycle is the analysis signal around any averaged beat; on work-area tables
// the inclusion passes, the outlier removal (a doubled R, a lead with few
// cycles and a deviation class), the position agreement at n = 9, m = 6, the
// windows past the record and a run of missing samples.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "analysis/analysis_stages.h"
#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class CycleAveraging : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
};

// The analysis signal of the lead around the aligned position of cycle c.
int16_t Around(int16_t lead, int16_t group, int16_t c, int i) {
    const WorkArea& wa = WA();
    return wa.sig.AnalysisSignal[lead][AlignedPosition(group, c) - wa.selection.AveragedCycleAnchor + i];
}

void RunDelineation(const SyntheticEcg& ecg) {
    LoadIntoWorkArea(ecg);
    WA().patient.PatientAge = 40;
    PrepareGroupBeats();
    ASSERT_EQ(WA().run.AbortFlag, 0);
    ProcessCycleTWaves();
    DelineateCycles();
    ASSERT_EQ(WA().run.AbortFlag, 0);
}

TEST_F(CycleAveraging, CleanRecordingAveragesToEveryIncludedBeat) {
    const SyntheticEcg ecg = GenerateSyntheticEcg(SyntheticEcgOptions{});
    RunDelineation(ecg);
    const WorkArea& wa = WA();
    const int16_t anchor = wa.selection.AveragedCycleAnchor;
    ASSERT_GT(anchor, 0);
    int averaged_leads = 0;
    for (int16_t lead = 1; lead <= 12; ++lead) {
        SCOPED_TRACE(testing::Message() << "lead " << lead);
        if (wa.points.DelineationFailed[lead][0] != 0) {
            // Only a lead without any delineated cycle (aVL, nearly flat
            // here) has no averaged cycle.
            for (int16_t c = 1; c <= wa.cycles.CycleCount[1]; ++c) EXPECT_NE(wa.points.DelineationFailed[lead][c], 0);
            for (int i = 1; i <= 200; ++i) ASSERT_EQ(wa.averaging.AveragedCycle[lead][i], 0);
            continue;
        }
        ++averaged_leads;
        int compared = 0;
        for (int16_t c = 1; c <= wa.cycles.CycleCount[1]; ++c) {
            if (wa.averaging.CycleInclusion[lead][c] != 0) continue;
            const long long start = AlignedPosition(1, c) - anchor;
            if (start < 1 || start + 200 > wa.time.SampleCount) continue;
            ++compared;
            for (int i = 1; i <= 200; ++i)
                ASSERT_LE(std::abs(wa.averaging.AveragedCycle[lead][i] - Around(lead, 1, c, i)), 1)
                    << "cycle " << c << " sample " << i;
        }
        EXPECT_GE(compared, 5);
    }
    EXPECT_GE(averaged_leads, 10);
}

TEST_F(CycleAveraging, RerunGivesIdenticalChoiceAndAverages) {
    const SyntheticEcg ecg = GenerateSyntheticEcg(SyntheticEcgOptions{});
    RunDelineation(ecg);
    const AveragingChoice first = WA().averaging;
    const uint8_t first_class = WA().selection.CycleDeviationClass;
    ResetProcessState();
    LoadPhrases();
    WA().averaging.ShortPqLeadCount.Fill(int16_t{7});  // what another ECG might leave
    RunDelineation(ecg);
    EXPECT_EQ(WA().selection.CycleDeviationClass, first_class);
    EXPECT_TRUE(WA().averaging.CycleInclusion == first.CycleInclusion);
    EXPECT_TRUE(WA().averaging.AveragedCycle == first.AveragedCycle);
    EXPECT_TRUE(WA().averaging.AtypicalCycle == first.AtypicalCycle);
}

// Work-area tables: one group with one lead (lead 2), cycles every 250
// samples aligned on point 6, a signal of period 250 so that every window
// holds the same 200 samples.
class AveragingTables : public ProcessStateTest {
protected:
    static constexpr int16_t kLead = 2;

    void Build(int16_t cycles, float record_factor = 1.0f) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = 1;
        wa.layout.LeadOrder[1] = kLead;
        wa.cycles.CycleCount[1] = cycles;
        wa.time.RecordLengthFactor = record_factor;
        wa.time.SampleCount = 250 * (cycles + 1);
        wa.selection.LeadingLead[1] = kLead;
        wa.selection.AlignPoint[1] = 6;
        wa.selection.AlignPointOffset[1] = 0;
        wa.selection.AveragedCycleAnchor = 65;
        for (int32_t s = 1; s <= wa.time.SampleCount; ++s) wa.sig.AnalysisSignal[kLead][s] = Pattern(s);
        for (int16_t c = 1; c <= cycles; ++c) {
            wa.selection.AveragingCandidate[1][c] = 1;
            wa.points.LeadCyclePoints[kLead][c][6] = 250 * c;
            wa.points.LeadCyclePoints[kLead][c][13] = 250 * c + 25;
            wa.points.GroupPoint13[1][c] = 250 * c + 25;
        }
    }
    static int16_t Pattern(int32_t s) { return static_cast<int16_t>((s % 250) * 3 - 200); }
    // Sample i of the averaged cycle as the pattern gives it.
    static int16_t Expected(int i) { return Pattern(250 - 65 + i); }
    static uint8_t Included(int16_t c) { return WA().averaging.CycleInclusion[kLead][c]; }
    static int16_t Averaged(int i) { return WA().averaging.AveragedCycle[kLead][i]; }
    // An R wave in every period, its apex 10 samples after the anchor: 100
    // units high (80 on either side) in the analysis signal, 120 in the
    // input; flat between.
    static void DrawRWaves() {
        WorkArea& wa = WA();
        const int16_t analysis[] = {40, 80, 100, 80, 40};
        const int16_t input[] = {30, 80, 120, 80, 30};
        for (int32_t s = 1; s <= wa.time.SampleCount; ++s) {
            const int32_t phase = s % 250 - 8;
            const bool in_r = phase >= 0 && phase <= 4;
            wa.sig.AnalysisSignal[kLead][s] = in_r ? analysis[phase] : int16_t{0};
            wa.sig.InputSignal250[kLead][s] = in_r ? input[phase] : int16_t{0};
        }
    }
};

TEST_F(AveragingTables, WindowsPastTheRecordAreNotAveraged) {
    Build(8);
    WorkArea& wa = WA();
    wa.points.LeadCyclePoints[kLead][1][6] = 65;  // window starts at sample 0
    wa.time.SampleCount = 250 * 7 - 65 + 199;      // cycle 7's window ends one past the record
    wa.sig.AnalysisSignal[kLead][1] = 5000;
    SelectCyclesForAveraging();
    EXPECT_EQ(wa.points.DelineationFailed[kLead][0], 0);
    for (int i = 1; i <= 200; ++i) ASSERT_EQ(Averaged(i), Expected(i)) << i;

    // No window inside the record: an empty averaged cycle, marked failed.
    wa.time.SampleCount = 100;
    SelectCyclesForAveraging();
    EXPECT_EQ(wa.points.DelineationFailed[kLead][0], 1);
    for (int i = 1; i <= 200; ++i) ASSERT_EQ(Averaged(i), 0) << i;
}

TEST_F(AveragingTables, MissingSamplesInOneWindowLeaveTheAverage) {
    Build(8);
    WorkArea& wa = WA();
    for (int32_t s = 250 * 3 - 40; s <= 250 * 3 + 20; ++s) wa.sig.AnalysisSignal[kLead][s] = kNoSample;
    SelectCyclesForAveraging();
    for (int i = 1; i <= 200; ++i) ASSERT_LE(std::abs(Averaged(i) - Expected(i)), 1) << i;
}

TEST_F(AveragingTables, CycleWithDoubledRIsLeftOut) {
    Build(8);
    WorkArea& wa = WA();
    wa.points.CycleMeasures[kLead][0][5] = 10.0f;
    for (int16_t c = 1; c <= 8; ++c) wa.points.CycleMeasures[kLead][c][5] = 10.0f;
    wa.points.CycleMeasures[kLead][4][5] = 20.0f;
    wa.selection.LeadGoodCycleMeasure[kLead] = 10.0f;
    SelectCyclesForAveraging();
    for (int16_t c = 1; c <= 8; ++c) EXPECT_EQ(Included(c), c == 4 ? 1 : 0) << c;
}

TEST_F(AveragingTables, InclusionPassesWidenWhenTooFewCyclesQualify) {
    struct Case {
        const char* name;
        uint8_t deviation_class;
        std::set<int16_t> included;
    };
    // Cycles: 1-2 proposed; 3 delineated, not proposed; 4 not proposed and,
    // with a deviation class, marked atypical; 5 set aside by the driver; 6
    // failed.  W = 6.
    const Case cases[] = {
        {"no deviation class", 0, {1, 2, 3, 4}},
        {"deviation class", 2, {1, 2, 3, 4, 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Build(6, 2.0f);
        WorkArea& wa = WA();
        wa.selection.CycleDeviationClass = k.deviation_class;
        for (int16_t c = 3; c <= 6; ++c) wa.selection.AveragingCandidate[1][c] = 0;
        if (k.deviation_class) wa.averaging.AtypicalCycle[1][4] = k.deviation_class;
        wa.points.DelineationFailed[kLead][5] = 2;
        wa.points.DelineationFailed[kLead][6] = 1;
        SelectCyclesForAveraging();
        for (int16_t c = 1; c <= 6; ++c) EXPECT_EQ(Included(c), k.included.count(c) ? 0 : 1) << c;
    }
}

TEST_F(AveragingTables, FewCyclesWithADeviationClassEndTheOutlierRemoval) {
    for (const int16_t cycles : {1, 2}) {
        SCOPED_TRACE(testing::Message() << cycles << " cycles");
        ResetProcessState();
        Build(cycles);
        WorkArea& wa = WA();
        wa.selection.CycleDeviationClass = 3;
        wa.points.CycleMeasures[kLead][cycles][4] = 1000.0f;  // strays beyond every threshold
        SelectCyclesForAveraging();
        EXPECT_EQ(Included(cycles), 1);
        if (cycles == 2) {
            EXPECT_EQ(Included(1), 0);
        }
        EXPECT_EQ(wa.points.DelineationFailed[kLead][0], cycles == 2 ? 0 : 1);
    }
}

TEST_F(AveragingTables, PositionAgreementRunsAtNineIncludedAndSixKept) {
    // Nine cycles included; three stray in Q, T above its start and T+ by
    // 10 mm and stay out at every threshold up to 5 mm, so six are kept:
    // 6 - 1 = 5 counts as above 9 / 1.8.  Cycle 8's QRS end lies 30 samples
    // off the group's and the agreement leaves it out.
    Build(9);
    WorkArea& wa = WA();
    wa.points.CycleMeasures[kLead][2][4] = 10.0f;
    wa.points.CycleMeasures[kLead][3][11] = 10.0f;
    wa.points.CycleMeasures[kLead][4][13] = 10.0f;
    wa.points.LeadCyclePoints[kLead][8][13] += 30;
    SelectCyclesForAveraging();
    for (int16_t c = 1; c <= 9; ++c) EXPECT_EQ(Included(c), c >= 2 && c <= 4 ? 1 : c == 8 ? 1 : 0) << c;

    // Ten cycles with four outliers (T- as well): m - 1 = 5 is not above
    // 10 / 1.8 and the agreement does not run.
    ResetProcessState();
    Build(10);
    wa.points.CycleMeasures[kLead][2][4] = 10.0f;
    wa.points.CycleMeasures[kLead][3][11] = 10.0f;
    wa.points.CycleMeasures[kLead][4][13] = 10.0f;
    wa.points.CycleMeasures[kLead][5][14] = 10.0f;
    wa.points.LeadCyclePoints[kLead][8][13] += 30;
    SelectCyclesForAveraging();
    EXPECT_EQ(Included(8), 0);
}

// A lead whose complexes kept their smoothed form under broadband noise
// (NoiseLevel 6: the in-complex filter's centre weight 1.8): its single
// cycles' waves are read on the in-complex samples, so the ratio that gives
// them their height back is the input's R apex over the apex of those
// samples' average, not over the analysis signal's.  Every cycle carries
// an R of 100 units in the analysis signal (80 on either side), 120 in the
// input; the in-complex filter brings the apex to (80 + 1.8 x 100 + 80) /
// 3.8 = 89 units.  A lead without the mark keeps no ratio.
TEST_F(AveragingTables, SmoothedLeadRatioIsTakenOnTheSamplesItsWavesAreReadOn) {
    struct Case {
        const char* name;
        uint8_t left_smoothed;
        float upward;
    };
    const Case cases[] = {{"left smoothed", 1, 120.0f / 89.0f}, {"restored", 0, 0.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Build(8);
        WorkArea& wa = WA();
        wa.noise.NoiseLevel[kLead] = 6;
        wa.noise.ComplexesLeftSmoothed[kLead] = k.left_smoothed;
        DrawRWaves();
        SelectCyclesForAveraging();
        EXPECT_NEAR(wa.averaging.UpwardPeakRatio[kLead], k.upward, 1e-5f);
        EXPECT_EQ(wa.averaging.DownwardPeakRatio[kLead], 0.0f);
    }
}

// A lead whose complexes were mostly left smoothed while the noise between
// them stays under the broadband level (mark 2, NoiseLevel 2: its waves are
// read on the analysis signal itself) keeps the ratio of the input's R apex
// to the analysis signal's, 120 over 100 units, where another lead of the
// ECG carries broadband noise over its complexes (mark 1); with no such lead
// it keeps none, and its amplitudes stand as read.
TEST_F(AveragingTables, LighterShareOfATremorTakesItsRatioBesideABroadbandLead) {
    struct Case {
        const char* name;
        uint8_t other_lead;
        float upward;
    };
    const Case cases[] = {
        {"broadband lead beside", 1, 1.2f}, {"no broadband lead", 2, 0.0f}, {"clean lead beside", 0, 0.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Build(8);
        WorkArea& wa = WA();
        wa.layout.LeadCount = 2;
        wa.layout.LeadOrder[2] = 1;
        wa.noise.NoiseLevel[kLead] = 2;
        wa.noise.ComplexesLeftSmoothed[kLead] = 2;
        wa.noise.ComplexesLeftSmoothed[1] = k.other_lead;
        DrawRWaves();
        SelectCyclesForAveraging();
        EXPECT_NEAR(wa.averaging.UpwardPeakRatio[kLead], k.upward, 1e-5f);
        EXPECT_EQ(wa.averaging.DownwardPeakRatio[kLead], 0.0f);
    }
}

}  // namespace
