// The beat pass over whole recordings with the real R-peak detection: the
// beat list of a clean recording, and the refusals with their exact lines in
// conclusion channel 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/beatpass/beat_pass.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;
using Lines = std::vector<std::string>;

namespace {

const std::string kTooFewComplexes = " Мало нормальных комплексов, ЭКГ не подлежит анализу ";

class BeatPass : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
};

// Every wave of every lead scaled by the factor.
SyntheticEcgOptions Scaled(double factor) {
    SyntheticEcgOptions o;
    o.lead_in_noise_uv = 0;
    auto scale = [factor](WaveAmplitudes& w) {
        for (double* a : {&w.p, &w.q, &w.r, &w.s, &w.t}) *a *= factor;
    };
    scale(o.lead_i);
    scale(o.lead_ii);
    for (auto& chest : o.chest) scale(chest);
    return o;
}

}  // namespace

TEST_F(BeatPass, CleanRecordingAt75PerMinuteGivesOneNormalBeatPerComplex) {
    const SyntheticEcg ecg = GenerateSyntheticEcg({});  // 10 s at 250 per second, RR 200 samples
    LoadIntoWorkArea(ecg);
    PrepareGroupBeats();
    const WorkArea& wa = WA();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    const int n = static_cast<int>(ecg.beats.size());
    ASSERT_EQ(wa.cycles.CycleCount[1], n);
    for (int c = 1; c < n; ++c)
        EXPECT_EQ(wa.beatpass.CycleRrIntervals[1][c], ecg.beats[c].r_peak - ecg.beats[c - 1].r_peak) << c;
    // Both edge stretches (about 95 and 165 samples) are shorter than 0.93 x
    // the mean: no interval.
    EXPECT_EQ(wa.beatpass.CycleRrIntervals[1][0], 0);
    EXPECT_EQ(wa.beatpass.CycleRrIntervals[1][n], 0);
    EXPECT_EQ(wa.beatpass.GroupMeanRrInterval[1], 200);
    EXPECT_EQ(wa.beatpass.FirstGroupMeanRrInterval[1], 200);
    EXPECT_EQ(wa.cycles.MeanRrInterval, 200);
    for (int c = 1; c <= n; ++c) EXPECT_EQ(wa.cycles.CycleStatus[1][c], 0) << c;
    EXPECT_EQ(ConclusionChannel0(), Lines{});
}

TEST_F(BeatPass, EdgeStretchesLongEnoughSpanTheRecordBetweenTheMargins) {
    SyntheticEcgOptions o;
    o.first_r_s = 1.0;
    o.end_margin_s = 0.9;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    LoadIntoWorkArea(ecg);
    PrepareGroupBeats();
    const WorkArea& wa = WA();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    const int n = wa.cycles.CycleCount[1];
    ASSERT_EQ(n, static_cast<int>(ecg.beats.size()));
    // Start margin to the first position, the beats, the last position to
    // the end margin: together the record less both 20-sample margins.
    int total = 0;
    for (int c = 0; c <= n; ++c) total += wa.beatpass.CycleRrIntervals[1][c];
    EXPECT_GT(wa.beatpass.CycleRrIntervals[1][0], 186);
    EXPECT_GT(wa.beatpass.CycleRrIntervals[1][n], 186);
    EXPECT_EQ(total, wa.time.SampleCount - 40);
}

TEST_F(BeatPass, GroupWithTwoBeatsIsRefusedWithOneLineAndNoLaterGroupIsDetected) {
    SyntheticEcgOptions o;
    o.rr_s = {0.1, 3.0};  // the first two complexes fall into one cycle
    o.max_beats = 3;
    WorkAreaLoadOptions lo;
    lo.layout_mode = 2;  // three groups of four leads
    LoadIntoWorkArea(GenerateSyntheticEcg(o), lo);
    PrepareGroupBeats();
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.run.AbortFlag, 1);
    EXPECT_EQ(wa.cycles.CycleCount[1], 2);
    EXPECT_EQ(ConclusionChannel0(), (Lines{kTooFewComplexes, ""}));
    for (int g = 2; g <= 3; ++g) EXPECT_EQ(wa.ranking.LeadOrderByHS0[g][1], 0) << "group " << g << " was detected";
}

