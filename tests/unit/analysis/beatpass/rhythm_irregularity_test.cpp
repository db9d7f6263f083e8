// Rhythm irregularity tests of one lead group on hand-filled intervals and
// statuses: the irregularity flag, the typical RR (its tolerance passes in
// single precision, the most agreed interval), the rhythm codes, the
// exclusion of implausibly short pairs, the RR extremes and the group mean.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class RhythmIrregularity : public ProcessStateTest {
protected:
    // One group of four leads, RR[0..n] as given, every status 0, the typical
    // RR and the group mean at `mean`, RecordLengthFactor 1 (10 s), the RR
    // extremes at their start values.
    void Setup(const std::vector<int16_t>& rr, int16_t mean) {
        ResetBeatTables(4);
        WorkArea& wa = WA();
        const int16_t n = static_cast<int16_t>(rr.size() - 1);
        SetRegularRhythm(1, n, mean);
        for (int k = 0; k <= n; ++k) wa.beatpass.CycleRrIntervals[1][k] = rr[static_cast<std::size_t>(k)];
        wa.time.RecordLengthFactor = 1.0f;
        wa.beatresults.MinHeartRate = 0;
        wa.beatresults.MaxHeartRate = 1000;
        wa.beatresults.RrIrregular = 0;
    }
    static std::vector<int> Codes() {
        const WorkArea& wa = WA();
        std::vector<int> codes;
        for (int c = 1; c <= wa.cycles.CycleCount[1]; ++c) codes.push_back(wa.beatpass.CycleRhythmCode[1][c]);
        return codes;
    }
};

}  // namespace

TEST_F(RhythmIrregularity, RegularRhythmIsNotIrregularAndKeepsItsMean) {
    Setup({0, 200, 200, 200, 200, 200, 200, 200, 200, 200, 0}, 200);
    WA().patient.PatientAge = 0;
    TestRhythmIrregularity(1);
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.beatresults.RrIrregular, 0);
    EXPECT_EQ(Codes(), std::vector<int>(10, 0));
    EXPECT_EQ(wa.cycles.MeanRrInterval, 200);
    EXPECT_EQ(wa.beatpass.GroupMeanRrInterval[1], 200);
    EXPECT_EQ(wa.beatresults.MinHeartRate, 200);
    EXPECT_EQ(wa.beatresults.MaxHeartRate, 200);
    EXPECT_EQ(wa.patient.PatientAge, 1);  // raised in place for every later reader
}

TEST_F(RhythmIrregularity, AlternatingIntervalsGiveTheirCodesAndExtremes) {
    Setup({0, 150, 250, 150, 250, 150, 250, 150, 250, 150, 0}, 200);
    TestRhythmIrregularity(1);
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.beatresults.RrIrregular, 1);
    // Typical RR: mid-point 200, mean of all nine intervals (194) while the
    // band holds them; no interval has more than half the others agreeing.
    EXPECT_EQ(wa.cycles.MeanRrInterval, 194);
    // 5 after each short-long pair, 8 at the longest interval, 1 for the last
    // short interval (no interval after it).
    EXPECT_EQ(Codes(), (std::vector<int>{0, 5, 8, 5, 0, 5, 0, 5, 0, 1}));
    EXPECT_EQ(wa.beatresults.MinHeartRate, 250);
    EXPECT_EQ(wa.beatresults.MaxHeartRate, 150);
    // No interval within 20 % of 194: the group mean stays.
    EXPECT_EQ(wa.beatpass.GroupMeanRrInterval[1], 200);
}

TEST_F(RhythmIrregularity, FewerThanThreeBeatsNeverRaiseTheFlag) {
    Setup({0, 100, 0}, 200);
    TestRhythmIrregularity(1);
    EXPECT_EQ(WA().beatresults.RrIrregular, 0);
    EXPECT_EQ(WA().beatresults.MaxHeartRate, 100);  // the other steps still run
}

