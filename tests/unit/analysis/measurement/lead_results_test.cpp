// Per-lead result rows and the P-wave phase classification on hand-filled
// work areas: the cycle measures, shape codes and flags of a lead are set
// directly, and the row and codes are held against the rules.  Amplitudes in
// millimetres, durations in seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/measurement/measurement_operations.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;
using Measures = CheckedArray<float, 1, kCycleMeasures>;

// The single-precision value next below 0.4f, below the extended 0.4.
const float kBelow04 = std::nextafter(0.4f, 0.0f);

class LeadResults : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
        SyntheticEcgOptions options;
        options.duration_s = 4;
        LoadIntoWorkArea(GenerateSyntheticEcg(options));
    }
    // One group of one lead with `cycles` normal, anchored, delineated cycles.
    void OneLead(int16_t lead, int16_t cycles) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = 1;
        wa.layout.LeadOrder[1] = lead;
        Cycles(cycles);
    }
    void Cycles(int16_t cycles) {
        WorkArea& wa = WA();
        wa.cycles.CycleCount[1] = cycles;
        for (int16_t c = 1; c <= cycles; ++c) {
            wa.cycles.CycleStatus[1][c] = 0;
            wa.points.CycleReference[1][c] = 100 * c;
            wa.averaging.AtypicalCycle[1][c] = 0;
        }
    }
    static Measures& Cycle(int16_t lead, int16_t c) { return WA().points.CycleMeasures[lead][c]; }
    static float& F(int16_t lead, int f) { return WA().meas.Measurements.Values[lead][f]; }
    static int16_t& Code(int16_t lead, int c) { return WA().meas.Measurements.LeadCodes[lead][c]; }
};

// A group without a usable cycle: the P and ST-T pattern codes keep their
// values, code 2 becomes 0, code 6 becomes 5 and then 6, the class is 1 and
// no medoid is taken.
TEST_F(LeadResults, GroupWithoutUsableCycle) {
    constexpr int16_t kLead = 2;
    OneLead(kLead, 5);
    WorkArea& wa = WA();
    for (int16_t c = 1; c <= 5; ++c) {
        wa.cycles.CycleStatus[1][c] = 3;
        Cycle(kLead, c)[7] = 3.0f;
        Cycle(kLead, c)[4] = 3.0f;
    }
    F(kLead, 7) = 10.0f;
    F(kLead, 10) = 5.0f;
    Code(kLead, 9) = 3;
    Code(kLead, 14) = 4;
    Code(kLead, 2) = 2;
    Code(kLead, 6) = 0;
    AssembleLeadResults();
    EXPECT_EQ(wa.run.AbortFlag, 0);
    EXPECT_EQ(Code(kLead, 9), 3);
    EXPECT_EQ(Code(kLead, 14), 4);
    EXPECT_EQ(Code(kLead, 2), 0);
    EXPECT_EQ(Code(kLead, 6), 6);
    EXPECT_EQ(Code(kLead, 8), 9);  // class 1
    EXPECT_EQ(F(kLead, 7), 10.0f);
    EXPECT_EQ(F(kLead, 4), 0.0f);
    EXPECT_EQ(F(kLead, 45), 15.0f);
    EXPECT_EQ(F(kLead, 20), 0.0f);
}

// The averaged cycle failed and no cycle fits the class: code 8 is 7 and the
// later codes and fields keep their values; fields 1..30 come from the
// summary cycle.
TEST_F(LeadResults, FailedAveragedCycleWithoutClassCycles) {
    constexpr int16_t kLead = 9;
    OneLead(kLead, 0);
    WorkArea& wa = WA();
    wa.points.DelineationFailed[kLead][0] = kDelineationFailedFlag;
    Measures& z = Cycle(kLead, 0);
    for (int f = 1; f <= 30; ++f) z[f] = 0.5f * f;
    for (int c = 1; c <= 15; ++c) Code(kLead, c) = 1;
    F(kLead, 45) = 77.0f;
    AssembleLeadResults();
    EXPECT_EQ(wa.run.AbortFlag, 0);
    EXPECT_EQ(Code(kLead, 8), 7);
    for (int c : {3, 4, 5, 11, 12, 13, 14, 15}) EXPECT_EQ(Code(kLead, c), 1) << c;
    EXPECT_EQ(F(kLead, 45), 77.0f);
    for (int f = 1; f <= 30; ++f) EXPECT_EQ(F(kLead, f), 0.5f * f) << f;
}

