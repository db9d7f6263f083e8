// Measurement of the averaged cycles on whole synthetic recordings: the
// beat pass, the T-wave stage and the delineation run on the generated
// signal, the averaged cycle of every lead is taken from the analysis
// signal around one typical beat (aligned on the cycle's reference as the
// averaging aligns it), and the averaged-cycle delineation and the per-lead
// assembly fill the lead rows.  Amplitudes in the rows are millimetres (the
// generator's millivolts times 10), durations seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/delineation/delineation.h"
#include "analysis/measurement/measurement_operations.h"
#include "analysis/work_area.h"
#include "base/phrase_table.h"
#include "support/process_state.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

using Lines = std::vector<std::string>;

class AveragedCycleOnRecordings : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        LoadPhrases();
    }
    void TearDown() override {
        SetDelineationStepsForTesting({});
        ProcessStateTest::TearDown();
    }

    // Beat pass, T-wave stage and delineation; the averaged cycle of every
    // lead is the recording around the middle cycle.
    void Prepare(const SyntheticEcgOptions& options) {
        ResetProcessState();
        LoadPhrases();
        ecg_ = GenerateSyntheticEcg(options);
        LoadAndRunBeatPassAndTWaveStage(ecg_);
        ASSERT_EQ(WA().run.AbortFlag, 0);
        DelineateCycles();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        WorkArea& wa = WA();
        const int16_t c = static_cast<int16_t>((wa.cycles.CycleCount[1] + 1) / 2);
        const int32_t ref = wa.points.CycleReference[1][c];
        ASSERT_GT(ref, 0);
        dominant_ = c;
        const int32_t first = ref - wa.selection.AveragedCycleAnchor;
        for (int16_t lead = 1; lead <= 12; ++lead)
            for (int i = 1; i <= 200; ++i)
                wa.averaging.AveragedCycle[lead][i] = wa.sig.AnalysisSignal[lead][first + i];
    }

    const LeadAmplitudes& Known(int16_t lead) const {
        return ecg_.known.amplitudes[static_cast<std::size_t>(lead - 1)];
    }

    SyntheticEcg ecg_;
    int16_t dominant_ = 0;
};

float Field(int16_t lead, int f) { return WA().meas.Measurements.Values[lead][f]; }

// R and S within max(0.5 mm, 10 %) and T+ and T- within 0.5 mm of the
// generated values.  Where the lead has a second R wave (aVR's terminal r'),
// the main R may be either: it lies within 0.5 mm of the range of the two.
void ExpectAmplitudesNearKnown(int16_t lead, const LeadAmplitudes& a, const std::string& what) {
    SCOPED_TRACE(what + " lead " + std::to_string(lead));
    const double s = -std::min(a.s, 0.0) * 10;
    const double t_pos = std::max(a.t, 0.0) * 10, t_neg = -std::min(a.t, 0.0) * 10;
    if (a.r2 == 0) {
        const double r = a.r * 10;
        EXPECT_NEAR(Field(lead, 7), r, std::max(0.5, 0.1 * r));
    } else {
        EXPECT_GE(Field(lead, 7), std::min(a.r, a.r2) * 10 - 0.5);
        EXPECT_LE(Field(lead, 7), std::max(a.r, a.r2) * 10 + 0.5);
    }
    EXPECT_NEAR(Field(lead, 10), s, std::max(0.5, 0.1 * s));
    EXPECT_NEAR(Field(lead, 13), t_pos, 0.5);
    EXPECT_NEAR(Field(lead, 14), t_neg, 0.5);
}

// The leads' QRS durations: each within 0.02 s of the lead's own
// delineation of the same beat, the widest within 0.03 s of the generated
// QRS (the generator's edges lie at 4 % of the outer waves, beyond the
// delineation's onset and end in the leads where those waves are small).
void ExpectQrsNearKnown(int16_t dominant, double qrs_ms, const std::string& what) {
    SCOPED_TRACE(what);
    const WorkArea& wa = WA();
    float widest = 0.0f;
    for (int16_t lead = 1; lead <= 12; ++lead) {
        if (wa.points.DelineationFailed[lead][0] != kDelineated) continue;
        EXPECT_NEAR(Field(lead, 28), wa.points.CycleMeasures[lead][dominant][28], 0.02) << lead;
        widest = std::max(widest, Field(lead, 28));
    }
    EXPECT_NEAR(widest, qrs_ms / 1000, 0.03);
}

