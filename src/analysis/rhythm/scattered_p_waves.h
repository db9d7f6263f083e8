// The PQ of an uneven rhythm of wide complexes whose waves before the
// complexes stand at no steady distance from them.
#pragma once

namespace ecg {

// Waves before the wide complexes of an uneven rhythm at 100 per minute or
// more (the beats' own intervals repeat no one or two values, and no
// regular chain of beats stands among extra detections of noise): a
// conducted rhythm, with a bundle-branch block and premature beats among its
// own, keeps its P wave at one PQ before most complexes; the waves of a
// fibrillating baseline caught before each complex stand at any distance
// from it.  Where at most half of the cycles with a P wave (normal and
// supraventricular premature cycles only) hold it within 0.01 s of dpq0,
// and the PQs of those cycles spread over 0.05 s or more from the second
// smallest to the second largest, the ECG has no PQ (dpq0 0), so the
// irregular beats may read as a fibrillation.
void ClearPqOfScatteredPWaves();

}  // namespace ecg
