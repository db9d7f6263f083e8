// Ventricular and supraventricular episodes and the dominant ectopic class
// on hand-filled cycle tables: which runs become episodes, their rates,
// kinds, flags and statuses, the pause before a ventricular episode, the
// carrying-over of a QRS-form kind between groups, and the settling of the
// QRS-form statuses.
//
// The cycles of these tables have no QRS points, so every form comparison
// finds nothing that differs: a cycle resembles any reference while the
// real-valued lead threshold is above 0, and none when it is set to 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/ectopy/ectopy.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "support/process_state.h"
#include "support/rhythm_tables.h"

using namespace ecg;
using namespace ecg::test;
using namespace ecg::tpar;

namespace {

using Statuses = std::vector<uint8_t>;
using Intervals = std::vector<int16_t>;
using Flags = std::vector<int>;  // the episode flags 1..9 that are set

// The tests here share one pattern: fill the global work area by hand, call a single search
// function, then read statuses, flags, rates and codes back out of the same work area. SetUp runs
// once per TEST_F, so tests that loop over a case table restore the state and the layout
// themselves for each row.
class EctopicEpisodes : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        SetRhythmLayout(12);
    }
    // Cycles are numbered from 1 in the work area, while the returned vector starts at 0, so
    // element c - 1 is the status of cycle c.
    static Statuses StatusesOf(int16_t g = 1) {
        Statuses s;
        for (int c = 1; c <= WA().cycles.CycleCount[g]; ++c) s.push_back(WA().cycles.CycleStatus[g][c]);
        return s;
    }
    // The list is built in ascending order, so expected lists must be written ascending too: {6,
    // 8} matches, {8, 6} would not.
    static Flags SetFlags() {
        Flags f;
        for (int k = 1; k <= 9; ++k)
            if (WA().final_stage.EpisodeFlags[k] != 0) f.push_back(k);
        return f;
    }
    // The ventricular tests read row 0 only; after a supraventricular search rows 0, 1 and 2 hold
    // the mean, lowest and highest rate.
    static float Rate(int row) { return WA().meas.Measurements.Values[row][ecg_field::kEpisodeRate]; }
    static int16_t Code(int k) { return WA().meas.Measurements.EcgCodes[k]; }

    // Credible P waves (weight and PQ) on every cycle of the group.
    static void GiveCyclesPWaves(int16_t g) {
        // Both values are needed for a P wave to count: later tests take the credibility away by
        // changing just one of them, the PQ to 0.31 or the weight to 1.1 or 0.
        for (int c = 1; c <= WA().cycles.CycleCount[g]; ++c) {
            WA().pwave.PWaveWeight[g][c] = 5.0f;
            WA().pwave.CyclePq[g][c] = 0.16f;
        }
    }
    // A bundle-branch complex in the lead: a second R wave, the R wave more
    // than twice the second S wave, an inverted T wave.
    static void GiveBundleBranchForm(int lead, int c) {
        // The R wave of 10 against 2 meets the "more than twice" condition. The 3.0 in m[14] is
        // the inverted T wave, which the form itself does not need but which a cycle must have to
        // serve as a reference for the statuses.
        WA().points.LeadCycleShapeCodes[lead][c][6] = 6;
        auto& m = WA().points.CycleMeasures[lead][c];
        m[7] = 10.0f;
        m[9] = 2.0f;
        m[13] = 0.0f;
        m[14] = 3.0f;
    }
    // This marks a single lead; the form tables below show that four marked leads make kind 9 and
    // three do not.
    static void GivePreExcitation(int lead, int c) { WA().points.LeadCycleShapeCodes[lead][c][2] = 2; }
};

// std::to_string promotes the uint8_t to int, so the failure message shows digits; streaming the
// raw values would print them as characters.
std::string Show(const Statuses& s) {
    std::string out;
    for (uint8_t v : s) out += std::to_string(v) + " ";
    return out;
}

// ---------------------------------------------------------------------------
// Ventricular episodes.

TEST_F(EctopicEpisodes, FourFastVentricularBeatsMakeAPlainEpisodeAfterAPause) {
    // Cycles 5..8 at 83 samples after a stretch of 310 (above 1.2 x 250).
    SetGroupCycles(1, {0, 0, 0, 0, 4, 4, 4, 4, 0, 0}, {250, 250, 250, 250, 310, 83, 83, 83, 250, 250, 250});
    SetMeanRr(250);
    FindVentricularEpisode();
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 0, 0, 6, 6, 6, 6, 0, 0}));
    EXPECT_EQ(SetFlags(), (Flags{6}));
    EXPECT_EQ(Rate(0), 181.0f);  // 15000 / 83 = 180.7
    // Code 2 records the pause before the episode; an episode without such a pause gets 1, as the
    // pause table below shows.
    EXPECT_EQ(Code(ecg_code::kEscape), 2);
}