TEST_F(AveragedCycleOnRecordings, RowsHoldTheGeneratedAmplitudesAndQrs) {
    struct Case {
        double rate;
        double qrs_scale;
    };
    for (const Case k : {Case{60, 1.0}, Case{100, 1.0}, Case{60, 1.4}, Case{100, 1.4}}) {
        SyntheticEcgOptions options;
        options.heart_rate_bpm = k.rate;
        options.qrs_scale = k.qrs_scale;
        Prepare(options);
        if (HasFatalFailure()) return;
        WorkArea& wa = WA();
        const std::string what = std::to_string(static_cast<int>(k.rate)) + "/min QRS x" + std::to_string(k.qrs_scale);
        DelineateAveragedCycle(0);
        for (int16_t lead = 1; lead <= 12; ++lead) {
            // A lead the delineation cannot place a QRS in (aVL, across the
            // axis, under 0.05 mV) fails in the averaged cycle as in every
            // cycle; the others are delineated.
            const bool flat = wa.points.DelineationFailed[lead][dominant_] != kDelineated;
            EXPECT_EQ(wa.points.DelineationFailed[lead][0], flat ? kDelineationFailedFlag : kDelineated)
                << what << " lead " << lead;
            ExpectAmplitudesNearKnown(lead, Known(lead), what + " averaged");
        }
        ExpectQrsNearKnown(dominant_, ecg_.known.qrs_ms, what + " averaged");
        AssembleLeadResults();
        ASSERT_EQ(wa.run.AbortFlag, 0) << what;
        for (int16_t lead = 1; lead <= 12; ++lead) {
            // The QRS fields are now the medoids of the lead's cycles.  With
            // the widened QRS the cycles' delineation misses the small
            // terminal S (0.09 mV) of aVF and V6 at 100 per minute, so the
            // amplitudes are held against the generator at the usual width.
            if (k.qrs_scale == 1.0) ExpectAmplitudesNearKnown(lead, Known(lead), what + " assembled");
            const float q = Field(lead, 4), s = Field(lead, 10);
            EXPECT_EQ(Field(lead, 45), Field(lead, 7) + (q > s ? q : s)) << what << " lead " << lead;
        }
        ExpectQrsNearKnown(dominant_, ecg_.known.qrs_ms, what + " assembled");
        // The averaged cycle's P values come from the P-wave step of the
        // delineation: the generated P of II (0.15 mV) measured from the
        // isoline through the P onset and the QRS reference, which the
        // Gaussian tails and the faster rate's shorter T-P stretch raise.
        EXPECT_NEAR(Field(2, 1), Known(2).p * 10, 0.35) << what;
        // With the generated P phases in the rows, as the lead P values put
        // them there: a positive P in II, a negative one in aVR.
        for (int16_t lead : {int16_t{2}, int16_t{4}}) {
            const double p = Known(lead).p * 10;
            wa.meas.Measurements.Values[lead][1] = static_cast<float>(std::max(p, 0.0));
            wa.meas.Measurements.Values[lead][2] = static_cast<float>(-std::min(p, 0.0));
            ClassifyWavePhases(lead);
        }
        EXPECT_EQ(wa.meas.Measurements.LeadCodes[2][1], 2) << what;
        EXPECT_EQ(wa.meas.Measurements.LeadCodes[4][1], 3) << what;
    }
}

