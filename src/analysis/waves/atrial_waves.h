// Atrial flutter and fibrillation waves and the atrial rate.
//
// Every analysed lead of a group is copied with its QRS complexes blanked
// (NoSample) and searched three ways: the wave search cuts the blanked copy
// into waves between troughs, finds the typical wave by histogram modes,
// classifies every wave against it and decides whether the lead shows
// regular atrial waves (falling back, in fast rhythms, to a search for two
// waves per RR interval); then the apex scan looks for upward and for
// downward apexes of regular spacing.  Each search that finds regular waves
// adds its typical height to the atrial results.
//
// Units: positions are sample indexes at 250 samples per second from 1
// (0 = none); heights and values signal units of 10 microvolts; intervals
// samples.  The results (AtrialWaveAmplitude, AtrialAmplitudeSum,
// AtrialAmplitudeMax, AtrialRate) are part of the T-wave stage's state
// (analysis/waves/twave_state.h).
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"
#include "base/checked.h"

namespace ecg {

// ---------------------------------------------------------------------------
// Limits and constants.

inline constexpr int kMaxAtrialWaves = 1800;  // entries of every wave list: 30 waves a second over 60 s
inline constexpr int kAtrialSearchStart = 30; // first sample the searches look at
inline constexpr int16_t kUnsetWaveMeasure = -100;  // slope or core height not measured
// A record of at most 10 s keeps at most this many waves of the wave search.
inline constexpr int kMaxWavesShortRecord = 60;
// The half-RR search is tried only below this mean RR (0.52 s), samples.
inline constexpr int16_t kHalfRrMaxMeanRr = 130;
// Lead layout code under which the RR windows use only the lead's own
// complexes and the half-RR search is not tried.
inline constexpr uint8_t kOwnComplexLayoutMode = 4;

// Kinds of the histogram mode: which wave list is searched, and so which
// waves next to a blanked stretch are left out.
enum AtrialModeKind : int16_t {
    kModeSpan = 1,
    kModeRightWidth = 2,
    kModeLeftWidth = 3,
    kModePeakInterval = 4,
    kModeLeftHeight = 5,
    kModeRightHeight = 6,
    kModeLeftSlope = 7,
    kModeRightSlope = 8,
    kModeCoreHeight = 9,
};

using AtrialWaveList = CheckedArray<int32_t, 1, kMaxAtrialWaves>;

// ---------------------------------------------------------------------------
// Wave lists and typical values of the atrial-wave searches, private to
// them.  Rewritten for every lead; what one search leaves is read by the
// next one of the same lead (the apex scan's histogram modes read the gap
// marks the wave search left at the same index).  The meaning of an entry
// depends on the search that wrote it:
//
//   list             wave search                    half-RR search (per cycle)    apex scan
//   WavePeak         peak position                  (cleared)                     apex position
//   WaveNextTrough   trough after the peak          (cleared)                     kept
//   WaveSpan         trough before to trough after  first extremum position       samples from the previous apex
//   WaveRightWidth   peak to right 80 % point       second extremum position      left foot to right foot
//   WaveLeftWidth    left 80 % point to peak        (cleared)                     kept
//   WavePeakInterval samples from the previous peak (cleared)                     kept
//   WaveGapAfter     last NoSample of the walk      polarity +1 / -1, 0 none      kept
//                    from the peak to its trough
//   WaveGapBefore    last NoSample crossed from     (cleared)                     kept
//                    the trough before to the peak
//   WavePeakValue    value at the peak              first minus second extremum   value at the apex
//   WaveTroughValue  value at the trough after      (cleared)                     kept
//   WaveLeftHeight   peak minus trough before       left level difference         apex minus left foot, x polarity
//   WaveRightHeight  peak minus trough after        right level difference        apex minus right foot, x polarity
//   WaveLeftSlope    70 x mean rise of the left     (-100)                        kept
//                    flank's upper 80 %, -100 none
//   WaveRightSlope   the same for the right flank   (-100)                        kept
//   WaveCoreHeight   peak minus the higher end of   (-100)                        kept
//                    a 25-sample window, -100 none
//   WaveClass        1 typical, 2 near-typical      kept                          kept
struct AtrialWaveLists {
    AtrialWaveList WavePeak;
    AtrialWaveList WaveNextTrough;
    AtrialWaveList WaveSpan;
    AtrialWaveList WaveRightWidth;
    AtrialWaveList WaveLeftWidth;
    AtrialWaveList WavePeakInterval;
    AtrialWaveList WaveGapAfter;
    AtrialWaveList WaveGapBefore;
    AtrialWaveList WavePeakValue;
    AtrialWaveList WaveTroughValue;
    AtrialWaveList WaveLeftHeight;
    AtrialWaveList WaveRightHeight;
    AtrialWaveList WaveLeftSlope;
    AtrialWaveList WaveRightSlope;
    AtrialWaveList WaveCoreHeight;
    AtrialWaveList WaveClass;

