// Recordings of fast or irregular rhythms whose urgent reading must rest on
// more than one interval: pre-excited fibrillation at a given mean rate and
// a low-voltage sinus rhythm with one early beat.
#pragma once

#include <cstdint>

#include "support/synthetic_ecg.h"

namespace ecg::test {

// Atrial fibrillation conducted over an accessory pathway (wide complexes,
// a QRS stretched 1.9 times, with a delta slur of 0.05 s), its RR intervals
// a fixed irregular sequence of ten repeated over the recording: a mean of
// about 170 per minute (RR 0.24..0.46 s) or about 210 (RR 0.20..0.41 s, a
// recording whose QT the analysis does not measure).
SyntheticEcgOptions PreexcitedFibrillationAt(int mean_per_min);

// Sinus rhythm at 90 per minute with every QRS at 0.4 of its size (no R
// wave of 1 mV in any lead) and one premature supraventricular beat
// 0.199 s after an R wave.
SyntheticEcgOptions LowVoltageSinusWithOneEarlyBeat(uint32_t seed);

}  // namespace ecg::test
