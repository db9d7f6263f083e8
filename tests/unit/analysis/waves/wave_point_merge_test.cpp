// Merging of close QRS boundary points on one hand-drawn lead: the level
// threshold by noise level, the level walk towards and away from the other
// point, the strict comparison at the level, and the end side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class WavePointMerge : public ProcessStateTest {
protected:
    // Lead 1 of 100 samples, 0 except the given ones.
    void Load(const std::vector<std::pair<int, int16_t>>& samples, int16_t noise = 0) {
        WorkArea& wa = WA();
        wa.time.SampleCount = 100;
        for (int s = 1; s <= 100; ++s) wa.sig.AnalysisSignal[1][s] = 0;
        for (const auto& [s, v] : samples) wa.sig.AnalysisSignal[1][s] = v;
        wa.noise.NoiseLevel[1] = noise;
    }
    CandidateTables& T() { return WA().lead_complexes; }
};

}  // namespace

TEST_F(WavePointMerge, OnsetJoinsTheLeftFootBelowTheNoiseThreshold) {
    // On = 40, LF = 41; the level walk goes right from LF, away from On: the
    // sample after LF (42) must not lie on LF's side of A[40].
    struct Case {
        const char* name;
        int16_t noise;
        int16_t level_at_foot;  // A[41]; A[40] = 0
        int16_t after_foot;     // A[42]
        bool merged;
    };
    const std::vector<Case> cases = {
        {"quiet lead, difference 3", 0, 3, -20, true},
        {"quiet lead, difference 4", 0, 4, -20, false},
        {"noise level 1, difference 3", 1, -3, 20, true},
        {"noise level 1, difference 4", 1, -4, 20, false},
        {"noise level 5, difference 14", 5, 14, -20, true},
        {"noise level 5, difference 15", 5, 15, -20, false},
        {"the sample after the foot stays on the foot's side", 0, 3, 5, false},
        {"the sample after the foot lies exactly at the level", 0, 3, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Load({{41, k.level_at_foot}, {42, k.after_foot}}, k.noise);
        T().LeadQrsOnset[1][1] = 40;
        T().LeadPeakLeftFoot[1][1] = 41;
        MergeCloseWavePoints(1, 1, 0);
        EXPECT_EQ(T().LeadQrsOnset[1][1], k.merged ? 41 : 40);
        EXPECT_EQ(T().LeadPeakLeftFoot[1][1], 41);
    }
    // A foot two samples after the onset is never close.
    ResetProcessState();
    Load({{42, 1}, {43, -20}});
    T().LeadQrsOnset[1][1] = 40;
    T().LeadPeakLeftFoot[1][1] = 42;
    MergeCloseWavePoints(1, 1, 0);
    EXPECT_EQ(T().LeadQrsOnset[1][1], 40);
}

TEST_F(WavePointMerge, WalkTowardsThePointMustStayOnOneSideOfItsLevel) {
    // The onset stands on the left foot (35), so the earlier onset 30 is
    // tried for the onset: the walk from 30 right towards 35 joins them only
    // when every sample from 30 up to 34 lies strictly below A[35] = 2.  The
    // earlier foot (25) is too far to join.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int16_t>> samples;
        bool merged;
    };
    const std::vector<Case> cases = {
        {"the stretch stays below the level", {{35, 2}}, true},
        {"the stretch touches the level", {{35, 2}, {33, 2}}, false},
        {"the stretch crosses the level", {{35, 2}, {32, 6}}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Load(k.samples);
        CandidateTables& t = T();
        t.LeadQrsOnset[1][1] = 35;
        t.LeadPeakLeftFoot[1][1] = 35;
        t.LeadEarlierQrsOnset[1][1] = 30;
        t.LeadEarlierLeftFoot[1][1] = 25;
        MergeCloseWavePoints(1, 1, 0);
        // close(On, EOn) moves the onset to the earlier onset; the left foot
        // always becomes the earlier foot, and the earlier pair is used up.
        EXPECT_EQ(t.LeadQrsOnset[1][1], k.merged ? 30 : 35);
        EXPECT_EQ(t.LeadEarlierQrsOnset[1][1], k.merged ? 0 : 30);
        EXPECT_EQ(t.LeadPeakLeftFoot[1][1], 25);
        EXPECT_EQ(t.LeadEarlierLeftFoot[1][1], 0);
    }
}

TEST_F(WavePointMerge, EndSide) {
    // No earlier end candidates: nothing changes.
    Load({{60, 3}, {61, 0}});
    CandidateTables& t = T();
    t.LeadMainPeak[1][1] = 50;
    t.LeadPeakRightFoot[1][1] = 55;
    t.LeadQrsEnd[1][1] = 61;
    MergeCloseWavePoints(1, 1, 1);
    EXPECT_EQ(t.LeadQrsEnd[1][1], 61);
    EXPECT_EQ(t.LeadPeakRightFoot[1][1], 55);

    // A second end candidate next to the end and level with it becomes the
    // end: the walk runs left from 60, away from 61, and stops at once
    // because 59 rises above the level A[61].
    ResetProcessState();
    Load({{60, -2}, {59, 10}});
    t.LeadMainPeak[1][1] = 50;
    t.LeadPeakRightFoot[1][1] = 55;
    t.LeadQrsEndSecond[1][1] = 60;
    t.LeadQrsEnd[1][1] = 61;
    MergeCloseWavePoints(1, 1, 1);
    EXPECT_EQ(t.LeadQrsEnd[1][1], 60);
    EXPECT_EQ(t.LeadQrsEndSecond[1][1], 0);

    // The same with 59 still below the level: not close.
    ResetProcessState();
    Load({{60, -2}, {59, -1}});
    t.LeadMainPeak[1][1] = 50;
    t.LeadPeakRightFoot[1][1] = 55;
    t.LeadQrsEndSecond[1][1] = 60;
    t.LeadQrsEnd[1][1] = 61;
    MergeCloseWavePoints(1, 1, 1);
    EXPECT_EQ(t.LeadQrsEnd[1][1], 61);
    EXPECT_EQ(t.LeadQrsEndSecond[1][1], 60);
}

TEST_F(WavePointMerge, AmplitudeDistanceWalk) {
    Load({{20, 10}, {21, 5}, {22, 6}, {23, 11}});
    // From 21 right, away from 20 (level 10): 22 below, 23 above: stops at 22.
    AmplitudeDistanceResult r = AmplitudeDistance(1, 20, 21, 1);
    EXPECT_EQ(r.amplitude, 5);
    EXPECT_EQ(r.distance, 2);
    // dir -1 swaps the roles: x = 23 (level 11), y = 20 walks left over the
    // samples below 11 (19, 18, ... all 0) down to sample 2.
    r = AmplitudeDistance(1, 20, 23, -1);
    EXPECT_EQ(r.amplitude, 1);
    EXPECT_EQ(r.distance, 21);
}

// An onset that stays before the left foot and an earlier onset level with
// the foot: the earlier pair is used up, and the foot moves to the earlier
// foot when that lies lower.  With the earlier onset 5 below the foot
// nothing merges.
TEST_F(WavePointMerge, EarlierOnsetLevelWithTheFootBeforeTheOnsetIsUsedUp) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int16_t>> samples;
        int32_t earlier_foot;
        int32_t foot, earlier_onset, earlier_foot_after;
    };
    const std::vector<Case> cases = {
        // A[25] = 8 against A[30] = 10; 26..29 stay below 10.
        {"earlier foot lower than the foot", {{30, 10}, {25, 8}}, 28, 28, 0, 0},
        {"earlier foot higher than the foot", {{30, 10}, {25, 8}, {22, 12}}, 22, 30, 0, 0},
        {"earlier onset 5 below the foot", {{30, 10}, {25, 5}}, 28, 30, 25, 28},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Load(k.samples);
        CandidateTables& t = T();
        t.LeadQrsOnset[1][1] = 20;  // 10 below the foot: not merged into it
        t.LeadPeakLeftFoot[1][1] = 30;
        t.LeadEarlierQrsOnset[1][1] = 25;
        t.LeadEarlierLeftFoot[1][1] = k.earlier_foot;
        MergeCloseWavePoints(1, 1, 0);
        EXPECT_EQ(t.LeadQrsOnset[1][1], 20);
        EXPECT_EQ(t.LeadPeakLeftFoot[1][1], k.foot);
        EXPECT_EQ(t.LeadEarlierQrsOnset[1][1], k.earlier_onset);
        EXPECT_EQ(t.LeadEarlierLeftFoot[1][1], k.earlier_foot_after);
    }
}

