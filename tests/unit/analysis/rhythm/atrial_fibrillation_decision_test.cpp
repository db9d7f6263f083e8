// Atrial fibrillation and flutter decision on hand-set work areas: the
// atrial-wave table, the P classes and weights of the scoring, the single
// channel's noise, the lead count of clear P waves, and the fibrillation
// the representative P wave withholds under muscle noise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/rhythm/rhythm.h"
#include "analysis/rhythm/rhythm_analysis.h"
#include "analysis/work_area.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class AtrialDecision : public ProcessStateTest {
protected:
    // One group of `channels` leads with `cycles` normal cycles `rr` apart
    // (leads I.. in order, or the given lead for one channel), adult, 10 s.
    static void Layout(int channels, int cycles, int rr, int16_t single_lead = 2) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = static_cast<int16_t>(channels);
        wa.layout.LeadCount = static_cast<uint8_t>(channels);
        for (int k = 1; k <= 12; ++k) wa.layout.LeadOrder[k] = static_cast<int16_t>(k);
        if (channels == 1) wa.layout.LeadOrder[1] = single_lead;
        wa.params.LeadQuorum2 = channels >= 6 ? 1 : 0;
        // Atrial-sum limits of twelve leads (one lead: 4, 5, 6).
        wa.params.AtrialSumLimit1 = channels == 12 ? 20 : 4;
        wa.params.AtrialSumLimit2 = channels == 12 ? 25 : 5;
        wa.params.AtrialSumLimit3 = channels == 12 ? 35 : 6;
        wa.time.RecordLengthFactor = 1.0f;
        wa.patient.PatientAge = 40;
        wa.cycles.CycleCount[1] = static_cast<int16_t>(cycles);
        wa.cycles.MeanRrInterval = static_cast<int16_t>(rr);
        wa.beatpass.GroupMeanRrInterval[1] = static_cast<int16_t>(rr);
        for (int c = 0; c <= cycles; ++c) wa.beatpass.CycleRrIntervals[1][c] = static_cast<int16_t>(rr);
        for (int c = 1; c <= cycles; ++c) wa.points.CycleReference[1][c] = rr * c;
        wa.rhythm_ctx.ci0 = static_cast<int16_t>(cycles - 2);
        wa.rhythm.NormalPairCount = static_cast<int16_t>(cycles - 3);
    }
    static uint8_t Flag(int f) { return WA().final_stage.RhythmFlags[f]; }
};

