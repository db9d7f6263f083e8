// Whole-ECG cells of the measurement record and the per-lead cells that
// need more than one lead or one cycle.
//
// Steps, in order:
//   age             row 0 field 15;
//   T difference    lead field 42 = T+ minus T-;
//   atrial waves    lead fields 43 (atrial-wave amplitude) and 44 (noise
//                   level), raising NoiseLevel from the T-P segments;
//   flutter ST      lead fields 12 of a flutter against its baseline;
//   constitution    code 16;
//   alternation     code 11 = 2 when the QRS swing changes from cycle to
//                   cycle in enough leads;
//   smoothed peaks  lead fields 5..10 and 45 of leads whose complexes kept
//                   their smoothed form under broadband noise;
//   QRS duration    row 0 field 28 and lead fields 22, on the peaks' heights
//                   restored;
//   axis            row 0 field 16 and codes 2, 15, 12, 10;
//   QT check, QTc   row 0 fields 29 and 46, ReportedQtLimit;
//   PQ variability  code 14;
//   rates           row 1 fields 31..33, row 0 and row 1 fields 32, 33;
//   patient cells   row 0 field 34, codes 3, 1, 4, 5, 13;
//   Sokolow index   row 0 field 39.
//
// Amplitudes in the record are mm (signal units / 10), durations seconds,
// rates beats per minute.
#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/measurement/global_measurement_steps.h"
#include "analysis/measurement/measurement_operations.h"
#include "analysis/prepare/extremum_walker.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"

namespace ecg {

using namespace tpar;
using namespace tpar::rhythm_flag;

namespace {

inline constexpr int16_t kLeadV1 = 7, kLeadV5 = 11, kLeadV6 = 12;
// The fastest rate ventricles beat at, per minute.
inline constexpr float kFastestVentricularRate = 350.0f;

// Whole-ECG code 6: rhythm classes in which the lead's atrial waves are
// those of flutter, fibrillation or atrial tachycardia.
bool AtrialWaveRhythm(int16_t rhythm) {
    return rhythm == 3 || rhythm == 9 || rhythm == 12 || rhythm == 13 || rhythm == 14;
}

// Rhythm flags under which the atrial activity is read from the P search.
bool AtrialActivityFlagged() {
    const auto& flags = WA().final_stage.RhythmFlags;
    return flags[kPossibleFlutter] || flags[kFibrillation] || flags[kFlutterRegular] || flags[kFlutterIrregular] ||
           flags[kAtrialTachycardia];
}

// Atrial activity of the lead estimated from the P-search outcomes of its
// normal cycles and from how far their ST deviates from the lead's row.
float AtrialActivityFromPSearch(int16_t group, int16_t lead) {
    const WorkArea& wa = WA();
    const float row_st = wa.meas.Measurements.Values[lead][lead_field::kSt];
    int k5 = 0, k3 = 0, k2 = 0, k1 = 0, kp = 0, kd = 0;
    float score_sum = 0.0f, deviation_sum = 0.0f;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        if (wa.cycles.CycleStatus[group][c] != 0 || wa.points.CycleReference[group][c] <= 0 ||
            wa.points.DelineationFailed[lead][c] != 0)
            continue;
        const uint8_t p = wa.points.LeadCycleShapeCodes[lead][c][cycle_code::kPShape];
        if (p > 4) ++k5;
        if (p == 3) ++k3;
        if (p == 2) ++k2;
        if (p == 1) ++k1;
        if (p == 2 || p == 3 || p == 5) {
            score_sum += wa.points.PSearchValue[lead][c];
            ++kp;
        }
        const float d = std::fabs(row_st - wa.points.CycleMeasures[lead][c][cycle_field::kSt]);
        if (d < 5.0f) {
            deviation_sum += d;
            ++kd;
        }
    }
    const float score = kp > 0 ? score_sum / static_cast<float>(kp) : 0.0f;
    const float deviation = kd > 0 ? deviation_sum / static_cast<float>(kd) : 0.0f;

