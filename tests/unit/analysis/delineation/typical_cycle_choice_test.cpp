// The delineation stage on whole synthetic recordings after the beat pass and
// the T-wave stage, with the four per-cycle delineation steps played by the
// generator's annotations: the leading lead, its alignment point and the
// averaging candidates of every group, the point offsets from the reconciled
// cycles, the averaged-cycle anchor, and the refusals of the minimum-cycle
// checks with their exact channel-0 lines; and the same choice with the
// steps as built, which know only the beat pass's QRS points and T ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;
const std::string kTooFewComplexes = " Мало нормальных комплексов, ЭКГ не подлежит анализу ";
const std::string kTooFewInLead = " Мало нормальных комплексов в отведении ";

// Tenths of a millimetre (= signal units) of a wave of the given millivolts.
float Tenths(double mv) { return static_cast<float>(mv * 100); }

class TypicalCycleChoice : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    void TearDown() override {
        SetDelineationStepsForTesting({});
        ProcessStateTest::TearDown();
    }

    // The four steps place the annotated points of the lead and beat; the
    // leads in 'failing' fail in every cycle.
    void InstallAnnotatedSteps(const std::set<int16_t>& failing) {
        SetDelineationStepsForTesting([this, failing](DelineationStep step, int16_t, int16_t lead, int16_t cycle) {
            WorkArea& wa = WA();
            if (failing.count(lead)) {
                wa.points.DelineationFailed[lead][cycle] = 1;
                return;
            }
            const LeadAnnotation& a = ecg_.beats[static_cast<std::size_t>(cycle - 1)].leads[lead - 1];
            auto& p = wa.cycle_work.CyclePoints;
            auto& m = wa.cycle_work.CycleParams;
            switch (step) {
                case DelineationStep::kQrsOnsetSide:
                    p[6] = a.qrs_onset;
                    for (const QrsWaveMark& lobe : a.qrs) {
                        if ((lobe.name == "Q" || lobe.name == "q") && p[7] == 0) {
                            p[7] = lobe.apex;
                            m[4] = Tenths(-lobe.mv);
                        }
                        if ((lobe.name == "R" || lobe.name == "r") && p[9] == 0) {
                            p[9] = lobe.apex;
                            m[5] = m[7] = Tenths(lobe.mv);
                        }
                        if ((lobe.name == "S" || lobe.name == "s") && m[10] == 0) m[10] = Tenths(-lobe.mv);
                    }
                    break;
                case DelineationStep::kPWave:
                    p[1] = a.p.onset;
                    p[3] = a.p.apex;
                    p[5] = a.p.end;
                    m[1] = a.p.mv > 0 ? Tenths(a.p.mv) : 0.0f;
                    m[2] = a.p.mv < 0 ? Tenths(-a.p.mv) : 0.0f;
                    m[3] = a.p.mv > 0 ? Tenths(a.p.mv) : Tenths(-a.p.mv);
                    break;
                case DelineationStep::kQrsEndSide:
                    p[13] = a.qrs_end;
                    m[28] = static_cast<float>(a.qrs_end - a.qrs_onset);
                    break;
                case DelineationStep::kStT:
                    p[15] = a.t.onset;
                    p[16] = a.t.apex;
                    p[18] = p[19] = p[20] = a.t.end;
                    m[13] = a.t.mv > 0 ? Tenths(a.t.mv) : 0.0f;
                    m[14] = a.t.mv < 0 ? Tenths(-a.t.mv) : 0.0f;
                    break;
            }
        });
    }

    // Beat pass, T-wave stage and delineation of a clean recording at 75 per
    // minute.
    void Run(const WorkAreaLoadOptions& load, const std::set<int16_t>& failing = {}, bool annotated = true) {
        SyntheticEcgOptions o;
        ecg_ = GenerateSyntheticEcg(o);
        LoadIntoWorkArea(ecg_, load);
        WA().patient.PatientAge = 40;
        PrepareGroupBeats();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        ProcessCycleTWaves();
        for (int16_t g = 1; g <= WA().layout.GroupCount; ++g)
            ASSERT_EQ(WA().cycles.CycleCount[g], static_cast<int>(ecg_.beats.size()));
        if (annotated) InstallAnnotatedSteps(failing);
        DelineateCycles();
    }

    SyntheticEcg ecg_;
};

