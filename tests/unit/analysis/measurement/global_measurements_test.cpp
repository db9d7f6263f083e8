// The whole-ECG cells of the global measurements from hand-set lead rows,
// cycle tables and patient record: the QT check against the RR interval
// and the QTc, the rate cells, the patient cells, the Sokolow index, the
// QRS alternation, the atrial-wave amplitude and the noise of the T-P
// segments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/measurement/measurement_operations.h"
#include "measurement_fixture.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class GlobalMeasurements : public MeasurementRecordTest {};

TEST_F(GlobalMeasurements, QtCheckAgainstTheRrIntervalAndQtc) {
    struct Case {
        std::string name;
        float qt;
        int16_t mean_rr;
        float pq;
        int16_t saved_rr;
        float qt_after, field29, field46;
    };
    const std::vector<Case> cases = {
        // 0.44 / sqrt(0.6) is about 0.568: the cut QT stays.
        {"0.45 s at RR 0.6 s and PQ 0.16 s is cut to 0.44 s", 0.45f, 150, 0.16f, 150, 0.44f, 0.44f,
         static_cast<float>(0.44f / std::sqrt(0.6))},
        // 0.2 / sqrt(0.36) is about 0.333, below 0.36.
        {"a QT cut to 0.2 s at RR 0.36 s is dropped", 0.3f, 90, 0.16f, 90, 0.0f, 0.0f, 0.0f},
        {"a QT within RR - PQ stays; QTc from the saved mean RR", 0.38f, 200, 0.16f, 225, 0.38f, 0.38f,
         static_cast<float>(0.38f / std::sqrt(0.9))},
        {"no PQ: no check", 0.5f, 90, 0.0f, 100, 0.5f, 0.5f, static_cast<float>(0.5f / std::sqrt(0.4))},
        {"no saved mean RR: no QTc", 0.38f, 200, 0.16f, 0, 0.38f, 0.38f, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare();
        WorkArea& wa = WA();
        wa.mvalues.MeasuredQt = k.qt;
        Row(0)[29] = k.qt;
        Row(0)[25] = k.pq;
        wa.cycles.MeanRrInterval = k.mean_rr;
        wa.beatresults.SavedMeanRrInterval = k.saved_rr;
        wa.qtnorms.QtLimit = 0.43f;
        ComputeGlobalMeasurements();
        EXPECT_FLOAT_EQ(wa.mvalues.MeasuredQt, k.qt_after);
        EXPECT_FLOAT_EQ(Row(0)[29], k.field29);
        EXPECT_FLOAT_EQ(Row(0)[46], k.field46);
        EXPECT_FLOAT_EQ(wa.mvalues.ReportedQtLimit, 0.43f);
    }
}

TEST_F(GlobalMeasurements, RateCells) {
    struct Case {
        std::string name;
        float hr0, min0, max0;
        int16_t hr, min_hr, max_hr, max_rr;
        float row0_min, row0_max, row1_min, row1_max;
    };
    const std::vector<Case> cases = {
        {"consistent rates are kept", 75, 70, 80, 75, 65, 85, 0, 70, 80, 65, 85},
        {"a heart rate below the lowest clears both", 60, 70, 80, 60, 65, 85, 0, 0, 0, 0, 0},
        {"a heart rate above the highest clears both", 90, 70, 80, 75, 65, 70, 0, 0, 0, 0, 0},
        {"the longest RR gives row 1's lowest rate, also after a clearing", 90, 70, 80, 60, 65, 85, 273, 0, 0,
         55, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare();
        WorkArea& wa = WA();
        Row(0)[31] = k.hr0;
        Row(0)[32] = k.min0;
        Row(0)[33] = k.max0;
        wa.beatresults.HeartRate = k.hr;
        wa.beatresults.MinHeartRate = k.min_hr;
        wa.beatresults.MaxHeartRate = k.max_hr;
        wa.rhythm.MaxRR = k.max_rr;
        ComputeGlobalMeasurements();
        EXPECT_EQ(Row(0)[32], k.row0_min);
        EXPECT_EQ(Row(0)[33], k.row0_max);
        EXPECT_EQ(Row(1)[31], k.hr);
        EXPECT_EQ(Row(1)[32], k.row1_min);
        EXPECT_EQ(Row(1)[33], k.row1_max);
    }
}

TEST_F(GlobalMeasurements, PatientCells) {
    struct Case {
        std::string name;
        int16_t age, systolic, diastolic;
        std::string sex;
        int16_t pressure_code, sex_code;
    };
    const std::vector<Case> cases = {
        {"140/90 at 40 years is not raised", 40, 140, 90, "М", 1, 1},
        {"140/90 at 20 years is raised", 20, 140, 90, "Ж", 2, 2},
        {"no diastolic pressure keeps the code", 40, 140, 0, "", 0, 2},
        {"lower-case м is not upper-cased", 40, 0, 0, "м", 0, 2},
        {"an ASCII m is not the Cyrillic letter", 40, 0, 0, "m", 0, 2},
        {"180/100 at 75 years", 75, 180, 100, "М", 2, 1},
        {"150/100 at 65 years", 65, 150, 100, "М", 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare();
        WorkArea& wa = WA();
        Ishod& record = wa.patient.CorePatientRecord;
        wa.patient.PatientAge = k.age;
        record.Set16(Ishod::kSystolic, k.systolic);
        record.Set16(Ishod::kDiastolic, k.diastolic);
        record.SetText(Ishod::kSexLetter, Ishod::kSexLetterCapacity, k.sex);
        record.Set16(Ishod::kDayCount, 412);
        record.Set16(Ishod::kDiagnosisCode1, 21);
        record.Set16(Ishod::kDiagnosisCode2, 6);
        record.Set16(Ishod::kConstitution, 3);
        record.Set16(Ishod::kExtraCode2, 7);
        ComputeGlobalMeasurements();
        EXPECT_EQ(Code(3), k.pressure_code);
        EXPECT_EQ(Code(1), k.sex_code);
        EXPECT_EQ(Row(0)[15], k.age);
        EXPECT_EQ(Row(0)[34], 412.0f);
        EXPECT_EQ(Code(4), 21);
        EXPECT_EQ(Code(5), 6);
        EXPECT_EQ(Code(16), 3);
        EXPECT_EQ(Code(13), 7);
    }
    Prepare();
    WA().patient.CorePatientRecord.Set16(Ishod::kDayCount, -5);
    ComputeGlobalMeasurements();
    EXPECT_EQ(Row(0)[34], 0.0f);
}

TEST_F(GlobalMeasurements, SokolowIndexTDifferenceAndPqCode) {
    Prepare();
    Row(7)[10] = 15.0f;
    Row(11)[7] = 22.0f;
    Row(12)[7] = 22.0f;
    Row(3)[13] = 2.5f;
    Row(3)[14] = 0.75f;
    ComputeGlobalMeasurements();
    EXPECT_EQ(Row(0)[39], 37.0f);  // V5 on a tie
    EXPECT_FLOAT_EQ(Row(3)[42], 1.75f);
    Row(12)[7] = 23.0f;
    ComputeGlobalMeasurements();
    EXPECT_EQ(Row(0)[39], 38.0f);

    // Code 14 starts at 1 and is only ever set to 1.
    for (const int16_t rhythm : {0, 4, 9, 11}) {
        Prepare();
        Code(6) = rhythm;
        ComputeGlobalMeasurements();
        EXPECT_EQ(Code(14), 1) << "rhythm class " << rhythm;
    }
}

// Code 14 cleared beforehand: the rhythm classes without a single PQ set it,
// the others leave it.
TEST_F(GlobalMeasurements, PqCodeOfTheRhythmClassesWithoutASinglePq) {
    for (int16_t rhythm = 0; rhythm <= 15; ++rhythm) {
        Prepare();
        Code(6) = rhythm;
        Code(14) = 0;
        ComputeGlobalMeasurements();
        const bool without_single_pq =
            rhythm == 4 || rhythm == 6 || rhythm == 9 || rhythm == 10 || rhythm == 12 || rhythm == 13;
        EXPECT_EQ(Code(14), without_single_pq ? 1 : 0) << "rhythm class " << rhythm;
    }
}

TEST_F(GlobalMeasurements, QrsAlternation) {
    struct Case {
        std::string name;
        int leads;         // leads whose R alternates
        float low, high;   // the alternating R heights, mm
        int cycles;
        int16_t code;
    };
    const std::vector<Case> cases = {
        {"R alternating 10/18 mm in four leads", 4, 10, 18, 10, 2},
        {"in one lead only", 1, 10, 18, 10, 1},
        {"a steady R", 4, 14, 14, 10, 1},
        // The first cycle has no previous swing to differ from.
        {"two changing cycles in a 10-second record are not enough", 4, 10, 18, 4, 1},
        {"three are", 4, 10, 18, 5, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare();
        WorkArea& wa = WA();
        wa.cycles.CycleCount[1] = static_cast<int16_t>(k.cycles);
        for (int lead = 1; lead <= 12; ++lead) {
            Row(lead)[7] = 14.0f;
            Row(lead)[10] = 2.0f;
            for (int c = 1; c <= k.cycles; ++c) {
                auto& m = wa.points.CycleMeasures[lead][c];
                m[7] = lead <= k.leads ? (c % 2 ? k.low : k.high) : 14.0f;
                m[10] = 2.0f;
            }
        }
        ComputeGlobalMeasurements();
        EXPECT_EQ(Code(11), k.code);
    }
}

TEST_F(GlobalMeasurements, AtrialWaveAmplitudeOfTheLeads) {
    Prepare();
    WorkArea& wa = WA();
    wa.atrial.AtrialWaveAmplitude[2] = 12;
    wa.noise.NoiseLevel[2] = 7;
    Code(6) = 9;
    ComputeGlobalMeasurements();
    EXPECT_FLOAT_EQ(Row(2)[43], 1.2f);
    EXPECT_FLOAT_EQ(Row(2)[44], 0.7f);
    EXPECT_EQ(Row(1)[43], 0.0f);

    // With a fibrillation flag the leads without atrial waves are judged
    // by their P search: five cycles of outcome 5 with score 4 give 0.9 x 4
    // / 10; the ST deviation of the cycles from the row (0.1) is smaller.
    Prepare();
    wa.final_stage.RhythmFlags[9] = 1;
    wa.cycles.CycleCount[1] = 5;
    Row(1)[12] = 0.6f;
    for (int c = 1; c <= 5; ++c) {
        wa.points.CycleReference[1][c] = 100 * c;
        wa.points.LeadCycleShapeCodes[1][c][9] = 5;
        wa.points.PSearchValue[1][c] = 4.0f;
        wa.points.CycleMeasures[1][c][12] = 0.5f;
    }
    ComputeGlobalMeasurements();
    EXPECT_FLOAT_EQ(Row(1)[43], 0.36f);
    // A larger ST deviation stands instead.
    for (int c = 1; c <= 5; ++c) wa.points.CycleMeasures[1][c][12] = -1.0f;
    ComputeGlobalMeasurements();
    EXPECT_FLOAT_EQ(Row(1)[43], 1.6f);
}

// The factor of the P search by the outcomes of five cycles with score 4:
// outcome 5 gives 0.9, outcome 3 (a run of similar waves) 0.8, outcome 2
// alone 0.7; outcome 4 is neither counted nor scored.
TEST_F(GlobalMeasurements, AtrialActivityFactorByPSearchOutcome) {
    struct Case {
        int16_t outcome;
        float expected;  // lead field 43
    };
    for (const Case& k : {Case{5, 0.36f}, Case{3, 0.32f}, Case{2, 0.28f}, Case{4, 0.1f}}) {
        SCOPED_TRACE("outcome " + std::to_string(k.outcome));
        Prepare();
        WorkArea& wa = WA();
        wa.final_stage.RhythmFlags[9] = 1;
        wa.cycles.CycleCount[1] = 5;
        Row(1)[12] = 0.6f;
        for (int c = 1; c <= 5; ++c) {
            wa.points.CycleReference[1][c] = 100 * c;
            wa.points.LeadCycleShapeCodes[1][c][9] = k.outcome;
            wa.points.PSearchValue[1][c] = 4.0f;
            wa.points.CycleMeasures[1][c][12] = 0.5f;
        }
        ComputeGlobalMeasurements();
        // Without a factor the ST deviation of the cycles (0.1) stands.
        EXPECT_FLOAT_EQ(Row(1)[43], k.expected);
    }
}

// The T-P segments of lead I: complexes every `spacing` samples, the T end
// 100 samples after each peak; an oscillation of +-amplitude units with a
// 10-sample period fills the signal.
void SetTpSegments(int cycles, int spacing, int amplitude) {
    WorkArea& wa = WA();
    wa.cycles.CycleCount[1] = static_cast<int16_t>(cycles);
    wa.beatpass.GroupMeanRrInterval[1] = static_cast<int16_t>(spacing);
    for (int c = 1; c <= cycles; ++c) {
        const int32_t peak = spacing * c;
        wa.lead_complexes.LeadMainPeak[1][c] = peak;
        wa.lead_complexes.LeadQrsOnset[1][c] = peak - 10;
        wa.lead_complexes.LeadQrsEnd[1][c] = peak + 15;
        wa.twave.TEnd[1][c] = peak + 100;
    }
    const int32_t end = spacing * (cycles + 1);
    for (int32_t s = 1; s <= end; ++s)
        wa.sig.AnalysisSignal[1][s] = static_cast<int16_t>(s % 10 < 5 ? amplitude : -amplitude);
}

TEST_F(GlobalMeasurements, NoiseOfTheTpSegmentsRaisesTheNoiseLevel) {
    Prepare();
    WorkArea& wa = WA();
    wa.noise.NoiseLevel[1] = 2;
    SetTpSegments(10, 250, 0);
    ComputeGlobalMeasurements();
    const float clean = Row(1)[44];
    EXPECT_FLOAT_EQ(clean, 0.2f);

    // 0.3 mV between the complexes.
    Prepare();
    wa.noise.NoiseLevel[1] = 2;
    SetTpSegments(10, 250, 15);
    ComputeGlobalMeasurements();
    EXPECT_GT(Row(1)[44], clean);
    EXPECT_EQ(wa.final_stage.InterbeatSegmentLength[1][2], 140);
    EXPECT_GT(wa.final_stage.SegmentSwing[1][2], 20);
    EXPECT_EQ(wa.final_stage.InterbeatSegmentLength[1][1], 0);
}

TEST_F(GlobalMeasurements, SwingSumOfManySegmentsPassesSixteenBits) {
    // 299 long segments of swing 150 add up to 44850: held in 32 bits, the
    // mean raises the noise level without a range error.
    Prepare();
    WorkArea& wa = WA();
    SetTpSegments(300, 200, 0);
    for (int c = 1; c <= 300; ++c) wa.noise.InterbeatSwing[1][c] = 150;
    ASSERT_NO_THROW(ComputeGlobalMeasurements());
    EXPECT_EQ(wa.noise.NoiseLevel[1], 150);
    EXPECT_FLOAT_EQ(Row(1)[44], 15.0f);
}

TEST_F(GlobalMeasurements, TooFewLongSegmentsKeepTheNoiseLevel) {
    // Two long segments in a 10-second record are not more than 2.
    Prepare();
    WorkArea& wa = WA();
    wa.noise.NoiseLevel[1] = 2;
    SetTpSegments(3, 250, 15);
    ComputeGlobalMeasurements();
    EXPECT_EQ(wa.noise.NoiseLevel[1], 2);
}

}  // namespace

namespace {

// Lead I over a flat signal, ten complexes 250 apart; the T-P segment before
// cycle c (c = 2..10) lasts lengths[c - 2] samples and the swing between the
// complexes there is swings[c - 2].
void SetTpSegmentLengths(const std::vector<int>& lengths, const std::vector<int16_t>& swings) {
    SetTpSegments(10, 250, 0);
    WorkArea& wa = WA();
    for (int c = 2; c <= 10; ++c) {
        wa.lead_complexes.LeadQrsOnset[1][c] = wa.twave.TEnd[1][c - 1] + lengths[static_cast<std::size_t>(c - 2)];
        wa.noise.InterbeatSwing[1][c] = swings[static_cast<std::size_t>(c - 2)];
    }
}

}  // namespace

// The segments counted for the noise are those of at least 30 samples when
// more than half of the cycles (above 5 of 10) have one that long, else
// those of at least 20.  Segments of 35 samples swing 40 units, shorter ones
// 100.
TEST_F(GlobalMeasurements, TpSegmentLengthThresholdOfThirtyOrTwenty) {
    struct Case {
        const char* name;
        std::vector<int> lengths;
        int16_t noise;
    };
    const std::vector<Case> cases = {
        {"six of 35: only those", {35, 35, 35, 35, 35, 35, 25, 25, 25}, 40},
        {"five of 35 and one of 30: only those", {35, 35, 35, 35, 35, 30, 25, 25, 25}, 40},
        {"five of 35: the four of 25 too", {35, 35, 35, 35, 35, 25, 25, 25, 25}, 67},  // 600 / 9
        {"five of 35: the four of 20 too", {35, 35, 35, 35, 35, 20, 20, 20, 20}, 67},
        {"five of 35: not the four of 19", {35, 35, 35, 35, 35, 19, 19, 19, 19}, 40},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Prepare();
        WA().noise.NoiseLevel[1] = 2;
        std::vector<int16_t> swings;
        for (int length : k.lengths) swings.push_back(length >= 30 ? 40 : 100);
        SetTpSegmentLengths(k.lengths, swings);
        ComputeGlobalMeasurements();
        EXPECT_EQ(WA().noise.NoiseLevel[1], k.noise);
        EXPECT_EQ(WA().final_stage.InterbeatSegmentLength[1][2], 35);
    }
}
