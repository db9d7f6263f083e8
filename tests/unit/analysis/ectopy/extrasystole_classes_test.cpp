// The three extrasystole classifications on hand-filled cycle tables: the
// class patterns (single, every third, every second, pairs, several) of
// ventricular, aberrant and narrow-complex extrasystoles with their
// whole-ECG class codes 21, 26 and 17; late cycles after a pause; the
// coupling spreads and the pause test under flutter or fibrillation;
// intervals between ventricular extrasystoles in multiples; early and
// interpolated cycles; the atrial wave hidden in the preceding T wave.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/ectopy/ectopy.h"
#include "analysis/work_area.h"
#include "support/process_state.h"
#include "support/rhythm_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Statuses = std::vector<uint8_t>;
using Intervals = std::vector<int16_t>;

// Every test here follows the same path: Start clears the work area, SetCycles fills one group's
// tables, a test may then overwrite single inputs, and one classification runs before its codes
// are read back. The order matters, because Start discards whatever was set before it.
class ExtrasystoleClasses : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        // Twelve leads in one group suit tests that need only one table. Tests with a table of
        // cases call Start again for each row, so no code or flag from one row reaches the next.
        Start(12);
    }
    // A fresh work area with one group of `channels` leads (or three groups
    // of four) and mean intervals of `mean_rr` samples.
    static void Start(int16_t channels, int16_t mean_rr = 200, bool three_groups = false) {
        // The reset has to come first, since the layout and the mean intervals are written into
        // the work area it clears.
        ResetProcessState();
        SetRhythmLayout(channels, three_groups);
        SetMeanRr(mean_rr);
    }
    // The group's cycles with QRS onsets placed by their intervals (cycle 1
    // at sample 1000).
    static void SetCycles(int16_t g, const Statuses& statuses, const Intervals& rr) {
        SetGroupCycles(g, statuses, rr);
        // Onsets are running sums of the intervals, so the distance between two onsets equals the
        // RR interval between them. With intervals {200, 200, 100}, cycles 1, 2 and 3 lie at 1000,
        // 1200 and 1300. The first value is the stretch before cycle 1 and moves no onset; value
        // c, counted from 0, is the interval from cycle c to cycle c + 1, so the coupling of cycle
        // 3 is value 2.
        int32_t onset = 1000;
        for (int c = 1; c <= WA().cycles.CycleCount[g]; ++c) {
            WA().points.CycleReference[g][c] = onset;
            // Both position tables get the same sample, so a test that wants cycles without
            // positions has to clear both.
            WA().beatpass.FusedQrsOnset[g][c] = onset;
            onset += WA().beatpass.CycleRrIntervals[g][c];
        }
    }
    // Returned by reference because some tests preset a code that an earlier step would have left,
    // as well as reading results.
    static int16_t& Code(int k) { return WA().meas.Measurements.EcgCodes[k]; }
    static uint8_t Ventricular() { return WA().beatpass.VentricularEctopyCode; }
    static uint8_t Aberrant() { return WA().final_stage.AberrantEctopyCode; }
    static uint8_t Narrow() { return WA().final_stage.AtrialEctopyCode; }
};

// ---------------------------------------------------------------------------
// Ventricular extrasystoles.

