// The atrial reading of a ventricular tachycardia with capture and fusion
// beats.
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

}  // namespace ecg
