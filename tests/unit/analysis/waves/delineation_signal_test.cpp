// The delineation signal on small hand-drawn leads: the grid of 5-sample
// means and its leftover rule, the QRS span copied back from the analysis
// signal (plain or filtered by noise level), the blanking of slope pauses
// and of the edges, the bridge before the onset, and the noise level of a
// lead with too few long stretches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/rounding.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class DelineationSignalOfOneLead : public ProcessStateTest {
protected:
    // One group of one channel (lead 1) holding `samples` from sample 1.
    void Load(const std::vector<int16_t>& samples) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = 1;
        wa.layout.LeadCount = 1;
        wa.layout.LeadOrder[1] = 1;
        wa.time.SampleCount = static_cast<int32_t>(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            wa.sig.AnalysisSignal[1][static_cast<long long>(i) + 1] = samples[i];
    }
    // A complex of cycle c on lead 1: onset, main peak and end, fused onset
    // and end the same.
    void SetComplex(int c, int32_t on, int32_t peak, int32_t end) {
        WorkArea& wa = WA();
        wa.cycles.CycleCount[1] = static_cast<int16_t>(std::max<int>(wa.cycles.CycleCount[1], c));
        wa.lead_complexes.LeadQrsOnset[1][c] = on;
        wa.lead_complexes.LeadMainPeak[1][c] = peak;
        wa.lead_complexes.LeadQrsEnd[1][c] = end;
        wa.beatpass.FusedQrsOnset[1][c] = on;
        wa.beatpass.FusedQrsEnd[1][c] = end;
    }
    const OneLeadSignal& D() const { return WA().delin.DelineationSignal[1]; }
};

std::vector<int16_t> Ramp(int n) {
    std::vector<int16_t> v;
    for (int i = 1; i <= n; ++i) v.push_back(static_cast<int16_t>(i * 2));
    return v;
}

}  // namespace

TEST_F(DelineationSignalOfOneLead, GridMeansAndLeftoverSamples) {
    // Samples 2, 4, 6, ...: the mean of samples 1..5 is 6, of 6..10 is 16.
    struct Case {
        int count;
        std::vector<int> valued;  // positions that hold a value
    };
    const std::vector<Case> cases = {
        {20, {3, 8, 13, 18}},       // a multiple of 5: last mean at SampleCount - 2
        {21, {3, 8, 13, 18}},       // 1 left over: dropped
        {22, {3, 8, 13, 18}},       // 2 left over: dropped
        {23, {3, 8, 13, 18, 23}},   // 3 left over: the last mean repeated 5 later
        {24, {3, 8, 13, 18, 23}},   // 4 left over: the same
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("samples " + std::to_string(k.count));
        ResetProcessState();
        Load(Ramp(k.count));
        WA().delin.DelineationSignal[1][k.count + 200] = 77;  // cleared as far as SampleCount + 200
        BuildDelineationSignal(1);
        for (int s = 1; s <= k.count + 200; ++s) {
            bool grid = false;
            for (int v : k.valued) grid = grid || v == s;
            if (!grid) {
                EXPECT_EQ(D()[s], kNoSample) << "sample " << s;
            }
        }
        EXPECT_EQ(D()[3], 6);
        EXPECT_EQ(D()[8], 16);
        EXPECT_EQ(D()[18], 36);
        if (k.valued.size() == 5) {
            EXPECT_EQ(D()[23], 36);
        }
        EXPECT_EQ(WA().delin.DelineationHasValue[1], 1);
    }
}

TEST_F(DelineationSignalOfOneLead, MeansRoundHalfToEvenAndCountMissingSamples) {
    // 1+1+1+1+0 = 4 / 5 = 0.8 -> 1; a NoSample enters the mean as a value.
    Load({1, 1, 1, 1, 0, kNoSample, kNoSample, kNoSample, kNoSample, kNoSample, 0, 0, 0, 0, 0});
    BuildDelineationSignal(1);
    EXPECT_EQ(D()[3], 1);
    EXPECT_EQ(D()[8], kNoSample);
    EXPECT_EQ(D()[13], 0);
    EXPECT_EQ(WA().delin.DelineationHasValue[1], 1);

    std::vector<int16_t> missing(30, kNoSample);
    Load(missing);
    BuildDelineationSignal(1);
    EXPECT_EQ(WA().delin.DelineationHasValue[1], 0);
    EXPECT_EQ(NearestDelineationSample(1, 12), 12);  // nothing to find: the position itself
}