TEST_F(EctopicEpisodes, RunsOfVentricularKindCycles) {
    struct Case {
        const char* what;
        Statuses in;
        Statuses out;
        Flags flags;
    };
    for (const Case& k : {
             // A run needs three cycles, and the 3 in the fourth row splits its ventricular cycles
             // into one and two, both too short. For kind 5 the share of aberrant cycles counts:
             // one of three is exactly a third and is enough, one of four is not.
             Case{"two in a row are no episode", {0, 4, 4, 0, 0}, {0, 4, 4, 0, 0}, {}},
             Case{"three at the end of the group", {0, 0, 4, 4, 4}, {0, 0, 6, 6, 6}, {6}},
             Case{"three from the first cycle", {4, 4, 4, 0, 0}, {6, 6, 6, 0, 0}, {6}},
             Case{"an excluded cycle ends a run", {0, 4, 3, 4, 4, 0}, {0, 4, 3, 4, 4, 0}, {}},
             Case{"statuses 6 to 11 extend a run like 4", {0, 10, 11, 9, 8, 7, 6, 0}, {0, 6, 6, 6, 6, 6, 6, 0}, {6}},
             Case{"a third of aberrant cycles: kind 5", {0, 5, 4, 4, 0}, {0, 6, 6, 6, 0}, {5}},
             Case{"fewer than a third aberrant: plain", {0, 5, 4, 4, 4, 0}, {0, 6, 6, 6, 6, 0}, {6}},
             Case{"two episodes in one group", {4, 4, 4, 0, 1, 4, 4, 4, 4}, {6, 6, 6, 0, 1, 6, 6, 6, 6}, {6}},
         }) {
        // Without the reset, flags set by one row would still stand in the next, and the rate,
        // which the search only ever raises, would keep the highest value so far.
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, k.in, {250, 120});
        SetMeanRr(250);
        FindVentricularEpisode();
        EXPECT_EQ(StatusesOf(), k.out) << k.what << ": " << Show(StatusesOf());
        EXPECT_EQ(SetFlags(), k.flags) << k.what;
        // An empty flag list stands for a row without an episode, whose rate field must stay at 0.
        // Where there is an episode, its intervals of 120 give 15000 / 120 = 125.
        EXPECT_EQ(Rate(0), k.flags.empty() ? 0.0f : 125.0f) << k.what;
    }
}

TEST_F(EctopicEpisodes, EpisodeRateFromTheSecondShortestInterval) {
    struct Case {
        const char* what;
        Intervals inside;  // the three intervals of a four-cycle episode
        // A value already in the field competes with the episode's own rate, and the larger one
        // stays.
        float before;      // field 35 before the search
        float rate;
        bool episode;
    };
    for (const Case& k : {
             // The rate is 15000 divided by the second-shortest usable interval, rounded: 15000 /
             // 90 = 166.7 gives 167 and 15000 / 82 = 182.9 gives 183. Zero and negative intervals
             // are skipped, so {-5, 0, 100} leaves only 100 and a rate of 150. When nothing usable
             // remains the run is no episode at all, and its cycles keep status 4.
             Case{"80, 90, 100: from 90", {80, 90, 100}, 0.0f, 167.0f, true},
             Case{"80, 82, 100: from 82", {80, 82, 100}, 0.0f, 183.0f, true},
             Case{"a single usable interval gives the rate", {-5, 0, 100}, 0.0f, 150.0f, true},
             Case{"only raised, never lowered", {80, 90, 100}, 200.0f, 200.0f, true},
             Case{"all 1000 or longer: dropped", {1000, 1200, 1000}, 0.0f, 0.0f, false},
             Case{"no usable interval: dropped", {0, -3, 0}, 0.0f, 0.0f, false},
         }) {
        ResetProcessState();
        SetRhythmLayout(12);
        // The first two stretches end at cycles 1 and 2, so the three inside values end at cycles
        // 3, 4 and 5 and lie wholly within the episode of cycles 2..5.
        SetGroupCycles(1, {0, 4, 4, 4, 4, 0}, {250, 250, k.inside[0], k.inside[1], k.inside[2], 250, 250});
        SetMeanRr(250);
        // This has to follow the reset, which would otherwise wipe the preset value.
        WA().meas.Measurements.Values[0][ecg_field::kEpisodeRate] = k.before;
        FindVentricularEpisode();
        EXPECT_EQ(Rate(0), k.rate) << k.what;
        EXPECT_EQ(StatusesOf(), k.episode ? (Statuses{0, 6, 6, 6, 6, 0}) : (Statuses{0, 4, 4, 4, 4, 0})) << k.what;
        EXPECT_EQ(SetFlags(), k.episode ? Flags{6} : Flags{}) << k.what;
    }
}

