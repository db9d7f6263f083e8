// QT of the ECG: the weighted cycle QTs of the leads with a clear T wave,
// the admission and acceptance of leads and cycles and the three bands, on
// hand-set cycle tables; then on synthetic recordings run through the beat
// pass, the T-wave stage and the delineation, with the QT, the QRS duration
// from lead rows of the generated waves and the QTc of the global
// measurements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_stages.h"
#include "analysis/measurement/measurement_operations.h"
#include "base/phrase_table.h"
#include "measurement_fixture.h"
#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// QT norms of the tables: 90..110 samples.
constexpr int16_t kNormMin = 90, kNormMax = 110;

class QtMeasurement : public MeasurementRecordTest {
protected:
    // Ten normal cycles 200 samples apart; every lead with a T wave of 2 mm
    // in its row, cycle QT `qt` samples and T height 1.
    static void SetCycles(int cycles = 10, int qt = 100) {
        Prepare();
        WorkArea& wa = WA();
        wa.qtnorms.QtNormMinSamples = kNormMin;
        wa.qtnorms.QtNormMaxSamples = kNormMax;
        wa.cycles.CycleCount[1] = static_cast<int16_t>(cycles);
        for (int c = 0; c <= cycles; ++c) wa.beatpass.CycleRrIntervals[1][c] = 200;
        for (int c = 1; c <= cycles; ++c) wa.points.CycleReference[1][c] = 200 * c;
        for (int lead = 1; lead <= 12; ++lead) {
            Row(lead)[13] = 2.0f;
            SetLeadQt(lead, qt, 1.0f);
        }
    }
    static void SetLeadQt(int lead, int qt, float height) {
        WorkArea& wa = WA();
        for (int c = 1; c <= wa.cycles.CycleCount[1]; ++c) SetCycleQt(lead, c, qt, height);
    }
    static void SetCycleQt(int lead, int c, int qt, float height) {
        WorkArea& wa = WA();
        wa.points.CycleMeasures[lead][c][29] = Samples(qt);
        wa.points.TWaveHeight[lead][c] = height;
        wa.points.LeadCyclePoints[lead][c][6] = wa.points.CycleReference[1][c];
    }
    static float Qt() { return WA().mvalues.MeasuredQt; }
};

