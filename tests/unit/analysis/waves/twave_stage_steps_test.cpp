// Steps of the T-wave stage on hand-filled tables: the typical QT, the
// correction of outlying T-wave ends, the T-wave end before the first
// cycle; the T-wave end search at the premature-beat overlap and at the end
// of the record; the slope walk on a hand-drawn grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "base/rounding.h"
#include "support/detection_seed.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class TWaveStageSteps : public ProcessStateTest {
protected:
    // Group g with the given QT per cycle, onsets every `rr` samples from 100
    // and T-wave ends at onset + QT (or onset + 150 where the QT is 0).
    void FillGroup(int16_t g, const std::vector<int16_t>& qt, int rr = 200) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = std::max<int16_t>(wa.layout.GroupCount, g);
        wa.cycles.CycleCount[g] = static_cast<int16_t>(qt.size());
        for (std::size_t i = 0; i < qt.size(); ++i) {
            const int c = static_cast<int>(i) + 1;
            const int32_t onset = 100 + rr * (c - 1);
            wa.beatpass.FusedQrsOnset[g][c] = onset;
            wa.twave.QtSamples[g][c] = qt[i];
            wa.twave.TEnd[g][c] = onset + (qt[i] > 0 ? qt[i] : 150);
        }
    }
};

}  // namespace

TEST_F(TWaveStageSteps, TypicalQt) {
    // Equal lowest scores: the earlier cycle wins, in group then cycle order.
    FillGroup(1, {100, 110});
    ChooseTypicalQt();
    EXPECT_EQ(WA().twave.TypicalQt, 100);

    ResetProcessState();
    FillGroup(1, {110});
    FillGroup(2, {100});
    ChooseTypicalQt();
    EXPECT_EQ(WA().twave.TypicalQt, 110);

    // Excluded cycles and cycles without a QT do not count.
    ResetProcessState();
    FillGroup(1, {100, 96, 0, 96});
    WA().cycles.CycleStatus[1][4] = 3;
    ChooseTypicalQt();
    EXPECT_EQ(WA().twave.TypicalQt, 100);

    // No valid cycle: 0.
    ResetProcessState();
    FillGroup(1, {0, 90});
    WA().cycles.CycleStatus[1][2] = 3;
    ChooseTypicalQt();
    EXPECT_EQ(WA().twave.TypicalQt, 0);

    // 900 cycles of two scattered QTs: every score (90000) passes 32767 and
    // none is below 30000, so there is no typical QT and no overflow.
    ResetProcessState();
    std::vector<int16_t> scattered;
    for (int i = 0; i < 300; ++i) scattered.push_back(i % 2 ? 201 : 1);
    for (int16_t g = 1; g <= 3; ++g) FillGroup(g, scattered, 40);
    ChooseTypicalQt();
    EXPECT_EQ(WA().twave.TypicalQt, 0);
}

TEST_F(TWaveStageSteps, CorrectionOfOutlyingEnds) {
    // Cycles 3, 5, 6 and 15 are more than 10 samples from the typical QT of
    // 100: 4 of the 14 valid cycles, not more than a third.
    const std::vector<int16_t> qt = {100, 100, 111, 110, 84, 85, 0, 100, 100, 100, 100, 100, 100, 100, 84};
    FillGroup(1, qt);
    WorkArea& wa = WA();
    wa.time.SampleCount = 2990;  // the last onset (2900) + 100 passes SampleCount - 3
    ChooseTypicalQt();
    ASSERT_EQ(wa.twave.TypicalQt, 100);
    CorrectOutlyingTEnds();
    auto onset = [&](int c) { return wa.beatpass.FusedQrsOnset[1][c]; };
    EXPECT_EQ(wa.twave.TEnd[1][3], onset(3) + 100);  // 11 above: corrected
    EXPECT_EQ(wa.twave.TEnd[1][4], onset(4) + 110);  // 10 above: kept
    EXPECT_EQ(wa.twave.TEnd[1][5], onset(5) + 100);  // 16 below: corrected
    EXPECT_EQ(wa.twave.TEnd[1][6], onset(6) + 85);   // 15 below: kept
    EXPECT_EQ(wa.twave.TEnd[1][7], onset(7) + 100);  // no QT: takes the typical one
    EXPECT_EQ(wa.twave.TEnd[1][15], 2990 - 3);       // the last cycle stops before the record end
    EXPECT_EQ(wa.twave.QtSamples[1][3], 111);        // the QT stays as measured

    // A short QT whose typical end would come within 10 of the next onset
    // moves to 5 before it instead.
    ResetProcessState();
    FillGroup(1, {80, 100, 100, 100}, 105);
    WA().time.SampleCount = 1000;
    ChooseTypicalQt();
    CorrectOutlyingTEnds();
    EXPECT_EQ(WA().twave.TEnd[1][1], WA().beatpass.FusedQrsOnset[1][2] - 5);

    // More than a third of the cycles far from the typical QT: nothing moves.
    ResetProcessState();
    FillGroup(1, {100, 100, 120, 120});
    WA().time.SampleCount = 1000;
    ChooseTypicalQt();
    CorrectOutlyingTEnds();
    EXPECT_EQ(WA().twave.TEnd[1][3], WA().beatpass.FusedQrsOnset[1][3] + 120);
}

