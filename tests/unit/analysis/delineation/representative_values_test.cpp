// Representative values of a lead (cycle 0 of its measures) and the group
// point offsets on hand-set tables: the closest cycle and the mean of the
// two closest, ties going to the later cycle, the rhythm-dependent fields,
// the fields that field 13 sets, verification mode, and the T end before
// the first cycle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/delineation/delineation.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int16_t kLead = 2;

// The work area is process-wide state, so a test lays out the cycles first, then overwrites single
// entries, then computes; calling Cycles again would undo changes to the intervals or the cycle
// count.
class RepresentativeValues : public ProcessStateTest {
public:
    // One group of one lead, regular cycles 200 samples apart, all typical
    // and delineated.
    void Cycles(int16_t count) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = 1;
        wa.layout.LeadOrder[1] = kLead;
        wa.time.RecordLengthFactor = 1.0f;
        wa.selection.LeadingLead[1] = kLead;
        wa.cycles.CycleCount[1] = count;
        // Index 0 is filled too, so the interval before cycle 1 is as regular as the others.
        for (int16_t c = 0; c <= count; ++c) wa.beatpass.CycleRrIntervals[1][c] = 200;
        for (int16_t c = 1; c <= count; ++c) {
            // References fall at 300, 500, 700 and so on, in step with the intervals of 200.
            wa.points.CycleReference[1][c] = 100 + 200 * c;
            wa.selection.CycleQrsDuration[1][c] = 24;
        }
    }
    // The first value goes to cycle 1, so cycle 0, where the result is read, is not touched here.
    void Field(int k, const std::vector<float>& values) {
        for (std::size_t i = 0; i < values.size(); ++i)
            WA().points.CycleMeasures[kLead][static_cast<int16_t>(i + 1)][k] = values[i];
    }
    float Representative(int k) const { return WA().points.CycleMeasures[kLead][0][k]; }
};

