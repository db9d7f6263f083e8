// Atypical-cycle marking on work-area tables: a group of twelve leads with
// narrow cycles and five wide cycles of the V1/V2 form is split at the mid
// duration, its wide cycles are marked with class 2 and left out of the
// averaging; the decimal factors at their exact ties; the status-4 cycles
// given back in the second round only.
#include <gtest/gtest.h>

#include <set>

#include "analysis/analysis_stages.h"
#include "analysis/delineation/delineation.h"
#include "analysis/delineation/typical_cycles.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

constexpr int16_t kCycles = 10;
const std::set<int16_t> kWide = {2, 4, 6, 8, 10};

class AtypicalCycles : public ProcessStateTest {
protected:
    // One group of twelve leads, RR 200 samples, 10 s of record.  Narrow
    // cycles last 'narrow' samples, the wide ones 'wide' samples and deviate
    // from the reference beats in every lead; V1 and V2 show rSR' in them.
    void Build(int16_t narrow, int16_t wide) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = 12;
        wa.layout.LeadCount = 12;
        for (int16_t k = 1; k <= 12; ++k) wa.layout.LeadOrder[k] = k;
        wa.params.LeadQuorum1 = 3;
        wa.params.LeadQuorum2 = 1;
        wa.params.LeadQuorum3 = 2;
        wa.params.LeadQuorum4 = 3;
        wa.params.LeadQuorum6 = 6;
        wa.time.SampleCount = 2500;
        wa.time.RecordLengthFactor = 1.0f;
        wa.cycles.CycleCount[1] = kCycles;
        wa.beatpass.GroupMeanRrInterval[1] = 200;
        wa.delineation_control.DelineationRound = 2;
        for (int16_t c = 0; c <= kCycles; ++c) wa.beatpass.CycleRrIntervals[1][c] = 200;
        for (int16_t c = 1; c <= kCycles; ++c) {
            const bool is_wide = kWide.count(c) != 0;
            wa.selection.CycleQrsDuration[1][c] = is_wide ? wide : narrow;
            wa.selection.AveragingCandidate[1][c] = 1;
            wa.points.GroupPoint6[1][c] = 250 * c;
            wa.points.CycleReference[1][c] = 250 * c;
            for (int16_t lead = 1; lead <= 12; ++lead) {
                wa.lead_complexes.LeadMainPeak[lead][c] = 250 * c + 10;
                wa.points.LeadCyclePoints[lead][c][6] = 250 * c;
                wa.lead_complexes.BeatAmplitude[lead][c] = is_wide ? 300 : 100;
                wa.points.CycleMeasures[lead][c][23] = is_wide ? 0.12f : 0.06f;
                if (is_wide && (lead == 7 || lead == 8)) {
                    wa.points.LeadCycleShapeCodes[lead][c][6] = 6;
                    wa.points.CycleMeasures[lead][c][7] = 1.0f;
                    wa.points.CycleMeasures[lead][c][9] = 0.1f;
                }
            }
        }
        for (int16_t lead = 1; lead <= 12; ++lead) {
            wa.refs.RefBeatAmplitude[lead] = 100;
            wa.refs.HR0[lead] = kNoReference;
            wa.refs.HS0[lead] = kNoReference;
        }
    }
};

TEST_F(AtypicalCycles, WideV1V2FormIsMarkedAndLeftOutOfTheAverage) {
    Build(22, 40);
    WorkArea& wa = WA();
    wa.selection.CycleQrsDuration[1][1] = 0;  // a normal cycle without a QRS duration
    // Left over from elsewhere: every cycle counts with its own leads.
    wa.averaging.ShortPqLeadCount.Fill(int16_t{9});
    MarkAtypicalCycles();
    EXPECT_EQ(wa.selection.CycleDeviationClass, 2);
    for (int16_t c = 1; c <= kCycles; ++c) {
        EXPECT_EQ(wa.averaging.AtypicalCycle[1][c], kWide.count(c) ? 2 : 0) << "cycle " << c;
        EXPECT_EQ(wa.averaging.ShortPqLeadCount[c], 0) << "cycle " << c;
    }
    EXPECT_EQ(wa.cycles.CycleStatus[1][1], 3);

    wa.selection.LeadingLead[1] = 1;
    wa.selection.AlignPoint[1] = 6;
    wa.selection.AveragedCycleAnchor = 65;
    SelectCyclesForAveraging();
    for (int16_t lead = 1; lead <= 12; ++lead)
        for (int16_t c = 2; c <= kCycles; ++c)
            EXPECT_EQ(wa.averaging.CycleInclusion[lead][c], kWide.count(c) ? 1 : 0) << lead << "/" << c;
}