    const float rlf = wa.time.RecordLengthFactor;
    const int found = k3 + k1 + k5;
    long double factor = 0.0;
    if (8 * k5 > kd && (k5 >= 2 * rlf || (k5 >= rlf && k3 + k1 >= rlf)))
        factor = 0.9;
    else if (8 * found > kd && (found >= 2 * rlf || (found >= rlf && k2 > 0)))
        factor = 0.8;
    else if (k1 + k2 + k3 + k5 >= rlf)
        factor = 0.7;

    float amplitude = 0.0f;
    if (factor > 0) amplitude = static_cast<float>(factor * score / 10);
    if (amplitude < deviation) amplitude = deviation;
    return amplitude;
}

// Swing of the T-P segments of the lead: each segment from the previous T
// end (or 50 samples after the previous QRS end at a fast rate) to the QRS
// onset is walked for its extrema; the mean swing of the long segments
// raises the lead's noise level.
void RaiseNoiseFromTpSegments(int16_t group, int16_t lead) {
    WorkArea& wa = WA();
    FinalStageState& fs = wa.final_stage;
    const int16_t n = wa.cycles.CycleCount[group];
    int long_segments = 0;
    for (int16_t c = 2; c <= n; ++c) {
        const int32_t prev_tend = wa.twave.TEnd[group][c - 1];
        if (wa.lead_complexes.LeadMainPeak[lead][c] <= 0 || wa.lead_complexes.LeadQrsOnset[lead][c] <= 0 ||
            prev_tend <= 0)
            continue;
        const int32_t prev_qrs_end = wa.lead_complexes.LeadQrsEnd[lead][c - 1];
        const int32_t start =
            wa.beatpass.GroupMeanRrInterval[group] < 150 && prev_qrs_end > 0 ? prev_qrs_end + 50 : prev_tend;
        const int32_t end = wa.lead_complexes.LeadQrsOnset[lead][c];
        fs.InterbeatSegmentLength[lead][c] = ToInt16(static_cast<long long>(end) - start);
        if (fs.InterbeatSegmentLength[lead][c] >= 30) ++long_segments;
        WalkExtrema(start, end, lead, 1);
        fs.SegmentSwing[lead][c] = wa.detect.ExtremaSwing;
    }
    const int threshold = long_segments > Extended(0.5) * n ? 30 : 20;
    // The sum is held in 32 bits: 299 segments of a noisy lead pass 16 bits.
    int32_t sum = 0;
    int count = 0;
    for (int16_t c = 2; c <= n; ++c) {
        if (fs.InterbeatSegmentLength[lead][c] < threshold) continue;
        ++count;
        sum = AddInt32(sum, std::max(fs.SegmentSwing[lead][c], wa.noise.InterbeatSwing[lead][c]));
    }
    if (count > 2 * wa.time.RecordLengthFactor) {
        const int16_t mean = ToInt16(RoundHalfEven(static_cast<double>(sum) / count));
        if (mean > wa.noise.NoiseLevel[lead]) wa.noise.NoiseLevel[lead] = mean;
    }
}

// Lead fields 43 and 44 of every lead, in group and slot order.
void MeasureAtrialWavesAndNoise() {
    WorkArea& wa = WA();
    Tpar& m = wa.meas.Measurements;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int16_t k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
            const int16_t lead = LeadOfSlot(g, k);
            auto& row = m.Values[lead];
            row[lead_field::kAtrialWave] = 0.0f;
            const int16_t atrial = wa.atrial.AtrialWaveAmplitude[lead];
            if (atrial > 0 && AtrialWaveRhythm(m.EcgCodes[ecg_code::kRhythmClass]))
                row[lead_field::kAtrialWave] = static_cast<float>(atrial / 10.0);
            else if (AtrialActivityFlagged())
                row[lead_field::kAtrialWave] = AtrialActivityFromPSearch(g, lead);
            else
                RaiseNoiseFromTpSegments(g, lead);
            row[lead_field::kNoise] = static_cast<float>(wa.noise.NoiseLevel[lead] / 10.0);
        }
    }
}

// R plus the largest of S, Q and the first S.
float QrsSwing(const CheckedArray<float, 1, kCycleMeasures>& cycle) {
    return cycle[cycle_field::kR] +
           std::max({cycle[cycle_field::kS], cycle[cycle_field::kQ], cycle[cycle_field::kFirstS]});
}
float QrsSwing(const CheckedArray<float, 1, 46>& row) {
    return row[lead_field::kR] + std::max({row[lead_field::kS], row[lead_field::kQ], row[lead_field::kFirstS]});
}