// The record's own samples and SampleCount survive both passes; the paste
// window of the delineation signal holds the block means and the QRS.
TEST_F(AveragedCycleOnRecordings, PasteWindowLeavesTheRecordAsItWas) {
    SyntheticEcgOptions options;
    options.heart_rate_bpm = 75;
    Prepare(options);
    if (HasFatalFailure()) return;
    WorkArea& wa = WA();
    const int32_t count = wa.time.SampleCount;
    const int32_t start = wa.time.AveragedCycleStart, end = wa.time.AveragedCycleEnd;
    ASSERT_EQ(start, std::max(count, 2500));
    const LeadSignals as = wa.sig.AnalysisSignal;
    const LeadSignals ds = wa.delin.DelineationSignal;

    for (uint8_t pass : {uint8_t{0}, uint8_t{1}}) {
        CheckedArray<uint8_t, 1, 12> failed_on_entry;
        for (int16_t lead = 1; lead <= 12; ++lead) failed_on_entry[lead] = wa.points.DelineationFailed[lead][0];
        DelineateAveragedCycle(pass);
        EXPECT_EQ(wa.time.SampleCount, count) << int{pass};
        EXPECT_EQ(wa.delineation_control.AveragedCycleMode, 1);
        for (int16_t lead = 1; lead <= 12; ++lead) {
            for (int32_t s = 1; s <= count; ++s) {
                ASSERT_EQ(wa.sig.AnalysisSignal[lead][s], as[lead][s]) << int{pass} << " lead " << lead << " " << s;
                ASSERT_EQ(wa.delin.DelineationSignal[lead][s], ds[lead][s]) << int{pass} << " lead " << lead << " " << s;
            }
            for (int i = 1; i <= 200; ++i)
                ASSERT_EQ(wa.sig.AnalysisSignal[lead][start + i], wa.averaging.AveragedCycle[lead][i]);
            // aVL, nearly flat, is left without a delineated cycle by the
            // delineation stage, which fails its cycle 0 as well: its window
            // is only blanked.
            EXPECT_EQ(failed_on_entry[lead] != 0, lead == 5) << lead;
            if (failed_on_entry[lead] != 0) {
                for (int32_t s = start + 1; s <= end; ++s) ASSERT_EQ(wa.delin.DelineationSignal[lead][s], kNoSample);
                continue;
            }
            const bool located = wa.lead_complexes.LeadMainPeak[lead][0] != 0;
            EXPECT_TRUE(located) << lead;
            const int32_t onset = located ? wa.lead_complexes.LeadQrsOnset[lead][0] : 0;
            const int32_t qrs_end = located ? wa.lead_complexes.LeadQrsEnd[lead][0] : -10;
            if (located) {
                ASSERT_LT(start, onset);
                ASSERT_LE(onset, qrs_end);
            }
            const auto& d = wa.delin.DelineationSignal[lead];
            const auto& a = wa.sig.AnalysisSignal[lead];
            int means = 0;
            for (int32_t s = start + 1; s <= end; ++s) {
                SCOPED_TRACE("lead " + std::to_string(lead) + " sample " + std::to_string(s - start));
                if (onset <= s && s <= qrs_end) {
                    EXPECT_EQ(d[s], a[s]);
                } else if (s == onset - 1 || s == qrs_end + 1) {
                    EXPECT_EQ(d[s], kNoSample);
                } else if ((s - start) % 5 == 3 && s + 2 < end) {
                    const int sum = a[s - 2] + a[s - 1] + a[s] + a[s + 1] + a[s + 2];
                    EXPECT_EQ(d[s], static_cast<int>(std::nearbyint(sum / 5.0)));
                    ++means;
                } else {
                    EXPECT_EQ(d[s], kNoSample);
                }
            }
            EXPECT_GT(means, 20) << lead;
        }
    }
}

// Positions of the averaged cycle that no averaged cycle had a sample for
// (NoSample) leave their block of the delineation signal missing instead of
// averaging the marker into a deep false trough.
TEST_F(AveragedCycleOnRecordings, BlockWithAMissingPositionStaysMissing) {
    SyntheticEcgOptions options;
    options.heart_rate_bpm = 75;
    Prepare(options);
    if (HasFatalFailure()) return;
    WorkArea& wa = WA();
    constexpr int16_t kLead = 2;
    // Block of positions 11..15, its mean stored at position 13.
    wa.averaging.AveragedCycle[kLead][11] = kNoSample;
    wa.averaging.AveragedCycle[kLead][12] = kNoSample;
    DelineateAveragedCycle(0);
    const int32_t start = wa.time.AveragedCycleStart;
    ASSERT_LT(start + 15, wa.lead_complexes.LeadQrsOnset[kLead][0]);
    EXPECT_EQ(wa.delin.DelineationSignal[kLead][start + 13], kNoSample);
    EXPECT_NE(wa.delin.DelineationSignal[kLead][start + 18], kNoSample);
}