TEST_F(EctopicEpisodes, PauseBeforeAVentricularEpisode) {
    struct Case {
        const char* what;
        Statuses in;
        int16_t pause;  // the interval that ends at the episode's first cycle
        int16_t code;
    };
    // Mean RR 250: a pause is above 300 (1.2 x 250 in extended precision,
    // just below 300), and above 425 before cycle 2.
    for (const Case& k : {
             // The limit before cycle 2 is 425 / 250 = 1.7 times the mean instead of 1.2, so 400
             // is a pause before cycle 4 but not before cycle 2. An episode that starts with cycle
             // 1 has no normal cycle ahead of it, and even 430 leaves the code at 1.
             Case{"310 before cycle 4", {0, 0, 0, 4, 4, 4, 0}, 310, 2},
             Case{"300 before cycle 4 (above 1.2 x 250)", {0, 0, 0, 4, 4, 4, 0}, 300, 2},
             Case{"290 before cycle 4", {0, 0, 0, 4, 4, 4, 0}, 290, 1},
             Case{"400 before cycle 2", {0, 4, 4, 4, 0, 0, 0}, 400, 1},
             Case{"430 before cycle 2", {0, 4, 4, 4, 0, 0, 0}, 430, 2},
             Case{"episode from cycle 1", {4, 4, 4, 0, 0, 0, 0}, 430, 1},
             Case{"the cycle before is not normal", {0, 0, 1, 4, 4, 4, 0}, 310, 1},
         }) {
        ResetProcessState();
        SetRhythmLayout(12);
        // Each row has seven cycles and therefore eight stretches: one before every cycle and one
        // after the last.
        Intervals rr(8, 250);
        // The search for the episode's first cycle has no upper bound, so every row must contain a
        // 4. Since rr[s - 1] is the stretch that ends at cycle s, the pause lands directly before
        // the episode.
        int s = 1;
        while (k.in[static_cast<std::size_t>(s - 1)] != 4) ++s;
        rr[static_cast<std::size_t>(s - 1)] = k.pause;
        SetGroupCycles(1, k.in, rr);
        SetMeanRr(250);
        FindVentricularEpisode();
        EXPECT_EQ(Code(ecg_code::kEscape), k.code) << k.what;
        // The pause affects only the code; the episode is plain in every row.
        EXPECT_EQ(SetFlags(), (Flags{6})) << k.what;
    }
}

TEST_F(EctopicEpisodes, QrsFormKinds) {
    // Four ventricular-kind cycles (3..6) at the normal rate with credible P
    // waves; the form of the complexes decides the kind.
    struct Case {
        const char* what;
        // A plain function pointer accepts only lambdas without captures, so the cycle number has
        // to come in as an argument.
        void (*form)(int c);
        // The same number serves as the expected flag and as the expected status of the four
        // cycles.
        uint8_t kind;
    };
    for (const Case& k : {
             // The form in V1 or V2 leads to 7; in I, aVL or V6 it leads to 8. The row with both
             // forms uses V2 (lead 8) and aVL (lead 5) and shows that 8 takes precedence.
             Case{"bundle-branch form in V1: 7", [](int c) { GiveBundleBranchForm(7, c); }, 7},
             Case{"bundle-branch form in V6: 8", [](int c) { GiveBundleBranchForm(12, c); }, 8},
             Case{"both forms: 8", [](int c) { GiveBundleBranchForm(8, c); GiveBundleBranchForm(5, c); }, 8},
             Case{"pre-excitation in four leads: 9",
                  [](int c) { for (int lead : {1, 2, 7, 9}) GivePreExcitation(lead, c); }, 9},
             Case{"pre-excitation in three leads: plain", [](int c) { for (int lead : {1, 2, 7}) GivePreExcitation(lead, c); },
                  6},
             Case{"the form in V3 counts for neither: plain", [](int c) { GiveBundleBranchForm(9, c); }, 6},
             Case{"a late intrinsicoid deflection in V2: 7",
                  [](int c) {
                      // No shape code is set here, so kind 7 rests on the measures alone: an
                      // intrinsicoid time of 0.09 s against the 0.04 s typical of this lead, which
                      // is entered below. The inverted T wave in m[14] lets the cycles act as
                      // references, so that their statuses change too.
                      auto& m = WA().points.CycleMeasures[8][c];
                      m[22] = 0.11f;
                      m[23] = 0.09f;
                      m[7] = 8.0f;
                      m[14] = 2.0f;
                  },
                  7},
             Case{"second R wave of code 5 above the first less 8 mm: 7",
                  [](int c) {
                      // With code 5 the height decides: the second R wave of 4.5 mm is above 12 -
                      // 8 = 4 mm, so the form counts.
                      WA().points.LeadCycleShapeCodes[7][c][6] = 5;
                      auto& m = WA().points.CycleMeasures[7][c];
                      m[5] = 12.0f;
                      m[6] = 4.5f;
                      m[7] = 12.0f;
                      m[14] = 2.0f;
                  },
                  7},
             Case{"a failed delineation hides the form: plain",
                  [](int c) {
                      // The complete form stays in the tables, so the plain result comes from the
                      // failure mark alone.
                      GiveBundleBranchForm(7, c);
                      WA().points.DelineationFailed[7][c] = 1;
                  },
                  6},
         }) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, {0, 0, 4, 4, 4, 4, 0, 0}, {250});
        SetMeanRr(250);
        GiveCyclesPWaves(1);
        WA().meas.Measurements.Values[8][23] = 0.04f;  // V2's typical intrinsicoid deflection
        for (int c = 3; c <= 6; ++c) k.form(c);
        FindVentricularEpisode();
        EXPECT_EQ(SetFlags(), (Flags{k.kind})) << k.what;
        EXPECT_EQ(StatusesOf(), (Statuses{0, 0, k.kind, k.kind, k.kind, k.kind, 0, 0})) << k.what;
        // All intervals are 250, so the rate is 15000 / 250 = 60 whichever kind is found.
        EXPECT_EQ(Rate(0), 60.0f) << k.what;
    }
}

