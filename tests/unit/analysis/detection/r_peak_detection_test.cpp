// R-peak detection and cycle lists on synthetic 12-lead recordings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/detection/r_peak_detection.h"
#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Scales each generated R apex from the recording's own rate to the 250 Hz samples in which the
// cycle list counts, so that the cases at 500 and 1000 Hz compare with the same positions as those
// at 250 Hz.
std::vector<int> RApexesAt250(const SyntheticEcg& ecg) {
    std::vector<int> r;
    for (const BeatAnnotation& b : ecg.beats) r.push_back(At250(b.r_peak, ecg.sample_rate));
    return r;
}

// The ranking as it follows from the leads' references: by the larger of
// HR0 and HS0, strongest first; on equal values the later slot first.
std::vector<int> ExpectedRanking(int group) {
    // Slots are sorted rather than leads, because a tie is decided by the place in the group; the
    // slot is turned into its lead number only after the sort.
    const int channels = WA().layout.ChannelsPerGroup;
    std::vector<int> slots;
    for (int k = 1; k <= channels; ++k) slots.push_back(k);
    auto strength = [&](int slot) {
        const int lead = LeadOfSlot(group, slot);
        return std::max(WA().refs.HR0[lead], WA().refs.HS0[lead]);
    };
    // Falling back to a > b makes the order total, as no two slots are equal: with equal strength,
    // slot 5 comes before slot 2. The stability of the sort therefore decides nothing.
    std::stable_sort(slots.begin(), slots.end(), [&](int a, int b) {
        return strength(a) != strength(b) ? strength(a) > strength(b) : a > b;
    });
    std::vector<int> leads;
    for (int slot : slots) leads.push_back(LeadOfSlot(group, slot));
    return leads;
}

// The ranking as the detection left it in the work area. Entry 0 is unused, and the entries hold
// lead numbers, so the result compares directly with ExpectedRanking.
std::vector<int> Ranking(int group) {
    std::vector<int> leads;
    for (int s = 1; s <= WA().layout.ChannelsPerGroup; ++s) leads.push_back(WA().ranking.LeadOrderByHS0[group][s]);
    return leads;
}

// Needs at least two apexes, since the sum is divided by their count less one. Under the default
// rounding mode nearbyint takes a half to the even neighbour: apexes 100, 300, 501 give 401 / 2 =
// 200.5 and so 200.
int RoundedMeanInterval(const std::vector<int>& r) {
    long sum = 0;
    for (std::size_t i = 1; i < r.size(); ++i) sum += r[i] - r[i - 1];
    const double mean = static_cast<double>(sum) / static_cast<double>(r.size() - 1);
    return static_cast<int>(std::nearbyint(mean));
}

// The cycle list of the group just detected against the generated beats:
// one cycle per beat at its R apex (within a sample), and every lead with
// exactly one entry per cycle, entry k for cycle k.
void ExpectCycleListMatchesBeats(int group, const std::vector<int>& r_apexes) {
    // Call this right after the group's detection: CyclePosition has no group index, whereas
    // CycleCount has one.
    const WorkArea& wa = WA();
    // A failed ASSERT leaves only this helper, and the calling test runs on. It has to come first,
    // because the loops below take the two counts as equal.
    ASSERT_EQ(wa.cycles.CycleCount[group], static_cast<int>(r_apexes.size())) << "group " << group;
    for (std::size_t c = 1; c <= r_apexes.size(); ++c)
        EXPECT_LE(std::abs(wa.cycles.CyclePosition[c] - r_apexes[c - 1]), 1) << "group " << group << " cycle " << c;
    for (int k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
        const int lead = LeadOfSlot(group, k);
        EXPECT_EQ(wa.lead_complexes.LeadCandidateCount[lead], wa.cycles.CycleCount[group]) << "lead " << lead;
        // The channel test in the loop condition skips the entries of a one-lead group altogether;
        // there only the count, the positions and the ranking are compared.
        for (int c = 1; c <= wa.cycles.CycleCount[group] && wa.layout.ChannelsPerGroup > 1; ++c) {
            EXPECT_EQ(wa.lead_complexes.CandidateCycle[lead][c], c) << "lead " << lead << " entry " << c;
            // A zero peak marks a cycle in which this lead has no complex. It still occupies entry
            // c, so it is passed over here instead of being measured as a distance from the cycle.
            const int32_t peak = wa.lead_complexes.LeadMainPeak[lead][c];
            if (peak != 0) {
                EXPECT_LT(std::abs(peak - wa.cycles.CyclePosition[c]), kMatchTolerance) << "lead " << lead;
            }
        }
    }
    EXPECT_EQ(Ranking(group), ExpectedRanking(group)) << "group " << group;
}

}  // namespace

