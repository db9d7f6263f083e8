// Atrial wave analysis on synthetic recordings and on hand-drawn leads: the
// atrial rate and amplitudes of flutter, fibrillation and sinus rhythm, the
// leads analysed, the blanked QRS stretches, the half-RR search and the
// result step.
#include "analysis/waves/atrial_waves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/work_area.h"
#include "base/rounding.h"
#include "support/detection_seed.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

namespace ecg::test {
namespace {

constexpr int kAvr = 4, kAvl = 5, kV1 = 7, kV3 = 9, kV4 = 10, kV5 = 11, kV6 = 12;

// What the beat pass and the T-wave stage leave for the atrial analysis,
// taken from the generator's annotations: the detection tables, the fused
// QRS onset and end of every beat, a noise level of 1 unit, the expected QT
// of the dominant beat and the rhythm flag.
void PrepareFromAnnotations(const SyntheticEcg& ecg, bool irregular, const WorkAreaLoadOptions& load = {}) {
    SeedDetectionFromAnnotations(ecg, load);
    WorkArea& wa = WA();
    for (int g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int c = 1; c <= wa.cycles.CycleCount[g]; ++c) {
            const BeatAnnotation& b = ecg.beats[static_cast<std::size_t>(c - 1)];
            wa.beatpass.FusedQrsOnset[g][c] = At250(b.qrs_onset, ecg.sample_rate);
            wa.beatpass.FusedQrsEnd[g][c] = At250(b.qrs_end, ecg.sample_rate);
        }
    }
    for (int lead = 1; lead <= 12; ++lead) wa.noise.NoiseLevel[lead] = 1;
    wa.qtnorms.ExpectedQtSamples = ToInt16(RoundHalfEven(ecg.known.qt_ms / 4));
    wa.beatresults.RrIrregular = irregular ? 1 : 0;
}

SyntheticEcgOptions Rhythm(AtrialRhythm rhythm, std::vector<int> conduction, uint32_t seed) {
    SyntheticEcgOptions o;
    o.noise_uv = 3;
    o.seed = seed;
    o.atrial.rhythm = rhythm;
    o.atrial.conduction = std::move(conduction);
    return o;
}

class AtrialWaveRecordings : public ProcessStateTest {};

// Sawtooth flutter waves at 300 a minute: the rate stands within 2 %, every
// result comes from an analysed lead that carries flutter waves, and the
// skipped leads have none.  (In II, III and aVF the T wave, as tall as the
// flutter waves there, breaks the runs of regular waves in every RR window;
// aVL, where the T wave is small, and V1 carry the result.)
TEST_F(AtrialWaveRecordings, FlutterAt300PerMinuteWithTwoAndFourToOneConduction) {
    for (int conduction : {2, 4}) {
        SCOPED_TRACE("conduction " + std::to_string(conduction));
        ResetProcessState();
        PrepareFromAnnotations(GenerateSyntheticEcg(Rhythm(AtrialRhythm::kFlutter, {conduction}, 7)), false);
        AnalyseAtrialWaves(1);

        const AtrialWaveResults& r = WA().atrial;
        EXPECT_GE(r.AtrialRate, 294);
        EXPECT_LE(r.AtrialRate, 306);
        EXPECT_GT(r.AtrialAmplitudeMax, 0);
        EXPECT_GE(r.AtrialAmplitudeSum, r.AtrialAmplitudeMax);
        EXPECT_GT(r.AtrialWaveAmplitude[kAvl], 0);
        for (int lead : {kAvr, kV3, kV4, kV5}) EXPECT_EQ(r.AtrialWaveAmplitude[lead], 0) << "lead " << lead;
        EXPECT_EQ(WA().scratch.WavePolarity, -1);
    }
}

// With four-to-one conduction the T waves leave room for the flutter waves
// of V1 too, and with flat T waves for those of III.
TEST_F(AtrialWaveRecordings, FlutterWavesOfV1AndOfIIIWithFlatTWaves) {
    PrepareFromAnnotations(GenerateSyntheticEcg(Rhythm(AtrialRhythm::kFlutter, {4}, 7)), false);
    AnalyseAtrialWaves(1);
    EXPECT_GT(WA().atrial.AtrialWaveAmplitude[kV1], 0);

    ResetProcessState();
    SyntheticEcgOptions o = Rhythm(AtrialRhythm::kFlutter, {4}, 7);
    o.lead_i.t = 0.03;
    o.lead_ii.t = 0.05;
    for (WaveAmplitudes& chest : o.chest) chest.t = 0.05;
    PrepareFromAnnotations(GenerateSyntheticEcg(o), false);
    AnalyseAtrialWaves(1);
    EXPECT_GT(WA().atrial.AtrialWaveAmplitude[3], 0);
    EXPECT_GE(WA().atrial.AtrialRate, 294);
    EXPECT_LE(WA().atrial.AtrialRate, 306);
}

TEST_F(AtrialWaveRecordings, SinusRhythmHasNoAtrialWaves) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        ResetProcessState();
        PrepareFromAnnotations(GenerateSyntheticEcg(Rhythm(AtrialRhythm::kSinus, {2}, seed)), false);
        AnalyseAtrialWaves(1);
        const AtrialWaveResults& r = WA().atrial;
        EXPECT_EQ(r.AtrialRate, 0);
        EXPECT_EQ(r.AtrialAmplitudeSum, 0);
        EXPECT_EQ(r.AtrialAmplitudeMax, 0);
        for (int lead = 1; lead <= 12; ++lead) EXPECT_EQ(r.AtrialWaveAmplitude[lead], 0) << "lead " << lead;
    }
}

