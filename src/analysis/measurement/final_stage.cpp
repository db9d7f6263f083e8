// The final analysis stage: it measures nothing and never refuses.
#include "analysis/analysis_stages.h"

namespace ecg {

void FinishAnalysis() {}

}  // namespace ecg