// A case sets either a heart rate with an empty rr list or a list of intervals in seconds with the
// rate at 0. The initializers below are positional, so the order of the fields matters.
struct RhythmCase {
    std::string name;
    double heart_rate;
    std::vector<double> rr;
    int sample_rate = 250;
    double noise_uv = 0, wander_uv = 0, mains_uv = 0;
};

class SyntheticRhythms : public ::testing::TestWithParam<RhythmCase> {};

TEST_P(SyntheticRhythms, OneCyclePerBeatAtTheRApex) {
    const RhythmCase& rc = GetParam();
    SyntheticEcgOptions o;
    o.heart_rate_bpm = rc.heart_rate;
    o.rr_s = rc.rr;
    o.sample_rate = rc.sample_rate;
    o.noise_uv = rc.noise_uv;
    o.wander_uv = rc.wander_uv;
    o.mains_uv = rc.mains_uv;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    LoadIntoWorkArea(ecg);
    DetectRPeaks(kBeatPass, 1);

    // Stops at a refused recording, so that a refusal is not reported as a series of wrong cycles.
    ASSERT_EQ(WA().run.AbortFlag, 0);
    const std::vector<int> r = RApexesAt250(ecg);
    ExpectCycleListMatchesBeats(1, r);
    EXPECT_NEAR(WA().cycles.MeanRrInterval, RoundedMeanInterval(r), 1);
    // V4 has the tallest R wave of the generated leads.
    EXPECT_EQ(WA().ranking.LeadOrderByHS0[1][1], kLeadV4 + 1);
}

// The premature case shortens one interval to 0.5 s and lengthens the next to 1.1 s; together they
// last 1.6 s, as two regular ones do, so the beats after the pair are back in step. The name of a
// case becomes part of the test name, so it must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Rates, SyntheticRhythms,
    ::testing::Values(RhythmCase{"rate50", 50, {}}, RhythmCase{"rate75", 75, {}}, RhythmCase{"rate120", 120, {}},
                      RhythmCase{"premature", 0, {0.8, 0.8, 0.8, 0.5, 1.1, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8}},
                      RhythmCase{"at500", 75, {}, 500}, RhythmCase{"at1000", 75, {}, 1000},
                      RhythmCase{"disturbed", 75, {}, 250, 20, 150, 30}),
    [](const ::testing::TestParamInfo<RhythmCase>& info) { return info.param.name; });

TEST(RPeakDetection, ReferencesFollowTheGeneratedWaves) {
    SyntheticEcgOptions o;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    LoadIntoWorkArea(ecg);
    DetectRPeaks(kBeatPass, 1);
    const WorkArea& wa = WA();
    // R height over the Q trough; S depth below the onset (10-microvolt units).
    EXPECT_NEAR(wa.refs.HR0[kLeadII + 1], 100 * (o.lead_ii.r - o.lead_ii.q), 5);
    // Two index bases meet here: chest[3] is V4 counted from zero, while the work area counts
    // leads from one, hence kLeadV4 + 1.
    EXPECT_NEAR(wa.refs.HR0[kLeadV4 + 1], 100 * (o.chest[3].r - o.chest[3].q), 5);
    // The generated S wave is negative and HS0 holds a depth, so the sign is turned.
    EXPECT_NEAR(wa.refs.HS0[kLeadV2 + 1], -100 * o.chest[1].s, 5);
    EXPECT_EQ(wa.refs.HR0[kLeadAVR + 1], 0);  // aVR is a negative complex
    EXPECT_GT(wa.refs.HS0[kLeadAVR + 1], 80);
    // The references of every lead with a complex come from the same beats.
    EXPECT_EQ(wa.refs.RefBeatAmplitude[kLeadV2 + 1], wa.lead_complexes.BeatAmplitude[kLeadV2 + 1][1]);
}

TEST(RPeakDetection, TwoAndThreeLeadGroupsGetTheirOwnCycleLists) {
    // Each tuple holds the layout mode, the channel number handed to the loader and the group
    // count expected from the two.
    for (const auto& [mode, channels, groups] : {std::tuple<uint8_t, int16_t, int>{0, 6, 2}, {2, 12, 3}}) {
        SyntheticEcgOptions o;
        o.heart_rate_bpm = 90;
        const SyntheticEcg ecg = GenerateSyntheticEcg(o);
        WorkAreaLoadOptions lo;
        lo.layout_mode = mode;
        lo.channels_per_group = channels;
        LoadIntoWorkArea(ecg, lo);
        ASSERT_EQ(WA().layout.GroupCount, groups);
        const std::vector<int> r = RApexesAt250(ecg);
        for (int g = 1; g <= groups; ++g) {
            // The groups are detected one after another in the same work area, without loading
            // again.
            DetectRPeaks(kBeatPass, static_cast<int16_t>(g));
            ASSERT_EQ(WA().run.AbortFlag, 0);
            ExpectCycleListMatchesBeats(g, r);
            // The ranking holds the group's own leads only.
            std::vector<int> own;
            // Both lists are sorted because the order has been checked already; what counts here
            // is that no lead of another group appears and none is missing or doubled.
            for (int k = 1; k <= WA().layout.ChannelsPerGroup; ++k) own.push_back(LeadOfSlot(g, k));
            std::vector<int> ranked = Ranking(g);
            std::sort(own.begin(), own.end());
            std::sort(ranked.begin(), ranked.end());
            EXPECT_EQ(ranked, own);
        }
        // Checked again once all groups are done: detecting a later group must leave the cycle
        // counts of the earlier ones as they were.
        for (int g = 1; g <= groups; ++g) EXPECT_EQ(WA().cycles.CycleCount[g], static_cast<int>(r.size()));
    }
}

