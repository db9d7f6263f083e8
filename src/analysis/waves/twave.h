// Routines of the T-wave stage (ProcessCycleTWaves, analysis_stages.h): the
// QT norms, the delineation signal and the noise level of every lead, the
// merging of close QRS boundary points, the T-wave end search with its slope
// walk, and the stage's own steps over the cycles of all groups.
//
// Every routine reads and writes the work area (WA(); the tables are in
// twave_state.h).  Positions are samples at 250 per second from 1 (0 =
// none), levels signal units of 10 microvolts.
#pragma once

#include <cstdint>

namespace ecg {

// ---------------------------------------------------------------------------
// QT norms.

// Sets QtNormMinSamples, QtNormMaxSamples, QtLimit and ExpectedQtSamples
// from HeartRate (at least 1), MinHeartRate, PatientAge and the sex letter
// of CorePatientRecord.
void ComputeQtNorms();

// ---------------------------------------------------------------------------
// Delineation signal and noise level, one lead at a time.

// Build-up: DelineationSignal[lead][1 .. SampleCount + 200] := NoSample,
// then the mean of every 5 analysis samples at the middle one (positions 3,
// 8, 13, ...); 3 or 4 samples left over at the end repeat the last mean 5
// samples later, 1 or 2 are dropped.  Sets DelineationHasValue[lead].
void BuildDelineationSignal(int16_t lead);

// Noise level of a lead of group g: the inter-beat stretches from the
// previous T-wave end (or 50 samples after the previous QRS end at a mean RR
// below 150) to 10 samples before the QRS onset are measured with the
// extremum walker; NoiseLevel is the rounded mean swing of the long ones, 0
// with too few of them.
void MeasureNoiseLevel(int16_t group, int16_t lead);
// The noise levels of the group's leads summed, in mm (a level of 10 is
// 1 mm): the height up to which a wave that the leads agree on may be a
// noise excursion.
float GroupNoiseSum(int16_t group);

// Re-smoothing of the grid outside the QRS complexes of a noisy lead
// (NoiseLevel above 2) with a weighted three-point filter; also clears the
// main peak of every lead-cycle without a QRS onset.
void ResmoothOutsideQrs(int16_t group, int16_t lead);

// Refinement inside the QRS complexes: close boundary points merged, every
// sample from the QRS onset to the end filled from the analysis signal
// (smoothed in a noisy lead), single samples blanked where the slope pauses,
// the edges blanked and a bridge value set before the onset.
void RefineInsideQrs(int16_t group, int16_t lead);

// Sample k of the lead as the refinement fills the delineation signal
// inside a QRS complex: the analysis sample, through the three-point filter
// of a noisy lead (NoiseLevel above 2).  The waves of the single cycles are
// measured on it.
int16_t InComplexSample(int16_t lead, int32_t k);

// ---------------------------------------------------------------------------
// Merging of close QRS boundary points.

// Level comparison of two samples of the lead's analysis signal: with x, y
// = p, q (dir >= 1) or q, p (dir < 1), amplitude = |A[x] - A[y]|; y then
// walks in direction dir while the next sample lies strictly on the same
// side of the level A[x] as A[y] (stopping at samples 2 and SampleCount - 1),
// and distance = |y - x|.
struct AmplitudeDistanceResult {
    int16_t amplitude = 0;
    int16_t distance = 0;
};
AmplitudeDistanceResult AmplitudeDistance(int16_t lead, int32_t p, int32_t q, int16_t dir);

// Folds close candidate points of the lead and cycle into one another: side
// 0 the onset side (onset, left foot, earlier onset and foot), any other
// value the end side (end, right foot, the two earlier end candidates).  Two
// points are close when their level difference is below 4 (NoiseLevel below
// 2) or 3 x NoiseLevel and the level walk joins them.
void MergeCloseWavePoints(int16_t lead, int16_t cycle, int16_t side);

// ---------------------------------------------------------------------------
// T-wave end search.

// The position nearest to p (tried p, p - 1, p + 1, p - 2, ..., each limited
// to 1 .. SampleCount - 1) where DelineationSignal[lead] holds a value; p
// limited to that range when the lead holds no value at all.
int32_t NearestDelineationSample(int16_t lead, int32_t p);

// T-wave end and QT of cycle c of group g from a weighted vote of the
// group's leads against the QT norms; the overlap estimate when a premature
// next complex falls inside the QT limit; status 3 when the T wave would run
// past the record.
void FindTWaveEnd(int16_t group, int16_t cycle);

// Slope walk from the chosen apex of the lead down to the T-wave end, with
// the tangent end and a later end candidate (TWaveEndSearch::LeadScan[lead]).
void ScanTWaveSlope(int16_t lead);

// ---------------------------------------------------------------------------
// Steps of the stage over the cycles.

// TEnd[g][0]: the first R apex of the group's leading processing lead less
// the mean distance from a T-wave end to the next R apex.
void EstimateTEndBeforeFirstCycle(int16_t group);

// TypicalQt: the QT of the valid cycle (status below 3, QT above 0) of all
// groups with the smallest sum of distances to the QT of the other valid
// cycles; 0 when none is valid.
void ChooseTypicalQt();

// Moves T-wave ends whose QT lies more than 10 samples above or 15 below
// TypicalQt, when at most a third of the valid cycles are farther than 10.
void CorrectOutlyingTEnds();


}  // namespace ecg
