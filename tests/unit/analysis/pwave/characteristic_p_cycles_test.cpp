// P-wave weights, the T-bound P waves, the cycles in work, the averaged PQ of
// the most similar cycles and the characteristic P of the leads, on hand-set
// tables of P values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/pwave/characteristic_p_steps.h"
#include "analysis/pwave/pwave.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/pwave_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using PWaveWeights = ProcessStateTest;
using CharacteristicPCycles = ProcessStateTest;

TEST_F(PWaveWeights, LeadContributionsByPqDistanceNoiseAndShape) {
    struct Case {
        const char* name;
        int lead;
        float p, pq;
        int16_t noise;
        uint8_t shape;
        float weight;
    };
    // Cycle PQ 0.16 s.
    const std::vector<Case> cases{
        {"same PQ: the whole reduced amplitude", 2, 1.5f, 0.16f, 0, 1, 1.5f},
        {"PQ 0.025 s away: half", 2, 1.5f, 0.185f, 0, 1, 0.75f},
        {"PQ 0.05 s away: nothing", 2, 1.5f, 0.2101f, 0, 1, 0.0f},
        {"aVR never counts", 4, 1.5f, 0.16f, 0, 1, 0.0f},
        {"noise 10: a P of 0.5 mm is not above the allowance", 2, 0.5f, 0.16f, 10, 1, 0.0f},
        {"noise 10: the excess over 0.5 mm", 2, 0.8f, 0.16f, 10, 1, 0.3f},
        {"P of 0.3 mm is too small", 2, 0.3f, 0.16f, 0, 1, 0.0f},
        {"the single nearest 0.31 is above 0.31", 2, 0.31f, 0.16f, 0, 1, 0.31f},
        {"shape code 2 takes 0.3", 2, 1.5f, 0.16f, 0, 2, 1.2f},
        {"shape code 3 takes 0.7", 2, 1.2f, 0.16f, 0, 3, 0.5f},
        {"shape code 3 with 0.7 mm leaves nothing", 2, 0.7f, 0.16f, 0, 3, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetPWaveLayout(1, 12, 2, 300);
        WA().pwave.CyclePq[1][1] = 0.16f;
        WA().noise.NoiseLevel[k.lead] = k.noise;
        SetLeadP(k.lead, 1, k.p, 0.0f, k.pq, k.shape);
        ComputePWaveWeights();
        EXPECT_NEAR(WA().pwave.PWaveWeight[1][1], k.weight, 1e-5);
    }
}

TEST_F(PWaveWeights, ExcludedFailedAndUnanchoredCyclesAndCyclesWithoutPq) {
    SetPWaveLayout(1, 12, 5, 300);
    PWaveState& pw = WA().pwave;
    for (int c = 1; c <= 5; ++c) {
        SetLeadP(2, c, 1.5f, 0.0f, 0.16f);
        pw.CyclePq[1][c] = 0.16f;
        pw.PWaveWeight[1][c] = 9.0f;
    }
    WA().cycles.CycleStatus[1][2] = 3;
    WA().points.CycleReference[1][3] = 0;
    WA().points.DelineationFailed[2][4] = 1;
    pw.CyclePq[1][5] = 0.0f;
    ComputePWaveWeights();
    EXPECT_FLOAT_EQ(pw.PWaveWeight[1][1], 1.5f);
    EXPECT_FLOAT_EQ(pw.PWaveWeight[1][2], 9.0f);  // not written
    EXPECT_FLOAT_EQ(pw.PWaveWeight[1][3], 9.0f);
    EXPECT_FLOAT_EQ(pw.PWaveWeight[1][4], 0.0f);
    EXPECT_FLOAT_EQ(pw.PWaveWeight[1][5], 0.0f);
}

// One lead (II) whose wave begins 10 samples after the previous T end in
// every cycle; cycle 2 follows an RR of 200, cycles 3.. an RR of 300.
void TBoundLayout(int cycles) {
    SetPWaveLayout(1, 1, cycles, 300);
    WorkArea& wa = WA();
    wa.layout.LeadOrder[1] = 2;
    wa.beatresults.RrIrregular = 1;
    wa.cycles.MeanRrInterval = 285;
    wa.beatpass.CycleRrIntervals[1][1] = 200;
    for (int c = 1; c <= cycles; ++c) {
        wa.twave.TEnd[1][c - 1] = 300 * c - 150;
        wa.points.LeadCyclePoints[2][c][1] = 300 * c - 140;
        wa.points.LeadCyclePoints[2][c][4] = 300 * c - 120;
        SetLeadP(2, c, 1.0f, 0.2f, 0.14f);
        wa.points.CycleMeasures[2][c][24] = 0.1f;
    }
}

TEST_F(CharacteristicPCycles, TBoundWavesLoseTheirPValuesBeyondFivePairsPerTenSeconds) {
    // Cycle 2 pairs with every later cycle: 5 pairs are kept, 6 cleared.
    for (int pairs : {5, 6}) {
        SCOPED_TRACE(std::to_string(pairs) + " pairs");
        ResetProcessState();
        TBoundLayout(pairs + 2);
        RemoveTBoundPWaves();
        const auto& m = WA().points.CycleMeasures[2];
        for (int c = 1; c <= pairs + 2; ++c) {
            const bool cleared = pairs == 6 && c >= 2;
            EXPECT_FLOAT_EQ(m[c][1], cleared ? 0.0f : 1.0f) << "cycle " << c;
            EXPECT_FLOAT_EQ(m[c][3], cleared ? 0.0f : 1.2f) << "cycle " << c;
            EXPECT_FLOAT_EQ(m[c][25], cleared ? 0.0f : 0.14f) << "cycle " << c;
            EXPECT_FLOAT_EQ(m[c][24], 0.1f) << "cycle " << c;
        }
    }
    // A regular rhythm keeps them all.
    ResetProcessState();
    TBoundLayout(8);
    WA().beatresults.RrIrregular = 0;
    RemoveTBoundPWaves();
    EXPECT_FLOAT_EQ(WA().points.CycleMeasures[2][2][1], 1.0f);
}

TEST_F(CharacteristicPCycles, FirstCycleTooCloseToTheStartLosesItsAnchor) {
    for (int32_t anchor : {59, 60}) {
        SCOPED_TRACE("anchor " + std::to_string(anchor));
        ResetProcessState();
        SetPWaveLayout(1, 12, 5, 300);
        WA().points.CycleReference[1][1] = anchor;
        WA().beatpass.FusedQrsOnset[1][1] = anchor;
        for (int c = 1; c <= 5; ++c) SetLeadP(2, c, 1.0f, 0.0f, 0.16f);
        EXPECT_TRUE(SelectCyclesInWork());
        EXPECT_EQ(WA().points.CycleReference[1][1], anchor == 59 ? 0 : 60);
        // Cycles 2..5 are in work in both cases; the first cycle only when
        // anchored (its fused onset is above 50).
        EXPECT_EQ(WA().pwave.CycleInWork[1][1], anchor == 59 ? 0 : 1);
        EXPECT_EQ(WA().pwave.SelectedCycleCount[1], anchor == 59 ? 4 : 5);
    }
}

TEST_F(CharacteristicPCycles, GroupWithoutAnExaminedCycleRefusesTheEcg) {
    LoadPhrases();
    SetPWaveLayout(2, 6, 5, 300);
    for (int c = 1; c <= 5; ++c) WA().selection.AveragingCandidate[1][c] = 0;
    WA().pwave.CycleInWork[2][3] = 1;  // left by an earlier ECG
    SelectCharacteristicPCycles();
    EXPECT_EQ(WA().run.AbortFlag, 1);
    EXPECT_EQ(ConclusionChannel0(),
              std::vector<std::string>({" Мало нормальных комплексов, ЭКГ не подлежит анализу ", ""}));
    // The later group is not touched.
    EXPECT_EQ(WA().pwave.CycleInWork[2][3], 1);
}

TEST_F(CharacteristicPCycles, OneCountedCycleRefusesOnlyWithoutPacemakerOrDeviationClass) {
    struct Case {
        uint8_t pacemaker, deviation;
        bool refused;
    };
    for (const Case& k : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 2, false}}) {
        SCOPED_TRACE("pacemaker " + std::to_string(k.pacemaker) + ", deviation " + std::to_string(k.deviation));
        ResetProcessState();
        LoadPhrases();
        SetPWaveLayout(1, 12, 5, 300);
        for (int c = 2; c <= 5; ++c) WA().selection.AveragingCandidate[1][c] = 0;
        WA().run.PacemakerMode = k.pacemaker;
        WA().selection.CycleDeviationClass = k.deviation;
        EXPECT_EQ(SelectCyclesInWork(), !k.refused);
        EXPECT_EQ(WA().run.AbortFlag, k.refused ? 1 : 0);
    }
}

