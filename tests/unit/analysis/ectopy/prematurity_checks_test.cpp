// Prematurity checks of the ventricular cycles on hand-set cycle tables: one
// group of 12 leads, ten cycles at a mean RR of 250 samples, P waves every
// 250 samples, a PQ of 0.16 s in the ECG and in every cycle.  Which check
// keeps a cycle ventricular, which form status it gets otherwise, the
// uniform form status of the ECG and VentricularEctopyCode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/ectopy/ectopy.h"
#include "unit/analysis/measurement/measurement_fixture.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Each test puts the hand-set tables back to a regular baseline, marks chosen cycles ventricular,
// alters a few inputs, runs CheckPrematurity once and reads the statuses back. Baseline and
// results share the global work area, so a scenario has to start from Reset and alter the tables
// before the call. Cycles that no check holds as ventricular get a form status, which the other
// cycles of the ECG can then change; the later tests cover that second step.
constexpr int kCycles = 10;
constexpr int kMeanRr = 250;

// Index 1 in the tables is the single group. An RR of 250 samples at 60 per minute means 250
// samples a second, so the PQ of 0.16 s is 40 samples.
class Prematurity : public MeasurementRecordTest {
protected:
    void SetUp() override {
        MeasurementRecordTest::SetUp();
        Reset();
    }
    static void Reset() {
        Prepare();
        WorkArea& wa = WA();
        wa.params.LeadQuorum2 = 1;
        wa.params.LeadQuorum4 = 3;
        wa.params.LeadQuorum5 = 4;
        wa.cycles.CycleCount[1] = kCycles;
        wa.cycles.MeanRrInterval = kMeanRr;
        wa.beatpass.GroupMeanRrInterval[1] = kMeanRr;
        wa.beatresults.HeartRate = 60;
        wa.pwave.dpq0 = 0.16f;
        // Starts at 0 because interval c - 1 lies before cycle c and interval c after it; ten
        // cycles therefore need eleven entries.
        for (int c = 0; c <= kCycles; ++c) wa.beatpass.CycleRrIntervals[1][c] = kMeanRr;
        for (int c = 1; c <= kCycles; ++c) {
            wa.migration.PPInterval[1][c] = kMeanRr;
            // Equal to the PQ of the ECG, so no cycle counts as having a short PQ until a case
            // lowers its entry.
            wa.pwave.CyclePq[1][c] = 0.16f;
        }
        for (int lead = 1; lead <= 12; ++lead) Row(lead)[23] = 0.04f;
        // Start value of the code that the escape check changes to 2 or 4; a case that still reads
        // 1 shows that no escape complex was reported.
        Code(25) = 1;
    }
    // Cycle c of status 4 between the RR intervals before and after it.
    static void Ventricular(int c, int before = kMeanRr, int after = kMeanRr, int16_t form_match = 0) {
        WorkArea& wa = WA();
        wa.cycles.CycleStatus[1][c] = 4;
        // Writes both neighbouring intervals, so marking two adjacent cycles makes the later call
        // overwrite the interval they share. The mean RR values stay at 250 whatever is passed
        // here.
        wa.beatpass.CycleRrIntervals[1][c - 1] = static_cast<int16_t>(before);
        wa.beatpass.CycleRrIntervals[1][c] = static_cast<int16_t>(after);
        wa.final_stage.CycleFormMatch[1][c] = form_match;
    }
    // The pre-excitation code in leads 1..count.
    static void PreExcited(int c, int count) {
        for (int lead = 1; lead <= count; ++lead) WA().points.LeadCycleShapeCodes[lead][c][2] = 2;
    }
    // A bundle-branch form (QRS form code 6, R 10 mm, second S 2 mm).
    static void BundleBranch(int c, const std::vector<int>& leads) {
        for (int lead : leads) {
            auto& m = WA().points.CycleMeasures[lead][c];
            m[7] = 10.0f;
            m[9] = 2.0f;
            WA().points.LeadCycleShapeCodes[lead][c][6] = 6;
        }
    }
    static uint8_t Status(int c) { return WA().cycles.CycleStatus[1][c]; }
    // Expected to be 2 whenever a cycle ends with status 4 or 10, and 0 when the marked cycles end
    // as 0, 7, 8, 9 or 11.
    static uint8_t EctopyCode() { return WA().beatpass.VentricularEctopyCode; }
};

// The setup runs on a freshly reset baseline. code25 defaults to the value Reset stores, so only
// the escape cases name another one.
struct Case {
    std::string name;
    std::function<void()> setup;  // sets cycle 5 (or another) up
    uint8_t status;               // of cycle 5 at the end
    uint8_t ectopy_code;
    int16_t code25 = 1;
};

