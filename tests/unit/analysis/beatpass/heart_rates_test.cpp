// Mean RR, heart rates and isoline-slope classes: the whole beat pass on the
// generator's recordings (rates exact, the regular rhythm not irregular,
// alternating intervals irregular, a premature beat outside the normal
// mean), and the last two steps of the pass on hand-filled tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/beatpass/beat_pass.h"
#include "analysis/beatpass/beat_pass_operations.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/beat_tables.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class HeartRates : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
};

}  // namespace

TEST_F(HeartRates, RegularRhythmGivesTheGeneratedRateExactly) {
    struct Case {
        double bpm;
        int16_t rr;  // samples
    };
    for (const Case& k : {Case{50, 300}, Case{75, 200}, Case{120, 125}}) {
        ResetProcessState();
        SyntheticEcgOptions o;
        o.heart_rate_bpm = k.bpm;
        LoadIntoWorkArea(GenerateSyntheticEcg(o));
        PrepareGroupBeats();
        const WorkArea& wa = WA();
        const BeatPassResults& r = wa.beatresults;
        ASSERT_EQ(wa.run.AbortFlag, 0) << k.bpm;
        EXPECT_EQ(wa.cycles.MeanRrInterval, k.rr) << k.bpm;
        EXPECT_EQ(r.SavedMeanRrInterval, k.rr) << k.bpm;
        EXPECT_EQ(r.HeartRate, k.bpm) << k.bpm;
        EXPECT_EQ(r.MeanRrHeartRate, k.bpm) << k.bpm;
        EXPECT_EQ(r.MinHeartRate, k.bpm) << k.bpm;
        EXPECT_EQ(r.MaxHeartRate, k.bpm) << k.bpm;
        EXPECT_EQ(r.NormalMeanRrInterval, k.rr) << k.bpm;
        EXPECT_EQ(r.RrIrregular, 0) << k.bpm;
        for (int c = 1; c <= wa.cycles.CycleCount[1]; ++c) {
            EXPECT_EQ(wa.beatpass.CycleRhythmCode[1][c], 0) << k.bpm << " beat " << c;
            for (int lead = 1; lead <= 12; ++lead)
                EXPECT_LT(wa.lead_complexes.LeadCycleClass[lead][c], 5) << lead << " " << c;
        }
    }
}

TEST_F(HeartRates, AlternatingIntervalsAreIrregularWithTheirRhythmCodes) {
    SyntheticEcgOptions o;
    o.rr_s = {0.6, 1.0};  // 150 and 250 samples in turn
    LoadIntoWorkArea(GenerateSyntheticEcg(o));
    PrepareGroupBeats();
    const WorkArea& wa = WA();
    const BeatPassResults& r = wa.beatresults;
    ASSERT_EQ(wa.run.AbortFlag, 0);
    ASSERT_EQ(wa.cycles.CycleCount[1], 12);
    EXPECT_EQ(r.RrIrregular, 1);
    // Every short interval followed by a long one codes the beat it leads
    // into 5 (the last one against the stretch to the record end); the first
    // long interval, the longest of the recording, codes its beat 8.
    const std::vector<int> codes{0, 5, 8, 5, 0, 5, 0, 5, 0, 5, 0, 5};
    for (int c = 1; c <= 12; ++c) {
        EXPECT_EQ(wa.beatpass.CycleRhythmCode[1][c], codes[c - 1]) << c;
        EXPECT_EQ(wa.cycles.CycleStatus[1][c], 0) << c;
    }
    EXPECT_EQ(r.MinHeartRate, 60);   // 15000 / 250
    EXPECT_EQ(r.MaxHeartRate, 100);  // 15000 / 150
}

// The generated ECG with the complex of beat `index` (from 0) taken from the
// same recording drawn with a wider QRS.
SyntheticEcg WithWideBeat(SyntheticEcgOptions o, std::size_t index, double qrs_scale) {
    SyntheticEcg ecg = GenerateSyntheticEcg(o);
    o.qrs_scale = qrs_scale;
    const SyntheticEcg wide = GenerateSyntheticEcg(o);
    const int r = ecg.beats[index].r_peak;
    for (std::size_t lead = 0; lead < 12; ++lead)
        for (int i = r - 40; i <= r + 40; ++i) ecg.leads[lead][i - 1] = wide.leads[lead][i - 1];
    return ecg;
}

