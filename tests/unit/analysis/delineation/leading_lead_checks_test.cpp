// The leading lead of a group and the minimum-cycle checks on hand-set
// tables: the class ties, a best of two good cycles kept after the third
// attempt, the refusal of a group without any lead of two good cycles (and
// verification mode, which writes the line, chooses no lead and marks no
// candidate), and the T-interval check, the default offset of point 18 and
// the averaged-cycle anchor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;
const std::string kTooFewComplexes = " Мало нормальных комплексов, ЭКГ не подлежит анализу ";

class LeadingLeadChecks : public ProcessStateTest {
public:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    // One group of leads 1 and 2 with regular normal cycles 200 samples
    // apart; no lead carries a point yet.
    void Cycles(int16_t count, int16_t groups = 1) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = groups;
        wa.layout.ChannelsPerGroup = 2;
        for (int j = 1; j <= 12; ++j) wa.layout.LeadOrder[j] = static_cast<int16_t>(j);
        wa.time.RecordLengthFactor = 1.0f;
        wa.beatresults.NormalMeanRrInterval = 200;
        for (int16_t g = 1; g <= groups; ++g) {
            wa.cycles.CycleCount[g] = count;
            for (int j = 1; j <= 2; ++j) wa.ranking.LeadProcessingOrder[g][j] = ToByte(2 * (g - 1) + j);
            for (int16_t c = 0; c <= count; ++c) wa.beatpass.CycleRrIntervals[g][c] = 200;
            for (int16_t c = 1; c <= count; ++c) {
                wa.points.CycleReference[g][c] = 100 + 200 * c;
                wa.points.GroupPoint13[g][c] = 124 + 200 * c;
                wa.twave.TEnd[g][c] = 200 + 200 * c;
            }
        }
    }
    // A clear Q trough 3 samples after the reference, or a clear R peak 8
    // samples after it, in lead l and cycle c.
    void QWave(int16_t l, int16_t c, float q = 1.0f) {
        WA().points.LeadCyclePoints[l][c][7] = WA().points.CycleReference[1][c] + 3;
        WA().points.CycleMeasures[l][c][4] = q;
    }
    void RWave(int16_t l, int16_t c, float r = 5.0f) {
        WA().points.LeadCyclePoints[l][c][9] = WA().points.CycleReference[1][c] + 8;
        WA().points.CycleMeasures[l][c][5] = r;
    }
};

TEST_F(LeadingLeadChecks, ClassTiesPreferTheQTrough) {
    Cycles(6);
    for (int16_t c = 1; c <= 6; ++c) (c <= 3 ? QWave(1, c) : RWave(1, c));
    ChooseLeadingLead(1);
    const TypicalCycleSelection& sel = WA().selection;
    EXPECT_EQ(sel.LeadingLead[1], 1);
    EXPECT_EQ(sel.AlignPoint[1], 7);
    EXPECT_EQ(sel.AlignCycle[1], 1);
    EXPECT_EQ(sel.AlignPointOffset[1], 3);
    EXPECT_FLOAT_EQ(sel.LeadGoodCycleMeasure[1], 1.0f);
    EXPECT_EQ(WA().points.DelineationFailed[1][0], 0);
    for (int16_t c = 1; c <= 6; ++c) {
        EXPECT_EQ(sel.AveragingCandidate[1][c], c <= 3 ? 1 : 0) << "cycle " << c;
        EXPECT_EQ(sel.CycleQrsDuration[1][c], 24);
    }
}

TEST_F(LeadingLeadChecks, RWaveLeadWithMoreGoodCyclesLeads) {
    // Lead 1 has two Q cycles, lead 2 five R cycles, one of them unlike the
    // others (2 mm more and more than a quarter): four good cycles.
    Cycles(6);
    QWave(1, 1), QWave(1, 2);
    for (int16_t c = 1; c <= 5; ++c) RWave(2, c, c == 5 ? 8.0f : 5.0f);
    ChooseLeadingLead(1);
    const TypicalCycleSelection& sel = WA().selection;
    EXPECT_EQ(sel.LeadingLead[1], 2);
    EXPECT_EQ(sel.AlignPoint[1], 9);
    EXPECT_EQ(sel.AlignPointOffset[1], 8);
    for (int16_t c = 1; c <= 6; ++c) EXPECT_EQ(sel.AveragingCandidate[1][c], c <= 4 ? 1 : 0) << "cycle " << c;
}

