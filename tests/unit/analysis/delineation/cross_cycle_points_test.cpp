// Reconciliation of a point across the cycles of a group on hand-set tables:
// the quorum of the P-wave points and of the others, the widening tolerance
// rounds and their ties, and the lead's own points 6, 7 and 9 for the
// leading-lead choice with its attempts and last-round threshold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// Checks how one cycle is chosen to stand for a point by the agreement of the other cycles with
// it. Each test fills the work area through GroupOffsets or LeadOffsets, which place the point of
// every cycle relative to that cycle's reference, and then calls the reconciliation that reads
// those tables. Agreement is between distances from the reference, so beats 200 samples apart can
// still confirm each other. The result is a one-based cycle number, or 0 when no cycle is chosen.
// Edits to the work area add up within a test until it is reset.
constexpr int32_t kFirstReference = 300;
constexpr int32_t kCycleLength = 200;

class CrossCyclePoints : public ProcessStateTest {
public:
    // Group 1 with one normal cycle per offset; an offset of 0 leaves the
    // point missing.  Offsets are reference minus group point.
    void GroupOffsets(int16_t point, const std::vector<int>& offsets) {
        WorkArea& wa = WA();
        wa.cycles.CycleCount[1] = static_cast<int16_t>(offsets.size());
        for (int16_t c = 1; c <= static_cast<int16_t>(offsets.size()); ++c) {
            const int32_t ref = kFirstReference + kCycleLength * c;
            wa.points.CycleReference[1][c] = ref;
            const int o = offsets[static_cast<std::size_t>(c - 1)];
            // An offset of 30 in cycle 1 stores 500 - 30 = 470 and one of -20 stores 520, so
            // points after the reference, such as the QRS end, need negative offsets.
            Table(point)[1][c] = o == 0 ? 0 : ref - o;
        }
    }
    // Any number without a case of its own ends in point 20's table, so a test of a further group
    // point needs its case added here first.
    GroupCycleTable<int32_t>& Table(int16_t point) {
        DelineationTables& t = WA().points;
        switch (point) {
            case 1: return t.GroupPoint1;
            case 5: return t.GroupPoint5;
            case 13: return t.GroupPoint13;
            case 15: return t.GroupPoint15;
            case 18: return t.GroupPoint18;
            default: return t.GroupPoint20;
        }
    }
    // Lead 2's point p at the given distances after the reference (0 = at
    // the reference).
    void LeadOffsets(int16_t point, const std::vector<int>& offsets, float factor = 1.0f) {
        WorkArea& wa = WA();
        wa.time.RecordLengthFactor = factor;
        wa.cycles.CycleCount[1] = static_cast<int16_t>(offsets.size());
        for (int16_t c = 1; c <= static_cast<int16_t>(offsets.size()); ++c) {
            const int32_t ref = kFirstReference + kCycleLength * c;
            wa.points.CycleReference[1][c] = ref;
            // The sign is the reverse of GroupOffsets: 8 in cycle 2 stores 700 + 8 = 708, and 0 is
            // a real position instead of a missing point.
            wa.points.LeadCyclePoints[2][c][point] = ref + offsets[static_cast<std::size_t>(c - 1)];
        }
    }
};

struct GroupCase {
    std::string name;
    int16_t point;
    std::vector<int> offsets;
    int16_t cycle;
};

TEST_F(CrossCyclePoints, GroupPointTable) {
    // In the case expecting cycle 3, cycles 1 and 2 each have three others within 1 sample while
    // cycle 3 has four (20, 22, 21, 21), which is the strictly larger count. A missing point keeps
    // its place in the list, so the expected numbers count it too.
    const std::vector<GroupCase> cases = {
        {"P onset in four equal cycles: 3 is below 0.8 x 4", 1, {30, 30, 30, 30}, 0},
        {"P onset in five equal cycles: the first", 1, {30, 30, 30, 30, 30}, 1},
        {"P end: the same quorum", 5, {12, 12, 12, 12}, 0},
        {"QRS end, two cycles 5 apart: the round of tolerance 6 takes the first", 13, {-20, -25}, 1},
        {"point 15: 10 11 12 13 30: the cycle with offset 11 in the round of tolerance 3", 15, {-10, -11, -12, -13, -30}, 2},
        {"ties: the earliest of equal counts stays", 18, {-20, -21, -20, -21, -50}, 1},
        {"a later cycle replaces it with a strictly larger count", 18, {-20, -22, -21, -21, -50, -21}, 3},
        {"point 20 missing in all but one cycle", 20, {0, -90, 0}, 0},
        {"no cycle more than 9 apart from another: none", 18, {-10, -30, -50, -70}, 0},
        {"a missing point takes no part", 13, {0, -20, -21, 0}, 2},
    };
    for (const GroupCase& k : cases) {
        SCOPED_TRACE(k.name);
        // GroupOffsets writes one point table and only as many cycles as the case has, so anything
        // set by the case before has to be cleared.
        ResetProcessState();
        GroupOffsets(k.point, k.offsets);
        EXPECT_EQ(ReconcilePointAcrossCycles(1, k.point), k.cycle);
    }
}