// Fibrillation: irregular RR and small irregular waves at 350..600 a minute.
// With the irregular-rhythm flag the fast, small waves of V1 are accepted and
// give a fibrillatory rate; without it, the regular-rhythm rules (quiet
// stretches, span regularity) judge the same waves.
TEST_F(AtrialWaveRecordings, FibrillationWavesUnderTheIrregularRhythmRules) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ResetProcessState();
        const SyntheticEcg ecg = GenerateSyntheticEcg(Rhythm(AtrialRhythm::kFibrillation, {2}, seed));
        PrepareFromAnnotations(ecg, true);
        AnalyseAtrialWaves(1);
        const AtrialWaveResults& r = WA().atrial;
        EXPECT_GT(r.AtrialWaveAmplitude[kV1], 0);
        EXPECT_GE(r.AtrialRate, 350);
        EXPECT_LE(r.AtrialRate, 600);
        EXPECT_LT(r.AtrialAmplitudeMax, 30);  // small waves
        for (int lead : {kAvr, kV3, kV4, kV5}) EXPECT_EQ(r.AtrialWaveAmplitude[lead], 0) << "lead " << lead;
    }
}

// The same recordings through the beat pass (R peaks, QRS points and fused
// onsets and ends as the detection finds them, the rhythm flag it sets), in
// one group and in three groups of four leads; what the T-wave stage would
// leave is filled in (expected QT, a noise level of 1).  With four-to-one
// conduction the flutter waves of III, aVF and V1 are found too.
TEST_F(AtrialWaveRecordings, AfterTheBeatPassInOneAndInThreeGroups) {
    struct Case {
        const char* name;
        AtrialRhythm rhythm;
        int conduction;
    };
    for (uint8_t layout : {uint8_t{1}, uint8_t{2}}) {
        for (const Case& k : {Case{"sinus", AtrialRhythm::kSinus, 2}, Case{"flutter 2:1", AtrialRhythm::kFlutter, 2},
                              Case{"flutter 4:1", AtrialRhythm::kFlutter, 4},
                              Case{"fibrillation", AtrialRhythm::kFibrillation, 2}}) {
            SCOPED_TRACE(std::string(k.name) + (layout == 1 ? " in one group" : " in three groups"));
            ResetProcessState();
            SyntheticEcgOptions o = Rhythm(k.rhythm, {k.conduction}, 7);
            o.noise_uv = 5;
            WorkAreaLoadOptions load;
            load.layout_mode = layout;
            LoadIntoWorkArea(GenerateSyntheticEcg(o), load);
            PrepareGroupBeats();
            WorkArea& wa = WA();
            ASSERT_EQ(wa.run.AbortFlag, 0);
            wa.qtnorms.ExpectedQtSamples = 90;
            for (int lead = 1; lead <= 12; ++lead) wa.noise.NoiseLevel[lead] = 1;
            for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) AnalyseAtrialWaves(g);

            const AtrialWaveResults& r = wa.atrial;
            for (int lead : {kAvr, kV3, kV4, kV5}) EXPECT_EQ(r.AtrialWaveAmplitude[lead], 0) << "lead " << lead;
            switch (k.rhythm) {
                case AtrialRhythm::kSinus:
                    EXPECT_EQ(r.AtrialRate, 0);
                    EXPECT_EQ(r.AtrialAmplitudeSum, 0);
                    break;
                case AtrialRhythm::kFlutter:
                    EXPECT_GE(r.AtrialRate, 294);
                    EXPECT_LE(r.AtrialRate, 306);
                    EXPECT_GT(r.AtrialWaveAmplitude[kAvl], 0);
                    EXPECT_GT(r.AtrialWaveAmplitude[kV1], 0);
                    if (k.conduction == 4) {
                        EXPECT_GT(r.AtrialWaveAmplitude[3], 0);
                        EXPECT_GT(r.AtrialWaveAmplitude[6], 0);
                    }
                    break;
                case AtrialRhythm::kFibrillation:
                    EXPECT_EQ(wa.beatresults.RrIrregular, 1);
                    EXPECT_GT(r.AtrialWaveAmplitude[kV1], 0);
                    EXPECT_GE(r.AtrialRate, 350);
                    EXPECT_LE(r.AtrialRate, 600);
                    break;
            }
        }
    }
}

