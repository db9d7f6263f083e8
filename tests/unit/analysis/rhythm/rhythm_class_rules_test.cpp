// The last two steps of the rhythm analysis on hand-filled tables: the PQ of
// the whole-ECG row, the PQ from extra atrial waves with its early end, the
// long-cycle and slow-rate AV-block rules with a P-wave vote played by the
// test, the atrial interval, the last flutter rules; then the rhythm class
// from the flags, the P and PQ durations of the dissociated classes, the
// Mobitz type 1 class from the PQ spread, the atrial rate, the conduction
// ratio and the rate fields.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/rhythm/blocked_pwave_vote.h"
#include "analysis/rhythm/rhythm.h"
#include "analysis/work_area.h"
#include "support/process_state.h"
#include "support/rhythm_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class RhythmClassRules : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        SetRhythmLayout(12);
    }
    void TearDown() override {
        SetBlockedPWaveVoteForTesting({});
        ProcessStateTest::TearDown();
    }
    static Tpar& Rec() { return WA().meas.Measurements; }
    static uint8_t& Flag(int f) { return WA().final_stage.RhythmFlags[f]; }
    static int16_t Class() { return Rec().EcgCodes[6]; }
    // A regular group of n normal cycles at the given interval.
    static void Regular(int n, int16_t rr) {
        SetGroupCycles(1, std::vector<uint8_t>(static_cast<std::size_t>(n), 0), {rr});
        SetMeanRr(rr);
    }
    // The P-wave vote finds a P wave of its own before every cycle; the
    // calls are recorded as (cycle, mode).
    std::vector<std::pair<int, int>> calls_;
    void VoteForEveryCycle() {
        SetBlockedPWaveVoteForTesting([this](int16_t, int16_t cycle, uint8_t mode, int16_t& counter) {
            calls_.emplace_back(cycle, mode);
            if (mode == kPVoteCounting) ++counter;
        });
    }
};

// ---------------------------------------------------------------------------
// Rhythm class, atrial rate and conduction ratio.

TEST_F(RhythmClassRules, ClassIsTheHighestFlagWithItsOverrides) {
    struct Case {
        std::vector<std::pair<int, uint8_t>> flags;
        int16_t expected;
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {{{3, 1}, {9, 1}}, 9},
        {{{9, 1}, {12, 1}}, 12},
        {{{6, 2}, {8, 1}}, 6},          // complete AV block wins over Mobitz 2
        {{{6, 1}, {10, 1}}, 10},        // ... but not over classes from 9 on
        {{{7, 1}, {15, 1}}, 15},        // blocked atrial extrasystoles over SA block
        {{{9, 1}, {15, 1}}, 9},
        {{{1, 1}, {15, 1}}, 15},
        {{{6, 1}, {15, 1}}, 6},
        {{{14, 1}, {1, 1}}, 14},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        SetRhythmLayout(12);
        for (const auto& [f, v] : k.flags) Flag(f) = v;
        SetRhythmClassAndAvRatio();
        EXPECT_EQ(Class(), k.expected) << "first flag " << (k.flags.empty() ? -1 : k.flags[0].first);
    }
}

TEST_F(RhythmClassRules, DissociatedClassesLoseThePAndPqDurationsBelowLayoutMode3) {
    for (uint8_t mode : {uint8_t{0}, uint8_t{2}, uint8_t{3}, uint8_t{5}}) {
        for (int flag : {9, 6, 8}) {
            ResetProcessState();
            SetRhythmLayout(12);
            WA().layout.LeadLayoutMode = mode;
            Flag(flag) = 1;
            Rec().Values[0][24] = 0.1f;
            Rec().Values[0][25] = 0.16f;
            SetRhythmClassAndAvRatio();
            const bool cleared = mode < 3 && flag != 8;
            EXPECT_EQ(Rec().Values[0][25], cleared ? 0.0f : 0.16f) << "mode " << int(mode) << " flag " << flag;
            EXPECT_EQ(Rec().Values[0][24], cleared ? 0.0f : 0.1f);
        }
    }
}