TEST_F(TWaveStageSteps, TEndBeforeTheFirstCycle) {
    struct Case {
        const char* name;
        int32_t first_apex;
        int32_t expected;
    };
    // T-wave end to next apex: 112 samples in every pair.
    const std::vector<Case> cases = {
        {"mean distance below the first apex", 150, 38},
        {"first apex not beyond the distance, beyond sample 100", 101, 5},
        {"first apex at 100", 100, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        FillGroup(1, {100, 100, 100, 100});
        WorkArea& wa = WA();
        wa.ranking.LeadProcessingOrder[1][1] = 2;
        for (int c = 1; c <= 4; ++c) wa.lead_complexes.LeadMainPeak[2][c] = wa.twave.TEnd[1][c - 1] + 112;
        wa.lead_complexes.LeadMainPeak[2][1] = k.first_apex;
        wa.twave.TEnd[1][0] = 0;
        EstimateTEndBeforeFirstCycle(1);
        EXPECT_EQ(wa.twave.TEnd[1][0], k.expected);
    }
}

namespace {

// A recording at 40 per minute with the detection seeded from its
// annotations, the fused points taken from them and the delineation signal
// built; QT norms of an adult woman at 40 per minute with a limit of 0.49 s.
class TWaveEndSearchOnRecording : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        SyntheticEcgOptions options;
        options.heart_rate_bpm = 40;
        options.end_margin_s = 1.0;  // the last T wave ends well inside the record
        ecg_ = GenerateSyntheticEcg(options);
        SeedDetectionFromAnnotations(ecg_);
        WorkArea& wa = WA();
        for (int c = 1; c <= wa.cycles.CycleCount[1]; ++c) {
            const BeatAnnotation& b = ecg_.beats[static_cast<std::size_t>(c - 1)];
            wa.beatpass.FusedQrsOnset[1][c] = b.qrs_onset;
            wa.beatpass.FusedQrsEnd[1][c] = b.qrs_end;
        }
        wa.qtnorms.QtLimit = 0.49f;
        wa.qtnorms.QtNormMinSamples = 114;
        wa.qtnorms.QtNormMaxSamples = 140;
        for (int k = 1; k <= wa.layout.LeadCount; ++k) BuildDelineationSignal(wa.layout.LeadOrder[k]);
    }
    SyntheticEcg ecg_;
};

}  // namespace