TEST_F(LeadingLeadChecks, BestOfTwoGoodCyclesIsKeptAfterTheThirdAttempt) {
    Cycles(2);
    QWave(1, 1), QWave(1, 2);
    ChooseLeadingLead(1);
    EXPECT_EQ(WA().selection.LeadingLead[1], 1);
    EXPECT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(ConclusionChannel0(), Lines{});
}

TEST_F(LeadingLeadChecks, GroupWithoutTwoGoodCyclesInAnyLeadIsRefused) {
    for (const bool verification : {false, true}) {
        SCOPED_TRACE(verification ? "verification mode" : "analysis");
        ResetProcessState();
        LoadPhrases();
        Cycles(4);
        WorkArea& wa = WA();
        wa.run.VerificationMode = verification;
        wa.selection.AlignPointOffset[1] = 5;
        QWave(1, 1);                                          // one good cycle
        for (int16_t c = 1; c <= 4; ++c) wa.points.DelineationFailed[2][c] = 1;  // none
        ChooseLeadingLead(1);
        EXPECT_EQ(ConclusionChannel0(), (Lines{kTooFewComplexes, ""}));
        EXPECT_EQ(wa.run.AbortFlag, verification ? 0 : 1);
        EXPECT_EQ(wa.selection.LeadingLead[1], 0);
        EXPECT_EQ(wa.points.DelineationFailed[2][0], 1);
        if (verification) {
            EXPECT_EQ(wa.selection.AlignCycle[1], 0);
            EXPECT_EQ(wa.selection.AlignPointOffset[1], 5);
            for (int16_t c = 1; c <= 4; ++c) EXPECT_EQ(wa.selection.AveragingCandidate[1][c], 0);
        }
    }
}

TEST_F(LeadingLeadChecks, GroupWithoutAReferencedNormalCycleIsRefused) {
    for (const bool verification : {false, true}) {
        SCOPED_TRACE(verification ? "verification mode" : "analysis");
        ResetProcessState();
        LoadPhrases();
        Cycles(5, 2);
        WorkArea& wa = WA();
        wa.run.VerificationMode = verification;
        for (int16_t c = 1; c <= 5; ++c) wa.cycles.CycleStatus[2][c] = c % 2 == 0 ? 3 : 4;
        CheckCyclesAndHandOver();
        EXPECT_EQ(ConclusionChannel0(), (Lines{kTooFewComplexes, ""}));
        EXPECT_EQ(wa.run.AbortFlag, verification ? 0 : 1);
        // Group 1's mean T interval of 100 sets the offset of point 18.
        EXPECT_EQ(wa.selection.Point18Offset, -100);
        EXPECT_EQ(wa.selection.AveragedCycleAnchor, verification ? 65 : 0);
    }
}

TEST_F(LeadingLeadChecks, Point18OffsetAndAveragedCycleAnchor) {
    struct Case {
        std::string name;
        int16_t point1, point18, point20;
        bool atypical;   // every cycle of the group atypical
        int16_t point18_after, anchor;
    };
    const std::vector<Case> cases = {
        {"no P onset offset: anchor 65; the mean T interval sets point 18", 0, 0, 0, false, -100, 65},
        {"a negative P onset offset counts as none", -4, 0, 0, false, -100, 65},
        {"P onset offset 40: anchor 55", 40, 0, 0, false, -100, 55},
        {"point 18 at -160 moves the anchor 55 to 40", 40, -160, 0, false, -160, 40},
        {"point 18 at -145 stays inside", 40, -145, 0, false, -145, 55},
        {"point 20 set by the rounds: point 18 stays 0", 40, 0, -120, false, 0, 55},
        {"only atypical cycles: their mean T interval", 0, 0, 0, true, -100, 65},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        LoadPhrases();
        Cycles(5);
        WorkArea& wa = WA();
        wa.selection.Point1Offset = k.point1;
        wa.selection.Point18Offset = k.point18;
        wa.selection.Point20Offset = k.point20;
        if (k.atypical) wa.averaging.AtypicalCycle[1].Fill(1);
        CheckCyclesAndHandOver();
        EXPECT_EQ(wa.run.AbortFlag, 0);
        EXPECT_EQ(wa.selection.Point18Offset, k.point18_after);
        EXPECT_EQ(wa.selection.AveragedCycleAnchor, k.anchor);
    }
}