TEST_F(RhythmClassRules, MobitzType1FromTheSpreadOfTheCyclePq) {
    WorkArea& wa = WA();
    wa.migration.MigrationState = 2;
    wa.pwave.LargestCyclePq = 0.40f;
    wa.pwave.SmallestCyclePq = 0.20f;
    wa.beatresults.RrIrregular = 1;
    Flag(1) = 1;
    SetRhythmClassAndAvRatio();
    EXPECT_EQ(Class(), 10);
    EXPECT_EQ(Rec().Values[0][37], 0.20f);  // smallest
    EXPECT_EQ(Rec().Values[0][38], 0.40f);  // largest

    // Each condition is needed.
    struct Case {
        uint8_t migration;
        float largest, smallest;
        uint8_t irregular;
        int flag;
    };
    for (const Case& k : {Case{1, 0.40f, 0.20f, 1, 1}, Case{2, 0.29f, 0.10f, 1, 1}, Case{2, 0.40f, 0.30f, 1, 1},
                          Case{2, 0.40f, 0.20f, 0, 1}, Case{2, 0.40f, 0.20f, 1, 6}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        WA().migration.MigrationState = k.migration;
        WA().pwave.LargestCyclePq = k.largest;
        WA().pwave.SmallestCyclePq = k.smallest;
        WA().beatresults.RrIrregular = k.irregular;
        Flag(k.flag) = 1;
        SetRhythmClassAndAvRatio();
        EXPECT_EQ(Class(), k.flag);
        EXPECT_EQ(Rec().Values[0][37], 0.0f);
    }
}

TEST_F(RhythmClassRules, ConductionRatioOfFlutterAtThreeHeartRates) {
    struct Case {
        int16_t rate;
        int16_t code34;
    };
    for (const Case& k : {Case{150, 2}, Case{100, 3}, Case{120, 1}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        WorkArea& wa = WA();
        Flag(12) = 1;
        wa.atrial.AtrialRate = 300;
        wa.beatresults.HeartRate = k.rate;
        wa.beatresults.MaxHeartRate = k.rate;
        wa.beatresults.MinHeartRate = k.rate;
        SetRhythmClassAndAvRatio();
        EXPECT_EQ(Class(), 12);
        EXPECT_EQ(Rec().Values[0][36], 300.0f);
        EXPECT_EQ(Rec().EcgCodes[34], k.code34) << "rate " << k.rate;
    }
}

TEST_F(RhythmClassRules, ConductionRatioNeedsASteadyRateAndARate) {
    WorkArea& wa = WA();
    Flag(12) = 1;
    wa.atrial.AtrialRate = 300;
    wa.beatresults.HeartRate = 150;
    wa.beatresults.MaxHeartRate = 170;  // 30 apart: more than a tenth of 150
    wa.beatresults.MinHeartRate = 140;
    SetRhythmClassAndAvRatio();
    EXPECT_EQ(Rec().EcgCodes[34], 1);

    // Without a heart rate there is no ratio (and no division by zero).
    ResetProcessState();
    SetRhythmLayout(12);
    Flag(12) = 1;
    WA().atrial.AtrialRate = 300;
    SetRhythmClassAndAvRatio();
    EXPECT_EQ(Rec().EcgCodes[34], 1);
    EXPECT_EQ(Rec().Values[0][36], 300.0f);
}

TEST_F(RhythmClassRules, AtrialRateOfTheAvBlocksFromTheAtrialInterval) {
    Flag(6) = 1;
    SetRhythmClassAndAvRatio();
    EXPECT_EQ(Rec().Values[0][36], 0.0f);  // no atrial interval: unchanged

    ResetProcessState();
    SetRhythmLayout(12);
    Flag(6) = 1;
    WA().rhythm.AtrialWaveInterval = 130;
    SetRhythmClassAndAvRatio();
    EXPECT_EQ(Rec().Values[0][36], 115.0f);  // 15000 / 130 = 115.4

    ResetProcessState();
    SetRhythmLayout(12);
    Flag(1) = 1;
    WA().rhythm.AtrialWaveInterval = 130;
    WA().atrial.AtrialRate = 250;
    SetRhythmClassAndAvRatio();
    EXPECT_EQ(Rec().Values[0][36], 0.0f);  // arrhythmia: no atrial rate
}

TEST_F(RhythmClassRules, RateFieldsOfRow0AndRow1) {
    BeatPassResults& r = WA().beatresults;
    r.HeartRate = 72;
    r.MinHeartRate = 66;
    r.MaxHeartRate = 80;
    r.MeanRrHeartRate = 70;
    SetRhythmClassAndAvRatio();
    const auto& v = Rec().Values;
    EXPECT_EQ(v[0][31], 70.0f);
    EXPECT_EQ(v[0][32], 66.0f);
    EXPECT_EQ(v[0][33], 80.0f);
    EXPECT_EQ(v[1][31], 72.0f);
    EXPECT_EQ(v[1][32], 66.0f);
    EXPECT_EQ(v[1][33], 80.0f);
}

// ---------------------------------------------------------------------------
// PQ, atrial interval and AV-block rules.

TEST_F(RhythmClassRules, RowPqFromTheAveragedPq) {
    struct Case {
        float dpq0, characteristic_p, pq, p_duration;
    };
    for (const Case& k : {Case{0.10f, 0, 0.102f, 0}, Case{0.12f, 0, 0.12f, 0}, Case{0.16f, 0, 0.16f, 0},
                          Case{0.12f, 0.14f, 0.12f, 0.12f}, Case{0.20f, 0.10f, 0.20f, 0.10f},
                          Case{0.0f, 0.10f, 0.0f, 0.10f}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        Regular(12, 200);
        WA().pwave.wespq = 10.0f;
        WA().pwave.dpq0 = k.dpq0;
        WA().pwave.CharacteristicP = k.characteristic_p;
        ApplyPqAndAvBlockRules();
        EXPECT_FLOAT_EQ(Rec().Values[0][25], k.pq) << "dpq0 " << k.dpq0;
        EXPECT_FLOAT_EQ(Rec().Values[0][24], k.p_duration);
    }
    // A PQ already in the row is kept (and lengthened when short).
    ResetProcessState();
    SetRhythmLayout(12);
    Regular(12, 200);
    WA().pwave.wespq = 10.0f;
    WA().pwave.dpq0 = 0.18f;
    Rec().Values[0][25] = 0.11f;
    ApplyPqAndAvBlockRules();
    EXPECT_FLOAT_EQ(Rec().Values[0][25], 0.112f);
}

// Extra atrial waves 200 samples before every QRS onset of a 10-s group.
void PlaceExtraWaves(int n) {
    WorkArea& wa = WA();
    for (int c = 1; c <= n; ++c)
        wa.final_stage.GroupExtraWavePosition[1][c] = wa.points.CycleReference[1][c] - 200;
}

TEST_F(RhythmClassRules, PqFromExtraWavesAtFiftyPerMinute) {
    Regular(9, 300);
    PlaceExtraWaves(9);
    Flag(5) = 1;
    ApplyPqAndAvBlockRules();
    EXPECT_FLOAT_EQ(WA().pwave.dpq0, 0.84f);
    EXPECT_FLOAT_EQ(Rec().Values[0][25], 0.84f);
    EXPECT_EQ(Flag(5), 1);
}

TEST_F(RhythmClassRules, ImplausibleExtraWavePqEndsTheRulesAtSixtyPerMinute) {
    Regular(10, 250);
    PlaceExtraWaves(10);
    for (int f : {1, 5, 8, 11, 12, 13}) Flag(f) = 1;
    WA().final_stage.AtrialEctopyCode = 2;  // would set flag 1 had the rules gone on
    ApplyPqAndAvBlockRules();
    EXPECT_EQ(WA().pwave.dpq0, 0.0f);
    EXPECT_EQ(Rec().Values[0][25], 0.0f);
    for (int f = 0; f <= 11; ++f) EXPECT_EQ(Flag(f), 0) << "flag " << f;
    EXPECT_EQ(Flag(12), 1);
    EXPECT_EQ(Flag(13), 1);
    EXPECT_EQ(WA().rhythm.AtrialWaveInterval, 210);  // the extra-wave mean plus 10
    SetRhythmClassAndAvRatio();
    EXPECT_EQ(Class(), 13);
}

TEST_F(RhythmClassRules, ExtraWavePqOnlyWithoutAStrongAveragedPq) {
    Regular(9, 300);
    PlaceExtraWaves(9);
    WA().pwave.wespq = 0.5f;
    WA().pwave.dpq0 = 0.16f;
    ApplyPqAndAvBlockRules();
    EXPECT_FLOAT_EQ(WA().pwave.dpq0, 0.16f);
    EXPECT_FLOAT_EQ(Rec().Values[0][25], 0.16f);
}

// A long cycle 5 (code 6) after an interval of `factor` times the group
// mean of 250, with a cycle PQ `extra` above dpq0 and the given P weight.
void LongCycle(double factor, float extra, float weight, int16_t age) {
    WorkArea& wa = WA();
    std::vector<int16_t> rr(11, 250);
    rr[4] = static_cast<int16_t>(250 * factor);
    SetGroupCycles(1, std::vector<uint8_t>(10, 0), rr, {0, 0, 0, 0, 6});
    SetMeanRr(250);
    wa.patient.PatientAge = age;
    wa.pwave.wespq = 10.0f;
    wa.pwave.dpq0 = 0.16f;
    wa.pwave.CyclePq[1][5] = 0.16f + extra;
    wa.pwave.PWaveWeight[1][5] = weight;
}

TEST_F(RhythmClassRules, LongCycleWithALatePWaveSetsTransientAvBlock) {
    VoteForEveryCycle();
    LongCycle(1.5, 0.25f, 7.0f, 16);
    ApplyPqAndAvBlockRules();
    EXPECT_EQ(Flag(5), 1);
    EXPECT_EQ(Rec().EcgCodes[20], 1);  // the strong late P is the cycle's own
    // The blocked-P vote of the long cycle (flags mode), then the second
    // vote of the transient block (interval 375 > 350).
    EXPECT_EQ(calls_, (std::vector<std::pair<int, int>>{{5, 0}, {5, 0}}));
    SetRhythmClassAndAvRatio();
    EXPECT_EQ(Class(), 5);

    for (auto [age, extra, weight] : {std::tuple{15, 0.25f, 7.0f}, std::tuple{16, 0.15f, 7.0f},
                                       std::tuple{16, 0.25f, 5.0f}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        LongCycle(1.5, extra, weight, static_cast<int16_t>(age));
        ApplyPqAndAvBlockRules();
        EXPECT_EQ(Flag(5), 0) << age << " " << extra << " " << weight;
    }
}

TEST_F(RhythmClassRules, BlockedPWaveInALongCycleSetsCode20) {
    struct Case {
        double factor;
        int16_t age;
        int16_t mark;
        int16_t code20;
    };
    for (const Case& k : {Case{1.8, 40, 2, 4}, Case{1.5, 40, 2, 2}, Case{1.5, 15, 2, 1}, Case{1.8, 40, 1, 1}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        LongCycle(k.factor, 0.0f, 0.0f, k.age);
        WA().migration.MigrationMark[1][5] = k.mark;  // above LeadQuorum2 (1 with 12 channels)
        ApplyPqAndAvBlockRules();
        EXPECT_EQ(Rec().EcgCodes[20], k.code20) << k.factor << " " << k.age << " " << k.mark;
    }
}

TEST_F(RhythmClassRules, AvBlockWithdrawsFibrillation) {
    Regular(10, 250);
    Flag(9) = 1;
    Flag(6) = 1;
    ApplyPqAndAvBlockRules();
    EXPECT_EQ(Flag(9), 0);

    // Flutter keeps its fibrillation flag: the long-cycle rules do not run.
    ResetProcessState();
    SetRhythmLayout(12);
    Regular(10, 250);
    Flag(9) = 1;
    Flag(6) = 1;
    Flag(12) = 1;
    ApplyPqAndAvBlockRules();
    EXPECT_EQ(Flag(9), 1);
}

TEST_F(RhythmClassRules, SlowRegularRhythmWithPWavesBeforeEveryCycle) {
    struct Case {
        uint8_t migration;
        int flag;
        int16_t cls;
    };
    for (const Case& k : {Case{2, 6, 6}, Case{3, 6, 6}, Case{0, 8, 8}, Case{1, 8, 8}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        calls_.clear();
        VoteForEveryCycle();
        Regular(8, 333);  // 45 per minute
        WA().pwave.wespq = 10.0f;
        WA().pwave.dpq0 = 0.16f;
        WA().migration.MigrationState = k.migration;
        ApplyPqAndAvBlockRules();
        EXPECT_EQ(Flag(k.flag), 1) << "migration " << int(k.migration);
        EXPECT_EQ(calls_.size(), 7u);  // cycles 2..8, counting
        SetRhythmClassAndAvRatio();
        EXPECT_EQ(Class(), k.cls);
    }
}

TEST_F(RhythmClassRules, SlowRateVoteByIrregularityAndMigration) {
    struct Case {
        uint8_t migration;
        float dpq0;
        int flag;
        uint8_t value;
    };
    for (const Case& k : {Case{0, 0.0f, 6, 2}, Case{0, 0.16f, 8, 1}, Case{2, 0.16f, 10, 1}, Case{3, 0.16f, 6, 2}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        VoteForEveryCycle();
        Regular(8, 333);
        WA().beatresults.RrIrregular = 1;
        WA().pwave.wespq = 10.0f;
        WA().pwave.dpq0 = k.dpq0;
        WA().migration.MigrationState = k.migration;
        ApplyPqAndAvBlockRules();
        EXPECT_EQ(Flag(k.flag), k.value) << "migration " << int(k.migration) << " dpq0 " << k.dpq0;
    }
}

TEST_F(RhythmClassRules, SlowRateVoteNeedsASlowRateAndAPqThatFits) {
    // 55 per minute: no vote at all.
    VoteForEveryCycle();
    Regular(9, 273);
    WA().pwave.wespq = 10.0f;
    WA().pwave.dpq0 = 0.16f;
    ApplyPqAndAvBlockRules();
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(Flag(8), 0);

    // A PQ longer than 0.65 of the RR interval: the votes are not believed.
    ResetProcessState();
    SetRhythmLayout(12);
    VoteForEveryCycle();
    Regular(8, 333);
    WA().pwave.wespq = 10.0f;
    WA().pwave.dpq0 = 0.9f;
    ApplyPqAndAvBlockRules();
    EXPECT_EQ(Flag(8), 0);
    EXPECT_EQ(Flag(6), 0);
}

TEST_F(RhythmClassRules, AtrialIntervalFromExtraWavesOrTheShortestPpInterval) {
    WorkArea& wa = WA();
    Regular(10, 250);
    wa.pwave.wespq = 10.0f;
    wa.migration.MinPP = 240;
    ApplyPqAndAvBlockRules();
    EXPECT_EQ(wa.rhythm.AtrialWaveInterval, 240);

    ResetProcessState();
    SetRhythmLayout(12);
    Regular(10, 250);
    wa.pwave.wespq = 10.0f;
    wa.migration.MinPP = 240;
    for (int c = 1; c <= 10; ++c) {
        wa.pwave.PWaveWeight[1][c] = 8.0f;  // above 7 x LeadShareFactor (1.0)
        wa.migration.PPosition[1][c] = wa.points.CycleReference[1][c] - 40;
        wa.final_stage.GroupExtraWavePosition[1][c] = wa.migration.PPosition[1][c] - (c % 2 ? 120 : 126);
    }
    ApplyPqAndAvBlockRules();
    EXPECT_EQ(wa.rhythm.AtrialWaveInterval, 123);  // 120 and 126 over cycles 2..10: 1110 / 9 = 123.3
}

// Regular P-P intervals with a PQ that wanders from the averaged PQ: the
// long cycle 5 (code 6 after 1.5 x the group mean) with a late, strong P wave
// marks transient AV block (flag 5), and an arrhythmia mark a possible
// migration (flag 2).  A 15-year-old, so that the long-cycle rules before
// leave flag 5 alone.  Atrial interval 240 (the shortest P-P interval);
// nine P-P pairs of strong P waves (five where cycles 7..10 have weak ones);
// averaged PQ 0.16 s, cycle 5's PQ 0.41 s; the PQs count far, off or near
// over cycles 2..10 with a strong P wave.
TEST_F(RhythmClassRules, WanderingPqWithRegularPpIntervalsMarksTransientBlock) {
    struct Case {
        const char* name;
        int off_pp;        // pairs 240 apart replaced by 300 (from pair 1 on)
        int doubled_pp;    // pairs 480 apart (from pair 9 down)
        int far, mid;      // cycles 2.. with a PQ 0.14 or 0.1 s from the averaged (cycle 5 always far)
        int weak_from;     // cycles from here on with a weak P (weight 2), left out of the counts
        uint8_t migration_state;
        bool migration_flag;
        uint8_t arrhythmia;
        uint8_t flag5, flag2;
    };
    const std::vector<Case> cases = {
        {"four of nine PQs far", 0, 0, 4, 0, 11, 1, false, 1, 1, 1},
        {"three far", 0, 0, 3, 0, 11, 1, false, 1, 0, 0},
        {"three far and one 0.1 s off", 0, 0, 3, 1, 11, 1, false, 1, 1, 1},
        {"two of five PQs far: 1.5 x 2 = 3 near", 0, 0, 2, 0, 7, 1, false, 1, 1, 1},
        {"four P-P intervals off", 4, 0, 4, 0, 11, 1, false, 1, 0, 0},
        {"three off, three at twice the interval", 3, 3, 4, 0, 11, 1, false, 1, 1, 1},
        {"no migration state", 0, 0, 4, 0, 11, 0, false, 1, 0, 0},
        {"migration flag set", 0, 0, 4, 0, 11, 1, true, 1, 0, 1},
        {"no arrhythmia mark", 0, 0, 4, 0, 11, 1, false, 0, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetRhythmLayout(12);
        VoteForEveryCycle();
        WorkArea& wa = WA();
        std::vector<int16_t> rr(11, 250);
        rr[4] = 375;
        SetGroupCycles(1, std::vector<uint8_t>(10, 0), rr, {0, 0, 0, 0, 6});
        SetMeanRr(250);
        wa.patient.PatientAge = 15;
        wa.pwave.wespq = 10.0f;
        wa.pwave.dpq0 = 0.16f;
        wa.migration.MinPP = 240;
        wa.migration.MigrationState = k.migration_state;
        wa.rhythm.ArrhythmiaMark = k.arrhythmia;
        if (k.migration_flag) Flag(4) = 1;
        for (int c = 1; c <= 10; ++c) {
            wa.pwave.PWaveWeight[1][c] = c >= k.weak_from ? 2.0f : 8.0f;
            wa.pwave.CyclePq[1][c] = 0.16f;
        }
        for (int c = 1; c <= 9; ++c)
            wa.migration.PPInterval[1][c] = c <= k.off_pp ? 300 : c > 9 - k.doubled_pp ? 480 : 240;
        wa.pwave.CyclePq[1][5] = 0.41f;
        int far = k.far - 1, mid = k.mid;
        for (int c = k.weak_from < 11 ? 2 : 6; c <= 10; ++c) {
            if (c == 5) continue;
            if (far > 0) {
                wa.pwave.CyclePq[1][c] = 0.30f;
                --far;
            } else if (mid > 0) {
                wa.pwave.CyclePq[1][c] = 0.26f;
                --mid;
            }
        }
        ApplyPqAndAvBlockRules();
        EXPECT_EQ(wa.rhythm.AtrialWaveInterval, 240);
        EXPECT_EQ(Flag(5), k.flag5);
        EXPECT_EQ(Flag(2), k.flag2);
    }
}

TEST_F(RhythmClassRules, LastFlutterRules) {
    WorkArea& wa = WA();
    Regular(10, 250);
    wa.pwave.wespq = 10.0f;
    wa.atrial.AtrialAmplitudeSum = 8;
    wa.final_stage.P_energ = 0.5f;
    wa.final_stage.PEnergyClearLeads = 0.2f;
    Flag(8) = 1;
    ApplyPqAndAvBlockRules();
    EXPECT_EQ(Flag(13), 1);

    ResetProcessState();
    SetRhythmLayout(12);
    Regular(8, 333);  // 45 per minute, no vote
    wa.pwave.wespq = 10.0f;
    wa.atrial.AtrialAmplitudeSum = 5;
    wa.final_stage.P_energ = 0.5f;
    ApplyPqAndAvBlockRules();
    EXPECT_EQ(Flag(3), 1);
    EXPECT_EQ(Flag(13), 0);

    // The energy products are single precision: 10 x 5.6 is 56 = 7 x 8, not
    // below it (in extended precision 55.999999 would be), so with AAS 8 the
    // rules stay out; at AAS 9 they apply.
    for (const int16_t sum : {8, 9}) {
        SCOPED_TRACE("AAS " + std::to_string(sum));
        ResetProcessState();
        SetRhythmLayout(12);
        Regular(10, 250);
        wa.pwave.wespq = 10.0f;
        wa.atrial.AtrialAmplitudeSum = sum;
        wa.final_stage.P_energ = 5.6f;
        Flag(8) = 1;
        ApplyPqAndAvBlockRules();
        EXPECT_EQ(Flag(13), sum == 9 ? 1 : 0);
    }
}

TEST_F(RhythmClassRules, SupraventricularMarkSetsTheArrhythmiaFlag) {
    Regular(10, 250);
    WA().pwave.wespq = 10.0f;
    WA().final_stage.AtrialEctopyCode = 1;
    ApplyPqAndAvBlockRules();
    EXPECT_EQ(Flag(1), 1);
}

}  // namespace