TEST_F(RhythmIrregularity, IrregularityFlagThresholds) {
    struct Case {
        int16_t a, b;  // two neighbouring intervals among 200s
        bool irregular;
    };
    const Case cases[] = {
        {200, 262, false}, {200, 263, true},   // 62 samples apart is still regular
        {263, 200, true},  {262, 200, false},
        // Longer by more than 45 and more than 1.4 times; 1.4 x 150 lies just
        // below 210 and 1.4 x 120 just below 168 in extended precision.
        {150, 210, true},  {150, 209, false}, {120, 168, true},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        Setup({0, k.a, k.a, k.a, k.b, k.b, k.b, 0}, 200);
        TestRhythmIrregularity(1);
        EXPECT_EQ(WA().beatresults.RrIrregular, k.irregular ? 1 : 0) << k.a << " " << k.b;
    }
}

TEST_F(RhythmIrregularity, SixTolerancePassesInSinglePrecision) {
    // Statuses 1 keep the intervals usable for the typical RR but out of the
    // agreement and the codes, so that the typical RR is the band mean alone.
    // Mid-point (180 + 220) / 2 = 200; the band of the fifth pass (t =
    // 0.10000001) keeps all seven intervals (mean 201), the sixth (t = 0.05)
    // only 200 x 4 and 209 (mean 201.8).
    Setup({0, 180, 220, 200, 200, 200, 200, 209, 0}, 150);
    for (int c = 1; c <= 8; ++c) WA().cycles.CycleStatus[1][c] = 1;
    TestRhythmIrregularity(1);
    EXPECT_EQ(WA().cycles.MeanRrInterval, 202);
}

TEST_F(RhythmIrregularity, TypicalRrUnchangedWhenTooFewIntervalsFitTheBand) {
    // A 30 s record (factor 3) needs six intervals in the band; five are not
    // enough, and no interval agrees with more than half of the others.
    Setup({0, 120, 130, 140, 150, 160, 0}, 170);
    WA().time.RecordLengthFactor = 3.0f;
    TestRhythmIrregularity(1);
    EXPECT_EQ(WA().cycles.MeanRrInterval, 170);
}

TEST_F(RhythmIrregularity, LongIntervalIsAPauseEvenBeforeAnExcludedBeat) {
    Setup({0, 200, 200, 200, 370, 200, 200, 200, 0}, 200);
    WA().cycles.CycleStatus[1][5] = 3;  // the beat after the long interval
    TestRhythmIrregularity(1);
    EXPECT_EQ(WA().beatpass.CycleRhythmCode[1][5], 6);  // C = 1.85 > 1.8
}

TEST_F(RhythmIrregularity, PauseAndLongIntervalCodes) {
    struct Case {
        int16_t interval;  // interval 4 among 200s
        int code;          // of beat 5
    };
    // Above 1.5 typical RR a pause; above the RR by more than 25 samples long.
    for (const Case& k : {Case{301, 6}, Case{300, 8}, Case{226, 8}, Case{225, 0}}) {
        ResetProcessState();
        Setup({0, 200, 200, 200, k.interval, 200, 200, 200, 200, 0}, 200);
        TestRhythmIrregularity(1);
        EXPECT_EQ(WA().beatpass.CycleRhythmCode[1][5], k.code) << k.interval;
    }
}

TEST_F(RhythmIrregularity, ImplausiblyShortPairExcludesBothBeats) {
    struct Case {
        int16_t first, second;  // intervals 5 and 6 among 200s
        bool excluded;
        int code;  // of beat 6 when not excluded
    };
    const Case cases[] = {
        {40, 60, true, 0},    // 0.5 x RR together, one under 60
        {60, 50, true, 0},
        {60, 60, false, 7},   // 0.6 x RR is not below 0.6: two short intervals together
    };
    for (const Case& k : cases) {
        ResetProcessState();
        Setup({0, 200, 200, 200, 200, k.first, k.second, 200, 200, 200, 0}, 200);
        TestRhythmIrregularity(1);
        const WorkArea& wa = WA();
        EXPECT_EQ(wa.cycles.CycleStatus[1][5], k.excluded ? 3 : 0) << k.first << " " << k.second;
        EXPECT_EQ(wa.cycles.CycleStatus[1][6], k.excluded ? 3 : 0) << k.first << " " << k.second;
        if (!k.excluded) {
            EXPECT_EQ(wa.beatpass.CycleRhythmCode[1][6], k.code) << k.first;
        }
    }
}

