// The P wave left unconducted halfway between two conducted ones (2:1 AV
// conduction), read off the stretch averaged over the cycles where muscle
// noise hides it in every single cycle.
#pragma once

#include <cstdint>

namespace ecg {

// What the averaged midway stretch of one lead group shows against the
// conducted P wave.
struct MidwayPWaveFit {
    int cycles = 0;           // regular cycles averaged (0: the gate closed)
    double ratio = 0.0;       // the midway wave's height along the conducted P's lead vector, of the P's own
    double contrast = 0.0;    // that height over its standard error in the fit
    double lead_cosine = 0.0; // cosine of the midway wave's lead heights with the conducted P's
};

// The fit of lead group g (cycles 0 where the gate closes).
MidwayPWaveFit FitMidwayPWave(int g);

// Where lead group g shows the unconducted P wave halfway between the
// conducted ones in its averaged stretch, the position of that wave before
// cycle c (a regular cycle of the group); else 0.
int32_t MidwayPWaveBefore(int g, int c);

// The atrial interval (samples) of the lead groups that show the
// unconducted P wave halfway between the conducted ones: half the mean RR
// of the cycles they average; 0 where none shows it.
int32_t MidwayAtrialInterval();

}  // namespace ecg
