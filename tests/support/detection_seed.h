// Seeds the tables of the R-peak detection from the generator's annotations
// instead of running the detector, so that the stages after it can be tested
// on exactly known beats.  (End-to-end tests run the real detector.)
#pragma once

#include "support/synthetic_ecg.h"
#include "support/work_area_loader.h"

namespace ecg::test {

// Loads the ECG into the work area (LoadIntoWorkArea) and fills, for every
// group, what the detection leaves: one cycle per annotated beat in every lead
// of the group (CycleCount, at most 300), the QRS onset and end from the
// annotations, the main peak (highest sample of the complex) and its right
// foot (lowest sample after it), the amplitude (highest minus lowest sample),
// R height (peak above onset, at least 0), S depth (amplitude minus R
// height), width (end minus onset) and the widths of the peak and the trough
// where they stay beyond 40 % of their height; the other five QRS points 0.
// References as the detection sets them: RefBeatAmplitude the second
// largest amplitude, HR0 and HS0 the third largest R height and S depth of
// the complexes in the first 10 s; LeadOrderByHS0 by the larger of the two,
// later slot first on ties; MeanRrInterval the rounded mean R-R distance.
void SeedDetectionFromAnnotations(const SyntheticEcg& ecg, const WorkAreaLoadOptions& options = {});

}  // namespace ecg::test