TEST_F(AtrialDecision, AtrialWavesOfTheAtrialWaveSearch) {
    struct Case {
        std::string name;
        int rate, sum, max;
        uint8_t irregular;
        int16_t ek1;
        int16_t age;
        int flag;  // the flag set, 0 = none
        float p_energy = 2.0f, clear = 20.0f;
    };
    // Twelve leads: sum limits 20, 25, 35.
    const Case cases[] = {
        {"flutter 2:1 at 300", 300, 40, 16, 0, 0, 40, 12},
        {"flutter at 300, irregular RR", 300, 40, 16, 1, 0, 40, 13},
        {"flutter at 300, premature cycles", 300, 40, 16, 0, 1, 40, 13},
        {"370 per minute, adult", 370, 40, 16, 0, 0, 40, 9},
        {"370 per minute, 15 years", 370, 40, 16, 0, 0, 15, 12},
        {"200 per minute", 200, 40, 16, 0, 0, 40, 14},
        {"not flutter-like", 340, 40, 14, 0, 0, 40, 3},
        {"too small a sum", 300, 4, 16, 0, 0, 40, 0},
        // 10 x 2.8 formed in single precision is 28 = 4 x 7: the energy test
        // fails and the waves are not flutter-like (in extended precision
        // 27.9999995 would pass it and give flag 9).
        {"energy product at its limit", 300, 7, 9, 0, 0, 40, 3, 2.8f, 0.5f},
        {"energy product below its limit", 300, 8, 9, 0, 0, 40, 9, 2.8f, 0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Layout(12, 0, 100);
        WorkArea& wa = WA();
        wa.atrial.AtrialRate = static_cast<int16_t>(k.rate);
        wa.atrial.AtrialAmplitudeSum = static_cast<int16_t>(k.sum);
        wa.atrial.AtrialAmplitudeMax = static_cast<int16_t>(k.max);
        wa.beatresults.RrIrregular = k.irregular;
        wa.rhythm_ctx.ek1 = k.ek1;
        wa.rhythm_ctx.ci0 = 10;
        wa.patient.PatientAge = k.age;
        wa.final_stage.P_energ = k.p_energy;
        wa.final_stage.PEnergyClearLeads = k.clear;
        DecideAtrialFibrillationAndFlutter();
        for (int f : {3, 9, 12, 13, 14}) EXPECT_EQ(Flag(f), f == k.flag ? 1 : 0) << "flag " << f;
    }
}

// Atrial waves summing 22 units (above the first twelve-lead limit of 20,
// not above the second of 25), the largest 16, much P energy: flutter-like
// only where the waves stand at a flutter rate twice or three times the
// heart rate over beats that repeat one interval (a regular flutter, flag
// 12); else a possible flutter (flag 3).  Each row lies on one side of a
// bound, within a hundredth of the ratio or one per minute of the rate.
TEST_F(AtrialDecision, FlutterWavesAtAWholeRatioOfTheHeartRate) {
    struct Case {
        const char* name;
        int rate, heart_rate;
        bool regular;
        int flag;
    };
    const Case cases[] = {
        {"ratio 1.85", 296, 160, true, 3},
        {"ratio 1.856", 297, 160, true, 12},
        {"ratio 2.143", 300, 140, true, 12},
        {"ratio 2.15", 301, 140, true, 3},
        {"ratio 2.5, between the bands", 300, 120, true, 3},
        {"ratio 2.7", 270, 100, true, 3},
        {"ratio 2.709", 298, 110, true, 12},
        {"ratio 3.291", 283, 86, true, 12},
        {"ratio 3.3", 330, 100, true, 3},
        {"atrial rate 249", 249, 125, true, 3},
        {"atrial rate 250", 250, 125, true, 12},
        {"atrial rate 350", 350, 175, true, 12},
        {"atrial rate 351", 351, 175, true, 3},
        {"ratio 2, beats uneven", 300, 150, false, 3},
        {"no heart rate", 300, 0, true, 3},
    };
    const std::vector<int> uneven = {150, 110, 190, 130, 170, 150, 100, 200, 140, 160, 120, 180};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Layout(12, 12, 150);
        WorkArea& wa = WA();
        wa.patient.PatientAge = 10;  // scoring skipped
        int peak = 100;
        for (int c = 1; c <= 12; ++c) {
            wa.lead_complexes.LeadMainPeak[1][c] = peak;
            peak += k.regular ? 150 : uneven[static_cast<std::size_t>(c - 1)];
        }
        wa.atrial.AtrialRate = static_cast<int16_t>(k.rate);
        wa.atrial.AtrialAmplitudeSum = 22;
        wa.atrial.AtrialAmplitudeMax = 16;
        wa.beatresults.HeartRate = static_cast<int16_t>(k.heart_rate);
        wa.final_stage.P_energ = 10.0f;
        wa.final_stage.PEnergyClearLeads = 20.0f;
        DecideAtrialFibrillationAndFlutter();
        for (int f : {3, 9, 12, 13, 14}) EXPECT_EQ(Flag(f), f == k.flag ? 1 : 0) << "flag " << f;
    }
}

TEST_F(AtrialDecision, LeadsWhoseAveragedPIsARunOfSimilarWaves) {
    for (int rate : {0, 250}) {
        SCOPED_TRACE("atrial rate " + std::to_string(rate));
        ResetProcessState();
        Layout(12, 0, 200);
        WorkArea& wa = WA();
        wa.atrial.AtrialRate = static_cast<int16_t>(rate);
        wa.patient.PatientAge = 10;  // scoring skipped
        for (int lead : {2, 3}) {
            wa.meas.Measurements.LeadCodes[lead][9] = 5;
            wa.meas.Measurements.Values[lead][1] = 0.5f;
            wa.meas.Measurements.Values[lead][3] = 0.5f;
        }
        wa.meas.Measurements.LeadCodes[9][9] = 5;  // V3 of a twelve-lead group does not count
        DecideAtrialFibrillationAndFlutter();
        EXPECT_EQ(Flag(3), rate > 200 ? 1 : 0);
        EXPECT_EQ(Flag(14), rate > 200 ? 0 : 1);
    }
}

