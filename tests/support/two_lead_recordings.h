// Recordings of the synthetic generator read through two leads, one of whose
// complexes are too small for its own detection to find them all.
#pragma once

#include "support/synthetic_ecg.h"

namespace ecg::test {

// Sinus rhythm at 75 per minute (RR 0.80 s) with a frontal axis of +157
// degrees (a QS of 1.2 mV in I, a QRS of 0.16 mV in II) and two early beats
// of `kind`, the fifth and the tenth of fourteen: a ventricular one 0.50 s
// after the beat before and followed by a pause of 1.10 s, a
// supraventricular one (kPac) 0.52 s after it and followed by 0.95 s.
SyntheticEcgOptions RightAxisWithTwoEarlyBeats(BeatKind kind);

}  // namespace ecg::test