// n cycles of one PQ (0.16 s) with weights 1.1, 1.2, ...: each cycle's
// similarity is the sum of the other weights.
void SimilarCycles(int n) {
    SetPWaveLayout(1, 12, n, 80);
    PWaveState& pw = WA().pwave;
    for (int c = 1; c <= n; ++c) {
        pw.CycleInWork[1][c] = 1;
        pw.CyclePq[1][c] = 0.16f;
        pw.PWaveWeight[1][c] = 1.0f + 0.1f * static_cast<float>(c);
    }
}

TEST_F(CharacteristicPCycles, AveragedPqTakesRoundedTwoThirdsOfTheSimilarCycles) {
    struct Case {
        int cycles, picked;
    };
    for (const Case& k : {Case{10, 6}, Case{30, 20}, Case{2, 1}}) {
        SCOPED_TRACE(std::to_string(k.cycles) + " cycles");
        ResetProcessState();
        SimilarCycles(k.cycles);
        AveragePqOfSimilarCycles();
        const PWaveState& pw = WA().pwave;
        std::vector<float> sims;
        for (int c = 1; c <= k.cycles; ++c) sims.push_back(pw.CyclePSimilarity[1][c]);
        std::sort(sims.begin(), sims.end(), std::greater<float>());
        float expected = 0.0f;
        for (int i = 0; i < k.picked; ++i) expected += sims[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(pw.wespq, expected);
        EXPECT_NEAR(pw.dpq0, 0.16f, 1e-6);
    }
}

TEST_F(CharacteristicPCycles, NoSharedPqLeavesDpq0AtZeroAndRaisesNoWeight) {
    SimilarCycles(4);
    PWaveState& pw = WA().pwave;
    for (int c = 1; c <= 4; ++c) pw.CyclePq[1][c] = 0.10f + 0.04f * static_cast<float>(c);
    pw.wespq = 7.0f;
    AveragePqOfSimilarCycles();
    RaiseWeightsNearPq();
    EXPECT_EQ(pw.dpq0, 0.0f);
    EXPECT_EQ(pw.wespq, 7.0f);
    EXPECT_FLOAT_EQ(pw.PWaveWeight[1][1], 1.1f);
}

TEST_F(CharacteristicPCycles, WeightRaiseNearTheAveragedPq) {
    SimilarCycles(3);
    PWaveState& pw = WA().pwave;
    pw.dpq0 = 0.16f;
    pw.CyclePq[1][2] = 0.165f;
    pw.CyclePq[1][3] = 0.175f;
    RaiseWeightsNearPq();
    // Within 0.01 s: 1.4 - 30 D times the weight; 0.015 s away: unchanged.
    EXPECT_NEAR(pw.PWaveWeight[1][1], 1.4f * 1.1f, 1e-5);
    EXPECT_NEAR(pw.PWaveWeight[1][2], 1.25f * 1.2f, 1e-5);
    EXPECT_FLOAT_EQ(pw.PWaveWeight[1][3], 1.3f);
}

TEST_F(CharacteristicPCycles, AmplitudeSimilarityAndPqFactor) {
    struct Sim {
        float a, b, s;
    };
    for (const Sim& k : {Sim{1.0f, 1.0f, 1.0f}, Sim{1.0f, 2.5f, 0.25f}, Sim{2.6f, 1.0f, 0.2f}, Sim{0.0f, 0.0f, 0.0f},
                         Sim{0.5f, 0.7f, 0.4f}}) {
        SCOPED_TRACE(std::to_string(k.a) + " and " + std::to_string(k.b));
        EXPECT_NEAR(AmplitudeSimilarity(k.a, k.b), k.s, 1e-6);
    }
    struct Factor {
        float x, factor;
    };
    for (const Factor& k : {Factor{0.0f, 1.4f}, Factor{0.01f, 1.2f}, Factor{0.02f, 1.0f}, Factor{0.04f, 0.5f},
                            Factor{0.1f, 0.2f}}) {
        SCOPED_TRACE("deviation " + std::to_string(k.x));
        EXPECT_NEAR(ApplyPqFactor(2.0f, k.x), 2.0f * k.factor, 1e-5);
    }
}

// Two cycles of one group in work, lead II with equal P waves of 1.5 mm.
void CharacteristicPair(float lead_pq1, float lead_pq2) {
    SetPWaveLayout(1, 12, 2, 300);
    PWaveState& pw = WA().pwave;
    for (int c = 1; c <= 2; ++c) {
        pw.CycleInWork[1][c] = 1;
        pw.CyclePq[1][c] = 0.16f;
        pw.PWaveWeight[1][c] = 1.0f;
    }
    SetLeadP(2, 1, 1.5f, 0.0f, lead_pq1);
    SetLeadP(2, 2, 1.5f, 0.0f, lead_pq2);
}

TEST_F(CharacteristicPCycles, CharacteristicPOfALeadFromTheBestPair) {
    // Lead PQ equal to the cycle PQ: 1.4 times the amplitude.
    CharacteristicPair(0.16f, 0.16f);
    ChooseCharacteristicCyclePairs();
    const PWaveState& pw = WA().pwave;
    EXPECT_NEAR(pw.wes_har[2], 2.1f, 1e-5);
    EXPECT_EQ(pw.CharPFlag[2], 1.0f);
    EXPECT_FLOAT_EQ(pw.Ap1_har[2], 1.5f);
    EXPECT_FLOAT_EQ(pw.Ap2_har[2], 0.0f);
    EXPECT_FLOAT_EQ(pw.PQ_har[2], 0.16f);
    // Leads without P data keep no characteristic P.
    EXPECT_EQ(pw.CharPFlag[1], 0.0f);

    // A deviation sum of 0.04 s: half the amplitude.
    ResetProcessState();
    CharacteristicPair(0.18f, 0.14f);
    ChooseCharacteristicCyclePairs();
    EXPECT_NEAR(WA().pwave.wes_har[2], 0.75f, 1e-5);

    // A single candidate cycle: no pair, no characteristic P.
    ResetProcessState();
    CharacteristicPair(0.16f, 0.16f);
    WA().points.CycleReference[1][2] = 2500;
    ChooseCharacteristicCyclePairs();
    EXPECT_EQ(WA().pwave.CharPFlag[2], 0.0f);
    EXPECT_EQ(WA().pwave.wes_har[2], 0.0f);
}

TEST_F(CharacteristicPCycles, LeadPValuesFromMatchingCyclesOrPlainAverages) {
    // Lead II with a characteristic P of 1.5 mm at 0.16 s; RecordLengthFactor 2.
    // Three matching cycles make the lead's values; two take plain averages.
    for (int matching : {3, 2}) {
        SCOPED_TRACE(std::to_string(matching) + " matching cycles");
        ResetProcessState();
        SetPWaveLayout(1, 12, 4, 300);
        WorkArea& wa = WA();
        wa.time.RecordLengthFactor = 2.0f;
        PWaveState& pw = wa.pwave;
        pw.Ap1_har[2] = 1.5f;
        pw.PQ_har[2] = 0.16f;
        for (int c = 1; c <= 4; ++c) {
            pw.CycleInWork[1][c] = 1;
            pw.CyclePq[1][c] = 0.16f;
            SetLeadP(2, c, c <= matching ? 1.6f : 0.12f, 0.1f, 0.16f);
            wa.points.CycleMeasures[2][c][24] = 0.1f;
        }
        SetLeadPValues();
        const auto& row = wa.meas.Measurements.Values[2];
        if (matching == 3) {
            EXPECT_EQ(pw.CharCycleCount[2], 3);
            EXPECT_FLOAT_EQ(pw.Ap1[2], 1.6f);
            EXPECT_FLOAT_EQ(pw.LeadPq[2], 0.16f);
            EXPECT_FLOAT_EQ(row[25], 0.16f);
            EXPECT_FLOAT_EQ(row[24], 0.1f);
            EXPECT_FLOAT_EQ(row[1], 1.6f);
        } else {
            // Plain means: (2 x 1.6 + 2 x 0.12) / 4 = 0.86; the negative
            // phase's mean 0.1 is below 0.151 and becomes 0.
            EXPECT_EQ(pw.CharCycleCount[2], 2);
            EXPECT_NEAR(pw.Ap1[2], 0.86f, 1e-6);
            EXPECT_FLOAT_EQ(pw.Ap2[2], 0.0f);
            EXPECT_FLOAT_EQ(pw.LeadPq[2], 0.0f);
            EXPECT_FLOAT_EQ(row[25], 0.0f);
            EXPECT_NEAR(row[1], 0.86f, 1e-6);
        }
    }
}

}  // namespace

