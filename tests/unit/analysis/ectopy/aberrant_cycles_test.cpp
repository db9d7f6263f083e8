// DetectAberrantCycles on hand-filled cycle tables: a premature wide cycle
// with a P wave of its own, one whose atrial wave deforms the preceding T
// wave, and the return pass that gives cycles of the group's plainly
// ventricular form back their ventricular status.  The cycles carry no QRS
// points, so every morphology comparison finds them alike (total 0, no
// deviating lead).
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "analysis/ectopy/ectopy.h"
#include "analysis/rhythm/rhythm_classes.h"
#include "analysis/work_area.h"
#include "support/process_state.h"
#include "support/rhythm_tables.h"

using namespace ecg;
using namespace ecg::test;
using namespace ecg::rhythm;
using namespace ecg::tpar;

namespace {

using Statuses = std::vector<uint8_t>;

// The helpers are static because the case tables store captureless lambdas as plain function
// pointers, and such a lambda has no fixture object through which to call a member. They write the
// global work area directly, so a later helper or assignment overrides an earlier one.
class AberrantCycles : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        SetRhythmLayout(12);
        // With 100 the QT + 20 limit is 120, so the coupling interval of 200 used below clears it.
        // Tests that call ResetProcessState in a loop set the layout and this value again
        // afterwards.
        WA().qtnorms.ExpectedQtSamples = 100;
    }
    // Cycles count from 1 but the vector from 0, so element 2 of the result is cycle 3.
    static Statuses StatusesOf(int g = 1) {
        Statuses s;
        for (int c = 1; c <= WA().cycles.CycleCount[g]; ++c) s.push_back(WA().cycles.CycleStatus[g][c]);
        return s;
    }
    static int16_t EarlyAberrantCode() { return WA().meas.Measurements.EcgCodes[ecg_code::kAberrantEarly]; }
    // A P wave of `p` mm, PQ `pq` s and duration `duration` s in each lead.
    static void PWave(int c, std::initializer_list<int> leads, float pq, float p = 1.0f, float duration = 0.09f) {
        for (int lead : leads) {
            // Only these three measures are written. A test that needs another one, such as
            // element 17, sets it after this call, and a second call for the same lead and cycle
            // replaces the first.
            auto& m = WA().points.CycleMeasures[lead][c];
            m[3] = p;
            m[25] = pq;
            m[24] = duration;
        }
    }
    // Five cycles at M = 250 with a premature third cycle (coupling 200,
    // then 300); the T wave of cycle 2 ends at 600 and every lead's QRS of
    // cycle 3 starts at its reference 750.
    static void PrematureThirdCycle(uint8_t status = kVentricular) {
        // The interval before cycle 3 is stored at index 2 and the one after it at index 3, which
        // is why later cases override CycleRrIntervals[1][2] for the coupling. The coupling of 200
        // lies below 0.9 x 250 = 225.
        SetGroupCycles(1, {0, 0, status, 0, 0}, {250, 250, 200, 300, 250, 250});
        SetMeanRr(250);
        // The distance from this T end to the onsets at 750 is 150 samples, far outside the 20 and
        // 25 sample limits that single cases probe.
        WA().points.GroupPoint20[1][2] = 600;
        for (int lead = 1; lead <= 12; ++lead) WA().lead_complexes.LeadQrsOnset[lead][3] = 750;
    }
    // The QRS of cycle 3 starts 10 samples after the T end of cycle 2;
    // every lead's averaged T wave is 3 mm high.
    static void OnsetAtTheEndOfThePrecedingT() {
        // Run this before a case deforms a T wave: it writes element 13 of cycle 2 in all twelve
        // leads and would wipe out a raised value. Average and cycle both start at 3 mm, so the
        // difference is 0 until a case changes one side; 5.5 then gives a rise of 2.5 mm.
        WA().beatpass.FusedQrsOnset[1][3] = 700;
        WA().twave.TEnd[1][2] = 690;
        for (int lead = 1; lead <= 12; ++lead) {
            WA().meas.Measurements.Values[lead][13] = 3.0f;
            WA().points.CycleMeasures[lead][2][13] = 3.0f;
        }
    }
};

// ---------------------------------------------------------------------------
// A P wave of the cycle's own.

