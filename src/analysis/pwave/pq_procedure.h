// Steps of the PQ procedure (An_pq) that its callers and tests reach one by
// one.  The procedure runs:
//   - ChoosePqLeads: the leads of heaviest characteristic P, of which those
//     with the shortest characteristic PQ are dropped (over several lead
//     groups with fewer such leads than wanted, a shortest PQ standing
//     alone below the rest);
//   - AveragePqOfLeads: dpq0 and wespq from the chosen leads;
//   - RevisePqOfCycles: the PQ of every cycle from the chosen leads, its P
//     weight from all leads of its group, the extra atrial waves of a long
//     PQ, and the replacement of a weak P wave by a stronger wave before it;
//   - the final weight and the PQ range of the strong cycles;
//   - with weak P evidence, the estimate from the agreement between cycles,
//     the rules that declare the PQ absent, and the refusal of an ECG of at
//     most four leads;
//   - under broadband noise in most leads, a dpq0 up to 0.03 s short of the
//     left edge of the averaged cycles' P waves lengthened to that edge;
//   - RejectPqTooLongForRr;
//   - in a wide-complex rhythm at 100 per minute or more, no PQ where P
//     waves stand before fewer than two in three of its cycles in every
//     lead group, the P wave standing on the T wave before each QRS still
//     sought in the averaged stretch (FindPWaveOnTWave; at 130 per minute
//     or more without a light tremor between the beats, that stretch
//     alone);
//   - under the fast-wide mark, no PQ where the P wave found is the T wave
//     of the complex before (ClearPqOfTWaveTakenForPWave), the P wave then
//     sought on that T wave as where none was found, one standing apart
//     from the wave cleared (FindPWaveBeforeTWaveTakenForIt);
//   - with no PQ left, or one whose P wave II does not show upright, in a
//     regular wide-complex rhythm at 100 per minute or more (any at 130
//     to 180 per minute whose II shows no P phase), the P wave
//     standing on the T wave before each QRS (FindPWaveOnTWave), which
//     gives the leads their P waves as well;
//   - with no PQ left, the estimate from the humps of the T-P segment;
//   - with no PQ left under muscle noise over the complexes, the PQ the
//     leads' representative values agree on where II shows an upright P;
//   - with a PQ too long for the RR, the PQ of the representative values
//     under such noise, and failing it the P wave on the T wave.
#pragma once

#include <cstdint>

#include "analysis/analysis_limits.h"

