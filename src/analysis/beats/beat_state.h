// The share of the analysis work area that the signal preparation and the
// beat detection own: sample counts and time base, the signal arrays, the
// analysis parameters, the pacing spikes, the per-lead candidate tables of the
// R-peak detection, the per-lead reference values, the lead ranking, the cycle
// list of a lead group and the tables of the beat pass.
//
// Units, everywhere below unless a comment says otherwise:
//   positions  sample indexes at 250 samples per second, from 1 (0 = none);
//   amplitudes signal units of 10 microvolts;
//   intervals  samples (4 ms each).
// Leads are numbered 1..12 (I, II, III, aVR, aVL, aVF, V1..V6), lead groups
// 1..3, cycles 1..300 within a group; entry 0 of the per-cycle tables stands
// for the averaged cycle and is cleared with the rest.
#pragma once

#include <cstdint>

#include "base/checked.h"

namespace ecg {

// ---------------------------------------------------------------------------
// Limits and constants of the detection.

inline constexpr int kLeadCount = 12;             // leads of a full recording
inline constexpr int kMaxGroups = 3;              // one, two or three lead groups
inline constexpr int kMaxSamples = 70000;         // bound of every signal array
inline constexpr int kMaxCycles = 300;            // cycles per group, entries per lead
inline constexpr int kAnalysisRate = 250;         // samples per second of the analysis
inline constexpr int kMaxAnalysisSamples = 15000; // 60 s: the analysis reads no further
inline constexpr int kTenSeconds = 2500;          // samples in 10 s at 250 per second
inline constexpr int kAveragedCycleLength = 200;  // samples of the pasted averaged cycle
inline constexpr int16_t kNoSample = -32000;      // missing or blanked sample
inline constexpr int kScanMargin = 20;            // start of the slope scan, margin of the refill window
inline constexpr int kMatchTolerance = 40;        // complexes of two leads closer than this are one beat
inline constexpr int kSurveyComplexes = 15;       // complexes the survey scan collects
inline constexpr int kNoReference = -32000;       // HR0 / HS0 of a lead without a reference beat
inline constexpr float kNoSlope = -100.0f;        // LeadIsolineSlope of a pair of complexes without a slope

// Sample arrays: [lead 1..12][sample 1..70000].
using LeadSignals = CheckedArray<CheckedArray<int16_t, 1, kMaxSamples>, 1, kLeadCount>;
using OneLeadSignal = CheckedArray<int16_t, 1, kMaxSamples>;
// Per-lead, per-entry tables: [lead 1..12][entry 0..300].
template <typename T>
using LeadCycleTable = CheckedArray<CheckedArray<T, 0, kMaxCycles>, 1, kLeadCount>;
template <typename T>
using PerLead = CheckedArray<T, 1, kLeadCount>;
template <typename T>
using PerGroup = CheckedArray<T, 1, kMaxGroups>;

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
// every analysed ECG; arrays and positions it does not rewrite keep what an
// earlier ECG left.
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
// every threshold when ChannelsPerGroup is outside 1..12) keep what the
// previous ECG left.  Read by the voting steps of all stages.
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

// ---------------------------------------------------------------------------
// Per-lead candidate tables of a lead group: one entry per detected complex.
// DetectRPeaks clears the group's leads (entries 0..300) at every call, the
// slope scan appends one entry per accepted complex, the cycle list merges,
// removes and inserts entries so that entry k of every lead of a multi-lead
// group holds its complex of cycle k (a zero entry where none was found); the
// beat pass and the QRS localization reorganise and complete them.  The
// later stages read them as the per-lead, per-cycle QRS points.
struct CandidateTables {
    // The nine QRS points of a complex, in their fixed order.
    LeadCycleTable<int32_t> LeadQrsOnset;         // start (left foot) of the complex
    LeadCycleTable<int32_t> LeadPeakLeftFoot;     // filled by the QRS localization
    LeadCycleTable<int32_t> LeadEarlierQrsOnset;  // filled by the QRS localization
    LeadCycleTable<int32_t> LeadEarlierLeftFoot;  // filled by the QRS localization
    LeadCycleTable<int32_t> LeadMainPeak;         // highest sample of the complex
    LeadCycleTable<int32_t> LeadPeakRightFoot;    // lowest sample after the peak
    LeadCycleTable<int32_t> LeadQrsEndFirst;      // filled by the QRS localization
    LeadCycleTable<int32_t> LeadQrsEndSecond;     // filled by the QRS localization
    LeadCycleTable<int32_t> LeadQrsEnd;           // end (right foot) of the complex