TEST_F(HeartRates, WidePrematureBeatWithCompensatoryPauseLeavesTheNormalMeanAlone) {
    SyntheticEcgOptions o;
    o.rr_s = {0.8, 0.8, 0.8, 0.56, 1.04, 0.8, 0.8, 0.8, 0.8, 0.8};  // beat 5 early by 60 samples, then the pause
    LoadIntoWorkArea(WithWideBeat(o, 4, 1.8));
    PrepareGroupBeats();
    const WorkArea& wa = WA();
    const BeatPassResults& r = wa.beatresults;
    ASSERT_EQ(wa.run.AbortFlag, 0);
    ASSERT_EQ(wa.cycles.CycleCount[1], 12);
    EXPECT_GT(wa.lead_complexes.BeatWidth[2][5],
              wa.lead_complexes.BeatWidth[2][4] + 8);  // the wide complex is where it was put
    EXPECT_LT(wa.beatpass.CycleRrIntervals[1][4], 145);
    EXPECT_GT(wa.beatpass.CycleRrIntervals[1][5], 255);
    // The premature beat: a short interval followed by a longer one; the
    // beat after the pause: a long interval.
    for (int c = 1; c <= 12; ++c)
        EXPECT_EQ(wa.beatpass.CycleRhythmCode[1][c], c == 5 ? 5 : c == 6 ? 8 : 0) << c;
    EXPECT_EQ(r.RrIrregular, 1);
    EXPECT_EQ(wa.beatpass.GroupMeanRrInterval[1], 200);
    EXPECT_EQ(wa.cycles.MeanRrInterval, 200);
    EXPECT_EQ(r.HeartRate, 75);
    EXPECT_EQ(r.NormalMeanRrInterval, 200);
}

// ---------------------------------------------------------------------------
// Mean RR and rates on hand-filled group means.

TEST_F(HeartRates, RatesFromTheGroupMeansRoundHalfToEven) {
    ResetBeatTablesThreeGroups();
    WorkArea& wa = WA();
    BeatPassTables& b = wa.beatpass;
    for (int g = 1; g <= 3; ++g) wa.cycles.CycleCount[g] = 0;
    b.FirstGroupMeanRrInterval[1] = 200;
    b.FirstGroupMeanRrInterval[2] = 210;
    b.FirstGroupMeanRrInterval[3] = 0;  // still counts in the divisor
    for (int g = 1; g <= 3; ++g) b.GroupMeanRrInterval[g] = 240;
    wa.beatresults.MinHeartRate = 0;     // no longest interval kept
    wa.beatresults.MaxHeartRate = 1000;  // never lowered
    SetMeanRrAndHeartRates();
    const BeatPassResults& r = wa.beatresults;
    EXPECT_EQ(wa.run.AbortFlag, 0);
    EXPECT_EQ(r.SavedMeanRrInterval, 137);  // 410 / 3
    EXPECT_EQ(r.MeanRrHeartRate, 109);      // 15000 / 137 = 109.49
    EXPECT_EQ(wa.cycles.MeanRrInterval, 240);
    EXPECT_EQ(r.HeartRate, 62);  // 62.5 to even
    EXPECT_EQ(r.MinHeartRate, 0);
    EXPECT_EQ(r.MaxHeartRate, 15);
    EXPECT_EQ(r.NormalMeanRrInterval, 0);  // no pair of normal beats
}

