// P-P intervals and pacemaker migration on synthetic recordings: the beat
// pass, the T-wave stage and the delineation run on the recording, the P
// values of each delineated lead cycle are written from the recording's own
// annotation as the P-wave stage of the delineation measures them, and the
// final stage runs in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/pwave_tables.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class MigrationRecordings : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    static void Analyse(const SyntheticEcg& ecg) {
        LoadAndRunBeatPassAndTWaveStage(ecg);
        ASSERT_EQ(WA().run.AbortFlag, 0);
        DelineateCycles();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        WriteAnnotatedPWaves(ecg);
        FinishAnalysis();
    }
    static int HighestMark() {
        int m = 0;
        for (int c = 1; c <= WA().cycles.CycleCount[1]; ++c) m = std::max<int>(m, WA().migration.MigrationMark[1][c]);
        return m;
    }
};

TEST_F(MigrationRecordings, SinusRhythmAt75HasPPIntervalsOfTheRrAndNoMigration) {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = 75;
    Analyse(GenerateSyntheticEcg(o));
    const WorkArea& wa = WA();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    const PacemakerMigration& mig = wa.migration;
    EXPECT_NEAR(mig.MeanPP, 200, 2);
    EXPECT_NEAR(mig.MinPP, 200, 2);
    int intervals = 0;
    for (int c = 1; c < wa.cycles.CycleCount[1]; ++c) {
        if (mig.PPInterval[1][c] == 0) continue;
        ++intervals;
        EXPECT_NEAR(mig.PPInterval[1][c], wa.beatpass.CycleRrIntervals[1][c], 2) << "cycle " << c;
    }
    EXPECT_GE(intervals, 8);
    EXPECT_EQ(wa.final_stage.RhythmFlags[4], 0);
    EXPECT_LE(HighestMark(), 0);
    EXPECT_EQ(mig.MigrationMarkMax, 0);
    EXPECT_EQ(mig.MigrationState, 0);
}

// Blocks of upright P waves (PQ 0.16 s) and of P waves of another form,
// inverted in II, III and aVF (PQ 0.12 s), RR varying by 10 %.
std::vector<BeatPlan> WanderingPacemaker(bool two_forms) {
    const std::vector<int> blocks{3, 4, 3, 4, 3};
    const double rr[] = {0.80, 0.88, 0.72, 0.84, 0.76};
    std::vector<BeatPlan> beats;
    bool ectopic = false;
    for (int size : blocks) {
        for (int i = 0; i < size; ++i) {
            BeatPlan b;
            b.rr_s = rr[beats.size() % 5];
            b.pq_s = 0.16;
            if (ectopic && two_forms) {
                b.pq_s = 0.12;
                b.p_form = PForm::kPeaked;
                b.p_scale = -1.0;
            }
            beats.push_back(b);
        }
        ectopic = !ectopic;
    }
    return beats;
}

TEST_F(MigrationRecordings, WanderingPacemakerSetsTheFlagAndOneFormDoesNot) {
    SyntheticEcgOptions o;
    o.duration_s = 15.0;
    o.beats = WanderingPacemaker(true);
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    Analyse(ecg);
    const WorkArea& wa = WA();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    EXPECT_GE(wa.migration.MigrationMarkMax, 2);
    EXPECT_EQ(wa.final_stage.RhythmFlags[4], 1);
    // The marks fall on the cycles of the second P form.
    int marked_other = 0, other = 0;
    for (int c = 1; c <= wa.cycles.CycleCount[1]; ++c) {
        for (std::size_t b = 0; b < ecg.beats.size(); ++b) {
            if (std::abs(ecg.beats[b].qrs_onset - wa.points.CycleReference[1][c]) > 10) continue;
            const bool second_form = o.beats[b].p_scale.has_value();
            const int mark = wa.migration.MigrationMark[1][c];
            if (second_form) {
                ++other;
                if (mark >= 2) ++marked_other;
            } else {
                EXPECT_LE(mark, 0) << "cycle " << c;
            }
        }
    }
    EXPECT_GE(other, 6);
    EXPECT_GE(marked_other, other - 1);

    ResetProcessState();
    LoadPhrases();
    o.beats = WanderingPacemaker(false);
    Analyse(GenerateSyntheticEcg(o));
    ASSERT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(WA().final_stage.RhythmFlags[4], 0);
    EXPECT_LE(WA().migration.MigrationMarkMax, 1);
}

}  // namespace