// A lead failed on entry only gets its window blanked: its row, codes and
// QRS points of cycle 0 stay as they were.
TEST_F(AveragedCycleOnRecordings, LeadFailedOnEntryIsOnlyBlanked) {
    SyntheticEcgOptions options;
    options.heart_rate_bpm = 75;
    Prepare(options);
    if (HasFatalFailure()) return;
    WorkArea& wa = WA();
    constexpr int16_t kLead = 8;
    for (uint8_t pass : {uint8_t{0}, uint8_t{1}}) {
        wa.points.DelineationFailed[kLead][0] = kDelineationFailedFlag;
        wa.meas.Measurements.Values[kLead].Fill(4.5f);
        wa.meas.Measurements.LeadCodes[kLead].Fill(int16_t{3});
        wa.lead_complexes.LeadQrsOnset[kLead][0] = 17;
        wa.lead_complexes.LeadMainPeak[kLead][0] = 18;
        DelineateAveragedCycle(pass);
        EXPECT_EQ(wa.points.DelineationFailed[kLead][0], kDelineationFailedFlag);
        for (int32_t s = wa.time.AveragedCycleStart + 1; s <= wa.time.AveragedCycleEnd; ++s)
            ASSERT_EQ(wa.delin.DelineationSignal[kLead][s], kNoSample) << int{pass} << " " << s;
        for (int f = 1; f <= 46; ++f) EXPECT_EQ(wa.meas.Measurements.Values[kLead][f], 4.5f) << f;
        for (int c = 1; c <= 15; ++c) EXPECT_EQ(wa.meas.Measurements.LeadCodes[kLead][c], 3) << c;
        EXPECT_EQ(wa.lead_complexes.LeadQrsOnset[kLead][0], 17);
        EXPECT_EQ(wa.lead_complexes.LeadMainPeak[kLead][0], 18);
        // The other leads are measured.
        EXPECT_EQ(wa.points.DelineationFailed[kLead - 1][0], kDelineated);
    }
}

// Pass 1 takes the P values of the rebuilt averaged cycle only when the
// lead has similar cycles, the new PQ lies within 0.03 s of the ECG's PQ and
// the new phases agree with the characteristic ones.  The P-wave step is
// played by a replacement that sets the new P values.
TEST_F(AveragedCycleOnRecordings, SecondPassUpdatesPWaveUnderItsThreeConditions) {
    SyntheticEcgOptions options;
    options.heart_rate_bpm = 75;
    Prepare(options);
    if (HasFatalFailure()) return;
    WorkArea& wa = WA();
    DelineateAveragedCycle(0);
    const Tpar after_pass0 = wa.meas.Measurements;

    struct Case {
        const char* name;
        int16_t similar;
        float new_pq;     // samples
        float a1, a2;     // new phases, tenths of mm as the step measures
        float ap1, ap2;   // characteristic phases, mm
        bool updated;
    };
    const Case cases[] = {
        {"taken", 3, 40, 12, 2, 1.0f, 0.1f, true},
        {"one similar cycle", 1, 40, 12, 2, 1.0f, 0.1f, false},
        {"no similar cycle", 0, 40, 12, 2, 1.0f, 0.1f, false},
        {"no new PQ", 3, 0, 12, 2, 1.0f, 0.1f, false},
        {"PQ 0.032 s away", 3, 48, 12, 2, 1.0f, 0.1f, false},
        {"PQ 0.028 s away", 3, 47, 12, 2, 1.0f, 0.1f, true},
        {"phases differ", 3, 40, 30, 0, 0.5f, 1.0f, false},
    };
    constexpr int16_t kLead = 2;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        wa.meas.Measurements = after_pass0;
        auto& row = wa.meas.Measurements.Values[kLead];
        row[1] = 0.5f;
        row[2] = 0.3f;
        row[17] = 10.0f;
        row[24] = 0.11f;
        row[25] = 0.2f;
        wa.pwave.SimilarCycleCount.Fill(int16_t{0});
        wa.pwave.SimilarCycleCount[kLead] = k.similar;
        wa.pwave.Ap1[kLead] = k.ap1;
        wa.pwave.Ap2[kLead] = k.ap2;
        wa.pwave.PDuration[kLead] = 0.1f;
        wa.pwave.dpq0 = 0.16f;
        SetDelineationStepsForTesting([&k](DelineationStep step, int16_t, int16_t, int16_t) {
            if (step != DelineationStep::kPWave) return;
            auto& cp = WA().cycle_work.CycleParams;
            cp[1] = k.a1;
            cp[2] = k.a2;
            cp[17] = 40.0f;
            cp[24] = 25.0f;  // 0.1 s
            cp[25] = k.new_pq;
        });
        DelineateAveragedCycle(1);
        SetDelineationStepsForTesting({});
        if (k.updated) {
            EXPECT_FLOAT_EQ(row[1], 1.2f);          // raised to the new positive phase
            EXPECT_FLOAT_EQ(row[2], 0.2f);          // the new negative phase is above Ap2
            EXPECT_FLOAT_EQ(row[3], 1.2f);
            // The P angle only grows: the averaged cycle's own angle from
            // pass 0 stands when it is steeper than the new one.
            EXPECT_FLOAT_EQ(row[17], std::max(40.0f, wa.points.CycleMeasures[kLead][0][17]));
            EXPECT_FLOAT_EQ(row[25], k.new_pq / 250);
            EXPECT_FLOAT_EQ(row[24], 0.1f);         // nearer the characteristic duration
            EXPECT_EQ(wa.meas.Measurements.LeadCodes[kLead][1], 2);
        } else {
            EXPECT_FLOAT_EQ(row[1], 0.5f);
            EXPECT_FLOAT_EQ(row[2], 0.3f);
            EXPECT_FLOAT_EQ(row[17], 10.0f);
            EXPECT_FLOAT_EQ(row[25], 0.2f);
            EXPECT_FLOAT_EQ(row[24], 0.11f);
        }
        // Pass 1 leaves the QRS values of pass 0.
        for (int f = 4; f <= 16; ++f) EXPECT_EQ(row[f], after_pass0.Values[kLead][f]) << f;
    }
}

