// RR statistics of the rhythm analysis on hand-set cycle tables: the
// regularity code, runs of shortening RR intervals, the arrhythmia mark by
// record length, premature cycles taken back as normal, the re-basing of a
// fast rate, and long irregular three-group records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class RrStatistics : public ProcessStateTest {
protected:
    // Group g with the given intervals: rr[i] is the interval after cycle i
    // (rr[0] the stretch before the first cycle), so the group has
    // rr.size() - 1 cycles, all normal and without rhythm codes.
    static void Group(int g, const std::vector<int>& rr) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = static_cast<int16_t>(std::max<int>(wa.layout.GroupCount, g));
        wa.layout.ChannelsPerGroup = 12;
        const int cycles = static_cast<int>(rr.size()) - 1;
        wa.cycles.CycleCount[g] = static_cast<int16_t>(cycles);
        long sum = 0;
        for (int i = 0; i <= cycles; ++i) {
            wa.beatpass.CycleRrIntervals[g][i] = static_cast<int16_t>(rr[static_cast<std::size_t>(i)]);
            if (i >= 1 && i < cycles) sum += rr[static_cast<std::size_t>(i)];
        }
        wa.beatpass.GroupMeanRrInterval[g] = static_cast<int16_t>(sum / (cycles - 1));
        wa.cycles.MeanRrInterval = wa.beatpass.GroupMeanRrInterval[g];
        wa.time.RecordLengthFactor = 1.0f;
        wa.patient.PatientAge = 40;
        wa.meas.Measurements.EcgCodes[9] = 1;
    }
    static std::vector<int> Regular(int rr, int cycles) { return std::vector<int>(static_cast<std::size_t>(cycles + 1), rr); }
};

TEST_F(RrStatistics, FourShorteningIntervalsEndingInALongOneCountARun) {
    // Intervals ending at cycles 2..6 shorten (270, 240, 220, 195, 175),
    // cycle 6 is early and the interval after it long.
    std::vector<int> rr = {260, 270, 240, 220, 195, 175, 400, 260, 260, 260, 260, 260, 260};
    struct Case {
        std::string name;
        int interval3;
        uint8_t code_after;
        uint8_t runs;
    };
    for (const Case& k : {Case{"run", 220, 6, 1}, Case{"no long interval after it", 220, 0, 0},
                          Case{"steps too even before it", 214, 6, 0}}) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        rr[3] = k.interval3;
        Group(1, rr);
        WorkArea& wa = WA();
        wa.beatpass.CycleRhythmCode[1][6] = 1;
        wa.beatpass.CycleRhythmCode[1][7] = k.code_after;
        wa.cycles.CycleStatus[1][6] = 1;
        MarkRrRegularity();
        EXPECT_EQ(wa.final_stage.RhythmFlags[11], k.runs);
        EXPECT_EQ(wa.final_stage.RhythmFlags[1], 1);
        EXPECT_EQ(wa.meas.Measurements.EcgCodes[9], 2);
        // The run's early cycle is normal again (the longer interval before
        // it keeps every other such cycle normal too).
        EXPECT_EQ(wa.cycles.CycleStatus[1][6], k.runs > 0 ? 0 : 1);
    }
}

TEST_F(RrStatistics, RhythmCodeOfAFirstVentricularCycle) {
    // A code on cycle 1 counts only when no cycle is ventricular.
    for (uint8_t status : {uint8_t{4}, uint8_t{0}}) {
        SCOPED_TRACE("status " + std::to_string(status));
        ResetProcessState();
        Group(1, Regular(200, 10));
        WA().cycles.CycleStatus[1][1] = status;
        WA().beatpass.CycleRhythmCode[1][1] = 1;
        MarkRrRegularity();
        EXPECT_EQ(WA().meas.Measurements.EcgCodes[9], status == 4 ? 1 : 2);
        EXPECT_EQ(WA().final_stage.RhythmFlags[1], status == 4 ? 0 : 1);
    }
}

TEST_F(RrStatistics, SpreadOfTheExtremesByRecordLength) {
    // Regular intervals of 210 and one of 176 (or 150): a 10-second record
    // marks an arrhythmia from a spread above 30 samples and 0.84, any other
    // length from above 60 samples and 0.75.
    struct Case {
        float rlf;
        int shortest;
        uint8_t mark;
    };
    for (const Case& k : {Case{1.0f, 176, 1}, Case{1.2f, 176, 0}, Case{1.0f, 177, 0}, Case{1.2f, 148, 1}}) {
        SCOPED_TRACE("RLF " + std::to_string(k.rlf) + ", shortest " + std::to_string(k.shortest));
        ResetProcessState();
        std::vector<int> rr = Regular(210, 14);
        rr[7] = k.shortest;
        Group(1, rr);
        WA().time.RecordLengthFactor = k.rlf;
        ComputeRrStatistics();
        EXPECT_EQ(WA().rhythm.RhythmShortestRr, k.shortest);
        EXPECT_EQ(WA().rhythm.RhythmLongestRr, 210);
        EXPECT_EQ(WA().rhythm.ArrhythmiaMark, k.mark);
        // Regular rhythm without premature cycles: the beat pass's mean stays.
        EXPECT_EQ(WA().cycles.MeanRrInterval, WA().beatpass.GroupMeanRrInterval[1]);
    }
}