class PWaveScoring : public AtrialDecision {
protected:
    // Twelve leads, two cycles 200 apart; only lead II of cycle 2 is scored.
    // Lead II's averaged P is upright, 0.5 mm, PQ 0.16 s, as its
    // characteristic P.
    static void Prepare() {
        Layout(12, 2, 200);
        WorkArea& wa = WA();
        for (int lead = 1; lead <= 12; ++lead)
            if (lead != 2) wa.points.DelineationFailed[lead][2] = 1;
        auto& row = wa.meas.Measurements.Values[2];
        row[1] = 0.5f;
        row[3] = 0.5f;
        row[25] = 0.16f;
        wa.meas.Measurements.LeadCodes[2][1] = 2;
        wa.pwave.Ap1[2] = 0.5f;
    }
    static void CycleP(int type, float p1, float pq) {
        WorkArea& wa = WA();
        wa.points.LeadCycleShapeCodes[2][2][1] = static_cast<uint8_t>(type);
        wa.points.CycleMeasures[2][2][1] = p1;
        wa.points.CycleMeasures[2][2][3] = p1;
        wa.points.CycleMeasures[2][2][25] = pq;
        wa.points.LeadCyclePoints[2][2][1] = pq > 0 ? 360 : 0;
    }
};

TEST_F(PWaveScoring, MissingPWaveUnderAHigherAveragedP) {
    // No distinct P wave where the averaged and the characteristic P stand
    // 0.5 mm higher: class 2; with several leads, weight 3.
    Prepare();
    CycleP(1, 0.0f, 0.0f);
    const PWaveScore s = ScorePWaves();
    EXPECT_EQ(WA().migration.MigrationClass[2][2], 2);
    EXPECT_FLOAT_EQ(s.TotalMerc, 3 * 0.5f / 2);
    EXPECT_FLOAT_EQ(s.TotalMercN, 0.0f);
    EXPECT_EQ(s.Me, 1);
    EXPECT_EQ(s.MeN, 0);

    // A T hump of the previous cycle makes the class unreliable.
    WA().points.THumpPosition[2][1] = 150;
    ScorePWaves();
    EXPECT_EQ(WA().migration.MigrationClass[2][2], -1);
}

TEST_F(PWaveScoring, StablePWaveOfAtLeastThreeTenthsWeighsAgainst) {
    // A stable upright P (class 0) at the PQ of the ECG: from 0.3 mm on its
    // weight is -1 and its size adds to the P-wave evidence.
    for (float p1 : {0.3f, 0.29f}) {
        SCOPED_TRACE("P " + std::to_string(p1));
        ResetProcessState();
        Prepare();
        CycleP(2, p1, 0.16f);
        WA().pwave.CyclePq[1][2] = 0.16f;
        WA().pwave.dpq0 = 0.16f;
        const PWaveScore s = ScorePWaves();
        EXPECT_EQ(WA().migration.MigrationClass[2][2], 0);
        EXPECT_FLOAT_EQ(s.TotalMerc, 0.0f);
        EXPECT_FLOAT_EQ(s.TotalMercN, p1 >= 0.3f ? 0.3f : 0.0f);
        EXPECT_EQ(s.MeN, p1 >= 0.3f ? 1 : 0);
    }
}

TEST_F(AtrialDecision, NoisySingleChannelWithRegularRrNeverScoresFibrillation) {
    // One channel (lead II) at 100 per minute, cycles without a P wave over
    // an interbeat swing of 4 units.  Its own noise level decides, not that
    // of lead I, which it does not record.
    for (int noise : {45, 0}) {
        SCOPED_TRACE("noise " + std::to_string(noise));
        ResetProcessState();
        Layout(1, 20, 150);
        WorkArea& wa = WA();
        wa.noise.NoiseLevel[2] = static_cast<int16_t>(noise);
        wa.noise.NoiseLevel[1] = 0;
        for (int c = 1; c <= 20; ++c) wa.noise.InterbeatSwing[2][c] = 4;
        DecideAtrialFibrillationAndFlutter();
        EXPECT_EQ(Flag(9), noise == 45 ? 0 : 1);
    }

    // Cycles that the beat pass set aside in the recorded lead are not
    // scored; the tables of lead I, which is not recorded, do not count.
    ResetProcessState();
    Layout(1, 20, 150);
    for (int c = 1; c <= 20; ++c) {
        WA().noise.InterbeatSwing[2][c] = 4;
        WA().lead_complexes.LeadCycleClass[2][c] = 4;
    }
    DecideAtrialFibrillationAndFlutter();
    EXPECT_EQ(Flag(9), 0);
    ResetProcessState();
    Layout(1, 20, 150);
    for (int c = 1; c <= 20; ++c) {
        WA().noise.InterbeatSwing[2][c] = 4;
        WA().lead_complexes.LeadCycleClass[1][c] = 4;
    }
    DecideAtrialFibrillationAndFlutter();
    EXPECT_EQ(Flag(9), 1);
}

