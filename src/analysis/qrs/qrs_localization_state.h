// Work-area state of the QRS localization on the work lead, and the scratch
// values that several analysis routines hand to one another.
//
// Units: positions are samples at 250 per second from 1 (0 = none); levels
// and amplitudes are signal units of 10 microvolts.
#pragma once

#include <cstdint>

namespace ecg {

// The nine results of LocateQrsOnWorkLead for the lead and cycle of its last
// call, in the fixed order of the nine per-lead QRS point tables (onset, left
// foot, earlier onset, earlier left foot, main peak, right foot, first and
// second QRS end, QRS end).  All nine are set to 0 at the start of every call
// and filled by it; a caller copies them before the next call.  0 = none.
struct QrsLocalizationResults {
    int32_t WorkQrsPoint0 = 0;  // QRS onset
    int32_t WorkQrsPoint1 = 0;  // left foot of the main peak (0 when an early separate wave was dropped)
    int32_t WorkQrsPoint2 = 0;  // apex of an earlier wave taken into the complex
    int32_t WorkQrsPoint3 = 0;  // lowest point between that earlier wave and the main peak
    int32_t WorkQrsPoint4 = 0;  // main peak: the apex where the largest fall begins
    int32_t WorkQrsPoint5 = 0;  // bottom of that fall
    int32_t WorkQrsPoint6 = 0;  // top where the last accepted further descent began
    int32_t WorkQrsPoint7 = 0;  // bottom of the last further descent that a rise followed
    int32_t WorkQrsPoint8 = 0;  // QRS end
};

// Scratch values shared by several analysis routines; each carries a value
// from one routine to another only where its comment says so.  Never reset:
// every writer sets what it leaves.
struct AnalysisScratch {
    // Written by the QRS localization at every call: the isoline base level
    // of the lead and cycle (mean of the five samples centred on the isoline
    // reference, 0 without an isoline line); the beat shape test reads it
    // after the call.  The T-wave slope walk leaves here the steepest
    // 5-sample difference of the last descent it walked.
    float TempReal2 = 0.0f;
    // Amplitude of the main fall of the last QRS localization (0 when its
    // window held no fall).
    int32_t TempSum = 0;
    // Isoline level that the last walk evaluated, signal units; inside the
    // QRS localization a walk without an isoline line puts its own substitute
    // value here (-32000, 600 or 32000).
    float IsolineLevel = 0.0f;
    // Walk thresholds of the turning-point searches, angles in degrees (the
    // P-wave stage's fourth a depth in signal units): the vertex walk keeps
    // its turn thresholds in the first two, the delineation stages leave
    // their angle limits here.  The QRS localization leaves 2, 4, 8 and 5,
    // and every other user sets its own before reading.
    int16_t SearchParam1 = 0;
    int16_t SearchParam2 = 0;
    int16_t SearchParam3 = 0;
    int16_t SearchParam4 = 0;
    // Polarity (+1 upward, -1 downward, 0 not known) of the wave that the
    // last writer followed: the T-wave end search (the apex of the last lead
    // searched), the pause blanking of the delineation signal (the direction
    // of the last QRS step looked at), the atrial-wave analysis and the
    // vertex search.
    int16_t WavePolarity = 0;
};

}  // namespace ecg
