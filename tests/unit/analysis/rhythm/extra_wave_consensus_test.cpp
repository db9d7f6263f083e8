// Extra atrial-like waves and T humps agreed across the leads of a group
// cycle, and the P energy with the flutter-hump screening, on hand-set
// tables of one lead group.
#include <gtest/gtest.h>

#include <string>

#include "analysis/rhythm/rhythm.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class ExtraWaveConsensus : public ProcessStateTest {
protected:
    // One group of `channels` leads (I, II, ... in order) with `cycles`
    // cycles 100 samples apart.
    void Layout(int channels, int cycles) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = static_cast<int16_t>(channels);
        wa.layout.LeadCount = static_cast<uint8_t>(channels);
        for (int k = 1; k <= 12; ++k) wa.layout.LeadOrder[k] = static_cast<int16_t>(k);
        wa.params.LeadQuorum2 = channels >= 6 ? 1 : 0;
        wa.cycles.CycleCount[1] = static_cast<int16_t>(cycles);
        for (int c = 1; c <= cycles; ++c) wa.points.CycleReference[1][c] = 100 * c;
    }
    static void Wave(int lead, int cycle, int pos, int height) {
        WA().points.ExtraWavePosition[lead][cycle] = pos;
        WA().points.ExtraWaveHeight[lead][cycle] = static_cast<int16_t>(height);
    }
    static void Hump(int lead, int cycle, int pos, int height, int end = 0) {
        WA().points.THumpPosition[lead][cycle] = pos;
        WA().points.THumpHeight[lead][cycle] = static_cast<int16_t>(height);
        WA().points.THumpEnd[lead][cycle] = end;
    }
    static int32_t GroupPos(int c) { return WA().final_stage.GroupExtraWavePosition[1][c]; }
    static float GroupHeight(int c) { return WA().final_stage.GroupExtraWaveHeight[1][c]; }
};

TEST_F(ExtraWaveConsensus, WavesOfTwoLeadsAgreeWhenLessThan17SamplesApart) {
    struct Case {
        int second_pos;
        int32_t group_pos;
        float group_height;
    };
    // Lead I at 300 (2 mm), lead II (3 mm): 16 apart is one wave of 5 mm;
    // 17 apart the leads stand alone, the quorum of a twelve-lead group
    // rejects the wave and the larger single height stays.
    for (const Case& k : {Case{316, 300, 5.0f}, Case{284, 300, 5.0f}, Case{317, 0, 3.0f}, Case{283, 0, 3.0f}}) {
        SCOPED_TRACE("second wave at " + std::to_string(k.second_pos));
        ResetProcessState();
        Layout(12, 3);
        Wave(1, 2, 300, 20);
        Wave(2, 2, k.second_pos, 30);
        AgreeExtraWavesAcrossLeads();
        EXPECT_EQ(GroupPos(2), k.group_pos);
        EXPECT_FLOAT_EQ(GroupHeight(2), k.group_height);
    }
}

TEST_F(ExtraWaveConsensus, QuorumOfTheLayout) {
    // One wave in one lead of twelve: rejected.
    Layout(12, 3);
    Wave(2, 2, 250, 40);
    AgreeExtraWavesAcrossLeads();
    EXPECT_EQ(GroupPos(2), 0);
    EXPECT_FLOAT_EQ(GroupHeight(2), 4.0f);

    // A single channel is its own partner: twice its height, accepted.
    ResetProcessState();
    Layout(1, 3);
    WA().layout.LeadOrder[1] = 2;
    Wave(2, 2, 250, 40);
    AgreeExtraWavesAcrossLeads();
    EXPECT_EQ(GroupPos(2), 250);
    EXPECT_FLOAT_EQ(GroupHeight(2), 8.0f);

    // Two leads of twelve agree, but more leads without a T hump before a
    // large P wave stand against the wave than share it.
    ResetProcessState();
    Layout(12, 3);
    Wave(1, 2, 250, 20);
    Wave(2, 2, 255, 20);
    for (int lead : {3, 4}) WA().points.CycleMeasures[lead][2][3] = 1.4f;
    AgreeExtraWavesAcrossLeads();
    EXPECT_EQ(GroupPos(2), 0);
    WA().points.CycleMeasures[4][2][3] = 1.3f;  // at the limit: no longer against
    WA().final_stage.GroupExtraWaveHeight[1][2] = 0.0f;
    AgreeExtraWavesAcrossLeads();
    EXPECT_EQ(GroupPos(2), 250);
}

