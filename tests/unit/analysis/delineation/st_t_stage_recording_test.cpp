// The ST-T stage on whole synthetic recordings: the beat pass and the T-wave
// stage run on the generated signal, then every lead of every cycle is
// delineated once, as the first round delineates it, and the ST-T points and
// measures are held against the generator's annotations.  Heights are in
// signal units (10 microvolts: 10 units are 1 mm), positions in samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "analysis/analysis_stages.h"
#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

struct LeadCycle {
    CheckedArray<int32_t, 1, kCyclePoints> points;
    CheckedArray<int32_t, 1, kCyclePoints> levels;
    CheckedArray<float, 1, kCycleMeasures> params;
    float steepness = 0;
    int16_t t_polarity = 0;
    int32_t hump = 0, hump_end = 0;
    int16_t hump_height = 0;
    uint8_t failed = 0;
};

class StTOnRecordings : public ProcessStateTest {
protected:
    void Run(const SyntheticEcgOptions& options) {
        ResetProcessState();
        LoadPhrases();
        ecg_ = GenerateSyntheticEcg(options);
        LoadAndRunBeatPassAndTWaveStage(ecg_);
        WorkArea& wa = WA();
        ASSERT_EQ(wa.run.AbortFlag, 0);
        ASSERT_EQ(wa.cycles.CycleCount[1], static_cast<int>(ecg_.beats.size()));

        results_.clear();
        DelineateEveryLeadOnce([&](int16_t lead, int16_t c) {
            LeadCycle r;
            // The lead delineation resets the working record after storing
            // it: read the stored copies.
            for (int k = 1; k <= kCyclePoints; ++k) r.points[k] = wa.points.LeadCyclePoints[lead][c][k];
            for (int k = 1; k <= kCycleMeasures; ++k) r.params[k] = wa.points.CycleMeasures[lead][c][k];
            r.levels = wa.stage_values.CyclePointAmplitudes;
            r.steepness = wa.points.TWaveHeight[lead][c];
            r.t_polarity = wa.points.TWavePolarity[lead][c];
            r.hump = wa.points.THumpPosition[lead][c];
            r.hump_end = wa.points.THumpEnd[lead][c];
            r.hump_height = wa.points.THumpHeight[lead][c];
            r.failed = wa.points.DelineationFailed[lead][c];
            results_[{lead, c}] = r;
        });
    }
    const LeadCycle& At(int lead, int cycle) const { return results_.at({lead, cycle}); }
    const BeatAnnotation& Beat(int cycle) const { return ecg_.beats[static_cast<std::size_t>(cycle - 1)]; }
    static const LeadAnnotation& Lead(const BeatAnnotation& b, int lead) {
        return b.leads[static_cast<std::size_t>(lead - 1)];
    }
    int Sample(int lead, int pos) const {
        return ecg_.leads[static_cast<std::size_t>(lead - 1)][static_cast<std::size_t>(pos - 1)];
    }

    SyntheticEcg ecg_;
    std::map<std::pair<int, int>, LeadCycle> results_;
};

constexpr int kDrawnLeads[] = {1, 2, 7, 8, 9, 10, 11, 12};

// Height of point 16 above the isoline line of the stage, which runs from
// the sample before the QRS onset to the T-region end (point 20), read from
// the delineation signal (the signal before the onset is at 0 here).
double HeightAboveLine(int lead, const LeadCycle& r) {
    const auto& d = WA().delin.DelineationSignal[lead];
    const int ref = r.points[6] - 1, end = r.points[20];
    const double line = static_cast<double>(d[end]) * (r.points[16] - ref) / (end - ref);
    return d[r.points[16]] - line;
}