TEST_F(ExtrasystoleClasses, VentricularClassPatterns) {
    struct Case {
        const char* what;
        Statuses s;
        uint8_t cls;  // VentricularEctopyCode and code 21 (1 = left as it was)
    };
    // Distances between ectopic cycles decide the class. Cycles 2, 4 and 6 give two steps of two
    // cycles (2 to 4, 4 to 6) and so class 4, while 3 and 5 give a single step and fall to class
    // 6. Likewise 4 and 7 give 6, and adding cycle 10 makes a second step of three and class 3.
    // Status 10 counts towards repeated patterns and couplets, but yields 2 or 6 only with the
    // help of a status-4 cycle.
    const Case cases[] = {
        {"one extrasystole", {0, 0, 0, 4, 0, 0, 0, 0}, 2},
        {"bigeminy found twice", {0, 4, 0, 4, 0, 4, 0, 0}, 4},
        {"every second cycle found once: several", {0, 0, 4, 0, 4, 0, 0, 0}, 6},
        {"trigeminy found twice", {0, 4, 0, 0, 4, 0, 0, 4, 0}, 3},
        {"V N N V once: several, no trigeminy", {0, 0, 0, 4, 0, 0, 4, 0, 0, 0}, 6},
        {"a third at cycle 10 makes trigeminy", {0, 0, 0, 4, 0, 0, 4, 0, 0, 4, 0}, 3},
        {"couplet", {0, 0, 4, 4, 0, 0, 0}, 5},
        {"two isolated extrasystoles", {0, 4, 0, 0, 0, 0, 4, 0, 0}, 6},
        {"the last cycle is not counted among the pairs", {0, 0, 4, 0, 0, 0, 0, 4}, 2},
        {"a single status-10 cycle: no class", {0, 0, 10, 0, 0, 0}, 0},
        {"status-10 bigeminy", {0, 10, 0, 10, 0, 10, 0}, 4},
        {"status-10 couplet", {0, 0, 10, 10, 0, 0}, 5},
        {"two isolated status-10 cycles: never several", {0, 10, 0, 0, 0, 10, 0, 0}, 0},
        {"status 10 with one extrasystole", {0, 4, 0, 0, 0, 10, 0, 0}, 6},
        {"no ventricular-kind cycle", {0, 1, 5, 0, 3, 0}, 0},
    };
    for (const Case& k : cases) {
        Start(12);
        SetCycles(1, k.s, {200});
        ClassifyVentricularExtrasystoles();
        EXPECT_EQ(Ventricular(), k.cls) << k.what;
        // Classes 0 and 1 leave the whole-ECG code at its starting value of 1, so a row with class
        // 0 still expects 1 here.
        EXPECT_EQ(Code(21), k.cls > 1 ? k.cls : 1) << k.what;
        // All intervals equal the mean of 200, so no cycle can count as late and the code for late
        // cycles has to stay at 1.
        EXPECT_EQ(Code(25), 1) << k.what;
    }
}

// A late single cycle is taken out of the extrasystoles: its class falls to 0, code 21 stays 1,
// and code 25 reports it instead, with 2 after a pause and 4 after a long one. A late pair keeps
// class 5 and gives code 25 the value 3. The first cycle is judged by the stretch before it, which
// must exceed 1.3 x 200 = 260, so 261 is late and 260 is not. A status-3 cycle just before
// switches the test off.
TEST_F(ExtrasystoleClasses, LateVentricularCycles) {
    struct Case {
        const char* what;
        Statuses s;
        Intervals rr;
        bool flutter;
        uint8_t cls;
        int16_t code21, code25;
    };
    // Mean RR and group mean 200: late after more than 240 (1.2 x), the
    // second cycle after more than 340 (1.7 x), long pause above 370.
    const Case cases[] = {
        {"after a pause", {0, 0, 0, 4, 0, 0}, {200, 200, 200, 300, 200}, false, 0, 1, 2},
        {"after a long pause", {0, 0, 0, 4, 0, 0}, {200, 200, 200, 371, 200}, false, 0, 1, 4},
        {"pause of 1.85 group means", {0, 0, 0, 4, 0, 0}, {200, 200, 200, 370, 200}, false, 0, 1, 2},
        // 1.2 x 200 in extended precision lies just below 240.
        {"after 1.2 mean RR", {0, 0, 0, 4, 0, 0}, {200, 200, 200, 240, 200}, false, 0, 1, 2},
        {"not after 239", {0, 0, 0, 4, 0, 0}, {200, 200, 200, 239, 200}, false, 2, 2, 1},
        {"second cycle, 300 is not enough", {0, 4, 0, 0}, {200, 300, 200}, false, 2, 2, 1},
        {"second cycle after 1.7 mean RR", {0, 4, 0, 0}, {200, 341, 200}, false, 0, 1, 2},
        {"first cycle after a long stretch", {4, 0, 0, 0}, {261, 200}, false, 0, 1, 2},
        {"first cycle after 1.3 mean RR", {4, 0, 0, 0}, {260, 200}, false, 2, 2, 1},
        {"after an excluded cycle", {0, 0, 3, 4, 0}, {200, 200, 200, 300, 200}, false, 2, 2, 1},
        {"under flutter every one is an extrasystole", {0, 0, 0, 4, 0, 0}, {200, 200, 200, 300, 200}, true, 2, 2, 1},
        {"a pair after a pause", {0, 0, 0, 4, 4, 0, 0}, {200, 200, 200, 300, 200}, false, 5, 5, 3},
        {"late status-10 cycle", {0, 0, 0, 10, 0, 0}, {200, 200, 200, 300, 200}, false, 0, 1, 2},
    };
    for (const Case& k : cases) {
        Start(12);
        SetCycles(1, k.s, k.rr);
        // Set after Start, which would clear it. With the flag up, the same interval of 300 that
        // makes a cycle late in the first row leaves it an extrasystole of class 2.
        if (k.flutter) WA().final_stage.RhythmFlags[12] = 1;
        ClassifyVentricularExtrasystoles();
        EXPECT_EQ(Ventricular(), k.cls) << k.what;
        EXPECT_EQ(Code(21), k.code21) << k.what;
        EXPECT_EQ(Code(25), k.code25) << k.what;
    }
}

