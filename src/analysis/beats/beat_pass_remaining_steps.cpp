// The beat-pass steps after the first-beat tests: outlier tests, RR
// classification sweeps, QRS fusion, isoline reference and shape test, lead
// processing order, rhythm irregularity, missed complexes, rates and
// isoline-slope classes.  Each does nothing: it leaves the beat tables as it
// finds them and never refuses the ECG.
#include "analysis/beats/beat_pass.h"

namespace ecg {

void MarkAmplitudeOutliers(int16_t) {}
void SweepBeatsByRrWithRemoval() {}
void MarkWidthAndAmplitudeOutliers(int16_t) {}
void DeleteExcludedBeatsAfterFusion(int16_t) {}
void SweepBeatsByRr() {}
void RecheckNonNormalBeats(int16_t) {}
void OrderLeadsAndRelocateQrs(int16_t) {}
void TestRhythmIrregularity(int16_t) {}
void CheckSingleLeadRhythmCodes(int16_t) {}
void InsertMissedComplexes(int16_t) {}
void SetMeanRrAndHeartRates() {}
void MarkIsolineSlopeClasses() {}
void FusePointAcrossLeads(int16_t, int16_t) {}
void ChooseIsolineReference(int16_t, int16_t, int16_t) {}
void CheckBeatShapes(int16_t, int16_t) {}

}  // namespace ecg
