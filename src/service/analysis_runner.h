// Analysis of the ECGs of a request: the earlier ECG of a comparison first,
// then the current one.
#pragma once

#include <cstdint>

#include "base/datetime.h"

namespace ecg {

class TCGMProcessor;
class TPacientInfo;
struct TDinamicParams;

void RunAnalysis(TCGMProcessor& proc);

// Age in whole years at the recording date (birthday not yet reached: one
// less).
int16_t ComputePatientAge(const TPacientInfo& patient);

// Whole days between two recording date-times, plus 1.
int32_t DaysBetweenEcgs(TDateTime a, TDateTime b);

// Copies the results of the analysis just made into a snapshot: statement
// results, cycle counts, conclusion result, measurements, fused QRS onsets
// and RR intervals.
void StoreAnalysisSnapshot(TDinamicParams& snap);

}  // namespace ecg