// The medoid of each QRS field; two cycles with the same sum of differences
// leave the earlier one.
TEST_F(LeadResults, MedoidTieGoesToTheEarlierCycle) {
    constexpr int16_t kLead = 7;
    OneLead(kLead, 4);
    const float r[] = {0.0f, 1.0f, 2.0f, 3.0f};  // sums 6, 4, 4, 6
    const float s[] = {3.0f, 2.0f, 1.0f, 0.0f};  // sums 6, 4, 4, 6
    for (int16_t c = 1; c <= 4; ++c) {
        Cycle(kLead, c)[5] = 5.0f;
        Cycle(kLead, c)[7] = r[c - 1];
        Cycle(kLead, c)[10] = s[c - 1];
        Cycle(kLead, c)[26] = 0.25f * c;  // sums equal for cycles 2 and 3
    }
    AssembleLeadResults();
    const Measures& z = Cycle(kLead, 0);
    EXPECT_EQ(z[7], 1.0f);
    EXPECT_EQ(F(kLead, 7), 1.0f);
    EXPECT_EQ(z[10], 2.0f);
    EXPECT_EQ(F(kLead, 10), 2.0f);
    EXPECT_EQ(F(kLead, 26), 0.5f);
    EXPECT_EQ(F(kLead, 5), 5.0f);
    EXPECT_EQ(F(kLead, 45), 3.0f);  // R 1 plus S 2
    EXPECT_EQ(Code(kLead, 8), 9);   // class 2
}

