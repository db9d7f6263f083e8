// Recordings of atrial fibrillation conducted through a complete bundle-branch
// block at a fast ventricular rate, drawn without any ST elevation, and the
// ST elevations of acute injury drawn into a sinus recording, which the
// answer tests read beside them.
#pragma once

#include <cstdint>
#include <vector>

#include "support/synthetic_ecg.h"

namespace ecg::test {

// `count` RR intervals between `shortest_s` and `longest_s` seconds whose
// mean is `mean_s`: short intervals crowd near the shortest and a few long
// ones reach towards the longest, as in fast fibrillation.  The same seed
// gives the same intervals.
std::vector<double> SkewedRrIntervals(uint32_t seed, double shortest_s, double longest_s, double mean_s,
                                      int count);

enum class BundleBranchBlock { kRight, kLeft };

// Atrial fibrillation through a complete right (QRS about 0.15 s) or left
// (about 0.16 s) bundle-branch block, RR between `shortest_s` and
// `longest_s` at a mean rate of `mean_bpm`, no ST elevation drawn.  The T
// waves stand 40 ms earlier than the generator places them, a QT of about
// 0.27 s at 170 per minute: there the T wave rises straight out of the wide
// QRS and no ST segment lies between them.
SyntheticEcgOptions FastFibrillationWithBlock(BundleBranchBlock block, uint32_t seed, double mean_bpm,
                                              double shortest_s, double longest_s);

// Acute inferior injury in sinus rhythm at 72 per minute: ST raised 0.25 mV
// at the J point in II (0.30 mV in III, 0.275 mV in aVF), T waves of 0.5 mV
// in II, and the reciprocal ST depression in aVL.
SyntheticEcgOptions InferiorStElevation(uint32_t seed = 11);

}  // namespace ecg::test