TEST_F(EctopicEpisodes, WhatKeepsAnEpisodeFromAQrsFormKind) {
    struct Case {
        const char* what;
        // The change is applied last, on top of a table that gives kind 7, so each row shows the
        // effect of one altered condition.
        void (*change)();
        uint8_t kind;
    };
    for (const Case& k : {
             // Half the cycles are enough for P waves: two weak ones of four keep kind 7, three
             // drop it. With migration, two of four already drop it. The four cycles enclose three
             // intervals, 3..5, of which one long one suffices; 200 qualifies because it exceeds
             // both 160 and 0.95 x 200 = 190. In the last row the third interval is still 250, so
             // it is the second-shortest value of 82 that rules the form out.
             Case{"nothing: 7", [] {}, 7},
             Case{"no credible P waves on three cycles: plain",
                  [] { for (int c = 3; c <= 5; ++c) WA().pwave.CyclePq[1][c] = 0.31f; }, 6},
             Case{"no credible P waves, but fibrillation: 7",
                  [] {
                      // The weights of all four cycles are cleared here, yet the kind holds,
                      // because the fibrillation flag lifts the demand for P waves.
                      for (int c = 3; c <= 6; ++c) WA().pwave.PWaveWeight[1][c] = 0.0f;
                      WA().final_stage.RhythmFlags[9] = 1;
                  },
                  7},
             Case{"P waves too weak on two cycles of four: 7",
                  [] { for (int c = 3; c <= 4; ++c) WA().pwave.PWaveWeight[1][c] = 1.1f; }, 7},
             Case{"a migration on two cycles: plain",
                  [] { for (int c = 3; c <= 4; ++c) WA().migration.MigrationMark[1][c] = 1; }, 6},
             Case{"a migration on one cycle: 7", [] { WA().migration.MigrationMark[1][3] = 1; }, 7},
             Case{"no long interval: plain",
                  [] { for (int k = 3; k <= 5; ++k) WA().beatpass.CycleRrIntervals[1][k] = 150; }, 6},
             Case{"one long interval of three: 7",
                  [] { for (int k = 3; k <= 4; ++k) WA().beatpass.CycleRrIntervals[1][k] = 150; }, 7},
             Case{"200 before 200 is long (above 160 and 0.95 x the next): 7",
                  [] { for (int k = 3; k <= 5; ++k) WA().beatpass.CycleRrIntervals[1][k] = 200; }, 7},
             Case{"a second-shortest interval of 82: plain",
                  [] { for (int k = 3; k <= 4; ++k) WA().beatpass.CycleRrIntervals[1][k] = 82; }, 6},
         }) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, {0, 0, 4, 4, 4, 4, 0, 0}, {250});
        SetMeanRr(250);
        GiveCyclesPWaves(1);
        for (int c = 3; c <= 6; ++c) GiveBundleBranchForm(7, c);
        k.change();
        FindVentricularEpisode();
        EXPECT_EQ(SetFlags(), (Flags{k.kind})) << k.what;
    }
}

TEST_F(EctopicEpisodes, ReferenceCyclesOfAQrsFormEpisode) {
    // Without an inverted T wave no cycle is a reference, and the cycles keep
    // their statuses though the flag is set.
    SetGroupCycles(1, {0, 0, 4, 4, 4, 4, 0, 0}, {250});
    SetMeanRr(250);
    GiveCyclesPWaves(1);
    for (int c = 3; c <= 6; ++c) {
        GiveBundleBranchForm(7, c);
        // This must come after GiveBundleBranchForm, which sets the inverted T wave again on every
        // call.
        WA().points.CycleMeasures[7][c][14] = 0.0f;
    }
    FindVentricularEpisode();
    EXPECT_EQ(SetFlags(), (Flags{7}));
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 4, 4, 4, 4, 0, 0}));

    // With references, cycles that resemble none of them keep their status.
    ResetProcessState();
    SetRhythmLayout(12);
    SetGroupCycles(1, {0, 0, 4, 4, 4, 4, 0, 0}, {250});
    SetMeanRr(250);
    GiveCyclesPWaves(1);
    for (int c = 3; c <= 6; ++c) GiveBundleBranchForm(7, c);
    // No lead differs in these tables, and a count of 0 is not below a threshold of 0, so even
    // identical cycles fail to resemble each other. The flag is still set, since the kind is
    // decided before the statuses are assigned.
    WA().params.LeadQuorumReal = 0.0f;
    FindVentricularEpisode();
    EXPECT_EQ(SetFlags(), (Flags{7}));
    EXPECT_EQ(StatusesOf(), (Statuses{0, 0, 4, 4, 4, 4, 0, 0}));
}