TEST_F(ExtraWaveConsensus, ChestLeadsV2ToV5AreOnlyPartnersInLargeGroups) {
    Layout(12, 3);
    Wave(9, 2, 260, 50);  // V3 alone: not counted
    AgreeExtraWavesAcrossLeads();
    EXPECT_EQ(GroupPos(2), 0);
    EXPECT_FLOAT_EQ(GroupHeight(2), 0.0f);

    Wave(1, 2, 250, 10);  // lead I with V3 as its partner
    AgreeExtraWavesAcrossLeads();
    EXPECT_EQ(GroupPos(2), 250);
    EXPECT_FLOAT_EQ(GroupHeight(2), 6.0f);

    // In a group of four leads V3 takes part like any other.
    ResetProcessState();
    Layout(4, 3);
    for (int k = 1; k <= 4; ++k) WA().layout.LeadOrder[k] = static_cast<int16_t>(8 + k);  // V2..V5
    Wave(10, 2, 260, 50);
    AgreeExtraWavesAcrossLeads();
    EXPECT_EQ(GroupPos(2), 260);
}

TEST_F(ExtraWaveConsensus, CoincidingWavesOfNeighbouringCyclesAddTheirOwnHeights) {
    Layout(12, 4);
    // An extra wave of cycle 3 in lead I meets the T hump of cycle 2 in lead
    // II: the hump's height (4 mm) counts, not that of cycle 3's hump.
    Wave(1, 3, 305, 20);
    Hump(2, 2, 300, 40, 330);
    Hump(2, 3, 420, 90, 440);
    // A T hump of cycle 2 in lead III meets the extra wave of cycle 3 in
    // lead IV: that wave's height (3 mm) counts, not that of cycle 2's.
    Hump(3, 2, 312, 20, 335);
    Wave(4, 3, 320, 30);
    Wave(4, 2, 150, 70);
    WA().selection.GroupTHump[1][2] = 310;
    AgreeExtraWavesAcrossLeads();
    EXPECT_EQ(GroupPos(3), 305);
    // Lead I: its own 2 mm, the humps of cycle 2 in leads II (4 mm) and III
    // (2 mm), lead IV's wave (3 mm).
    EXPECT_FLOAT_EQ(GroupHeight(3), 11.0f);
    // Hump of lead II at 300 meets lead III's hump at 312 (2 mm) and lead
    // I's wave of cycle 3 at 305 (2 mm): 4 + 2 + 2.  Lead III's hump meets
    // lead II's hump (4 mm), lead I's wave (2 mm) and lead IV's wave (3 mm):
    // more partners, so it is chosen: 2 + 4 + 2 + 3.
    EXPECT_FLOAT_EQ(WA().final_stage.GroupTHumpHeight[1][2], 11.0f);
    EXPECT_EQ(WA().final_stage.GroupTHumpEnd[1][2], 335);
}

TEST_F(ExtraWaveConsensus, PqOfAnEarlierEcgRemovesNoWave) {
    Layout(12, 3);
    // What an earlier ECG left: a long PQ putting this cycle's P onset on
    // the single-lead wave at 100.
    WA().pwave.dpq0 = 0.1f;
    WA().pwave.CyclePq[1][2] = 0.4f;
    Wave(2, 2, 100, 30);
    AgreeExtraWavesAcrossLeads();
    EXPECT_EQ(GroupPos(2), 0);
    EXPECT_EQ(WA().points.ExtraWavePosition[2][2], 100);
    EXPECT_EQ(WA().pwave.dpq0, 0.0f);
    EXPECT_EQ(WA().pwave.CyclePq[1][2], 0.0f);
}