// Code 22 goes to 2 when the couplings of single extrasystoles spread by more than a limit that 25
// samples pass and 20 do not. It goes to 3 when the couplings also stray from their own mean: 100
// and 140 lie 20 either side of 120. With only two couplings that second step needs
// AberrantReturnFlag.
TEST_F(ExtrasystoleClasses, VentricularCouplingSpreads) {
    struct Case {
        const char* what;
        Statuses s;
        Intervals rr;
        int16_t code22;
        uint8_t return_flag = 0;  // AberrantReturnFlag
        int16_t code23 = 1;       // as an earlier step left it
    };
    // In the spread rows the coupling and the interval after it add up to 400, two normal
    // intervals, so the rows differ only in how early the extrasystoles come. In the first row the
    // couplings are the intervals before cycles 2, 5 and 8: 100, 110 and 125.
    const Case cases[] = {
        // Single extrasystoles at 2, 5 and 8.
        {"couplings 100, 110, 125 (spread 25)", {0, 4, 0, 0, 4, 0, 0, 4, 0, 0},
         {200, 100, 300, 200, 110, 290, 200, 125, 275, 200}, 2},
        {"couplings 100, 110, 120 (spread 20)", {0, 4, 0, 0, 4, 0, 0, 4, 0, 0},
         {200, 100, 300, 200, 110, 290, 200, 120, 280, 200}, 1},
        // Bigeminy whose couplings lie 20 either side of their mean of 120;
        // the first interval between extrasystoles, 480, is no multiple of
        // the shortest, 400.
        {"bigeminy with deviating couplings", {0, 4, 0, 4, 0, 4, 0, 4, 0},
         {200, 100, 340, 140, 300, 100, 300, 140, 300}, 3},
        // Two couplings 20 off their mean: deviating only when the reverse
        // aberrant pass is due; with a form already found polymorphic the
        // couplings are not averaged.
        {"two couplings", {0, 4, 0, 0, 4, 0, 0}, {200, 100, 300, 200, 140, 260, 200}, 2},
        {"two couplings, reverse pass due", {0, 4, 0, 0, 4, 0, 0}, {200, 100, 300, 200, 140, 260, 200}, 3, 1},
        {"bigeminy of polymorphic forms", {0, 4, 0, 4, 0, 4, 0, 4, 0}, {200, 100, 340, 140, 300, 100, 300, 140, 300}, 2,
         0, 2},
        // A lone status-10 cycle: too few couplings to average.
        {"a lone status-10 cycle", {0, 0, 10, 0, 0}, {200}, 3},
        // Cycles of a couplet 90 samples apart are not single: their
        // couplings 100 and 90 are no spread.
        {"a couplet is not single", {0, 4, 4, 0, 0, 0}, {200, 100, 90, 300, 200}, 1},
    };
    for (const Case& k : cases) {
        Start(12);
        SetCycles(1, k.s, k.rr);
        WA().final_stage.AberrantReturnFlag = k.return_flag;
        // Code 23 is an input here. A value of 2 keeps the bigeminy row, whose intervals are those
        // of the row expecting 3, at the 2 that its spread of 40 gives.
        Code(23) = k.code23;
        ClassifyVentricularExtrasystoles();
        EXPECT_EQ(Code(22), k.code22) << k.what;
    }
}

