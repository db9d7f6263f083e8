// Point setters and signal measures of the per-cycle delineation stages.
//
// The setters place a characteristic point of the lead and cycle being
// delineated (CyclePoints of CycleDelineationWork) on a vertex candidate;
// the measures read the analysis or the delineation signal of the lead
// around the current points and return a position, an angle or a sign, or
// set one measured value or shape code of the working record.  None keeps
// state of its own.
//
// Positions are samples at 250 per second from 1 (0 = none), levels signal
// units of 10 microvolts, angles degrees.  The position of the nearest
// valued sample of the delineation signal is NearestDelineationSample
// (analysis/waves/twave.h), the sign of a real SignOf (delineation.h).
#pragma once

#include <cstdint>

namespace ecg {

// ---------------------------------------------------------------------------
// Point setters.  point 1..20, candidate 1..50.

// CyclePoints[point] := the candidate's extremum when it has one, else its
// vertex.  Setting point 3 or 4 also withdraws the P-onset fallback
// (POnsetFallbackPos and POnsetFallbackBend := 0).
void SetPointFromCandidate(int16_t point, int16_t candidate);

// CyclePoints[point] := the candidate's isoline point when it has one, else
// its vertex.
void SetPointFromRefinedCandidate(int16_t point, int16_t candidate);

// ---------------------------------------------------------------------------
// Signal measures.

// The sample between points `from` and `to` at which the delineation signal
// meets the isoline line: the last sample of the run at or below the line
// that starts next to `from`; when there is none (the first sample lies
// above the line, or a missing sample ends the run), the nearest valued
// sample to where the straight line through the two points' heights reaches
// 0.  Equal heights give point `from`, a missing point the other one, two
// points at one position that position.
int32_t FindIsolineCrossing(int16_t lead, int16_t from, int16_t to);

// CycleParams[21] := the difference of the chord angles on the right and
// the left of point b on the delineation signal, the chords running to
// points a and c (to 5 samples inside them when they lie 15 or more samples
// away).  Nothing when the three positions do not increase strictly.
void VertexAngle(int16_t lead, int16_t a, int16_t b, int16_t c);

// CycleParams[23] := the width, in samples, of the main QRS deflection (the
// higher of points 9 and 11) at 40 % of its height above point 8, on the
// analysis signal; 0 without either peak.
void WidthAtLevel(int16_t lead);

// The highest (lowest) sample of the analysis signal within 3 samples of
// pos, the leftmost of equal ones; pos when no sample passes -1000 (1000).
int32_t PosOfLocalMax(int16_t lead, int32_t pos);
int32_t PosOfLocalMin(int16_t lead, int32_t pos);

// How sharp the extreme of the analysis signal within 3 samples of pos is:
// the absolute difference of the angles of the 5-sample chords on either
// side of it (the step divided by 6); 0 for pos 0 or an extreme too near
// either end of the signal.
float MeasureSlopeAngle(int16_t lead, int32_t pos);

// CycleShapeCodes[7] := 5 when the P wave from point 1 to point 5 shows two
// humps more than 8 samples apart, each standing above the chord from point
// 1 to point 5 by more than half the P height (CycleParams[1]).
void MarkDoublePWave(int16_t lead);

// Merges every vertex candidate from `start` on (below 19) whose chord to
// the next one is shorter than 5 samples with a neighbour; sets WavePolarity
// to the sign of the last short chord.
void MergeShortVertexCandidates(int16_t lead, const int16_t& start);

}  // namespace ecg
