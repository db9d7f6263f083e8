// The two routines the P-wave stage calls besides the point setters: the
// choice of the P onset among the vertex candidates of the leftward walk and
// the search for further P-like waves in the RR interval.
#pragma once

#include <cstdint>

namespace ecg {

// Judges vertex candidate k (2..VertexCount) of the leftward walk of the
// lead as the P onset: sets point 1 of the working record when the trace
// turns there into the flat stretch before the P wave (and may withdraw it
// again), otherwise keeps the sharpest bend seen as the onset fallback.
void ChooseCandidateByAngle(int16_t k, int16_t lead);

// Looks left of the delineated P wave of the lead and cycle for more P-like
// waves: sets the P shape code and PSearchResult, may replace points 1 to 5
// with a clearer wave, or records an extra wave or a wave after the
// previous T wave.
void FindPWaves(int16_t group, int16_t lead, int16_t cycle);

}  // namespace ecg