// Code 22 becomes 4 when the distances between extrasystoles are near multiples of the shortest
// one. Against 400, a distance of 800 is twice and 1195 is three times within tolerance. With 870
// or 730 the middle distance is 70 samples off, so only the spread remains and the code is 2.
TEST_F(ExtrasystoleClasses, IntervalsBetweenVentricularExtrasystolesInMultiples) {
    // Extrasystoles at cycles 2, 4, 8 and 14 with couplings 120, 160, 120,
    // 160 (a spread of 40, each 20 off their mean) and the intervals between
    // them 400, `second` and 1195 samples.
    for (const auto& [second, code22] : {std::pair<int16_t, int16_t>{800, 4}, {870, 2}, {730, 2}}) {
        Start(12);
        // Cycle 8 lies one pause, two normal intervals (400) and its coupling of 120 after cycle
        // 4. A distance of 800 therefore needs a pause of 280, 870 needs 350 and 730 needs 210.
        const int16_t pause = static_cast<int16_t>(second - 120 - 400);  // after cycle 4, before 2 normals
        SetCycles(1, {0, 4, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4, 0},
                  {200, 120, 240, 160, pause, 200, 200, 120, 235, 200, 200, 200, 200, 160, 250, 200});
        ClassifyVentricularExtrasystoles();
        EXPECT_EQ(Code(22), code22) << second;
        // Only cycles 2 and 4 form a step of two, which is one too few for bigeminy, so the class
        // is 6 whatever the middle distance.
        EXPECT_EQ(Ventricular(), 6) << second;
    }
}

// The pair count is 300 x 299 / 2 = 44850, above the 32767 that a signed 16-bit integer holds. A
// count that wrapped round would spoil the share of intervals found to be multiples, and code 22
// would no longer be reliably 4.
TEST_F(ExtrasystoleClasses, ManyEctopicCyclesKeepTheirPairCount) {
    // 300 cycles of an ectopic QRS form (status 7) with four status-10
    // cycles among them: 44850 pairs of ectopic cycles, more than a 16-bit
    // count holds.  The couplings of the status-10 cycles are 50 and 100
    // samples, every other interval 50: all intervals between ectopic
    // cycles are one or two times the shortest.
    Statuses s(300, 7);
    // One value more than there are cycles: the stretch before cycle 1 and one interval after each
    // cycle.
    Intervals rr(301, 50);
    for (int c : {10, 20, 30, 40}) s[static_cast<std::size_t>(c - 1)] = 10;
    // Index 19 is the interval before cycle 20 and index 39 the one before cycle 40. The four
    // couplings are thus 50, 100, 50 and 100, a spread wide enough for the multiples to be looked
    // at.
    rr[19] = 100;
    rr[39] = 100;
    SetCycles(1, s, rr);
    ClassifyVentricularExtrasystoles();
    EXPECT_EQ(Code(22), 4);
    // Four scattered status-10 cycles form no pattern, and the status-7 cycles around them do not
    // count as ventricular extrasystoles.
    EXPECT_EQ(Ventricular(), 0);
}

// A single extrasystole has no coupling spread, so a code 22 of 2 can come only from the pause
// test. It needs a coupling of at least 0.95 of the conducted intervals and no pause afterwards:
// 195 passes against 190 and 150 does not, and 300 after a coupling of 195 is a pause.
TEST_F(ExtrasystoleClasses, VentricularPauseTestUnderFibrillation) {
    struct Case {
        const char* what;
        Intervals rr;
        int16_t form_match;
        int16_t code22;
    };
    // One extrasystole at cycle 4 among conducted intervals.
    const Case cases[] = {
        {"coupling as the conducted intervals, no pause", {200, 200, 200, 195, 205, 200}, 0, 2},
        {"coupling shorter than 0.95 conducted", {200, 200, 200, 150, 205, 200}, 0, 1},
        {"followed by a pause", {200, 200, 200, 195, 300, 200}, 0, 1},
        // Irregular conduction 150 / 300: ratio 290 / 200 = 1.45.
        {"ratio 1.45 of the reference form", {150, 300, 150, 200, 290, 150}, 1, 2},
        {"ratio 1.45 of another form", {150, 300, 150, 200, 290, 150}, 0, 1},
    };
    for (const Case& k : cases) {
        Start(12);
        SetCycles(1, {0, 0, 0, 4, 0, 0}, k.rr);
        WA().final_stage.RhythmFlags[9] = 1;
        // Marks the extrasystole itself, cycle 4. The last two rows share their intervals, so this
        // value alone decides whether a ratio of 1.45 is still accepted as no pause.
        WA().final_stage.CycleFormMatch[1][4] = k.form_match;
        ClassifyVentricularExtrasystoles();
        EXPECT_EQ(Code(22), k.code22) << k.what;
        EXPECT_EQ(Code(25), 1) << k.what;
    }
}