// The whole T-wave stage after the beat pass: the stage clears the results,
// sets the noise levels and the QT norms, and runs the atrial analysis of
// every group.
TEST_F(AtrialWaveRecordings, TheTWaveStageLeavesTheAtrialRate) {
    struct Case {
        const char* name;
        AtrialRhythm rhythm;
        int conduction;
    };
    for (const Case& k : {Case{"sinus", AtrialRhythm::kSinus, 2}, Case{"flutter 2:1", AtrialRhythm::kFlutter, 2},
                          Case{"flutter 4:1", AtrialRhythm::kFlutter, 4},
                          Case{"fibrillation", AtrialRhythm::kFibrillation, 2}}) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SyntheticEcgOptions o = Rhythm(k.rhythm, {k.conduction}, 7);
        o.noise_uv = 5;
        LoadIntoWorkArea(GenerateSyntheticEcg(o));
        PrepareGroupBeats();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        WA().atrial.AtrialRate = 1;  // cleared by the stage
        ProcessCycleTWaves();
        const AtrialWaveResults& r = WA().atrial;
        for (int lead : {kAvr, kV3, kV4, kV5}) EXPECT_EQ(r.AtrialWaveAmplitude[lead], 0) << "lead " << lead;
        if (k.rhythm == AtrialRhythm::kSinus) {
            EXPECT_EQ(r.AtrialRate, 0);
            EXPECT_EQ(r.AtrialAmplitudeSum, 0);
        } else if (k.rhythm == AtrialRhythm::kFlutter) {
            EXPECT_GE(r.AtrialRate, 294);
            EXPECT_LE(r.AtrialRate, 306);
            EXPECT_GT(r.AtrialWaveAmplitude[kAvl], 0);
            EXPECT_GT(r.AtrialWaveAmplitude[kV1], 0);
            if (k.conduction == 4) {
                EXPECT_GT(r.AtrialWaveAmplitude[3], 0);
                EXPECT_GT(r.AtrialWaveAmplitude[6], 0);
            }
        } else {
            EXPECT_GT(r.AtrialWaveAmplitude[kV1], 0);
            EXPECT_GE(r.AtrialRate, 350);
            EXPECT_LE(r.AtrialRate, 600);
        }
    }
}