TEST_F(AberrantCycles, APrematureCycleWithItsOwnPWaveIsAberrant) {
    PrematureThirdCycle();
    PWave(3, {1, 2, 3}, 0.16f);
    // The code is read before the run because this path must leave it as it was, whereas the T
    // wave path sets it to 3.
    const int16_t code29 = EarlyAberrantCode();
    DetectAberrantCycles(0);
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 5, 0, 0}));
    EXPECT_EQ(WA().final_stage.AberrantEctopyCode, 2);
    // Cycle 3 was the only ventricular cycle, so once it is relabelled no reference is left for
    // the return pass.
    EXPECT_EQ(WA().final_stage.AberrantReturnFlag, 0);
    EXPECT_EQ(EarlyAberrantCode(), code29);
}

TEST_F(AberrantCycles, OwnPWaveConditions) {
    struct Case {
        const char* what;
        void (*setup)();
        uint8_t expected;
    };
    // Each case changes one aspect of the premature cycle. Neighbouring rows often straddle a
    // limit or lift a rejection, so they should be changed together.
    const Case cases[] = {
        {"PQ 0.30 s", [] { PWave(3, {1, 2, 3}, 0.30f); }, 4},
        {"a single lead", [] { PWave(3, {1}, 0.16f); }, 4},
        {"two leads of 1 mm: 1.0 is not above 0.2 x 3 + 0.4", [] { PWave(3, {1, 2}, 0.16f); }, 4},
        {"two leads of 1.1 mm", [] { PWave(3, {1, 2}, 0.16f, 1.1f); }, 5},
        {"V2 to V5 take no part", [] { PWave(3, {8, 9, 10, 11}, 0.16f); }, 4},
        {"V1 and V6 do", [] { PWave(3, {7, 12, 1}, 0.16f); }, 5},
        {"PQ values 0.05 s apart", [] {
             // Three leads at one common PQ are enough in the first test. Here the values run
             // 0.16, 0.21, 0.26, so the leads do not support each other and the status stays 4.
             PWave(3, {1}, 0.16f);
             PWave(3, {2}, 0.21f);
             PWave(3, {3}, 0.26f);
         }, 4},
        {"P waves of 0.13 s", [] { PWave(3, {1, 2, 3}, 0.16f, 1.0f, 0.13f); }, 4},
        {"P waves of 0.13 s with a rising slope", [] {
             PWave(3, {1, 2, 3}, 0.16f, 1.0f, 0.13f);
             // Element 17 is the only difference from the case above, so it alone makes the long P
             // wave acceptable.
             for (int lead : {1, 2, 3}) WA().points.CycleMeasures[lead][3][17] = 30.0f;
         }, 5},
        {"QRS onsets within 25 samples of the previous T end", [] {
             PWave(3, {1, 2, 3}, 0.16f);
             // 620 - 600 = 20 samples after the T end, inside the limit of 25.
             for (int lead = 1; lead <= 12; ++lead) WA().lead_complexes.LeadQrsOnset[lead][3] = 620;
         }, 4},
        {"the same after an excluded cycle", [] {
             PWave(3, {1, 2, 3}, 0.16f);
             for (int lead = 1; lead <= 12; ++lead) WA().lead_complexes.LeadQrsOnset[lead][3] = 620;
             // The onsets are still only 20 samples after the T end; excluding cycle 2 lifts that
             // objection.
             WA().cycles.CycleStatus[1][2] = kExcluded;
         }, 5},
        {"coupling interval below the QT + 20", [] {
             PWave(3, {1, 2, 3}, 0.16f);
             // 190 + 20 = 210, which is more than the coupling interval of 200.
             WA().qtnorms.ExpectedQtSamples = 190;
         }, 4},
        {"P onsets 1.05 x M apart", [] {
             PWave(3, {1, 2, 3}, 0.16f);
             // 718 - 455 = 263, just over 1.05 x 250 = 262.5.
             WA().points.GroupPoint1[1][2] = 455;
             WA().points.GroupPoint1[1][3] = 718;
         }, 4},
        {"reference within 20 samples of the previous T end", [] {
             PWave(3, {1, 2, 3}, 0.16f);
             // 750 - 740 = 10 samples, inside the limit of 20.
             WA().points.GroupPoint20[1][2] = 740;
         }, 4},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        SetRhythmLayout(12);
        WA().qtnorms.ExpectedQtSamples = 100;
        PrematureThirdCycle();
        // The case runs after the common setup so that its values win, and before the detection
        // that reads them.
        k.setup();
        DetectAberrantCycles(0);
        EXPECT_EQ(WA().cycles.CycleStatus[1][3], k.expected) << k.what;
        // The ectopy code follows the relabelling: 2 when cycle 3 became aberrant, 0 when it kept
        // its status.
        EXPECT_EQ(WA().final_stage.AberrantEctopyCode, k.expected == 5 ? 2 : 0) << k.what;
    }
}