// QRS alternation: cycles in which more than LeadQuorum2 leads of the group
// change their QRS swing against the lead row or against the previous cycle.
void DetectAlternation() {
    WorkArea& wa = WA();
    Tpar& m = wa.meas.Measurements;
    PerLead<float> previous;
    int alternating = 0;
    for (int16_t g = 1; g <= wa.layout.GroupCount; ++g) {
        for (int16_t c = 1; c <= wa.cycles.CycleCount[g] - 1; ++c) {
            if (wa.cycles.CycleStatus[g][c] != 0 || wa.averaging.AtypicalCycle[g][c] != 0) continue;
            int changed = 0;
            for (int16_t k = 1; k <= wa.layout.ChannelsPerGroup; ++k) {
                const int16_t lead = LeadOfSlot(g, k);
                const auto& cycle = wa.points.CycleMeasures[lead][c];
                const auto& row = m.Values[lead];
                const float a = QrsSwing(cycle);
                const float b = QrsSwing(row);
                const float r_change = std::fabs(cycle[cycle_field::kR] - row[lead_field::kR]);
                bool lead_changed = false;
                if (a != 0.0f && b != 0.0f) {
                    if (a > 20.0f && b > 20.0f)
                        lead_changed = std::fabs(a - b) > 6.0f || r_change > 5.0f;
                    else
                        lead_changed = std::fabs(a - b) > 5.0f || r_change > 4.0f;
                }
                if (!lead_changed && previous[lead] > 0.0f && a > 0.0f) {
                    const float limit = a > 20.0f && previous[lead] > 20.0f ? 6.0f : 5.0f;
                    lead_changed = std::fabs(a - previous[lead]) > limit;
                }
                previous[lead] = a;
                if (lead_changed) ++changed;
            }
            if (changed > wa.params.LeadQuorum2) ++alternating;
        }
    }
    if (alternating > 2 * wa.time.RecordLengthFactor) m.EcgCodes[ecg_code::kAlternation] = 2;
}

// QRS peaks of leads whose complexes kept their smoothed form under
// broadband noise.  The smoothing that holds the tremor down over such a
// complex lowers its sharp R and S peaks by a fifth; the average of the
// unsmoothed input over the cycles of the averaged cycle holds the tremor
// down as well, and the ratio of its peaks to those of the average of the
// samples the single cycles' waves are read on (UpwardPeakRatio,
// DownwardPeakRatio) gives the R and S waves of the lead row their height.
// Taken after the alternation test, which weighs the single cycles against
// the row on one footing, and before the QRS duration, whose choice of leads
// weighs each lead's R and S swing against 5 mm: a complex of low voltage
// whose peaks stood a fifth low under a light tremor left one lead or none
// above it, and the duration went unmeasured while every lead measured the
// complex's own width.
void RestoreSmoothedQrsPeaks() {
    WorkArea& wa = WA();
    for (int k = 1; k <= wa.layout.LeadCount; ++k) {
        const int16_t lead = wa.layout.LeadOrder[k];
        auto& row = wa.meas.Measurements.Values[lead];
        const float up = wa.averaging.UpwardPeakRatio[lead], down = wa.averaging.DownwardPeakRatio[lead];
        // The waves keep the 0.1 mm step of their measures.
        const auto raise = [&](int f, float ratio) {
            row[f] = static_cast<float>(RoundHalfEven(static_cast<double>(row[f] * ratio) * 10.0) / 10.0);
        };
        if (up > 0.0f)
            for (int f : {lead_field::kFirstR, lead_field::kSecondR, lead_field::kR}) raise(f, up);
        if (down > 0.0f)
            for (int f : {lead_field::kFirstS, lead_field::kSecondS, lead_field::kS}) raise(f, down);
        if (up > 0.0f || down > 0.0f)
            row[lead_field::kRPlusQOrS] = row[lead_field::kQ] > row[lead_field::kS]
                                              ? row[lead_field::kR] + row[lead_field::kQ]
                                              : row[lead_field::kR] + row[lead_field::kS];
    }
}