// The leads analysed: with six leads or more aVR, V3, V4 and V5 are skipped,
// with fewer every lead is.  OneLeadBuffer keeps the copy of the last lead
// analysed.
TEST_F(AtrialWaveRecordings, AvrAndV3ToV5AreSkippedOnlyWithSixLeadsOrMore) {
    const SyntheticEcg ecg = GenerateSyntheticEcg(Rhythm(AtrialRhythm::kSinus, {2}, 1));
    WorkAreaLoadOptions load;
    load.layout_mode = 5;
    load.channels_per_group = 4;
    load.lead_order = {kV6, kAvr, kV3, kV5, 1, 2, 3, 5, 6, 7, 8, kV4};
    for (uint8_t leads : {uint8_t{4}, uint8_t{12}}) {
        SCOPED_TRACE("leads " + std::to_string(leads));
        ResetProcessState();
        PrepareFromAnnotations(ecg, false, load);
        WorkArea& wa = WA();
        wa.layout.LayoutLeadCount = leads;
        wa.layout.GroupCount = 1;
        AnalyseAtrialWaves(1);
        const int last = leads < 6 ? kV5 : kV6;
        const int outside = wa.beatpass.FusedQrsEnd[1][1] + 20;  // after the first QRS: not blanked
        EXPECT_EQ(wa.sig.OneLeadBuffer[outside], wa.sig.AnalysisSignal[last][outside]);
        EXPECT_EQ(wa.sig.OneLeadBuffer[wa.lead_complexes.LeadMainPeak[last][2]], kNoSample);
    }
}

// ---------------------------------------------------------------------------
// The blanked stretch of one cycle, on a hand-drawn lead.

class AtrialBlanking : public ProcessStateTest {
protected:
    // One group of leads II and III, three cycles; lead II carries the
    // drawn complex of cycle 2.
    void SetUp() override {
        ProcessStateTest::SetUp();
        WorkArea& wa = WA();
        wa.time.SampleCount = 1000;
        wa.layout.ChannelsPerGroup = 2;
        wa.layout.GroupCount = 1;
        wa.layout.LayoutLeadCount = 2;
        wa.layout.LeadOrder[1] = 2;
        wa.layout.LeadOrder[2] = 3;
        wa.ranking.LeadOrderByHS0[1][1] = 3;
        wa.ranking.LeadOrderByHS0[1][2] = 2;
        wa.cycles.CycleCount[1] = 3;
        for (int c = 1; c <= 3; ++c) {
            wa.beatpass.FusedQrsOnset[1][c] = 100 + 300 * (c - 1);
            wa.beatpass.FusedQrsEnd[1][c] = 130 + 300 * (c - 1);
        }
    }
    // Complex of cycle 2 in lead II: onset 400, main peak 412, right foot
    // 420, QRS end `end`; flat at 0 outside.
    void DrawComplex(int32_t end) {
        WorkArea& wa = WA();
        CandidateTables& t = wa.lead_complexes;
        t.LeadQrsOnset[2][2] = 400;
        t.LeadMainPeak[2][2] = 412;
        t.LeadPeakRightFoot[2][2] = 420;
        t.LeadQrsEnd[2][2] = end;
        auto& x = wa.sig.AnalysisSignal[2];
        for (int s = 400; s <= 412; ++s) x[s] = static_cast<int16_t>(10 * (s - 400));
        for (int s = 413; s <= 420; ++s) x[s] = static_cast<int16_t>(120 - 15 * (s - 412));
    }
};

// A lead without a complex of its own is blanked over the complex of the
// strongest lead that has one; without any, nothing is blanked.
TEST_F(AtrialBlanking, LeadWithoutOwnComplexBorrowsTheStrongestLeadsComplex) {
    CandidateTables& t = WA().lead_complexes;
    t.LeadMainPeak[3][2] = 410;
    t.LeadQrsOnset[3][2] = 398;
    t.LeadQrsEnd[3][2] = 433;
    BlankStretch b = AtrialBlankStretch(1, 2, 2);
    EXPECT_EQ(b.start, 398);
    EXPECT_EQ(b.end, 433);

    t.LeadMainPeak[3][2] = 0;
    b = AtrialBlankStretch(1, 2, 2);
    EXPECT_EQ(b.start, 0);
}