namespace ecg {

// CyclePFromHump of a cycle whose weak P wave RevisePqOfCycles replaced by
// an earlier wave (an extra wave, or a hump on the T wave before it): its
// P weight is then that wave's height summed over the leads that show it,
// mm.
inline constexpr int16_t kPFromEarlierWave = 2;

// A cycle whose P wave was taken from an earlier wave (a hump on the T wave
// before it or an extra wave in the T-P stretch) no higher than the noise
// the group's leads carry together: under muscle noise such a wave is a
// noise excursion, not an atrial wave at its own PQ.  Leads that carry no
// noise make no wave one.
bool EarlierWaveWithinNoise(int g, int c);

// 1 for each lead chosen for the PQ.
using PqLeadMarks = PerLead<uint8_t>;

PqLeadMarks ChoosePqLeads();
void AveragePqOfLeads(const PqLeadMarks& marks);
void RevisePqOfCycles(const PqLeadMarks& marks);
// Clears dpq0 when it is too long for the mean RR; true when it did.
bool RejectPqTooLongForRr();
// Under the fast-wide mark the T wave of each complex runs up to the next
// one, and the cycles' P search takes its limb before the QRS for a P wave
// at nearly one PQ (the T wave stands at one place since the RR does).
// Averaged over the regular cycles of a twelve-lead recording of one group
// (at least five, half the intervals, the stretch from one complex's end to
// the next onset 0.08 s or more), aligned on the QRS onset with the samples
// just before it as zero, the stretch's earlier half gives the T wave's
// lead vector (its principal direction).  A P wave of its own has another
// lead vector: cleared of the T wave's, the stretch over the P wave's place
// (0.1 s from the onset dpq0 gives towards the QRS) keeps at least an
// eighth of its largest size there.  Where it keeps less, the wave found
// there is the T wave itself and the ECG has no PQ (dpq0 0).  Where the
// tail of the complex before, ending later than its end found, fills the
// stretch's earlier end, the T wave stands between that tail's end and the
// onset and the earlier half of that part gives its lead vector; where the
// shortest stretch is too short to read (an end walk run far along a T
// wave), or a third of the intervals but not half are regular, it is taken
// from each complex's median end and read so.  True when it cleared dpq0.
bool ClearPqOfTWaveTakenForPWave();
// After ClearPqOfTWaveTakenForPWave cleared a PQ of `t_wave_pq` seconds:
// FindPWaveOnTWave, its P wave kept only where its onset stands 13 samples
// or more before the onset of the wave cleared (an earlier wave, not the
// same T wave found again); otherwise the PQ stays cleared and the
// measurements and P-wave state as they were.
void FindPWaveBeforeTWaveTakenForIt(float t_wave_pq);
// A rhythm of wide complexes (median fused width 0.12 s or more) whose mean
// RR is at most `longest_mean_rr` samples in every group.
bool WideComplexesUpToMeanRr(int16_t longest_mean_rr);
// With no PQ (dpq0 0), or one whose P wave lead II does not show upright (no
// positive phase of 0.3 mm), in a regular rhythm of wide complexes at 100
// per minute or more (or of any at 100 to 180 per minute whose II shows no
// P phase), the P wave that the averaged stretch before the QRS
// holds apart from the T wave before it: dpq0, wespq and the P wave of the
// leads without one.  Of wide complexes the P wave stands alike in the
// stretch averaged over the odd and the even cycles, and over each half of
// the recording.  Under a light tremor between the beats of wide complexes
// (TremorBetweenWideBeats) the stretch is searched whatever the cycles'
// PQ: its P wave gives the PQ, the limb leads their P waves, and the
// cycles' PQ spread, the noise's, is cleared.  So too where the cycles' PQs
// of wide complexes spread over a range (a P wave on the T wave found on its
// slope a little earlier or later from cycle to cycle): a P wave the stretch
// shows before every part of the cycles gives the PQ, and the range is
// cleared.  Of wide complexes a PQ short of 0.12 s whose cycles' P onsets
// stand at the T ends before them is searched past too; where the stretch
// shows no P wave and the cycles' PQs scatter about it (at most half of
// the cycles within 0.01 s of it, the others over 0.04 s or more), it is
// the T ends' and dissociated P waves' distance and the ECG has no PQ.
// Of wide complexes a PQ whose P wave II shows upright, the cycles' PQs
// scattered about it so, stands only where the stretch shows a P wave as
// well.
// At 100 to 180 per minute, of complexes of any width, a PQ
// short of 0.10 s whose P wave is the climb of a T wave inverted in the
// inferior leads back to the baseline is searched past as well, and an
// inferior lead whose own P wave on that T wave is negative only takes the
// stretch's upright one.
void FindPWaveOnTWave();
// A rhythm at 100 to 180 per minute in every group whose regular cycles,
// averaged before the QRS, show the T wave inverted in II, III and aVF and
// upright in I.
bool FastRhythmOnInferiorlyInvertedTWave();
// A light tremor between the beats of a regular rhythm of wide complexes at
// 100 per minute or more: the averaged stretch, not the single cycles, shows
// its P waves.
bool TremorBetweenWideBeats();
// Mean RRs for it, samples at 250 samples per second: 100 and 130 per minute.
inline constexpr int16_t kLongestRrAt100 = 150;
inline constexpr int16_t kLongestRrAt130 = 115;
// The mean RR up to which a rhythm of wide complexes is searched for its P
// wave on the T wave before (FindPWaveOnTWave) and lead I's P wave is held
// to those of II and III (ClearLeadIPDeniedByLimbLeads): 100 per minute as
// measured.  The peaks of wide complexes stand a sample early or late from
// beat to beat, so that a rhythm at 100 per minute measures a mean RR of
// 150 or 151 samples (99 per minute), and its P wave stands on the T wave
// before as at 100.
inline constexpr int16_t kLongestRrOfPOnTWave = 152;

}  // namespace ecg