// The first QT against the RR interval (a QT cannot reach the next cycle's P
// onset), and the QTc by Bazett from it.  The QTc takes the early mean RR,
// but under muscle noise over the complexes (MuscleNoiseOverComplexes): there
// noise excursions taken for beats shorten the early mean, and the QTc takes
// the mean RR of the beats kept.
void CheckQtAndQtc() {
    WorkArea& wa = WA();
    Tpar& m = wa.meas.Measurements;
    float& measured = wa.mvalues.MeasuredQt;
    const double rr = wa.cycles.MeanRrInterval / 250.0;
    const double pq = m.Values[0][ecg_field::kPq];
    if (wa.cycles.MeanRrInterval > 0 && pq > 0 && measured > rr - pq) {
        measured = static_cast<float>(rr - pq);
        // A QT cut back so far that its QTc falls below 0.36 is dropped.
        if (measured / std::sqrt(rr) < 0.36) measured = 0.0f;
        m.Values[0][ecg_field::kQt] = measured;
    }
    const double qtc_rr = QtcRrInterval();
    if (m.Values[0][ecg_field::kQt] > 0.0f && qtc_rr > 0.0)
        m.Values[0][ecg_field::kQtc] = static_cast<float>(m.Values[0][ecg_field::kQt] / std::sqrt(qtc_rr / 250.0));
    wa.mvalues.ReportedQtLimit = wa.qtnorms.QtLimit > 0.0f ? wa.qtnorms.QtLimit : 0.0f;
}

// Rows 0 and 1 hold the rates of the rhythm analysis and of the final stage;
// a lowest and highest rate that do not enclose the heart rate are cleared.
void SetRateCells() {
    WorkArea& wa = WA();
    auto& row0 = wa.meas.Measurements.Values[0];
    auto& row1 = wa.meas.Measurements.Values[1];
    row1[ecg_field::kHeartRate] = wa.beatresults.HeartRate;
    row1[ecg_field::kLowestRate] = wa.beatresults.MinHeartRate;
    row1[ecg_field::kHighestRate] = wa.beatresults.MaxHeartRate;
    for (auto* row : {&row0, &row1}) {
        if ((*row)[ecg_field::kHeartRate] < (*row)[ecg_field::kLowestRate] ||
            (*row)[ecg_field::kHeartRate] > (*row)[ecg_field::kHighestRate]) {
            (*row)[ecg_field::kLowestRate] = 0.0f;
            (*row)[ecg_field::kHighestRate] = 0.0f;
        }
    }
    if (wa.rhythm.MaxRR > 0)
        row1[ecg_field::kLowestRate] = static_cast<float>(RoundHalfEven(15000.0 / wa.rhythm.MaxRR));
    // A ventricular rhythm beats at 350 per minute at the fastest.  On the
    // sine-like wave of a ventricular flutter, without a baseline between
    // its complexes, the point the detection takes moves along the wave from
    // beat to beat and some intervals of the beat list come out shorter than
    // any the ventricles make: the rates that the rate text of a fast rhythm
    // of wide complexes reads stop at 350 per minute, in both rows (the
    // answer's heart-rate entry reads the rhythm analysis's).  Fibrillation
    // conducted over an accessory pathway keeps its shortest interval.
    if (FastWideRhythm() && wa.meas.Measurements.EcgCodes[ecg_code::kRhythmClass] != kFibrillation)
        for (auto* row : {&row0, &row1})
            for (const int field : {ecg_field::kHeartRate, ecg_field::kLowestRate, ecg_field::kHighestRate})
                (*row)[field] = std::min((*row)[field], kFastestVentricularRate);
}

// Norm of the mean arterial pressure for the age, mmHg.
long double PressureNorm(int16_t age) {
    if (age < 19) return 82.4;
    if (age > 70) return 96.13;
    if (age >= 61) return 97.77;
    return (age - 18) * Extended(0.36) + 83;
}