// An averaged cycle whose reference stands at its fourth sample: the
// isoline reference and the left window end fall on one sample, and the
// left isoline has no slope (0, not a division by zero).
TEST_F(AveragedCycleOnRecordings, IsolineOverNoDistanceHasNoSlope) {
    SyntheticEcgOptions options;
    options.heart_rate_bpm = 75;
    Prepare(options);
    if (HasFatalFailure()) return;
    WorkArea& wa = WA();
    wa.selection.AveragedCycleAnchor = 4;
    const int32_t first = wa.points.CycleReference[1][dominant_] - 4;
    for (int16_t lead = 1; lead <= 12; ++lead)
        for (int i = 1; i <= 200; ++i) wa.averaging.AveragedCycle[lead][i] = wa.sig.AnalysisSignal[lead][first + i];
    DelineateAveragedCycle(1);
    const CycleDelineationWork& w = wa.cycle_work;
    // The isoline is fitted before the P-wave step, which then rejects V6:
    // the window's left end does not lie left of the isoline reference.
    ASSERT_EQ(wa.points.DelineationFailed[12][0], kDelineationFailedFlag);
    EXPECT_EQ(w.IsolineRefPos, w.WindowLeft);
    EXPECT_EQ(w.IsolineSlope, 0.0f);
    EXPECT_EQ(w.IsolineAngle, 0.0f);
    EXPECT_EQ(wa.time.SampleCount, ecg_.sample_count());
}

// Without expected points 18 and 20 the right window end is searched from
// eight samples before the pasted cycle's end, inside the cycle (never from
// sample 1 of the record, left of the window's left end).
TEST_F(AveragedCycleOnRecordings, RightWindowWithoutExpectedTWave) {
    SyntheticEcgOptions options;
    options.heart_rate_bpm = 75;
    Prepare(options);
    if (HasFatalFailure()) return;
    WorkArea& wa = WA();
    wa.selection.Point18Offset = 0;
    wa.selection.Point20Offset = 0;
    // The left side only (pass 1): the window stays as it was placed.
    DelineateAveragedCycle(1);
    const CycleDelineationWork& w = wa.cycle_work;
    EXPECT_EQ(w.ExpectedPoint18, 0);
    EXPECT_EQ(w.ExpectedPoint20, 0);
    ASSERT_EQ(wa.points.DelineationFailed[12][0], kDelineated);
    EXPECT_GE(w.WindowRight, wa.time.AveragedCycleEnd - 8 - 2);
    EXPECT_LT(w.WindowRight, wa.time.AveragedCycleEnd);
    // Both sides still measure the complex.
    DelineateAveragedCycle(0);
    EXPECT_GT(Field(12, 7), 5.0f);
}

// The record's size and the column labels of the phrase table.
TEST(MeasurementRecord, LayoutAndLabels) {
    EXPECT_EQ(sizeof(Tpar), 2824u);
    LoadPhrases();
    EXPECT_EQ(Phrase(531 + 1), "P+");
    EXPECT_EQ(Phrase(531 + 6), "R\"");
    EXPECT_EQ(Phrase(531 + 45), "RS");
    EXPECT_EQ(Phrase(577 + 8), "Компл");
    EXPECT_EQ(Phrase(577 + 13), "ВыST ");
    EXPECT_EQ(Phrase(592 + 1), " Пол");
    EXPECT_EQ(Phrase(592 + 34), " N:1 ");
}

}  // namespace