// The T-wave type: a small positive T is weighed against R / d with d 14,
// 12 or 10 and a margin of 0.2 mm; children keep a positive T in V4..V6.
TEST_F(LeadResults, TWaveTypeAgainstTheRWave) {
    struct Case {
        const char* name;
        int16_t lead;
        float t_pos, t_neg, r, st_angle, symmetry;
        int16_t diagnosis, age;
        int16_t type;
    };
    const Case cases[] = {
        {"V5 steep ST, d 14", 11, 1.2f, 0, 18, 3, 4, 0, 40, 2},
        {"V5 flat ST, d 12", 11, 1.2f, 0, 18, 1, 4, 0, 40, 7},
        {"I low symmetry, d 12", 1, 1.2f, 0, 18, 3, 2, 0, 40, 7},
        {"V3, d 10, above", 9, 1.2f, 0, 18, 1, 4, 0, 40, 7},
        {"V3, d 10, within margin", 9, 1.2f, 0, 13, 1, 4, 0, 40, 2},
        {"V3, diagnosis 5, no margin", 9, 1.2f, 0, 13, 1, 4, 5, 40, 7},
        {"V3, T below 1, no margin", 9, 0.9f, 0, 9.5f, 1, 4, 0, 40, 7},
        {"V6 age 17", 12, 1.2f, 0, 18, 1, 4, 0, 17, 7},
        {"V6 age 16", 12, 1.2f, 0, 18, 1, 4, 0, 16, 2},
        {"V3 age 7 (not a child lead)", 9, 1.2f, 0, 18, 1, 4, 0, 7, 7},
        // 0.4 in single precision lies above the extended 0.4.
        {"T+ = T- = 0.4", 9, 0.4f, 0.4f, 5, 1, 4, 0, 40, 4},
        {"T+ = T- just below 0.4", 9, kBelow04, kBelow04, 5, 1, 4, 0, 40, 7},
        {"two-phase", 9, 0.5f, 0.5f, 5, 1, 4, 0, 40, 4},
        {"deep negative", 9, 0.0f, 2.0f, 5, 1, 4, 0, 40, 3},
        {"negative", 9, 0.2f, 0.5f, 5, 1, 4, 0, 40, 10},
        {"tall positive", 9, 1.5f, 0.0f, 30, 1, 4, 0, 40, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUp();
        OneLead(k.lead, 4);
        WorkArea& wa = WA();
        for (int16_t c = 1; c <= 4; ++c) {
            Cycle(k.lead, c)[5] = k.r;
            Cycle(k.lead, c)[7] = k.r;
        }
        F(k.lead, 13) = k.t_pos;
        F(k.lead, 14) = k.t_neg;
        F(k.lead, 19) = k.st_angle;
        F(k.lead, 21) = k.symmetry;
        Cycle(k.lead, 0)[13] = k.t_pos;
        Cycle(k.lead, 0)[14] = k.t_neg;
        wa.patient.CorePatientRecord.Set16(Ishod::kDiagnosisCode2, k.diagnosis);
        wa.patient.PatientAge = k.age;
        AssembleLeadResults();
        EXPECT_EQ(Code(k.lead, 5), k.type);
    }
}

// A flat lead refuses the ECG with one line and stops at once; leads I, III
// and aVL, the verification mode and layout mode 4 take the summary values.
TEST_F(LeadResults, FlatLeadRefusal) {
    struct Case {
        const char* name;
        int16_t lead;
        uint8_t verification, layout_mode;
        bool refused;
    };
    const Case cases[] = {
        {"aVR", 4, 0, 0, true},        {"V3", 9, 0, 0, true},          {"I", 1, 0, 0, false},
        {"III", 3, 0, 0, false},       {"aVL", 5, 0, 0, false},        {"aVR verification", 4, 1, 0, false},
        {"aVR layout mode 4", 4, 0, 4, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUp();
        Cycles(0);
        WorkArea& wa = WA();
        ASSERT_EQ(wa.layout.ChannelsPerGroup, 12);
        wa.run.VerificationMode = k.verification;
        wa.layout.LeadLayoutMode = k.layout_mode;
        for (int16_t lead = 1; lead <= 12; ++lead) {
            F(lead, 7) = 9.0f;
            F(lead, 45) = 55.0f;
            Cycle(lead, 0)[7] = 6.0f;
            Cycle(lead, 0)[10] = 2.0f;
        }
        wa.points.DelineationFailed[k.lead][0] = kDelineationFailedFlag;
        Measures& z = Cycle(k.lead, 0);
        for (int f = 1; f <= 30; ++f) z[f] = 0.25f * f;
        z[7] = 0.0f;
        z[10] = 0.0f;
        z[13] = 0.0f;
        z[14] = 0.0f;
        AssembleLeadResults();
        if (k.refused) {
            const std::string name = k.lead == 4 ? "AVR" : "V3";
            EXPECT_EQ(ConclusionChannel0(), (Lines{"Трудно разобраться с отв." + name, ""}));
            EXPECT_EQ(wa.run.AbortFlag, 1);
            for (int16_t lead = k.lead; lead <= 12; ++lead) EXPECT_EQ(F(lead, 45), 55.0f) << lead;
            EXPECT_EQ(F(k.lead - 1, 45), 9.0f);  // an earlier lead is settled
        } else {
            EXPECT_EQ(ConclusionChannel0(), Lines{});
            EXPECT_EQ(wa.run.AbortFlag, 0);
            for (int f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 21, 22, 25, 28, 29, 30})
                EXPECT_EQ(F(k.lead, f), 0.25f * (f == 7 || f == 10 ? 0 : f)) << f;
            // The flat lead has no cycle of its class: code 8 is 7 and field
            // 45 keeps its value; the other leads are settled.
            EXPECT_EQ(Code(k.lead, 8), 7);
            for (int16_t lead = 1; lead <= 12; ++lead)
                EXPECT_EQ(F(lead, 45), lead == k.lead ? 55.0f : 9.0f) << lead;
        }
    }
}

// The shape-code votes over the usable cycles.
TEST_F(LeadResults, ShapeCodeVotes) {
    struct Case {
        const char* name;
        int code;                    // shape code voted on
        std::vector<uint8_t> votes;  // per cycle (status 0)
        int result_code;             // per-lead code it sets
        int16_t before, after;
    };
    const Case cases[] = {
        {"P: most cycles 5", 9, {5, 5, 5, 1, 0}, 9, 0, 5},
        {"P: 1 outnumbers 5", 9, {1, 1, 1, 5, 0}, 9, 0, 0},
        {"P: 5 of the averaged cycle dropped", 9, {0, 0, 0, 0, 0}, 9, 5, 0},
        {"P: 2 and 3 give 3", 9, {2, 3, 2, 0, 0}, 9, 0, 3},
        {"P: kept", 9, {2, 0, 0, 0, 4}, 9, 4, 4},
        {"ST-T: 3 most", 14, {3, 3, 4, 0, 0}, 14, 0, 3},
        {"ST-T: 4 over 5", 14, {4, 4, 5, 0, 0}, 14, 0, 4},
        {"ST-T: 2 and 6", 14, {2, 6, 0, 0, 0}, 14, 0, 2},
        {"ST-T: kept", 14, {2, 0, 0, 0, 0}, 14, 9, 9},
        {"QRS: 5 in 2 of 5 is below 0.4 n", 6, {5, 5, 0, 0, 0}, 6, 0, 0},
        {"QRS: 5 in 3 of 5", 6, {5, 5, 5, 0, 0}, 6, 0, 6},  // 5, then 6 without R and R'
        {"QRS: 6 in 2 of 5", 6, {6, 6, 0, 0, 0}, 6, 5, 6},
        {"QRS: none", 6, {0, 0, 0, 0, 6}, 6, 5, 0},
        {"pre-excitation in 3 of 5", 2, {2, 2, 2, 0, 0}, 2, 0, 2},
        {"pre-excitation in 2 of 5, narrow QRS", 2, {2, 2, 0, 0, 0}, 2, 7, 7},
        {"pre-excitation in 1 of 5", 2, {2, 0, 0, 0, 0}, 2, 7, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUp();
        constexpr int16_t kLead = 7;
        OneLead(kLead, 5);
        for (int16_t c = 1; c <= 5; ++c) {
            Cycle(kLead, c)[5] = 5.0f;
            Cycle(kLead, c)[7] = 5.0f;
            WA().points.LeadCycleShapeCodes[kLead][c][k.code] = k.votes[static_cast<std::size_t>(c - 1)];
        }
        Code(kLead, k.result_code) = k.before;
        AssembleLeadResults();
        EXPECT_EQ(Code(kLead, k.result_code), k.after);
    }
}

// The ST shape over the cycles and the row's ST angle (code 12), and the
// ST convexity, the mean over the usable cycles (field 20, code 13).
TEST_F(LeadResults, StShapeCodes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> votes;  // shape code 12 of cycles 1..5
        float convexity;             // field 20 of every cycle
        float t_pos, t_neg, st_angle, second_s;
        int16_t st_class, convexity_class;
    };
    const Case cases[] = {
        {"concave in most cycles", {4, 4, 4, 0, 0}, 6, 2, 0, 10, 1, 4, 2},
        {"concave but mean not above 0", {4, 4, 4, 0, 0}, -6, 2, 0, 10, 1, 2, 3},
        {"shape 5 in most cycles", {5, 5, 5, 0, 0}, -6, 2, 0, -10, 1, 5, 3},
        {"flat ST", {0, 0, 0, 0, 0}, 1, 2, 0, 3, 1, 1, 1},
        {"rising ST", {0, 0, 0, 0, 0}, 1, 2, 0, 10, 1, 2, 1},
        {"rising ST without S'", {0, 0, 0, 0, 0}, 1, 2, 0, 10, 0, 5, 1},
        {"falling ST", {0, 0, 0, 0, 0}, 1, 2, 0, -10, 1, 3, 1},
        {"T- at least T+, rising below 15", {0, 0, 0, 0, 0}, 1, 1, 2, 10, 1, 1, 1},
    };
    constexpr int16_t kLead = 8;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUp();
        OneLead(kLead, 5);
        for (int16_t c = 1; c <= 5; ++c) {
            Cycle(kLead, c)[5] = 5.0f;
            Cycle(kLead, c)[7] = 5.0f;
            Cycle(kLead, c)[9] = k.second_s;
            Cycle(kLead, c)[20] = k.convexity;
            WA().points.LeadCycleShapeCodes[kLead][c][12] = k.votes[static_cast<std::size_t>(c - 1)];
        }
        F(kLead, 13) = k.t_pos;
        F(kLead, 14) = k.t_neg;
        F(kLead, 19) = k.st_angle;
        AssembleLeadResults();
        EXPECT_EQ(F(kLead, 20), k.convexity);
        EXPECT_EQ(Code(kLead, 12), k.st_class);
        EXPECT_EQ(Code(kLead, 13), k.convexity_class);
    }
}

