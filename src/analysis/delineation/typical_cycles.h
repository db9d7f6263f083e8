// Routines of the typical-cycle choice that the delineation stage runs after
// its rounds, and the ones the later stages share: the reconciliation of a
// point across the cycles of a group, the comparison of one cycle with the
// lead's reference record, the rhythm classification of the cycles, and the
// review of the late waves at point 19.
//
// The steps the delineation driver calls after each round (leading lead,
// representative values, lead cycle summary, point offsets, minimum-cycle
// checks) are declared in delineation.h.
#pragma once

#include <cstdint>

namespace ecg {

// The cycle of group g whose group point p (1, 5, 13, 15, 18 or 20), taken
// relative to the cycle reference, the most other normal cycles confirm;
// 0 when no cycle reaches the quorum in any tolerance round.
int16_t ReconcilePointAcrossCycles(int16_t group, int16_t point);

// The reference cycle of lead L's own point p (6, 7 or 9) for the leading-
// lead choice: usable is the number of the lead's usable cycles, attempt the
// choice's attempt (0, 1 or 2).  0 when no cycle is confirmed enough.
int16_t ReconcileLeadPointAcrossCycles(int16_t group, int16_t lead, int16_t point, int16_t usable, int16_t attempt);

// Grades of a comparison of a cycle with the lead's reference record (cycle
// 0 of CycleMeasures): 0 alike, 1 deviates, 2 strongly, 3 very strongly;
// amplitude_sum is -3 when either amplitude sum is not positive.
struct CycleVerdicts {
    int16_t amplitude_sum = 0;  // fields 7 + 10
    int16_t amplitude = 0;      // fields 7 and 10 on their own, the larger grade
    int16_t t_wave = 0;         // field 13 - field 14
    int16_t duration = 0;       // field 28, lengthening only
};

// Sets or raises the verdicts (the caller starts them at 0) for cycle c
// (0..300) of lead L against cycle 0 of the lead.
void CompareCycleToReference(int16_t lead, int16_t cycle, CycleVerdicts& verdicts);

// Compares every normal cycle of group 1 with its leads' reference records
// and places it in the rhythm: a cycle deviating in enough leads gets status
// 4 (VentricularEctopyCode := 1); a very strong deviation short of that marks
// its leads with class 3 and may exclude the cycle.
void ClassifyCyclesByRhythm();

// Whether cycle c of group g deviates from its leads' reference beats in
// enough leads (amplitude and R/S grades of the beat measures); also sets
// ShortPqLeadCount[c].  Used by the atypical-cycle marking.
bool CheckCycleDeviation(int16_t group, int16_t cycle);

// The aligned position of cycle c of group g: the leading lead's alignment
// point less the group's AlignPointOffset, moved by the cycle's
// AlignShiftUnderNoise; the cycle reference in a group without a leading
// lead.  Sample AveragedCycleAnchor of an averaged cycle lies on it.
int32_t AlignedPosition(int16_t group, int16_t cycle);

// Under muscle noise over the complexes (not under the fast-wide mark),
// sets the shifts that align the group's normal cycles on their whole QRS
// over all the group's leads (AlignShiftUnderNoise); clears them otherwise.
void AlignCyclesOnTheirQrs(int16_t group);

// Sets RegularPoint19Waves from the point-19 heights of the typical cycles.
void SetRegularPoint19Flag();

// Decides for each normal cycle of a lead with irregular point-19 heights
// whether the wave at point 19 is the next cycle's P wave, a further atrial-
// like wave, or a reason to doubt the next P wave.  No stage calls it.
void ReviewPoint19Waves();

}  // namespace ecg