// Code 24 is 2 for an extrasystole whose onset falls within the expected QT, and 4 for one
// squeezed between two normal cycles. The second outranks the first: a coupling of 90 lies within
// the QT of 100, yet the row expects 4. The two intervals around it must stay below the normal RR
// plus 25 or below 1.25 times it; 160 + 200 = 360 exceeds 325 but not 375, so the wider limit
// decides there.
TEST_F(ExtrasystoleClasses, EarlyAndInterpolatedVentricularExtrasystoles) {
    struct Case {
        const char* what;
        Statuses s;
        Intervals rr;
        int32_t normal_rr;
        bool positions;
        int16_t code24;
    };
    // Expected QT 100 samples; the extrasystole at cycle 3.
    const Case cases[] = {
        {"within the expected QT", {0, 0, 4, 0, 0}, {200, 200, 100, 300, 200}, 200, true, 2},
        {"after the expected QT", {0, 0, 4, 0, 0}, {200, 200, 101, 299, 200}, 200, true, 1},
        {"interpolated: 90 + 80 < 160 + 25", {0, 0, 4, 0, 0}, {160, 160, 90, 80, 160}, 160, true, 4},
        {"not interpolated: 150 + 80 against 160", {0, 0, 4, 0, 0}, {160, 160, 150, 80, 160}, 160, true, 1},
        {"interpolated by 1.25 normal RR", {0, 0, 4, 0, 0}, {300, 300, 160, 200, 300}, 300, true, 4},
        {"without onsets: coupling below 0.97 QT", {0, 0, 4, 0, 0}, {200, 200, 96, 300, 200}, 200, false, 2},
        {"without onsets: coupling 98", {0, 0, 4, 0, 0}, {200, 200, 98, 300, 200}, 200, false, 1},
        {"status 10 is not taken", {0, 0, 10, 0, 0}, {160, 160, 90, 80, 160}, 160, true, 1},
        {"the second cycle of a couplet is not taken", {0, 4, 4, 0, 0}, {200, 150, 90, 300, 200}, 200, true, 1},
        {"after a QRS-form cycle", {0, 7, 4, 0, 0}, {200, 200, 95, 300, 200}, 200, true, 2},
    };
    for (const Case& k : cases) {
        Start(12);
        SetCycles(1, k.s, k.rr);
        WA().beatresults.NormalMeanRrInterval = k.normal_rr;
        WA().qtnorms.ExpectedQtSamples = 100;
        if (!k.positions)
            for (int c = 1; c <= 5; ++c) {
                // Runs after SetCycles, which has just written these positions. With both at 0 the
                // coupling interval stands in for the onset distance, and its limit is 0.97 x 100
                // = 97: 96 is early and 98 is not, though 98 would be early with onsets.
                WA().points.CycleReference[1][c] = 0;
                WA().beatpass.FusedQrsOnset[1][c] = 0;
            }
        ClassifyVentricularExtrasystoles();
        EXPECT_EQ(Code(24), k.code24) << k.what;
    }
}

TEST_F(ExtrasystoleClasses, VentricularClassOfTheLastGroupAndTheLargestCode) {
    Start(4, 200, true);
    // An ASSERT stops the test at once, since the tables of groups 2 and 3 mean nothing under a
    // layout with fewer groups.
    ASSERT_EQ(WA().layout.GroupCount, 3);
    SetCycles(1, {0, 4, 0, 4, 0, 4, 0}, {200});
    SetCycles(2, {0, 0, 0, 0, 0, 0, 0}, {200});
    SetCycles(3, {0, 0, 4, 0, 0, 0, 0}, {200});
    ClassifyVentricularExtrasystoles();
    // Group 1 is bigeminy found twice (4), group 2 has no ectopy and group 3 has one extrasystole
    // (2). The per-group class ends with the value of the last group, while code 21 keeps the
    // largest.
    EXPECT_EQ(Ventricular(), 2);
    EXPECT_EQ(Code(21), 4);
}

// ---------------------------------------------------------------------------
// Aberrant extrasystoles.

