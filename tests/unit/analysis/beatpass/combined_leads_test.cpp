// Check of a complex in combined leads (four channels aVL, aVF, V2, V5), on
// short drawn signals and on a synthetic recording.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/detection/r_peak_detection.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int16_t kAVL = 5, kAVF = 6, kV2 = 8, kV5 = 11;
constexpr int16_t kCycle = 5;  // complexes at 100 x cycle: main peak 500, onset 490
const BeatShape kRef{100, 100, 40, 24, 8, 8};

void Prepare(int16_t cycles = 10) {
    ResetBeatTables(4, {kAVL, kAVF, kV2, kV5});
    SetRegularRhythm(1, cycles, 200);
    for (int16_t lead : {kAVL, kAVF, kV2, kV5}) {
        SetReferences(lead, kRef);
        for (int16_t c = 1; c <= cycles; ++c) SetBeat(lead, c, kRef);
    }
}

// V5 has no complex in this cycle (it has one in the previous cycle).
void RemoveV5() {
    WA().lead_complexes.LeadMainPeak[kV5][kCycle] = 0;
    WA().lead_complexes.BeatAmplitude[kV5][kCycle] = 0;
}

// The QRS window of a lead at the cycle.
void SetWindow(int16_t lead, int32_t onset, int32_t end) {
    WA().lead_complexes.LeadQrsOnset[lead][kCycle] = onset;
    WA().lead_complexes.LeadQrsEnd[lead][kCycle] = end;
}

// A step of `height` in the lead's signal from `at` on.
void Step(int16_t lead, int32_t at, int16_t height) {
    for (int32_t t = at; t <= 5000; ++t) WA().sig.AnalysisSignal[lead][t] = height;
}

uint8_t Status() { return WA().cycles.CycleStatus[1][kCycle]; }

}  // namespace

// Jump test of V2 - aVF after V5 lost its complex: V2 and aVF differ in
// their R heights, so the difference signal decides.  The window runs from
// onset 490 - 2 to the later end + 2.
struct JumpCase {
    std::string name;
    int16_t jump;         // step of V2 inside the window
    int samples;          // window length
    int16_t avf_amplitude;
    bool excluded;
};

class JumpTest : public ::testing::TestWithParam<JumpCase> {};

TEST_P(JumpTest, FlatOrAcceptableCombinedSignalExcludes) {
    const JumpCase& jc = GetParam();
    Prepare();
    RemoveV5();
    WA().lead_complexes.BeatHR[kAVF][kCycle] = 50;
    WA().lead_complexes.BeatAmplitude[kAVF][kCycle] = jc.avf_amplitude;
    SetWindow(kV2, 490, 485 + jc.samples);
    SetWindow(kAVF, 490, 490);
    Step(kV2, 510, jc.jump);
    CheckBeatInCombinedLeads(1, kCycle);
    EXPECT_EQ(Status(), jc.excluded ? kStatusExcluded : kStatusNormal);
}

INSTANTIATE_TEST_SUITE_P(
    CheckBeatInCombinedLeads, JumpTest,
    ::testing::Values(JumpCase{"flat0", 0, 50, 100, true}, JumpCase{"flat39", 39, 50, 100, true},
                      JumpCase{"steep40Short", 40, 50, 300, false}, JumpCase{"steep45Short", 45, 50, 201, false},
                      JumpCase{"acceptable45", 45, 51, 201, true}, JumpCase{"smallAvf45", 45, 51, 200, false},
                      JumpCase{"acceptable49", 49, 51, 201, true}, JumpCase{"steep50", 50, 51, 201, false}),
    [](const ::testing::TestParamInfo<JumpCase>& info) { return info.param.name; });

TEST(CheckBeatInCombinedLeads, JumpTestTakesAtMostAHundredSamples) {
    // Window 488..637 (150 samples): a step at its 101st sample is not seen,
    // one at its 100th is.
    for (int32_t at : {588, 587}) {
        Prepare();
        RemoveV5();
        WA().lead_complexes.BeatHR[kAVF][kCycle] = 50;
        SetWindow(kV2, 490, 635);
        SetWindow(kAVF, 490, 490);
        Step(kV2, at, 300);
        CheckBeatInCombinedLeads(1, kCycle);
        EXPECT_EQ(Status(), at == 588 ? kStatusExcluded : kStatusNormal) << at;
    }
}

TEST(CheckBeatInCombinedLeads, WindowOfFewerThanFiveSamplesIsFlat) {
    Prepare();
    RemoveV5();
    WA().lead_complexes.BeatHR[kAVF][kCycle] = 50;
    SetWindow(kV2, 490, 489);
    SetWindow(kAVF, 490, 489);  // window 488..491
    WA().lead_complexes.LeadMainPeak[kAVF][kCycle] = 491;
    Step(kV2, 490, 300);
    CheckBeatInCombinedLeads(1, kCycle);
    EXPECT_EQ(Status(), kStatusExcluded);
}

