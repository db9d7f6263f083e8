// The atrial reading of a ventricular tachycardia with capture and fusion
// beats, and of the waves of a fast rhythm of wide complexes.
//
// A fast regular rhythm of wide complexes with single early beats of
// another form among them (RegularWideRhythmWithCaptures) beats on its own:
// the atria reach the ventricles only at the captures and fusions, so no
// atrial wave leads its complexes at a steady PQ, and no atrial rhythm
// conducted to them is read.  Such waves as the searches find there are the
// complexes' own: with an inverted T wave, the S wave's return left after
// the blanked complex and the rise from the T wave into the next complex
// make two waves a beat at twice the ventricular rate, taken for flutter
// waves; an upright T wave standing a tenth of a second before the next
// complex is taken for a P wave.
#pragma once

namespace ecg {

// The ECG has no PQ (dpq0 0) under such a rhythm.
void ClearPqOfCapturedWideRhythm();

// No fibrillation, flutter, flutter in question or atrial tachycardia is
// flagged under such a rhythm.
void WithholdAtrialRhythmsFromCapturedWideRhythm();

// The atrial waves of a fast rhythm of wide complexes that are the
// complexes' own.  Under the fast-wide mark the atrial-wave search found
// waves in none of II, III, aVL, aVF, V1 and V2, the leads where flutter
// waves show, of those the ECG holds (one at least; a recording of fewer
// leads tells as far as its leads do, the limb leads derived from I and II
// among them), only in lead I or V6 (lead I of a tachycardia with a
// superior axis: the return of the S wave left after the blanked complex
// running down into the inverted T wave, and the rise from that T wave
// into the next complex, two waves a beat at twice the ventricular rate).
// Such waves measure no atrial rhythm: the atrial-wave results are cleared
// before the rhythm is read, and the ECG has no PQ (the upright T wave of
// II, aVF and V4-V6 standing a tenth of a second before the next complex
// is what the P-wave search took for a P wave there).
void ClearAtrialWavesOfFastWideComplexes();

}  // namespace ecg
