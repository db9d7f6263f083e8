// Extremum walker: how much a stretch of one lead oscillates between waves.
#pragma once

#include <cstdint>

namespace ecg {

inline constexpr int kMaxWalkExtrema = 60;  // maxima the walk visits at most

// Walks AnalysisSignal[lead] over from..to from each local minimum to the
// next local maximum and on to the next minimum (at most 60 maxima), drops
// the single largest swing, keeps only short swings, and sets ExtremaSwing
// to the mean half-swing of the kept ones when there are at least two and
// at least one per 25 samples; otherwise to 0.  Mode 0 (between complexes)
// keeps swings narrower than 20 samples per side, any other mode (the T-P
// segment) narrower than 40.  NoSample samples are skipped.  A stretch
// shorter than 30 samples gives 0 without a search.
void WalkExtrema(int32_t from, int32_t to, int16_t lead, int16_t mode);

// The searches of the walk over AnalysisSignal[lead], ending at to - 2: the
// next local maximum (minimum) from `start`, the position of the highest
// (lowest) sample reached once it has held for four further valued samples
// or the signal has turned back by 3 units.  A NoSample sample after a new
// maximum counts as a fall; the minimum search skips it.  A flat bottom
// within 6 samples of the start moves the minimum to its later end.  The
// start itself when no new extreme is found.
int32_t NextLocalMax(int32_t start, int32_t to, int16_t lead);
int32_t NextLocalMin(int32_t start, int32_t to, int16_t lead);

}  // namespace ecg