TEST_F(AtrialDecision, ChildrenAreNotScored) {
    for (int16_t age : {15, 16}) {
        SCOPED_TRACE("age " + std::to_string(age));
        ResetProcessState();
        Layout(12, 20, 150);
        WA().patient.PatientAge = age;
        for (int lead = 1; lead <= 12; ++lead)
            for (int c = 1; c <= 20; ++c) WA().noise.InterbeatSwing[lead][c] = 4;
        DecideAtrialFibrillationAndFlutter();
        // Scored cycles leave their P classes (0 for a cycle without P).
        WA().migration.MigrationClass[1][5] = -7;
        DecideAtrialFibrillationAndFlutter();
        EXPECT_EQ(WA().migration.MigrationClass[1][5], age <= 15 ? -7 : 0);
    }
}

class AtrialWaveLeads : public AtrialDecision {
protected:
    // Twelve leads, 10 cycles 200 apart; lead L's averaged P and its cycles'
    // P waves the same: P+ p, PQ 0.16 s, P 0.1 s, previous QT 0.4 s.
    static void Prepare(std::initializer_list<std::pair<int, float>> leads) {
        Layout(12, 10, 200);
        WorkArea& wa = WA();
        for (const auto& [lead, p] : leads) {
            auto& row = wa.meas.Measurements.Values[lead];
            row[1] = p;
            row[3] = p;
            row[25] = 0.16f;
            for (int c = 0; c <= 10; ++c) {
                auto& f = wa.points.CycleMeasures[lead][c];
                f[1] = p;
                f[3] = p;
                f[24] = 0.1f;
                f[25] = 0.16f;
                f[29] = 0.4f;
            }
        }
    }
};

TEST_F(AtrialWaveLeads, LeadsWithAClearStablePWave) {
    // Leads I (0.8 mm), II (1.5 mm), aVL (0.3 mm: too small), V3 (1.0 mm: a
    // chest lead V2..V5 of a twelve-lead group needs 1.5 mm or room for its
    // PQ before the QRS).
    Prepare({{1, 0.8f}, {2, 1.5f}, {5, 0.3f}, {9, 1.0f}});
    WA().meas.Measurements.Values[0][29] = 0.4f;
    CountAtrialWaveLeads();
    EXPECT_EQ(WA().rhythm.Amerc, 2);
    EXPECT_FLOAT_EQ(WA().rhythm.AmercPSum, 2.3f);

    // Room before the QRS: QT 0.4 s + PQ 0.16 s + 60 samples < 201.
    WA().cycles.MeanRrInterval = 201;
    CountAtrialWaveLeads();
    EXPECT_EQ(WA().rhythm.Amerc, 3);

    // Atrial waves of 5 units in lead I: the 0.8 mm P does not stand above
    // twice their size (at 4 units the stored 0.8 lies just above 0.8).
    WA().atrial.AtrialWaveAmplitude[1] = 4;
    CountAtrialWaveLeads();
    EXPECT_EQ(WA().rhythm.Amerc, 3);
    WA().atrial.AtrialWaveAmplitude[1] = 5;
    CountAtrialWaveLeads();
    EXPECT_EQ(WA().rhythm.Amerc, 2);
}