// A position that a rule reads is missing: the QRS end (read for the floor),
// or a foot of 0 where the end rules of the first end candidate or of the
// right foot read it.  The group's fused QRS span is blanked then, and no
// sample outside the record is read.  Where no rule reads the missing foot
// (the second end candidate decides, or the earlier left foot is set) the
// stretch follows its rules; without an onset and a left foot the stretch
// has no start and nothing is blanked.
TEST_F(AtrialBlanking, MissingPositionBlanksTheFusedSpan) {
    struct Case {
        const char* name;
        int32_t onset, left_foot, right_foot, end, end_first, end_second, earlier_left_foot;
        int32_t start, stop;  // the stretch; start 0: nothing blanked
    };
    const Case cases[] = {
        {"no QRS end", 400, 0, 420, 0, 0, 0, 0, 400, 430},
        {"no right foot for its end rule", 400, 0, 0, 430, 0, 0, 0, 400, 430},
        {"no foot for the first end candidate", 400, 0, 0, 430, 425, 0, 0, 400, 430},
        {"the earlier left foot stands for the right foot", 400, 0, 0, 430, 425, 0, 415, 400, 415},
        {"the second end candidate decides", 400, 405, 0, 430, 0, 420, 0, 400, 420},
        {"no onset, no left foot", 0, 0, 420, 430, 0, 0, 0, 0, 0},
        {"no onset, no feet", 0, 0, 0, 430, 0, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        SetUp();
        DrawComplex(k.end);
        CandidateTables& t = WA().lead_complexes;
        t.LeadQrsOnset[2][2] = k.onset;
        t.LeadPeakLeftFoot[2][2] = k.left_foot;
        t.LeadPeakRightFoot[2][2] = k.right_foot;
        t.LeadQrsEndFirst[2][2] = k.end_first;
        t.LeadQrsEndSecond[2][2] = k.end_second;
        t.LeadEarlierLeftFoot[2][2] = k.earlier_left_foot;
        const BlankStretch b = AtrialBlankStretch(1, 2, 2);
        EXPECT_EQ(b.start, k.start);
        if (k.start > 0) {
            EXPECT_EQ(b.end, k.stop);
        }
    }
}

// The onset repair: a missing onset becomes the left foot in the table.
// The start moves to the left foot only when the stretch before it is longer
// than 10 samples and gentle (less than 5 units a sample).
TEST_F(AtrialBlanking, StartAtTheOnsetOrAtTheLeftFoot) {
    DrawComplex(430);
    WorkArea& wa = WA();
    CandidateTables& t = wa.lead_complexes;
    auto& x = wa.sig.AnalysisSignal[2];

    t.LeadQrsOnset[2][2] = 0;
    t.LeadPeakLeftFoot[2][2] = 405;
    EXPECT_EQ(AtrialBlankStretch(1, 2, 2).start, 405);
    EXPECT_EQ(t.LeadQrsOnset[2][2], 405);

    struct Case {
        int32_t onset;
        int16_t drop;  // x[onset] - x[left foot]
        int32_t start;
    };
    for (const Case& k : {Case{389, 40, 400}, Case{389, 60, 389}, Case{390, 40, 390}}) {
        t.LeadQrsOnset[2][2] = k.onset;
        t.LeadPeakLeftFoot[2][2] = 400;
        x[k.onset] = static_cast<int16_t>(x[400] + k.drop);
        EXPECT_EQ(AtrialBlankStretch(1, 2, 2).start, k.start) << k.onset << " " << k.drop;
        x[k.onset] = 0;
    }
}

// The end at the right foot when the signal from it to the QRS end is gentle
// and falls nowhere by 5 units within 2 or 3 samples; else at the QRS end.
// The first end candidate takes the earlier left foot, which is set from the
// right foot when missing.
TEST_F(AtrialBlanking, EndAtAGentleEndCandidate) {
    DrawComplex(440);
    WorkArea& wa = WA();
    auto& x = wa.sig.AnalysisSignal[2];
    for (int s = 420; s <= 440; ++s) x[s] = 0;  // flat after the right foot
    EXPECT_EQ(AtrialBlankStretch(1, 2, 2).end, 420);
    x[430] = 6;  // a drop of 6 within 2 samples
    EXPECT_EQ(AtrialBlankStretch(1, 2, 2).end, 440);
    x[430] = 0;

    CandidateTables& t = wa.lead_complexes;
    t.LeadQrsEndFirst[2][2] = 432;
    EXPECT_EQ(AtrialBlankStretch(1, 2, 2).end, 420);
    EXPECT_EQ(t.LeadEarlierLeftFoot[2][2], 420);
}

// ---------------------------------------------------------------------------
// The half-RR search and the result step.

class AtrialHalfRr : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        WorkArea& wa = WA();
        wa.time.SampleCount = 1000;
        wa.cycles.CycleCount[1] = 3;
        OneLeadSignal& x = wa.sig.OneLeadBuffer;
        for (int s = 1; s <= 1000; ++s) x[s] = static_cast<int16_t>(s % 7);
        for (int s = 1; s <= 20; ++s) x[s] = kNoSample;
        for (int s = 500; s <= 520; ++s) x[s] = kNoSample;
    }
};