TEST(CheckBeatInCombinedLeads, WindowMustLieAroundTheAvfPeak) {
    struct Case {
        std::string name;
        int32_t avf_peak;
        int32_t end;  // QRS end of both leads
        bool tested;
    };
    // Window start 488: 80 samples before the aVF peak at 568 is still
    // tested, 81 before (569) ends the check; so does a window ending
    // (end + 2) before the peak.
    for (const Case& c : std::vector<Case>{{"80Before", 568, 600, true},
                                           {"81Before", 569, 600, false},
                                           {"endAtPeak", 537, 535, true},
                                           {"endBeforePeak", 538, 535, false}}) {
        Prepare();
        RemoveV5();
        WA().lead_complexes.BeatHR[kAVF][kCycle] = 50;
        SetWindow(kV2, 490, c.end);
        SetWindow(kAVF, 490, c.end);
        WA().lead_complexes.LeadMainPeak[kAVF][kCycle] = c.avf_peak;
        CheckBeatInCombinedLeads(1, kCycle);  // flat signals: excluded whenever tested
        EXPECT_EQ(Status(), c.tested ? kStatusExcluded : kStatusNormal) << c.name;
    }
}

TEST(CheckBeatInCombinedLeads, WindowOutsideTheSignalLeavesTheCycle) {
    for (const auto& [onset, end, peak] : std::vector<std::tuple<int32_t, int32_t, int32_t>>{{1, 30, 20},
                                                                                            {4950, 5000, 4960}}) {
        Prepare();
        RemoveV5();
        WA().lead_complexes.BeatHR[kAVF][kCycle] = 50;
        SetWindow(kV2, onset, end);
        SetWindow(kAVF, onset, end);
        WA().lead_complexes.LeadMainPeak[kAVF][kCycle] = peak;
        CheckBeatInCombinedLeads(1, kCycle);
        EXPECT_EQ(Status(), kStatusNormal) << onset;
    }
}

TEST(CheckBeatInCombinedLeads, MissingV5WithAlikeV2AndAvfIsExcludedWithoutJumpTest) {
    Prepare();
    RemoveV5();
    // Steep combined signals everywhere: any jump test would keep the cycle.
    for (int16_t lead : {kAVL, kAVF, kV2}) Step(lead, 495 + lead, static_cast<int16_t>(300 * lead));
    // R heights 100 and 109, S depths 40 and 40: alike.
    WA().lead_complexes.BeatHR[kAVF][kCycle] = 109;
    CheckBeatInCombinedLeads(1, kCycle);
    EXPECT_EQ(Status(), kStatusExcluded);

    // R heights 100 and 125 are not alike: the steep V2 - aVF keeps the cycle.
    Prepare();
    RemoveV5();
    for (int16_t lead : {kAVL, kAVF, kV2}) Step(lead, 495 + lead, static_cast<int16_t>(300 * lead));
    WA().lead_complexes.BeatHR[kAVF][kCycle] = 125;
    CheckBeatInCombinedLeads(1, kCycle);
    EXPECT_EQ(Status(), kStatusNormal);
}

TEST(CheckBeatInCombinedLeads, AlikeWithinEighteenPercentOfBoth) {
    struct Case {
        int16_t v2_r, avf_r;
        bool alike;
    };
    for (const Case& c : std::vector<Case>{{200, 220, true}, {200, 240, false}, {300, 350, true}, {10, 30, false}}) {
        Prepare();
        RemoveV5();
        for (int16_t lead : {kAVL, kAVF, kV2}) Step(lead, 495 + lead, static_cast<int16_t>(300 * lead));
        WA().lead_complexes.BeatHR[kV2][kCycle] = c.v2_r;
        WA().lead_complexes.BeatHR[kAVF][kCycle] = c.avf_r;
        CheckBeatInCombinedLeads(1, kCycle);
        EXPECT_EQ(Status(), c.alike ? kStatusExcluded : kStatusNormal) << c.v2_r << "/" << c.avf_r;
    }
}

TEST(CheckBeatInCombinedLeads, SmallV5FirstNeedsAFlatLimbLeadSum) {
    // V5 amplitude 45 against 300: small, but not tiny, so aVL + aVF is
    // tested first; a steep sum keeps the cycle although V2 and aVF are alike.
    for (bool steep : {false, true}) {
        Prepare();
        WA().refs.RefBeatAmplitude[kV5] = 300;
        WA().lead_complexes.BeatAmplitude[kV5][kCycle] = 45;
        SetWindow(kAVL, 490, 530);
        SetWindow(kAVF, 490, 530);
        if (steep) Step(kAVL, 500, 60);
        CheckBeatInCombinedLeads(1, kCycle);
        EXPECT_EQ(Status(), steep ? kStatusNormal : kStatusExcluded) << steep;
    }
}