// P phases: a phase counts from 0.3 mm (a single-precision 0.3 reaches
// it); two-phase from 0.4 mm each, or from 0.24 mm each with a sum above
// 0.5 mm and neither four times the other; the characteristic phases need
// strictly more than 0.4 mm.
TEST_F(LeadResults, ClassifyWavePhasesTable) {
    struct Case {
        float pos, neg, ap1, ap2, angle, summary_angle;
        int16_t phase;
        float p;
        int16_t angle_class;
        float angle_after;
    };
    const Case cases[] = {
        {0.25f, 0.25f, 0, 0, 10, 0, 1, 0.25f, 2, 10},
        {0.4f, 0.4f, 0, 0, 10, 0, 4, 0.4f, 2, 10},
        {0.3f, 0.0f, 0, 0, 10, 0, 2, 0.3f, 2, 10},
        {0.29f, 0.0f, 0, 0, 10, 0, 1, 0.29f, 2, 10},
        {0.0f, 0.3f, 0, 0, 10, 0, 3, 0.3f, 2, 10},
        {0.3f, 0.3f, 0, 0, 10, 0, 4, 0.3f, 2, 10},
        {0.9f, 0.2f, 0, 0, 10, 0, 2, 0.9f, 2, 10},
        {1.0f, 0.25f, 0, 0, 10, 0, 2, 1.0f, 2, 10},   // ratio 4
        {0.9f, 0.25f, 0, 0, 10, 0, 4, 0.9f, 2, 10},   // ratio 3.6
        {0.1f, 0.0f, 0.1f, 0.45f, 10, 0, 1, 0.1f, 2, 10},  // ratio 4.5
        {0.1f, 0.0f, 0.4f, 0.4f, 10, 0, 4, 0.1f, 2, 10},  // 0.4 in single lies above 0.4
        {0.1f, 0.0f, 0.41f, 0.41f, 10, 0, 4, 0.1f, 2, 10},
        {0.1f, 0.0f, 0.3f, 0.25f, 10, 0, 4, 0.1f, 2, 10},
        {0.5f, 0.0f, 0, 0, 10, 95, 2, 0.5f, 1, 95},   // raised to the summary angle
        {0.5f, 0.0f, 0, 0, 90, 20, 2, 0.5f, 1, 90},
    };
    constexpr int16_t kLead = 3;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.pos) + " / " + std::to_string(k.neg));
        WorkArea& wa = WA();
        F(kLead, 1) = k.pos;
        F(kLead, 2) = k.neg;
        F(kLead, 17) = k.angle;
        wa.pwave.Ap1[kLead] = k.ap1;
        wa.pwave.Ap2[kLead] = k.ap2;
        Cycle(kLead, 0)[17] = k.summary_angle;
        ClassifyWavePhases(kLead);
        EXPECT_EQ(Code(kLead, 1), k.phase);
        EXPECT_EQ(F(kLead, 3), k.p);
        EXPECT_EQ(Code(kLead, 10), k.angle_class);
        EXPECT_EQ(F(kLead, 17), k.angle_after);
    }
}