void SetPatientCells() {
    WorkArea& wa = WA();
    Tpar& m = wa.meas.Measurements;
    const Ishod& record = wa.patient.CorePatientRecord;

    const int16_t days = record.Get16(Ishod::kDayCount);
    m.Values[0][ecg_field::kDayCount] = days > 0 ? days : 0.0f;

    const int16_t systolic = record.Get16(Ishod::kSystolic);
    const int16_t diastolic = record.Get16(Ishod::kDiastolic);
    if (systolic > 0 && diastolic > 0) {
        const long double mean = diastolic + static_cast<long double>(systolic - diastolic) / 3;
        m.EcgCodes[ecg_code::kRaisedPressure] = mean > Extended(1.2) * PressureNorm(wa.patient.PatientAge) ? 2 : 1;
    }

    // Only the ASCII range is upper-cased: a lower-case Cyrillic letter does
    // not count as male.
    std::string sex = record.GetText(Ishod::kSexLetter, Ishod::kSexLetterCapacity);
    for (char& ch : sex)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    m.EcgCodes[ecg_code::kSex] = sex == "М" ? 1 : 2;

    m.EcgCodes[ecg_code::kDiagnosis1] = record.Get16(Ishod::kDiagnosisCode1);
    m.EcgCodes[ecg_code::kDiagnosis2] = record.Get16(Ishod::kDiagnosisCode2);
    m.EcgCodes[ecg_code::kMedication] = record.Get16(Ishod::kExtraCode2);  // the medication code
}

}  // namespace

double QtcRrInterval() {
    const WorkArea& wa = WA();
    const bool noise_beats = MuscleNoiseOverComplexes() && !FastWideRhythm();
    double qtc_rr = noise_beats ? wa.cycles.MeanRrInterval : wa.beatresults.SavedMeanRrInterval;
    // Noise peaks kept among the beats still split some intervals, and their
    // mean reads a normal QT as a QTc of 0.50 s and more.  Where the beats'
    // main peaks repeat one interval the heart rate read is the rhythm's
    // (TakeRatesOfRegularBeatsUnderNoise): its longer interval stands for
    // that mean.  Elsewhere the heart rate is the early mean's, never longer.
    const float rate = wa.meas.Measurements.Values[0][ecg_field::kHeartRate];
    if (noise_beats && rate > 0.0f) qtc_rr = std::max(qtc_rr, 15000.0 / rate);
    // Under heavier noise peaks split the heart's intervals irregularly and
    // both fall short: the heart's interval joined over the noise peaks
    // (HeartIntervalOverNoisePeaks) stands for them where it is longer.
    if (noise_beats) qtc_rr = std::max(qtc_rr, static_cast<double>(HeartIntervalOverNoisePeaks()));
    return qtc_rr;
}

void ComputeGlobalMeasurements() {
    WorkArea& wa = WA();
    Tpar& m = wa.meas.Measurements;

    m.Values[0][ecg_field::kAge] = wa.patient.PatientAge;
    for (int k = 1; k <= wa.layout.LeadCount; ++k) {
        const int16_t lead = wa.layout.LeadOrder[k];
        m.Values[lead][lead_field::kTDifference] =
            m.Values[lead][lead_field::kTPositive] - m.Values[lead][lead_field::kTNegative];
    }
    MeasureAtrialWavesAndNoise();
    MeasureStAgainstFlutterBaseline();
    MeasureStApartFromBlockedPWave();
    m.EcgCodes[ecg_code::kConstitution] = wa.patient.CorePatientRecord.Get16(Ishod::kConstitution);
    DetectAlternation();
    RestoreSmoothedQrsPeaks();
    MeasureQrsDuration();
    MeasureElectricalAxis();
    CheckQtAndQtc();

    // Rhythm classes without a single PQ interval.
    const int16_t rhythm = m.EcgCodes[ecg_code::kRhythmClass];
    if (rhythm == 4 || rhythm == 6 || rhythm == 9 || rhythm == 10 || rhythm == 12 || rhythm == 13)
        m.EcgCodes[ecg_code::kPqChange] = 1;

    SetRateCells();
    SetPatientCells();

    // Sokolow index: S in V1 plus the larger R of V5 and V6 (V5 on a tie).
    const float r_v5 = m.Values[kLeadV5][lead_field::kR];
    const float r_v6 = m.Values[kLeadV6][lead_field::kR];
    m.Values[0][ecg_field::kSokolow] = m.Values[kLeadV1][lead_field::kS] + (r_v6 > r_v5 ? r_v6 : r_v5);
}

}  // namespace ecg
