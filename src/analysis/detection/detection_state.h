// The share of the analysis work area that the R-peak detection owns: the
// per-lead candidate tables, the per-lead reference values, the lead
// ranking, the cycle list of a lead group, the working values of the
// detection and the detection inputs kept for the life of the process.
//
// Units as in analysis_limits.h.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"
#include "base/checked.h"

namespace ecg {

// ---------------------------------------------------------------------------
// Constants of the detection.

inline constexpr int kScanMargin = 20;            // start of the slope scan, margin of the refill window
inline constexpr int kMatchTolerance = 40;        // complexes of two leads closer than this are one beat
inline constexpr int kSurveyComplexes = 15;       // complexes the survey scan collects
inline constexpr int kNoReference = -32000;       // HR0 / HS0 of a lead without a reference beat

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
    LeadCycleTable<int16_t> BeatPeakWidth40;    // width of the peak at 40 % of BeatHR
    LeadCycleTable<int16_t> BeatTroughWidth40;  // width of the trough at 40 % of BeatHS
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