TEST_F(RhythmIrregularity, ExtremesAccumulateOverTheGroups) {
    Setup({0, 200, 210, 190, 200, 0}, 200);
    WA().beatresults.MinHeartRate = 230;  // left by an earlier group
    WA().beatresults.MaxHeartRate = 195;
    TestRhythmIrregularity(1);
    EXPECT_EQ(WA().beatresults.MinHeartRate, 230);
    EXPECT_EQ(WA().beatresults.MaxHeartRate, 190);
}

TEST_F(RhythmIrregularity, GroupMeanBandIsTwentyPercentInExtendedPrecision) {
    // Typical RR 300: 1.2 x 300 lies just below 360 and 0.8 x 300 just above
    // 240, so neither 360 nor 240 is in the band.
    Setup({0, 330, 300, 300, 300, 360, 240, 300, 300, 0}, 300);
    TestRhythmIrregularity(1);
    const WorkArea& wa = WA();
    ASSERT_EQ(wa.cycles.MeanRrInterval, 300);
    EXPECT_EQ(wa.beatpass.GroupMeanRrInterval[1], 305);  // 330 and 300 x 5
}

TEST_F(RhythmIrregularity, GroupWithTooFewIntervalsInTheBandKeepsItsMean) {
    Setup({0, 100, 100, 100, 0}, 100);  // three intervals, not above 3 x factor
    WA().beatpass.GroupMeanRrInterval[1] = 130;
    TestRhythmIrregularity(1);
    EXPECT_EQ(WA().beatpass.GroupMeanRrInterval[1], 130);
}

// A 2:1 rhythm: seven intervals of 100 make the typical RR 100, below 0.9 x
// the group mean and below 150; four intervals about twice as long agree
// with each other (ratios under 1.1) and, three agreeing at a 10 s record,
// take over.  Of the four (equal agreement) the one nearest 2 x 100 wins,
// whatever their order.  A group mean of 111 (0.9 x 111 = 99.9) or a record
// factor of 1.1 (3 < 3.3) leaves the typical RR at 100.
TEST_F(RhythmIrregularity, TwoToOneRhythmTakesTheDoubleInterval) {
    struct Case {
        int16_t group_mean;
        float factor;
        int16_t typical;
    };
    for (const Case& k : {Case{200, 1.0f, 200}, Case{112, 1.0f, 200}, Case{111, 1.0f, 100}, Case{200, 1.1f, 100}}) {
        ResetProcessState();
        Setup({0, 100, 100, 100, 205, 100, 195, 100, 200, 100, 210, 100, 0}, 200);
        WA().beatpass.GroupMeanRrInterval[1] = k.group_mean;
        WA().time.RecordLengthFactor = k.factor;
        TestRhythmIrregularity(1);
        EXPECT_EQ(WA().cycles.MeanRrInterval, k.typical) << k.group_mean << " " << k.factor;
    }
}

// Normal and ventricular beats alternating (statuses 0, 4, 0, 4 ...): only
// the interval into an extrasystole counts for the longest RR and only the
// one out of it for the shortest; with fewer than half the intervals between
// two normal beats both extremes become the rounded mean of the two
// (141 + 260) / 2 = 200.5 -> 200, half to even.  A typical RR of 141 (the
// short interval not below it) leaves them.
TEST_F(RhythmIrregularity, AlternatingExtrasystolesAverageTheExtremes) {
    struct Case {
        int16_t typical;
        int16_t longest, shortest;
    };
    for (const Case& k : {Case{200, 200, 200}, Case{141, 141, 260}}) {
        ResetProcessState();
        Setup({0, 141, 260, 141, 260, 141, 260, 141, 260, 0}, k.typical);
        for (int c = 2; c <= 8; c += 2) WA().cycles.CycleStatus[1][c] = 4;
        TestRhythmIrregularity(1);
        EXPECT_EQ(WA().beatresults.MinHeartRate, k.longest) << k.typical;
        EXPECT_EQ(WA().beatresults.MaxHeartRate, k.shortest) << k.typical;
    }
}
