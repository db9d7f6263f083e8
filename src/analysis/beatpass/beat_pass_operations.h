// Operations of the beat pass over the work area: the reference beat of
// every lead, the grading of a complex against the references (with its
// check in combined leads), the regular mean RR of a group, the baseline
// drift between complexes and the blanking of marked pacing spikes.
//
// Every operation reads and writes the work area (WA()); none of them sets
// AbortFlag.  Positions are samples at 250 per second, amplitudes signal
// units of 10 microvolts.
#pragma once

#include <cstdint>

namespace ecg {

// Cycle status codes that these operations set.
inline constexpr uint8_t kStatusNormal = 0;
inline constexpr uint8_t kStatusExcluded = 3;     // complex excluded from the analysis
inline constexpr uint8_t kStatusVentricular = 4;  // deviating complex of ventricular kind
// Lead class of a complex that deviates strongly in that lead.
inline constexpr uint8_t kLeadClassDeviating = 3;

// Lists the eligible beats of every lead of the group widest QRS first
// (LeadBeatOrder, LeadCandidateCount), chooses each lead's reference beat
// among the narrower, regularly timed ones and takes its measures as the
// lead's references (RefBeatAmplitude, RefBeatScore, HR0, HS0 and the two
// 40 % widths; -32000 in HR0 and HS0 when the lead has none), then the
// group's reference width RefGroupWidth and RefScoreThreshold.  In a group of
// one channel a changed reference sets every status 4 of the group back to 0.
// Needs GroupMeanRrInterval[group] > 0 for its rhythm tests (without it the
// tests are not made).
void OrderLeadBeats(int16_t group);

// Grades the complex of every lead of the group at the cycle against the
// lead's references and sets the cycle's status to 4 (with
// VentricularEctopyCode := 1) or 3, and lead class 3 in the leads of a
// strongly deviating complex; may leave the cycle at 0.  Reads
// MeanRrInterval, BeatReclassPass and BeatPassStage.  (The beat pass calls
// this operation ClassifyBeatsByRR.)
void ClassifyBeatMorphology(int16_t group, int16_t cycle);

// Four channels aVL, aVF, V2, V5 only: where the complex is small or missing
// in V5 or V2, tests sums and differences of two leads over the QRS window
// and excludes the cycle (status 3) when the combined signal has no steep
// deflection or when V2 and aVF carry complexes of one size.
void CheckBeatInCombinedLeads(int16_t group, int16_t cycle);

// Replaces GroupMeanRrInterval[group] by the rounded mean of the group's
// regular intervals (premature intervals with their compensatory pause and
// long pauses left out), when more than one interval qualifies.  (The beat
// pass calls this operation FindPrematureBeats.)
void ComputeGroupMeanRr(int16_t group);

// Writes LeadIsolineSlope[lead][c] for every lead of every group and every
// cycle c = 1 .. CycleCount - 1: the baseline drift from complex c to c + 1,
// chosen among the drifts at the main peaks, the right feet and the QRS
// onsets.
void CompareBeatSlopes();

// Replaces every marked spike interval (SpikePositions, SpikeWidths) of the
// leads of group 1 by the straight line between the samples just before and
// just after it.
void BlankMarkedSpikes();

}  // namespace ecg
