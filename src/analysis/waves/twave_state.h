// The share of the analysis work area that the T-wave stage owns: the QT
// norms of the ECG, the T-wave end and QT of every group cycle, the
// delineation signal, the atrial-wave results and the working values of the
// T-wave end search.
//
// Units: positions are samples at 250 per second from 1 (0 = none); levels
// and amplitudes signal units of 10 microvolts; QtLimit seconds.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"
#include "base/checked.h"

namespace ecg {

// ---------------------------------------------------------------------------
// QT norms of the ECG from its heart rate, the patient's sex and age.  Set
// once per ECG by ComputeQtNorms before any T-wave end is searched; read by
// the T-wave end search, the atrial-wave analysis and the later stages (the
// measurement stage replaces ExpectedQtSamples by the measured QT).
struct QtNorms {
    int16_t QtNormMinSamples = 0;   // lower QT norm, samples
    int16_t QtNormMaxSamples = 0;   // upper QT norm, samples
    float QtLimit = 0.0f;           // upper QT limit, seconds (whole hundredths)
    int16_t ExpectedQtSamples = 0;  // QtLimit in samples
};

// ---------------------------------------------------------------------------
// T-wave end and QT of every group cycle.  Cleared and filled by the T-wave
// stage for every ECG; read by the delineation stage, which may move TEnd.
struct TWaveTables {
    // [group][cycle]: T-wave end of the cycle, 0 = none.  Entry [g][0] is the
    // estimated end of the T wave before the first cycle of the group.
    CheckedArray<CheckedArray<int32_t, 0, kMaxCycles>, 1, kMaxGroups> TEnd;
    // [group][cycle]: QT in samples (T-wave end minus fused QRS onset) as
    // measured, 0 = none; the correction of outlying ends moves TEnd only.
    CheckedArray<CheckedArray<int16_t, 1, kMaxCycles>, 1, kMaxGroups> QtSamples;
    // The QT (samples) that agrees best with the QT of all valid cycles; 0
    // when no cycle is valid.
    int16_t TypicalQt = 0;
};

// ---------------------------------------------------------------------------
// The delineation signal: a second copy of every lead, on which the T-wave
// end search, the isoline reference after the T wave and the delineation
// stage work.  Outside the QRS complexes it holds one value every 5 samples
// (positions 3, 8, 13, ...: the mean of the 5 analysis samples around it,
// re-smoothed in noisy leads); inside each QRS complex every analysis sample
// (smoothed in noisy leads), with single samples blanked where the QRS slope
// pauses.  Every other sample is NoSample.  Rebuilt by the T-wave stage for
// every ECG (samples 1 .. SampleCount + 200); the averaged-cycle measurement
// writes its own samples behind the record.
struct DelineationSignalArrays {
    LeadSignals DelineationSignal;
    // 1 when the lead's delineation signal holds at least one value after
    // its build-up: a lead without any is left out of the T-wave end search.
    PerLead<uint8_t> DelineationHasValue;
};

// ---------------------------------------------------------------------------
// Results of the atrial-wave analysis.  Cleared by the T-wave stage before it
// runs the analysis; read by the rhythm analysis, the ST-T delineation and
// the measurements.
struct AtrialWaveResults {
    PerLead<int16_t> AtrialWaveAmplitude;  // typical atrial wave height of each lead, 0 = none
    int16_t AtrialAmplitudeSum = 0;        // sum of the typical heights of the searches that found waves
    int16_t AtrialAmplitudeMax = 0;        // largest typical height
    int16_t AtrialRate = 0;                // atrial rate per minute, 0 = none
    // 1 where the stretch between wide complexes shows the sawtooth of a
    // flutter conducted 2:1 (flutter_sawtooth.h), whose waves the complexes
    // hide from the search: the delineation keeps them out of the complexes.
    uint8_t SawtoothBetweenWideComplexes = 0;
};

// ---------------------------------------------------------------------------
// Working record of one lead within one cycle's T-wave end search; all fields
// are 0 at the start of every cycle's search.
struct TWaveLeadScan {
    int32_t PositivePeakPos = 0;     // retained maximum of the T-wave region
    int32_t PositivePeakHeight = 0;  // its height over the baseline line
    int32_t NegativePeakPos = 0;     // retained minimum
    int32_t NegativePeakHeight = 0;
    int32_t ApexPos = 0;             // apex chosen for the slope walk
    int32_t ApexHeight = 0;
    int32_t LeadTEnd = 0;            // the lead's T-wave end, 0 = none
    int32_t LateTEnd = 0;            // a later end candidate
    int32_t ApexToEndDrop = 0;       // delineation signal at the apex minus at the end
    int32_t FurtherDrop = 0;         // fall over the 15 samples after the end, 0 = not measured
    int32_t SteepestStep = 0;        // steepest 5-sample difference of the descent; |.| is the lead's weight
    int32_t TangentEnd = 0;          // where the tangent at the steepest point meets the baseline line
};

// Window values of the cycle being searched, the baseline line of the lead
// being searched and the per-lead working records.  Written by the T-wave
// end search for every cycle; the slope walk reads them.
struct TWaveEndSearch {
    int32_t QtLimitPos = 0;      // onset + the QT limit in samples
    int16_t QtMinPos = 0;        // onset + QtNormMinSamples
    int16_t QtMaxPos = 0;        // onset + QtNormMaxSamples
    int32_t NextOnsetLimit = 0;  // 5 before the next fused onset, or SampleCount - 10 for the last cycle
    int32_t TSearchEnd = 0;      // end of the slope walks
    int32_t TApexLimit = 0;      // end of the apex walk
    int32_t TWalkStart = 0;      // start of the apex walk
    // Baseline line of the lead: height of p over it is
    // D[p] - BaselineLevel - round((p - BaselinePos) x BaselineSlope).
    int32_t BaselinePos = 0;
    int16_t BaselineLevel = 0;
    float BaselineSlope = 0.0f;  // signal units per sample
    PerLead<TWaveLeadScan> LeadScan;
};

}  // namespace ecg