// The gate of the atrial waves: 10 x the P sum of the counted leads against
// 2 x AAS, formed in single precision.  One lead with a 1.4 mm P gives
// 10 x 1.4 = 14 (extended: 13.9999998), not below 2 x 7.
TEST_F(AtrialWaveLeads, AtrialWavesGateInSinglePrecision) {
    for (const int16_t sum : {7, 8}) {
        SCOPED_TRACE("AAS " + std::to_string(sum));
        ResetProcessState();
        Prepare({{2, 1.4f}});
        WorkArea& wa = WA();
        wa.patient.PatientAge = 10;  // scoring skipped
        wa.atrial.AtrialAmplitudeSum = sum;
        wa.atrial.AtrialAmplitudeMax = sum;
        wa.atrial.AtrialRate = 150;
        DecideAtrialFibrillationAndFlutter();
        ASSERT_EQ(wa.rhythm.Amerc, 1);
        ASSERT_FLOAT_EQ(wa.rhythm.AmercPSum, 1.4f);
        for (int f = 0; f <= 15; ++f) EXPECT_EQ(Flag(f), f == 14 && sum == 8 ? 1 : 0) << "flag " << f;
    }
}

TEST_F(AtrialWaveLeads, CyclesWithARunOfSimilarWavesCountAgainst) {
    Prepare({{2, 1.5f}});
    for (int c = 2; c <= 10; c += 2) WA().points.LeadCycleShapeCodes[2][c][9] = 2;
    CountAtrialWaveLeads();
    EXPECT_EQ(WA().rhythm.Amerc, 0);

    // A cycle after a premature one with a short interval is not examined.
    ResetProcessState();
    Prepare({{2, 1.5f}});
    for (int c = 2; c <= 10; ++c) {
        WA().cycles.CycleStatus[1][c - 1] = 4;
        WA().beatpass.CycleRrIntervals[1][c - 1] = 150;
    }
    CountAtrialWaveLeads();
    EXPECT_EQ(WA().rhythm.Amerc, 0);
}

TEST_F(AtrialWaveLeads, SingleLeadGroupTakesASmallerP) {
    Layout(1, 10, 200);
    WorkArea& wa = WA();
    auto& row = wa.meas.Measurements.Values[2];
    row[1] = 0.3f;
    row[3] = 0.3f;
    row[25] = 0.16f;
    for (int c = 0; c <= 10; ++c) {
        auto& f = wa.points.CycleMeasures[2][c];
        f[1] = 0.3f;
        f[3] = 0.3f;
        f[25] = 0.16f;
    }
    CountAtrialWaveLeads();
    EXPECT_EQ(wa.rhythm.Amerc, 1);
    EXPECT_FLOAT_EQ(wa.rhythm.AmercPSum, 0.3f);
}

}  // namespace

namespace {

// The state that the decision on the scoring totals reads, one row each.
struct TotalsRow {
    const char* name;
    int channels = 12;
    int amerc = 0;
    int ar = 0;
    bool irregular = false;
    int aas = 0;
    int rate = 0;
    int mean_rr = 150;
    bool without_p = false, migration3 = false;  // episode flags 2 and 3
    uint8_t flutter = 0;                         // flag 12 set before
    PWaveScore totals;
    bool result = false;
    uint8_t flutter_after = 0;
};

PWaveScore Totals(float x, float y, int m, int mn, int w) {
    PWaveScore t;
    t.TotalMerc = x;
    t.TotalMercN = y;
    t.Me = m;
    t.MeN = mn;
    t.Voln = w;
    return t;
}

}  // namespace