// A J notch under broadband noise.  Five usable cycles of V3 vote on shape
// code 14; pattern 2, from the cycles' votes (2 and 6) or already the
// lead's, is cleared in a lead of noise level 3 or more whose averaged
// cycle shows an S deeper than 0.3 mm (field 10), and kept at level 2, over
// an S of 0.3 mm or less, or where the averaged cycle failed (the row then
// takes the summary cycle's S).  Other patterns stand whatever the noise.
class JNotchUnderNoise : public LeadResults {};

TEST_F(JNotchUnderNoise, AnSWaveMeetingTheStSegmentIsNoNotch) {
    struct Case {
        const char* name;
        std::vector<uint8_t> votes;  // shape code 14 of cycles 1..5
        int16_t before;              // the lead's code 14 before the vote
        int16_t noise;
        float s;                     // S of the averaged (or summary) cycle, mm
        bool averaged_failed;
        int16_t after;
    };
    const float kJustOver = std::nextafter(0.3f, 1.0f);
    const Case cases[] = {
        {"noise 3, S just over 0.3 mm", {2, 6, 0, 0, 0}, 0, 3, kJustOver, false, 0},
        {"noise 3, S of 0.3 mm", {2, 6, 0, 0, 0}, 0, 3, 0.3f, false, 2},
        {"noise 2, deep S", {2, 6, 0, 0, 0}, 0, 2, 1.0f, false, 2},
        {"noise 4, deep S", {2, 6, 0, 0, 0}, 0, 4, 1.0f, false, 0},
        {"noise 3, deep S, averaged cycle failed", {2, 6, 0, 0, 0}, 0, 3, 1.0f, true, 2},
        {"the lead's own pattern 2, noise 3, deep S", {0, 0, 0, 0, 0}, 2, 3, 1.0f, false, 0},
        {"the lead's own pattern 2, noise 2, deep S", {0, 0, 0, 0, 0}, 2, 2, 1.0f, false, 2},
        {"pattern 4, noise 3, deep S", {4, 4, 0, 0, 0}, 0, 3, 1.0f, false, 4},
    };
    constexpr int16_t kLead = 9;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUp();
        OneLead(kLead, 5);
        WorkArea& wa = WA();
        for (int16_t c = 1; c <= 5; ++c) {
            Cycle(kLead, c)[5] = 5.0f;
            Cycle(kLead, c)[7] = 5.0f;
            wa.points.LeadCycleShapeCodes[kLead][c][14] = k.votes[static_cast<std::size_t>(c - 1)];
        }
        wa.noise.NoiseLevel[kLead] = k.noise;
        F(kLead, 10) = k.s;
        Cycle(kLead, 0)[10] = k.s;
        if (k.averaged_failed) wa.points.DelineationFailed[kLead][0] = kDelineationFailedFlag;
        Code(kLead, 14) = k.before;
        AssembleLeadResults();
        EXPECT_EQ(wa.run.AbortFlag, 0);
        EXPECT_EQ(Code(kLead, 14), k.after);
    }
}