// The end side with a first end candidate (E1): alone it joins the end and
// the right foot may join in turn; with a second candidate (E2) beside it
// the two fold into the right foot; a first candidate level with the right
// foot makes the main peak (when higher) and hands the right foot on to E2
// or, with E2 before it, to the end.
TEST_F(WavePointMerge, EndSideFirstCandidate) {
    struct Points {
        int32_t mp, rf, e1, e2, end;
        bool operator==(const Points&) const = default;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, int16_t>> samples;
        Points before, after;
    };
    const std::vector<Case> cases = {
        // E1 (60, level 2) beside the end (61, 0), 59 back at 0; then the
        // right foot (59) beside the new end, 58 above A[60].
        {"first candidate and then the right foot join the end", {{58, 5}, {60, 2}},
         {50, 59, 60, 0, 61}, {50, 59, 0, 0, 59}},
        {"first candidate joins the end, the right foot is too far", {{59, -10}, {60, 2}},
         {50, 55, 60, 0, 61}, {50, 55, 0, 0, 60}},
        // E1 (60, 0) beside E2 (61, -3), 59 below -3: E2 lies lower than the
        // right foot (55, 0) and becomes it.
        {"both candidates fold into the right foot", {{59, -5}, {61, -3}},
         {50, 55, 60, 61, 70}, {50, 61, 0, 0, 70}},
        // E1 (60, 3) beside the right foot (59, 1), 58 above 3; E2 far off.
        {"first candidate level with the right foot, E2 after it", {{50, 1}, {58, 10}, {59, 1}, {60, 3}},
         {50, 59, 60, 65, 70}, {60, 65, 0, 0, 70}},
        {"first candidate level with the right foot, E2 before it", {{50, 1}, {58, 10}, {59, 1}, {60, 3}},
         {50, 59, 60, 40, 70}, {60, 70, 0, 40, 70}},
        {"first candidate level with a higher main peak", {{50, 5}, {58, 10}, {59, 1}, {60, 3}},
         {50, 59, 60, 65, 70}, {50, 65, 0, 0, 70}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Load(k.samples);
        CandidateTables& t = T();
        t.LeadMainPeak[1][1] = k.before.mp;
        t.LeadPeakRightFoot[1][1] = k.before.rf;
        t.LeadQrsEndFirst[1][1] = k.before.e1;
        t.LeadQrsEndSecond[1][1] = k.before.e2;
        t.LeadQrsEnd[1][1] = k.before.end;
        MergeCloseWavePoints(1, 1, 1);
        const Points got{t.LeadMainPeak[1][1], t.LeadPeakRightFoot[1][1], t.LeadQrsEndFirst[1][1],
                         t.LeadQrsEndSecond[1][1], t.LeadQrsEnd[1][1]};
        EXPECT_EQ(got, k.after) << got.mp << " " << got.rf << " " << got.e1 << " " << got.e2 << " " << got.end;
    }
}