TEST_F(QtMeasurement, LeadsAndCyclesThatCount) {
    struct Case {
        std::string name;
        void (*setup)();
        float qt;  // seconds, 0 = none found
    };
    const std::vector<Case> cases = {
        {"every lead at 100 samples", [] {}, 0.4f},
        {"leads with T phases of at most 0.9 mm take no part",
         [] {
             for (int lead = 7; lead <= 12; ++lead) {
                 Row(lead)[13] = 0.9f;
                 Row(lead)[14] = 0.9f;
                 SetLeadQt(lead, 104, 1.0f);
             }
         },
         0.4f},
        {"a negative T phase above 0.9 mm admits the lead",
         [] {
             for (int lead = 1; lead <= 12; ++lead) {
                 Row(lead)[13] = 0.0f;
                 Row(lead)[14] = 1.0f;
             }
         },
         0.4f},
        {"no lead with a clear T", [] {
             for (int lead = 1; lead <= 12; ++lead) Row(lead)[13] = 0.5f;
         }, 0.0f},
        // Two cycles: only the first counts, and one is too few.
        {"the last cycle of a group never counts", [] { WA().cycles.CycleCount[1] = 2; }, 0.0f},
        {"three cycles give two", [] { WA().cycles.CycleCount[1] = 3; }, 0.4f},
        // Four cycles, the second ventricular: the first counts only with a
        // long RR after it; cycle 3 counts, cycle 4 is the last.
        {"a cycle before a non-normal one at RR 150 does not count",
         [] {
             WA().cycles.CycleCount[1] = 4;
             WA().cycles.CycleStatus[1][2] = 4;
             WA().beatpass.CycleRrIntervals[1][1] = 150;
         },
         0.0f},
        {"at RR 151 it does",
         [] {
             WA().cycles.CycleCount[1] = 4;
             WA().cycles.CycleStatus[1][2] = 4;
             WA().beatpass.CycleRrIntervals[1][1] = 151;
         },
         0.4f},
        {"a cycle with an extra apex on its T wave never counts",
         [] {
             WA().cycles.CycleCount[1] = 4;
             for (int lead = 1; lead <= 12; ++lead) WA().points.THumpPosition[lead][1] = 150;
             WA().cycles.CycleStatus[1][2] = 3;
         },
         0.0f},
        // The lead's own onset 5 samples after the group's: the QT runs from
        // the group's onset.
        {"a later lead onset lengthens the QT",
         [] {
             for (int lead = 1; lead <= 12; ++lead)
                 for (int c = 1; c <= 10; ++c) WA().points.LeadCyclePoints[lead][c][6] += 5;
         },
         Samples(105)},
        {"an earlier one does not shorten it",
         [] {
             for (int lead = 1; lead <= 12; ++lead)
                 for (int c = 1; c <= 10; ++c) WA().points.LeadCyclePoints[lead][c][6] -= 5;
         },
         0.4f},
        // A cycle of 140 samples lies outside the norms and 36 samples off
        // the first estimate of 104: the final estimate leaves it out.
        {"a cycle far from the first estimate is not accepted",
         [] {
             for (int lead = 1; lead <= 12; ++lead) SetCycleQt(lead, 1, 140, 1.0f);
         },
         0.4f},
        {"a cycle of an outlying T height is not accepted",
         [] {
             for (int lead = 1; lead <= 12; ++lead) SetCycleQt(lead, 1, 108, 3.0f);
         },
         0.4f},
        {"T heights that vary widely leave no accepted cycle",
         [] {
             for (int lead = 1; lead <= 12; ++lead)
                 for (int c = 1; c <= 9; ++c) SetCycleQt(lead, c, 100, c <= 7 ? 0.1f : 5.0f);
         },
         0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetCycles();
        k.setup();
        Row(0)[29] = 0.37f;
        MeasureQt();
        EXPECT_FLOAT_EQ(Qt(), k.qt);
        EXPECT_FLOAT_EQ(Row(0)[29], k.qt > 0 ? k.qt : 0.37f);
    }
}

TEST_F(QtMeasurement, Bands) {
    struct Case {
        std::string name;
        std::vector<int> qts;  // of leads 1..n; the rest at 100
        float lead1_height;
        float qt;
    };
    const std::vector<Case> cases = {
        {"every lead below the lower norm: the short band", {80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80}, 1.0f,
         Samples(80)},
        {"three normal leads outweigh a quarter of nine short ones", {80, 80, 80, 80, 80, 80, 80, 80, 80}, 1.0f,
         0.4f},
        {"two normal leads do not", {80, 80, 80, 80, 80, 80, 80, 80, 80, 80}, 1.0f, Samples(80)},
        // Weight 3 against 11: only the long band.
        {"a heavy long lead alone", {130}, 3.0f, Samples(130)},
        // Weight 2: normal and long count; the first average is 102, every
        // lead lies above 99.
        {"a lighter long lead with the normal ones", {112}, 2.0f,
         static_cast<float>((112.0 * 2 + 100.0 * 11) / 13 / 250)},
        // Six leads at 90 (the lower norm itself, normal) and six at 89
        // (short): the normal band alone gives 90; were 90 short, all twelve
        // would be averaged to 89.5.
        {"an estimate equal to the norm is normal", {90, 90, 90, 90, 90, 90, 89, 89, 89, 89, 89, 89}, 1.0f,
         Samples(90)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetCycles();
        for (std::size_t i = 0; i < k.qts.size(); ++i)
            SetLeadQt(static_cast<int>(i) + 1, k.qts[i], i == 0 ? k.lead1_height : 1.0f);
        MeasureQt();
        EXPECT_FLOAT_EQ(Qt(), k.qt);
    }
}

TEST_F(QtMeasurement, FinalAverageDropsLeadsBelowTheFirst) {
    // Eight leads at 110 and four at 100 (normal band): the first average is
    // round(106.67) = 107, and the leads at 100 lie more than 3 below it.
    SetCycles();
    for (int lead = 1; lead <= 8; ++lead) SetLeadQt(lead, 110, 1.0f);
    MeasureQt();
    EXPECT_FLOAT_EQ(Qt(), Samples(110));
}

TEST_F(QtMeasurement, SecondCallWithoutUsableLeadsKeepsTheRecordedQt) {
    SetCycles();
    MeasureQt();
    ASSERT_FLOAT_EQ(Row(0)[29], 0.4f);
    // The cycles are relabelled ventricular between the two calls.
    for (int c = 1; c <= 10; ++c) WA().cycles.CycleStatus[1][c] = 4;
    MeasureQt();
    EXPECT_EQ(Qt(), 0.0f);
    EXPECT_FLOAT_EQ(Row(0)[29], 0.4f);
}

// ---------------------------------------------------------------------------
// Synthetic recordings.

class QtOnRecordings : public ProcessStateTest {
protected:
    // Beat pass, T-wave stage and delineation of a clean recording.
    void Run(double rate, double qrs_scale) {
        ResetProcessState();
        LoadPhrases();
        SyntheticEcgOptions o;
        o.heart_rate_bpm = rate;
        o.qrs_scale = qrs_scale;
        o.duration_s = 10.0;
        ecg_ = GenerateSyntheticEcg(o);
        LoadAndRunBeatPassAndTWaveStage(ecg_);
        ASSERT_EQ(WA().run.AbortFlag, 0);
        DelineateCycles();
        ASSERT_EQ(WA().run.AbortFlag, 0);
        ClearMeasurementRecord(WA().meas.Measurements);
        SetLeadRows();
    }

    // The lead rows the averaged cycle of each lead would give: the
    // generated R, S and T amplitudes (mm) and QRS durations (s) of the
    // dominant beat.
    void SetLeadRows() {
        const KnownValues& known = ecg_.known;
        const BeatAnnotation& beat = ecg_.beats[static_cast<std::size_t>(known.dominant)];
        for (int lead = 1; lead <= 12; ++lead) {
            const LeadAmplitudes& a = known.amplitudes[static_cast<std::size_t>(lead - 1)];
            const LeadAnnotation& l = beat.leads[static_cast<std::size_t>(lead - 1)];
            auto& row = WA().meas.Measurements.Values[lead];
            row[7] = static_cast<float>(std::fabs(a.r) * 10);
            row[10] = static_cast<float>(std::fabs(a.s) * 10);
            row[4] = static_cast<float>(std::fabs(a.q) * 10);
            row[13] = static_cast<float>(a.t > 0 ? a.t * 10 : 0);
            row[14] = static_cast<float>(a.t < 0 ? -a.t * 10 : 0);
            const int samples = At250(l.qrs_end, ecg_.sample_rate) - At250(l.qrs_onset, ecg_.sample_rate);
            row[28] = static_cast<float>(samples / 250.0);
        }
    }

    // Shortest and longest cycle QT (samples, from the group's QRS onset when
    // the lead's own comes later) of the leads with a T phase above 0.9 mm.
    static std::pair<int, int> CycleQtRange() {
        const WorkArea& wa = WA();
        int lo = 1 << 20, hi = 0;
        for (int lead = 1; lead <= 12; ++lead) {
            const auto& row = wa.meas.Measurements.Values[lead];
            if (!(row[13] > 0.9) && !(row[14] > 0.9)) continue;
            for (int c = 1; c < wa.cycles.CycleCount[1]; ++c) {
                const float f29 = wa.points.CycleMeasures[lead][c][29];
                if (!(f29 > 0) || wa.cycles.CycleStatus[1][c] > 1) continue;
                const int d = wa.points.LeadCyclePoints[lead][c][6] - wa.points.CycleReference[1][c];
                const int q = static_cast<int>(std::lround(f29 * 250.0)) + std::max(d, 0);
                lo = std::min(lo, q);
                hi = std::max(hi, q);
            }
        }
        return {lo, hi};
    }

    SyntheticEcg ecg_;
};

TEST_F(QtOnRecordings, QtQrsAndQtcFollowTheGeneratedBeats) {
    for (const double scale : {1.0, 1.4}) {
        std::vector<double> qts;
        for (const double rate : {50.0, 75.0, 110.0}) {
            SCOPED_TRACE("rate " + std::to_string(rate) + ", QRS scale " + std::to_string(scale));
            Run(rate, scale);
            WorkArea& wa = WA();
            MeasureQt();
            const float first_qt = wa.mvalues.MeasuredQt;
            ASSERT_GT(first_qt, 0.0f);
            // The delineation places the QRS onset of the widened complexes
            // 6 to 7 samples after the generator's onset (the edge of its
            // small q wave) and the T end 2 to 3 samples before the
            // generator's: the QT of those falls about 0.045 s short.
            EXPECT_NEAR(wa.meas.Measurements.Values[0][29], ecg_.known.qt_ms / 1000, scale > 1 ? 0.05 : 0.04);
            qts.push_back(first_qt - ecg_.known.qt_ms / 1000);
            // The QT is a mean of the delineated cycle QTs of the admitted leads.
            const auto [shortest, longest] = CycleQtRange();
            EXPECT_GE(first_qt * 250, shortest - 0.01);
            EXPECT_LE(first_qt * 250, longest + 0.01);

            ComputeGlobalMeasurements();
            const auto& row0 = wa.meas.Measurements.Values[0];
            EXPECT_NEAR(row0[28], ecg_.known.qrs_ms / 1000, 0.03);
            // No PQ yet: the QT stands as measured, and the QTc is formed
            // from it with the early mean RR.
            const double saved_rr_s = wa.beatresults.SavedMeanRrInterval / 250.0;
            EXPECT_FLOAT_EQ(row0[46], static_cast<float>(first_qt / std::sqrt(saved_rr_s)));
            // Rounded to hundredths with the other intervals.
            const float qtc = row0[46];
            RoundResults();
            EXPECT_NEAR(row0[46], qtc, 0.005 + 1e-6);
            EXPECT_FLOAT_EQ(row0[46] * 100, std::round(row0[46] * 100));
        }
        // The error of the measurement changes little across the rates.
        const auto [lo, hi] = std::minmax_element(qts.begin(), qts.end());
        EXPECT_LT(*hi - *lo, 0.02) << "QRS scale " << scale;
    }
}

}  // namespace