TEST_F(TypicalCycleChoice, CleanRecordingHasALeadingLeadAlignmentAndCandidatesInEveryGroup) {
    for (const uint8_t layout : {uint8_t{0}, uint8_t{2}}) {
        SCOPED_TRACE(layout == 0 ? "one group of twelve" : "three groups of four");
        ResetProcessState();
        LoadPhrases();
        WorkAreaLoadOptions load;
        load.layout_mode = layout;
        if (layout == 2) load.channels_per_group = 4;
        Run(load);
        const WorkArea& wa = WA();
        ASSERT_EQ(wa.run.AbortFlag, 0);
        EXPECT_EQ(ConclusionChannel0(), (Lines{}));
        const TypicalCycleSelection& sel = wa.selection;
        for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
            SCOPED_TRACE("group " + std::to_string(g));
            const int16_t lead = sel.LeadingLead[g];
            ASSERT_NE(lead, 0);
            EXPECT_TRUE(sel.AlignPoint[g] == 7 || sel.AlignPoint[g] == 9 || sel.AlignPoint[g] == 6);
            ASSERT_GE(sel.AlignCycle[g], 1);
            EXPECT_EQ(wa.points.DelineationFailed[lead][0], 0);
            EXPECT_GT(sel.LeadGoodCycleMeasure[lead], 0.0f);
            for (int16_t c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
                if (wa.cycles.CycleStatus[g][c] != 0) continue;
                EXPECT_EQ(sel.AveragingCandidate[g][c], 1) << "cycle " << c;
                EXPECT_EQ(sel.CycleQrsDuration[g][c], wa.points.GroupPoint13[g][c] - wa.points.CycleReference[g][c]);
            }
        }
        // Every group has its own alignment offset.
        for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
            const int16_t r = sel.AlignCycle[g];
            EXPECT_EQ(sel.AlignPointOffset[g], wa.points.LeadCyclePoints[sel.LeadingLead[g]][r][sel.AlignPoint[g]] -
                                                   wa.points.CycleReference[g][r]);
        }
        const int16_t g = wa.layout.GroupCount;

        // Offsets: reference minus group point of the reconciled cycle of the
        // last group that yields one.
        const struct {
            int16_t point;
            const GroupCycleTable<int32_t>& table;
            int16_t offset;
        } offsets[] = {{1, wa.points.GroupPoint1, sel.Point1Offset},
                       {13, wa.points.GroupPoint13, sel.Point13Offset},
                       {15, wa.points.GroupPoint15, sel.Point15Offset},
                       {18, wa.points.GroupPoint18, sel.Point18Offset},
                       {20, wa.points.GroupPoint20, sel.Point20Offset}};
        for (const auto& o : offsets) {
            SCOPED_TRACE("point " + std::to_string(o.point));
            const int16_t cycle = ReconcilePointAcrossCycles(g, o.point);
            ASSERT_GE(cycle, 1);
            EXPECT_EQ(o.offset, wa.points.CycleReference[g][cycle] - o.table[g][cycle]);
        }
        // The P onset lies before the reference, the T wave after it.
        EXPECT_GT(sel.Point1Offset, 0);
        EXPECT_LT(sel.Point18Offset, 0);
        EXPECT_EQ(sel.AveragedCycleAnchor, sel.Point1Offset + 15);
        const int32_t v = wa.beatpass.FusedQrsOnset[g][1] - sel.Point1Offset;
        EXPECT_EQ(wa.twave.TEnd[g][0], v > 10 ? v - 10 : v);
        EXPECT_EQ(wa.delineation_control.DelineationRound, 2);
    }
}

TEST_F(TypicalCycleChoice, MainLeadsWithoutDelineatedCyclesRefuseTheEcg) {
    struct Case {
        std::string name;
        std::set<int16_t> failing;
        bool verification;
        Lines lines;
        uint8_t abort;
    };
    const std::vector<Case> cases = {
        {"V2 fails in every cycle", {8}, false, {kTooFewInLead + "V2", ""}, 1},
        {"II fails in every cycle", {2}, false, {kTooFewInLead + "II", ""}, 1},
        {"V1 is not a lead the measurement relies on", {7}, false, {}, 0},
        {"aVR and V1 are tolerated together", {4, 7}, false, {}, 0},
        {"verification mode writes a line for every failing main lead and goes on",
         {2, 7, 8, 11},
         true,
         {kTooFewInLead + "II", kTooFewInLead + "V2", kTooFewInLead + "V5", ""},
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        LoadPhrases();
        WorkAreaLoadOptions load;
        load.verification = k.verification;
        Run(load, k.failing);
        // The lines follow the group's lead processing order.
        Lines lines = ConclusionChannel0(), expected = k.lines;
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(WA().run.AbortFlag, k.abort);
    }
}

TEST_F(TypicalCycleChoice, StepsAsBuiltKeepALeadingLeadOnTheMainPeaks) {
    // The steps as built place the P wave, the QRS points and the T end:
    // the P onsets give the P-onset offset and the anchor, the mean T
    // interval point 18.
    Run(WorkAreaLoadOptions{}, {}, false);
    const WorkArea& wa = WA();
    ASSERT_EQ(wa.run.AbortFlag, 0);
    EXPECT_EQ(ConclusionChannel0(), (Lines{}));
    const TypicalCycleSelection& sel = wa.selection;
    ASSERT_NE(sel.LeadingLead[1], 0);
    EXPECT_TRUE(sel.AlignPoint[1] == 9 || sel.AlignPoint[1] == 6);
    for (int16_t c = 1; c <= wa.cycles.CycleCount[1]; ++c)
        if (wa.cycles.CycleStatus[1][c] == 0) {
            EXPECT_EQ(sel.AveragingCandidate[1][c], 1) << "cycle " << c;
        }
    // The P onsets place the anchor 15 samples before their distance from
    // the reference, unless point 18 would then fall past the averaged
    // cycle.
    EXPECT_GT(sel.Point1Offset, 0);
    EXPECT_LT(sel.Point18Offset, 0);
    const int anchor = sel.Point1Offset + 15;
    EXPECT_EQ(sel.AveragedCycleAnchor, -sel.Point18Offset > 200 - anchor ? sel.Point18Offset + 200 : anchor);
}

}  // namespace