namespace {

TEST_F(CharacteristicPCycles, MissingGroupPOnsetFromTheLeadThatAgreesBest) {
    struct Case {
        const char* name;
        float amp1, pq1, amp2, pq2, amp3, pq3;
        int32_t onset;
    };
    // Anchor 500.  Leads I and II: 0.16 s with 1.0 mm and 0.18 s with 0.5 mm
    // score (1 - 0.4) x 0.5 x 1.0 = 0.3 each; the tie keeps lead I (PQ of 40
    // samples).  Lead III between them agrees best with both.  A single lead
    // through the gate leaves the onset missing.
    const std::vector<Case> cases{
        {"tie keeps the first lead", 1.0f, 0.16f, 0.5f, 0.18f, 0.0f, 0.0f, 460},
        {"the lead between the others", 1.0f, 0.16f, 1.0f, 0.18f, 1.0f, 0.172f, 457},
        {"one lead only", 1.0f, 0.16f, 0.1f, 0.18f, 0.0f, 0.0f, 0},
        {"PQ values 0.06 s apart", 1.0f, 0.16f, 1.0f, 0.22f, 0.0f, 0.0f, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetPWaveLayout(1, 12, 2, 500);
        SetLeadP(1, 1, k.amp1, 0.0f, k.pq1);
        SetLeadP(2, 1, k.amp2, 0.0f, k.pq2);
        SetLeadP(3, 1, k.amp3, 0.0f, k.pq3);
        ComputeCyclePqAndPDuration();
        EXPECT_EQ(WA().points.GroupPoint1[1][1], k.onset);
        EXPECT_NEAR(WA().pwave.CyclePq[1][1], k.onset == 0 ? 0.0 : (500 - k.onset) / 250.0, 1e-6);
    }
}

// Lead II's P duration from three characteristic cycles of 0.12 s each.
// It replaces the row's (the averaged cycle's), but in a lead of noise level
// 3 or more whose averaged P was measured narrower than 0.1 s at a fifth of
// its height: there the shorter of the two stands, and the cycles' where the
// row has none.
TEST_F(CharacteristicPCycles, PDurationUnderNoiseIsTheShorterOverANarrowAveragedP) {
    struct Case {
        const char* name;
        int16_t noise;
        float width, averaged, after;
    };
    const float kJustUnder = std::nextafter(0.1f, 0.0f);
    const Case cases[] = {
        {"noise 3, narrow P, averaged shorter", 3, 0.08f, 0.10f, 0.10f},
        {"noise 3, narrow P, cycles shorter", 3, 0.08f, 0.14f, 0.12f},
        {"noise 2, narrow P", 2, 0.08f, 0.10f, 0.12f},
        {"noise 3, P of 0.1 s", 3, 0.1f, 0.10f, 0.12f},
        {"noise 3, P just under 0.1 s", 3, kJustUnder, 0.10f, 0.10f},
        {"noise 3, narrow P, no averaged duration", 3, 0.08f, 0.0f, 0.12f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetPWaveLayout(1, 12, 3, 300);
        WorkArea& wa = WA();
        wa.noise.NoiseLevel[2] = k.noise;
        wa.pwave.AveragedPWidth[2] = k.width;
        wa.meas.Measurements.Values[2][24] = k.averaged;
        PWaveState& pw = wa.pwave;
        pw.Ap1_har[2] = 1.5f;
        pw.PQ_har[2] = 0.16f;
        for (int c = 1; c <= 3; ++c) {
            pw.CycleInWork[1][c] = 1;
            pw.CyclePq[1][c] = 0.16f;
            SetLeadP(2, c, 1.5f, 0.0f, 0.16f);
            wa.points.CycleMeasures[2][c][24] = 0.12f;
        }
        SetLeadPValues();
        EXPECT_EQ(pw.CharCycleCount[2], 3);
        EXPECT_FLOAT_EQ(wa.meas.Measurements.Values[2][24], k.after);
    }
}

TEST_F(CharacteristicPCycles, PStageCodeOfALeadOnlyWithoutNoiseAndAtrialWaves) {
    struct Case {
        int16_t noise, atrial;
        int16_t code;
    };
    // Three characteristic cycles of lead II, all of P-stage code 5.
    for (const Case& k : {Case{0, 0, 5}, Case{3, 0, 0}, Case{2, 0, 5}, Case{0, 12, 0}}) {
        SCOPED_TRACE("noise " + std::to_string(k.noise) + ", atrial " + std::to_string(k.atrial));
        ResetProcessState();
        SetPWaveLayout(1, 12, 3, 300);
        WorkArea& wa = WA();
        wa.noise.NoiseLevel[2] = k.noise;
        wa.atrial.AtrialWaveAmplitude[2] = k.atrial;
        wa.meas.Measurements.Values[2][1] = 2.5f;  // never lowered
        PWaveState& pw = wa.pwave;
        pw.Ap1_har[2] = 1.5f;
        pw.PQ_har[2] = 0.16f;
        for (int c = 1; c <= 3; ++c) {
            pw.CycleInWork[1][c] = 1;
            pw.CyclePq[1][c] = 0.16f;
            SetLeadP(2, c, 1.5f, 0.0f, 0.16f);
            wa.points.LeadCycleShapeCodes[2][c][7] = 5;
        }
        SetLeadPValues();
        EXPECT_EQ(pw.CharCycleCount[2], 3);
        EXPECT_EQ(wa.meas.Measurements.LeadCodes[2][7], k.code);
        EXPECT_FLOAT_EQ(wa.meas.Measurements.Values[2][1], 2.5f);
    }
}

}  // namespace

namespace {

TEST_F(CharacteristicPCycles, DominantCycleLeftOutOfTheMeanPEnergyFromNineCycles) {
    // Lead II: P energy 1 in every cycle, 10 in cycle 5.  With eight cycles
    // the mean energy (17 / 8) puts only cycle 5 in work; with nine, cycle 5
    // is set aside, the mean is 1, and every cycle is in work.
    for (int cycles : {8, 9}) {
        SCOPED_TRACE(std::to_string(cycles) + " cycles");
        ResetProcessState();
        SetPWaveLayout(1, 12, cycles, 250);
        WA().time.RecordLengthFactor = 0.2f;
        for (int c = 1; c <= cycles; ++c) SetLeadP(2, c, c == 5 ? 10.0f : 1.0f, 0.0f, 0.16f);
        ASSERT_TRUE(SelectCyclesInWork());
        const PWaveState& pw = WA().pwave;
        EXPECT_FLOAT_EQ(pw.En_0, cycles == 8 ? 17.0f / 8.0f : 1.0f);
        EXPECT_EQ(pw.SelectedCycleCount[1], cycles == 8 ? 1 : 9);
        EXPECT_EQ(pw.CycleInWork[1][5], 1);
        EXPECT_EQ(pw.CycleInWork[1][4], cycles == 8 ? 0 : 1);
    }
}

}  // namespace
