// Point corrections of the beat shape test (groups of fewer than five
// leads) on hand-made work leads and points: the earlier onset and the later
// end dropped by the steepness of their wave (zero divisors as IEEE
// arithmetic gives them), the drift from the previous beat, the high first
// onset, and the narrowing towards the reference width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/beatpass/beat_shape_steps.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;
using shape::LeadInWork;
using shape::QrsPoints;

namespace {

constexpr int16_t kLead = 1;
constexpr int16_t kCycle = 2;

class BeatShapeCorrections : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        ResetBeatTables(4);
        WA().cycles.CycleCount[1] = 3;
        WA().beatpass.FusedQrsOnset[1][kCycle] = 120;
        // Previous QRS ends far right: no later-end test unless a case sets one.
        WA().lead_complexes.LeadQrsEnd[kLead][1] = 200;
        WA().lead_complexes.LeadQrsEnd[kLead][kCycle] = 200;
    }
    static void W(int32_t x, int v) { WA().sig.LeadWorkBuffer[x] = static_cast<int16_t>(v); }
    static QrsPoints Points(std::initializer_list<int32_t> p) {
        QrsPoints out;
        int i = 0;
        for (int32_t v : p) out[i++] = v;
        return out;
    }
    static bool Correct(QrsPoints& p, int16_t previous_width = 0, int16_t cycle = kCycle) {
        return shape::CorrectPoints(LeadInWork{1, cycle, kLead, previous_width}, p);
    }
};

struct WaveCase {
    std::string name;
    int fall;            // fall of the wave, units
    int16_t amplitude;   // GroupBeatAmplitude of the cycle
    bool dropped;
};

}  // namespace

TEST_F(BeatShapeCorrections, EarlierOnsetDroppedWhenItsFallIsNotSteep) {
    // Earlier wave apex 105, previous onset 110, new onset 100: ratio fall / 10.
    const std::vector<WaveCase> cases = {
        {"below 1.2", 11, 100, true},
        {"exactly 1.2, small", 12, 100, true},
        {"2.0, small", 20, 100, true},
        {"2.0, not small", 20, 80, false},
        {"exactly 2.2", 22, 1000, false},
        {"3.0", 30, 1000, false},
    };
    CandidateTables& t = WA().lead_complexes;
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.LeadQrsOnset[kLead][kCycle] = 110;
        t.LeadMainPeak[kLead][kCycle] = 112;
        WA().cycles.GroupBeatAmplitude[kCycle] = c.amplitude;
        W(110, 0);
        W(105, c.fall);
        QrsPoints p = Points({100, 102, 105, 107, 115, 125, 0, 0, 140});
        Correct(p);
        if (c.dropped) {
            EXPECT_EQ(p[0], 110);
            EXPECT_EQ(p[1], 0);
            EXPECT_EQ(p[2], 0);
            EXPECT_EQ(p[3], 0);
        } else {
            EXPECT_EQ(p[0], 100);
            EXPECT_EQ(p[2], 105);
        }
        EXPECT_EQ(p[4], 115);
    }

    // A main peak before the restored onset goes back to the previous peak.
    W(105, 5);
    QrsPoints p = Points({100, 102, 105, 107, 108, 125, 0, 0, 140});
    Correct(p);
    EXPECT_EQ(p[0], 110);
    EXPECT_EQ(p[4], 112);
}

TEST_F(BeatShapeCorrections, ZeroDivisorsFollowIeeeArithmetic) {
    // New onset equal to the previous one: the ratio divides by 0.  A rising
    // fall (+inf) keeps the earlier wave, a negative one (-inf) drops it, and
    // 0 / 0 compares false both ways and keeps it.
    CandidateTables& t = WA().lead_complexes;
    struct Case {
        std::string name;
        int fall;
        bool dropped;
    };
    for (const Case& c : std::vector<Case>{{"+inf", 8, false}, {"-inf", -8, true}, {"0 / 0", 0, false}}) {
        SCOPED_TRACE(c.name);
        t.LeadQrsOnset[kLead][kCycle] = 100;
        W(100, 0);
        W(95, c.fall);
        QrsPoints p = Points({100, 102, 95, 97, 115, 125, 0, 0, 140});
        Correct(p);
        EXPECT_EQ(p[2] == 0, c.dropped);

        // The later end over a zero distance: end at the bottom of the fall.
        t.LeadQrsEnd[kLead][kCycle] = 125;
        W(130, 0);
        W(135, c.fall);
        QrsPoints q = Points({100, 102, 0, 0, 115, 130, 135, 0, 130});
        Correct(q);
        EXPECT_EQ(q[6] == 0, c.dropped);
    }
}