TEST_F(TWaveEndSearchOnRecording, PrematureNextComplexInsideTheQtLimit) {
    // The next complex moved to 119 or 120 samples after the onset of cycle
    // 2 and marked ventricular (or coded as a short pair): the QT limit
    // (122 samples) reaches past it.
    struct Case {
        const char* name;
        int16_t rr;
        uint8_t status, rhythm_code;
        bool overlap;
    };
    const std::vector<Case> cases = {
        {"ventricular at 119", 119, 4, 0, true},
        {"short pair at 119", 119, 0, 7, true},
        {"ventricular at 120", 120, 4, 0, false},
        {"normal at 119", 119, 0, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        WorkArea& wa = WA();
        const int32_t onset = wa.beatpass.FusedQrsOnset[1][2];
        const int32_t next = onset + k.rr;
        wa.beatpass.FusedQrsOnset[1][3] = next;
        wa.beatpass.CycleRrIntervals[1][2] = k.rr;
        wa.cycles.CycleStatus[1][3] = k.status;
        wa.beatpass.CycleRhythmCode[1][3] = k.rhythm_code;
        FindTWaveEnd(1, 2);
        const int32_t tend = wa.twave.TEnd[1][2];
        if (k.overlap) {
            // Per lead, the first sample from the next onset up to the QT
            // limit whose level is closest to the level at this onset.
            long sum = 0;
            for (int lead = 1; lead <= 12; ++lead) {
                const auto& a = wa.sig.AnalysisSignal[lead];
                int best = next;
                for (int p = next; p <= onset + 122; ++p)
                    if (std::abs(a[p] - a[onset]) < std::abs(a[best] - a[onset])) best = p;
                sum += best - onset;
            }
            EXPECT_EQ(tend, onset + RoundHalfEven(static_cast<double>(sum) / 12));
            EXPECT_EQ(wa.beatpass.FusedQrsOnset[1][3], tend);
            EXPECT_EQ(wa.twave.QtSamples[1][2], tend - onset);
        } else {
            EXPECT_EQ(wa.beatpass.FusedQrsOnset[1][3], next);
            EXPECT_EQ(wa.tsearch.TSearchEnd, next - 5);
            EXPECT_LE(tend, next);
        }
    }
}

TEST_F(TWaveEndSearchOnRecording, CycleWhoseTWaveRunsPastTheRecord) {
    WorkArea& wa = WA();
    const int16_t last = wa.cycles.CycleCount[1];
    // The apex walk would end at onset + 147 + 20, past SampleCount - 10.
    wa.beatpass.FusedQrsOnset[1][last] = wa.time.SampleCount - 150;
    wa.beatpass.FusedQrsEnd[1][last] = wa.time.SampleCount - 125;
    FindTWaveEnd(1, last);
    EXPECT_EQ(wa.cycles.CycleStatus[1][last], 3);
    EXPECT_EQ(wa.twave.TEnd[1][last], 0);
    EXPECT_EQ(wa.twave.QtSamples[1][last], 0);

    // A ventricular cycle there is still searched, within the record.
    SetUp();
    wa.beatpass.FusedQrsOnset[1][last] = wa.time.SampleCount - 150;
    wa.beatpass.FusedQrsEnd[1][last] = wa.time.SampleCount - 125;
    wa.cycles.CycleStatus[1][last] = 4;
    FindTWaveEnd(1, last);
    EXPECT_EQ(wa.cycles.CycleStatus[1][last], 4);
    EXPECT_EQ(wa.tsearch.TSearchEnd, wa.time.SampleCount - 10);
    EXPECT_EQ(wa.tsearch.TApexLimit, wa.time.SampleCount - 20);
    EXPECT_GT(wa.twave.TEnd[1][last], 0);
    EXPECT_LE(wa.twave.TEnd[1][last], wa.time.SampleCount - 5);
}

TEST_F(TWaveEndSearchOnRecording, LastCycleHasALevelBaseline) {
    WorkArea& wa = WA();
    const int16_t last = wa.cycles.CycleCount[1];
    FindTWaveEnd(1, last);
    EXPECT_EQ(wa.tsearch.BaselineSlope, 0.0f);
    EXPECT_EQ(wa.tsearch.NextOnsetLimit, wa.time.SampleCount - 10);
    const BeatAnnotation& b = ecg_.beats[static_cast<std::size_t>(last - 1)];
    EXPECT_LE(std::abs(wa.twave.QtSamples[1][last] - (b.t_end - b.qrs_onset)), 10);
}

TEST_F(TWaveEndSearchOnRecording, CycleWithoutFusedOnsetIsExcluded) {
    LoadPhrases();
    WorkArea& wa = WA();
    wa.beatresults.HeartRate = 40;
    wa.patient.PatientAge = 40;
    for (int lead = 1; lead <= 12; ++lead) wa.lead_complexes.LeadMainPeak[lead][3] = 0;
    wa.beatpass.FusedQrsOnset[1][3] = 0;
    for (int k = 1; k <= 12; ++k) wa.ranking.LeadProcessingOrder[1][k] = static_cast<uint8_t>(k);
    ProcessCycleTWaves();
    EXPECT_EQ(wa.cycles.CycleStatus[1][3], 3);
    EXPECT_EQ(wa.twave.TEnd[1][3], 0);
    EXPECT_EQ(wa.twave.QtSamples[1][3], 0);
    EXPECT_GT(wa.twave.QtSamples[1][2], 0);
}

namespace {

// The slope walk on lead 1: a grid of 5-sample values from an apex of 50 at
// sample 103 over a level baseline at 0.
class TWaveSlopeWalk : public ProcessStateTest {
protected:
    void Draw(const std::vector<int16_t>& grid_from_apex) {
        WorkArea& wa = WA();
        wa.time.SampleCount = 400;
        for (int s = 1; s <= 600; ++s) wa.delin.DelineationSignal[1][s] = kNoSample;
        for (int s = 3; s <= 400; s += 5) wa.delin.DelineationSignal[1][s] = 0;
        for (std::size_t i = 0; i < grid_from_apex.size(); ++i) {
            const int s = 103 + 5 * static_cast<int>(i);
            wa.delin.DelineationSignal[1][s] = grid_from_apex[i];
            wa.sig.AnalysisSignal[1][s] = grid_from_apex[i];
        }
        TWaveEndSearch& w = wa.tsearch;
        w.TSearchEnd = 300;
        w.NextOnsetLimit = 380;
        w.QtMinPos = 100;
        w.QtMaxPos = 200;
        w.QtLimitPos = 180;
        w.BaselinePos = 3;
        w.BaselineLevel = 0;
        w.BaselineSlope = 0.0f;
        w.LeadScan[1] = TWaveLeadScan{};
        w.LeadScan[1].ApexPos = 103;
        w.LeadScan[1].ApexHeight = 50;
        wa.scratch.WavePolarity = 1;
    }
    const TWaveLeadScan& Scan() const { return WA().tsearch.LeadScan[1]; }
};

}  // namespace

TEST_F(TWaveSlopeWalk, EndTangentAndFlatTail) {
    // Steps of -10 down to 20 (steepest at 113), then the slope flattens;
    // 9 units at 133 is low enough for the end, and the walk stops there.
    Draw({50, 40, 30, 20, 15, 12, 9, 8, 1, 0, 0, 0});
    ScanTWaveSlope(1);
    EXPECT_EQ(Scan().LeadTEnd, 133);
    EXPECT_EQ(Scan().SteepestStep, -10);
    EXPECT_EQ(Scan().ApexToEndDrop, 41);
    // The tangent from 30 at 113 falls 2 per sample and meets 0 at 128.
    EXPECT_EQ(Scan().TangentEnd, 127);
    EXPECT_EQ(WA().scratch.TempReal2, -10.0f);

    // A fall of 9 over 10 samples followed by 15 flat samples: the end moves
    // by 15 and carries no weight.
    Draw({50, 40, 30, 20, 15, 12, 9, 8, 0, 0, 0, 0});
    ScanTWaveSlope(1);
    EXPECT_EQ(Scan().LeadTEnd, 148);
    EXPECT_EQ(Scan().LateTEnd, 148);
    EXPECT_EQ(Scan().SteepestStep, 0);
    EXPECT_EQ(Scan().TangentEnd, 0);

    // The same within 30 samples of the next onset limit: not moved.
    Draw({50, 40, 30, 20, 15, 12, 9, 8, 0, 0, 0, 0});
    WA().tsearch.NextOnsetLimit = 163;
    ScanTWaveSlope(1);
    EXPECT_EQ(Scan().LeadTEnd, 133);
}

TEST_F(TWaveSlopeWalk, DescentThatNeverFlattensHasNoEnd) {
    std::vector<int16_t> grid;
    for (int i = 0; i < 45; ++i) grid.push_back(static_cast<int16_t>(50 - 10 * i));
    Draw(grid);
    ScanTWaveSlope(1);
    EXPECT_EQ(Scan().LeadTEnd, 0);
    EXPECT_EQ(Scan().SteepestStep, 0);
}

TEST_F(TWaveEndSearchOnRecording, LeadsWithoutAnyValuedSampleAreLeftOut) {
    WorkArea& wa = WA();
    auto blank = [&](int lead) {
        for (int s = 1; s <= wa.time.SampleCount; ++s) wa.sig.AnalysisSignal[lead][s] = kNoSample;
        BuildDelineationSignal(static_cast<int16_t>(lead));
        ASSERT_EQ(wa.delin.DelineationHasValue[lead], 0);
    };
    // One blank lead: it has no T-wave end, the others still give the QT.
    blank(2);
    FindTWaveEnd(1, 2);
    EXPECT_EQ(wa.tsearch.LeadScan[2].LeadTEnd, 0);
    EXPECT_GT(wa.twave.QtSamples[1][2], 0);

    // Every lead blank: no QT, and the T-wave end falls back to the end of
    // the QT window (onset + 147, the search ending 5 before the next onset).
    SetUp();
    for (int lead = 1; lead <= 12; ++lead) blank(lead);
    const int32_t onset = wa.beatpass.FusedQrsOnset[1][2];
    FindTWaveEnd(1, 2);
    EXPECT_EQ(wa.twave.QtSamples[1][2], 0);
    EXPECT_EQ(wa.twave.TEnd[1][2], std::min(onset + 147, wa.tsearch.TSearchEnd));
}

TEST_F(TWaveEndSearchOnRecording, LeadWithASteepBaselineContributesNothing) {
    WorkArea& wa = WA();
    const int32_t next = wa.beatpass.FusedQrsOnset[1][3];
    const int32_t p1 = NearestDelineationSample(2, next - 3);
    const int32_t p0 = NearestDelineationSample(2, wa.beatpass.FusedQrsOnset[1][2] - 3);
    // A rise of just over 1 unit per sample between the two onsets.
    wa.delin.DelineationSignal[2][p1] = static_cast<int16_t>(wa.delin.DelineationSignal[2][p0] + (p1 - p0) + 5);
    FindTWaveEnd(1, 2);
    const TWaveLeadScan& r = wa.tsearch.LeadScan[2];
    EXPECT_EQ(r.PositivePeakPos, 0);
    EXPECT_EQ(r.NegativePeakPos, 0);
    EXPECT_EQ(r.LeadTEnd, 0);
    EXPECT_GT(wa.twave.QtSamples[1][2], 0);

    // Exactly 1 unit per sample is still a baseline.
    SetUp();
    wa.delin.DelineationSignal[2][p1] = static_cast<int16_t>(wa.delin.DelineationSignal[2][p0] + (p1 - p0));
    FindTWaveEnd(1, 2);
    const TWaveLeadScan& level = wa.tsearch.LeadScan[2];
    EXPECT_TRUE(level.PositivePeakPos > 0 || level.NegativePeakPos > 0);
}

namespace {

// The T-wave end search of the last cycle of one group on hand-drawn grids
// of 5-sample values (the analysis signal holds the same values on the
// grid): QRS onset 100, QRS end 110 (the apex walk from 120), QT limit 0.4 s
// (120 samples of window), norms 69 and 100 samples (169 and 200).  The
// baseline is level at 0.
class TWaveEndOnDrawnGrids : public ProcessStateTest {
protected:
    static void Layout(int leads, int16_t norm_min = 69) {
        WorkArea& wa = WA();
        wa.layout.GroupCount = 1;
        wa.layout.ChannelsPerGroup = static_cast<int16_t>(leads);
        wa.layout.LeadCount = static_cast<uint8_t>(leads);
        for (int k = 1; k <= 12; ++k) wa.layout.LeadOrder[k] = static_cast<int16_t>(k);
        wa.time.SampleCount = 600;
        wa.cycles.CycleCount[1] = 1;
        wa.beatpass.FusedQrsOnset[1][1] = 100;
        wa.beatpass.FusedQrsEnd[1][1] = 110;
        wa.qtnorms.QtLimit = 0.4f;
        wa.qtnorms.QtNormMinSamples = norm_min;
        wa.qtnorms.QtNormMaxSamples = 100;
    }
    // The lead's grid: 0 everywhere, then the values from `from` on.
    static void Grid(int lead, int from, const std::vector<int>& values) {
        WorkArea& wa = WA();
        for (int s = 1; s <= 600; ++s) {
            wa.delin.DelineationSignal[lead][s] = kNoSample;
            wa.sig.AnalysisSignal[lead][s] = 0;
        }
        for (int s = 3; s <= 598; s += 5) wa.delin.DelineationSignal[lead][s] = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int s = from + 5 * static_cast<int>(i);
            wa.delin.DelineationSignal[lead][s] = static_cast<int16_t>(values[i]);
            wa.sig.AnalysisSignal[lead][s] = static_cast<int16_t>(values[i]);
        }
        wa.delin.DelineationHasValue[lead] = 1;
    }
    // An upright T wave with its apex on the grid at `apex`: a rise of 10
    // per 5 samples to 50 and a fall steepest at -10 (weight 10), or the
    // same twice as high with a slower tail (weight 20).  Either way the
    // tangent at the steepest point meets the baseline 24 samples after the
    // apex, and the end lies 30 samples after it.
    static void TWave(int lead, int apex, int weight) {
        if (weight == 10)
            Grid(lead, apex - 25, {0, 10, 20, 30, 40, 50, 40, 30, 20, 15, 12, 9, 8, 1, 0});
        else
            Grid(lead, apex - 25, {0, 20, 40, 60, 80, 100, 80, 60, 40, 30, 24, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0});
    }
    static int16_t Qt() { return WA().twave.QtSamples[1][1]; }
};

}  // namespace