// Only a rhythm faster than a mean RR of 130 samples, outside the
// own-complex layout, is searched; the buffer is then filled (the start from
// the first valued sample, every other stretch from the sample before it),
// even when no wave is found.
TEST_F(AtrialHalfRr, FillsTheBlankedStretchesOnlyInAFastRhythm) {
    struct Case {
        int16_t mean_rr;
        uint8_t layout_mode;
        bool filled;
    };
    for (const Case& k : {Case{129, 0, true}, Case{130, 0, false}, Case{100, kOwnComplexLayoutMode, false}}) {
        SetUp();
        WorkArea& wa = WA();
        wa.cycles.MeanRrInterval = k.mean_rr;
        wa.layout.LeadLayoutMode = k.layout_mode;
        FindHalfRrAtrialWaves(1, 2);
        const OneLeadSignal& x = wa.sig.OneLeadBuffer;
        if (k.filled) {
            EXPECT_EQ(x[1], 21 % 7);
            EXPECT_EQ(x[20], 21 % 7);
            EXPECT_EQ(x[510], 499 % 7);
        } else {
            EXPECT_EQ(x[1], kNoSample);
            EXPECT_EQ(x[510], kNoSample);
        }
        EXPECT_EQ(wa.atrial.AtrialAmplitudeSum, 0);
    }
}

// Two waves per RR interval of 100 samples: a sawtooth of period 50 (a
// slow rise of 40 units over 40 samples, a fall over 10), its apex 10
// samples after each QRS end and again half an RR later.  The rate is
// 15000 / 50, the height the level between the two extrema.
TEST_F(AtrialHalfRr, WavesHalfAnRrApartGiveTwiceTheHeartRate) {
    const int cycles = 20;
    // flat_every: in every such cycle the second apex is flattened away.
    auto draw = [&](int flat_every) {
        ResetProcessState();
        WorkArea& wa = WA();
        wa.time.SampleCount = 2200;
        wa.time.RecordLengthFactor = 2200.0f / 2500;
        wa.cycles.CycleCount[1] = cycles;
        wa.cycles.MeanRrInterval = 100;
        OneLeadSignal& x = wa.sig.OneLeadBuffer;
        for (int s = 1; s <= 2200; ++s) {
            const int phase = s % 50;
            x[s] = static_cast<int16_t>(phase <= 40 ? phase : (50 - phase) * 4);
        }
        for (int c = 1; c <= cycles; ++c) {
            const int onset = 100 * c + 20;
            wa.lead_complexes.LeadQrsOnset[2][c] = onset;
            wa.lead_complexes.LeadMainPeak[2][c] = onset + 5;
            wa.lead_complexes.LeadQrsEnd[2][c] = onset + 10;
            for (int s = onset; s <= onset + 10; ++s) x[s] = kNoSample;
            if (flat_every > 0 && c % flat_every == 0)
                for (int s = onset + 50; s <= onset + 75; ++s) x[s] = 20;
        }
        FindHalfRrAtrialWaves(1, 2);
    };

    draw(0);
    const WorkArea& wa = WA();
    EXPECT_EQ(wa.atrial.AtrialRate, 300);
    EXPECT_EQ(wa.atrial.AtrialWaveAmplitude[2], 40);
    EXPECT_EQ(wa.atrial.AtrialAmplitudeSum, 40);
    EXPECT_EQ(wa.atrial_lists.TypicalPeakInterval, 50);
    EXPECT_EQ(wa.atrial_lists.WaveGapAfter[1], 1);       // an upward wave in every examined cycle
    EXPECT_EQ(wa.atrial_lists.WaveGapAfter[cycles], 0);  // the last cycle is not examined

    // Confirmed in 13 of 19 cycles (more than 0.6 x 19 = 11.4 needed):
    // a result; in 10 of 19: none.
    draw(3);
    EXPECT_EQ(WA().atrial.AtrialRate, 300);
    draw(2);
    EXPECT_EQ(WA().atrial.AtrialRate, 0);
    EXPECT_EQ(WA().atrial.AtrialAmplitudeSum, 0);
}