TEST_F(RrStatistics, PrematureCycleThatFitsTheRhythmOfAChildIsNormal) {
    // Cycle 6 is premature (190 before it, 210 after it, 200 next): in a
    // child the next interval above 0.95 of the one after it takes the cycle
    // back; the pass then runs again and counts no premature cycle.
    for (int age : {18, 40}) {
        SCOPED_TRACE("age " + std::to_string(age));
        ResetProcessState();
        std::vector<int> rr = Regular(200, 12);
        rr[5] = 190;
        rr[6] = 210;
        Group(1, rr);
        WA().patient.PatientAge = static_cast<int16_t>(age);
        WA().cycles.CycleStatus[1][6] = 1;
        ComputeRrStatistics();
        const bool child = age <= 18;
        EXPECT_EQ(WA().cycles.CycleStatus[1][6], child ? 0 : 1);
        EXPECT_EQ(WA().rhythm_ctx.ek1, child ? 0 : 1);
        EXPECT_EQ(WA().rhythm_ctx.ek_, child ? 0 : 1);
    }
}

TEST_F(RrStatistics, RepeatedTakeBackEnds) {
    // Every third cycle premature but fitting: each repetition of the pass
    // takes them back, and the analysis ends with all of them normal.
    std::vector<int> rr = Regular(200, 60);
    for (int c = 3; c <= 57; c += 3) {
        rr[static_cast<std::size_t>(c - 1)] = 190;
        rr[static_cast<std::size_t>(c)] = 210;
    }
    Group(1, rr);
    WA().patient.PatientAge = 12;
    for (int c = 3; c <= 57; c += 3) WA().cycles.CycleStatus[1][c] = 1;
    ComputeRrStatistics();
    for (int c = 1; c <= 60; ++c) EXPECT_EQ(WA().cycles.CycleStatus[1][c], 0) << "cycle " << c;
    EXPECT_EQ(WA().rhythm_ctx.ek1, 0);
}

TEST_F(RrStatistics, FastRateRebasedOnClearSlowerCycles) {
    // 95 per minute: intervals of 150 with slower cycles after 250 at cycles
    // 4 and 8 that carry the averaged P wave; the other cycles' P waves are
    // changed.
    struct Case {
        std::string name;
        float other_measure;
        bool rebased;
    };
    for (const Case& k : {Case{"changed P waves", 1.5f, true}, Case{"P waves as averaged", 0.5f, false}}) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        std::vector<int> rr = Regular(150, 12);
        rr[3] = 250;
        rr[7] = 250;
        Group(1, rr);
        WorkArea& wa = WA();
        wa.beatresults.HeartRate = 95;
        for (int c = 1; c <= 12; ++c) {
            const bool slower = c == 4 || c == 8;
            wa.beatpass.CycleRhythmCode[1][c] = slower ? 6 : 0;
            wa.migration.MigrationMeasure[1][c] = slower ? 0.5f : k.other_measure;
            wa.migration.MigrationFieldSum[1][c] = slower ? 6.0f : 2.0f + k.other_measure - 0.5f;
        }
        RebaseFastRate();
        EXPECT_EQ(wa.cycles.MeanRrInterval, k.rebased ? 250 : wa.beatpass.GroupMeanRrInterval[1]);
        EXPECT_EQ(wa.beatresults.HeartRate, k.rebased ? 60 : 95);
        for (int c = 1; c <= 12; ++c) {
            const bool slower = c == 4 || c == 8;
            EXPECT_EQ(wa.cycles.CycleStatus[1][c], k.rebased && !slower ? 1 : 0) << "cycle " << c;
            EXPECT_EQ(wa.beatpass.CycleRhythmCode[1][c], slower ? 6 : (k.rebased ? 1 : 0)) << "cycle " << c;
        }
    }
}

