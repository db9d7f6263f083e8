// RR classification sweeps: the removal rule for squeezed excluded beats
// (strict thresholds, small groups only, never the first beat after the
// fusion) and the repetition after ventricular ectopy.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class RrSweeps : public ProcessStateTest {
protected:
    // A group of `channels` leads with eight alike beats 100 samples apart;
    // every beat status 1 (neither graded nor removed) but `excluded`, which
    // has status 3 and the two intervals around it.
    static void Setup(int16_t channels, int excluded, int16_t before, int16_t after) {
        ResetBeatTables(channels);
        WorkArea& wa = WA();
        SetRegularRhythm(1, 8, 100);
        const BeatShape shape;
        for (int k = 1; k <= channels; ++k) {
            SetReferences(static_cast<int16_t>(k), shape);
            for (int16_t c = 1; c <= 8; ++c) SetBeat(static_cast<int16_t>(k), c, shape);
            wa.ranking.LeadOrderByHS0[1][k] = static_cast<uint8_t>(k);
        }
        for (int c = 1; c <= 8; ++c) wa.cycles.CycleStatus[1][c] = 1;
        wa.cycles.CycleStatus[1][excluded] = 3;
        wa.beatpass.CycleRrIntervals[1][excluded - 1] = before;
        wa.beatpass.CycleRrIntervals[1][excluded] = after;
    }
};

}  // namespace

TEST_F(RrSweeps, SqueezedExcludedBeatsAreRemovedBelowStrictThresholds) {
    struct Case {
        int16_t channels;
        int beat;
        int16_t before, after;
        bool removed;
    };
    const Case cases[] = {
        // Inner beat: 1.2 x 100 lies just below 120 in extended precision.
        {4, 4, 60, 60, false},
        {4, 4, 60, 59, true},
        // Last beat: 0.95 x 100 lies just below 95.
        {4, 8, 50, 45, false},
        {4, 8, 50, 44, true},
        // The first beat, with the stretch before it.
        {4, 1, 50, 50, true},
        // Groups of six leads or more keep their excluded beats.
        {6, 4, 25, 25, false},
        {12, 4, 25, 25, false},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        Setup(k.channels, k.beat, k.before, k.after);
        SweepBeatsByRrWithRemoval();
        const WorkArea& wa = WA();
        EXPECT_EQ(wa.cycles.CycleCount[1], k.removed ? 7 : 8) << k.channels << " " << k.beat << " " << k.after;
        int excluded = 0;
        for (int c = 1; c <= wa.cycles.CycleCount[1]; ++c) excluded += wa.cycles.CycleStatus[1][c] == 3;
        EXPECT_EQ(excluded, k.removed ? 0 : 1) << k.channels << " " << k.beat;
    }
}

TEST_F(RrSweeps, SweepsWithoutRemovalKeepExcludedBeats) {
    Setup(4, 4, 30, 30);
    SweepBeatsByRr();
    EXPECT_EQ(WA().cycles.CycleCount[1], 8);
    EXPECT_EQ(WA().cycles.CycleStatus[1][4], 3);
}

TEST_F(RrSweeps, DeletionAfterFusionNeverRemovesTheFirstBeat) {
    for (const auto& [beat, removed] : {std::pair{1, false}, std::pair{2, true}}) {
        ResetProcessState();
        Setup(4, beat, 30, 30);
        DeleteExcludedBeatsAfterFusion(1);
        EXPECT_EQ(WA().cycles.CycleCount[1], removed ? 7 : 8) << beat;
    }
    // A removal examines the same index again: beats 3 and 4 squeezed
    // between 2 and 5 both go, the second against the interval measured
    // anew across the gap (between main peaks at 200 and 230).
    ResetProcessState();
    Setup(4, 3, 15, 15);
    WorkArea& wa = WA();
    wa.cycles.CycleStatus[1][4] = 3;
    wa.beatpass.CycleRrIntervals[1][4] = 70;
    for (int lead = 1; lead <= 4; ++lead) {
        wa.lead_complexes.LeadMainPeak[lead][3] = 215;
        wa.lead_complexes.LeadMainPeak[lead][4] = 230;
    }
    DeleteExcludedBeatsAfterFusion(1);
    EXPECT_EQ(WA().cycles.CycleCount[1], 6);
}

TEST_F(RrSweeps, VentricularEctopyRepeatsTheSweepOnceWithStatusFourCleared) {
    for (const uint8_t ectopy : {uint8_t{0}, uint8_t{1}}) {
        ResetProcessState();
        Setup(4, 4, 100, 100);
        WorkArea& wa = WA();
        wa.cycles.CycleStatus[1][4] = 1;
        wa.cycles.CycleStatus[1][6] = 4;
        wa.beatpass.VentricularEctopyCode = ectopy;
        SweepBeatsByRrWithRemoval();
        EXPECT_EQ(wa.beatpass.BeatReclassPass, ectopy) << int{ectopy};
        EXPECT_EQ(wa.cycles.CycleStatus[1][6] == 4, ectopy == 0) << int{ectopy};
        // The later sweeps run once more only while the first ones ran once.
        SweepBeatsByRr();
        EXPECT_EQ(wa.beatpass.BeatReclassPass, ectopy) << int{ectopy};
    }
}

// The later sweeps after a first kind that ran once, with ventricular ectopy
// found: they run a second time and mark it, but unlike the first kind the
// repeat neither orders the leads' beats again nor clears status 4.
TEST_F(RrSweeps, LaterSweepsRepeatWithoutReorderingOrClearingStatusFour) {
    Setup(4, 4, 100, 100);
    WorkArea& wa = WA();
    wa.cycles.CycleStatus[1][4] = 1;
    wa.cycles.CycleStatus[1][6] = 4;
    wa.lead_complexes.LeadBeatOrder[1][1] = 77;  // a mark that a new ordering would clear
    wa.beatpass.BeatReclassPass = 0;
    wa.beatpass.VentricularEctopyCode = 1;
    SweepBeatsByRr();
    EXPECT_EQ(wa.beatpass.BeatReclassPass, 1);
    EXPECT_EQ(wa.cycles.CycleStatus[1][6], 4);
    EXPECT_EQ(wa.lead_complexes.LeadBeatOrder[1][1], 77);
}