TEST_F(ExtrasystoleClasses, AberrantClassPatterns) {
    struct Case {
        const char* what;
        Statuses s;
        uint8_t cls;
    };
    // Status-1 cycles may complete a pattern, but at least one status-5 cycle must take part, so
    // 1, 0, 1 gives 0. Unlike the ventricular classes, every second cycle counts when found once.
    // Every third must be found twice: cycles 2, 5 and 8 give 3, while 2 and 5 alone give 2,
    // because only one of them is aberrant.
    const Case cases[] = {
        {"one aberrant extrasystole", {0, 0, 0, 5, 0, 0}, 2},
        {"5, 0, 1: every second cycle found once", {0, 0, 0, 5, 0, 1, 0}, 4},
        {"1, 0, 1: no aberrant cycle", {0, 0, 0, 1, 0, 1, 0}, 0},
        {"5, 1 in a row", {0, 0, 5, 1, 0, 0}, 5},
        {"1, 5 in a row", {0, 0, 1, 5, 0, 0}, 5},
        {"every third cycle found twice", {0, 5, 0, 0, 1, 0, 0, 5, 0}, 3},
        {"every third cycle found once", {0, 5, 0, 0, 1, 0, 0, 0, 0}, 2},
        {"two isolated", {0, 5, 0, 0, 0, 5, 0, 0}, 6},
        {"the last cycle is not counted among the pairs", {0, 0, 5, 0, 0, 0, 0, 5}, 2},
        {"the first cycle", {5, 0, 0, 0}, 2},
    };
    for (const Case& k : cases) {
        Start(12);
        SetCycles(1, k.s, {200});
        ClassifyAberrantExtrasystoles();
        EXPECT_EQ(Aberrant(), k.cls) << k.what;
        EXPECT_EQ(Code(26), k.cls > 1 ? k.cls : 1) << k.what;
        EXPECT_EQ(Code(30), 1) << k.what;
    }
}

// Late cycles are handled as in the ventricular pass, except that the first cycle is not tested,
// so a stretch of 400 before it changes nothing.
TEST_F(ExtrasystoleClasses, LateAndEarlyAberrantCycles) {
    struct Case {
        const char* what;
        Statuses s;
        Intervals rr;
        int16_t mean;
        bool flutter;
        uint8_t cls;
        int16_t code29, code30;
    };
    // Code 29 becomes 3 only when the coupling is below both a fixed limit and 0.85 of the mean.
    // With a mean of 200 the fixed limit decides: 114 passes and 115 fails. With a mean of 130 the
    // other one does, at 110.5, so 112 fails. Flutter turns off the late test but not this one.
    const Case cases[] = {
        {"after a pause", {0, 0, 0, 5, 0}, {200, 200, 200, 300, 200}, 200, false, 0, 1, 2},
        {"after a long pause", {0, 0, 0, 5, 0}, {200, 200, 200, 371, 200}, 200, false, 0, 1, 4},
        {"the first cycle is never late", {5, 0, 0, 0}, {400, 200}, 200, false, 2, 1, 1},
        {"after an excluded cycle", {0, 0, 3, 5, 0}, {200, 200, 200, 300, 200}, 200, false, 2, 1, 1},
        {"under flutter", {0, 0, 0, 5, 0}, {200, 200, 200, 300, 200}, 200, true, 2, 1, 1},
        {"a pair after a pause", {0, 0, 0, 5, 5, 0}, {200, 200, 200, 300, 200}, 200, false, 5, 1, 3},
        {"short coupling", {0, 0, 0, 5, 0}, {200, 200, 200, 114, 286}, 200, false, 2, 3, 1},
        {"coupling 115", {0, 0, 0, 5, 0}, {200, 200, 200, 115, 285}, 200, false, 2, 1, 1},
        {"coupling 112 against 0.85 x 130", {0, 0, 0, 5, 0}, {130, 130, 130, 112, 148}, 130, false, 2, 1, 1},
        {"short coupling under flutter", {0, 0, 0, 5, 0}, {200, 200, 200, 100, 300}, 200, true, 2, 3, 1},
    };
    for (const Case& k : cases) {
        Start(12, k.mean);
        SetCycles(1, k.s, k.rr);
        if (k.flutter) WA().final_stage.RhythmFlags[13] = 1;
        ClassifyAberrantExtrasystoles();
        EXPECT_EQ(Aberrant(), k.cls) << k.what;
        EXPECT_EQ(Code(29), k.code29) << k.what;
        EXPECT_EQ(Code(30), k.code30) << k.what;
    }
}

