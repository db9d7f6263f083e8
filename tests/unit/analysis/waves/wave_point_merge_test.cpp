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