TEST_F(EctopicEpisodes, QrsFormKindCarriedOverToOtherGroups) {
    // Three groups of four leads.  Group 1 holds a kind-8 episode (lead I);
    // group 2 a plain one without P waves; group 3 a single aberrant cycle.
    struct Case {
        const char* what;
        int16_t group2_rr;
        int rhythm_flag;  // a rhythm flag to set, 0 = none
        uint8_t group2_status;
    };
    for (const Case& k : {
             // The limit is 0.7 x 250 = 175. The mean of group 2 takes in one neighbouring stretch
             // of 250: (250 + 200 + 200) / 3 = 217 passes, (250 + 120 + 120) / 3 = 163 does not.
             // Each of the rhythm flags 3, 9 and 13 lifts this condition.
             Case{"group 2 at 200 samples: mean 217, above 0.7 x 250", 200, 0, 8},
             Case{"group 2 at 120 samples: mean 163", 120, 0, 6},
             Case{"group 2 at 120 samples with possible flutter", 120, 3, 8},
             Case{"group 2 at 120 samples with fibrillation", 120, 9, 8},
             Case{"group 2 at 120 samples with irregular flutter", 120, 13, 8},
         }) {
        ResetProcessState();
        SetRhythmLayout(4, true);
        SetGroupCycles(1, {0, 4, 4, 4, 4, 0}, {250});
        SetGroupCycles(2, {0, 4, 4, 4, 0, 0}, {250, 250, k.group2_rr, k.group2_rr, 250});
        SetGroupCycles(3, {0, 0, 5, 0, 0}, {250});
        SetMeanRr(250);
        // Only group 1 gets P waves. Group 2's own search can therefore give no more than a plain
        // 6, and an 8 there can only have been carried over.
        GiveCyclesPWaves(1);
        for (int c = 2; c <= 5; ++c) GiveBundleBranchForm(1, c);
        if (k.rhythm_flag != 0) WA().final_stage.RhythmFlags[k.rhythm_flag] = 1;
        FindVentricularEpisode();
        // Flag 6 remains set even when all cycles of the plain episode have changed to status 8.
        EXPECT_EQ(SetFlags(), (Flags{6, 8})) << k.what;
        EXPECT_EQ(StatusesOf(1), (Statuses{0, 8, 8, 8, 8, 0})) << k.what;
        const uint8_t s = k.group2_status;
        EXPECT_EQ(StatusesOf(2), (Statuses{0, s, s, s, 0, 0})) << k.what;
        // Group 3's aberrant cycle: its interval of 250 is above 0.7 x 250.
        EXPECT_EQ(StatusesOf(3), (Statuses{0, 0, 8, 0, 0})) << k.what;
    }

    // The same two episodes in a single group: nothing is carried over.
    ResetProcessState();
    SetRhythmLayout(12);
    // Cycles 7..9 have the same stretches of 250, 200 and 200 that were enough for group 2 above,
    // so their staying at 6 is due to the single group and not to the intervals.
    SetGroupCycles(1, {0, 4, 4, 4, 4, 0, 4, 4, 4, 0}, {250, 250, 250, 250, 250, 250, 250, 200, 200, 250});
    SetMeanRr(250);
    // GiveCyclesPWaves would cover the whole group; here only the first episode may have P waves,
    // so that the second one stays plain.
    for (int c = 2; c <= 5; ++c) {
        WA().pwave.PWaveWeight[1][c] = 5.0f;
        WA().pwave.CyclePq[1][c] = 0.16f;
        GiveBundleBranchForm(1, c);
    }
    FindVentricularEpisode();
    EXPECT_EQ(SetFlags(), (Flags{6, 8}));
    EXPECT_EQ(StatusesOf(), (Statuses{0, 8, 8, 8, 8, 0, 6, 6, 6, 0}));
}

// ---------------------------------------------------------------------------
// Dominant ectopic class.

TEST_F(EctopicEpisodes, DominantFormStatus) {
    struct Case {
        const char* what;
        Statuses in;
        Statuses out;
    };
    for (const Case& k : {
             // In both tie rows the higher status wins. The winner D is then weighed against the
             // plain cycles, with 6 and 10 counted like 4: 4, 6, 10, 4 are four against three 7s,
             // so the 7s fall back to 4, while 4, 6, 10 only equal them and D spreads. The same
             // holds for aberrant cycles, where three 5s outnumber two 8s.
             Case{"no form status: unchanged", {0, 4, 5, 6, 10, 0}, {0, 4, 5, 6, 10, 0}},
             Case{"8 and 9 tied: 9 spreads", {0, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 0},
                  {0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0}},
             Case{"11 tied with 7: 11", {0, 7, 11, 7, 11, 4, 0}, {0, 11, 11, 11, 11, 11, 0}},
             Case{"the most frequent wins", {0, 9, 8, 8, 8, 4, 0}, {0, 8, 8, 8, 8, 8, 0}},
             Case{"plain ventricular cycles outnumber D: back to 4, 10 stays",
                  {0, 7, 7, 7, 4, 6, 10, 4, 0}, {0, 4, 4, 4, 4, 6, 10, 4, 0}},
             Case{"as many plain cycles as D: D spreads, also to 10", {0, 7, 7, 7, 4, 6, 10, 0},
                  {0, 7, 7, 7, 7, 7, 7, 0}},
             Case{"aberrant cycles outnumber D: to 5", {0, 8, 5, 8, 5, 5, 0}, {0, 5, 5, 5, 5, 5, 0}},
             Case{"a single D cycle does not spread", {0, 7, 4, 5, 0}, {0, 7, 4, 5, 0}},
         }) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, k.in, {250});
        FindDominantEctopicClass();
        EXPECT_EQ(StatusesOf(), k.out) << k.what << ": " << Show(StatusesOf());
    }
}