TEST(RPeakDetection, SingleChannelGroupWithARegularSurvey) {
    SyntheticEcgOptions o;
    o.rr_s = {0.8, 0.8, 0.8, 0.5, 1.1, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8};
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    WorkAreaLoadOptions lo;
    lo.layout_mode = 5;  // one group in the order as loaded: lead II alone
    lo.channels_per_group = 1;
    lo.lead_order[0] = 2;
    LoadIntoWorkArea(ecg, lo);
    DetectRPeaks(kBeatPass, 1);
    ASSERT_EQ(WA().run.AbortFlag, 0);
    ExpectCycleListMatchesBeats(1, RApexesAt250(ecg));
    const WorkArea& wa = WA();
    // 0.8 s is 200 samples. The premature pair, 125 and 275 samples, also averages 200, so it does
    // not shift the mean.
    EXPECT_EQ(wa.detect.SurveyRrMean, 200);
    EXPECT_EQ(wa.detect.RegularRrLimit, 90);
    EXPECT_EQ(wa.detect.MeanRegularRr, 200);  // the premature pair is not regular
    // The first entry of the list is the position of the first beat, not an interval between two
    // beats.
    EXPECT_EQ(wa.detect.RrList[1], At250(ecg.beats[0].r_peak, 250));
    EXPECT_EQ(wa.cycles.CycleOnsetAnchor[1], 0);  // no anchors with one lead
    EXPECT_EQ(wa.cycles.CycleEndAnchor[1], 0);
}

TEST(RPeakDetection, AnalysisStopsAtSixtySeconds) {
    SyntheticEcgOptions o;
    o.duration_s = 70;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    LoadIntoWorkArea(ecg);
    ASSERT_EQ(WA().time.SampleCount, 15000);
    DetectRPeaks(kBeatPass, 1);
    std::vector<int> r = RApexesAt250(ecg);
    // Beats too near the end of the analysed stretch are not expected as cycles: the bound is
    // 15000 - 34 = 14966, so an apex at 14966 stays and one at 14967 is dropped, as are those of
    // the last ten seconds.
    r.erase(std::remove_if(r.begin(), r.end(), [](int pos) { return pos > 15000 - 4 - 20 - 10; }), r.end());
    ExpectCycleListMatchesBeats(1, r);
}

// Refusal: none of the leading leads has three complexes in the first 10 s.
struct RefusalCase {
    std::string name;
    double first_r_s, duration_s;
    int max_beats;
    bool refused;
};

// Takes WithParamInterface instead of TestWithParam, because ProcessStateTest already brings the
// gtest base class and a second one would make it ambiguous.
class RPeakRefusal : public ProcessStateTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RPeakRefusal, NeedsThreeComplexesInTheFirstTenSeconds) {
    const RefusalCase& rc = GetParam();
    SyntheticEcgOptions o;
    o.first_r_s = rc.first_r_s;
    o.duration_s = rc.duration_s;
    o.max_beats = rc.max_beats;
    LoadIntoWorkArea(GenerateSyntheticEcg(o));
    DetectRPeaks(kBeatPass, 1);
    EXPECT_EQ(WA().run.AbortFlag, rc.refused ? 1 : 0);
    EXPECT_TRUE(ConclusionChannel0().empty());  // no message from the detection
}

// The two third_beat cases lie on either side of the limit and differ only in a start 0.2 s apart.
// In the last case the first R, at 30 s, falls after the end of the 20 s recording, so it holds no
// beat at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, RPeakRefusal,
    ::testing::Values(RefusalCase{"flat_first_10s", 10.3, 20, -1, true},   // beats only after 10 s
                      RefusalCase{"two_beats", 0.5, 10, 2, true},
                      RefusalCase{"three_beats", 0.5, 10, 3, false},
                      RefusalCase{"third_beat_after_10s", 8.5, 20, -1, true},  // 8.5, 9.3, 10.1 s
                      RefusalCase{"third_beat_before_10s", 8.3, 20, -1, false},  // 9.9 s
                      RefusalCase{"flat", 30, 20, -1, true}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });
