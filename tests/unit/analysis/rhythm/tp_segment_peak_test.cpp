// The T-P segment peak: a narrow extra wave between the previous T end and
// the P wave, on a slow synthetic rhythm and on drawn samples near the start
// of the record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/analysis_stages.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/work_area.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class TpSegmentPeak : public ProcessStateTest {
protected:
    // A 40-per-minute recording through the beat pass, the T-wave stage and
    // the delineation.
    static void LoadSlowRhythm() {
        SyntheticEcgOptions o;
        o.heart_rate_bpm = 40;
        o.duration_s = 12;
        LoadAndRunBeatPassAndTWaveStage(GenerateSyntheticEcg(o));
        ASSERT_EQ(WA().run.AbortFlag, 0);
        DelineateCycles();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        ASSERT_GE(WA().cycles.CycleCount[1], 3);
    }

    // Adds a pulse of Gaussian flanks (3 samples) with its apex at `apex`.
    static void AddPulse(int lead, int apex, double units) {
        auto& x = WA().sig.AnalysisSignal[lead];
        for (int i = apex - 20; i <= apex + 20; ++i) {
            const double d = i - apex;
            x[i] = static_cast<int16_t>(x[i] + std::lround(units * std::exp(-d * d / 18.0)));
        }
    }

    // The middle of the search window of cycle c of group 1: from 5 after the
    // previous T end to 140 before the P onset (the anchor without one).
    static int WindowMiddle(int c) {
        const WorkArea& wa = WA();
        const int start = wa.twave.TEnd[1][c - 1] + 5;
        int p = wa.points.GroupPoint1[1][c];
        if (p <= 0) p = wa.points.CycleReference[1][c];
        const int stop = p - 140;
        EXPECT_GT(stop - start, 40) << "window of cycle " << c;
        return (start + stop) / 2;
    }
};

TEST_F(TpSegmentPeak, NarrowWaveBetweenTEndAndPWaveOfASlowRhythm) {
    // A 0.15 mV wave, upward and downward; the height is the wave above the
    // mean of its feet less the lead's noise level, for both directions.
    for (double units : {15.0, -15.0}) {
        SCOPED_TRACE("wave of " + std::to_string(units) + " units");
        ResetProcessState();
        LoadSlowRhythm();
        const int c = 2;
        const int apex = WindowMiddle(c);
        AddPulse(2, apex, units);
        const int noise = WA().noise.NoiseLevel[2];
        FindTpPeak(1, c, 2);
        EXPECT_NEAR(WA().points.ExtraWavePosition[2][c], apex, 2);
        EXPECT_NEAR(WA().points.ExtraWaveHeight[2][c], 15 - noise, 1);
        // Lead I has no such wave.
        FindTpPeak(1, c, 1);
        EXPECT_EQ(WA().points.ExtraWavePosition[1][c], 0);
    }
}

TEST_F(TpSegmentPeak, NoSearchWithoutThePreviousTEnd) {
    LoadSlowRhythm();
    const int c = 2;
    AddPulse(2, WindowMiddle(c), 15);
    WA().twave.TEnd[1][c - 1] = 0;
    FindTpPeak(1, c, 2);
    EXPECT_EQ(WA().points.ExtraWavePosition[2][c], 0);
    EXPECT_EQ(WA().points.ExtraWaveHeight[2][c], 0);
}

TEST_F(TpSegmentPeak, WaveWithinTheNoiseIsRejectedAndAWaveBelowItIsNegative) {
    struct Case {
        int noise;
        int32_t height;  // 0 = rejected
    };
    // A 15-unit wave: noise 7 leaves 8 (not beyond 8), noise 30 leaves -15.
    for (const Case& k : {Case{0, 15}, Case{6, 9}, Case{7, 0}, Case{23, 0}, Case{24, -9}, Case{30, -15}}) {
        SCOPED_TRACE("noise level " + std::to_string(k.noise));
        ResetProcessState();
        WorkArea& wa = WA();
        wa.time.SampleCount = 1000;
        wa.twave.TEnd[1][1] = 100;
        wa.points.CycleReference[1][2] = 600;
        wa.noise.NoiseLevel[2] = static_cast<int16_t>(k.noise);
        AddPulse(2, 300, 15);
        FindTpPeak(1, 2, 2);
        EXPECT_EQ(wa.points.ExtraWavePosition[2][2], k.height == 0 ? 0 : 300);
        EXPECT_EQ(wa.points.ExtraWaveHeight[2][2], k.height);
    }
}

TEST_F(TpSegmentPeak, WindowEndsWellBeforeThePOnset) {
    // The window ends 140 samples before the group P onset, or before the
    // anchor when the group has no P onset; with neither, nothing is
    // searched.
    struct Case {
        int32_t p_onset, anchor;
        bool found;
    };
    for (const Case& k : {Case{0, 600, true}, Case{0, 420, false}, Case{600, 900, true}, Case{420, 900, false},
                          Case{-5, 600, true}, Case{0, 0, false}}) {
        SCOPED_TRACE("P onset " + std::to_string(k.p_onset) + ", anchor " + std::to_string(k.anchor));
        ResetProcessState();
        WorkArea& wa = WA();
        wa.time.SampleCount = 1000;
        wa.twave.TEnd[1][1] = 100;
        wa.points.GroupPoint1[1][2] = k.p_onset;
        wa.points.CycleReference[1][2] = k.anchor;
        AddPulse(2, 300, 20);
        FindTpPeak(1, 2, 2);
        EXPECT_EQ(wa.points.ExtraWavePosition[2][2] != 0, k.found);
    }
}

TEST_F(TpSegmentPeak, FootWalkStopsAtTheStartOfTheRecord) {
    // A wave rising from sample 1: its left foot would lie before the record,
    // so the wave is rejected (no read before sample 1); the same wave 20
    // samples further in has both feet.
    for (int shift : {0, 20}) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        ResetProcessState();
        WorkArea& wa = WA();
        wa.time.SampleCount = 1000;
        wa.twave.TEnd[1][1] = 1;
        wa.points.CycleReference[1][2] = 800;
        auto& x = wa.sig.AnalysisSignal[2];
        for (int i = 1; i <= 13; ++i) x[i + shift] = static_cast<int16_t>(i <= 7 ? 3 * (i - 1) : 3 * (13 - i));
        EXPECT_NO_THROW(FindTpPeak(1, 2, 2));
        EXPECT_EQ(wa.points.ExtraWavePosition[2][2], shift == 0 ? 0 : 7 + shift);
    }
}

}  // namespace