TEST_F(AberrantCycles, CandidatesAndTheEndsOfAGroup) {
    struct Case {
        const char* what;
        uint8_t status;
        int16_t after;
        uint8_t expected;
    };
    // Cycle 3 with its own P wave, coupling interval 200.
    for (const Case& k : {Case{"status 10, early against the next interval", kVentricularKind, 300, 5},
                          Case{"status 10, 200 not below 0.85 x 235", kVentricularKind, 235, 10},
                          Case{"status 0", kNormal, 300, 0}, Case{"status 1", kSupraventricular, 300, 1}}) {
        ResetProcessState();
        SetRhythmLayout(12);
        WA().qtnorms.ExpectedQtSamples = 100;
        PrematureThirdCycle(k.status);
        // Index 3 holds the interval after cycle 3; this replaces the 300 of the common setup.
        WA().beatpass.CycleRrIntervals[1][3] = k.after;
        PWave(3, {1, 2, 3}, 0.16f);
        DetectAberrantCycles(0);
        EXPECT_EQ(WA().cycles.CycleStatus[1][3], k.expected) << k.what;
    }

    // The first cycle is never a candidate; a group of one cycle is left alone.
    ResetProcessState();
    SetRhythmLayout(12);
    SetGroupCycles(1, {4, 0, 0}, {250});
    SetMeanRr(250);
    PWave(1, {1, 2, 3}, 0.16f);
    DetectAberrantCycles(0);
    EXPECT_EQ(StatusesOf(), (Statuses{4, 0, 0}));
    // There is no reset before this second run; the group is only refilled, now with a single
    // cycle.
    SetGroupCycles(1, {4}, {250});
    DetectAberrantCycles(0);
    EXPECT_EQ(StatusesOf(), (Statuses{4}));
}

TEST_F(AberrantCycles, AOneLeadGroupPairsTheLeadWithItself) {
    // wes is the square of the P amplitude; the limit is 0.4 with one lead.
    for (const auto& [p, expected] : {std::pair{0.7f, uint8_t{5}}, std::pair{0.6f, uint8_t{4}}}) {
        ResetProcessState();
        SetRhythmLayout(1);
        WA().qtnorms.ExpectedQtSamples = 100;
        PrematureThirdCycle();
        PWave(3, {1}, 0.16f, p);
        DetectAberrantCycles(0);
        EXPECT_EQ(WA().cycles.CycleStatus[1][3], expected) << p;
    }
}

// ---------------------------------------------------------------------------
// An atrial wave in the preceding T wave.

TEST_F(AberrantCycles, APWaveThatRaisesThePrecedingTByOver2MmInTwoLeadsIsAberrant) {
    // Cycle 3 gets no P wave measures here, so only the T wave test can relabel it; code 3
    // confirms that path.
    PrematureThirdCycle();
    OnsetAtTheEndOfThePrecedingT();
    for (int lead : {1, 2}) WA().points.CycleMeasures[lead][2][13] = 5.5f;
    DetectAberrantCycles(0);
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 5, 0, 0}));
    EXPECT_EQ(EarlyAberrantCode(), 3);
    EXPECT_EQ(WA().final_stage.AberrantEctopyCode, 2);
}