// The rules on the totals X (fibrillation evidence), Y (P-wave evidence), M,
// MN and W, each on either side of what decides it.  A 10 s record; twelve
// leads make the lead share of the atrial-wave count RoundHalfEven(12 / 6)
// = 2, a single channel 0.
TEST_F(AtrialDecision, DecisionRulesOnTheTotals) {
    auto row = [](const char* name) {
        TotalsRow r;
        r.name = name;
        return r;
    };
    std::vector<TotalsRow> rows;
    // One channel with a lead of atrial waves: fewer wavy cycles than such
    // leads decide no; as many go on to the lead-share rule.
    {
        TotalsRow r = row("one channel, W below Amerc");
        r.channels = 1, r.amerc = 1, r.totals = Totals(10.0f, 0.0f, 5, 0, 0), r.result = false;
        rows.push_back(r);
        r.name = "one channel, W at Amerc", r.totals.Voln = 1, r.result = true;
        rows.push_back(r);
    }
    // One channel, P-wave evidence ahead: decided no before the lead-share
    // rule could clear the flutter flag; with two channels it clears it.
    {
        TotalsRow r = row("one channel, P-wave evidence ahead");
        r.channels = 1, r.rate = 300, r.flutter = 1, r.totals = Totals(1.0f, 3.0f, 1, 3, 0);
        r.result = false, r.flutter_after = 1;
        rows.push_back(r);
        r.name = "two channels, P-wave evidence ahead", r.channels = 2, r.flutter_after = 0;
        rows.push_back(r);
        r.name = "two channels, atrial rate 260", r.rate = 260, r.flutter_after = 1;
        rows.push_back(r);
    }
    // Atrial-wave leads at the lead share: three times the evidence decides
    // yes, anything less decides no; one lead short of the share falls to
    // the rule without wavy cycles.
    {
        TotalsRow r = row("lead share, X above 3 Y");
        r.amerc = 2, r.totals = Totals(4.0f, 1.0f, 4, 1, 0), r.result = true;
        rows.push_back(r);
        r.name = "lead share, X at 3 Y", r.totals.TotalMerc = 3.0f, r.result = false;
        rows.push_back(r);
        r.name = "below the lead share, X at 3 Y", r.amerc = 1, r.result = true;
        rows.push_back(r);
    }
    // No wavy cycle: Y below 0.7 X (0.7 x 10 lies just below 7).
    {
        TotalsRow r = row("no wavy cycle, Y 6.5 of X 10");
        r.totals = Totals(10.0f, 6.5f, 2, 2, 0), r.result = true;
        rows.push_back(r);
        r.name = "no wavy cycle, Y 7 of X 10", r.totals.TotalMercN = 7.0f, r.result = false;
        rows.push_back(r);
    }
    // A slow rhythm (mean RR above 300) with an arrhythmia mark: 1.5 Y up to
    // X; at a mean RR of 300 the general rule decides.
    {
        TotalsRow r = row("slow rhythm, 1.5 Y = X");
        r.ar = 1, r.mean_rr = 301, r.totals = Totals(3.0f, 2.0f, 1, 1, 0), r.result = true;
        rows.push_back(r);
        r.name = "slow rhythm, 1.5 Y above X", r.totals.TotalMerc = 2.9f, r.result = false;
        rows.push_back(r);
        r.name = "mean RR 300, 1.25 Y below X", r.mean_rr = 300, r.result = true;
        rows.push_back(r);
    }
    // Irregular without atrial-wave leads, with wavy cycles: Y up to 2.7 X
    // and 3 M at least MN; an episode without P waves hands over to the next
    // rule, which asks Y up to 1.7 X.
    {
        TotalsRow r = row("irregular, wavy, Y 2.5 X");
        r.ar = 1, r.irregular = true, r.totals = Totals(1.0f, 2.5f, 1, 3, 1), r.result = true;
        rows.push_back(r);
        r.name = "irregular, wavy, Y 2.8 X", r.totals.TotalMercN = 2.8f, r.result = false;
        rows.push_back(r);
        r.name = "irregular, wavy, 3 M below MN", r.totals = Totals(1.0f, 2.5f, 1, 4, 1), r.result = false;
        rows.push_back(r);
        r.name = "irregular, wavy, episode without P", r.totals = Totals(1.0f, 2.5f, 1, 3, 1);
        r.without_p = true, r.result = false;
        rows.push_back(r);
    }
    // Irregular without wavy cycles (and an arrhythmia mark): Y up to 1.7 X
    // with 2.5 M at least MN.
    {
        TotalsRow r = row("irregular, Y 1.6 X, 2.5 M = MN");
        r.ar = 1, r.irregular = true, r.totals = Totals(1.0f, 1.6f, 2, 5, 0), r.result = true;
        rows.push_back(r);
        r.name = "irregular, Y 1.6 X, 2.5 M below MN", r.totals.MeN = 6, r.result = false;
        rows.push_back(r);
    }
    // The general rule: 1.25 Y up to X with M at least 0.4 MN (0.4 x 5 lies
    // just above 2).
    {
        TotalsRow r = row("general, M 2 of MN 5");
        r.ar = 1, r.totals = Totals(1.25f, 1.0f, 2, 5, 1), r.result = false;
        rows.push_back(r);
        r.name = "general, M 3 of MN 5", r.totals.Me = 3, r.result = true;
        rows.push_back(r);
    }
    for (const TotalsRow& r : rows) {
        SCOPED_TRACE(r.name);
        ResetProcessState();
        Layout(r.channels, 20, r.mean_rr);
        WorkArea& wa = WA();
        wa.rhythm.Amerc = static_cast<uint8_t>(r.amerc);
        wa.rhythm.ArrhythmiaMark = static_cast<uint8_t>(r.ar);
        wa.beatresults.RrIrregular = r.irregular ? 1 : 0;
        wa.atrial.AtrialAmplitudeSum = static_cast<int16_t>(r.aas);
        wa.atrial.AtrialRate = static_cast<int16_t>(r.rate);
        wa.final_stage.EpisodeFlags[2] = r.without_p ? 1 : 0;
        wa.final_stage.EpisodeFlags[3] = r.migration3 ? 1 : 0;
        wa.final_stage.RhythmFlags[12] = r.flutter;
        EXPECT_EQ(FibrillationByPWaves(r.totals, 0), r.result);
        EXPECT_EQ(Flag(12), r.flutter_after);
    }
}