TEST_F(EctopicEpisodes, DominantStatusReferencesAtTheEndsOfAGroup) {
    struct Case {
        const char* what;
        Statuses in;
        int16_t lead_in;  // the stretch before the first cycle
        Statuses out;
    };
    for (const Case& k : {
             // Spreading needs a reference cycle of the dominant status. In {7, 4, 7} the last
             // cycle is ruled out, so all depends on the first, whose lead-in must be longer than
             // 60. A normal cycle after the second 7 makes that 7 a reference whatever the
             // lead-in.
             Case{"first cycle after 61 samples is a reference", {7, 4, 7}, 61, {7, 7, 7}},
             Case{"first cycle after 60 samples is not", {7, 4, 7}, 60, {7, 4, 7}},
             Case{"a cycle before the last is", {7, 4, 7, 0}, 60, {7, 7, 7, 0}},
             Case{"the last cycle never is", {7, 4, 0, 7}, 60, {7, 4, 0, 7}},
         }) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, k.in, {k.lead_in, 250});
        FindDominantEctopicClass();
        EXPECT_EQ(StatusesOf(), k.out) << k.what << ": " << Show(StatusesOf());
    }
    // Without a resemblance nothing moves and nothing spreads.
    ResetProcessState();
    SetRhythmLayout(12);
    // The four plain cycles outnumber the three 7s, which in the table above turned them back to
    // 4; here they keep their status because that step also needs a resemblance.
    SetGroupCycles(1, {0, 7, 7, 7, 4, 6, 10, 4, 5, 0}, {250});
    WA().params.LeadQuorumReal = 0.0f;
    FindDominantEctopicClass();
    EXPECT_EQ(StatusesOf(), (Statuses{0, 7, 7, 7, 4, 6, 10, 4, 5, 0}));
}

TEST_F(EctopicEpisodes, DominantStatusCountsAllGroups) {
    // Group 1's two cycles of 9 against group 2's single 8: 9 dominates and
    // spreads in group 1; group 2 has no cycle of 9 to serve as reference.
    SetRhythmLayout(4, true);
    // The two cycles of 9 face two plain cycles over all groups, one here and one in group 2. They
    // are not outnumbered, so 9 spreads instead of falling back.
    SetGroupCycles(1, {0, 9, 4, 9, 0}, {250});
    SetGroupCycles(2, {0, 8, 4, 0}, {250});
    SetGroupCycles(3, {0, 0, 0}, {250});
    FindDominantEctopicClass();
    EXPECT_EQ(StatusesOf(1), (Statuses{0, 9, 9, 9, 0}));
    EXPECT_EQ(StatusesOf(2), (Statuses{0, 8, 4, 0}));
}

TEST_F(EctopicEpisodes, StatusAboveElevenIsARangeError) {
    // Status 11 is still counted in the table above, so 12 is the first value out of range; it
    // must raise an error even though a valid 7 comes before it.
    SetGroupCycles(1, {0, 7, 12, 0}, {250});
    EXPECT_THROW(FindDominantEctopicClass(), RangeError);
}

// ---------------------------------------------------------------------------
// Supraventricular episodes.

TEST_F(EctopicEpisodes, LongestSupraventricularRun) {
    struct Case {
        const char* what;
        Statuses in;
        Statuses out;
        Flags flags;
    };
    for (const Case& k : {
             // The run's length counts statuses 1 and 5 but not the 4, and that many cycles are
             // taken from its start: 1, 4, 5, 1 counts three, so cycles 1..3 form the episode and
             // the last 1 stays outside. The 4 keeps its status, the 5 becomes 2. Only one run per
             // group becomes an episode; a shorter or later equal one keeps its 1s.
             Case{"1, 4, 5, 1: the first three cycles", {1, 4, 5, 1, 0}, {2, 4, 2, 1, 0}, {5}},
             Case{"equal runs: the earlier", {0, 1, 1, 1, 0, 1, 1, 1, 0}, {0, 2, 2, 2, 0, 1, 1, 1, 0}, {1}},
             Case{"the open run at the end is longer", {1, 1, 1, 0, 1, 1, 1, 1}, {1, 1, 1, 0, 2, 2, 2, 2}, {1}},
             Case{"a run of two is no episode", {0, 1, 1, 0, 1, 0}, {0, 1, 1, 0, 1, 0}, {}},
             Case{"an excluded cycle leaves one interval", {1, 3, 1, 1, 0}, {1, 3, 1, 1, 0}, {}},
         }) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, k.in, {250, 120});
        // No mean RR is set here, unlike before the ventricular search: irregularity is judged
        // against the mean of the episode's own intervals.
        FindSupraventricularEpisode();
        EXPECT_EQ(StatusesOf(), k.out) << k.what << ": " << Show(StatusesOf());
        EXPECT_EQ(SetFlags(), k.flags) << k.what;
    }
}