// The vote on the classes of the leads' tangent ends, weighted by their
// steepest steps, at its three ties.  Apex 143: below the norm (tangent end
// 167, QT 73); 153: within (177, QT 83); 178: above (202, QT 108).
TEST_F(TWaveEndOnDrawnGrids, VoteTiesOfTheClasses) {
    struct LeadWave {
        int apex, weight;
    };
    struct Case {
        const char* name;
        std::vector<LeadWave> leads;
        int16_t qt;
    };
    const std::vector<Case> cases = {
        // 10 x 30 = 3 x 100: the ends above the norm alone.
        {"above at three tenths", {{178, 10}, {178, 10}, {178, 10}, {153, 20}, {153, 20}, {153, 20}, {153, 20},
                                   {153, 20}}, 108},
        // 10 x 30 below 3 x 110: within, and above too (4 x 30 > 110).
        {"above under three tenths", {{178, 10}, {178, 10}, {178, 10}, {153, 20}, {153, 20}, {153, 20}, {153, 20},
                                      {153, 20}, {153, 10}}, 88},  // 12370 / 140
        // 50 = 5 x 10: the ends below the norm alone.
        {"below at five times the rest", {{143, 10}, {143, 10}, {143, 10}, {143, 10}, {143, 10}, {153, 10}}, 73},
        {"below under five times the rest", {{143, 10}, {143, 10}, {143, 10}, {143, 10}, {153, 10}, {153, 10}}, 83},
        // 4 x 10 = 40: within only, the end above the norm left out.
        {"above at a quarter", {{178, 10}, {153, 10}, {153, 10}, {153, 10}, {153, 10}}, 83},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Layout(static_cast<int>(k.leads.size()));
        for (std::size_t i = 0; i < k.leads.size(); ++i)
            TWave(static_cast<int>(i) + 1, k.leads[i].apex, k.leads[i].weight);
        FindTWaveEnd(1, 1);
        std::string ends;
        for (std::size_t i = 0; i < k.leads.size(); ++i) {
            const TWaveLeadScan& r = WA().tsearch.LeadScan[static_cast<int>(i) + 1];
            ends += " " + std::to_string(r.LeadTEnd) + "/" + std::to_string(r.TangentEnd) + "/" +
                    std::to_string(r.SteepestStep);
        }
        EXPECT_EQ(Qt(), k.qt) << ends;
    }
}