TEST_F(DelineationSignalOfOneLead, QrsSpanCopiedBackAndEdgesBlanked) {
    // Flat 0 with a complex from 40 to 60: a steady rise to the peak at 50
    // and a steady fall; no slope pause.
    std::vector<int16_t> x(100, 0);
    for (int k = 40; k <= 50; ++k) x[static_cast<std::size_t>(k - 1)] = static_cast<int16_t>((k - 40) * 10);
    for (int k = 51; k <= 60; ++k) x[static_cast<std::size_t>(k - 1)] = static_cast<int16_t>((60 - k) * 10);
    Load(x);
    SetComplex(1, 40, 50, 60);
    BuildDelineationSignal(1);
    RefineInsideQrs(1, 1);
    for (int k = 40; k <= 60; ++k) EXPECT_EQ(D()[k], x[static_cast<std::size_t>(k - 1)]) << "sample " << k;
    EXPECT_EQ(D()[38], 0);          // grid value before the onset stays
    EXPECT_EQ(D()[39], kNoSample);
    EXPECT_EQ(D()[61], kNoSample);  // end edge of the last cycle
    EXPECT_EQ(D()[63], 0);
}

TEST_F(DelineationSignalOfOneLead, NoisyLeadFillsTheSpanThroughTheFilter) {
    std::vector<int16_t> x(100, 0);
    for (int k = 40; k <= 60; ++k) x[static_cast<std::size_t>(k - 1)] = static_cast<int16_t>((k % 3) * 10);
    struct Case {
        int16_t noise;
        float t;
    };
    for (const Case& k : std::vector<Case>{{3, 4.0f}, {4, 3.0f}, {5, 2.0f}, {6, 1.8f}, {11, 1.8f}, {12, 1.6f}}) {
        SCOPED_TRACE("noise " + std::to_string(k.noise));
        ResetProcessState();
        Load(x);
        SetComplex(1, 40, 50, 60);
        BuildDelineationSignal(1);
        WA().noise.NoiseLevel[1] = k.noise;
        RefineInsideQrs(1, 1);
        const auto& a = WA().sig.AnalysisSignal[1];
        for (int s = 40; s <= 60; ++s) {
            if (D()[s] == kNoSample) continue;
            const float v = (static_cast<float>(a[s + 1]) + static_cast<float>(a[s]) * k.t + static_cast<float>(a[s - 1])) /
                            (2.0f + k.t);
            EXPECT_EQ(D()[s], RoundHalfEven(v)) << "sample " << s;
        }
        EXPECT_NE(D()[40], kNoSample);
        EXPECT_NE(D()[60], kNoSample);
    }
}

TEST_F(DelineationSignalOfOneLead, SlopePauseBlanksOneSampleButNeverTheMarkedPoints) {
    // Rise 0, 10, 20 (45, 46), a pause of 1 (47), then 31 (48): the pause
    // lies between samples 46 and 47.
    std::vector<int16_t> x(100, 0);
    const int16_t rise[] = {0, 10, 20, 21, 31, 41, 51, 61};
    for (int i = 0; i < 8; ++i) x[static_cast<std::size_t>(43 + i)] = rise[i];  // samples 44..51
    for (int k = 52; k <= 60; ++k) x[static_cast<std::size_t>(k - 1)] = static_cast<int16_t>((60 - k) * 6);
    struct Case {
        const char* name;
        int32_t peak;
        int blanked, kept;
    };
    const std::vector<Case> cases = {
        {"equal steps around the pause: the earlier sample goes", 51, 46, 47},
        {"the pause sample is the peak: its neighbour goes", 46, 47, 46},
        {"the next sample is the peak: the pause sample goes", 47, 46, 47},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Load(x);
        SetComplex(1, 40, k.peak, 60);
        BuildDelineationSignal(1);
        RefineInsideQrs(1, 1);
        EXPECT_EQ(D()[k.blanked], kNoSample);
        EXPECT_EQ(D()[k.kept], x[static_cast<std::size_t>(k.kept - 1)]);
    }
}