TEST_F(HeartRates, NormalMeanTakesOnlyIntervalsBetweenTwoNormalBeats) {
    ResetBeatTables(1);
    WorkArea& wa = WA();
    SetRegularRhythm(1, 6, 200);
    wa.beatpass.FirstGroupMeanRrInterval[1] = 200;
    auto& rr = wa.beatpass.CycleRrIntervals[1];
    rr[2] = 140;  // into beat 3, premature (status 4)
    rr[3] = 260;
    rr[5] = 210;
    rr[6] = 999;  // stretch after the last beat: never a pair
    wa.cycles.CycleStatus[1][3] = 4;
    wa.beatresults.MinHeartRate = 260;
    wa.beatresults.MaxHeartRate = 140;
    SetMeanRrAndHeartRates();
    const BeatPassResults& r = wa.beatresults;
    EXPECT_EQ(r.NormalMeanRrInterval, 203);  // (200 + 200 + 210) / 3
    EXPECT_EQ(r.MinHeartRate, 58);           // 15000 / 260 = 57.69
    EXPECT_EQ(r.MaxHeartRate, 107);          // 15000 / 140 = 107.14
}

TEST_F(HeartRates, MeanRrOfZeroRefusesWithoutALine) {
    struct Case {
        int16_t first, current;
        bool saved;  // the early mean got through
    };
    for (const Case& k : {Case{0, 200, false}, Case{200, 0, true}}) {
        ResetProcessState();
        ResetBeatTables(12);
        WorkArea& wa = WA();
        wa.beatpass.FirstGroupMeanRrInterval[1] = k.first;
        wa.beatpass.GroupMeanRrInterval[1] = k.current;
        wa.beatresults.SavedMeanRrInterval = 0;
        SetMeanRrAndHeartRates();
        EXPECT_EQ(wa.run.AbortFlag, 1) << k.first;
        EXPECT_EQ(wa.beatresults.SavedMeanRrInterval, k.saved ? 200 : 0) << k.first;
        EXPECT_EQ(wa.beatresults.HeartRate, 0) << k.first;
        EXPECT_EQ(ConclusionChannel0(), std::vector<std::string>{}) << k.first;
    }
}

// ---------------------------------------------------------------------------
// Isoline-slope classes of one lead over eight beats (slopes of beats 1..7).

TEST_F(HeartRates, SlopeLimitFollowsTheCountOfFlatSlopes) {
    constexpr float kNone = -100.0f;
    struct Case {
        const char* name;
        std::vector<float> slopes;  // beats 1..7
        uint8_t layout_mode;
        std::vector<int> marked;  // beats of class 5
    };
    const Case cases[] = {
        // 3 flat slopes per 10 s are not enough for 0.18 or 0.2: limit 0.3.
        {"three flat", {0.1f, 0.1f, 0.1f, 0.25f, 0.25f, 0.25f, 0.25f}, 1, {}},
        {"three flat, one at the limit", {0.1f, 0.1f, 0.1f, 0.25f, 0.3f, 0.25f, 0.25f}, 1, {5}},
        // 4 flat ones: limit 0.18.
        {"four flat", {0.1f, 0.1f, 0.1f, -0.1f, 0.25f, -0.25f, 0.25f}, 1, {5, 6, 7, 8}},
        // 3 below 0.18 and a fourth below 0.2: limit 0.2.
        {"one more below 0.2", {0.1f, 0.1f, 0.1f, 0.19f, 0.25f, -0.2f, 0.25f}, 1, {5, 6, 7, 8}},
        // Single 0.18 lies above the double 0.18: not flat, and below the
        // limit 0.2 it leads to.
        {"0.18 not flat", {0.1f, 0.1f, 0.1f, 0.18f, 0.18f, 0.18f, 0.18f}, 1, {}},
        // Layouts above mode 2 use 0.3 whatever the slopes.
        {"layout 5", {0.1f, 0.1f, 0.1f, -0.1f, 0.25f, -0.25f, 0.25f}, 5, {}},
        // No slope (-100) marks nothing; an inserted beat's 0.0 never does.
        {"no slope", {kNone, kNone, kNone, kNone, 0.0f, kNone, kNone}, 1, {}},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        ResetBeatTables(1);
        WorkArea& wa = WA();
        wa.time.RecordLengthFactor = 1.0f;
        wa.layout.LeadLayoutMode = k.layout_mode;
        wa.cycles.CycleCount[1] = 8;
        for (int c = 1; c <= 7; ++c) wa.beatpass.LeadIsolineSlope[1][c] = k.slopes[c - 1];
        MarkIsolineSlopeClasses();
        for (int c = 1; c <= 8; ++c) {
            const bool marked = std::find(k.marked.begin(), k.marked.end(), c) != k.marked.end();
            EXPECT_EQ(wa.lead_complexes.LeadCycleClass[1][c], marked ? 5 : 0) << k.name << " beat " << c;
        }
    }
}

