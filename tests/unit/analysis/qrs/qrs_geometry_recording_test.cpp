// The QRS geometry of whole recordings after the beat pass (real R-peak
// detection): fused QRS onsets and ends against the generator's annotations
// on a clean recording and on one with baseline wander, the isoline
// references on the flat stretch before the P wave, and the lead processing
// order.
//
// The annotated QRS onset lies 2.5 widths before the centre of the Q wave,
// where the samples of a clean recording still read 0; the onset search
// places the onset at the last sample before the complex rises visibly in
// the leading leads (a Q wave of 3 units, as in lead II, is too small to be
// walked over), 3 samples after the annotation, 4 with wander.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "analysis/analysis_stages.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class QrsGeometryOfRecordings : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    // Runs the beat pass; every annotated beat is a cycle.
    void RunBeatPass(const SyntheticEcgOptions& options) {
        ecg_ = GenerateSyntheticEcg(options);
        LoadIntoWorkArea(ecg_);
        PrepareGroupBeats();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        ASSERT_EQ(WA().cycles.CycleCount[1], static_cast<int>(ecg_.beats.size()));
    }
    // Every fused onset lies 0..late samples after its annotation and every
    // fused end within 3 samples of its annotation.
    void ExpectFusedPoints(int late) const {
        const BeatPassTables& b = WA().beatpass;
        for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c) {
            const BeatAnnotation& a = ecg_.beats[static_cast<std::size_t>(c - 1)];
            SCOPED_TRACE("cycle " + std::to_string(c));
            EXPECT_GE(b.FusedQrsOnset[1][c], a.qrs_onset);
            EXPECT_LE(b.FusedQrsOnset[1][c], a.qrs_onset + late);
            EXPECT_LE(std::abs(b.FusedQrsEnd[1][c] - a.qrs_end), 3);
        }
    }
    SyntheticEcg ecg_;
};

}  // namespace

TEST_F(QrsGeometryOfRecordings, CleanRecordingFusesEveryBeat) {
    RunBeatPass({});
    ExpectFusedPoints(3);
}

TEST_F(QrsGeometryOfRecordings, BaselineWanderStillFusesWithinTheSameReach) {
    SyntheticEcgOptions options;
    options.wander_uv = 300;  // 0.3 mV at 0.3 Hz
    RunBeatPass(options);
    ExpectFusedPoints(4);

    SyntheticEcgOptions noisy = options;
    noisy.noise_uv = 15;
    noisy.wander_uv = 200;
    RunBeatPass(noisy);
    ExpectFusedPoints(4);
}

TEST_F(QrsGeometryOfRecordings, IsolineReferencesLieOnTheFlatStretchBeforeThePWave) {
    RunBeatPass({});
    const WorkArea& wa = WA();
    const BeatPassTables& b = wa.beatpass;
    int lines = 0;
    for (int lead = 1; lead <= 12; ++lead) {
        EXPECT_EQ(b.LeadIsolineLength[lead][1], 0) << "lead " << lead << ": the first cycle has no isoline";
        for (int c = 2; c <= wa.cycles.CycleCount[1]; ++c) {
            const int16_t length = b.LeadIsolineLength[lead][c];
            if (length == 0) continue;
            ++lines;
            SCOPED_TRACE("lead " + std::to_string(lead) + " cycle " + std::to_string(c));
            const int32_t reference = b.LeadIsolineReference[lead][c];
            const BeatAnnotation& beat = ecg_.beats[static_cast<std::size_t>(c - 1)];
            const BeatAnnotation& previous = ecg_.beats[static_cast<std::size_t>(c - 2)];
            // The run before the P wave is far longer than the PR stretch
            // between the P wave and the QRS, so it wins.
            EXPECT_EQ(length % 5, 0);
            EXPECT_GE(length, 10);
            EXPECT_LE(reference, beat.p_onset);
            EXPECT_GE(reference - length, previous.t_end);
            const auto& s = wa.sig.AnalysisSignal[lead];
            for (int32_t x = reference - length; x <= reference; x += 5) EXPECT_EQ(s[x], s[reference]) << x;
        }
    }
    // Every lead with a complex has its line from cycle 2 on (aVL has none:
    // its R wave cancels).
    EXPECT_EQ(lines, 11 * (wa.cycles.CycleCount[1] - 1));
}

TEST_F(QrsGeometryOfRecordings, LeadsAreProcessedByTheirReferenceHeights) {
    RunBeatPass({});
    const WorkArea& wa = WA();
    // The strongest R or S waves first: V4 (R 1.4 mV), V5 and II (1.2 mV), V2
    // (S 1.2 mV) ...; aVL, whose waves nearly cancel, last.
    EXPECT_EQ(wa.ranking.LeadProcessingOrder[1][1], 10);
    EXPECT_EQ(wa.ranking.LeadProcessingOrder[1][12], 5);
    for (int k = 1; k < 12; ++k) {
        const int a = wa.ranking.LeadProcessingOrder[1][k], n = wa.ranking.LeadProcessingOrder[1][k + 1];
        const auto height = [&](int lead) { return std::max(wa.refs.HR0[lead], wa.refs.HS0[lead]); };
        EXPECT_GE(height(a), height(n)) << k;
    }
}