// A long fast recording of tall waves: 249 examined cycles of 2 mV waves
// sum to 49800 units, past the 16-bit range; the search still finds the
// waves half an RR apart and their level.
TEST_F(AtrialHalfRr, TallWavesOverManyCyclesKeepTheirLevel) {
    constexpr int kCycles = 250;
    constexpr int kRise = 5;  // units per sample over the 40-sample rise: 200 units
    WorkArea& wa = WA();
    wa.time.SampleCount = 100 * kCycles + 200;
    wa.time.RecordLengthFactor = static_cast<float>(wa.time.SampleCount) / 2500;
    wa.cycles.CycleCount[1] = kCycles;
    wa.cycles.MeanRrInterval = 100;
    OneLeadSignal& x = wa.sig.OneLeadBuffer;
    for (int s = 1; s <= wa.time.SampleCount; ++s) {
        const int phase = s % 50;
        x[s] = static_cast<int16_t>(phase <= 40 ? kRise * phase : (50 - phase) * 4 * kRise);
    }
    for (int c = 1; c <= kCycles; ++c) {
        const int onset = 100 * c + 20;
        wa.lead_complexes.LeadQrsOnset[2][c] = onset;
        wa.lead_complexes.LeadMainPeak[2][c] = onset + 5;
        wa.lead_complexes.LeadQrsEnd[2][c] = onset + 10;
        for (int s = onset; s <= onset + 10; ++s) x[s] = kNoSample;
    }
    FindHalfRrAtrialWaves(1, 2);
    EXPECT_EQ(wa.atrial.AtrialRate, 300);
    EXPECT_EQ(wa.atrial.AtrialWaveAmplitude[2], 200);
}

// The result step: few typical waves (no more than the cycles, fewer than 5
// per 10 s) give a third of the height, rounded half to even; a later equal
// height keeps the first search's rate.
class AtrialResultStep : public ProcessStateTest {};

TEST_F(AtrialResultStep, FewTypicalWavesAndEqualHeights) {
    WorkArea& wa = WA();
    wa.cycles.CycleCount[1] = 10;
    wa.time.RecordLengthFactor = 1.0f;
    AtrialWaveLists& w = wa.atrial_lists;
    struct Case {
        int32_t typical, height, kept;
    };
    for (const Case& k : {Case{4, 14, 5}, Case{4, 13, 4}, Case{5, 14, 14}, Case{11, 14, 14}}) {
        w.TypicalLeftHeight = k.height;
        w.TypicalPeakInterval = 50;
        wa.atrial = AtrialWaveResults{};
        RecordAtrialResult(1, 2, k.typical);
        EXPECT_EQ(wa.atrial.AtrialWaveAmplitude[2], k.kept) << k.typical << " " << k.height;
    }

    wa.atrial = AtrialWaveResults{};
    w.TypicalLeftHeight = 20;
    w.TypicalPeakInterval = 50;
    RecordAtrialResult(1, 2, 40);
    w.TypicalLeftHeight = 20;
    w.TypicalPeakInterval = 49;
    RecordAtrialResult(1, 3, 40);
    EXPECT_EQ(wa.atrial.AtrialRate, 300);
    EXPECT_EQ(wa.atrial.AtrialAmplitudeSum, 40);
    EXPECT_EQ(wa.atrial.AtrialAmplitudeMax, 20);
    w.TypicalLeftHeight = 21;
    RecordAtrialResult(1, 3, 40);
    EXPECT_EQ(wa.atrial.AtrialRate, 306);
}

}  // namespace
}  // namespace ecg::test
