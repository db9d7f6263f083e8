// Lead cycle summary and the point-19 waves on hand-set tables: the group
// hump from the best-supported lead, a one-lead group's hump confirmed on
// its own, the hump end taken as the end of a notched T wave (or not, when
// the course after it is steep), the T-end test from the typical QT when
// too few cycles give a point-18 offset, the P-after-T marks, the flag of
// regular point-19 waves and the review of irregular ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class LeadCycleSummary : public ProcessStateTest {
public:
    // One group of the given leads (lead numbers 1..k), cycles 200 samples
    // apart with reference 200 c; every lead's T wave ends 100 samples after
    // the reference (point 18 at 90), its P wave 95 to 60 samples before it;
    // a flat signal.
    void Group(int16_t leads, int16_t cycles) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = leads;
        static const int16_t q2[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
        static const int16_t q4[] = {0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
        static const int16_t q6[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
        wa.params.LeadQuorum2 = q2[leads];
        wa.params.LeadQuorum4 = q4[leads];
        wa.params.LeadQuorum6 = q6[leads];
        wa.time.RecordLengthFactor = 1.0f;
        wa.time.SampleCount = 2500;
        wa.time.AveragedCycleEnd = 2700;
        wa.twave.TypicalQt = 100;
        wa.qtnorms.ExpectedQtSamples = 100;
        wa.cycles.CycleCount[1] = cycles;
        for (int j = 1; j <= leads; ++j) {
            wa.layout.LeadOrder[j] = static_cast<int16_t>(j);
            wa.ranking.LeadProcessingOrder[1][j] = static_cast<uint8_t>(j);
        }
        for (int16_t c = 1; c <= cycles; ++c) {
            const int32_t ref = Ref(c);
            wa.points.CycleReference[1][c] = ref;
            wa.points.GroupPoint13[1][c] = ref + 25;
            wa.points.GroupPoint18[1][c] = ref + 90;
            wa.twave.TEnd[1][c] = ref + 100;
            for (int16_t l = 1; l <= leads; ++l) {
                auto& p = wa.points.LeadCyclePoints[l][c];
                p[1] = ref - 95, p[5] = ref - 60, p[6] = ref;
                p[18] = ref + 90, p[19] = ref + 95, p[20] = ref + 100;
                wa.points.CycleMeasures[l][c][3] = 1.0f;
                wa.points.CycleMeasures[l][c][13] = 3.0f;
            }
        }
    }
    static int32_t Ref(int16_t c) { return 200 * c; }
    void Hump(int16_t lead, int16_t c, int32_t pos, int16_t height, int32_t end) {
        WA().points.THumpPosition[lead][c] = Ref(c) + pos;
        WA().points.THumpHeight[lead][c] = height;
        WA().points.THumpEnd[lead][c] = Ref(c) + end;
    }
    int32_t GroupHump(int16_t c) const { return WA().selection.GroupTHump[1][c]; }
};

TEST_F(LeadCycleSummary, GroupHumpFromTheBestSupportedLeads) {
    // Leads 1 and 2 support each other 5 samples apart; lead 3's hump is 35
    // samples away and neither supports nor counts.  The confirmed hump is
    // the mean position, half to even.
    Group(3, 3);
    Hump(1, 1, 60, 10, 70);
    Hump(2, 1, 65, 6, 75);
    Hump(3, 1, 100, 20, 110);
    SummarizeLeadCycles();
    EXPECT_EQ(GroupHump(1), Ref(1) + 62);
    EXPECT_EQ(GroupHump(2), 0);
    EXPECT_EQ(WA().points.THumpPosition[2][1], Ref(1) + 65);
}

TEST_F(LeadCycleSummary, OneLeadGroupConfirmsItsOwnHump) {
    Group(1, 5);
    Hump(1, 3, 60, 8, 70);
    SummarizeLeadCycles();
    for (int16_t c = 1; c <= 5; ++c) EXPECT_EQ(GroupHump(c), c == 3 ? Ref(3) + 60 : 0) << "cycle " << c;
    EXPECT_EQ(WA().twave.TEnd[1][3], Ref(3) + 100);
}

TEST_F(LeadCycleSummary, HumpEndOfANotchedTWave) {
    struct Case {
        std::string name;
        int16_t cycles;
        int16_t typical_qt;
        bool steep_after_end;
        bool moved;
    };
    const std::vector<Case> cases = {
        {"flat course after the hump end: T end and points move to it", 5, 100, false, true},
        {"steep course after the hump end: the hump stays a wave", 5, 100, true, false},
        {"two other cycles give no point-18 offset: the typical QT decides", 3, 100, false, true},
        {"against a typical QT of 200 the hump end is too early", 3, 200, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Group(1, k.cycles);
        WorkArea& wa = WA();
        wa.twave.TypicalQt = k.typical_qt;
        const int16_t c = 2;
        auto& p = wa.points.LeadCyclePoints[1][c];
        p[18] = Ref(c) + 135, p[19] = Ref(c) + 138, p[20] = Ref(c) + 140;
        Hump(1, c, 80, 8, 130);
        if (k.steep_after_end) wa.sig.AnalysisSignal[1][Ref(c) + 130] = 100;
        SummarizeLeadCycles();
        if (k.moved) {
            EXPECT_EQ(wa.twave.TEnd[1][c], Ref(c) + 130);
            EXPECT_EQ(p[18], Ref(c) + 130);
            EXPECT_EQ(p[19], 0);
            EXPECT_EQ(p[20], Ref(c) + 130);
            EXPECT_EQ(GroupHump(c), 0);  // as the best-supported lead left it
        } else {
            EXPECT_EQ(wa.twave.TEnd[1][c], Ref(c) + 100);
            EXPECT_EQ(p[20], Ref(c) + 140);
            EXPECT_EQ(GroupHump(c), Ref(c) + 80);
        }
    }
}

TEST_F(LeadCycleSummary, PWaveRightAfterThePreviousTWave) {
    struct Case {
        std::string name;
        int32_t p_onset;        // samples before the reference (previous T end at 100)
        float previous_t;       // mm
        int16_t p_height;       // signal units at the P onset above the P end
        uint8_t mark, tall;
    };
    const std::vector<Case> cases = {
        {"P onset 5 samples after the T end", 95, 3.0f, 0, 1, 0},
        {"and a tall P wave", 95, 3.0f, 10, 1, 1},
        {"a small T wave before: the lead does not count", 95, 1.4f, 10, 0, 0},
        {"P onset 25 samples after the T end stands apart", 75, 3.0f, 10, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Group(1, 4);
        WorkArea& wa = WA();
        for (int16_t c = 1; c <= 4; ++c) {
            wa.points.LeadCyclePoints[1][c][1] = Ref(c) - k.p_onset;
            wa.points.CycleMeasures[1][c][13] = k.previous_t;
            wa.sig.AnalysisSignal[1][Ref(c) - k.p_onset] = k.p_height;
        }
        SummarizeLeadCycles();
        EXPECT_EQ(wa.selection.TPOverlapMark[1][1], 0);
        for (int16_t c = 2; c <= 4; ++c) {
            EXPECT_EQ(wa.selection.TPOverlapMark[1][c], k.mark) << "cycle " << c;
            EXPECT_EQ(wa.selection.GroupCycleMark[1][c], k.tall) << "cycle " << c;
        }
    }
}

TEST_F(LeadCycleSummary, RegularPoint19WavesSetTheFlag) {
    struct Case {
        std::string name;
        std::vector<int16_t> levels;  // point-19 height per cycle of lead 1
        uint8_t flag;
    };
    const std::vector<Case> cases = {
        {"no wave at point 19", {0, 0, 0, 0, 0}, 0},
        {"waves of 6 in four of the four cycles before the last", {6, 6, 6, 6, 6}, 1},
        {"waves of 3 are too low", {3, 3, 3, 3, 3}, 0},
        {"two of four cycles within half the mean", {6, 0, 6, 0, 6}, 0},
        {"three of four", {6, 6, 0, 6, 6}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Group(2, 5);
        for (int16_t c = 1; c <= 5; ++c) WA().points.Point19Level[1][c] = k.levels[static_cast<std::size_t>(c - 1)];
        SetRegularPoint19Flag();
        EXPECT_EQ(WA().point19.RegularPoint19Waves, k.flag);
    }
}

TEST_F(LeadCycleSummary, ReviewOfIrregularPoint19Waves) {
    // Lead 1 has one wave of height h at point 19 of cycle 2 (irregular:
    // one of four cycles); cycle 3 follows with its P onset d1 after it.
    struct Case {
        std::string name;
        int16_t height;
        int32_t p19;         // samples after the reference of cycle 2
        float next_p_plus;   // field 1 of cycle 3, mm
        float next_p;        // field 3 of cycle 3, mm
        uint8_t code9;
        int32_t extra;       // ExtraWavePosition of cycle 3 (0 = none)
        float p_plus;        // field 1 of cycle 3 after the review
    };
    const std::vector<Case> cases = {
        {"close before the next P wave and tall: doubtful P, 3", 12, 90, 1.0f, 1.0f, 3, 0, 1.0f},
        {"close and low: 2", 8, 90, 1.0f, 1.0f, 2, 0, 1.0f},
        {"far before the next P onset, P wave present: a further atrial-like wave", 8, 10, 1.0f, 1.0f, 1, 10, 1.0f},
        {"more than three times the next P wave, far before its QRS", 12, 90, 0.3f, 1.0f, 1, 90, 0.3f},
        {"far enough, next P wave small: the wave is the P wave", 8, 10, 0.1f, 0.2f, 0, 0, 0.8f},
        {"not above 4: not reviewed", 4, 90, 1.0f, 1.0f, 0, 0, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Group(1, 5);
        WorkArea& wa = WA();
        wa.points.Point19Level[1][2] = k.height;
        wa.points.LeadCyclePoints[1][2][19] = Ref(2) + k.p19;
        wa.points.CycleMeasures[1][3][1] = k.next_p_plus;
        wa.points.CycleMeasures[1][3][3] = k.next_p;
        ReviewPoint19Waves();
        EXPECT_EQ(wa.points.LeadCycleShapeCodes[1][3][9], k.code9);
        EXPECT_EQ(wa.points.ExtraWavePosition[1][3], k.extra == 0 ? 0 : Ref(2) + k.extra);
        EXPECT_FLOAT_EQ(wa.points.CycleMeasures[1][3][1], k.p_plus);
        if (k.code9 == 1) {
            EXPECT_EQ(wa.points.ExtraWaveHeight[1][3], k.height);
        }
        if (k.code9 == 0 && k.height > 4) {
            EXPECT_FLOAT_EQ(wa.points.CycleMeasures[1][3][3], k.p_plus);
            EXPECT_FLOAT_EQ(wa.points.CycleMeasures[1][3][25], static_cast<float>((Ref(3) - Ref(2) - k.p19) / 250.0));
        }
    }
    // The last cycle of the group is never reviewed.
    ResetProcessState();
    Group(1, 5);
    WA().points.Point19Level[1][5] = 12;
    WA().points.LeadCyclePoints[1][5][19] = Ref(5) + 90;
    ReviewPoint19Waves();
    for (int16_t c = 1; c <= 6; ++c) EXPECT_EQ(WA().points.LeadCycleShapeCodes[1][c][9], 0);
}

TEST_F(LeadCycleSummary, HumpInEveryOfThreeHundredCycles) {
    // A lead whose hump recurs in all 300 cycles of its group.
    Group(1, 300);
    for (int16_t c = 1; c <= 300; ++c) {
        Hump(1, c, 60, 8, 70);
        WA().points.CycleMeasures[1][c][3] = 0.0f;  // no P wave to place the hump against
    }
    EXPECT_NO_THROW(SummarizeLeadCycles());
    EXPECT_EQ(GroupHump(300), Ref(300) + 60);
}

}  // namespace
