// Comparison of a cycle with the lead's reference record (cycle 0 of the
// measures) on hand-set values, and the rhythm classification of the cycles
// of group 1: a wide premature beat in a group of four leads, a very strong
// deviation short of the ventricular kind, a one-lead group, and groups too
// large to be classified.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Hand-set numbers go straight into the shared work area, one entry point of the delineation code
// runs on them, and the grades or statuses it yields are checked. One fixture fills a reference
// and a single cycle of this lead and reads back the returned verdicts. The other lays out whole
// groups in which no cycle deviates, then alters single beats or intervals, so a changed status
// can be traced to that alteration. Layout has to come before those alterations, because it
// rewrites measures, peaks and intervals. The looped tests reset the work area per case, since it
// outlives an iteration.
constexpr int16_t kLead = 3;

// Set has to be public: the lambdas of the case table call it through a reference to this base
// fixture, which protected access would not allow from the derived test class.
class CycleComparison : public ProcessStateTest {
public:
    // Reference and cycle 1 of lead 3: fields 7, 10, 13, 14 and 28.
    void Set(int16_t cycle, float f7, float f10, float f13 = 0, float f14 = 0, float f28 = 0.08f) {
        // All five fields are rewritten on each call, so a case that names only fields 7 and 10
        // gets equal T waves and durations on both sides, and those two grades stay 0.
        auto& m = WA().points.CycleMeasures[kLead][cycle];
        m[7] = f7, m[10] = f10, m[13] = f13, m[14] = f14, m[28] = f28;
    }
    // The reference sum 0 case expects 0 in the three grades the comparison leaves alone, so it
    // depends on CycleVerdicts starting them at 0.
    CycleVerdicts Compare() {
        CycleVerdicts v;
        CompareCycleToReference(kLead, 1, v);
        return v;
    }
};

// The set-up is a function rather than a row of numbers because one case also changes
// RefScoreThreshold, which Set does not reach.
struct Case {
    std::string name;
    std::function<void(CycleComparison&)> set;
    // Expected grades run from 0 for no deviation to 3 for a very strong one; -3 in sum means that
    // no comparison took place.
    int16_t sum, amplitude, t_wave, duration;
};

