// The T-wave, QT and atrial-wave stage: it finds nothing and never refuses.
#include "analysis/analysis_stages.h"

namespace ecg {

void ProcessCycleTWaves() {}

}  // namespace ecg