TEST_F(HeartRates, UnusableBeatsAreNotCountedFlatButStillMarked) {
    ResetBeatTables(1);
    WorkArea& wa = WA();
    wa.time.RecordLengthFactor = 1.0f;
    wa.layout.LeadLayoutMode = 1;
    wa.cycles.CycleCount[1] = 8;
    const float slopes[] = {0.1f, 0.1f, 0.1f, 0.1f, 0.19f, 0.5f, 0.1f};
    for (int c = 1; c <= 7; ++c) wa.beatpass.LeadIsolineSlope[1][c] = slopes[c - 1];
    wa.cycles.CycleStatus[1][2] = 3;  // excluded: not counted flat
    wa.lead_complexes.LeadCycleClass[1][3] = 4; // outlier in this lead: not counted flat
    wa.cycles.CycleStatus[1][6] = 3;  // excluded, steep: marked all the same
    MarkIsolineSlopeClasses();
    // Flat and usable: beats 1, 4, 7 (3), below 0.2 also beat 5 (4): limit
    // 0.2, so 0.19 stays and 0.5 is marked.
    EXPECT_EQ(wa.lead_complexes.LeadCycleClass[1][5], 0);
    EXPECT_EQ(wa.lead_complexes.LeadCycleClass[1][6], 5);
    EXPECT_EQ(wa.lead_complexes.LeadCycleClass[1][3], 4);
}

// A normal beat followed by a ventricular one coupled within 0.40 s keeps
// its class for the steep slope onto that beat (the slope of its own T
// wave), where the slope before it lay flat and the ventricular beat was
// premature: the interval into the normal beat over 0.40 s and at least
// 1.5 times the coupling.  In a fast rhythm whose beats all stand that
// close (a ventricular tachycardia with some beats taken for normal ones)
// the steep slope still marks the beat.
TEST_F(HeartRates, ASteepSlopeOntoAPrematureVentricularBeatKeepsTheClass) {
    struct Case {
        const char* name;
        int16_t into_beat;  // samples from beat 3 to beat 4
        int16_t coupling;   // samples from beat 4 to the ventricular beat 5
        uint8_t next_status;
        float slope_before;  // slope of beat 3
        bool marked;         // beat 4 gets class 5
    };
    const Case cases[] = {
        {"bigeminy at 80 per minute, coupled at 0.30 s", 300, 75, kStatusVentricular, 0.1f, false},
        {"coupled at 0.40 s", 250, 100, kStatusVentricular, 0.1f, false},
        {"coupled at 0.404 s", 250, 101, kStatusVentricular, 0.1f, true},
        {"interval in exactly 1.5 times the coupling", 144, 96, kStatusVentricular, 0.1f, false},
        {"interval in under 1.5 times the coupling", 143, 96, kStatusVentricular, 0.1f, true},
        {"fast rhythm: interval in 0.40 s", 100, 60, kStatusVentricular, 0.1f, true},
        {"fast rhythm at 200 per minute", 90, 65, kStatusVentricular, 0.1f, true},
        {"next beat normal", 300, 75, kStatusNormal, 0.1f, true},
        {"slope before steep as well", 300, 75, kStatusVentricular, 0.5f, true},
    };
    for (const Case& k : cases) {
        ResetProcessState();
        ResetBeatTables(1);
        WorkArea& wa = WA();
        wa.time.RecordLengthFactor = 1.0f;
        wa.layout.LeadLayoutMode = 1;
        wa.cycles.CycleCount[1] = 8;
        const float slopes[] = {0.1f, 0.1f, k.slope_before, 0.5f, 0.1f, 0.1f, 0.1f};
        for (int c = 1; c <= 7; ++c) {
            wa.beatpass.LeadIsolineSlope[1][c] = slopes[c - 1];
            wa.beatpass.CycleRrIntervals[1][c] = 200;
        }
        wa.beatpass.CycleRrIntervals[1][3] = k.into_beat;
        wa.beatpass.CycleRrIntervals[1][4] = k.coupling;
        wa.cycles.CycleStatus[1][5] = k.next_status;
        MarkIsolineSlopeClasses();
        EXPECT_EQ(wa.lead_complexes.LeadCycleClass[1][4], k.marked ? 5 : 0) << k.name;
    }
}

