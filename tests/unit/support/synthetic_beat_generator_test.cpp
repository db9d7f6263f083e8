// The tests' synthetic ECG generator: lead relations, beat positions,
// rhythms, rates and disturbances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg::test;

namespace {

int16_t At(const SyntheticEcg& e, int lead, int sample) {
    return e.leads[static_cast<std::size_t>(lead)][static_cast<std::size_t>(sample - 1)];
}

}  // namespace

TEST(SyntheticEcgGenerator, LimbLeadsFollowFromIAndII) {
    SyntheticEcgOptions o;
    o.noise_uv = 30;
    o.wander_uv = 100;
    o.mains_uv = 20;
    const SyntheticEcg e = GenerateSyntheticEcg(o);
    for (int n = 1; n <= e.sample_count(); ++n) {
        const int i = At(e, kLeadI, n), ii = At(e, kLeadII, n);
        // Each lead is rounded from the exact value, so the relations hold
        // within a unit or two.
        ASSERT_LE(std::abs(At(e, kLeadIII, n) - (ii - i)), 1) << n;
        ASSERT_LE(std::abs(2 * At(e, kLeadAVR, n) + (i + ii)), 2) << n;
        ASSERT_LE(std::abs(2 * At(e, kLeadAVL, n) - (2 * i - ii)), 2) << n;
        ASSERT_LE(std::abs(2 * At(e, kLeadAVF, n) - (2 * ii - i)), 2) << n;
    }
}

TEST(SyntheticEcgGenerator, BeatsAtTheRequestedRhythm) {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = 75;  // 200 samples
    SyntheticEcg e = GenerateSyntheticEcg(o);
    ASSERT_EQ(e.beats.size(), 12u);  // R apexes from 0.5 s to at most 9.6 s
    for (std::size_t k = 1; k < e.beats.size(); ++k) EXPECT_EQ(e.beats[k].r_peak - e.beats[k - 1].r_peak, 200);
    EXPECT_EQ(e.beats[0].r_peak, 126);

    o.rr_s = {0.8, 0.5, 1.1};
    o.max_beats = 4;
    e = GenerateSyntheticEcg(o);
    ASSERT_EQ(e.beats.size(), 4u);
    EXPECT_EQ(e.beats[1].r_peak - e.beats[0].r_peak, 200);
    EXPECT_EQ(e.beats[2].r_peak - e.beats[1].r_peak, 125);
    EXPECT_EQ(e.beats[3].r_peak - e.beats[2].r_peak, 275);
}

TEST(SyntheticEcgGenerator, WavesLieWhereTheAnnotationsSay) {
    SyntheticEcgOptions o;
    o.lead_in_noise_uv = 0;
    const SyntheticEcg e = GenerateSyntheticEcg(o);
    for (const BeatAnnotation& b : e.beats) {
        // R apex of lead II: the highest sample of its QRS.
        int apex = b.qrs_onset;
        for (int n = b.qrs_onset; n <= b.qrs_end; ++n)
            if (At(e, kLeadII, n) > At(e, kLeadII, apex)) apex = n;
        EXPECT_EQ(apex, b.r_peak);
        EXPECT_NEAR(At(e, kLeadII, b.r_peak), 100 * o.lead_ii.r, 2);
        EXPECT_NEAR(At(e, kLeadII, b.p_peak), 100 * o.lead_ii.p, 2);
        EXPECT_NEAR(At(e, kLeadII, b.t_peak), 100 * o.lead_ii.t, 2);
        // Orders: P before QRS before T, QRS about 95 ms.
        EXPECT_LT(b.p_end, b.qrs_onset);
        EXPECT_LT(b.qrs_end, b.t_peak);
        EXPECT_NEAR((b.qrs_end - b.qrs_onset) * 4, 95, 8);
        // The baseline between the waves is flat.
        EXPECT_EQ(At(e, kLeadII, b.p_onset - 5), 0);
    }
}

TEST(SyntheticEcgGenerator, RatesAndSeeds) {
    SyntheticEcgOptions o;
    o.noise_uv = 10;
    for (int rate : {250, 500, 1000}) {
        o.sample_rate = rate;
        const SyntheticEcg e = GenerateSyntheticEcg(o);
        EXPECT_EQ(e.sample_count(), 10 * rate);
        EXPECT_EQ(At250(e.beats[0].r_peak, rate), 126);
        EXPECT_EQ(static_cast<int>(ReduceTo250(e.leads[0], rate).size()), 2500);
    }
    o.sample_rate = 250;
    const SyntheticEcg a = GenerateSyntheticEcg(o), b = GenerateSyntheticEcg(o);
    EXPECT_EQ(a.leads, b.leads);
    o.seed = 2;
    EXPECT_NE(GenerateSyntheticEcg(o).leads, a.leads);
}

TEST(SyntheticEcgGenerator, LeadIStartsNeitherFlatNorLinear) {
    // At 500 per second no stretch of lead I's first 61 samples may look
    // interpolated: some even sample differs from the mean of its neighbours.
    SyntheticEcgOptions o;
    o.sample_rate = 500;
    const SyntheticEcg e = GenerateSyntheticEcg(o);
    bool differs = false;
    for (int m = 1; m <= 30; ++m) {
        const double mean = (At(e, kLeadI, 2 * m - 1) + At(e, kLeadI, 2 * m + 1)) / 2.0;
        differs = differs || At(e, kLeadI, 2 * m) != static_cast<int>(std::nearbyint(mean));
    }
    EXPECT_TRUE(differs);
}

TEST(SyntheticEcgGenerator, PacingSpikesBeforeEveryQrs) {
    SyntheticEcgOptions o;
    o.pacing = true;
    o.sample_rate = 1000;
    o.lead_in_noise_uv = 0;
    const SyntheticEcg e = GenerateSyntheticEcg(o);
    for (const BeatAnnotation& b : e.beats) {
        EXPECT_EQ(b.spike, b.qrs_onset - 10);
        EXPECT_GE(At(e, kLeadV1, b.spike), 195);  // 2 mV on a near-flat baseline
        EXPECT_GE(At(e, kLeadV1, b.spike + 1), 195);
        EXPECT_LE(std::abs(At(e, kLeadV1, b.spike + 2)), 5);
    }
}

TEST(SyntheticEcgGenerator, MainsInterferenceHasAFiveSamplePeriodAt250) {
    SyntheticEcgOptions o;
    o.mains_uv = 100;
    o.max_beats = 0;
    o.lead_in_noise_uv = 0;
    const SyntheticEcg e = GenerateSyntheticEcg(o);
    int peak = 0;
    for (int n = 1; n + 5 <= e.sample_count(); ++n) {
        EXPECT_LE(std::abs(At(e, kLeadV1, n + 5) - At(e, kLeadV1, n)), 1);
        peak = std::max(peak, std::abs(static_cast<int>(At(e, kLeadV1, n))));
    }
    EXPECT_GE(peak, 9);
}
