// The width of the averaged cycle's P wave at a fifth of its height, on P
// waves drawn as broken lines into the analysis signal of lead II, and the
// choice it makes of the averaged cycle's P duration under broadband noise:
// a lead of noise level 3 or more whose averaged P is measured narrower than
// 0.1 s.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_limits.h"
#include "analysis/measurement/measurement_operations.h"
#include "analysis/work_area.h"
#include "support/polyline.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int16_t kLead = 2;
constexpr int kLength = 400;  // samples drawn

using AveragedPWidth = ProcessStateTest;

// The averaged P duration is chosen from noise level 3 on, over a width
// measured above 0 and below 0.1 s.
TEST_F(AveragedPWidth, ItsDurationIsChosenUnderNoiseOverANarrowP) {
    struct Case {
        int16_t noise;
        float width;
        bool chosen;
    };
    const float kJustUnder = std::nextafter(0.1f, 0.0f);
    const Case cases[] = {
        {3, 0.08f, true},        {2, 0.08f, false}, {4, 0.08f, true},     {3, 0.1f, false},
        {3, kJustUnder, true},   {3, 0.0f, false},  {3, 0.004f, true},    {0, 0.004f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("noise " + std::to_string(k.noise) + ", width " + std::to_string(k.width));
        ResetProcessState();
        WA().noise.NoiseLevel[kLead] = k.noise;
        WA().pwave.AveragedPWidth[kLead] = k.width;
        EXPECT_EQ(PDurationOfAveragedCycle(kLead), k.chosen);
        // Another lead's noise and width do not count.
        EXPECT_FALSE(PDurationOfAveragedCycle(kLead + 1));
    }
}

// The pasted cycle runs from `start` to the QRS onset at 200; the PR
// segment (samples 191 to 196) stands at 0.  A triangle of 24 units rising
// and falling 2 a sample from 160 to 184 is within a fifth of its height
// (4.8) up to 162 and from 182: its width runs from 163 to 181.  A plateau
// of 2 units from 170 to 180 is the lowest P measured.  The pasted cycle
// must reach more than 40 samples before the QRS onset and be valued
// throughout, and the P must end before it begins.
TEST_F(AveragedPWidth, WidthAtAFifthOfTheApexHeight) {
    struct Case {
        const char* name;
        int start;
        std::vector<std::pair<int, int>> corners;
        int missing;  // a sample left without value (0 = none)
        int samples;  // width in samples, 0 = unmeasured
    };
    const std::vector<std::pair<int, int>> triangle{{160, 0}, {172, 24}, {184, 0}};
    const Case cases[] = {
        {"a triangular P", 100, triangle, 0, 18},
        {"an inverted triangular P", 100, {{160, 0}, {172, -24}, {184, 0}}, 0, 18},
        {"a plateau of 2 units", 100, {{169, 0}, {170, 2}, {180, 2}, {181, 0}}, 0, 10},
        {"a plateau of 1 unit", 100, {{169, 0}, {170, 1}, {180, 1}, {181, 0}}, 0, 0},
        {"41 samples from the cycle's start to the QRS onset", 159, triangle, 0, 18},
        {"40 samples from the cycle's start to the QRS onset", 160, triangle, 0, 0},
        {"a sample without value before the P wave", 100, triangle, 120, 0},
        {"a P running out of the cycle's start", 159, {{155, 0}, {167, 24}, {179, 0}}, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        WorkArea& wa = WA();
        wa.time.AveragedCycleStart = k.start;
        wa.lead_complexes.LeadQrsOnset[kLead][0] = 200;
        for (int x = 1; x <= kLength; ++x) wa.sig.AnalysisSignal[kLead][x] = PolylineValue(k.corners, x);
        if (k.missing != 0) wa.sig.AnalysisSignal[kLead][k.missing] = kNoSample;
        wa.pwave.AveragedPWidth[kLead] = 1.0f;  // overwritten, 0 when unmeasured
        MeasureAveragedPWidth(kLead);
        EXPECT_FLOAT_EQ(wa.pwave.AveragedPWidth[kLead], static_cast<float>(k.samples / 250.0));
    }
}

}  // namespace