class PEnergyScreening : public ExtraWaveConsensus {
protected:
    // Twelve leads, 10 cycles; every lead's averaged P 1.0 + 0.2 mm.  Leads
    // in `flutter` carry in every cycle a 0.8 mm T hump half a mean RR (65
    // samples) after their P apex, P apex 1 mm.
    void Prepare(int heart_rate, std::initializer_list<int> flutter) {
        Layout(12, 10);
        WorkArea& wa = WA();
        wa.beatresults.HeartRate = static_cast<int16_t>(heart_rate);
        wa.cycles.MeanRrInterval = 130;
        for (int lead = 1; lead <= 12; ++lead) {
            wa.meas.Measurements.Values[lead][1] = 1.0f;
            wa.meas.Measurements.Values[lead][2] = 0.2f;
        }
        for (int lead : flutter) {
            wa.points.CycleMeasures[lead][0][3] = 1.2f;
            for (int c = 1; c <= 10; ++c) {
                wa.points.CycleMeasures[lead][c][1] = 1.0f;
                wa.points.CycleMeasures[lead][c][3] = 1.0f;
                wa.points.LeadCyclePoints[lead][c][4] = 130 * c;
                Hump(lead, c, 130 * c + 65, 8);
            }
        }
    }
};

TEST_F(PEnergyScreening, FlutterHumpsAboveOneHundredTenPerMinute) {
    Prepare(115, {2, 3});
    ScreenPEnergyAndFlutterHumps();
    const WorkArea& wa = WA();
    EXPECT_NEAR(wa.final_stage.P_energ, 12 * 1.2f, 1e-5);
    EXPECT_NEAR(wa.final_stage.PEnergyClearLeads, 10 * 1.2f, 1e-5);
    EXPECT_EQ(wa.final_stage.RhythmFlags[3], 1);
    // Each lead adds its averaged P size (12 units); the first sets the
    // atrial rate to twice the heart rate, the second keeps it.
    EXPECT_EQ(wa.atrial.AtrialAmplitudeSum, 24);
    EXPECT_EQ(wa.atrial.AtrialRate, 230);
}

TEST_F(PEnergyScreening, AtOneHundredTenEveryLeadWithoutAtrialWavesIsClear) {
    Prepare(110, {2, 3});
    WA().atrial.AtrialWaveAmplitude[5] = 7;  // atrial waves found: P energy only
    ScreenPEnergyAndFlutterHumps();
    const WorkArea& wa = WA();
    EXPECT_NEAR(wa.final_stage.P_energ, 12 * 1.2f, 1e-5);
    EXPECT_NEAR(wa.final_stage.PEnergyClearLeads, 11 * 1.2f, 1e-5);
    EXPECT_EQ(wa.final_stage.RhythmFlags[3], 0);
    EXPECT_EQ(wa.atrial.AtrialAmplitudeSum, 0);
    EXPECT_EQ(wa.atrial.AtrialRate, 0);
}

TEST_F(PEnergyScreening, HumpsAwayFromTheSecondAtrialWaveNeedAnAtrialRate) {
    Prepare(115, {2});
    for (int c = 1; c <= 10; ++c) WA().points.THumpPosition[2][c] = 130 * c + 80;
    ScreenPEnergyAndFlutterHumps();
    EXPECT_EQ(WA().final_stage.RhythmFlags[3], 0);
    EXPECT_NEAR(WA().final_stage.PEnergyClearLeads, 11 * 1.2f, 1e-5);

    // Neither clear nor placed: with an atrial rate the humps alone count.
    WA().atrial.AtrialRate = 280;
    ScreenPEnergyAndFlutterHumps();
    EXPECT_EQ(WA().final_stage.RhythmFlags[3], 1);
    EXPECT_EQ(WA().atrial.AtrialRate, 280);
    EXPECT_EQ(WA().atrial.AtrialAmplitudeSum, 12);
}

}  // namespace