TEST_F(HeartRates, SteadyBaselineDriftMarksEveryBeatOnlyAboveTheLimit) {
    struct Case {
        double drift;  // units per sample
        bool marked;
    };
    // No slope lies below 0.2, so the limit is 0.3.
    for (const Case& k : {Case{0.35, true}, Case{0.25, false}}) {
        ResetProcessState();
        const SyntheticEcg ecg = GenerateSyntheticEcg({});
        LoadIntoWorkArea(ecg);
        WorkArea& wa = WA();
        for (int lead = 1; lead <= 12; ++lead)
            for (int i = 1; i <= wa.time.SampleCount; ++i)
                wa.sig.AnalysisSignal[lead][i] =
                    static_cast<int16_t>(wa.sig.AnalysisSignal[lead][i] + static_cast<int>(k.drift * i));
        PrepareGroupBeats();
        ASSERT_EQ(wa.run.AbortFlag, 0) << k.drift;
        const int n = wa.cycles.CycleCount[1];
        ASSERT_EQ(n, 12) << k.drift;
        // Every beat of every lead with a slope (the nearly flat aVL of the
        // generator has none).
        int sloped = 0;
        for (int lead = 1; lead <= 12; ++lead) {
            const bool has_slope = wa.beatpass.LeadIsolineSlope[lead][1] > -100.0f;
            sloped += has_slope;
            for (int c = 1; c <= n; ++c)
                EXPECT_EQ(wa.lead_complexes.LeadCycleClass[lead][c], k.marked && has_slope ? 5 : 0)
                    << k.drift << " " << lead << " " << c;
        }
        EXPECT_GE(sloped, 11) << k.drift;
    }
}

// A baseline wander of 800 uV at 0.3 Hz drifts up to 0.54 units per sample
// from one beat to the next.  At 72 per minute four beats share one period
// of the wander, so a lead keeps the same drift, in magnitude, at every
// beat; in lead V2 of this recording it stays near 0.36 (the wander's phase
// falls half-way between its crests and its zero crossings), above the limit
// of 0.3 that holds without flat slopes, and every beat of V2 gets class 5:
// none of them can be delineated.  At 55 per minute the same wander leaves
// V2 flatter stretches between its steep ones, and beats enough to
// delineate.
TEST_F(HeartRates, WanderInStepWithTheBeatsMarksEveryBeatOfALead) {
    struct Case {
        double rate_per_minute;
        bool every_beat_marked;
    };
    for (const Case& k : {Case{72, true}, Case{55, false}}) {
        ResetProcessState();
        SyntheticEcgOptions o;
        o.sample_rate = 500;
        o.heart_rate_bpm = k.rate_per_minute;
        o.seed = 5008;
        o.noise_uv = 5.0;
        o.wander_uv = 800;
        LoadIntoWorkArea(GenerateSyntheticEcg(o));
        WorkArea& wa = WA();
        PrepareGroupBeats();
        ASSERT_EQ(wa.run.AbortFlag, 0) << k.rate_per_minute;
        const int n = wa.cycles.CycleCount[1];
        constexpr int kV2 = 8;
        int marked = 0, steep = 0;
        for (int c = 1; c <= n; ++c) {
            marked += wa.lead_complexes.LeadCycleClass[kV2][c] == 5;
            if (c < n) steep += std::fabs(wa.beatpass.LeadIsolineSlope[kV2][c]) >= 0.3f;
        }
        if (k.every_beat_marked) {
            EXPECT_EQ(steep, n - 1);
            EXPECT_EQ(marked, n);
        } else {
            EXPECT_GE(n - marked, 2) << marked << " of " << n;
        }
    }
}