TEST_F(EctopicEpisodes, SupraventricularEpisodeRates) {
    struct Case {
        const char* what;
        Intervals inside;
        float mean, lowest, highest;
    };
    for (const Case& k : {
             // The rates come from the mean, longest and shortest interval: 15000 / 120 = 125,
             // 15000 / 140 = 107 and 15000 / 100 = 150. In the last row 15000 / 1200 = 12.5 gives
             // 12, so a half is not rounded up, and the highest rate stays at 15000 / 1000 = 15
             // because no interval is below 1000. Unlike a ventricular run, this one is not
             // dropped for its long intervals.
             Case{"100, 120, 140", {100, 120, 140}, 125.0f, 107.0f, 150.0f},
             Case{"an interval of 0 is left out", {100, 0, 140}, 125.0f, 107.0f, 150.0f},
             Case{"all above 1000: the highest rate stays at 15", {1100, 1200, 1100}, 13.0f, 12.0f, 15.0f},
         }) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, {0, 1, 1, 1, 1, 0}, {250, 250, k.inside[0], k.inside[1], k.inside[2], 250, 250});
        FindSupraventricularEpisode();
        EXPECT_EQ(SetFlags(), (Flags{1})) << k.what;
        EXPECT_EQ(StatusesOf(), (Statuses{0, 2, 2, 2, 2, 0})) << k.what;
        EXPECT_EQ(Rate(0), k.mean) << k.what;
        EXPECT_EQ(Rate(1), k.lowest) << k.what;
        EXPECT_EQ(Rate(2), k.highest) << k.what;
    }
}

TEST_F(EctopicEpisodes, SupraventricularEpisodeFlags) {
    // Intervals of 60, 200, 60 against their mean of 107 are all irregular;
    // 100, 110, 120 none.  P evidence: lead II's P wave seen by the P search.
    struct Case {
        const char* what;
        Statuses in;
        Intervals inside;
        int p_cycles;  // cycles 2.. with P evidence
        Statuses out;
        Flags flags;
    };
    for (const Case& k : {
             // Flag 4 needs both irregular intervals and P evidence on at least half of the
             // cycles: two of four suffice, one does not. It replaces flag 1 and leaves an
             // aberrant cycle at 5, whereas flag 5 lets that cycle take status 2.
             Case{"irregular with P waves", {0, 1, 1, 1, 1, 0}, {60, 200, 60}, 2, {0, 2, 2, 2, 2, 0}, {4}},
             Case{"irregular, P waves on one cycle", {0, 1, 1, 1, 1, 0}, {60, 200, 60}, 1, {0, 2, 2, 2, 2, 0}, {1}},
             Case{"regular with P waves", {0, 1, 1, 1, 1, 0}, {100, 110, 120}, 4, {0, 2, 2, 2, 2, 0}, {1}},
             Case{"irregular with P waves keeps its aberrant cycle", {0, 1, 5, 1, 1, 0}, {60, 200, 60}, 4,
                  {0, 2, 5, 2, 2, 0}, {4}},
             Case{"with an aberrant cycle", {0, 1, 5, 1, 1, 0}, {100, 110, 120}, 0, {0, 2, 2, 2, 2, 0}, {5}},
         }) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, k.in, {250, 250, k.inside[0], k.inside[1], k.inside[2], 250, 250});
        // The evidence starts at the episode's first cycle, cycle 2, so a count of 4 covers the
        // episode exactly.
        for (int c = 2; c < 2 + k.p_cycles; ++c) {
            WA().points.CycleMeasures[2][c][3] = 1.0f;
            WA().points.LeadCycleShapeCodes[2][c][9] = 1;
        }
        FindSupraventricularEpisode();
        EXPECT_EQ(SetFlags(), k.flags) << k.what;
        EXPECT_EQ(StatusesOf(), k.out) << k.what << ": " << Show(StatusesOf());
    }
}

