// The P wave left unconducted halfway between two conducted ones (2:1 AV
// conduction), read off the stretch averaged over the cycles where muscle
// noise hides it in every single cycle, or the T wave it stands on.
#pragma once

#include <cstdint>

namespace ecg {

// Where lead group g shows the unconducted P wave halfway between the
// conducted ones in its averaged stretch, the position of that wave before
// cycle c (a regular cycle of the group); else 0.
int32_t MidwayPWaveBefore(int g, int c);

// The atrial interval (samples) of the lead groups that show the
// unconducted P wave halfway between the conducted ones: half the mean RR
// of the cycles they average; 0 where none shows it.
int32_t MidwayAtrialInterval();

}  // namespace ecg