// The corrections of the result and the flags that follow, on the totals
// and the result given.  Mean RR 150 (a fast rhythm), so a result that
// stands with few atrial waves gives flag 9.
TEST_F(AtrialDecision, CorrectionsAndFlagsFromTheResult) {
    struct Row {
        const char* name;
        PWaveScore totals;
        bool result;
        int amerc = 0;
        bool migration = false;  // flag 4 before
        float wespq = 1.0f;
        int aas = 0, aamax = 0, rate = 0;
        bool irregular = false;
        float clear_energy = 0.0f;
        int16_t mean_rr = 150, normal_mean_rr = 150;
        bool flags_10_11 = false;  // flags 9, 10 and 11 set before
        std::vector<int> set, clear;
    };
    const std::vector<Row> rows = {
        // Migration with an atrial-wave lead in the group, P-wave evidence
        // above 0.7 X: no fibrillation.
        {"migration, Y above 0.7 X", Totals(1.0f, 1.0f, 1, 1, 0), true, 1, true, 1.0f, 0, 0, 0, false, 0.0f, 150,
         150, false, {4}, {9}},
        {"migration, Y below 0.7 X", Totals(1.0f, 0.5f, 1, 1, 0), true, 1, true, 1.0f, 0, 0, 0, false, 0.0f, 150,
         150, false, {4, 9}, {}},
        // Migration without such a lead, regular, little evidence under a
        // strong PQ: no fibrillation below X 10.
        {"migration, X 5 with PQ weight 3", Totals(5.0f, 0.0f, 1, 0, 0), true, 0, true, 3.0f, 0, 0, 0, false, 0.0f,
         150, 150, false, {4}, {9}},
        {"migration, X 10 with PQ weight 3", Totals(10.0f, 0.0f, 1, 0, 0), true, 0, true, 3.0f, 0, 0, 0, false, 0.0f,
         150, 150, false, {4, 9}, {}},
        // A weak PQ and little evidence for twelve channels (X below 2.3):
        // no fibrillation, migration cleared.
        {"weak PQ, X 2.2", Totals(2.2f, 0.0f, 1, 0, 0), true, 0, true, 0.35f, 0, 0, 0, false, 0.0f, 200, 150, false,
         {}, {4, 9}},
        {"weak PQ, X 2.4", Totals(2.4f, 0.0f, 1, 0, 0), true, 0, false, 0.35f, 0, 0, 0, false, 0.0f, 150, 150, false,
         {9}, {}},
        // Atrial waves with the result: below 9 units fibrillation, from 9 a
        // regular flutter, at 200 per minute atrial tachycardia.
        {"waves of 8 at 250 per minute", Totals(1.0f, 0.0f, 1, 0, 0), true, 0, false, 1.0f, 5, 8, 250, false, 0.0f,
         150, 150, false, {9}, {12}},
        {"waves of 9 at 250 per minute", Totals(1.0f, 0.0f, 1, 0, 0), true, 0, false, 1.0f, 5, 9, 250, false, 0.0f,
         150, 150, false, {12}, {9}},
        {"waves of 9 at 200 per minute", Totals(1.0f, 0.0f, 1, 0, 0), true, 0, false, 1.0f, 5, 9, 200, false, 0.0f,
         150, 150, false, {14}, {9, 12}},
        // Migration at a fast rate gives flag 9 without the result.
        {"migration, mean RR 129", Totals(0.0f, 0.0f, 0, 0, 0), false, 0, true, 1.0f, 0, 0, 0, false, 0.0f, 129, 139,
         false, {4, 9}, {}},
        {"migration, mean RR 130", Totals(0.0f, 0.0f, 0, 0, 0), false, 0, true, 1.0f, 0, 0, 0, false, 0.0f, 130, 139,
         false, {4}, {9}},
        // Irregular with atrial waves (sum 10) and little P energy in the
        // leads without them: a possible flutter replaces the migration.
        {"waves, clear-lead energy 2.9", Totals(0.0f, 0.0f, 0, 0, 0), false, 0, true, 1.0f, 10, 12, 300, true, 2.9f,
         200, 150, false, {3}, {4}},
        {"waves, clear-lead energy 3", Totals(0.0f, 0.0f, 0, 0, 0), false, 0, true, 1.0f, 10, 12, 300, true, 3.0f,
         200, 150, false, {4}, {3}},
        // Fibrillation with wavy cycles clears the Mobitz and Wenckebach
        // flags; without wavy cycles or atrial waves they stay.
        {"fibrillation with a wavy cycle", Totals(0.0f, 0.0f, 0, 0, 1), false, 0, false, 1.0f, 0, 0, 0, false, 0.0f,
         200, 150, true, {9}, {10, 11}},
        {"fibrillation without a wavy cycle", Totals(0.0f, 0.0f, 0, 0, 0), false, 0, false, 1.0f, 0, 0, 0, false,
         0.0f, 200, 150, true, {9, 10, 11}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ResetProcessState();
        Layout(12, 20, r.mean_rr);
        WorkArea& wa = WA();
        wa.rhythm.Amerc = static_cast<uint8_t>(r.amerc);
        wa.rhythm_ctx.ci0 = 10;
        wa.rhythm_ctx.ek_ = 0;
        wa.pwave.wespq = r.wespq;
        wa.atrial.AtrialAmplitudeSum = static_cast<int16_t>(r.aas);
        wa.atrial.AtrialAmplitudeMax = static_cast<int16_t>(r.aamax);
        wa.atrial.AtrialRate = static_cast<int16_t>(r.rate);
        wa.beatresults.RrIrregular = r.irregular ? 1 : 0;
        wa.beatresults.NormalMeanRrInterval = r.normal_mean_rr;
        wa.final_stage.PEnergyClearLeads = r.clear_energy;
        if (r.migration) wa.final_stage.RhythmFlags[4] = 1;
        if (r.flags_10_11) {
            for (int f : {9, 10, 11}) wa.final_stage.RhythmFlags[f] = 1;
        }
        SetFlagsFromScoring(r.totals, r.result, 0);
        for (int f : r.set) EXPECT_EQ(Flag(f), 1) << "flag " << f;
        for (int f : r.clear) EXPECT_EQ(Flag(f), 0) << "flag " << f;
    }
}

// Under muscle noise the representative P wave, upright in II at one PQ in
// three leads in four or more, withholds a fibrillation read off the
// scoring where no atrial waves were measured.
TEST_F(AtrialDecision, TheRepresentativePWaveWithholdsFibrillationWithoutAtrialWaves) {
    struct Row {
        const char* name;
        float pq;
        int leads, aas;
        bool fibrillation;
    };
    const Row rows[] = {
        {"9 of 12 leads at one PQ", 0.16f, 9, 0, false},
        {"8 of 12 leads at one PQ", 0.16f, 8, 0, true},
        {"no PQ agreed", 0.0f, 0, 0, true},
        {"12 of 12 leads, atrial waves summing 3", 0.16f, 12, 3, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ResetProcessState();
        Layout(12, 20, 200);
        WorkArea& wa = WA();
        wa.rhythm_ctx.ci0 = 10;
        wa.pwave.wespq = 1.0f;
        wa.pwave.RepresentativePq = r.pq;
        wa.pwave.RepresentativePqLeads = static_cast<int16_t>(r.leads);
        wa.atrial.AtrialAmplitudeSum = static_cast<int16_t>(r.aas);
        wa.beatresults.NormalMeanRrInterval = 150;
        wa.final_stage.RhythmFlags[9] = 1;
        SetFlagsFromScoring(Totals(0.0f, 0.0f, 0, 0, 0), false, 0);
        EXPECT_EQ(Flag(9), r.fibrillation ? 1 : 0);
    }
}