TEST_F(RrStatistics, StretchBeforeTheFirstCycleIsNoInterval) {
    // As the rebased case above, with a first cycle that follows a stretch
    // of 0 (too short to measure) and is itself a slower cycle with the
    // averaged P wave: the stretch neither joins the clear cycles' mean (250,
    // not 167) nor makes cycle 1 premature.
    std::vector<int> rr = Regular(150, 12);
    rr[0] = 0;
    rr[3] = 250;
    rr[7] = 250;
    Group(1, rr);
    WorkArea& wa = WA();
    wa.beatresults.HeartRate = 95;
    for (int c = 1; c <= 12; ++c) {
        const bool slower = c == 1 || c == 4 || c == 8;
        wa.beatpass.CycleRhythmCode[1][c] = slower ? 6 : 0;
        wa.migration.MigrationMeasure[1][c] = slower ? 0.5f : 1.5f;
        wa.migration.MigrationFieldSum[1][c] = slower ? 6.0f : 3.0f;
    }
    RebaseFastRate();
    EXPECT_EQ(wa.cycles.MeanRrInterval, 250);
    EXPECT_EQ(wa.beatresults.HeartRate, 60);
    EXPECT_EQ(wa.cycles.CycleStatus[1][1], 0);
    EXPECT_EQ(wa.beatpass.CycleRhythmCode[1][1], 6);
    EXPECT_EQ(wa.cycles.CycleStatus[1][2], 1);

    // An ordinary first cycle after the stretch keeps its status too.
    ResetProcessState();
    Group(1, rr);
    wa.beatresults.HeartRate = 95;
    for (int c = 1; c <= 12; ++c) {
        const bool slower = c == 4 || c == 8;
        wa.beatpass.CycleRhythmCode[1][c] = slower ? 6 : 0;
        wa.migration.MigrationMeasure[1][c] = slower ? 0.5f : 1.5f;
        wa.migration.MigrationFieldSum[1][c] = slower ? 6.0f : 3.0f;
    }
    RebaseFastRate();
    EXPECT_EQ(wa.beatresults.HeartRate, 60);
    EXPECT_EQ(wa.cycles.CycleStatus[1][1], 0);
    EXPECT_EQ(wa.beatpass.CycleRhythmCode[1][1], 0);
    EXPECT_EQ(wa.cycles.CycleStatus[1][3], 1);
}

TEST_F(RrStatistics, ClearSlowerCyclesWithoutIntervalsGiveNoRate) {
    // The first cycles of three groups after a long stretch of 0 samples:
    // their mean gives no rate, and nothing changes.
    for (int g = 1; g <= 3; ++g) {
        std::vector<int> rr = Regular(150, 12);
        rr[0] = 0;
        Group(g, rr);
    }
    WorkArea& wa = WA();
    wa.beatresults.HeartRate = 100;
    for (int g = 1; g <= 3; ++g) {
        for (int c = 1; c <= 12; ++c) {
            wa.beatpass.CycleRhythmCode[1][c] = 0;
            wa.migration.MigrationMeasure[g][c] = c == 1 ? 0.5f : 1.5f;
            wa.migration.MigrationFieldSum[g][c] = c == 1 ? 6.0f : 2.0f;
        }
        wa.beatpass.CycleRhythmCode[g][1] = 6;
    }
    ASSERT_NO_THROW(RebaseFastRate());
    EXPECT_EQ(wa.beatresults.HeartRate, 100);
    EXPECT_EQ(wa.cycles.MeanRrInterval, 150);
    EXPECT_EQ(wa.cycles.CycleStatus[1][5], 0);
}

TEST_F(RrStatistics, LongIrregularThreeGroupRecordStaysInRange) {
    // Three groups of 300 cycles alternating 150 and 260: the arrhythmia
    // count passes what a byte holds long before the end.
    std::vector<int> rr(301);
    for (std::size_t i = 0; i < rr.size(); ++i) rr[i] = i % 2 == 0 ? 150 : 260;
    for (int g = 1; g <= 3; ++g) Group(g, rr);
    WA().time.RecordLengthFactor = 6.0f;
    ASSERT_NO_THROW(ComputeRrStatistics());
    EXPECT_EQ(WA().rhythm.ArrhythmiaMark, 1);
    EXPECT_EQ(WA().beatresults.RrIrregular, 1);
    EXPECT_EQ(WA().meas.Measurements.EcgCodes[9], 3);
    EXPECT_EQ(WA().rhythm.NormalPairCount, 3 * 298);
}

TEST_F(RrStatistics, OneGroupRecordIgnoresAStaleSecondGroupCount) {
    // Premature cycles make the statistics form the mean from the normal
    // pairs; a second-group count left by an earlier ECG must not raise the
    // share of pairs those need.
    std::vector<int> rr = Regular(200, 20);
    rr[10] = 150;
    Group(1, rr);
    WA().cycles.CycleStatus[1][11] = 4;
    WA().cycles.CycleCount[2] = 300;
    WA().cycles.MeanRrInterval = 180;
    ComputeRrStatistics();
    EXPECT_EQ(WA().cycles.MeanRrInterval, 200);
    EXPECT_EQ(WA().beatresults.HeartRate, 75);
}

}  // namespace