    // The trough from which the next wave is sought, and its value.
    int32_t CurrentTrough = 0;
    int32_t CurrentTroughValue = 0;
    // Gap marks of the two walks: the last NoSample position met.
    int32_t TroughWalkGap = 0;
    int32_t PeakWalkGap = 0;

    // Typical values: the list entry at the index the histogram mode returns.
    int32_t TypicalPeakInterval = 0;
    int32_t TypicalWaveSpan = 0;
    int32_t TypicalRightWidth = 0;
    int32_t TypicalLeftWidth = 0;
    int32_t TypicalLeftHeight = 0;
    int32_t TypicalRightHeight = 0;
    int32_t TypicalCoreHeight = 0;
};

// ---------------------------------------------------------------------------
// Procedures.  All work on the work area (WA()); x below is OneLeadBuffer.

// The atrial waves of every analysed lead of group g (1..3): blanks the QRS
// complexes of the lead into OneLeadBuffer, then runs the wave search and the
// apex scan upward and downward.  With six leads or more, aVR, V3, V4 and V5
// are skipped.  Leaves WavePolarity at -1 after an analysed lead.
void AnalyseAtrialWaves(int16_t group);

// The stretch [start, end] of cycle k of `lead` that AnalyseAtrialWaves
// blanks (start 0: none).  May repair the lead's QRS onset (from the left
// foot) and its earlier left foot (from the right foot) in the tables.
struct BlankStretch {
    int32_t start = 0;
    int32_t end = 0;
};
BlankStretch AtrialBlankStretch(int16_t group, int16_t lead, int16_t cycle);

// Apex scan of OneLeadBuffer for apexes of polarity WavePolarity: typical
// spacing, width and heights by histogram mode; adds its height to the
// results when enough RR windows hold regular apexes.
void EstimateAtrialRate(int16_t group, int16_t lead);

// The wave search of one lead (sample_rate 250): extraction, typical values
// and small-wave merging, then the classification and decision, or the
// half-RR search when the lead is rejected.
void FindAtrialWaves(int16_t group, int16_t lead, int16_t sample_rate);

// Index 1..n of the entry of `values` with the most other entries within the
// tolerance (growing from tol_from to tol_to), among the waves whose span
// lies in (low, high) and that the kind's filter keeps; 0 when none.
int16_t HistogramMode(const AtrialWaveList& values, int16_t kind, int16_t tol_from, int16_t tol_to, int16_t low,
                      int16_t high, int16_t n);
// The mean, rounded half to even, of the values of the waves that the mode
// search of the same arguments counts as neighbours of the value `typical`
// at its tolerance (within tol - 1), the typical wave's own included, taken
// again around that mean until the waves counted stay the same; 0 when the
// search finds no tolerance.
int32_t HistogramModeNeighbourMean(const AtrialWaveList& values, int16_t kind, int16_t tol_from, int16_t tol_to,
                                   int16_t low, int16_t high, int16_t n, int32_t typical);

// Walk from `start` to the next trough (lowest point), setting TroughWalkGap.
int32_t StepToNextTurn(int32_t start);
// Walk from `start` to the next peak (highest point); may set PeakWalkGap.
int32_t StepToNextTurnAlt(int32_t start);

// Steps of the wave search, in their order (FindAtrialWaves runs them).
//
// Cuts x into waves from the first trough after sample 30 and fills the wave
// lists; returns the wave count, or -1 when a trough or peak falls on a
// blanked sample (the search ends without any result).
int32_t ExtractAtrialWaves();
// The count test, the typical values with their rejection tests and the
// merging of small waves, repeated until a round merges nothing.  Returns
// false when the lead is rejected; `count` is the wave count after merging.
bool SetTypicalAtrialWaves(int16_t group, int16_t lead, int16_t sample_rate, int32_t& count);
// Grades the waves 1..count into WaveClass and decides whether the lead
// shows regular atrial waves; on acceptance `typical_count` is the number of
// typical waves.
bool ClassifyAtrialWaves(int16_t group, int16_t lead, int32_t count, int32_t& typical_count);
// Adds TypicalLeftHeight of `lead` to the atrial results (divided by 3 when
// `base_count` waves are few) and takes the rate from TypicalPeakInterval,
// or from `rate_interval` (samples) where given, when the height is the
// largest so far.
void RecordAtrialResult(int16_t group, int16_t lead, int32_t base_count);
void RecordAtrialResult(int16_t group, int16_t lead, int32_t base_count, int32_t rate_interval);
// The search for two atrial waves per RR interval of a fast rhythm (mean RR
// below 130 samples): fills the blanked stretches of x, and records a result
// when most cycles show a wave after the QRS end confirmed half an RR later.
void FindHalfRrAtrialWaves(int16_t group, int16_t lead);

}  // namespace ecg
