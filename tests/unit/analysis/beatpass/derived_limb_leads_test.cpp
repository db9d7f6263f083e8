// The limb leads derived from I and II on a recording of I, II and V1-V6:
// their samples by the relations of the limb leads, rounded half to even,
// in the slots after the recorded leads.
#include <gtest/gtest.h>

#include "analysis/beatpass/beat_pass.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class DerivedLimbLeads : public ProcessStateTest {};

TEST_F(DerivedLimbLeads, TheDerivedSamplesFollowTheRelationsOfTheLimbLeads) {
    struct Sample {
        int16_t one, two;                // I and II, signal units
        int16_t three, avr, avl, avf;    // III = II - I, aVR = -(I + II) / 2, aVL = I - II / 2, aVF = II - I / 2
    };
    const Sample samples[] = {
        {3, 8, 5, -6, -1, 6},
        {10, -4, -14, -3, 12, -9},
        {-7, 5, 12, 1, -10, 8},
        {40, 20, -20, -30, 30, 0},
        {1, 1, 0, -1, 0, 0},
    };
    WorkArea& wa = WA();
    const int16_t recorded[] = {1, 2, 7, 8, 9, 10, 11, 12};
    wa.layout.GroupCount = 1;
    wa.layout.ChannelsPerGroup = 8;
    wa.layout.LeadCount = 8;
    for (int k = 1; k <= 8; ++k) wa.layout.LeadOrder[k] = recorded[k - 1];
    wa.time.AveragedCycleStart = 5;
    wa.time.SampleCount = 5;
    for (int x = 1; x <= 5; ++x) {
        wa.sig.AnalysisSignal[1][x] = samples[x - 1].one;
        wa.sig.AnalysisSignal[2][x] = samples[x - 1].two;
    }
    AddDerivedLimbLeads();
    ASSERT_EQ(wa.layout.ChannelsPerGroup, 12);
    ASSERT_EQ(wa.layout.DerivedLeadCount, 4);
    for (int k = 9; k <= 12; ++k) EXPECT_EQ(wa.layout.LeadOrder[k], k - 6) << k;
    for (int x = 1; x <= 5; ++x) {
        SCOPED_TRACE(x);
        const Sample& s = samples[x - 1];
        EXPECT_EQ(wa.sig.AnalysisSignal[3][x], s.three);
        EXPECT_EQ(wa.sig.AnalysisSignal[4][x], s.avr);
        EXPECT_EQ(wa.sig.AnalysisSignal[5][x], s.avl);
        EXPECT_EQ(wa.sig.AnalysisSignal[6][x], s.avf);
    }
}

}  // namespace