TEST_F(DelineationSignalOfOneLead, EndEdgeStaysWhenTheNextComplexStartsRightThere) {
    // The first complex ends at 47; the grid value at 48 stays when the next
    // complex starts there (its main peak unknown, so it is not refilled).
    std::vector<int16_t> x(120, 0);
    for (int k = 30; k <= 70; ++k) x[static_cast<std::size_t>(k - 1)] = static_cast<int16_t>(k % 2 ? 20 : 60);
    for (const int32_t next_onset : {48, 49}) {
        SCOPED_TRACE("next onset " + std::to_string(next_onset));
        ResetProcessState();
        Load(x);
        SetComplex(1, 30, 40, 47);
        SetComplex(2, next_onset, 0, 70);
        BuildDelineationSignal(1);
        const int16_t grid = D()[48];
        RefineInsideQrs(1, 1);
        EXPECT_EQ(D()[48], next_onset == 48 ? grid : kNoSample);
    }
}

TEST_F(DelineationSignalOfOneLead, BridgeBeforeTheOnset) {
    // Onset at 44: 43 is a grid position, blanked as the onset edge; the walk
    // passes 43..39 (5 samples, 38 holds a value) and sets D[41] to their mean.
    // Onset at 42: 41..39 pass, 38 holds a value: 3 samples, no bridge.
    // Onset at 43: 42..39 pass: 4 samples, D[41] := their mean.
    std::vector<int16_t> x(100, 0);
    for (int k = 36; k <= 43; ++k) x[static_cast<std::size_t>(k - 1)] = static_cast<int16_t>(k);
    struct Case {
        int32_t on;
        int position;  // where the bridge value stands, 0 = none
        int value;
    };
    const std::vector<Case> cases = {{44, 41, 41}, {42, 0, 0}, {43, 41, 40}};
    for (const Case& k : cases) {
        SCOPED_TRACE("onset " + std::to_string(k.on));
        ResetProcessState();
        Load(x);
        SetComplex(1, k.on, 50, 60);
        BuildDelineationSignal(1);
        RefineInsideQrs(1, 1);
        int values = 0;
        for (int s = 39; s < k.on; ++s)
            if (D()[s] != kNoSample) ++values;
        if (k.position == 0) {
            EXPECT_EQ(values, 0);
        } else {
            EXPECT_EQ(values, 1);
            EXPECT_EQ(D()[k.position], k.value);
        }
    }
}

TEST_F(DelineationSignalOfOneLead, TooFewLongStretchesGiveNoNoiseLevelAndNoSmoothing) {
    // A noisy recording whose noise level is above 2 with the record length
    // factor of 10 s, and 0 once the factor asks for more stretches than it has.
    SyntheticEcgOptions options;
    options.noise_uv = 20;
    const SyntheticEcg ecg = GenerateSyntheticEcg(options);
    for (const float factor : {1.0f, 6.0f}) {
        SCOPED_TRACE("record length factor " + std::to_string(factor));
        ResetProcessState();
        LoadIntoWorkArea(ecg);
        WorkArea& wa = WA();
        wa.time.RecordLengthFactor = factor;
        wa.layout.GroupCount = 1;
        wa.beatpass.GroupMeanRrInterval[1] = 200;
        const int lead = 2;
        int c = 0;
        for (const BeatAnnotation& b : ecg.beats) {
            ++c;
            wa.lead_complexes.LeadQrsOnset[lead][c] = b.qrs_onset;
            wa.lead_complexes.LeadMainPeak[lead][c] = b.r_peak;
            wa.lead_complexes.LeadQrsEnd[lead][c] = b.qrs_end;
            wa.twave.TEnd[1][c] = b.t_end;
        }
        wa.cycles.CycleCount[1] = static_cast<int16_t>(c);
        BuildDelineationSignal(lead);
        auto copy = [&] {
            std::vector<int16_t> v;
            for (int s = 1; s <= wa.time.SampleCount; ++s) v.push_back(wa.delin.DelineationSignal[lead][s]);
            return v;
        };
        const std::vector<int16_t> before = copy();
        MeasureNoiseLevel(1, lead);
        ResmoothOutsideQrs(1, lead);
        const std::vector<int16_t> after = copy();
        if (factor == 1.0f) {
            EXPECT_GT(wa.noise.NoiseLevel[lead], 2);
            EXPECT_NE(before, after);
        } else {
            EXPECT_EQ(wa.noise.NoiseLevel[lead], 0);
            EXPECT_EQ(before, after);
        }
    }
}
