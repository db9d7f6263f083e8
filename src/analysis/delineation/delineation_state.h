// The share of the analysis work area that the delineation stage owns: the
// twenty characteristic points, measured values and shape codes of every
// lead and cycle with the group-level points, the results of the typical-
// cycle selection, the values the stage sets for the lead and cycle being
// delineated (window, isoline line, expected points) with the working record
// the per-cycle delineation steps fill, and the vertex candidate lists.
//
// Units: positions are samples at 250 per second from 1 (0 = none); levels
// and heights are signal units of 10 microvolts; angles degrees.  In the
// stored measures amplitudes are millimetres (signal units / 10) and
// durations seconds (samples / 250).
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"
#include "base/checked.h"

namespace ecg {

inline constexpr int kCyclePoints = 20;        // characteristic points of a lead and cycle
inline constexpr int kCycleMeasures = 30;      // measured values of a lead and cycle
inline constexpr int kCycleShapeCodes = 15;    // shape codes of a lead and cycle
inline constexpr int kMaxVertexCandidates = 50;  // a longer broken line is cut off (tremor)

// Fields of a lead and cycle's measures, CycleParams and CycleMeasures
// [1..30].  While a cycle is delineated (CycleParams) amplitudes are signal
// units and durations samples; stored (CycleMeasures) amplitudes are mm
// (signal units / 10) and durations s (samples / 250); fields 15..21 are
// stored as measured.  Fields 15 and 16 are not measured.  The lead rows of
// the measurement record take their fields 1..30 from these, field by field.
namespace cycle_field {
inline constexpr int kPPositive = 1;     // height of the upright P phase
inline constexpr int kPNegative = 2;     // depth of the inverted P phase, positive
inline constexpr int kP = 3;             // P size: the sum of the two phases
inline constexpr int kQ = 4;             // Q depth
inline constexpr int kFirstR = 5;        // R height
inline constexpr int kSecondR = 6;       // R' height
inline constexpr int kR = 7;             // largest upright wave of the QRS
inline constexpr int kFirstS = 8;        // depth of the trough at point 10
inline constexpr int kSecondS = 9;       // depth of the S wave at point 12
inline constexpr int kS = 10;            // the larger of fields 8 and 9
inline constexpr int kStT = 11;          // height of the T wave above its start
inline constexpr int kSt = 12;           // ST level above the isoline, signed
inline constexpr int kTPositive = 13;    // height of the upright T part
inline constexpr int kTNegative = 14;    // depth of the inverted T part, positive
inline constexpr int kPAngle = 17;       // sharpness angle of the P apex, degrees
inline constexpr int kTAngle = 18;       // sharpness of the T apex, degrees
inline constexpr int kStAngle = 19;      // slope angle of the ST segment, degrees
inline constexpr int kStConvexity = 20;  // bend of the ST segment, degrees
inline constexpr int kTSymmetry = 21;    // angle at the T apex, degrees
inline constexpr int kRToS = 22;         // upright minus downward duration
inline constexpr int kIntrinsicoid = 23; // width of the main peak at 40 % of its height
inline constexpr int kPDuration = 24;    // P duration
inline constexpr int kPq = 25;           // P onset to QRS onset
inline constexpr int kQDuration = 26;
inline constexpr int kSDuration = 27;
inline constexpr int kQrs = 28;          // QRS duration
inline constexpr int kQt = 29;           // QT of the cycle
inline constexpr int kSWidth = 30;       // S width at half depth
}  // namespace cycle_field
static_assert(cycle_field::kSWidth == kCycleMeasures, "the cycle measures end with the S width");

// Elements of a lead and cycle's shape codes, CycleShapeCodes and
// LeadCycleShapeCodes [1..15], as far as they are read by name.
namespace cycle_code {
inline constexpr int kPPhase = 1;         // P type: 1 no distinct P wave, 2 upright, 3 inverted, 4 biphasic
inline constexpr int kPreExcitation = 2;  // QRS-onset shape: 2 a small wave before the QRS
inline constexpr int kQrsForm = 6;        // QRS form: 5 and 6 forms with a second R wave
inline constexpr int kPStage = 7;         // P code of the P-wave stage: 5 a P wave with two humps
inline constexpr int kPShape = 9;         // P shape of the P search: 0 none, 1 accepted, 2..5 other outcomes
}  // namespace cycle_code

// Per-lead, per-cycle tables of the record's cycles: [lead 1..12][cycle 1..300].
template <typename T>
using LeadRecordCycleTable = CheckedArray<CheckedArray<T, 1, kMaxCycles>, 1, kLeadCount>;
// Per-group, per-cycle tables: [group 1..3][cycle 1..300].
template <typename T>
using GroupCycleTable = CheckedArray<CheckedArray<T, 1, kMaxCycles>, 1, kMaxGroups>;

// DelineationFailed values.
inline constexpr uint8_t kDelineated = 0;
inline constexpr uint8_t kDelineationFailedFlag = 1;
inline constexpr uint8_t kNotDelineated = 2;  // cycle excluded, no main peak, or lead cycle class 4 and above

// ---------------------------------------------------------------------------
// Characteristic points and measures of every lead and cycle, and the group
// points.  DelineateCycles clears LeadCyclePoints, the group points and
// CycleReference once at its start, the per-lead measures, codes, flags and
// copies at the start of each round, and stores every lead it delineates.
// Read by the typical-cycle selection, the averaged-cycle delineation and
// the final stage.
struct DelineationTables {
    // [lead][cycle][point 1..20]: 1-5 P wave, 6 QRS onset, 7-12 QRS turning
    // points, 13 QRS end, 14-20 ST segment and T wave.
    CheckedArray<CheckedArray<CheckedArray<int32_t, 1, kCyclePoints>, 1, kMaxCycles>, 1, kLeadCount> LeadCyclePoints;
    // [lead][cycle 0..300][field 1..30]: fields 1-14 amplitudes (mm), 15-21
    // as measured, 22-30 durations (s).  Cycle 0 holds the lead's
    // representative values.
    CheckedArray<CheckedArray<CheckedArray<float, 1, kCycleMeasures>, 0, kMaxCycles>, 1, kLeadCount> CycleMeasures;
    // [lead][cycle][code 1..15]: low byte of each shape code.
    CheckedArray<CheckedArray<CheckedArray<uint8_t, 1, kCycleShapeCodes>, 1, kMaxCycles>, 1, kLeadCount>
        LeadCycleShapeCodes;
    // [lead][cycle 0..300]: 0 delineated, 1 failed, 2 not delineated.
    LeadCycleTable<uint8_t> DelineationFailed;
    // [group][cycle]: anchor of the cycle, its QRS onset as the group sees it.
    GroupCycleTable<int32_t> CycleReference;
    // [group][cycle]: group-level points, from the lead the cross-lead
    // reconciliation chooses.
    GroupCycleTable<int32_t> GroupPoint1, GroupPoint5, GroupPoint6, GroupPoint13, GroupPoint15, GroupPoint18,
        GroupPoint20;
    // Copies of the per-cycle results of the delineation steps.
    LeadRecordCycleTable<float> PSearchValue;      // P-wave search score
    LeadRecordCycleTable<int32_t> THumpPosition;   // extra apex on the T wave
    LeadRecordCycleTable<int32_t> THumpEnd;
    LeadRecordCycleTable<int16_t> THumpHeight;     // its height, absolute value
    LeadRecordCycleTable<int32_t> ExtraWavePosition;  // extra atrial-like wave
    LeadRecordCycleTable<int16_t> ExtraWaveHeight;
    LeadRecordCycleTable<int16_t> Point19Level;    // level of point 19 when it lies before point 20
    LeadRecordCycleTable<int16_t> TWavePolarity;   // +1, -1 of a two-humped T wave; 0 = none
    LeadRecordCycleTable<int16_t> POnsetCurvature; // at the refined P onset, units
    // [lead][cycle 0..300]: T-wave steepness written by the ST-T step.
    LeadCycleTable<float> TWaveHeight;
    // [lead][cycle]: the QRS onset a lead with broadband noise measures its
    // QT from, set by the last round below muscle noise over the complexes;
    // 0 = the lead's own onset or the cycle reference, the earlier.
    LeadRecordCycleTable<int32_t> QtOnsetUnderNoise;
    // [lead][cycle]: 1 where the small-wave mark of shape code 2 stands for
    // a small wave at the QRS end alone (the QRS-end side set it, nothing
    // before or after it on the onset side): no wave before the QRS.
    LeadRecordCycleTable<uint8_t> EndSideWaveMark;
};

// ---------------------------------------------------------------------------
// Leading leads, alignment, point offsets and the cycle marks of the
// typical-cycle selection.  The group marks, AveragingCandidate and the
// offsets are cleared once at the start of DelineateCycles; the steps after
// each round fill them and the next round reads them.  The averaged-cycle
// delineation and the final stage read what the last round left.
struct TypicalCycleSelection {
    PerGroup<int16_t> LeadingLead;
    PerGroup<int16_t> AlignPoint;
    PerGroup<int16_t> AlignCycle;
    // [group]: alignment point minus cycle reference in the group's chosen
    // cycle (samples); the aligned position of a cycle is its leading lead's
    // alignment point less this offset.
    PerGroup<int32_t> AlignPointOffset;
    // [group][cycle]: under muscle noise over the complexes, the shift
    // (samples) that lays the cycle's whole QRS over the group's mean QRS in
    // all the group's leads, added to its aligned position; 0 otherwise.
    // Set by AlignCyclesOnTheirQrs as the cycles are chosen for averaging,
    // cleared with the offsets.
    GroupCycleTable<int16_t> AlignShiftUnderNoise;
    PerLead<float> LeadGoodCycleMeasure;
    GroupCycleTable<int16_t> CycleQrsDuration;
    GroupCycleTable<uint8_t> AveragingCandidate;
    // Offsets of the expected points from the cycle anchor, samples (0 = none).
    int16_t Point1Offset = 0, Point13Offset = 0, Point15Offset = 0, Point18Offset = 0, Point20Offset = 0;
    int16_t AveragedCycleAnchor = 0;
    // Under muscle noise over the complexes, the offset of point 18 the
    // averaged cycle holds (the latest T end of a single cycle and a reach
    // beyond it, Point18Offset where that is earlier); 0 otherwise.
    int16_t HeldPoint18Offset = 0;
    GroupCycleTable<int32_t> GroupTHump;
    // 1 for a cycle whose P wave runs into the previous T wave in most leads.
    GroupCycleTable<uint8_t> TPOverlapMark;
    GroupCycleTable<uint8_t> GroupCycleMark;
    // Which QRS form dominates the wide cycles that the atypical-cycle
    // marking found: 0 none, 2 the V1/V2 form, 3 the I/II/aVL/V5/V6 form, 4
    // the onset form with a short PQ.  Set to 0 after every round before the
    // marking runs.
    uint8_t CycleDeviationClass = 0;
};

// ---------------------------------------------------------------------------
// Round and mode of the delineation.  DelineateCycles sets them; the round
// stays 2 when the stage returns, for the averaged-cycle delineation.
struct DelineationControl {
    uint8_t DelineationRound = 0;    // 1 first round, 2 second round
    uint8_t AveragedCycleMode = 0;   // 1 while the averaged cycle is delineated
    // Multiplier of the line-fit angle limits: 1, or 2 for a lead that had
    // fewer than 5 x RecordLengthFactor delineated cycles after a round.
    PerLead<int16_t> LeadAngleFactor;
};

// ---------------------------------------------------------------------------
// The lead and cycle being delineated: what the driver sets before the
// vertex walks and the delineation steps, and the working record they fill.
// The record is reset before every lead and copied into DelineationTables
// after it.
struct CycleDelineationWork {
    int32_t CycleAnchor = 0;  // the cycle's anchor (QRS onset of the group)
    // Expected positions for the steps, 0 = none.
    int32_t ExpectedPoint1 = 0, ExpectedPoint5 = 0, ExpectedPoint13 = 0, ExpectedPoint15 = 0,
            ExpectedPoint18 = 0, ExpectedPoint20 = 0;
    // Isoline line: reference sample just before the QRS onset, its level on
    // the delineation signal, slope (units per sample) and angle (degrees, in
    // the walk's direction convention).
    int32_t IsolineRefPos = 0;
    int16_t IsolineRefLevel = 0;
    float IsolineSlope = 0.0f;
    float IsolineAngle = 0.0f;
    // Height of the isoline reference above the left window end when it
    // stands more than 12 units above both window ends, else 0.
    int16_t IsolineRise = 0;
    // Delineation window and the delineation signal at its ends.
    int32_t WindowLeft = 0, WindowRight = 0;
    int16_t WindowLeftLevel = 0, WindowRightLevel = 0;
    int32_t SavedWindowLeft = 0;  // WindowLeft before the left-side steps run
    // 1 when the QRS-onset step placed point 6 two or four samples before a
    // vertex candidate; cleared for the lead at the start of each cycle.
    PerLead<int16_t> OnsetBeforeCandidate;
    // Pacing spike of the QRS-end step: mark and its spike values; cleared
    // before each lead while PacemakerMode is set.
    uint8_t PacingSpikeFlag = 0;
    CheckedArray<CheckedArray<int16_t, 1, 3>, 1, 2> PacingSpikeValues;
    CheckedArray<uint8_t, 0, 3> CurrentLeadName;  // length byte and Windows-1251 text