TEST_F(AtypicalCycles, WideRsrBeatsInV1V2OfARecordingAreMarkedAndNotAveraged) {
    // Every second beat of the first ten is a wide complex at the normal
    // rate, rSR' in V1 and V2.  With group 1's mean RR at 90 samples or
    // below the marking does not run.
    SyntheticEcgOptions o;
    for (int i = 1; i <= 12; ++i) {
        BeatPlan b;
        b.rr_s = 0.8;
        if (i % 2 == 0 && i <= 10) b.kind = BeatKind::kPvc;
        o.beats.push_back(b);
    }
    o.pvc.chest[0] = WaveAmplitudes{0, 0, 0.30, -0.50, -0.30};
    o.pvc.chest[0].r2 = 0.9;
    o.pvc.chest[1] = WaveAmplitudes{0, 0, 0.30, -0.60, -0.30};
    o.pvc.chest[1].r2 = 1.0;
    o.pvc_qrs_scale = 1.6;
    const SyntheticEcg ecg = GenerateSyntheticEcg(o);
    for (const int16_t mean_rr : {0, 90}) {
        SCOPED_TRACE(testing::Message() << "group mean RR " << mean_rr);
        ResetProcessState();
        LoadPhrases();
        LoadIntoWorkArea(ecg);
        WorkArea& wa = WA();
        wa.patient.PatientAge = 40;
        PrepareGroupBeats();
        ASSERT_EQ(wa.run.AbortFlag, 0);
        ASSERT_EQ(wa.cycles.CycleCount[1], 12);
        ProcessCycleTWaves();
        if (mean_rr != 0) wa.beatpass.GroupMeanRrInterval[1] = mean_rr;
        DelineateCycles();
        ASSERT_EQ(wa.run.AbortFlag, 0);
        const bool marking = mean_rr == 0;
        EXPECT_EQ(wa.selection.CycleDeviationClass, marking ? 2 : 0);
        for (int16_t c = 1; c <= 12; ++c) {
            const bool wide = c % 2 == 0 && c <= 10;
            EXPECT_EQ(wa.averaging.AtypicalCycle[1][c], marking && wide ? 2 : 0) << "cycle " << c;
        }
        if (!marking) continue;
        // A lead with at least three delineated typical cycles averages none
        // of the marked ones (a lead with fewer takes them in, aVL here).
        int leads = 0;
        for (int16_t lead = 1; lead <= 12; ++lead) {
            int typical = 0;
            for (int16_t c = 1; c <= 12; ++c)
                typical += wa.points.DelineationFailed[lead][c] == 0 && wa.averaging.AtypicalCycle[1][c] == 0;
            if (typical < 3) continue;
            ++leads;
            for (int16_t c = 2; c <= 10; c += 2) EXPECT_EQ(wa.averaging.CycleInclusion[lead][c], 1) << lead << "/" << c;
        }
        EXPECT_GE(leads, 10);
    }
}

