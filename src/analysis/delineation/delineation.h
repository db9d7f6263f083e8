// Routines of the delineation stage (DelineateCycles, analysis_stages.h):
// the delineation of one lead within a cycle, the vertex walk, the cross-
// lead reconciliation of the group points, the four per-cycle delineation
// steps, and the steps after each round that choose the typical cycles.
//
// Every routine reads and writes the work area (WA(); the tables are in
// delineation_state.h).  Positions are samples at 250 per second from 1 (0 =
// none), levels signal units of 10 microvolts, angles degrees.
#pragma once

#include <cstdint>
#include <functional>

namespace ecg {

// ---------------------------------------------------------------------------
// Delineation of one lead of one cycle.

// Places the window and the isoline line of the lead for the cycle, tests
// that the isoline on either side is flat enough for the line fit (18 and 14
// degrees times LeadAngleFactor), runs the leftward walk with the QRS-onset
// and P-wave steps and the rightward walk with the QRS-end and ST-T steps,
// and stores the working record in the lead's tables, whatever its flag.
void DelineateLeadInCycle(int16_t group, int16_t lead, int16_t cycle, int16_t pass);

// A premature complex close enough to run into the T wave of the cycle (a
// ventricular beat coupled at 0.25 to 0.35 s) has the cycle's T-wave end
// estimated over it, and the T-wave end search made that the complex's
// onset too: the cycle's window then closes inside the next complex, on no
// isoline and after no T wave of its own.  True for such a cycle of the
// lead's group (never for the averaged cycle).
bool WindowClosesOnNextComplex(int16_t lead, int16_t cycle);

// ---------------------------------------------------------------------------
// Vertex candidates.

// Walks the delineation signal of the lead from the main peak in direction
// dir (-1 left, +1 right) inside WindowLeft..WindowRight and fills
// VertexCandidates with the turns of its course.  Sets DelineationFailed
// [lead][cycle] := 1 when the walk cannot work.
void FindVertexCandidates(int16_t lead, int16_t cycle, int16_t dir);

// 0 when x = 0, 1 when x > 0, -1 otherwise.
int16_t SignOf(float x);

// ---------------------------------------------------------------------------
// Cross-lead reconciliation.

// The lead of group g whose position of point p (1, 5, 6, 13, 15, 18 or 20)
// the other leads confirm best in cycle c, 0 when none qualifies.
int16_t ReconcilePointAcrossLeads(int16_t group, int16_t cycle, int16_t point);

// The lead of group g whose QRS onset (point 6) the other leads confirm best
// in cycle c, where the onset of a lead that the noise moves
// (QrsOnsetMovedByNoise) is confirmed by leads as far before it as after it;
// 0 when none qualifies.
int16_t ReconcileQrsOnsetUnderNoise(int16_t group, int16_t cycle);

// Whether the noise moves the lead's single-cycle QRS onset: the lead carries
// broadband noise, or noise of level 2 while another lead of the ECG carries
// broadband noise (a chest lead, whose electrode takes less of a tremor of
// the limbs than the limb leads show).
bool QrsOnsetMovedByNoise(int16_t lead);

// ---------------------------------------------------------------------------
// The four per-cycle delineation steps of a lead and cycle, in the order the
// lead delineation runs them.  They read the vertex candidates and the
// values of CycleDelineationWork, fill its working record and may set
// DelineationFailed[lead][cycle] := 1.  The cursor is one candidate counter
// carried from step to step.
void DelineateQrsOnsetSide(int16_t& cursor, int16_t lead, int16_t cycle);
void DelineatePWave(int16_t group, int16_t lead, int16_t cycle, int16_t& cursor);
void DelineateQrsEndSide(int16_t& cursor, int16_t lead, int16_t cycle);
void DelineateStT(int16_t& cursor, int16_t group, int16_t lead, int16_t cycle);

// Which of the four steps a replacement installed for testing stands for.
enum class DelineationStep { kQrsOnsetSide, kPWave, kQrsEndSide, kStT };
// Test hook: while set, each of the four steps calls it in place of its own
// work (group 0 for the steps that take no group).  An empty function
// removes it.
void SetDelineationStepsForTesting(
    std::function<void(DelineationStep step, int16_t group, int16_t lead, int16_t cycle)> steps);
// True, after calling it, when a replacement is installed.
bool RunDelineationStepReplacement(DelineationStep step, int16_t group, int16_t lead, int16_t cycle);

// ---------------------------------------------------------------------------
// Steps after each round: typical-cycle selection.

// Leading lead, first minimum-cycle check, QRS durations, averaging
// candidates and alignment offset of group g; may refuse (AbortFlag).
void ChooseLeadingLead(int16_t group);
// Atypical cycles; may set DelineationRound back to 1 when it re-admits
// lead cycles.
void MarkAtypicalCycles();
// Representative values (cycle 0 of CycleMeasures) of every lead.
void ComputeRepresentativeValues();
// T humps, T-end moves and P-after-T marks of the lead cycles.
void SummarizeLeadCycles();
// Point offsets, the T end before cycle 1 and the reference of cycle 1 of
// group g.
void ComputeGroupPointOffsets(int16_t group);
// Minimum-cycle checks and the hand-over to the averaging after the second
// round (AveragedCycleAnchor, SelectCyclesForAveraging, the rhythm
// classification of the cycles); may refuse (AbortFlag).
void CheckCyclesAndHandOver();
// The cycles of every lead that enter its averaged cycle (CycleInclusion)
// and the 200-sample AveragedCycle; a lead without any gets
// DelineationFailed[lead][0] := 1.
void SelectCyclesForAveraging();

}  // namespace ecg
