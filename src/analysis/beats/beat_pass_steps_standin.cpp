// Stand-ins for the beat-pass steps after the first-beat tests: outlier
// tests, RR classification sweeps, rhythm irregularity, missed complexes,
// rates and isoline-slope classes.  Each leaves the beat tables as it finds
// them and never refuses the ECG: the stages after the beat pass need no more
// of them.
#include "analysis/beats/beat_pass.h"

namespace ecg {

void MarkAmplitudeOutliers(int16_t) {}
void SweepBeatsByRrWithRemoval() {}
void MarkWidthAndAmplitudeOutliers(int16_t) {}
void DeleteExcludedBeatsAfterFusion(int16_t) {}
void SweepBeatsByRr() {}
void RecheckNonNormalBeats(int16_t) {}
void TestRhythmIrregularity(int16_t) {}
void CheckSingleLeadRhythmCodes(int16_t) {}
void InsertMissedComplexes(int16_t) {}
void SetMeanRrAndHeartRates() {}
void MarkIsolineSlopeClasses() {}

}  // namespace ecg
