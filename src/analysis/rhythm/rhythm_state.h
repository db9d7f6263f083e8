// The share of the analysis work area that the rhythm analysis owns: its
// rate values and the working values its later steps read.
//
// Units: intervals are samples at 250 per second.
//
// Names.  The rhythm analysis uses two names for some of these items; the
// code uses the first column.
//
//   name used here                  also known as
//   ------------------------------  ------------------------------------
//   ArrhythmiaMark                  Ar_
//   RhythmContext::ek_, ek1, ci0    locals of the rhythm analysis that its
//                                   later steps read
//   RhythmContext::MercTotal,       totals of the P-wave scoring of the
//     MercNTotal, Me, MeN, Voln     fibrillation decision (X, Y, M, MN, W)
#pragma once

#include <cstdint>

namespace ecg {

// ---------------------------------------------------------------------------
// Results of the rhythm analysis.
struct RhythmState {
    // Longest RR interval of the record in samples (0 = none), set by the
    // final stage before the global measurements, which take the lowest
    // rate of row 1 from it.
    int16_t MaxRR = 0;
    int16_t RhythmShortestRr = 0;
    int16_t RhythmLongestRr = 0;
    int16_t NormalPairCount = 0;
    uint8_t ArrhythmiaMark = 0;  // 1 when the RR intervals make an arrhythmia
    int32_t AtrialWaveInterval = 0;
    // Leads with a distinct P wave and the sum of their P sizes.
    uint8_t Amerc = 0;
    float AmercPSum = 0.0f;
};

// Working values of one run of the rhythm analysis that its later steps
// (PQ rules, rhythm class) read.
struct RhythmContext {
    // Cycle counts over all groups: cycles of status 1 or 4 (premature
    // supraventricular or ventricular), cycles of status 1, and normal
    // cycles (status 0) from the second to the last but one; where premature
    // cycles were tested against the rhythm's extreme intervals, ci0 holds
    // the number of RR intervals of all groups instead.
    int16_t ek_ = 0;
    int16_t ek1 = 0;
    int16_t ci0 = 0;
    // Totals of the P-wave scoring over the scored cycles, all 0 when the
    // scoring was skipped: fibrillation evidence and P-wave evidence, the
    // weighted counts of cycles that lean to either side, and the cycles with
    // flat runs of similar P-like waves.  The long-cycle rule of the PQ and
    // AV-block steps weighs them.
    float MercTotal = 0.0f;
    float MercNTotal = 0.0f;
    int32_t Me = 0;
    int32_t MeN = 0;
    int32_t Voln = 0;
};

}  // namespace ecg
