// Baseline drift between consecutive complexes: drawn estimates and a
// synthetic recording with baseline wander.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/detection/r_peak_detection.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int16_t kRr = 100;
constexpr int kNoPair = -9999;  // a pair whose interval is 0

// Rises of the signal from each cycle to the next (signal units over the
// interval of 100 samples) at the three points.
struct PairRises {
    int peak, foot, onset;
};

float Slope(int rise) { return static_cast<float>(static_cast<double>(rise) / kRr); }

// Lead 1 of a one-lead group with a cycle more than there are pairs:
// onset at 100 c, main peak at 100 c + 20, right foot at 100 c + 30.  The
// signal at each point climbs by the pair's rise; a pair marked kNoPair gets
// an interval of 0.
void Draw(const std::vector<PairRises>& pairs) {
    ResetBeatTables(1);
    const auto cycles = static_cast<int16_t>(pairs.size() + 1);
    SetRegularRhythm(1, cycles, kRr);
    WorkArea& wa = WA();
    int peak = 0, foot = 0, onset = 0;
    for (int16_t c = 1; c <= cycles; ++c) {
        wa.lead_complexes.LeadQrsOnset[1][c] = 100 * c;
        wa.lead_complexes.LeadMainPeak[1][c] = 100 * c + 20;
        wa.lead_complexes.LeadPeakRightFoot[1][c] = 100 * c + 30;
        OneLeadSignal& x = wa.sig.AnalysisSignal[1];
        x[100 * c] = ToInt16(onset);
        x[100 * c + 20] = ToInt16(peak);
        x[100 * c + 30] = ToInt16(foot);
        if (c == cycles) break;
        const PairRises& r = pairs[static_cast<std::size_t>(c - 1)];
        if (r.peak == kNoPair) {
            wa.beatpass.CycleRrIntervals[1][c] = 0;
            continue;
        }
        peak += r.peak;
        foot += r.foot;
        onset += r.onset;
    }
}

float Chosen(int c) { return WA().beatpass.LeadIsolineSlope[1][c]; }

}  // namespace

TEST(CompareBeatSlopes, FewerThanTwoCyclesWriteNothing) {
    for (int16_t cycles : {0, 1}) {
        ResetBeatTables(3);
        SetRegularRhythm(1, cycles, kRr);
        CompareBeatSlopes();
        for (int lead = 1; lead <= 12; ++lead)
            for (int c = 0; c <= kMaxCycles; ++c) ASSERT_EQ(WA().beatpass.LeadIsolineSlope[lead][c], kNoSlope);
    }
}

struct ChoiceCase {
    std::string name;
    std::vector<PairRises> pairs;
    std::vector<float> chosen;  // per pair
};

class SlopeChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SlopeChoice, BestAgreeingEstimateElseTheFlattest) {
    const ChoiceCase& cc = GetParam();
    Draw(cc.pairs);
    CompareBeatSlopes();
    for (std::size_t i = 0; i < cc.chosen.size(); ++i)
        EXPECT_EQ(Chosen(static_cast<int>(i + 1)), cc.chosen[i]) << "pair " << i + 1;
    // Element 0 and the element of the last cycle keep "no slope".
    EXPECT_EQ(Chosen(0), kNoSlope);
    EXPECT_EQ(Chosen(static_cast<int>(cc.pairs.size() + 1)), kNoSlope);
}