TEST_F(BeatPass, LeadingLeadWithTooSmallAReferenceBeatRefusesTheEcg) {
    struct Case {
        double scale;
        bool refused;
    };
    for (const Case& k : {Case{0.10, true}, Case{0.12, false}}) {
        ResetProcessState();
        LoadPhrases();
        LoadIntoWorkArea(GenerateSyntheticEcg(Scaled(k.scale)));
        PrepareGroupBeats();
        const WorkArea& wa = WA();
        const int leading = wa.ranking.LeadOrderByHS0[1][1];
        EXPECT_EQ(wa.run.AbortFlag, k.refused ? 1 : 0) << k.scale;
        EXPECT_EQ(wa.refs.RefBeatAmplitude[leading] < 18, k.refused) << wa.refs.RefBeatAmplitude[leading];
        EXPECT_EQ(ConclusionChannel0(), (k.refused ? Lines{kTooFewComplexes, ""} : Lines{})) << k.scale;
        EXPECT_EQ(wa.cycles.CycleCount[1], 12);  // the detection itself found every complex
    }
}

TEST_F(BeatPass, TooFewNormalBeatsForTheRecordLengthRefuseWithoutALine) {
    // 60 s: RecordLengthFactor 6, so at least 12 normal beats are needed.
    for (const auto& [beats, refused] : {std::pair{11, true}, std::pair{12, false}}) {
        ResetProcessState();
        SyntheticEcgOptions o;
        o.duration_s = 60;
        o.max_beats = beats;
        LoadIntoWorkArea(GenerateSyntheticEcg(o));
        PrepareGroupBeats();
        EXPECT_EQ(WA().cycles.CycleCount[1], beats);
        EXPECT_EQ(WA().run.AbortFlag, refused ? 1 : 0) << beats;
        EXPECT_EQ(ConclusionChannel0(), Lines{}) << beats;
    }
}

TEST_F(BeatPass, EveryGroupOfAGroupedLayoutGetsItsBeatsAndTheMeanOfTheGroupMeans) {
    WorkAreaLoadOptions lo;
    lo.layout_mode = 2;
    SyntheticEcgOptions o;
    o.heart_rate_bpm = 120;  // RR 125 samples
    LoadIntoWorkArea(GenerateSyntheticEcg(o), lo);
    PrepareGroupBeats();
    const WorkArea& wa = WA();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    for (int g = 1; g <= 3; ++g) {
        EXPECT_EQ(wa.cycles.CycleCount[g], 19) << g;
        EXPECT_EQ(wa.beatpass.GroupMeanRrInterval[g], 125) << g;
    }
    EXPECT_EQ(wa.cycles.MeanRrInterval, 125);
}

// A beat the first fusion left without an onset is fused again after the
// shape test, and gets the isoline references of its new onset: cleared
// after the pass, beat 5 of a clean recording gets back the onset and the
// references it had.  A beat with an onset is left as it stands.
TEST_F(BeatPass, ABeatLeftWithoutAFusedOnsetIsFusedAgainWithItsIsolineReferences) {
    LoadIntoWorkArea(GenerateSyntheticEcg({}));
    PrepareGroupBeats();
    WorkArea& wa = WA();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    constexpr int16_t kBeat = 5;
    const int32_t onset = wa.beatpass.FusedQrsOnset[1][kBeat];
    ASSERT_GT(onset, 0);
    std::vector<int32_t> references;
    for (int lead = 1; lead <= 12; ++lead) references.push_back(wa.beatpass.LeadIsolineReference[lead][kBeat]);
    ASSERT_GT(*std::max_element(references.begin(), references.end()), 0);

    wa.beatpass.FusedQrsOnset[1][kBeat] = 0;
    for (int lead = 1; lead <= 12; ++lead) wa.beatpass.LeadIsolineReference[lead][kBeat] = 0;
    FuseAgainAfterShapeTest(1, kBeat);
    EXPECT_EQ(wa.beatpass.FusedQrsOnset[1][kBeat], onset);
    for (int lead = 1; lead <= 12; ++lead)
        EXPECT_EQ(wa.beatpass.LeadIsolineReference[lead][kBeat], references[static_cast<std::size_t>(lead - 1)])
            << lead;

    // An onset in place: nothing is fused or chosen again.
    wa.beatpass.FusedQrsOnset[1][kBeat] = onset + 3;
    wa.beatpass.LeadIsolineReference[1][kBeat] = 0;
    FuseAgainAfterShapeTest(1, kBeat);
    EXPECT_EQ(wa.beatpass.FusedQrsOnset[1][kBeat], onset + 3);
    EXPECT_EQ(wa.beatpass.LeadIsolineReference[1][kBeat], 0);
}