// The P duration of the row (field 24) under broadband noise.  The summary
// cycle's P duration stands, but in a lead of noise level 3 or more whose
// averaged P was measured narrower than 0.1 s at a fifth of its height: the
// shorter of the summary's and the averaged cycle's (the row's before the
// assembly) is kept there, and none where the averaged cycle has none.
TEST_F(LeadResults, PDurationUnderNoiseIsTheShorterOverANarrowAveragedP) {
    struct Case {
        const char* name;
        int16_t noise;
        float width, averaged, summary, after;
    };
    const float kJustUnder = std::nextafter(0.1f, 0.0f);
    const Case cases[] = {
        {"noise 3, narrow P, averaged shorter", 3, 0.08f, 0.10f, 0.14f, 0.10f},
        {"noise 3, narrow P, summary shorter", 3, 0.08f, 0.14f, 0.10f, 0.10f},
        {"noise 2, narrow P", 2, 0.08f, 0.10f, 0.14f, 0.14f},
        {"noise 3, P of 0.1 s", 3, 0.1f, 0.10f, 0.14f, 0.14f},
        {"noise 3, P just under 0.1 s", 3, kJustUnder, 0.10f, 0.14f, 0.10f},
        {"noise 3, P width unmeasured", 3, 0.0f, 0.10f, 0.14f, 0.14f},
        {"noise 3, narrow P, no summary duration", 3, 0.08f, 0.10f, 0.0f, 0.10f},
        {"noise 3, narrow P, no averaged duration", 3, 0.08f, 0.0f, 0.14f, 0.0f},
    };
    constexpr int16_t kLead = 2;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUp();
        OneLead(kLead, 5);
        WorkArea& wa = WA();
        for (int16_t c = 1; c <= 5; ++c) {
            Cycle(kLead, c)[5] = 5.0f;
            Cycle(kLead, c)[7] = 5.0f;
        }
        wa.noise.NoiseLevel[kLead] = k.noise;
        wa.pwave.AveragedPWidth[kLead] = k.width;
        F(kLead, 24) = k.averaged;
        Cycle(kLead, 0)[24] = k.summary;
        AssembleLeadResults();
        EXPECT_EQ(wa.run.AbortFlag, 0);
        EXPECT_FLOAT_EQ(F(kLead, 24), k.after);
    }
}

}  // namespace
