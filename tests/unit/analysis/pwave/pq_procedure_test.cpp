// The PQ procedure on hand-set tables: the choice of the leads, the PQ too
// long for the RR interval, the weak-evidence rules with the refusal of a
// short-lead ECG, the replacement of a weak P wave by an earlier wave and
// the estimate from the T-P humps, and the PQ the leads' representative
// values agree on under muscle noise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/pwave/pq_procedure.h"
#include "analysis/pwave/pwave.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/pwave_tables.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using PqProcedure = ProcessStateTest;
using Lines = std::vector<std::string>;

std::vector<int> Marked(const PqLeadMarks& marks) {
    std::vector<int> leads;
    for (int l = 1; l <= 12; ++l)
        if (marks[l] != 0) leads.push_back(l);
    return leads;
}

TEST_F(PqProcedure, TwelveLeadsKeepTheThreeLongestPqOfTheSixHeaviest) {
    SetPWaveLayout(1, 12, 3, 250);
    PWaveState& pw = WA().pwave;
    // aVR is the heaviest and never taken; the six heaviest others are II,
    // aVF, III, V2, V3 and I.
    const float weight[12] = {1.0f, 3.0f, 2.0f, 5.0f, 0.5f, 2.5f, 0.2f, 1.5f, 1.2f, 0.8f, 0.6f, 0.9f};
    const float pq[12] = {0.14f, 0.16f, 0.15f, 0.20f, 0.30f, 0.17f, 0.30f, 0.12f, 0.18f, 0.30f, 0.30f, 0.30f};
    for (int l = 1; l <= 12; ++l) {
        pw.wes_har[l] = weight[l - 1];
        pw.LeadPq[l] = pq[l - 1];
    }
    const PqLeadMarks marks = ChoosePqLeads();
    EXPECT_EQ(Marked(marks), (std::vector<int>{2, 6, 9}));
    AveragePqOfLeads(marks);
    EXPECT_FLOAT_EQ(pw.wespq, 3.0f + 2.5f + 1.2f);
    EXPECT_NEAR(pw.dpq0, (0.16f * 3.0f + 0.17f * 2.5f + 0.18f * 1.2f) / 6.7f, 1e-6);
}

TEST_F(PqProcedure, LeadChoiceByLeadCount) {
    struct Case {
        int groups, channels;
        std::vector<int> marked;
    };
    // Equal weights: the first leads in slot order (aVR left out); equal PQ:
    // the first of them dropped first.  12 leads: 6 taken, 3 left; 3 leads:
    // all taken, 2 left; 6 leads: 3 taken, 2 left; 8 leads: 4 taken, 2 left.
    for (const Case& k : {Case{1, 12, {5, 6, 7}}, Case{1, 3, {2, 3}}, Case{1, 6, {2, 3}}, Case{1, 8, {3, 5}}}) {
        SCOPED_TRACE(std::to_string(k.channels) + " channels");
        ResetProcessState();
        SetPWaveLayout(k.groups, k.channels, 3, 250);
        for (int l = 1; l <= 12; ++l) {
            WA().pwave.wes_har[l] = 1.0f;
            WA().pwave.LeadPq[l] = 0.16f;
        }
        EXPECT_EQ(Marked(ChoosePqLeads()), k.marked);
    }
}

TEST_F(PqProcedure, PqTooLongForTheRrInterval) {
    struct Case {
        float dpq0;
        int16_t mean_rr;
        bool cleared;
    };
    // 0.30 s at 130 samples: 75 > 65 and 0.52 - 0.30 < 0.25.
    for (const Case& k : {Case{0.30f, 130, true}, Case{0.30f, 250, false}, Case{0.26f, 140, false},
                          Case{0.51f, 200, true}, Case{0.24f, 100, false}}) {
        SCOPED_TRACE(std::to_string(k.dpq0) + " s at " + std::to_string(k.mean_rr));
        ResetProcessState();
        WA().pwave.dpq0 = k.dpq0;
        WA().cycles.MeanRrInterval = k.mean_rr;
        EXPECT_EQ(RejectPqTooLongForRr(), k.cleared);
        EXPECT_EQ(WA().pwave.dpq0, k.cleared ? 0.0f : k.dpq0);
    }
}

TEST_F(PqProcedure, TwelveLeadsWithoutPWavesHaveNoPqAndNoRefusal) {
    LoadPhrases();
    SetPWaveLayout(1, 12, 10, 200);
    An_pq();
    EXPECT_EQ(WA().pwave.dpq0, 0.0f);
    EXPECT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(ConclusionChannel0(), Lines{});
}