TEST_F(AberrantCycles, TWaveTestConditions) {
    struct Case {
        const char* what;
        void (*setup)();
        uint8_t expected;
    };
    // Of twelve leads, two must show a deformed T wave, or one if the group already holds an
    // aberrant cycle of like form. Most cases start from a 2.5 mm rise in two leads, which passes,
    // and then alter one other condition.
    const Case cases[] = {
        {"one lead of twelve, no aberrant cycle to resemble", [] { WA().points.CycleMeasures[1][2][13] = 5.5f; }, 4},
        {"one lead of twelve, resembling an aberrant cycle", [] {
             WA().points.CycleMeasures[1][2][13] = 5.5f;
             WA().cycles.CycleStatus[1][5] = kAberrant;
         }, 5},
        {"T- deepened by 2.5 mm in two leads", [] {
             for (int lead : {1, 2}) {
                 // The negative T wave is compared through element 14: 3.5 against an average of
                 // 1.0. Element 13 stays at its average, so the positive side contributes nothing.
                 WA().meas.Measurements.Values[lead][14] = 1.0f;
                 WA().points.CycleMeasures[lead][2][14] = 3.5f;
             }
         }, 5},
        {"T+ raised by 1.2 mm on a humped T wave in two leads", [] {
             for (int lead : {1, 2}) {
                 WA().points.CycleMeasures[lead][2][13] = 4.2f;
                 // A rise of 4.2 - 3.0 = 1.2 mm is under the usual 2 mm; the recorded hump is what
                 // makes it sufficient, as the next case shows.
                 WA().points.THumpPosition[lead][2] = 640;
             }
         }, 5},
        {"the same without the hump", [] {
             for (int lead : {1, 2}) WA().points.CycleMeasures[lead][2][13] = 4.2f;
         }, 4},
        {"leads of class 4 in the previous cycle", [] {
             for (int lead : {1, 2}) {
                 WA().points.CycleMeasures[lead][2][13] = 5.5f;
                 // Class 4 takes a lead out of the test, and these are the only two deformed
                 // leads.
                 WA().lead_complexes.LeadCycleClass[lead][2] = 4;
             }
         }, 4},
        {"QRS 26 samples after the T end", [] {
             for (int lead : {1, 2}) WA().points.CycleMeasures[lead][2][13] = 5.5f;
             // 700 - 674 = 26 samples, whereas the common setup has a gap of 10.
             WA().twave.TEnd[1][2] = 674;
         }, 4},
        {"QRS at the T end, the T waves of normal cycles 1 and 4 whole", [] {
             for (int lead : {1, 2}) WA().points.CycleMeasures[lead][2][13] = 5.5f;
             // With a gap of 0 the T wave may have been cut off by the QRS, so the T waves of the
             // normal cycles decide. Here they end clear of the next QRS, which leaves the
             // relabelling in place.
             WA().twave.TEnd[1][2] = 700;
         }, 5},
        {"QRS at the T end, the T wave of normal cycle 4 cut short too", [] {
             for (int lead : {1, 2}) WA().points.CycleMeasures[lead][2][13] = 5.5f;
             WA().twave.TEnd[1][2] = 700;
             WA().beatpass.FusedQrsOnset[1][5] = 1200;
             // Cycle 4 now also ends its T wave exactly at the next QRS, at 1200, so a T wave cut
             // short is nothing special to cycle 2.
             WA().twave.TEnd[1][4] = 1200;
         }, 4},
        {"QRS 10 samples after the T end, the T wave of normal cycle 4 cut short", [] {
             for (int lead : {1, 2}) WA().points.CycleMeasures[lead][2][13] = 5.5f;
             WA().beatpass.FusedQrsOnset[1][5] = 1200;
             // Cycle 4 is cut short again, 1205 against 1200, but the gap of 10 before cycle 3
             // means the normal cycles are not consulted.
             WA().twave.TEnd[1][4] = 1205;
         }, 5},
        {"coupling interval 225, below 0.9 x M taken in extended precision", [] {
             for (int lead : {1, 2}) WA().points.CycleMeasures[lead][2][13] = 5.5f;
             // The double nearest to 0.9 is slightly larger than 0.9. Times 250 it stays just
             // above 225 in extended precision, so 225 counts as below; rounded to double the
             // product would be exactly 225 and the case would fail.
             WA().beatpass.CycleRrIntervals[1][2] = 225;
         }, 5},
        {"coupling interval 226", [] {
             for (int lead : {1, 2}) WA().points.CycleMeasures[lead][2][13] = 5.5f;
             WA().beatpass.CycleRrIntervals[1][2] = 226;
         }, 4},
        {"after a ventricular cycle", [] {
             for (int lead : {1, 2}) WA().points.CycleMeasures[lead][2][13] = 5.5f;
             WA().cycles.CycleStatus[1][2] = kVentricular;
         }, 4},
        {"after a supraventricular cycle", [] {
             for (int lead : {1, 2}) WA().points.CycleMeasures[lead][2][13] = 5.5f;
             WA().cycles.CycleStatus[1][2] = kSupraventricular;
         }, 5},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        SetRhythmLayout(12);
        WA().qtnorms.ExpectedQtSamples = 100;
        PrematureThirdCycle();
        OnsetAtTheEndOfThePrecedingT();
        k.setup();
        DetectAberrantCycles(0);
        EXPECT_EQ(WA().cycles.CycleStatus[1][3], k.expected) << k.what;
        // The measurement code must agree with the status: 3 when the T wave test relabelled the
        // cycle, 1 when it stayed ventricular.
        EXPECT_EQ(EarlyAberrantCode(), k.expected == 5 ? 3 : 1) << k.what;
    }
}