// The permitted spread grows with the mean RR: couplings 25 apart exceed 20 at a mean of 200 but
// not 30 at a mean of 300. The limit itself does not count as exceeded, as the row with a spread
// of 20 shows.
TEST_F(ExtrasystoleClasses, AberrantCouplingSpread) {
    struct Case {
        const char* what;
        Intervals rr;
        int16_t mean;
        bool flutter;
        int16_t code27;
    };
    // Aberrant extrasystoles at cycles 3 and 7.
    const Case cases[] = {
        {"100 and 125 against a mean of 200", {200, 200, 100, 300, 200, 200, 125, 275, 200}, 200, false, 2},
        {"100 and 125 against a mean of 300 (spread not above 30)", {300, 300, 100, 300, 300, 300, 125, 275, 300},
         300, false, 1},
        {"100 and 120 (spread 20)", {200, 200, 100, 300, 200, 200, 120, 280, 200}, 200, false, 1},
        {"under flutter, followed by no pause", {200, 200, 190, 210, 200, 200, 190, 210, 200}, 200, true, 1},
    };
    for (const Case& k : cases) {
        Start(12, k.mean);
        SetCycles(1, {0, 0, 5, 0, 0, 0, 5, 0, 0}, k.rr);
        if (k.flutter) WA().final_stage.RhythmFlags[9] = 1;
        ClassifyAberrantExtrasystoles();
        EXPECT_EQ(Code(27), k.code27) << k.what;
    }
    // A single one under fibrillation, not followed by a pause.
    Start(12);
    // The same coupling of 190 and following interval of 210 as in the last row above, but with
    // one extrasystole instead of two. There the code stays 1; here, with no second coupling to
    // compare, the missing pause sets it to 2.
    SetCycles(1, {0, 0, 5, 0, 0}, {200, 200, 190, 210, 200});
    WA().final_stage.RhythmFlags[9] = 1;
    ClassifyAberrantExtrasystoles();
    EXPECT_EQ(Code(27), 2);
}

// ---------------------------------------------------------------------------
// Narrow-complex supraventricular extrasystoles.

TEST_F(ExtrasystoleClasses, NarrowComplexClassPatterns) {
    struct Case {
        const char* what;
        Statuses s;
        uint8_t cls;
    };
    // The edges of the group matter. A pair at cycles 2 and 3 is class 5, but at cycles 1 and 2 it
    // gives only 2. One step of two cycles is enough for class 4, and one step of three gives 6
    // until a second step raises it to 3.
    const Case cases[] = {
        {"one extrasystole", {0, 0, 0, 1, 0, 0}, 2},
        {"a pair at cycles 2 and 3", {0, 1, 1, 0, 0, 0}, 5},
        {"a pair at cycles 1 and 2", {1, 1, 0, 0, 0, 0}, 2},
        {"cycle 2 and cycle 9", {0, 1, 0, 0, 0, 0, 0, 0, 1, 0}, 2},
        {"1, 0, 1 once", {0, 0, 1, 0, 1, 0, 0}, 4},
        {"1, 0, 0, 1 once: several", {0, 0, 0, 1, 0, 0, 1, 0}, 6},
        {"every third cycle found twice", {0, 1, 0, 0, 1, 0, 0, 1, 0}, 3},
        {"no status-1 cycle", {0, 5, 4, 0, 2, 0}, 0},
    };
    for (const Case& k : cases) {
        Start(12);
        SetCycles(1, k.s, {200});
        ClassifyNarrowComplexExtrasystoles();
        EXPECT_EQ(Narrow(), k.cls) << k.what;
        EXPECT_EQ(Code(17), k.cls > 1 ? k.cls : 1) << k.what;
    }
}