TEST_F(EctopicEpisodes, PWaveEvidenceOfASupraventricularCycle) {
    // Irregular intervals; the P evidence of cycles 2..5 decides flag 4.
    struct Case {
        const char* what;
        uint8_t seen_code;
        float seen, other;
        uint8_t other_failed;
        bool evidence;
    };
    for (const Case& k : {
             // The wave seen in lead II must be more than half of what lead III shows: 1.9 is
             // below 2 x 1.0 and passes, 2.0 is not. Lead III has no shape code, so its value
             // counts only as the unseen part, and a failed delineation removes it.
             Case{"seen 1.0 against 1.9 elsewhere", 5, 1.0f, 1.9f, 0, true},
             Case{"seen 1.0 against 2.0 elsewhere", 3, 1.0f, 2.0f, 0, false},
             Case{"code 4 is no P wave seen", 4, 1.0f, 0.0f, 0, false},
             Case{"a failed lead does not count", 2, 1.0f, 5.0f, 1, true},
         }) {
        ResetProcessState();
        SetRhythmLayout(12);
        SetGroupCycles(1, {0, 1, 1, 1, 1, 0}, {250, 250, 60, 200, 60, 250, 250});
        // All four cycles get the same evidence, so the share of cycles plays no part and the flag
        // shows the verdict on a single cycle.
        for (int c = 2; c <= 5; ++c) {
            WA().points.CycleMeasures[2][c][3] = k.seen;
            WA().points.LeadCycleShapeCodes[2][c][9] = k.seen_code;
            WA().points.CycleMeasures[3][c][3] = k.other;
            WA().points.DelineationFailed[3][c] = k.other_failed;
        }
        FindSupraventricularEpisode();
        EXPECT_EQ(SetFlags(), k.evidence ? Flags{4} : Flags{1}) << k.what;
    }
}

TEST_F(EctopicEpisodes, VentricularKindCyclesOfASupraventricularEpisode) {
    // Cycles 3 (status 10) and 4 (status 4) inside a run of three 1s: the
    // episode is cycles 2..4, so cycles 5 and 6 stay 1.  Only cycle 3 agreed
    // with the group's form.  Both get their comparison with the averaged
    // cycle stored.
    SetGroupCycles(1, {0, 1, 10, 4, 1, 1, 0}, {250, 250, 100, 110, 120, 100, 250});
    // Cycle 4 has no such mark, which is why it keeps its 4 while cycle 3 turns from 10 to 5.
    WA().final_stage.CycleFormMatch[1][3] = 1;
    for (int c = 3; c <= 4; ++c) {
        // The 99s are markers that the search must overwrite; without QRS points no lead can be
        // counted, so the stored results are all 0.
        WA().final_stage.CycleMorphologyTotal[1][c] = 99;
        WA().final_stage.CycleDeviatingLeads[1][c] = 99;
        WA().final_stage.CycleSimilarLeads[1][c] = 99;
    }
    FindSupraventricularEpisode();
    EXPECT_EQ(StatusesOf(), (Statuses{0, 2, 5, 4, 1, 1, 0}));
    // Only the intervals 100 and 110 between cycles 2 and 4 enter the mean; the 120 that leads to
    // cycle 5 is outside the episode.
    EXPECT_EQ(Rate(0), 143.0f);  // 15000 / 105
    EXPECT_EQ(SetFlags(), (Flags{1}));
    for (int c = 3; c <= 4; ++c) {
        EXPECT_EQ(WA().final_stage.CycleMorphologyTotal[1][c], 0) << c;
        EXPECT_EQ(WA().final_stage.CycleDeviatingLeads[1][c], 0) << c;
        EXPECT_EQ(WA().final_stage.CycleSimilarLeads[1][c], 0) << c;
    }
}

TEST_F(EctopicEpisodes, AberrantCyclesJoinAnEpisodeWhenTheFlagIsSet) {
    // Flag 5 from the ventricular episode search lets the aberrant cycles of
    // an episode without its own aberrant flag take the episode status; a
    // later group's episode overwrites the rates.
    SetRhythmLayout(4, true);
    SetGroupCycles(1, {0, 1, 1, 1, 0}, {250, 250, 100, 100, 250});
    SetGroupCycles(2, {0, 1, 5, 1, 1, 0}, {250, 250, 60, 200, 60, 250});
    SetGroupCycles(3, {0, 0, 0}, {250});
    for (int c = 2; c <= 5; ++c) {
        // The P evidence goes into the first lead of group 2, so that group's irregular episode
        // sets flag 4, while group 1 with its two equal intervals sets flag 1.
        WA().points.CycleMeasures[LeadOfSlot(2, 1)][c][3] = 1.0f;
        WA().points.LeadCycleShapeCodes[LeadOfSlot(2, 1)][c][9] = 1;
    }
    WA().final_stage.EpisodeFlags[5] = 1;
    FindSupraventricularEpisode();
    EXPECT_EQ(StatusesOf(1), (Statuses{0, 2, 2, 2, 0}));
    // In the flag table above an irregular episode with P waves left its aberrant cycle at 5; the
    // flag 5 set beforehand is what turns it into 2 here.
    EXPECT_EQ(StatusesOf(2), (Statuses{0, 2, 2, 2, 2, 0}));
    EXPECT_EQ(SetFlags(), (Flags{1, 4, 5}));
    // The mean of 60, 200 and 60 is rounded to whole samples before the division; the unrounded
    // 106.67 would give 141. Group 1 alone would have left 150 in all three rows.
    EXPECT_EQ(Rate(0), 140.0f);  // 15000 / 107
    EXPECT_EQ(Rate(1), 75.0f);
    EXPECT_EQ(Rate(2), 250.0f);
}

}  // namespace