    // Working record of the lead and cycle.
    CheckedArray<int32_t, 1, kCyclePoints> CyclePoints;
    CheckedArray<float, 1, kCycleMeasures> CycleParams;  // 1-14 tenths of mm, 22-30 samples
    CheckedArray<int16_t, 1, kCycleShapeCodes> CycleShapeCodes;
    float PSearchResult = 0.0f;
    int32_t CycleTHumpPosition = 0, CycleTHumpEnd = 0;
    int16_t CycleTHumpHeight = 0;
    int32_t ExtraWavePos = 0;
    int16_t ExtraWaveAmp = 0;
    int16_t PostTWaveLevel = 0;
    int16_t CycleTPolarity = 0;
    // Curvature of the analysis signal at the refined P onset (units): the
    // P-wave step sets it.
    int16_t POnsetCurvature = 0;
    // 1 when the QRS-end side set the small-wave mark of shape code 2 that
    // the onset side and the P-wave step had left unset; the QRS labels
    // clear it when they find a small wave before the R wave.
    uint8_t EndSideWaveMark = 0;
};

// ---------------------------------------------------------------------------
// Vertex candidates of one side of one lead and cycle: the broken line that
// FindVertexCandidates lays along the delineation signal from the main peak
// outward.  Overwritten by every call; the delineation steps of that side
// read it before the next walk.  Entry 1 is the far end (the foot of the
// main peak on the other side), entries 2.. the turns in walk order.
struct VertexCandidates {
    int16_t VertexCount = 0;  // 1..50
    CheckedArray<int32_t, 1, kMaxVertexCandidates> VertexPosition;
    // Where the walk runs parallel to the isoline next to the turn (0 = none).
    CheckedArray<int32_t, 1, kMaxVertexCandidates> VertexIsolinePoint;
    // Highest or lowest sample of a peak or trough inside the turn (0 = none).
    CheckedArray<int32_t, 1, kMaxVertexCandidates> VertexExtremum;
    // Chord to the next vertex: length (samples) and angle against the
    // isoline (degrees, positive when it rises along the walk).
    CheckedArray<int16_t, 1, kMaxVertexCandidates> VertexSegmentLength;
    CheckedArray<int16_t, 1, kMaxVertexCandidates> VertexSegmentAngle;
    // Step angle at the end of the turn against the isoline, degrees.
    CheckedArray<int16_t, 1, kMaxVertexCandidates> VertexExitAngle;
    // Height of the vertex above the isoline line, signal units; held in 32
    // bits, since a full-scale sample over an isoline of the other sign
    // passes the 16-bit range.
    CheckedArray<int32_t, 1, kMaxVertexCandidates> VertexHeight;
};

}  // namespace ecg