INSTANTIATE_TEST_SUITE_P(
    CompareBeatSlopes, SlopeChoice,
    ::testing::Values(
        // Pair 2: peak and foot agree with their neighbours and with each
        // other (scores 2 and 2), the onset with its neighbour (1): the tie
        // falls to the flattest of all three, the onset.  Pair 3: no
        // agreement at all, the flattest is the foot.
        ChoiceCase{"tieToTheFlattest", {{50, 55, 5}, {52, 56, 10}, {80, 20, 40}},
                   {Slope(5), Slope(10), Slope(20)}},
        // The onsets agree along the record: they win against flatter
        // peaks.
        ChoiceCase{"onsetWins", {{5, 90, 30}, {60, -90, 35}, {-50, 70, 31}}, {Slope(30), Slope(35), Slope(31)}},
        ChoiceCase{"footWins", {{90, 30, 5}, {-60, 35, 60}, {50, 31, -50}}, {Slope(30), Slope(35), Slope(31)}},
        // One pair missing between two agreeing peaks: still neighbours.
        ChoiceCase{"neighboursAcrossOneGap",
                   {{50, 80, 30}, {kNoPair, 0, 0}, {50, 10, -40}, {90, 60, 20}, {-30, -10, -60}},
                   {Slope(50), kNoSlope, Slope(50), Slope(20), Slope(-10)}},
        // Two pairs missing: no longer neighbours, each pair takes its flattest.
        ChoiceCase{"noNeighboursAcrossTwoGaps",
                   {{50, 80, 30}, {kNoPair, 0, 0}, {kNoPair, 0, 0}, {50, 10, -40}, {90, 60, 20}, {-30, -10, -60}},
                   {Slope(30), kNoSlope, kNoSlope, Slope(10), Slope(20), Slope(-10)}},
        // Equal magnitudes without agreement: the onset before the peak,
        // the peak before the foot.
        ChoiceCase{"equalMagnitudes", {{30, 90, -30}, {-80, -20, 70}, {-50, 50, 90}},
                   {Slope(-30), Slope(-20), Slope(-50)}},
        // Agreement is strict: peaks 0.50 and 0.60 apart by 0.1 do not agree,
        // 0.50 and 0.59 do.
        ChoiceCase{"tenthApart", {{50, -90, 20}, {60, 95, -70}}, {Slope(20), Slope(60)}},
        ChoiceCase{"closerThanATenth", {{50, -90, 20}, {59, 95, -70}}, {Slope(50), Slope(59)}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST(CompareBeatSlopes, NonNormalComplexLeavesOnlyTheOnsetEstimate) {
    // Peaks and feet agree everywhere and are flatter; the complex of cycle
    // 3 is not normal, so pairs 2 and 3 have only their onset estimate,
    // which is written whatever its score.
    Draw({{10, 12, 40}, {10, 12, 90}, {10, 12, -75}, {10, 12, 40}});
    WA().cycles.CycleStatus[1][3] = kStatusVentricular;
    CompareBeatSlopes();
    EXPECT_EQ(Chosen(1), Slope(10));
    EXPECT_EQ(Chosen(2), Slope(90));
    EXPECT_EQ(Chosen(3), Slope(-75));
    EXPECT_EQ(Chosen(4), Slope(10));
}

TEST(CompareBeatSlopes, MissingPointsGiveNoEstimate) {
    Draw({{10, 12, 40}, {10, 12, 40}, {10, 12, 40}});
    WorkArea& wa = WA();
    wa.lead_complexes.LeadQrsOnset[1][2] = 0;       // pairs 1 and 2 lose their onset estimate
    wa.lead_complexes.LeadMainPeak[1][2] = 0;       // and their peak estimate
    wa.lead_complexes.LeadPeakRightFoot[1][2] = 0;  // and their foot estimate
    CompareBeatSlopes();
    EXPECT_EQ(Chosen(1), kNoSlope);
    EXPECT_EQ(Chosen(2), kNoSlope);
    EXPECT_EQ(Chosen(3), Slope(10));
}

TEST(CompareBeatSlopes, EveryLeadOfEveryGroup) {
    ResetBeatTablesThreeGroups();
    WorkArea& wa = WA();
    // Lead V6 (group 3): onset rising 20 over each interval of 100.
    SetRegularRhythm(3, 4, kRr);
    for (int16_t c = 1; c <= 4; ++c) {
        wa.lead_complexes.LeadQrsOnset[12][c] = 100 * c;
        wa.sig.AnalysisSignal[12][100 * c] = ToInt16(20 * c);
    }
    CompareBeatSlopes();
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(wa.beatpass.LeadIsolineSlope[12][c], Slope(20));
    EXPECT_EQ(wa.beatpass.LeadIsolineSlope[12][4], kNoSlope);
}

TEST(CompareBeatSlopes, FollowsTheBaselineWanderOfASyntheticRecording) {
    SyntheticEcgOptions o;
    o.duration_s = 20;
    o.wander_uv = 200;
    o.wander_hz = 0.25;
    const SyntheticEcg wandering = GenerateSyntheticEcg(o);
    o.wander_uv = 0;
    const SyntheticEcg steady = GenerateSyntheticEcg(o);

    ResetBeatTables(12);
    LoadIntoWorkArea(wandering);
    DetectRPeaks(kBeatPass, 1);
    ASSERT_EQ(WA().run.AbortFlag, 0);
    WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[1];
    ASSERT_GE(n, 20);
    for (int c = 1; c < n; ++c)
        wa.beatpass.CycleRrIntervals[1][c] = ToInt16(wa.cycles.CyclePosition[c + 1] - wa.cycles.CyclePosition[c]);
    CompareBeatSlopes();

    // The wander of each lead is the difference of the two recordings; its
    // drift between the main peaks of consecutive complexes is the truth.
    float largest = 0;
    for (int lead = 1; lead <= 12; ++lead) {
        auto wander = [&](int32_t pos) {
            const auto i = static_cast<std::size_t>(pos - 1);
            return wandering.leads[static_cast<std::size_t>(lead - 1)][i] - steady.leads[static_cast<std::size_t>(lead - 1)][i];
        };
        for (int c = 1; c < n; ++c) {
            const int32_t p = wa.lead_complexes.LeadMainPeak[lead][c], q = wa.lead_complexes.LeadMainPeak[lead][c + 1];
            if (p <= 0 || q <= 0) continue;
            const double truth = static_cast<double>(wander(q) - wander(p)) / wa.beatpass.CycleRrIntervals[1][c];
            const float slope = wa.beatpass.LeadIsolineSlope[lead][c];
            EXPECT_NEAR(slope, truth, 0.03) << "lead " << lead << " cycle " << c;
            largest = std::max(largest, std::fabs(slope));
        }
        EXPECT_EQ(wa.beatpass.LeadIsolineSlope[lead][n], kNoSlope);
    }
    EXPECT_GT(largest, 0.08f);  // the wander is well above the tolerance
}
