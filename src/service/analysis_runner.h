// Analysis of the ECGs of a request: the earlier ECG first, then the current.
#pragma once

namespace ecg {

class TCGMProcessor;
struct TDinamicParams;

void RunAnalysis(TCGMProcessor& proc);

// Copies the results of the analysis just made into a snapshot: statement
// results, cycle counts, conclusion result, measurements, fused QRS onsets
// and RR intervals.
void StoreAnalysisSnapshot(TDinamicParams& snap);

}  // namespace ecg
