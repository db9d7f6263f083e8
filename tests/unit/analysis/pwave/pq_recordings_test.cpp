// The P-wave analysis and the PQ of synthetic recordings: the beat pass, the
// T-wave stage and the delineation run on the recording; the P values of
// each delineated lead cycle are then written from the recording's own
// annotation, as the P-wave stage of the delineation measures them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/pwave/pwave.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/pwave_tables.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class PqRecordings : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }

    // Through the delineation, the annotated P values, the characteristic P
    // cycles and the PQ procedure.
    static void Analyse(const SyntheticEcg& ecg) {
        LoadAndRunBeatPassAndTWaveStage(ecg);
        ASSERT_EQ(WA().run.AbortFlag, 0);
        DelineateCycles();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        WriteAnnotatedPWaves(ecg);
        SelectCharacteristicPCycles();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        An_pq();
    }
};

TEST_F(PqRecordings, PqOfTheEcgFollowsTheGeneratedPq) {
    struct Case {
        double pq_s, rate;
    };
    std::vector<float> dpq0;
    for (const Case& k : {Case{0.12, 75}, Case{0.16, 75}, Case{0.20, 75}, Case{0.28, 60}}) {
        SCOPED_TRACE("PQ " + std::to_string(k.pq_s) + " s at " + std::to_string(k.rate));
        ResetProcessState();
        LoadPhrases();
        SyntheticEcgOptions o;
        o.pq_s = k.pq_s;
        o.heart_rate_bpm = k.rate;
        const SyntheticEcg ecg = GenerateSyntheticEcg(o);
        Analyse(ecg);
        const WorkArea& wa = WA();
        const PWaveState& pw = wa.pwave;
        EXPECT_EQ(wa.run.AbortFlag, 0);
        EXPECT_NEAR(pw.dpq0, k.pq_s, 0.02);
        dpq0.push_back(pw.dpq0);
        int normal = 0;
        for (int c = 1; c <= wa.cycles.CycleCount[1]; ++c) {
            if (wa.cycles.CycleStatus[1][c] != 0 || pw.CycleInWork[1][c] == 0) continue;
            ++normal;
            EXPECT_NEAR(pw.CyclePq[1][c], pw.dpq0, 0.01) << "cycle " << c;
        }
        EXPECT_GE(normal, 5);
        EXPECT_NEAR(wa.meas.Measurements.Values[2][25], k.pq_s, 0.02);
        EXPECT_EQ(pw.CharPFlag[2], 1.0f);
    }
    // Steps of 0.04 s between the first three recordings.
    ASSERT_EQ(dpq0.size(), 4u);
    EXPECT_NEAR(dpq0[1] - dpq0[0], 0.04, 0.01);
    EXPECT_NEAR(dpq0[2] - dpq0[1], 0.04, 0.01);
}

TEST_F(PqRecordings, NoPWavesNoPqAndNoRefusalWithTwelveLeads) {
    SyntheticEcgOptions o;
    o.lead_i.p = 0;
    o.lead_ii.p = 0;
    for (auto& v : o.chest) v.p = 0;
    Analyse(GenerateSyntheticEcg(o));
    EXPECT_EQ(WA().pwave.dpq0, 0.0f);
    EXPECT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(ConclusionChannel0(), std::vector<std::string>{});
    EXPECT_EQ(WA().pwave.CharPFlag[2], 0.0f);
}

}  // namespace