TEST_F(RepresentativeValues, ClosestCyclesByField) {
    struct Case {
        std::string name;
        std::function<void(RepresentativeValues&)> set;
        int field;
        float value;
    };
    // In the first case the summed distances to the other cycles are 12.5, 9.5, 27.5, 9.5 and 9.
    // Cycle 5 is best; cycles 2 and 4 tie for second and the later one counts, giving (3.5 + 4) /
    // 2 = 3.75.
    const std::vector<Case> cases = {
        {"the two closest: each new best moves the old one to second place",
         [](RepresentativeValues& t) { t.Field(5, {2, 3, 10, 4, 3.5f}); }, 5, 3.75f},
        {"one eligible cycle gives its value",
         [](RepresentativeValues& t) {
             // Only cycle 3 stays eligible. Its 10 is the outlier of the list, so it can win only
             // because the others are barred.
             t.Field(5, {2, 3, 10, 4, 3.5f});
             for (const int16_t c : {1, 2, 4, 5}) WA().points.DelineationFailed[kLead][c] = 1;
         },
         5, 10.0f},
        {"two cycles with equal sums: their mean", [](RepresentativeValues& t) { t.Field(5, {2, 4, 0, 0, 0}); WA().cycles.CycleCount[1] = 2; }, 5, 3.0f},
        {"no eligible cycle keeps the previous value",
         [](RepresentativeValues& t) {
             t.Field(5, {2, 3, 10, 4, 3.5f});
             // A preset in the result slot shows that it is left alone, not cleared, when no cycle
             // qualifies.
             WA().points.CycleMeasures[kLead][0][5] = 7.0f;
             for (int16_t c = 1; c <= 5; ++c) WA().cycles.CycleStatus[1][c] = 3;
         },
         5, 7.0f},
        {"P amplitude: cycles after a short interval are not compared",
         [](RepresentativeValues& t) {
             t.Field(1, {1, 1, 1, 4, 4});
             WA().beatpass.CycleRhythmCode[1][4] = 1;
             WA().beatpass.CycleRhythmCode[1][5] = 7;
         },
         1, 1.0f},
        {"the same cycles count for a QRS field", [](RepresentativeValues& t) {
             t.Field(4, {1, 1, 1, 4, 4});
             WA().beatpass.CycleRhythmCode[1][4] = 1;
             WA().beatpass.CycleRhythmCode[1][5] = 7;
         },
         4, 1.0f},
        {"P duration: cycles without one are not compared", [](RepresentativeValues& t) { t.Field(24, {0, 0, 0.1f, 0.1f, 0.12f}); }, 24, 0.1f},
        {"an atypical cycle is compared but never chosen",
         [](RepresentativeValues& t) {
             // The two 6s have the smallest sums, 10 against 13 for each 9, and would win if
             // atypical cycles could be chosen.
             t.Field(5, {2, 6, 6, 9, 9});
             WA().averaging.AtypicalCycle[1][2] = 1;
             WA().averaging.AtypicalCycle[1][3] = 1;
         },
         5, 9.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Failure flags, statuses and a shortened cycle count from one case must not reach the
        // next. The case's own changes come after Cycles, which would otherwise set the count back
        // to 5.
        ResetProcessState();
        Cycles(5);
        k.set(*this);
        ComputeRepresentativeValues();
        EXPECT_FLOAT_EQ(Representative(k.field), k.value);
    }
}

TEST_F(RepresentativeValues, StTFieldsSkipACycleBeforeAPrematureBeat) {
    // Cycle 3 is followed by a premature ventricular beat 140 samples later:
    // with enough regular cycles it neither competes nor is compared.
    Cycles(6);
    Field(12, {1, 1, 5, 1, 1, 1});
    WA().beatpass.CycleRrIntervals[1][3] = 140;
    WA().cycles.CycleStatus[1][4] = 4;
    ComputeRepresentativeValues();
    EXPECT_FLOAT_EQ(Representative(12), 1.0f);
    ResetProcessState();
    Cycles(6);
    // With no premature beat, each 5 is 2 x 4 = 8 away from the rest in sum and each 1 is 4 x 4 =
    // 16, so 5 wins.
    Field(12, {5, 1, 5, 1, 5, 5});
    ComputeRepresentativeValues();
    EXPECT_FLOAT_EQ(Representative(12), 5.0f);
}

TEST_F(RepresentativeValues, TWaveFieldSetsItsNeighboursFromTheSameCycles) {
    Cycles(3);
    Field(13, {3, 5, 9});
    Field(14, {0.5f, 1.5f, 0.2f});
    Field(11, {10, 20, 30});
    ComputeRepresentativeValues();
    // Cycle 2 is the best and cycle 1 second (sums over fields 13, 14 and 12).
    EXPECT_FLOAT_EQ(Representative(13), 4.0f);
    // Judged alone, field 14 would pick cycles 1 and 3 (sums 1.3 and 1.6) and give 0.35; 1.0 is
    // the mean over cycles 1 and 2.
    EXPECT_FLOAT_EQ(Representative(14), 1.0f);
    // Alone, field 11 would pair cycle 2 with the later of two tied cycles and give 25.
    EXPECT_FLOAT_EQ(Representative(11), 15.0f);
}

TEST_F(RepresentativeValues, VerificationModeTakesPlainMeansButForField6) {
    Cycles(5);
    WA().run.VerificationMode = 1;
    Field(5, {2, 3, 10, 4, 3.5f});
    Field(6, {2, 3, 10, 4, 3.5f});
    Field(13, {2, 3, 10, 4, 3.5f});
    Field(14, {1, 1, 1, 1, 6});
    ComputeRepresentativeValues();
    EXPECT_FLOAT_EQ(Representative(5), 4.5f);
    // The numbers are those of field 5, so the two rules show side by side: 22.5 / 5 = 4.5 there,
    // the mean of 4 and 3.5 here.
    EXPECT_FLOAT_EQ(Representative(6), 3.75f);
    EXPECT_FLOAT_EQ(Representative(13), 4.5f);
    // The mean of two of these values is either 1 or 3.5; only all five give 10 / 5 = 2.
    EXPECT_FLOAT_EQ(Representative(14), 2.0f);
}

TEST_F(RepresentativeValues, PointOffsetsAndTheTEndBeforeTheFirstCycle) {
    struct Case {
        int32_t first_onset;
        int32_t t_end;  // expected T end before cycle 1 (preset 77)
    };
    // Less the point 1 offset of 30, an onset of 38 leaves 8, the expected T end; 55 leaves 25,
    // and the T end is expected 10 samples before that. Onsets of 30 and below leave nothing
    // positive, and the preset stays.
    const Case cases[] = {{38, 8}, {55, 15}, {30, 77}, {20, 77}, {0, 77}};
    for (const Case& k : cases) {
        SCOPED_TRACE("fused onset " + std::to_string(k.first_onset));
        ResetProcessState();
        Cycles(6);
        WorkArea& wa = WA();
        wa.selection.Point13Offset = 44;  // no cycle carries point 13: kept
        for (int16_t c = 1; c <= 6; ++c) {
            const int32_t ref = wa.points.CycleReference[1][c];
            wa.points.GroupPoint1[1][c] = ref - 30;
            // The odd cycles lie one sample later, so cycles 2 to 6 average 60.4 and the expected
            // offset is the whole number 60, negated.
            wa.points.GroupPoint15[1][c] = ref + 60 + c % 2;
            wa.points.GroupPoint18[1][c] = ref + 90;
            wa.points.GroupPoint20[1][c] = ref + 110;
        }
        wa.points.CycleReference[1][1] = 0;  // completed from the fused onset
        wa.points.GroupPoint1[1][1] = 0;
        wa.beatpass.FusedQrsOnset[1][1] = k.first_onset;
        wa.twave.TEnd[1][0] = 77;
        ComputeGroupPointOffsets(1);
        // Offsets are the reference less the point: positive for a point before the reference,
        // negative for one after it.
        EXPECT_EQ(wa.selection.Point1Offset, 30);
        EXPECT_EQ(wa.selection.Point13Offset, 44);
        EXPECT_EQ(wa.selection.Point15Offset, -60);
        EXPECT_EQ(wa.selection.Point18Offset, -90);
        EXPECT_EQ(wa.selection.Point20Offset, -110);
        EXPECT_EQ(wa.twave.TEnd[1][0], k.t_end);
        // The reference is filled in only together with the T end; where the preset 77 survives,
        // it must still be 0.
        EXPECT_EQ(wa.points.CycleReference[1][1], k.t_end == 77 ? 0 : k.first_onset);
    }
}

}  // namespace