TEST_F(LeadingLeadChecks, ManyAtypicalCyclesWithLongTIntervals) {
    // 300 atypical cycles with T intervals of 120 samples: 36000 in all,
    // beyond 16 bits.
    Cycles(300);
    WA().averaging.AtypicalCycle[1].Fill(1);
    for (int16_t c = 1; c <= 300; ++c) WA().twave.TEnd[1][c] = WA().points.CycleReference[1][c] + 120;
    EXPECT_NO_THROW(CheckCyclesAndHandOver());
    EXPECT_EQ(WA().run.AbortFlag, 0);
    EXPECT_EQ(WA().selection.Point18Offset, -120);
}

TEST_F(LeadingLeadChecks, VerificationModeWithoutReferencedCycleKeepsThePoint18Offset) {
    Cycles(4);
    WorkArea& wa = WA();
    wa.run.VerificationMode = 1;
    wa.cycles.CycleStatus[1].Fill(3);
    CheckCyclesAndHandOver();
    EXPECT_EQ(ConclusionChannel0(), (Lines{kTooFewComplexes, ""}));
    EXPECT_EQ(wa.run.AbortFlag, 0);
    EXPECT_EQ(wa.selection.Point18Offset, 0);
    EXPECT_EQ(wa.selection.AveragedCycleAnchor, 65);
}

}  // namespace

// The replacement of the best lead so far, lead 1 tried before lead 2, both
// aligned on a Q trough: k good cycles (the lead's other cycles failed), Q
// amplitude (field 4, the first mean) and R amplitude (field 5, the second
// mean) alike in every good cycle.
TEST_F(LeadingLeadChecks, BestLeadReplacementRules) {
    struct LeadCycles {
        int16_t k;
        float q, r;
    };
    struct Case {
        const char* name;
        LeadCycles first, second;
        int16_t leading;
    };
    const std::vector<Case> cases = {
        {"more cycles, Q less than 2 mm larger", {3, 1.0f, 0.0f}, {4, 2.5f, 0.0f}, 2},
        {"more cycles, Q 2 mm larger", {3, 1.0f, 0.0f}, {4, 3.0f, 0.0f}, 1},
        {"five more cycles, Q less than 5 mm larger", {3, 1.0f, 0.0f}, {8, 5.5f, 0.0f}, 2},
        {"five more cycles, Q 5 mm larger", {3, 1.0f, 0.0f}, {8, 6.0f, 0.0f}, 1},
        {"four more cycles, Q less than 5 mm larger", {3, 1.0f, 0.0f}, {7, 5.5f, 0.0f}, 1},
        {"as many cycles, smaller Q, R less than 2 mm smaller", {4, 2.0f, 3.0f}, {4, 1.5f, 1.5f}, 2},
        {"as many cycles, smaller Q, R 2 mm smaller", {4, 2.0f, 3.0f}, {4, 1.5f, 1.0f}, 1},
        {"as many cycles, larger Q, larger sum", {4, 2.0f, 3.0f}, {4, 3.5f, 2.0f}, 2},
        {"as many cycles, larger Q, equal sum", {4, 2.0f, 3.0f}, {4, 3.5f, 1.5f}, 1},
        {"two fewer cycles, Q more than 2 mm smaller, sum more than 2 larger", {6, 4.0f, 0.0f}, {4, 1.5f, 5.0f}, 2},
        {"three fewer cycles", {6, 4.0f, 0.0f}, {3, 1.5f, 5.0f}, 1},
        {"two fewer cycles, sum 2 larger", {6, 4.0f, 0.0f}, {4, 1.5f, 4.5f}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        LoadPhrases();
        Cycles(8);
        int16_t lead = 1;
        for (const LeadCycles& l : {k.first, k.second}) {
            for (int16_t c = 1; c <= 8; ++c) {
                if (c > l.k) {
                    WA().points.DelineationFailed[lead][c] = 1;
                    continue;
                }
                QWave(lead, c, l.q);
                WA().points.CycleMeasures[lead][c][5] = l.r;
            }
            ++lead;
        }
        ChooseLeadingLead(1);
        EXPECT_EQ(WA().selection.LeadingLead[1], k.leading);
        EXPECT_EQ(WA().selection.AlignPoint[1], 7);
    }
}