TEST(CheckBeatInCombinedLeads, V5SmallForItsWidth) {
    struct Case {
        std::string name;
        int32_t v5_end;          // onset 490
        int32_t ref_amplitude;   // reference width 24
        bool small;
    };
    // Amplitude 60 over 40 samples is 1.5 per sample: small against 300 / 24
    // (12.5 per sample), not against 60 / 24 (2.5); below 31 samples no
    // measure.
    for (const Case& c : std::vector<Case>{{"wideAndLow", 530, 300, true},
                                           {"likeItsReference", 530, 60, false},
                                           {"narrow", 520, 300, false}}) {
        Prepare();
        WA().refs.RefBeatAmplitude[kV5] = c.ref_amplitude;
        WA().lead_complexes.BeatAmplitude[kV5][kCycle] = 60;
        WA().lead_complexes.LeadQrsEnd[kV5][kCycle] = c.v5_end;
        CheckBeatInCombinedLeads(1, kCycle);  // flat signals, V2 and aVF alike
        EXPECT_EQ(Status(), c.small ? kStatusExcluded : kStatusNormal) << c.name;
    }
}

TEST(CheckBeatInCombinedLeads, SmallV2TestsAvfAgainstV5) {
    // V2 small (amplitude 30).  aVF and V5 carry the same step: their
    // difference is flat, aVF + 0.75 x V5 is not.  A small aVL selects the
    // difference.
    for (bool avl_small : {true, false}) {
        Prepare();
        WA().lead_complexes.BeatAmplitude[kV2][kCycle] = 30;
        if (avl_small) WA().lead_complexes.BeatAmplitude[kAVL][kCycle] = 30;
        Step(kAVF, 500, 100);
        Step(kV5, 500, 100);
        CheckBeatInCombinedLeads(1, kCycle);
        EXPECT_EQ(Status(), avl_small ? kStatusExcluded : kStatusNormal) << avl_small;
    }
    // aVF + 0.75 x V5 is flat where V5 steps against aVF by -4/3 of its step.
    Prepare();
    WA().lead_complexes.BeatAmplitude[kV2][kCycle] = 30;
    Step(kAVF, 500, 60);
    Step(kV5, 500, -80);
    CheckBeatInCombinedLeads(1, kCycle);
    EXPECT_EQ(Status(), kStatusExcluded);
}

TEST(CheckBeatInCombinedLeads, NoChangeWithoutASmallComplexOrAnAvfPeak) {
    Prepare();
    CheckBeatInCombinedLeads(1, kCycle);  // nothing small
    EXPECT_EQ(Status(), kStatusNormal);
    Prepare();
    WA().lead_complexes.BeatAmplitude[kV2][kCycle] = 30;
    WA().lead_complexes.LeadMainPeak[kAVF][kCycle] = 0;
    CheckBeatInCombinedLeads(1, kCycle);
    EXPECT_EQ(Status(), kStatusNormal);
}

TEST(CheckBeatInCombinedLeads, LastPossibleCycleHasNoNextCycle) {
    // Cycle 300: V5 missing there counts as small only through cycle 299.
    for (bool previous : {true, false}) {
        Prepare(300);
        CandidateTables& t = WA().lead_complexes;
        t.LeadMainPeak[kV5][300] = 0;
        t.BeatAmplitude[kV5][300] = 0;
        t.LeadQrsOnset[kV5][300] = t.LeadQrsEnd[kV5][300] = 0;
        WA().refs.RefBeatAmplitude[kV5] = 0;
        if (!previous) t.LeadMainPeak[kV5][299] = 0;
        CheckBeatInCombinedLeads(1, 300);
        EXPECT_EQ(WA().cycles.CycleStatus[1][300], previous ? kStatusExcluded : kStatusNormal) << previous;
    }
}

TEST(CheckBeatInCombinedLeads, RealComplexesAreSteep) {
    SyntheticEcgOptions o;
    o.heart_rate_bpm = 70;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    WorkAreaLoadOptions lo;
    lo.layout_mode = 5;
    lo.channels_per_group = 4;
    lo.lead_order = {kAVL, kAVF, kV2, kV5, 0, 0, 0, 0, 0, 0, 0, 0};
    ResetBeatTables(4, {kAVL, kAVF, kV2, kV5});
    LoadIntoWorkArea(ecg, lo);
    DetectRPeaks(kBeatPass, 1);
    ASSERT_EQ(WA().run.AbortFlag, 0);
    WorkArea& wa = WA();
    const int16_t n = wa.cycles.CycleCount[1];
    ASSERT_GE(n, 8);
    for (int c = 1; c < n; ++c)
        wa.beatpass.CycleRrIntervals[1][c] = ToInt16(wa.cycles.CyclePosition[c + 1] - wa.cycles.CyclePosition[c]);
    wa.beatpass.GroupMeanRrInterval[1] = 214;
    OrderLeadBeats(1);
    // V5 loses its complex in one cycle; V2 and aVF differ, and both the
    // limb-lead sum and V2 - aVF are steep over a real QRS.
    wa.lead_complexes.LeadMainPeak[kV5][4] = 0;
    wa.lead_complexes.BeatAmplitude[kV5][4] = 0;
    CheckBeatInCombinedLeads(1, 4);
    EXPECT_EQ(wa.cycles.CycleStatus[1][4], kStatusNormal);
    // A small V2 tests aVF against V5: steep as well.
    wa.lead_complexes.BeatAmplitude[kV2][6] = 10;
    CheckBeatInCombinedLeads(1, 6);
    EXPECT_EQ(wa.cycles.CycleStatus[1][6], kStatusNormal);
}