TEST_F(PqProcedure, ThreeLeadsWithWeakPAndMostCyclesSetApartAreRefused) {
    // Three leads V1..V3; weak P evidence.  Group 1 has 10 cycles, of which
    // 6 or 5 are excluded or set apart in the group's first recorded lead.
    struct Case {
        int excluded, classed;
        bool refused;
    };
    for (const Case& k : {Case{6, 0, true}, Case{3, 3, true}, Case{5, 0, false}}) {
        SCOPED_TRACE(std::to_string(k.excluded) + " excluded, " + std::to_string(k.classed) + " set apart");
        ResetProcessState();
        LoadPhrases();
        SetPWaveLayout(1, 3, 10, 250);
        WorkArea& wa = WA();
        for (int k2 = 1; k2 <= 3; ++k2) wa.layout.LeadOrder[k2] = static_cast<int16_t>(6 + k2);
        for (int c = 1; c <= k.excluded; ++c) wa.cycles.CycleStatus[1][c] = 3;
        for (int c = k.excluded + 1; c <= k.excluded + k.classed; ++c) wa.lead_complexes.LeadCycleClass[7][c] = 4;
        // Classes of lead I, which is not recorded, do not count.
        for (int c = 1; c <= 10; ++c) wa.lead_complexes.LeadCycleClass[1][c] = 4;
        An_pq();
        EXPECT_EQ(wa.pwave.dpq0, 0.0f);
        EXPECT_EQ(wa.run.AbortFlag, k.refused ? 1 : 0);
        const Lines expected =
            k.refused ? Lines{" Мало нормальных комплексов, ЭКГ не подлежит анализу ", ""} : Lines{};
        EXPECT_EQ(ConclusionChannel0(), expected);
    }
}

TEST_F(PqProcedure, WeakPWaveGivesWayToTheCyclesOwnExtraWave) {
    // No P wave in cycle 2; an extra wave of 2 mm 90 samples before its
    // anchor (a PQ of 80 samples) replaces it with its own height.  A T hump
    // height of the same cycle does not decide.
    SetPWaveLayout(1, 12, 4, 250);
    WorkArea& wa = WA();
    wa.final_stage.GroupExtraWavePosition[1][2] = 500 - 90;
    wa.final_stage.GroupExtraWaveHeight[1][2] = 2.0f;
    wa.final_stage.GroupTHumpHeight[1][2] = 0.0f;
    An_pq();
    EXPECT_FLOAT_EQ(wa.pwave.CyclePq[1][2], 0.32f);
    EXPECT_FLOAT_EQ(wa.pwave.PWaveWeight[1][2], 2.0f);
    EXPECT_EQ(wa.pwave.CyclePFromHump[1][2], 2);
    EXPECT_EQ(wa.pwave.CyclePFromHump[1][3], 0);

    // A hump at the end of the previous T wave, with its own height.
    ResetProcessState();
    SetPWaveLayout(1, 12, 4, 250);
    wa.selection.GroupTHump[1][2] = 650;
    wa.final_stage.GroupTHumpEnd[1][2] = 680;
    wa.final_stage.GroupTHumpHeight[1][2] = 1.5f;
    wa.final_stage.GroupExtraWaveHeight[1][2] = 0.0f;
    An_pq();
    EXPECT_FLOAT_EQ(wa.pwave.CyclePq[1][3], 0.28f);
    EXPECT_FLOAT_EQ(wa.pwave.PWaveWeight[1][3], 1.5f);
    EXPECT_EQ(wa.pwave.CyclePFromHump[1][3], 2);
}

TEST_F(PqProcedure, WithoutPWavesThePqComesFromTheTpHumps) {
    // Regular RR of 250; every T wave of group 1 ends in a hump 200 samples
    // after its QRS onset, 50 before the next one: a PQ of 0.2 s.
    SetPWaveLayout(1, 12, 10, 250);
    WorkArea& wa = WA();
    for (int c = 1; c <= 9; ++c) {
        wa.final_stage.GroupTHumpEnd[1][c] = 250 * c + 200;
        wa.final_stage.GroupTHumpHeight[1][c] = 1.0f;
    }
    An_pq();
    EXPECT_FLOAT_EQ(wa.pwave.dpq0, 0.2f);
    EXPECT_FLOAT_EQ(wa.pwave.wespq, 1.0f);

    // Humps too close after the QRS onset (50 samples) give no PQ.
    ResetProcessState();
    SetPWaveLayout(1, 12, 10, 250);
    for (int c = 1; c <= 9; ++c) {
        wa.final_stage.GroupTHumpEnd[1][c] = 250 * c + 50;
        wa.final_stage.GroupTHumpHeight[1][c] = 1.0f;
    }
    An_pq();
    EXPECT_EQ(wa.pwave.dpq0, 0.0f);
}

