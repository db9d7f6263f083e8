// Two late finishing steps of the measurement record.
//
// RoundResults rounds the whole-ECG intervals to hundredths of a second and
// stores the upper QT limit in row 1 field 46.
//
// AdjustLowAmplitudes removes from every lead's small amplitudes the part
// that the lead's atrial waves or noise can explain.  The disturbance level
// of a lead (mm) is its atrial-wave amplitude in fibrillation, flutter or
// atrial tachycardia (halved outside flutter), at least half its noise
// value.  Above 0.1 mm the Q amplitude (not under muscle noise over the
// complexes, where it is the averaged cycle's) and the negative T phase are pulled
// toward their mean over the usable cycles, the ST deviation toward zero
// (in a noisy lead by the atrial-wave part alone), a tall positive T is
// lowered, and the T-wave type (per-lead code 5) is
// decided again; at or below it only a small negative phase of a biphasic T
// is reduced by the largest atrial wave.  Last, a two-peaked QRS shape class
// (per-lead code 6) whose peaks are of the order of the disturbance is
// cleared.
#include <cmath>

#include "analysis/beatpass/fast_wide_rhythm.h"
#include "analysis/measurement/measurement_operations.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"
#include "records/tpar.h"

namespace ecg {

using namespace tpar;
using namespace tpar::rhythm_flag;

namespace {

// Whole-ECG fields rounded to 0.01 s: P duration, PQ, QRS, QT, PQ min and
// max, QTc.
inline constexpr int kRoundedFields[] = {tpar::ecg_field::kPDuration, tpar::ecg_field::kPq,
                                        tpar::ecg_field::kQrs,       tpar::ecg_field::kQt,
                                        tpar::ecg_field::kSmallestPq, tpar::ecg_field::kLargestPq,
                                        tpar::ecg_field::kQtc};
// Lead fields pulled toward their cycle values: Q, ST, T-.
inline constexpr int kCorrectedFields[] = {tpar::lead_field::kQ, tpar::lead_field::kSt,
                                           tpar::lead_field::kTNegative};

// T-wave types (per-lead code 5).
inline constexpr int16_t kTPositive = 2;
inline constexpr int16_t kTDeepNegative = 3;
inline constexpr int16_t kTBiphasic = 4;
inline constexpr int16_t kTFlat = 7;
inline constexpr int16_t kTNegative = 10;
// QRS shape classes (per-lead code 6).
inline constexpr int16_t kSecondRForm = 5;
inline constexpr int16_t kNotchedForm = 6;

inline constexpr int16_t kLeadI = 1, kLeadAVL = 5, kLeadV4 = 10, kLeadV5 = 11, kLeadV6 = 12;

float RoundToHundredths(float seconds) {
    const float hundredths = seconds * 100.0f;
    return static_cast<float>(RoundHalfEven(hundredths) / 100.0);
}

// Diagnosis codes that soften the T-wave rules.
bool TSofteningDiagnosis(int16_t code) { return code == 4 || code == 5 || code == 6 || code == 7 || code == 12; }

// The atrial-wave part of the lead's disturbance level, mm: its atrial-wave
// amplitude in fibrillation, flutter or atrial tachycardia (0 otherwise).
float AtrialWaveLevel(int16_t lead) {
    const WorkArea& wa = WA();
    const auto& flags = wa.final_stage.RhythmFlags;
    const auto& row = wa.meas.Measurements.Values[lead];
    float level = 0.0f;
    if (flags[kFibrillation] || flags[kFlutterRegular] || flags[kFlutterIrregular] || flags[kAtrialTachycardia]) {
        level = row[lead_field::kAtrialWave];
        if (!flags[kFlutterRegular] && !flags[kFlutterIrregular]) level = level * 0.5f;
        const double own = wa.atrial.AtrialWaveAmplitude[lead] / 10.0;
        if (level < own) level = static_cast<float>(own);
        if (wa.atrial.AtrialAmplitudeMax / 50.0 > 0.5 && row[lead_field::kP] > level) level = row[lead_field::kP];
    }
    return level;
}

// Disturbance level of the lead, mm: the atrial-wave part, at least half
// the lead's noise value.
float DisturbanceLevel(int16_t lead) {
    const auto& row = WA().meas.Measurements.Values[lead];
    const float level = AtrialWaveLevel(lead);
    return row[lead_field::kNoise] / 2.0f > level ? row[lead_field::kNoise] / 2.0f : level;
}

// Mean of field f over the lead's usable cycles (normal or supraventricular,
// typical, anchored, delineated); 0 when there is none.
float UsableCycleMean(int16_t group, int16_t lead, int f) {
    const WorkArea& wa = WA();
    float sum = 0.0f;
    int count = 0;
    for (int16_t c = 1; c <= wa.cycles.CycleCount[group]; ++c) {
        const uint8_t status = wa.cycles.CycleStatus[group][c];
        if ((status != 0 && status != 1) || wa.averaging.AtypicalCycle[group][c] != 0 ||
            wa.points.CycleReference[group][c] <= 0 || wa.points.DelineationFailed[lead][c] != 0)
            continue;
        sum += wa.points.CycleMeasures[lead][c][f];
        ++count;
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

int16_t TWaveType(float t_plus, float t_minus) {
    if (t_plus >= Extended(0.6) && t_minus >= Extended(0.6) && t_plus / 4.0f < t_minus) return kTBiphasic;
    if (t_plus >= Extended(0.9) && t_minus >= Extended(0.9)) return kTBiphasic;
    if (t_plus > Extended(0.8)) return kTPositive;
    if (t_minus > 2.0f) return kTDeepNegative;
    if (t_plus < t_minus && t_minus > Extended(0.3)) return kTNegative;
    return kTFlat;
}

// A low positive T against a tall R is flat; children keep positive T
// waves in the left chest leads.
void ReviewLowPositiveT(int16_t lead) {
    WorkArea& wa = WA();
    auto& row = wa.meas.Measurements.Values[lead];
    int16_t& t_type = wa.meas.Measurements.LeadCodes[lead][lead_code::kTType];
    if (t_type != kTPositive || !(row[lead_field::kTPositive] < Extended(1.4))) return;
    const bool left_lead = lead == kLeadI || lead == kLeadAVL || lead == kLeadV5 || lead == kLeadV6;
    const float d = left_lead ? 12.0f : 10.0f;
    const Ishod& record = wa.patient.CorePatientRecord;
    const bool no_margin = TSofteningDiagnosis(record.Get16(Ishod::kDiagnosisCode1)) ||
                           TSofteningDiagnosis(record.Get16(Ishod::kDiagnosisCode2)) ||
                           row[lead_field::kTPositive] < 1.0f;
    const long double margin = no_margin ? 0.0 : 0.2;
    t_type = row[lead_field::kTPositive] + margin < row[lead_field::kR] / d ? kTFlat : kTPositive;
    const int16_t age = wa.patient.PatientAge;
    if (age < 17 && (lead == kLeadV4 || lead == kLeadV5 || lead == kLeadV6) &&
        row[lead_field::kTPositive] > Extended(0.7))
        t_type = kTPositive;
    if (age < 8 && lead == kLeadV4 && row[lead_field::kTPositive] >= row[lead_field::kTNegative]) t_type = kTPositive;
}

void CorrectLead(int16_t group, int16_t lead, float level, float st_level) {
    WorkArea& wa = WA();
    const bool keep_averaged_q = MuscleNoiseOverComplexes() && !FastWideRhythm();
    auto& row = wa.meas.Measurements.Values[lead];
    auto& codes = wa.meas.Measurements.LeadCodes[lead];
    if (level > Extended(0.1)) {
        for (const int f : kCorrectedFields) {
            float& v = row[f];
            if (f == lead_field::kSt) {
                // ST: toward zero, by a level above 0.1 mm.
                if (!(st_level > Extended(0.1))) continue;
                if (std::abs(v) <= st_level)
                    v = 0.0f;
                else
                    v = v > 0.0f ? v - st_level : v + st_level;
                continue;
            }
            // Q and T-: toward their mean over the cycles.  Under muscle
            // noise over the complexes the Q was read off the averaged
            // cycle; the single beats' Q is the tremor's.
            if (f == lead_field::kQ && keep_averaged_q) continue;
            const float mean = UsableCycleMean(group, lead, f);
            if (v > mean)
                v = v - level < mean ? mean : v - level;
            else if (v < mean)
                v = v + level > mean ? mean : v + level;
        }
        if (row[lead_field::kTPositive] >= row[lead_field::kR]) {
            row[lead_field::kTPositive] = row[lead_field::kTPositive] - level;
            if (row[lead_field::kR] / 2.0f > row[lead_field::kTPositive])
                row[lead_field::kTPositive] = row[lead_field::kR] / 2.0f;
        }
        codes[lead_code::kTType] = TWaveType(row[lead_field::kTPositive], row[lead_field::kTNegative]);
        ReviewLowPositiveT(lead);
    } else {
        const double largest_atrial = wa.atrial.AtrialAmplitudeMax / 50.0;
        if (codes[lead_code::kTType] == kTBiphasic && row[lead_field::kTNegative] < 1.0f && largest_atrial > 0.5) {
            row[lead_field::kTNegative] = static_cast<float>(row[lead_field::kTNegative] - largest_atrial);
            if (row[lead_field::kTNegative] < 0.0f) row[lead_field::kTNegative] = 0.0f;
            codes[lead_code::kTType] = row[lead_field::kTPositive] > Extended(0.8) ? kTPositive : kTFlat;
        }
    }
    // A tall complex with a late intrinsicoid deflection keeps its form.
    if (row[lead_field::kR] > 7.0f && row[lead_field::kIntrinsicoid] > Extended(0.04)) return;
    const long double peak_limit = Extended(1.8) * level;
    if (codes[lead_code::kQrsShape] == kSecondRForm &&
        (row[lead_field::kFirstR] < peak_limit || row[lead_field::kSecondR] < peak_limit))
        codes[lead_code::kQrsShape] = 0;
    if (codes[lead_code::kQrsShape] == kNotchedForm && level > Extended(0.4)) codes[lead_code::kQrsShape] = 0;
}

}  // namespace

void RoundResults() {
    WorkArea& wa = WA();
    auto& row0 = wa.meas.Measurements.Values[0];
    for (const int f : kRoundedFields) row0[f] = RoundToHundredths(row0[f]);
    wa.meas.Measurements.Values[1][ecg_field::kUpperQtLimit] = RoundToHundredths(wa.qtnorms.QtLimit);
}

void AdjustLowAmplitudes() {
    const LeadLayoutState& layout = WA().layout;
    for (int16_t g = 1; g <= layout.GroupCount; ++g) {
        for (int16_t k = 1; k <= layout.ChannelsPerGroup; ++k) {
            const int16_t lead = LeadOfSlot(g, k);
            // The ST deviation is read off the summary and averaged cycles,
            // which hold the lead's noise down: under skeletal-muscle noise
            // (an inter-beat swing of 30 microvolts or more) an ST raised
            // 0.12 mV reads 0.11 to 0.13 mV there, and half the lead's noise
            // value (0.2 to 0.4 mm) taken from it left 0.08 to 0.10 mV.  In
            // such a lead only the atrial waves, which stand over the ST
            // segment of every cycle, are taken from it.
            const float level = DisturbanceLevel(lead);
            CorrectLead(g, lead, level, WA().noise.NoiseLevel[lead] >= kBroadbandNoiseLevel ? AtrialWaveLevel(lead) : level);
        }
    }
}

}  // namespace ecg