TEST_F(CrossCyclePoints, ExcludedCyclesTakeNoPart) {
    GroupOffsets(1, {30, 30, 30, 30, 30, 30});
    WA().cycles.CycleStatus[1][1] = 4;
    // Five cycles remain with four confirmations each, which just meets 0.8 x 5 = 4, and cycle 2
    // is the earliest of them.
    EXPECT_EQ(ReconcilePointAcrossCycles(1, 1), 2);
    WA().cycles.CycleStatus[1][2] = 3;
    EXPECT_EQ(ReconcilePointAcrossCycles(1, 1), 0);  // four left: 3 < 3.2
}

struct LeadCase {
    std::string name;
    int16_t point;
    std::vector<int> offsets;
    // Handed to the call as it stands, not derived from the offsets; it sets the half that the
    // confirmations must reach, so a case can raise or lower the threshold on its own.
    int16_t usable;
    int16_t attempt;
    float factor;
    int16_t cycle;
};

TEST_F(CrossCyclePoints, LeadPointTable) {
    // With 8 13 15 40 and 4 usable cycles, two confirmations are needed. At tolerance 6 only 13
    // has them, from 8 and 15, hence cycle 2; attempt 0 ends at tolerance 4, where 13 and 15 have
    // one each. In the last case five equal cycles give four confirmations, short of half of 20
    // but above 3 x 1.0.
    const std::vector<LeadCase> cases = {
        {"point 6: every usable cycle confirms every other", 6, {0, 0, 0}, 3, 0, 1.0f, 1},
        {"point 7: half the usable cycles within 1 sample", 7, {8, 8, 20, 30}, 4, 0, 1.0f, 0},
        {"point 7: counts of 1 reach half of 2 usable", 7, {8, 8}, 2, 0, 1.0f, 1},
        {"point 7 at the reference: no part", 7, {0, 0, 0, 9}, 4, 0, 1.0f, 0},
        {"point 7: the round of tolerance 3 finds two confirmations", 7, {8, 10, 20, 30}, 2, 0, 1.0f, 1},
        {"attempt 0 stops after tolerance 4", 7, {8, 13, 15, 40}, 4, 0, 1.0f, 0},
        {"attempt 1 goes on widening: tolerance 6", 7, {8, 13, 15, 40}, 4, 1, 1.0f, 2},
        {"last round, lower threshold: more than the record-length factor", 7, {8, 11, 14, 40, 60, 80, 90, 99}, 8, 0, 1.0f, 2},
        {"attempt 1 lowers the threshold only at tolerance 9, where the first cycle has two", 7, {8, 11, 14, 40, 60, 80, 90, 99}, 8, 1, 1.0f, 1},
        {"more than three times the factor outside the last round", 7, {5, 5, 5, 5, 5, 40, 60, 80, 90, 99}, 20, 0, 1.0f, 1},
    };
    for (const LeadCase& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        LeadOffsets(k.point, k.offsets, k.factor);
        EXPECT_EQ(ReconcileLeadPointAcrossCycles(1, 2, k.point, k.usable, k.attempt), k.cycle);
    }
}

TEST_F(CrossCyclePoints, RPeakOfATwoEndedComplexTakesPartOnlyInTheSecondAttempt) {
    // Point 9 of cycles 1-3; cycle 2 has a second QRS end, cycle 3 shape
    // code 6 equal to 6.
    LeadOffsets(9, {12, 12, 12});
    WA().points.LeadCyclePoints[2][2][11] = 400;
    WA().points.LeadCycleShapeCodes[2][3][6] = 6;
    // Cycles 2 and 3 are barred, which leaves cycle 1 with nothing to confirm it although all
    // three distances are equal.
    for (const int16_t attempt : {0, 2}) EXPECT_EQ(ReconcileLeadPointAcrossCycles(1, 2, 9, 3, attempt), 0);
    EXPECT_EQ(ReconcileLeadPointAcrossCycles(1, 2, 9, 3, 1), 1);
    // A failed lead cycle takes no part.
    WA().points.DelineationFailed[2][1] = 1;
    // The usable count drops to 2 along with the failed cycle; cycles 2 and 3 then give each other
    // the one confirmation that is half of it.
    EXPECT_EQ(ReconcileLeadPointAcrossCycles(1, 2, 9, 2, 1), 2);
}

}  // namespace