// Code 18 answers to the coupling spread, where 30 samples count and 20 do not. In the third row
// the couplings are 120 for cycle 2 and 150 for cycle 6, so a premature first cycle does not keep
// cycle 2 out. Code 19 becomes 2 for an onset within 94 samples of the preceding one, unless that
// preceding cycle is ventricular.
TEST_F(ExtrasystoleClasses, NarrowComplexCouplingsAndEarlyOnsets) {
    struct Case {
        const char* what;
        Statuses s;
        Intervals rr;
        int16_t code18, code19;
    };
    // Expected QT 105 samples: 0.9 of it, 94.5, rounds to 94.
    const Case cases[] = {
        {"couplings 130 and 160", {0, 0, 1, 0, 0, 1, 0}, {200, 200, 130, 270, 200, 160, 240}, 2, 1},
        {"couplings 130 and 150", {0, 0, 1, 0, 0, 1, 0}, {200, 200, 130, 270, 200, 150, 250}, 1, 1},
        {"cycle 2 after a premature first cycle", {1, 1, 0, 0, 0, 1, 0}, {200, 120, 150, 200, 200, 150, 250}, 2, 1},
        {"onset 94 after the preceding one", {0, 0, 1, 0, 0}, {200, 200, 94, 306, 200}, 1, 2},
        {"onset 95 after the preceding one", {0, 0, 1, 0, 0}, {200, 200, 95, 305, 200}, 1, 1},
        {"after a ventricular cycle", {0, 4, 1, 0, 0}, {200, 200, 90, 310, 200}, 1, 1},
    };
    for (const Case& k : cases) {
        Start(12);
        SetCycles(1, k.s, k.rr);
        WA().qtnorms.ExpectedQtSamples = 105;
        ClassifyNarrowComplexExtrasystoles();
        EXPECT_EQ(Code(18), k.code18) << k.what;
        EXPECT_EQ(Code(19), k.code19) << k.what;
    }
}

// A T wave that is taller in the cycle before the early beat than in the lead's averaged row hints
// at an atrial wave on top of it. One lead 5.1 - 3.0 = 2.1 mm higher is enough among four leads
// but not among six. A rise of 1.8 mm needs an extra apex as well, and the T end must lie close
// before the next QRS: 20 samples pass and 26 do not.
TEST_F(ExtrasystoleClasses, AtrialWaveHiddenInThePrecedingTWave) {
    struct Case {
        const char* what;
        int16_t channels;
        float t_positive;  // cycle 2's T+ in lead 1, against 3 mm in the lead row
        int32_t hump;
        int32_t gap;  // QRS onset of cycle 3 past the T end of cycle 2
        int16_t code19;
    };
    const Case cases[] = {
        {"one lead 2.1 mm higher, four leads", 4, 5.1f, 0, 20, 3},
        {"one lead 2.1 mm higher, six leads", 6, 5.1f, 0, 20, 1},
        {"1.8 mm alone", 4, 4.8f, 0, 20, 1},
        {"1.8 mm with an extra apex", 4, 4.8f, 300, 20, 3},
        {"2.1 mm with 26 samples to the T end", 4, 5.1f, 0, 26, 1},
    };
    for (const Case& k : cases) {
        Start(k.channels);
        SetCycles(1, {0, 0, 1, 0, 0}, {200, 200, 160, 240, 200});
        // Every lead starts with cycle 2 equal to its averaged row, so the change to lead 1 below
        // is the only difference the test can find.
        for (int lead = 1; lead <= k.channels; ++lead) {
            WA().meas.Measurements.Values[lead][13] = 3.0f;
            WA().meas.Measurements.Values[lead][14] = 7.0f;  // 0.3 of it is above 1.8
            WA().points.CycleMeasures[lead][2][13] = 3.0f;
            WA().points.CycleMeasures[lead][2][14] = 7.0f;
        }
        WA().points.CycleMeasures[1][2][13] = k.t_positive;
        WA().points.THumpPosition[1][2] = k.hump;
        // With these intervals cycle 3 begins at 1000 + 200 + 160 = 1360, which puts the T end at
        // 1340 for a gap of 20 and at 1334 for 26.
        WA().twave.TEnd[1][2] = WA().beatpass.FusedQrsOnset[1][3] - k.gap;
        ClassifyNarrowComplexExtrasystoles();
        EXPECT_EQ(Code(19), k.code19) << k.what;
    }
    // The onset test gives 2, the T-wave test then 3.
    Start(4);
    // The coupling of 80 is below 0.9 x 100 = 90, so the onset test alone would give 2. Lead 2 is
    // also 5.5 - 3.0 = 2.5 mm higher with its T end 10 samples before the QRS, and the resulting 3
    // has to replace that 2.
    SetCycles(1, {0, 0, 1, 0, 0}, {200, 200, 80, 320, 200});
    WA().qtnorms.ExpectedQtSamples = 100;
    WA().meas.Measurements.Values[2][13] = 3.0f;
    WA().points.CycleMeasures[2][2][13] = 5.5f;
    WA().twave.TEnd[1][2] = WA().beatpass.FusedQrsOnset[1][3] - 10;
    ClassifyNarrowComplexExtrasystoles();
    EXPECT_EQ(Code(19), 3);
}

}  // namespace
