// Recordings of the synthetic generator read through two leads, one of whose
// complexes are too small for its own detection to find them all.
#pragma once

#include <cstdint>
#include <vector>

#include "support/synthetic_ecg.h"

namespace ecg::test {

// Sinus rhythm at 75 per minute (RR 0.80 s) with a frontal axis of +157
// degrees (a QS of 1.2 mV in I, a QRS of 0.16 mV in II) and two early beats
// of `kind`, the fifth and the tenth of fourteen: a ventricular one 0.50 s
// after the beat before and followed by a pause of 1.10 s, a
// supraventricular one (kPac) 0.52 s after it and followed by 0.95 s.
SyntheticEcgOptions RightAxisWithTwoEarlyBeats(BeatKind kind);

// A smooth bump of electrode motion in one lead: a raised cosine of
// `width_s` seconds from its start to its end and `mv` millivolts at its
// apex, `after_r_s` seconds after the R apex of beat `beat` (0-based).
struct MotionBump {
    int beat;
    double after_r_s;
    double width_s;
    double mv;
};

// The EDF file of leads I and II of the recording (each under its own
// label), the bumps added to `lead` (kLeadI or kLeadII) alone.
std::vector<uint8_t> TwoLeadsWithMotionBumps(const SyntheticEcgOptions& o, int lead,
                                             const std::vector<MotionBump>& bumps);

}  // namespace ecg::test
