// Stand-in for the final analysis stage until it is built: it measures
// nothing and never refuses.
#include "analysis/analysis_stages.h"

namespace ecg {

void FinishAnalysis() {}

}  // namespace ecg