TEST_F(Prematurity, OneCycle) {
    const std::vector<Case> cases = {
        {"premature, 30 samples short of the mean: stays ventricular whatever its form",
         [] { Ventricular(5, 220, 280, 1); }, 4, 2},
        {"at the mean RR with the group's form: normal", [] { Ventricular(5, 250, 250, 1); }, 0, 0},
        {"a deviating form with the PQ 0.03 s short", [] {
             // 0.16 - 0.13 = 0.03 s counts as a short PQ, while the 0.02 s of the next case does
             // not; the limit lies between them.
             Ventricular(5);
             WA().pwave.CyclePq[1][5] = 0.13f;
         }, 10, 2},
        {"a deviating form with the PQ 0.02 s short", [] {
             Ventricular(5);
             WA().pwave.CyclePq[1][5] = 0.14f;
         }, 11, 0},
        {"a deviating form without a PQ of the ECG", [] {
             Ventricular(5);
             WA().pwave.dpq0 = 0.0f;
             WA().pwave.CyclePq[1][5] = 0.0f;
         }, 11, 0},
        {"shorter before than after (240 < 0.93 x 262): stays ventricular", [] { Ventricular(5, 240, 262); }, 4, 2},
        {"10 samples early with four pre-excited leads: pre-excited form", [] {
             // 240 is below 0.93 x 290 = 269.7, so the interval check alone would keep status 4,
             // as it does with three leads below. Four pre-excited leads outrank it.
             Ventricular(5, 240, 290);
             PreExcited(5, 4);
         }, 9, 0},
        {"10 samples early with three pre-excited leads: ventricular", [] {
             Ventricular(5, 240, 290);
             PreExcited(5, 3);
         }, 4, 2},
        {"the same above 150 per minute: pre-excited form", [] {
             Ventricular(5, 240, 290);
             PreExcited(5, 3);
             // Only the rate field changes, the intervals still being those of 60 per minute;
             // three leads are now enough.
             WA().beatresults.HeartRate = 160;
         }, 9, 0},
        {"pre-excited leads with irregular P waves: a deviating form", [] {
             Ventricular(5);
             PreExcited(5, 3);
             // One odd PP interval makes the P waves irregular. With regular ones three leads at
             // the mean RR give status 9, as cycle 3 shows in the later tests.
             WA().migration.PPInterval[1][4] = 150;
         }, 11, 0},
        {"one pre-excited lead in an ECG with cycles of the short-PQ onset form", [] {
             Ventricular(5);
             PreExcited(5, 1);
             WA().migration.PPInterval[1][4] = 150;
             // The mark is on cycle 2, not on the cycle under test: another cycle's onset form
             // lets a single pre-excited lead suffice, even with irregular P waves.
             WA().averaging.AtypicalCycle[1][2] = 4;
         }, 9, 0},
        {"a migration mark of 1 in 12 leads", [] {
             Ventricular(5, 250, 250, 1);
             // With this form match and RR the cycle would become normal, as in the second case;
             // the mark alone keeps it ventricular.
             WA().migration.MigrationMark[1][5] = 1;
         }, 4, 2},
        {"late after 2 x M: escape complex, code 4", [] { Ventricular(5, 500, 250, 1); }, 4, 2, 4},
        {"late after 1.6 x M: code 2", [] { Ventricular(5, 400, 250, 1); }, 4, 2, 2},
        {"late after 2 x M, but 500 is not above 1.85 x a group mean of 280", [] {
             Ventricular(5, 500, 250, 1);
             // 1.85 x 280 = 518 exceeds 500, so code 4 falls back to 2. With the usual group mean
             // of 250 the limit is 462.5 and 500 passes.
             WA().beatpass.GroupMeanRrInterval[1] = 280;
         }, 4, 2, 2},
        {"after an excluded cycle no escape complex", [] {
             Ventricular(5, 500, 250, 0);
             // Status 3 excludes the cycle before, so the long interval no longer proves an
             // escape. The form match of 0 then leads to 11.
             WA().cycles.CycleStatus[1][4] = 3;
         }, 11, 0},
        {"V1 and V2 of a bundle-branch form", [] {
             Ventricular(5);
             BundleBranch(5, {7, 8});
         }, 7, 0},
        {"V1 and V2 of a bundle-branch form with a short PQ", [] {
             Ventricular(5);
             BundleBranch(5, {7, 8});
             // The short PQ is decided ahead of the bundle-branch form: 10 instead of the 7 of the
             // case above.
             WA().pwave.CyclePq[1][5] = 0.13f;
         }, 10, 2},
        {"V1 alone is not enough", [] {
             Ventricular(5);
             BundleBranch(5, {7});
         }, 11, 0},
        {"R of 1.8 mm is no bundle-branch form", [] {
             Ventricular(5);
             BundleBranch(5, {7, 8});
             // Must follow BundleBranch, which writes 10 mm into the same field.
             WA().points.CycleMeasures[7][5][7] = 1.8f;
             WA().points.CycleMeasures[8][5][7] = 1.8f;
         }, 11, 0},
        {"a second R in I", [] {
             Ventricular(5);
             auto& m = WA().points.CycleMeasures[1][5];
             m[5] = 10.0f;
             // The only value that differs from the next case, where 2.0 mm is too small. One lead
             // is enough for status 8, whereas status 7 needs more than V1.
             m[6] = 2.5f;
             m[7] = 10.0f;
             WA().points.LeadCycleShapeCodes[1][5][6] = 5;
         }, 8, 0},
        {"a second R in I too small", [] {
             Ventricular(5);
             auto& m = WA().points.CycleMeasures[1][5];
             m[5] = 10.0f;
             m[6] = 2.0f;
             m[7] = 10.0f;
             WA().points.LeadCycleShapeCodes[1][5][6] = 5;
         }, 11, 0},
        {"a late intrinsicoid deflection in V5", [] {
             Ventricular(5);
             auto& m = WA().points.CycleMeasures[11][5];
             m[7] = 10.0f;
             m[22] = 0.11f;
             m[23] = 0.09f;
         }, 8, 0},
        {"a failed lead is not counted", [] {
             Ventricular(5);
             BundleBranch(5, {11});
             // Takes V5 out of the count although its form measures are filled in.
             WA().points.DelineationFailed[11][5] = 1;
         }, 11, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Without this, changes such as the rate of 160 or the PP interval of 150 could carry over
        // into the next case.
        Reset();
        k.setup();
        CheckPrematurity();
        EXPECT_EQ(Status(5), k.status);
        EXPECT_EQ(EctopyCode(), k.ectopy_code);
        EXPECT_EQ(Code(25), k.code25);
    }
}

TEST_F(Prematurity, UniformFormStatus) {
    struct Uniform {
        std::string name;
        std::vector<std::vector<int>> bundle_leads;  // of cycles 2, 4, 6, 8 in turn
        std::vector<uint8_t> expected;
        uint8_t ectopy_code;
    };
    // Leads 7 and 8 (V1, V2) give status 7, leads 1 and 5 (I, aVL) give 8, and no lead leaves the
    // deviating form 11.
    const std::vector<int> right = {7, 8}, left = {1, 5}, none = {};
    const std::vector<Uniform> cases = {
        {"7, 7, 8: all 7", {right, right, left}, {7, 7, 7}, 0},
        {"8, 8 and a deviating 11: one kind stays", {left, left, none}, {8, 8, 11}, 0},
        // The third cycle's short PQ makes it 10.
        {"7, 8, 10: back to 4, the 10 stays", {right, left, right}, {4, 4, 10}, 2},
    };
    for (const Uniform& k : cases) {
        SCOPED_TRACE(k.name);
        Reset();
        for (std::size_t i = 0; i < k.bundle_leads.size(); ++i) {
            // Cycles 2, 4 and 6 leave a normal cycle between them, and all intervals stay at the
            // mean RR, so only the form decides.
            const int c = 2 + 2 * static_cast<int>(i);
            Ventricular(c);
            BundleBranch(c, k.bundle_leads[i]);
        }
        // An expected 10 in last place doubles as the switch for the short PQ. Cycle 6 is fixed
        // here, so such a case must list exactly three cycles.
        if (k.expected.back() == 10) WA().pwave.CyclePq[1][6] = 0.13f;
        CheckPrematurity();
        for (std::size_t i = 0; i < k.expected.size(); ++i)
            EXPECT_EQ(Status(2 + 2 * static_cast<int>(i)), k.expected[i]) << "cycle " << 2 + 2 * i;
        EXPECT_EQ(EctopyCode(), k.ectopy_code);
    }
    // One pre-excited cycle and one of a deviating form with a short PQ:
    // both pre-excited.
    Reset();
    Ventricular(3);
    PreExcited(3, 3);
    Ventricular(6);
    // Alone this would give status 10 and ectopy code 2; the pre-excited cycle 3 turns it into 9,
    // and the ectopy code drops to 0.
    WA().pwave.CyclePq[1][6] = 0.13f;
    CheckPrematurity();
    EXPECT_EQ(Status(3), 9);
    EXPECT_EQ(Status(6), 9);
    EXPECT_EQ(EctopyCode(), 0);
}

TEST_F(Prematurity, LateCyclesJoinAPreExcitedEcg) {
    // Cycle 3 is pre-excited; cycles 6 and 9 are late (ventricular escape)
    // after 500 samples, above M + 0.16 s: cycle 6 with two pre-excited
    // leads joins the pre-excited form, cycle 9 with one stays ventricular.
    Ventricular(3);
    PreExcited(3, 3);
    // The late limit is 250 + 40 = 290 samples, well below 500.
    Ventricular(6, 500);
    PreExcited(6, 2);
    Ventricular(9, 500);
    PreExcited(9, 1);
    CheckPrematurity();
    EXPECT_EQ(Status(3), 9);
    EXPECT_EQ(Status(6), 9);
    EXPECT_EQ(Status(9), 4);
    // Cycle 9 remains an escape complex: 500 is twice the mean and above 1.85 x 250 = 462.5.
    EXPECT_EQ(Code(25), 4);
    EXPECT_EQ(EctopyCode(), 2);
    // Without the pre-excited cycle no late cycle joins.
    Reset();
    Ventricular(6, 500);
    PreExcited(6, 2);
    CheckPrematurity();
    // The same two leads that made cycle 6 join above are too few by themselves.
    EXPECT_EQ(Status(6), 4);
}

}  // namespace
