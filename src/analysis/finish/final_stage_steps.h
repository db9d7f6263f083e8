// The final analysis stage's own steps, in the order FinishAnalysis runs
// them.  The steps it runs of the other stages are declared in their
// folders' headers (measurement_operations.h, pwave.h, rhythm.h, ectopy.h).
#pragma once

namespace ecg {

// Corrections of single-channel recordings.
void CorrectSingleChannelRecordings();
// Cycle statuses mapped to the exported beat labels.
void MapCycleLabels();

}  // namespace ecg
