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

// The short form, which no request takes: the current ECG alone, its
// signals prepared with the layout as it stands, no carried codes, the
// recording dated in the current calendar year and the age as the
// difference of the years (no birthday correction); the conclusion unless
// the ECG was refused.  Nothing of a comparison is touched.
void RunAnalysisShort(TCGMProcessor& proc);

// Age in whole years at the recording date (birthday not yet reached: one
// less).
int16_t ComputePatientAge(const TPacientInfo& patient);

// Whole days between two recording date-times, plus 1.
int32_t DaysBetweenEcgs(TDateTime a, TDateTime b);

// Parts of a snapshot that StoreAnalysisSnapshot copies only when asked.
enum SnapshotParts : unsigned {
    kSnapshotCodeText = 1,        // dp_zakl_text: the conclusion code text of the analysed patient record
    kSnapshotCyclePositions = 2,  // dp_x6, dp_rr: fused QRS onsets and RR intervals
};

// Copies the results of the analysis just made into a snapshot: always the
// measurement record, the statement results, the cycle counts and the
// conclusion result; besides them the SnapshotParts named in `extra_parts`.
void StoreAnalysisSnapshot(TDinamicParams& snap, unsigned extra_parts);

}  // namespace ecg