TEST_F(AtypicalCycles, SplitsThatAreTooNarrowOrTooAlikeMarkNothing) {
    struct Case {
        const char* name;
        int16_t narrow, wide;
        uint8_t cls;
    };
    const Case cases[] = {
        {"widest below 28 samples", 14, 27, 0},
        {"narrowest above 43 samples", 44, 90, 0},
        {"narrowest above 0.8 of the widest", 33, 41, 0},
        // 0.6 x 50 is just below 30: 30 counts as above it and is above 27.
        {"30 against 50", 30, 50, 0},
        {"29 against 50", 29, 50, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Build(k.narrow, k.wide);
        MarkAtypicalCycles();
        EXPECT_EQ(WA().selection.CycleDeviationClass, k.cls);
        int marked = 0;
        for (int16_t c = 1; c <= kCycles; ++c) marked += WA().averaging.AtypicalCycle[1][c] != 0;
        EXPECT_EQ(marked, k.cls ? 5 : 0);
    }
}

TEST_F(AtypicalCycles, StatusFourIsGivenBackInTheSecondRoundOnly) {
    struct Case {
        uint8_t round;
        int16_t rr_before, rr_after;
        uint8_t status;
    };
    const Case cases[] = {
        {1, 200, 200, 4},
        {2, 200, 200, 0},
        {2, 150, 200, 4},  // premature: 150 / 200 is not above 0.75
        {2, 151, 200, 0},
        {2, 0, 225, 0},    // no interval before: the one after below 1.13 x 200
        {2, 0, 226, 4},    // 1.13 x 200 is just below 226
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "round " << int{k.round} << " RR " << k.rr_before << "/" << k.rr_after);
        ResetProcessState();
        Build(22, 40);
        WorkArea& wa = WA();
        wa.delineation_control.DelineationRound = k.round;
        wa.cycles.CycleStatus[1][5] = 4;
        wa.beatpass.CycleRrIntervals[1][4] = k.rr_before;
        wa.beatpass.CycleRrIntervals[1][5] = k.rr_after;
        MarkAtypicalCycles();
        ASSERT_EQ(wa.selection.CycleDeviationClass, 2);
        EXPECT_EQ(wa.cycles.CycleStatus[1][5], k.status);
    }
}

TEST_F(AtypicalCycles, LeadWithoutATypicalCycleIsReadmittedForAnotherRound) {
    Build(22, 40);
    WorkArea& wa = WA();
    for (int16_t c = 1; c <= kCycles; ++c) {
        if (kWide.count(c)) continue;
        wa.points.DelineationFailed[3][c] = 2;
        wa.lead_complexes.LeadCycleClass[3][c] = 4;
    }
    wa.lead_complexes.LeadMainPeak[3][5] = 0;  // no complex: stays out
    MarkAtypicalCycles();
    ASSERT_EQ(wa.selection.CycleDeviationClass, 2);
    EXPECT_EQ(wa.delineation_control.DelineationRound, 1);
    for (const int16_t c : {1, 3, 7, 9}) {
        EXPECT_EQ(wa.points.DelineationFailed[3][c], 0) << c;
        EXPECT_EQ(wa.lead_complexes.LeadCycleClass[3][c], 0) << c;
    }
    EXPECT_EQ(wa.points.DelineationFailed[3][5], 2);
    EXPECT_EQ(wa.lead_complexes.LeadCycleClass[3][5], 4);
}

TEST_F(AtypicalCycles, CycleDeviationGradesAtTheirDecimalTies) {
    // One lead per group: the cycle deviates as soon as one grade is set.
    struct Case {
        const char* name;
        int16_t beat_hr;
        int32_t hr0;
        int16_t amplitude;
        int32_t ref_amplitude;
        bool deviates;
    };
    const Case cases[] = {
        {"HR 126 against 90: 1.4 x 90 is just below 126", 126, 90, 100, 100, true},
        {"HR 125 against 90", 125, 90, 100, 100, false},
        {"no HR reference", 400, kNoReference, 100, 100, false},
        {"amplitude 136 against 100: above 1.3 x 100 and 100 + 35", 100, kNoReference, 136, 100, true},
        {"amplitude 130 against 100", 100, kNoReference, 130, 100, false},
        {"no amplitude reference", 100, kNoReference, 900, 0, false},
        {"amplitude 69 against 100: below 100 / 1.3 and 100 - 30", 100, kNoReference, 69, 100, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = 1;
        wa.layout.LeadOrder[1] = 2;
        wa.params.LeadQuorum1 = 0;
        wa.params.LeadQuorum6 = 1;
        wa.lead_complexes.LeadMainPeak[2][4] = 1000;
        wa.lead_complexes.BeatHR[2][4] = k.beat_hr;
        wa.refs.HR0[2] = k.hr0;
        wa.refs.HS0[2] = kNoReference;
        wa.lead_complexes.BeatAmplitude[2][4] = k.amplitude;
        wa.refs.RefBeatAmplitude[2] = k.ref_amplitude;
        EXPECT_EQ(CheckCycleDeviation(1, 4), k.deviates);
    }
}

}  // namespace