std::string Describe(const LeadCycle& r) {
    std::string t = "points";
    for (int k = 6; k <= 20; ++k) t += " " + std::to_string(k) + ":" + std::to_string(r.points[k]);
    t += " | f4 " + std::to_string(r.params[4]) + " f5 " + std::to_string(r.params[5]) + " f10 " +
         std::to_string(r.params[10]) + " f12 " + std::to_string(r.params[12]) + " f13 " + std::to_string(r.params[13]) +
         " f14 " + std::to_string(r.params[14]) + " f28 " + std::to_string(r.params[28]) + " f29 " +
         std::to_string(r.params[29]) + " steep " + std::to_string(r.steepness) + " hump " + std::to_string(r.hump) +
         " failed " + std::to_string(r.failed);
    return t;
}

}  // namespace

// A clean recording at 50, 75 and 120 per minute: the T apex at the
// generator's, the T end where the tangent at the steepest fall of the
// Gaussian T wave (width 10 samples) meets the isoline, two widths after the
// apex, and the QT from the QRS onset to it.
TEST_F(StTOnRecordings, TApexTEndAndTHeightOfACleanRecording) {
    for (const double hr : {50.0, 75.0, 120.0}) {
        SCOPED_TRACE("heart rate " + std::to_string(hr));
        SyntheticEcgOptions o;
        o.heart_rate_bpm = hr;
        Run(o);
        for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c)
            for (const int lead : kDrawnLeads) {
                SCOPED_TRACE("lead " + std::to_string(lead) + ", cycle " + std::to_string(c));
                const LeadCycle& r = At(lead, c);
                ASSERT_EQ(r.failed, 0) << Describe(r);
                const LeadAnnotation& a = Lead(Beat(c), lead);
                if (std::fabs(a.t.mv) < 0.15) continue;
                const auto& p = r.points;
                EXPECT_LE(std::abs(p[16] - Beat(c).t_peak), 3) << Describe(r);
                EXPECT_GE(p[20], p[18]);
                EXPECT_GT(p[18], p[16]);
                // Field 29 is the QT in seconds: the tangent end less point 6.
                const int t_end = p[6] + static_cast<int>(std::lround(r.params[29] * 250));
                EXPECT_LE(std::abs(t_end - (Beat(c).t_peak + 20)), 4) << Describe(r);
                EXPECT_NEAR(r.params[13], HeightAboveLine(lead, r) / 10, 0.2) << Describe(r);
                EXPECT_EQ(r.params[14], 0.0f);
                EXPECT_GT(r.steepness, 0.0f);
                EXPECT_EQ(r.t_polarity, 0);
            }
    }
}

// A wide QRS (twice the normal widths): the R and S heights of 3 mm and
// more against the samples at the generator's apexes, no Q wave where the
// complex has none, and the QRS duration of the leads without small edge
// waves.  (Heights stand above the isoline line from the sample before point
// 6; the small r of V1, 1.9 mm, comes out 1.5 mm, its onset being placed on
// its upstroke.)
TEST_F(StTOnRecordings, QrsMeasuresOfAWideComplex) {
    SyntheticEcgOptions o;
    o.qrs_scale = 2;
    o.lead_i.q = o.lead_ii.q = 0;
    for (WaveAmplitudes& v : o.chest) v.q = 0;
    Run(o);
    for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c)
        for (const int lead : kDrawnLeads) {
            SCOPED_TRACE("lead " + std::to_string(lead) + ", cycle " + std::to_string(c));
            const LeadCycle& r = At(lead, c);
            ASSERT_EQ(r.failed, 0) << Describe(r);
            const LeadAnnotation& a = Lead(Beat(c), lead);
            EXPECT_EQ(r.params[4], 0.0f);
            for (const QrsWaveMark& m : a.qrs) {
                const double height = std::abs(Sample(lead, m.apex)) / 10.0;
                const double tolerance = std::max(0.3, 0.06 * height);
                if ((m.name[0] == 'R' || m.name[0] == 'r') && height >= 3) {
                    EXPECT_NEAR(r.params[5], height, tolerance) << Describe(r);
                }
                if ((m.name[0] == 'S' || m.name[0] == 's') && height >= 3) {
                    EXPECT_NEAR(r.params[10], height, tolerance) << Describe(r);
                }
            }
            if (lead >= 7 && lead <= 9) {
                EXPECT_LE(std::abs(std::lround(r.params[28] * 250) - (a.qrs_end - a.qrs_onset)), 5) << Describe(r);
            }
        }
}