TEST_F(PqProcedure, StrongCyclesGiveThePqRange) {
    // Lead II carries the P wave and the characteristic PQ of 0.17 s: cycle
    // PQ values 0.12 .. 0.22 s from the lead, weights well above 0.8.  The
    // range is formed from the second smallest and the second largest PQ.
    SetPWaveLayout(1, 12, 8, 250);
    WorkArea& wa = WA();
    wa.pwave.wes_har[2] = 1.0f;
    wa.pwave.LeadPq[2] = 0.17f;
    const float pq[8] = {0.12f, 0.14f, 0.16f, 0.16f, 0.17f, 0.18f, 0.20f, 0.22f};
    for (int c = 1; c <= 8; ++c) {
        SetLeadP(2, c, 2.0f, 0.0f, pq[c - 1]);
        wa.pwave.CycleInWork[1][c] = 1;
        wa.pwave.CyclePq[1][c] = pq[c - 1];
    }
    An_pq();
    EXPECT_FLOAT_EQ(wa.pwave.dpq0, 0.17f);
    EXPECT_FLOAT_EQ(wa.pwave.LargestCyclePq, 0.22f);
    EXPECT_FLOAT_EQ(wa.pwave.Pqma2, 0.20f);
    EXPECT_FLOAT_EQ(wa.pwave.SmallestCyclePq, 0.12f);
    EXPECT_FLOAT_EQ(wa.pwave.Pqmi2, 0.14f);
    EXPECT_FLOAT_EQ(wa.meas.Measurements.Values[0][37], 0.14f);
    EXPECT_FLOAT_EQ(wa.meas.Measurements.Values[0][38], 0.20f);
}

}  // namespace

namespace {

PqLeadMarks MarkLeads(std::initializer_list<int> leads) {
    PqLeadMarks marks{};
    for (int l : leads) marks[l] = 1;
    return marks;
}

}  // namespace