    LeadCycleTable<int16_t> BeatAmplitude;      // value at the peak minus value at the lowest point
    LeadCycleTable<int16_t> BeatHR;             // R height: peak minus onset value, at least 0
    LeadCycleTable<int16_t> BeatHS;             // S depth: amplitude minus R height, at least 0
    LeadCycleTable<int16_t> BeatWidth;          // end minus onset
    LeadCycleTable<int16_t> BeatPeakWidth40;    // width of the peak at 40 % of BeatHR (BeatUpperWidth)
    LeadCycleTable<int16_t> BeatTroughWidth40;  // width of the trough at 40 % of BeatHS (BeatLowerWidth)
    // Class of the complex in this lead: 0 normal; 4 large baseline step and
    // 5 baseline step from the scan; the beat pass sets 3, 4 and 5 as well.
    LeadCycleTable<uint8_t> LeadCycleClass;
    // Cycle number assigned to the entry (0 = none); used only while the
    // cycle list is built.
    LeadCycleTable<int16_t> CandidateCycle;
    // Entries in use per lead; the reference-beat selection reuses it for the
    // length of LeadBeatOrder.
    PerLead<int16_t> LeadCandidateCount;
    // [lead][position 1..300]: cycle numbers of the lead's beats that may
    // serve as reference (normal status, main peak, amplitude above 15),
    // widest QRS first; 0 past the list.  Rewritten for the group's leads by
    // every reference-beat selection (OrderLeadBeats).
    CheckedArray<CheckedArray<int16_t, 1, kMaxCycles>, 1, kLeadCount> LeadBeatOrder;
};

// ---------------------------------------------------------------------------
// Per-lead reference values.  The R-peak detection sets the amplitude, R and
// S references from each scan; the reference-beat selection of the beat pass
// replaces them (-32000 in HR0 / HS0: the lead has no reference).  Every
// complex is judged against them; the delineation stage reads them too.
struct LeadReferences {
    PerLead<int32_t> RefBeatAmplitude;  // second largest survey amplitude
    PerLead<int32_t> HR0;               // third largest R height in the first 10 s
    PerLead<int32_t> HS0;               // third largest S depth in the first 10 s
    PerLead<int32_t> RefBeatScore;      // reference QRS width
    PerLead<int32_t> RefBeatPeakWidth40;
    PerLead<int32_t> RefBeatTroughWidth40;
    // Amplitude below which the slope scan rejects small complexes; 0
    // disables the rejection (survey and refill scans).
    PerLead<int32_t> LeadReferenceAmplitude;
    int16_t RefGroupWidth = 0;        // reference width of the group
    float RefScoreThreshold = 0.0f;   // RefGroupWidth / 250: the same in seconds
};

// ---------------------------------------------------------------------------
// Lead ranking of every group.  LeadOrderByHS0 is written by the R-peak
// detection at every call (the group's leads by their reference R height and
// S depth, strongest first; 0 past the group's channels), LeadProcessingOrder
// by the beat pass.  Read by the cycle list, the group-signal builder, the
// beat pass, the QRS fusion and the atrial-wave analysis.
struct LeadRanking {
    CheckedArray<CheckedArray<uint8_t, 1, kLeadCount>, 1, kMaxGroups> LeadOrderByHS0;
    CheckedArray<CheckedArray<uint8_t, 1, kLeadCount>, 1, kMaxGroups> LeadProcessingOrder;
};

// ---------------------------------------------------------------------------
// Cycle list.  CycleCount and the cycle list of the group being detected are
// rebuilt by the R-peak detection at every call; the beat pass deletes cycles
// (lowering CycleCount and shifting the per-cycle tables) and sets the cycle
// status; the later stages read and extend both.
struct CycleList {
    // Status of each cycle: 0 normal, 3 excluded from analysis, 4 deviating
    // complex of ventricular kind; further codes from the later stages.
    CheckedArray<CheckedArray<uint8_t, 1, kMaxCycles>, 1, kMaxGroups> CycleStatus;
    PerGroup<int16_t> CycleCount;  // cycles per group, 0..300
    // Reference sample of each cycle of the group being detected, ascending:
    // the peak or trough of the complex that opened the cycle.
    CheckedArray<int32_t, 0, kMaxCycles> CyclePosition;
    // Consensus QRS onset and end of each cycle of the group being detected
    // (0 = no consensus).
    CheckedArray<int32_t, 0, kMaxCycles> CycleOnsetAnchor;
    CheckedArray<int32_t, 0, kMaxCycles> CycleEndAnchor;
    // Mean distance between consecutive cycles; the cycle list sets it per
    // group, the beat pass and the rhythm analysis recompute it.
    int16_t MeanRrInterval = 0;
    // Per entry of the lead scanned last: activity of the surroundings of the
    // complex (single-channel groups only, else 0).
    CheckedArray<int16_t, 1, kMaxCycles> GroupBeatAmplitude;
};

// ---------------------------------------------------------------------------
// Working values of the R-peak detection, used by no other stage (except
// ExtremaSwing, the result of the extremum walker).  Overwritten at every
// call of the detection.
struct DetectionWork {
    int32_t SlopeScanEnd = 0;    // last position of the slope scan
    int16_t MeanRegularRr = 0;   // the lead's mean regular RR from the survey (single channel), else 0
    // Single channel only: element 1 is the position of the first survey
    // complex, element i the distance between survey peaks i - 1 and i.
    CheckedArray<int16_t, 1, kMaxCycles> RrList;
    int16_t SurveyRrMean = 0;    // rounded mean of the regular survey intervals
    int16_t RegularRrLimit = 0;  // min(90, round(0.95 x SurveyRrMean))
    // CyclePosition[c + 1] - CyclePosition[c] of the cycle list as first
    // merged; 0 where either is missing.
    CheckedArray<int16_t, 1, kMaxCycles> CycleIntervals;
    int16_t ExtremaSwing = 0;    // result of the extremum walker (mean half-swing)
};

// ---------------------------------------------------------------------------
// Tables of the beat pass.  Reset at the start of the beat pass (the group
// tables for the ECG's groups, the per-lead tables for all twelve leads) and
// filled by it; read by its operations and by the later stages.  A beat is one
// index into all of them: removing or inserting a beat moves them together.
struct BeatPassTables {
    // [group][c]: QRS onset of cycle c + 1 minus that of cycle c; [g][0] the
    // stretch before the first cycle, [g][CycleCount] the stretch after the
    // last one less a 20-sample margin; 0 = none.
    CheckedArray<CheckedArray<int16_t, 0, kMaxCycles>, 1, kMaxGroups> CycleRrIntervals;
    PerGroup<int16_t> GroupMeanRrInterval;  // mean RR of each group
    // 1 when the lead's signal at the start of the cycle's QRS search lies
    // more than 25 units off the cycle's isoline line.
    LeadCycleTable<uint8_t> BeatBaselineDisturbed;
    uint8_t BeatReclassPass = 0;  // 0 first run of a classification loop, 1 its repetition
    uint8_t BeatPassStage = 0;    // 1 first classification loop, 2 from the slope comparison on
    uint8_t VentricularEctopyCode = 0;  // set to 1 by the morphology classification
    // Isoline slope of each lead and cycle, signal units per sample; kNoSlope
    // (-100) = none.
    LeadCycleTable<float> LeadIsolineSlope;
    // QRS onset and end of each beat fused across the group's leads, samples;
    // 0 = none.
    CheckedArray<CheckedArray<int32_t, 1, kMaxCycles>, 1, kMaxGroups> FusedQrsOnset;
    CheckedArray<CheckedArray<int32_t, 1, kMaxCycles>, 1, kMaxGroups> FusedQrsEnd;
    // Mean RR of each group as first computed from the consensus positions,
    // before the classification sweeps refresh GroupMeanRrInterval.
    PerGroup<int16_t> FirstGroupMeanRrInterval;
    // Code of the rhythm irregularity tests per group and beat: 0 none, 1 short
    // interval, 5 short then longer, 6 pause, 7 two intervals short together,
    // 8 long interval.  A finding about interval k is stored on beat k + 1.
    CheckedArray<CheckedArray<uint8_t, 1, kMaxCycles>, 1, kMaxGroups> CycleRhythmCode;
    // The isoline line of each lead and beat: the sample at the right end of a
    // flat stretch before the QRS (0 = none) and the stretch's length in
    // samples, a multiple of 5 (0 = none).
    LeadCycleTable<int32_t> LeadIsolineReference;
    LeadCycleTable<int16_t> LeadIsolineLength;
};

// ---------------------------------------------------------------------------
// Rates and rhythm values the beat pass leaves for the later stages and the
// measurement record.  Reset at the start of the beat pass.
struct BeatPassResults {
    int16_t HeartRate = 0;         // beats per minute from the final mean RR
    // While the beat pass runs: the longest and the shortest qualifying RR
    // interval in samples (1000 = none found yet); at its end the lowest and
    // highest rate per minute they give.
    int16_t MinHeartRate = 0;
    int16_t MaxHeartRate = 0;
    int16_t MeanRrHeartRate = 0;   // beats per minute from the early mean RR
    int16_t SavedMeanRrInterval = 0;  // the early mean RR, samples
    int32_t NormalMeanRrInterval = 0; // mean RR over pairs of normal beats, samples
    uint8_t RrIrregular = 0;       // the rhythm is irregular
};

// ---------------------------------------------------------------------------
// Kept for the life of the process: inputs of the detection that no part of
// the system fills or changes.  No reset of the per-ECG state touches them.
struct PersistentDetectionSettings {
    // Pacing settings behind the pacemaker spike windows; start at 0.
    int16_t PacingSetting1 = 0;
    int16_t PacingSetting2 = 0;
    // Marked pacing spikes for the spike blanking: first sample of each spike
    // (the list ends at the first entry not above 0) and three widths each.
    CheckedArray<int32_t, 1, 20> SpikePositions;
    CheckedArray<CheckedArray<int16_t, 1, 3>, 1, 20> SpikeWidths;
};

}  // namespace ecg