// An ST plateau of +0.15 mV in V1 to V3 and V6 and -0.15 mV in V4 and V5.
TEST_F(StTOnRecordings, StLevelOfAPlateau) {
    SyntheticEcgOptions o;
    for (WaveAmplitudes& v : o.chest) v.st = 0.15;
    o.chest[3].st = o.chest[4].st = -0.15;
    Run(o);
    for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c)
        for (int lead = 7; lead <= 12; ++lead) {
            SCOPED_TRACE("lead " + std::to_string(lead) + ", cycle " + std::to_string(c));
            const LeadCycle& r = At(lead, c);
            ASSERT_EQ(r.failed, 0) << Describe(r);
            const double st = Lead(Beat(c), lead).st_mv * 10;
            EXPECT_NEAR(r.params[12], st, 0.5) << Describe(r);
        }
}

// Biphasic T waves in V1 to V4: the second half is point 17, and the T
// polarity code is the sign of the first half.
TEST_F(StTOnRecordings, BiphasicTWaves) {
    SyntheticEcgOptions o;
    for (WaveAmplitudes& v : o.chest) v.t_form = TForm::kBiphasic;
    Run(o);
    for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c)
        for (int lead = 7; lead <= 10; ++lead) {
            SCOPED_TRACE("lead " + std::to_string(lead) + ", cycle " + std::to_string(c));
            const LeadCycle& r = At(lead, c);
            ASSERT_EQ(r.failed, 0) << Describe(r);
            const double first = Lead(Beat(c), lead).t.mv;
            EXPECT_GT(r.points[17], r.points[16]) << Describe(r);
            EXPECT_EQ(r.t_polarity, first > 0 ? 1 : -1);
            EXPECT_LT(r.points[16], Beat(c).t_peak);
            EXPECT_GT(r.points[17], Beat(c).t_peak);
        }
}

// A T wave whose falling limb is broken by a notch and a small sharp wave
// (in V2 to V6).  Walked in steps of 5 samples from the apex, the limb stops
// falling at the notch: the hump is the apex of the wave after that break
// (the highest sample after it), and its left end the lowest sample before
// that apex.  The delineation signal holds a sample every 5 here, so the
// left end lies on the last of them at or before the drawn notch.
TEST_F(StTOnRecordings, ANotchOnTheFallingLimbIsTheTHump) {
    SyntheticEcgOptions o;
    for (WaveAmplitudes& v : o.chest) v.t_form = TForm::kLimbNotch;
    Run(o);
    for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c)
        for (int lead = 8; lead <= 12; ++lead) {
            SCOPED_TRACE("lead " + std::to_string(lead) + ", cycle " + std::to_string(c));
            const LeadCycle& r = At(lead, c);
            ASSERT_EQ(r.failed, 0) << Describe(r);
            ASSERT_GT(Lead(Beat(c), lead).t.mv, 0.15);
            // The small wave's apex and the notch before it on the drawn lead.
            const int t_peak = Beat(c).t_peak;
            int apex = t_peak + 10;
            for (int s = apex; s <= t_peak + 25; ++s)
                if (Sample(lead, s) > Sample(lead, apex)) apex = s;
            int notch = apex;
            for (int s = apex; s >= t_peak; --s)
                if (Sample(lead, s) < Sample(lead, notch)) notch = s;
            ASSERT_LT(notch, apex);
            EXPECT_LE(std::abs(r.hump - apex), 3) << Describe(r);
            EXPECT_LE(r.hump_end, notch) << Describe(r);
            EXPECT_GT(r.hump_end, notch - 5) << Describe(r);
            EXPECT_GT(r.hump_height, 0) << Describe(r);
            EXPECT_LE(std::abs(r.points[16] - t_peak), 3) << Describe(r);
        }
}