// The PQ of a cycle from the chosen leads II and III: each lead's P size
// (less 0.3 for a P of shape code 2) weighs its PQ, and 1.2 - 10 x the
// distance to the PQ of the ECG (0.16 s), or to the lead's own averaged PQ,
// when within 0.02 s of it; the new PQ replaces the old one only when nearer
// the PQ of the ECG.
TEST_F(PqProcedure, CyclePqFromTheChosenLeads) {
    struct Case {
        const char* name;
        float size3;            // P of lead III
        uint8_t shape3;         // its shape code
        float lead_pq3;         // averaged PQ of lead III (0: none)
        float old_pq;
        float expected;
    };
    const float both = (0.16f * 1.2f + 0.20f * 1.0f) / 2.2f;
    const std::vector<Case> cases = {
        {"II near the PQ of the ECG", 1.0f, 1, 0.0f, 0.30f, both},
        {"III of shape code 2", 1.0f, 2, 0.0f, 0.30f, (0.16f * 1.2f + 0.20f * 0.7f) / 1.9f},
        {"III at its own averaged PQ", 1.0f, 1, 0.20f, 0.30f, (0.16f * 1.2f + 0.20f * 1.2f) / 2.4f},
        {"III of 0.15 mm is no P wave", 0.15f, 1, 0.0f, 0.30f, 0.16f},
        {"old PQ nearer", 1.0f, 1, 0.0f, 0.17f, 0.17f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetPWaveLayout(1, 12, 4, 250);
        WorkArea& wa = WA();
        wa.pwave.dpq0 = 0.16f;
        wa.pwave.wespq = 1.0f;
        SetLeadP(2, 2, 1.0f, 0.0f, 0.16f);
        SetLeadP(3, 2, k.size3, 0.0f, 0.20f, k.shape3);
        wa.meas.Measurements.Values[3][25] = k.lead_pq3;
        wa.pwave.CyclePq[1][2] = k.old_pq;
        RevisePqOfCycles(MarkLeads({2, 3}));
        EXPECT_NEAR(wa.pwave.CyclePq[1][2], k.expected, 1e-6);
    }
}

// The P weight of a cycle from every lead of its group: (1 - 20 x the
// distance of the lead's PQ from the cycle's PQ) x the P size.  aVR never
// counts; a chest lead V2..V5 counts only when its P starts more than 60
// samples after the expected QT that follows the previous QRS onset
// (RR 206 - QT 100 - 60 = 46 > 250 x 0.18 = 45); a characteristic P wave
// that disagrees caps the size, and above 1 and the characteristic phases it
// counts 1.
TEST_F(PqProcedure, CyclePWeightFromAllLeadsOfTheGroup) {
    struct Case {
        const char* name;
        int lead;            // the second lead with a P wave (PQ 0.18 s, 1.4 mm)
        int16_t rr;          // interval before cycle 2
        int16_t char_cycles; // characteristic cycles of that lead
        float expected;
    };
    const std::vector<Case> cases = {
        {"aVL", 5, 250, 0, 1.0f + 0.6f * 1.4f},
        {"aVR", 4, 250, 0, 1.0f},
        {"V2 after the expected QT", 8, 206, 0, 1.0f + 0.6f * 1.4f},
        {"V2 within the expected QT", 8, 205, 0, 1.0f},
        {"aVL unlike its characteristic P", 5, 250, 1, 1.0f + 0.6f * 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetPWaveLayout(1, 12, 4, 250);
        WorkArea& wa = WA();
        wa.beatpass.CycleRrIntervals[1][1] = k.rr;
        SetLeadP(2, 2, 1.0f, 0.0f, 0.16f);
        SetLeadP(k.lead, 2, 1.4f, 0.0f, 0.18f);
        wa.pwave.CharCycleCount[k.lead] = k.char_cycles;
        wa.pwave.Ap1[k.lead] = 0.4f;
        wa.pwave.CyclePq[1][2] = 0.16f;
        RevisePqOfCycles(MarkLeads({}));
        EXPECT_NEAR(wa.pwave.PWaveWeight[1][2], k.expected, 1e-6);
    }
}

// Weak P evidence (no lead chosen): the PQ of the ECG comes from the cycle
// that most others agree with (within 0.05 s, weighted by 1 - 10 x the
// distance and their P weight), a cycle with more agreeing cycles winning
// over a larger weight; the weight is divided by the selected cycles less
// one per group (7).  Twelve leads drop it again below a weight of 1.5
// above 130 per minute, or below 0.5.  Cycles 1..3 have a PQ of 0.20 s and
// P weight 3, cycles 4..8 a PQ of 0.30 s and the given weight.
TEST_F(PqProcedure, WeakEvidenceTakesTheMostAgreedCyclePq) {
    struct Case {
        const char* name;
        float weight;
        int16_t heart_rate;
        float dpq0, wespq;
    };
    const std::vector<Case> cases = {
        {"most agreeing cycles win", 1.0f, 60, 0.30f, 4.0f / 7},
        {"above 130 per minute", 1.0f, 131, 0.0f, 4.0f / 7},
        {"at 130 per minute", 1.0f, 130, 0.30f, 4.0f / 7},
        {"weight below 0.5", 0.8f, 60, 0.0f, 3.2f / 7},
        {"weight above 0.5", 0.9f, 60, 0.30f, 3.6f / 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        LoadPhrases();
        SetPWaveLayout(1, 12, 8, 250);
        WorkArea& wa = WA();
        wa.beatresults.HeartRate = k.heart_rate;
        wa.pwave.SelectedCycleCount[1] = 8;
        for (int c = 1; c <= 8; ++c) {
            const float pq = c <= 3 ? 0.20f : 0.30f;
            SetLeadP(2, c, c <= 3 ? 3.0f : k.weight, 0.0f, pq);
            wa.pwave.CyclePq[1][c] = pq;
            wa.pwave.CycleInWork[1][c] = 1;
        }
        An_pq();
        EXPECT_FLOAT_EQ(wa.pwave.dpq0, k.dpq0);
        EXPECT_NEAR(wa.pwave.wespq, k.wespq, 1e-6);
    }
}

// Under muscle noise the leads' representative PQs agree where the leads
// within 0.02 s of their median are more than half of the recorded leads
// and of those with a PQ, and II's representative P is upright.
TEST_F(PqProcedure, RepresentativePqUnderNoiseNeedsMostLeads) {
    struct Case {
        const char* name;
        int channels;
        int near;   // leads 1..near (II among them) at 0.16 s
        int other;  // the next leads at 0.26 s
        float pq;
    };
    const Case cases[] = {
        {"7 of 12 leads", 12, 7, 0, 0.16f},
        {"6 of 12 leads", 12, 6, 0, 0.0f},
        {"4 of 12 leads", 12, 4, 0, 0.0f},
        {"3 of 3 leads", 3, 3, 0, 0.16f},
        {"7 of 12 leads, 5 others with a PQ of their own", 12, 7, 5, 0.16f},
        {"6 of 12 leads, 6 others with a PQ of their own", 12, 6, 6, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        LoadPhrases();
        SetPWaveLayout(1, c.channels, 10, 200);
        WorkArea& wa = WA();
        for (int l = 1; l <= c.channels; ++l) {
            wa.noise.NoiseLevel[l] = 8;
            auto& f = wa.points.CycleMeasures[l][0];
            if (l <= c.near) f[cycle_field::kPq] = 0.16f;
            else if (l <= c.near + c.other) f[cycle_field::kPq] = 0.26f;
            f[cycle_field::kPPositive] = 10.0f;
            f[cycle_field::kPNegative] = 1.0f;
        }
        An_pq();
        EXPECT_FLOAT_EQ(wa.pwave.RepresentativePq, c.pq);
        EXPECT_EQ(wa.pwave.RepresentativePqLeads, c.pq > 0.0f ? c.near : 0);
    }
}