TEST_F(BeatShapeCorrections, LaterEndDroppedWhenItsDescentIsNotSteep) {
    // Descent from 145 to the end 150, right foot 130: ratio fall / 20.
    const std::vector<WaveCase> cases = {
        {"below 1.2", 23, 1000, true},
        {"2.0, small", 40, 200, true},
        {"2.0, not small", 40, 160, false},
        {"2.2 and above", 44, 1000, false},
    };
    CandidateTables& t = WA().lead_complexes;
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.LeadQrsEnd[kLead][kCycle] = 140;
        WA().cycles.GroupBeatAmplitude[kCycle] = c.amplitude;
        W(150, 0);
        W(145, c.fall);
        QrsPoints p = Points({100, 0, 0, 0, 115, 130, 145, 0, 150});
        Correct(p);
        EXPECT_EQ(p[8], c.dropped ? 140 : 150);
        EXPECT_EQ(p[6], c.dropped ? 0 : 145);
    }
    // A second end candidate measures the descent to it instead; a dropped
    // end never lies before the right foot.
    t.LeadQrsEnd[kLead][kCycle] = 125;
    W(145, 10);
    W(148, 0);
    QrsPoints p = Points({100, 0, 0, 0, 115, 130, 145, 148, 160});
    Correct(p);
    EXPECT_EQ(p[7], 0);
    EXPECT_EQ(p[8], 130);
}

TEST_F(BeatShapeCorrections, DriftFromThePreviousBeatMovesTheOnsetToTheFoot) {
    // Previous onset 50, previous peak 60; onset 100, peak 110: slopes over
    // 50 samples each.
    struct Case {
        std::string name;
        int onset_drop, peak_drop;  // previous sample minus this beat's sample
        bool moved;
    };
    const std::vector<Case> cases = {
        {"both above 0.3", 20, 20, true},
        {"both below -0.3", -20, -20, true},
        {"one of them only", 20, 10, false},
        {"opposite directions", 20, -20, false},
        // 15 / 50 = 0.3 held in single precision lies just above 0.3.
        {"exactly 0.3 in single precision", 15, 15, true},
    };
    CandidateTables& t = WA().lead_complexes;
    t.LeadQrsOnset[kLead][kCycle - 1] = 50;
    t.LeadMainPeak[kLead][kCycle - 1] = 60;
    t.LeadQrsOnset[kLead][kCycle] = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        W(50, c.onset_drop);
        W(100, 0);
        W(60, 100 + c.peak_drop);
        W(110, 100);
        QrsPoints p = Points({100, 104, 0, 0, 110, 120, 0, 0, 130});
        Correct(p);
        EXPECT_EQ(p[0], c.moved ? 104 : 100);
    }
}

TEST_F(BeatShapeCorrections, HighOnsetOfTheFirstCycleMovesToTheFoot) {
    for (int step : {30, 31}) {
        SCOPED_TRACE(step);
        W(100, step);
        W(130, 0);
        QrsPoints p = Points({100, 104, 0, 0, 110, 120, 0, 0, 130});
        Correct(p, 0, 1);
        EXPECT_EQ(p[0], step > 30 ? 104 : 100);
    }
}

TEST_F(BeatShapeCorrections, NarrowingTrimsTheFlatterSmallStepOfAWideComplex) {
    // Reference width 10: complexes wider than 12.5 samples are trimmed while
    // their previous width exceeded 16.
    WA().refs.RefBeatScore[kLead] = 10;
    struct Case {
        std::string name;
        int start_step, end_step;
        int32_t end;              // P8; P7 lies 1 sample before it
        int16_t previous_width;
        int32_t onset_after, end_after;
        bool narrowed;
    };
    const std::vector<Case> cases = {
        // Both small: the smaller start first, then the end.
        {"smaller start first", 5, 8, 130, 30, 104, 129, true},
        // Equal steps: the end goes first, and the complex (12 wide) is then
        // narrow enough.
        {"equal steps trim the end", 5, 5, 113, 20, 100, 112, true},
        {"steps of 20 are never trimmed", 20, 25, 130, 30, 100, 130, false},
        {"not wide before", 5, 8, 130, 16, 100, 130, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t x = 90; x <= 140; ++x) W(x, 0);
        W(100, c.start_step);
        W(c.end, c.end_step);
        QrsPoints p = Points({100, 104, 0, 0, 106, 108, 0, c.end - 1, c.end});
        EXPECT_EQ(Correct(p, c.previous_width), c.narrowed);
        EXPECT_EQ(p[0], c.onset_after);
        EXPECT_EQ(p[8], c.end_after);
    }
}
