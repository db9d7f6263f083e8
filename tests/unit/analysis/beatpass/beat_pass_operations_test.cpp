// The reference-beat selection, the classification and the group mean RR
// together on synthetic 12-lead recordings, as the beat pass runs them after
// the R-peak detection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/detection/r_peak_detection.h"
#include "analysis/work_area.h"
#include "base/rounding.h"
#include "support/beat_tables.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Rhythm with one premature beat (index 5) and its compensatory pause.
const std::vector<double> kPrematureRhythm = {0.8, 0.8, 0.8, 0.8, 0.5, 1.1, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8};

// Detects the R peaks of the single group and fills what the beat pass sets
// before its first reference selection: the intervals between the cycles,
// the group mean and MeanRrInterval, and status 3 for the edge cycles.
void DetectAndPrepare(const SyntheticEcg& ecg) {
    ResetBeatTables(12);
    LoadIntoWorkArea(ecg);
    DetectRPeaks(kBeatPass, 1);
    ASSERT_EQ(WA().run.AbortFlag, 0);
    WorkArea& wa = WA();
    const int n = wa.cycles.CycleCount[1];
    ASSERT_EQ(n, static_cast<int>(ecg.beats.size()));
    int32_t sum = 0;
    for (int c = 1; c < n; ++c) {
        wa.beatpass.CycleRrIntervals[1][c] = ToInt16(wa.cycles.CyclePosition[c + 1] - wa.cycles.CyclePosition[c]);
        sum += wa.beatpass.CycleRrIntervals[1][c];
    }
    wa.beatpass.GroupMeanRrInterval[1] = ToInt16(RoundHalfEven(static_cast<double>(sum) / (n - 1)));
    wa.cycles.MeanRrInterval = wa.beatpass.GroupMeanRrInterval[1];
    wa.cycles.CycleStatus[1][1] = kStatusExcluded;
    wa.cycles.CycleStatus[1][n] = kStatusExcluded;
    wa.beatpass.BeatPassStage = 1;
}

void ClassifyAll() {
    for (int16_t c = 1; c <= WA().cycles.CycleCount[1]; ++c)
        if (WA().cycles.CycleStatus[1][c] == kStatusNormal) ClassifyBeatMorphology(1, c);
}

// Replaces the samples of beat `index` in every lead by those of `other`,
// from 15 samples before its QRS onset to 10 after its T end.
void SpliceBeat(SyntheticEcg& into, const SyntheticEcg& other, std::size_t index) {
    const BeatAnnotation& b = other.beats[index];
    for (std::size_t lead = 0; lead < 12; ++lead)
        for (int s = b.qrs_onset - 15; s <= b.t_end + 10; ++s)
            into.leads[lead][static_cast<std::size_t>(s - 1)] = other.leads[lead][static_cast<std::size_t>(s - 1)];
}

}  // namespace

TEST(BeatPassOperations, RegularRecordingKeepsEveryComplexNormal) {
    SyntheticEcgOptions o;
    o.noise_uv = 5;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    DetectAndPrepare(ecg);
    OrderLeadBeats(1);
    const WorkArea& wa = WA();
    // aVL (I - II / 2) has almost no complex here: no eligible beats, no
    // reference.  Every other lead lists all its normal complexes.
    bool group_width_of_a_lead = false;
    for (int lead = 1; lead <= 12; ++lead) {
        if (lead == 5) {
            EXPECT_EQ(wa.refs.HR0[lead], kNoReference);
            EXPECT_EQ(wa.lead_complexes.LeadCandidateCount[lead], 0);
            continue;
        }
        EXPECT_NE(wa.refs.HR0[lead], kNoReference) << lead;
        EXPECT_GT(wa.refs.RefBeatScore[lead], 0) << lead;
        EXPECT_EQ(wa.lead_complexes.LeadCandidateCount[lead], wa.cycles.CycleCount[1] - 2) << lead;
        group_width_of_a_lead = group_width_of_a_lead || wa.refs.RefBeatScore[lead] == wa.refs.RefGroupWidth;
    }
    // The generated QRS lasts about 95 ms (24 samples) from Q onset to S end;
    // the detected complexes a little less.
    EXPECT_TRUE(group_width_of_a_lead);
    EXPECT_GE(wa.refs.RefGroupWidth, 14);
    EXPECT_LE(wa.refs.RefGroupWidth, 26);
    EXPECT_FLOAT_EQ(wa.refs.RefScoreThreshold, static_cast<float>(wa.refs.RefGroupWidth / 250.0L));

    ClassifyAll();
    ComputeGroupMeanRr(1);
    for (int c = 2; c < wa.cycles.CycleCount[1]; ++c) EXPECT_EQ(wa.cycles.CycleStatus[1][c], kStatusNormal) << c;
    EXPECT_EQ(wa.beatpass.VentricularEctopyCode, 0);
    EXPECT_EQ(wa.beatpass.GroupMeanRrInterval[1], 200);  // 75 per minute
}

TEST(BeatPassOperations, WidePrematureComplexIsOfVentricularKind) {
    SyntheticEcgOptions o;
    o.rr_s = kPrematureRhythm;
    SyntheticEcg ecg = GenerateSyntheticEcg(o);
    // The same recording with broad complexes of another axis.
    SyntheticEcgOptions v = o;
    v.qrs_scale = 1.7;
    v.lead_i = {0.08, 0.0, 1.2, -0.3, -0.4};
    v.lead_ii = {0.15, 0.0, -0.5, -1.2, 0.5};
    v.chest = {{{0.06, 0.0, 1.2, -0.2, -0.4},
                {0.06, 0.0, 1.4, -0.3, -0.5},
                {0.06, 0.0, 0.3, -1.5, 0.5},
                {0.06, 0.0, 0.3, -1.8, 0.6},
                {0.06, 0.0, 0.2, -1.5, 0.5},
                {0.05, 0.0, 0.2, -1.2, 0.4}}};
    constexpr std::size_t kEctopic = 5;  // the beat after the interval of 0.5 s
    SpliceBeat(ecg, GenerateSyntheticEcg(v), kEctopic);

    DetectAndPrepare(ecg);
    const int ectopic_cycle = static_cast<int>(kEctopic) + 1;
    ASSERT_LE(std::abs(WA().cycles.CyclePosition[ectopic_cycle] - ecg.beats[kEctopic].r_peak), 25);
    OrderLeadBeats(1);
    ClassifyAll();
    const WorkArea& wa = WA();
    for (int c = 2; c < wa.cycles.CycleCount[1]; ++c)
        EXPECT_EQ(wa.cycles.CycleStatus[1][c], c == ectopic_cycle ? kStatusVentricular : kStatusNormal) << c;
    EXPECT_EQ(wa.beatpass.VentricularEctopyCode, 1);

    // The premature interval and the compensatory pause leave the mean.
    ComputeGroupMeanRr(1);
    EXPECT_EQ(wa.beatpass.GroupMeanRrInterval[1], 200);
}
