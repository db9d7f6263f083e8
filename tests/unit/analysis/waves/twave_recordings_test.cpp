// The T-wave stage on whole synthetic recordings after the beat pass (real
// R-peak detection): the QT of every cycle against the generator's QT (T
// end minus QRS onset of the annotations), T-wave ends that agree with the
// QT, the T-wave end before the first cycle and the noise level of every
// lead.
//
// The slope walk ends the T wave where its descent has flattened near the
// baseline, a few samples before the generator's edge (4.4 % of the T
// pulse), and the fused onset lies about 3 samples after the annotated one:
// the QT comes out 5 to 8 samples short of the generated QT.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "analysis/analysis_stages.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "base/rounding.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class TWaveStageOnRecordings : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    // Beat pass and T-wave stage; every annotated beat is a cycle.
    void Run(const SyntheticEcgOptions& options) {
        ResetProcessState();
        LoadPhrases();
        ecg_ = GenerateSyntheticEcg(options);
        LoadIntoWorkArea(ecg_);
        WA().patient.PatientAge = 40;
        PrepareGroupBeats();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        ASSERT_EQ(WA().cycles.CycleCount[1], static_cast<int>(ecg_.beats.size()));
        ProcessCycleTWaves();
        EXPECT_EQ(WA().run.AbortFlag, 0);
    }
    int GeneratedQt(int c) const {
        const BeatAnnotation& a = ecg_.beats[static_cast<std::size_t>(c - 1)];
        return a.t_end - a.qrs_onset;
    }
    // The T-wave end of every cycle is its fused onset plus its QT; when at
    // most a third of the cycles lie more than 10 samples from the typical
    // QT, a QT more than 10 above it (or 15 below it, with room before the
    // next onset) gives way to the typical QT.
    void ExpectEndsAgreeWithQt() const {
        const WorkArea& wa = WA();
        const int cycles = wa.cycles.CycleCount[1];
        const int typical = wa.twave.TypicalQt;
        int far = 0;
        for (int c = 1; c <= cycles; ++c)
            if (std::abs(wa.twave.QtSamples[1][c] - typical) > 10) ++far;
        const bool corrected = 3 * far <= cycles;
        for (int c = 1; c <= cycles; ++c) {
            SCOPED_TRACE("cycle " + std::to_string(c));
            const int onset = wa.beatpass.FusedQrsOnset[1][c];
            const int qt = wa.twave.QtSamples[1][c];
            ASSERT_GT(qt, 0);
            const bool moved = corrected && (qt > typical + 10 ||
                                             (qt < typical - 15 &&
                                              (c == cycles || onset + typical < wa.beatpass.FusedQrsOnset[1][c + 1] - 10)));
            EXPECT_EQ(wa.twave.TEnd[1][c], onset + (moved ? typical : qt));
        }
    }
    // The T-wave end before the first cycle: the first R apex of the leading
    // lead less the mean distance from a T-wave end to the next R apex.
    void ExpectEndBeforeFirstCycle() const {
        const WorkArea& wa = WA();
        const int lead = wa.ranking.LeadProcessingOrder[1][1];
        const auto& peak = wa.lead_complexes.LeadMainPeak[lead];
        long sum = 0;
        int n = 0;
        for (int c = 2; c <= wa.cycles.CycleCount[1]; ++c, ++n) sum += peak[c] - wa.twave.TEnd[1][c - 1];
        const int d = RoundHalfEven(static_cast<double>(sum) / n);
        EXPECT_EQ(wa.twave.TEnd[1][0], d < peak[1] ? peak[1] - d : 5);
    }
    SyntheticEcg ecg_;
};

}  // namespace

TEST_F(TWaveStageOnRecordings, CleanRecordingsGiveTheGeneratedQtInEveryCycle) {
    for (const double rate : {50.0, 75.0, 120.0}) {
        SCOPED_TRACE("rate " + std::to_string(rate));
        SyntheticEcgOptions options;
        options.heart_rate_bpm = rate;
        Run(options);
        const WorkArea& wa = WA();
        const int cycles = wa.cycles.CycleCount[1];
        for (int c = 1; c <= cycles; ++c) {
            SCOPED_TRACE("cycle " + std::to_string(c));
            EXPECT_LE(std::abs(wa.twave.QtSamples[1][c] - GeneratedQt(c)), 10);
            EXPECT_EQ(wa.cycles.CycleStatus[1][c], 0);
        }
        // Identical beats with a next beat give identical QT; the last cycle
        // is searched against a level baseline up to the record's end.
        for (int c = 2; c < cycles; ++c) EXPECT_EQ(wa.twave.QtSamples[1][c], wa.twave.QtSamples[1][1]);
        EXPECT_EQ(wa.twave.TypicalQt, wa.twave.QtSamples[1][1]);
        ExpectEndsAgreeWithQt();
        ExpectEndBeforeFirstCycle();
        for (int lead = 1; lead <= 12; ++lead) EXPECT_EQ(wa.noise.NoiseLevel[lead], 0) << "lead " << lead;
    }
}

TEST_F(TWaveStageOnRecordings, NoisyRecordingsHaveANoiseLevelInEveryLead) {
    for (const double rate : {50.0, 75.0, 120.0}) {
        SCOPED_TRACE("rate " + std::to_string(rate));
        SyntheticEcgOptions options;
        options.heart_rate_bpm = rate;
        options.noise_uv = 20;
        Run(options);
        const WorkArea& wa = WA();
        for (int lead = 1; lead <= 12; ++lead) EXPECT_GT(wa.noise.NoiseLevel[lead], 2) << "lead " << lead;
        EXPECT_LE(std::abs(wa.twave.TypicalQt - GeneratedQt(1)), 10);
        ExpectEndsAgreeWithQt();
    }
}

TEST_F(TWaveStageOnRecordings, QrsSpansOfTheDelineationSignalHoldTheAnalysisSignal) {
    SyntheticEcgOptions options;
    options.heart_rate_bpm = 75;
    Run(options);
    const WorkArea& wa = WA();
    for (int lead = 1; lead <= 12; ++lead) {
        SCOPED_TRACE("lead " + std::to_string(lead));
        const auto& a = wa.sig.AnalysisSignal[lead];
        const auto& d = wa.delin.DelineationSignal[lead];
        for (int c = 1; c <= wa.cycles.CycleCount[1]; ++c) {
            const int on = wa.lead_complexes.LeadQrsOnset[lead][c], en = wa.lead_complexes.LeadQrsEnd[lead][c];
            if (wa.lead_complexes.LeadMainPeak[lead][c] < 1) continue;
            int copied = 0;
            for (int k = on; k <= en; ++k) {
                if (d[k] == kNoSample) continue;  // a blanked pause sample
                EXPECT_EQ(d[k], a[k]) << "sample " << k;
                ++copied;
            }
            EXPECT_GE(copied, en - on);
            EXPECT_EQ(d[on - 1], kNoSample);
        }
        // Between the complexes only the grid 3, 8, 13, ... holds values.
        const int from = wa.lead_complexes.LeadQrsEnd[lead][1] + 2, to = wa.lead_complexes.LeadQrsOnset[lead][2] - 6;
        for (int k = from; k <= to; ++k)
            if ((k - 3) % 5 != 0) {
                EXPECT_EQ(d[k], kNoSample) << "sample " << k;
            }
    }
}