// A biphasic T wave whose first (negative) half is the larger, with a
// descent after the positive half that never flattens inside the window:
// no end from the positive apex, so the trough becomes the apex and the
// positive peak the end, weighted by twice the steepest rise between them
// (15 per 5 samples).  Not when the positive peak lies at the lower norm,
// nor when the negative half is the smaller.
TEST_F(TWaveEndOnDrawnGrids, BiphasicWaveEndsAtItsSecondPeak) {
    struct Case {
        const char* name;
        int trough;
        int16_t norm_min;
        int32_t end;
        int16_t qt;
    };
    const std::vector<Case> cases = {
        {"larger negative half", -60, 69, 178, 78},
        {"positive peak at the lower norm", -60, 78, 0, 0},
        {"smaller negative half", -20, 69, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Layout(1, k.norm_min);
        // 0 at 123 down to the trough at 148, up to the positive peak at
        // 178, then down by 10 per 5 samples past the window.
        std::vector<int> grid;
        const int rise = (30 - k.trough) / 6;
        for (int i = 0; i <= 5; ++i) grid.push_back(k.trough * i / 5);     // 123 .. 148
        for (int i = 1; i <= 6; ++i) grid.push_back(k.trough + rise * i);  // 153 .. 178
        for (int i = 1; i <= 20; ++i) grid.push_back(30 - 10 * i);         // 183 .. 278
        Grid(1, 123, grid);
        FindTWaveEnd(1, 1);
        const TWaveLeadScan& r = WA().tsearch.LeadScan[1];
        EXPECT_EQ(r.LeadTEnd, k.end);
        EXPECT_EQ(Qt(), k.qt);
        if (k.end > 0) {
            EXPECT_EQ(r.TangentEnd, k.end);
            EXPECT_EQ(r.SteepestStep, 2 * rise);
            EXPECT_EQ(r.ApexToEndDrop, k.trough - 30);
        }
    }
}
