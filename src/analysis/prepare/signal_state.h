// The share of the analysis work area that the signal preparation writes:
// sample counts and time base, the signal arrays, the analysis parameters
// and the pacing spikes.  Every later stage reads them.
//
// Units as in analysis_limits.h.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"
#include "base/checked.h"

namespace ecg {

// ---------------------------------------------------------------------------
// Sample counts and time base.  Filled by the signal preparation and the
// analysis parameters (which cap SampleCount) for every analysed ECG; read by
// every stage.  The averaged-cycle measurement moves SampleCount for a while
// and restores it.
struct SampleTimeBase {
    // Samples per lead as loaded at the input rate; after a 1000-per-second
    // input has been halved, the number of 500-per-second samples.
    int32_t LoadedSampleCount = 0;
    // Samples per lead at 250 per second, at most 15000: the bound of every
    // sample loop of the analysis.
    int32_t SampleCount = 0;
    // First sample after the record where the 200-sample averaged cycle is
    // pasted: max(SampleCount, 2500); AveragedCycleEnd = start + 200.  Lead
    // copies into LeadWorkBuffer run up to AveragedCycleEnd.
    int32_t AveragedCycleStart = 0;
    int32_t AveragedCycleEnd = 0;
    // SampleCount / 2500: record length in units of 10 s, the multiplier of
    // the minimum cycle and wave counts of all stages.
    float RecordLengthFactor = 0.0f;
    int16_t InputSampleRate = 0;  // 250, 500 or 1000 as loaded (500 after halving 1000)
};

// ---------------------------------------------------------------------------
// Signal arrays, int16 in signal units.  Filled by the signal preparation for
// every analysed ECG; positions it does not write hold 0 from the per-ECG
// reset of the work area.
struct SignalArrays {
    LeadSignals InputSignal1000;  // the ECG at 1000 per second as taken from the patient object
    LeadSignals InputSignal500;   // at 500 per second as taken, or halved from 1000
    LeadSignals InputSignal250;   // at 250 per second as taken, or reduced from 500
    LeadSignals SmoothedSignal;   // 250 per second after the mains-interference filter
    // The analysis signal of every lead: built per group, QRS complexes
    // restored per cycle, spikes bridged; the averaged cycle is pasted after
    // the record by the measurement stage.  Read by the detection and by all
    // later stages.
    LeadSignals AnalysisSignal;
    LeadSignals GroupSignalCopy;  // the group's leads as prepared, handed back to the patient object
    // One-lead work copy of one lead of AnalysisSignal for the slope scan, the
    // beat pass and the QRS localization (the measurement stage puts an
    // averaged cycle in it).  Whoever uses it fills it first.
    OneLeadSignal LeadWorkBuffer;
    // One-lead scratch of the mains filters, the group-signal builder and the
    // atrial-wave search.
    OneLeadSignal OneLeadBuffer;
};

// ---------------------------------------------------------------------------
// Analysis parameters.  Set for every analysed ECG by SetupAnalysisParameters
// (before the signals are prepared); values it does not assign (for example
// every threshold when ChannelsPerGroup is outside 1..12) stay 0 from the
// per-ECG reset of the work area.  Read by the voting steps of all stages.
struct AnalysisParameters {
    // Minimum numbers of agreeing leads in the multi-lead votes, by
    // ChannelsPerGroup.
    int16_t LeadQuorum1 = 0, LeadQuorum2 = 0, LeadQuorum3 = 0, LeadQuorum4 = 0;
    int16_t LeadQuorum5 = 0, LeadQuorum6 = 0, LeadQuorum7 = 0, LeadQuorum8 = 0;
    float LeadQuorumReal = 0.0f;   // real-valued lead-count threshold of the ectopy stages
    float LeadShareFactor = 0.0f;  // factor on lead counts of the P-wave, rhythm and ectopy stages
    // Limits for the sum of the atrial-wave amplitudes over the leads
    // (flutter and fibrillation decision), by LeadCount.
    int16_t AtrialSumLimit1 = 0, AtrialSumLimit2 = 0, AtrialSumLimit3 = 0;
    // A diagnosis code of the patient or a carried code is 6, 7 or 12.
    uint8_t DiagnosisGroupFlag = 0;
    // Spike search windows (samples) of the QRS-end delineation with a pacemaker.
    int16_t SpikeWindow1 = 0, SpikeWindow2 = 0;
    // Trace switches of the stages: above 0 they would build trace lines,
    // which go nowhere.
    int16_t TraceBeats = 0, TraceCycles = 0, TraceTEnd = 0, TraceVertices = 0, TracePoints = 0,
            TraceRhythm = 0;
    uint8_t SaveFindingSnapshots = 0;  // would let the conclusion rules save their flags to files
    int16_t TableTraceLevel = 0;       // trace level of the decision-table loaders
    int16_t TableLoadError = 0;        // error code of the decision-table loaders
};

// ---------------------------------------------------------------------------
// Pacing spikes and lead measures of the group-signal builder.  Filled per
// group by the pacing-spike detection and the group-signal builder at load
// time; read by the complex restoration and the 500-per-second processing.
struct PacingSpikeState {
    PerGroup<int16_t> GroupSpikeCount;  // spikes found per group, at most 300
    // First and last sample of each spike: [group 1..3][spike 1..300].
    CheckedArray<CheckedArray<int16_t, 1, kMaxCycles>, 1, kMaxGroups> GroupSpikeStart;
    CheckedArray<CheckedArray<int16_t, 1, kMaxCycles>, 1, kMaxGroups> GroupSpikeEnd;
    PerLead<int32_t> LeadOscillation;  // measure of the alternations of each lead's analysis signal
};

}  // namespace ecg