TEST_F(CycleComparison, Grades) {
    // The sum is field 7 plus field 10, and a grade needs both a ratio and a difference: 13.4
    // against 10 passes 1.3 times but is only 3.4 more. Downwards, 7.1 lies below 10 / 1.3 = 7.69
    // but is only 2.9 less, so it too gets 0.
    const std::vector<Case> cases = {
        {"sum 10 against 13.6: above 1.3 times and 3.5 more", [](CycleComparison& t) { t.Set(0, 5, 5), t.Set(1, 6.8f, 6.8f); }, 1, 0, 0, 0},
        {"sum 10 against 13.4: not 3.5 more", [](CycleComparison& t) { t.Set(0, 5, 5), t.Set(1, 6.7f, 6.7f); }, 0, 0, 0, 0},
        {"sum 10 against 16.2: strongly; field 7 above 1.6 times and 2.5 more", [](CycleComparison& t) { t.Set(0, 5, 5), t.Set(1, 8.1f, 8.1f); }, 2, 1, 0, 0},
        {"sum 10 against 21: very strongly, field 7 too", [](CycleComparison& t) { t.Set(0, 5, 5), t.Set(1, 16, 5); }, 3, 3, 0, 0},
        {"sum 10 against 6.9: below 10 / 1.3 and 3 less", [](CycleComparison& t) { t.Set(0, 5, 5), t.Set(1, 3.45f, 3.45f); }, 1, 0, 0, 0},
        {"sum 10 against 7.1", [](CycleComparison& t) { t.Set(0, 5, 5), t.Set(1, 3.55f, 3.55f); }, 0, 0, 0, 0},
        {"field 7 0.5 against 2.5: only the threefold test", [](CycleComparison& t) { t.Set(0, 0.5f, 9.5f), t.Set(1, 2.5f, 9.5f); }, 0, 1, 0, 0},
        {"field 10 far beyond twice", [](CycleComparison& t) { t.Set(0, 8, 2), t.Set(1, 8, 10); }, 2, 3, 0, 0},
        {"field 10 beyond 1.6 times by more than 5", [](CycleComparison& t) { t.Set(0, 2, 9), t.Set(1, 2, 15); }, 1, 2, 0, 0},
        {"field 7 strongly, field 10 very strongly: the larger grade", [](CycleComparison& t) { t.Set(0, 10, 2), t.Set(1, 16.5f, 10); }, 3, 3, 0, 0},
        {"T wave upright 3 against inverted 4: very strongly", [](CycleComparison& t) { t.Set(0, 5, 5, 3, 0), t.Set(1, 5, 5, 0, 4); }, 0, 0, 3, 0},
        {"T wave 5 against 8: above 1.4 times but not 3 more", [](CycleComparison& t) { t.Set(0, 5, 5, 5), t.Set(1, 5, 5, 8); }, 0, 0, 0, 0},
        {"T wave 4 against 6.5: 1.6 times and 2 more", [](CycleComparison& t) { t.Set(0, 5, 5, 4), t.Set(1, 5, 5, 6.5f); }, 0, 0, 1, 0},
        {"duration 0.080 against 0.102: not 0.024 more", [](CycleComparison& t) { t.Set(0, 5, 5), t.Set(1, 5, 5, 0, 0, 0.102f); }, 0, 0, 0, 0},
        {"duration 0.110", [](CycleComparison& t) { t.Set(0, 5, 5), t.Set(1, 5, 5, 0, 0, 0.110f); }, 0, 0, 0, 1},
        {"duration 0.115: above 1.4 times", [](CycleComparison& t) { t.Set(0, 5, 5), t.Set(1, 5, 5, 0, 0, 0.115f); }, 0, 0, 0, 2},
        {"duration 0.130: above 1.6 times", [](CycleComparison& t) { t.Set(0, 5, 5), t.Set(1, 5, 5, 0, 0, 0.130f); }, 0, 0, 0, 3},
        {"a shorter cycle never counts", [](CycleComparison& t) { t.Set(0, 5, 5, 0, 0, 0.130f), t.Set(1, 5, 5, 0, 0, 0.05f); }, 0, 0, 0, 0},
        {"duration against a wider reference beat", [](CycleComparison& t) { t.Set(0, 5, 5), t.Set(1, 5, 5, 0, 0, 0.110f); WA().refs.RefScoreThreshold = 0.1f; }, 0, 0, 0, 0},
        {"reference sum 0: no comparison, the others untouched", [](CycleComparison& t) { t.Set(0, 0, 0, 3, 0, 0.08f), t.Set(1, 16, 5, 0, 4, 0.2f); }, -3, 0, 0, 0},
        {"negative cycle sum: no comparison", [](CycleComparison& t) { t.Set(0, 5, 5), t.Set(1, -2, 1); }, -3, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        // This must precede the case's own set-up, since one case raises it to 0.1. There 0.110 is
        // only 0.010 longer and gets 0, where the same duration gets 1 against 0.08.
        WA().refs.RefScoreThreshold = 0.08f;
        k.set(*this);
        const CycleVerdicts v = Compare();
        EXPECT_EQ(v.amplitude_sum, k.sum);
        EXPECT_EQ(v.amplitude, k.amplitude);
        EXPECT_EQ(v.t_wave, k.t_wave);
        EXPECT_EQ(v.duration, k.duration);
    }
}

// Group 1 of a three-by-four recording (I, II, V1, V2), eight cycles 200
// samples apart, every cycle like the reference in every lead.
class RhythmClassification : public ProcessStateTest {
public:
    void Layout(int16_t channels, int16_t groups = 1) {
        WorkArea& wa = WA();
        wa.layout.ChannelsPerGroup = channels;
        wa.layout.GroupCount = groups;
        const int16_t three_by_four[] = {1, 2, 7, 8, 3, 4, 9, 10, 5, 6, 11, 12};
        // Groups take consecutive slots of LeadOrder, so with four channels group 1 holds leads 1,
        // 2, 7 and 8. Other channel counts use the leads in numeric order.
        for (int j = 1; j <= 12; ++j) wa.layout.LeadOrder[j] = channels == 4 ? three_by_four[j - 1] : static_cast<int16_t>(j);
        wa.cycles.MeanRrInterval = 200;
        wa.refs.RefScoreThreshold = 0.08f;
        wa.time.RecordLengthFactor = 1.0f;
        wa.time.SampleCount = 2500;
        for (int16_t g = 1; g <= groups; ++g) {
            wa.cycles.CycleCount[g] = kCycles;
            // With four channels, group 2 and j = 1 read slot 5, which is lead 3. Channels times
            // groups must not exceed the 12 slots filled above.
            for (int j = 1; j <= channels; ++j) wa.ranking.LeadProcessingOrder[g][j] = ToByte(wa.layout.LeadOrder[(g - 1) * channels + j]);
            // Slot c - 1 is the interval before cycle c and slot c the one after it, so slot 0 is
            // needed for the first cycle.
            for (int16_t c = 0; c <= kCycles; ++c) wa.beatpass.CycleRrIntervals[g][c] = 200;
            for (int16_t c = 1; c <= kCycles; ++c) {
                wa.points.CycleReference[g][c] = 100 + 200 * c;
                wa.twave.TEnd[g][c] = 200 + 200 * c;
            }
        }
        for (int16_t lead = 1; lead <= 12; ++lead) {
            // Cycle 0 is the reference. The cycles below get the same values, a sum of 10, so
            // nothing deviates until a test changes it.
            Measures(lead, 0, 8, 2, 3, 0, 0.08f);
            for (int16_t c = 1; c <= kCycles; ++c) {
                WA().lead_complexes.LeadMainPeak[lead][c] = 120 + 200 * c;
                Measures(lead, c, 8, 2, 3, 0, 0.08f);
            }
        }
    }
    void Measures(int16_t lead, int16_t c, float f7, float f10, float f13, float f14, float f28) {
        auto& m = WA().points.CycleMeasures[lead][c];
        m[7] = f7, m[10] = f10, m[13] = f13, m[14] = f14, m[28] = f28;
    }
    // The wide premature beat: twice the amplitudes, a discordant T wave
    // and double the QRS duration in every lead of group 1.
    void WideBeat(int16_t c) {
        // Needs Layout first, as it reads the channel count and lead order. The sum becomes 22
        // against 10, and the T wave turns from upright 3 to inverted 4.
        for (int j = 1; j <= WA().layout.ChannelsPerGroup; ++j) Measures(WA().layout.LeadOrder[j], c, 16, 6, 0, 4, 0.16f);
    }
    // Rr(4, 140, 260) writes slots 3 and 4: an early beat and a longer pause that together still
    // make two normal intervals of 200. The neighbours share these slots, so cycle 3 is now
    // followed by 140 and cycle 5 preceded by 260.
    void Rr(int16_t c, int16_t before, int16_t after) {
        WA().beatpass.CycleRrIntervals[1][c - 1] = before;
        WA().beatpass.CycleRrIntervals[1][c] = after;
    }
    static constexpr int16_t kCycles = 8;
};

TEST_F(RhythmClassification, WidePrematureBeatInAGroupOfFourIsOfVentricularKind) {
    Layout(4);
    WideBeat(4);
    Rr(4, 140, 260);
    ClassifyCyclesByRhythm();
    const WorkArea& wa = WA();
    // Cycles 3 and 5 must stay at 0 although their intervals changed too: an odd interval without
    // a deviating shape is not enough.
    for (int16_t c = 1; c <= kCycles; ++c) EXPECT_EQ(wa.cycles.CycleStatus[1][c], c == 4 ? 4 : 0) << "cycle " << c;
    EXPECT_EQ(wa.beatpass.VentricularEctopyCode, 1);
    // The finding is recorded for the cycle as a whole; the single leads keep class 0.
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(wa.lead_complexes.LeadCycleClass[wa.layout.LeadOrder[j]][4], 0);
}

TEST_F(RhythmClassification, LeadsThatAreNotComparedDoNotCount) {
    // Out of rhythm one strong lead is enough, in rhythm it takes two.
    struct Case {
        std::string name;
        std::function<void(RhythmClassification&)> set;
        uint8_t status;
    };
    // The first two cases each leave only lead 1 to be compared. It suffices with 140 before the
    // beat, but not with the even 200 of the second case, where either nonzero failure value takes
    // a lead out.
    const std::vector<Case> cases = {
        {"no main peak in three leads, out of rhythm",
         [](RhythmClassification& t) {
             t.WideBeat(4);
             t.Rr(4, 140, 260);
             for (const int16_t lead : {2, 7, 8}) WA().lead_complexes.LeadMainPeak[lead][4] = 0;
         },
         4},
        {"class 4 and failed delineations leave one strong lead, in rhythm",
         [](RhythmClassification& t) {
             t.WideBeat(4);
             WA().lead_complexes.LeadCycleClass[2][4] = 4;
             WA().points.DelineationFailed[7][4] = 1;
             WA().points.DelineationFailed[8][4] = 2;
         },
         0},
        {"two strong leads in rhythm",
         [](RhythmClassification& t) {
             t.Measures(1, 4, 16, 6, 0, 4, 0.16f);
             t.Measures(2, 4, 16, 6, 0, 4, 0.16f);
         },
         4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        // Belongs between the reset and the case's set-up: WideBeat reads the lead order, and a
        // later call would restore the main peaks that the first case clears.
        Layout(4);
        k.set(*this);
        ClassifyCyclesByRhythm();
        EXPECT_EQ(WA().cycles.CycleStatus[1][4], k.status);
    }
}

TEST_F(RhythmClassification, VeryStrongDeviationShortOfTheVentricularKind) {
    // One lead's QRS duration doubles: the lead gets class 3; the cycle is
    // excluded only between two beats about one normal interval apart, and
    // given status 4 once ventricular ectopy is known.  The first and the
    // last cycle keep their status.
    struct Case {
        int16_t cycle;
        int16_t before, after;
        uint8_t ectopy;
        uint8_t status;
    };
    // Intervals of 100 and 100 add up to one normal 200, so the cycle is excluded; 200 and 200
    // make two and it stays. Of the ectopy codes tried, 1 turns status 3 into 4, while 2 does not.
    const Case cases[] = {{4, 100, 100, 0, 3}, {4, 100, 100, 1, 4}, {4, 100, 100, 2, 3},
                          {4, 200, 200, 0, 0}, {1, 100, 100, 0, 0}, {kCycles, 100, 100, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE("cycle " + std::to_string(k.cycle) + " RR " + std::to_string(k.before) + "/" +
                     std::to_string(k.after) + " ectopy " + std::to_string(k.ectopy));
        ResetProcessState();
        Layout(4);
        // Only the duration of lead 7 deviates, 0.16 against 0.08; its sum and T wave still match
        // the reference.
        Measures(7, k.cycle, 8, 2, 3, 0, 0.16f);
        Rr(k.cycle, k.before, k.after);
        WA().beatpass.VentricularEctopyCode = k.ectopy;
        ClassifyCyclesByRhythm();
        EXPECT_EQ(WA().cycles.CycleStatus[1][k.cycle], k.status);
        // The lead's class does not depend on the cycle's status: it is 3 even where the cycle
        // keeps 0, as for the first and last cycle.
        EXPECT_EQ(WA().lead_complexes.LeadCycleClass[7][k.cycle], 3);
        EXPECT_EQ(WA().lead_complexes.LeadCycleClass[1][k.cycle], 0);
    }
}

TEST_F(RhythmClassification, OneStrongLeadIsEnoughInAOneLeadGroup) {
    Layout(1);
    // The sum is 1.4 times and 4 more, the duration 1.5 times. The intervals stay at 200, so this
    // one lead suffices in rhythm, where a group of four needs two.
    Measures(1, 5, 12, 2, 3, 0, 0.12f);  // sum 14 against 10 and a longer QRS
    ClassifyCyclesByRhythm();
    EXPECT_EQ(WA().cycles.CycleStatus[1][5], 4);
    EXPECT_EQ(WA().beatpass.VentricularEctopyCode, 1);
}

TEST_F(RhythmClassification, HandOverClassifiesOnlyGroupsOfUpToFourLeads) {
    LoadPhrases();
    for (const int16_t channels : {4, 6, 12}) {
        SCOPED_TRACE(std::to_string(channels) + " leads per group");
        ResetProcessState();
        // Gives 3, 2 and 1 groups, so each layout covers all 12 leads.
        Layout(channels, channels == 4 ? 3 : 12 / channels);
        WideBeat(4);
        Rr(4, 140, 260);
        CheckCyclesAndHandOver();
        // Shows that a status of 0 in the larger groups does not come from an aborted run.
        EXPECT_EQ(WA().run.AbortFlag, 0);
        EXPECT_EQ(WA().cycles.CycleStatus[1][4], channels == 4 ? 4 : 0);
    }
}

}  // namespace
