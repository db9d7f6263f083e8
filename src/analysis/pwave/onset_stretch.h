// The stretch before each QRS onset of a regular wide-complex rhythm,
// averaged over its regular cycles, and the T wave's lead vector in it: the
// search for a P wave standing on the T wave and the test of a P wave found
// there that is the T wave itself both read the T wave this way.
#pragma once

#include <vector>

namespace ecg {

constexpr int kStretchLeads = 12;

// Of a stretch's size over the leads, the share a wave of its own keeps
// once the T wave's lead vector is taken out: below it, the hump found is
// the T wave itself.
constexpr double kOwnWaveShare = 0.125;

// Samples from the end of the complex before's late tail to the next QRS
// onset that a P wave between them needs (0.064 s).
constexpr int kLeastPastTail = 16;

// [lead 1..12][i]: each lead's stretch, i counting samples back from the
// QRS onset (offset by the reach AveragedOnsetStretch was asked for).
using OnsetStretch = std::vector<std::vector<double>>;

// The cycles of lead group g whose interval from the complex before stands
// within a twentieth of the mean RR (neither cycle excluded, the complex
// before ending ahead of the onset), in order, and the shortest stretch
// among them from the complex before's end to the onset, less `margin`
// samples; the stretch 0 where there is none.
void RegularCyclesOfGroup(int g, int margin, std::vector<int>& cycles, int& stretch);

// Each lead's stretch averaged over the cycles of its group (cycles[g]),
// its zero the mean of the three samples just before each QRS onset (the
// PR segment): from `reach` samples after the onset (k = 1 - reach) to
// k_max + reach samples before it, at index k + reach.
OnsetStretch AveragedOnsetStretch(const std::vector<std::vector<int>>& cycles, int k_max, int reach);

// The principal lead direction (unit length, [lead 1..12]) of the stretch's
// earlier half (k from k_max / 2 to k_max), next to the complex before: the
// T wave's lead vector.  Where left_out is above 0 the samples within
// half_width of it are left out.  Empty when the stretch is flat there.
std::vector<double> EarlierHalfDirection(const OnsetStretch& x, int k_max, int left_out, int half_width);

// Where the complex before ends later than its end found, its tail fills
// the stretch's earlier end: from k_max towards the onset the stretch's size
// over the leads falls without rising, to a least size below a tenth of
// that at k_max.  Returns the instant of that least size (the tail's end),
// or 0 where the stretch does not so fall.  The T wave stands between it and
// the onset, and its lead vector is that of the stretch up to the tail's
// end, not that of the tail.
int EndOfTailBefore(const OnsetStretch& x, int k_max);

}  // namespace ecg
