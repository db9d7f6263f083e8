// Values that the per-cycle delineation stages of one lead and cycle hand
// to one another besides the working record of CycleDelineationWork.
//
// Units: positions are samples at 250 per second from 1 (0 = none); heights
// signal units of 10 microvolts on the delineation signal; angles degrees.
#pragma once

#include <cstdint>

#include "analysis/delineation/delineation_state.h"
#include "base/checked.h"

namespace ecg {

// Written by the per-cycle delineation stages and the point setters; read
// by the later stages of the same lead and cycle.  Nothing resets it
// between leads or cycles: CyclePointAmplitudes in particular keeps, for a
// point no stage measures in a cycle, the height of the lead and cycle
// delineated before.
struct DelineationStageValues {
    // Height of each characteristic point above the isoline line, signal
    // units.  The QRS-onset side writes point 9 (the height of the last
    // candidate it tried as the main peak); the P-wave and ST-T stages write
    // the points they measure.  Held in 32 bits like the candidate heights:
    // a full-scale peak over an isoline of the other sign passes the 16-bit
    // range.
    CheckedArray<int32_t, 1, kCyclePoints> CyclePointAmplitudes;
    // Smallest candidate height that counts as a wave, signal units:
    // LeadWidthLimit of the lead held to 8..15, set by the QRS-onset side for
    // every lead and cycle and read by the stages after it.
    int16_t MinWaveHeight = 0;
    // The P-wave stage's fallback for the P onset (sample, 0 = none) and the
    // bend there (whole degrees).  Setting point 3 or 4 from a candidate
    // withdraws it.
    int32_t POnsetFallbackPos = 0;
    int16_t POnsetFallbackBend = 0;
    // 1 while a P wave far from the QRS may keep its onset: the P-wave stage
    // sets it at its start and when it moves the window's left end to the P
    // onset; the onset choice and the validation clear it when the chord
    // into the P region is long or the onset lies far from the QRS.
    int16_t PLongChordFlag = 0;
};

}  // namespace ecg