TEST_F(AberrantCycles, WithFourLeadsPerGroupOneDeformedTWaveIsEnough) {
    SetRhythmLayout(4);
    PrematureThirdCycle();
    OnsetAtTheEndOfThePrecedingT();
    // The lead is looked up through its slot because the group holds four leads here; the same
    // single deformation is rejected with twelve.
    WA().points.CycleMeasures[LeadOfSlot(1, 1)][2][13] = 5.5f;
    DetectAberrantCycles(0);
    EXPECT_EQ(WA().cycles.CycleStatus[1][3], 5);
    EXPECT_EQ(EarlyAberrantCode(), 3);
}

// ---------------------------------------------------------------------------
// The return pass.

TEST_F(AberrantCycles, TheReturnPassGivesCyclesOfTheVentricularFormBackStatus4) {
    // Cycle 2 is plainly ventricular (no P evidence); cycle 4, alike in form,
    // has a P wave of its own.
    auto setup = [] {
        // The interval of 200 at index 3 makes cycle 4 the premature one, while cycle 2 follows a
        // regular 250.
        SetGroupCycles(1, {0, 4, 0, 4, 0}, {250, 250, 250, 200, 300, 250});
        SetMeanRr(250);
        PWave(4, {1, 2, 3}, 0.16f);
    };
    setup();
    DetectAberrantCycles(0);
    EXPECT_EQ(StatusesOf(), (Statuses{0, 4, 0, 4, 0}));
    // The final statuses equal the initial ones, so only this flag and the ectopy code, which
    // keeps its 2, show that cycle 4 was relabelled and then returned.
    EXPECT_EQ(WA().final_stage.AberrantReturnFlag, 1);
    EXPECT_EQ(WA().final_stage.AberrantEctopyCode, 2);

    // Without the return pass the aberrant cycle stays.
    ResetProcessState();
    SetRhythmLayout(12);
    WA().qtnorms.ExpectedQtSamples = 100;
    setup();
    // A nonzero argument switches the return pass off, which exposes the intermediate status 5.
    DetectAberrantCycles(1);
    EXPECT_EQ(StatusesOf(), (Statuses{0, 4, 0, 5, 0}));
    EXPECT_EQ(WA().final_stage.AberrantReturnFlag, 0);

    // The last cycle is never the reference.
    ResetProcessState();
    SetRhythmLayout(12);
    WA().qtnorms.ExpectedQtSamples = 100;
    // Cycle 5 is the only cycle left with status 4 once cycle 4 is relabelled, and being last it
    // cannot serve as the reference.
    SetGroupCycles(1, {0, 0, 0, 4, 4}, {250, 250, 250, 200, 300, 250});
    SetMeanRr(250);
    PWave(4, {1, 2, 3}, 0.16f);
    DetectAberrantCycles(0);
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 0, 5, 4}));
    EXPECT_EQ(WA().final_stage.AberrantReturnFlag, 0);
}

// Group 2 starts with an aberrant cycle and a ventricular one but gets no P wave, so nothing is
// relabelled there. Its cycle 4 goes back to 4 only if group 1 had a relabelling earlier in the
// same call.
TEST_F(AberrantCycles, ARelabellingInOneGroupLetsTheReturnPassRunInTheLaterGroups) {
    for (bool relabel_in_group_1 : {true, false}) {
        ResetProcessState();
        SetRhythmLayout(4, true);
        WA().qtnorms.ExpectedQtSamples = 100;
        SetGroupCycles(1, {0, 0, 4, 0, 0}, {250, 250, 200, 300, 250, 250});
        SetGroupCycles(2, {0, 4, 0, 5, 0}, {250});
        SetMeanRr(250);
        // Two leads of 1 mm are enough with four leads per group, although they just miss the
        // limit with twelve.
        if (relabel_in_group_1) PWave(3, {LeadOfSlot(1, 1), LeadOfSlot(1, 2)}, 0.16f);
        DetectAberrantCycles(0);
        EXPECT_EQ(WA().cycles.CycleStatus[1][3], relabel_in_group_1 ? 5 : 4);
        // Both branches are spelled as uint8_t because an int that is not a constant may not be
        // narrowed inside the braces of a Statuses list.
        EXPECT_EQ(StatusesOf(2), (Statuses{0, 4, 0, relabel_in_group_1 ? uint8_t{4} : uint8_t{5}, 0}))
            << relabel_in_group_1;
    }
}

}  // namespace
