// Stand-in for the T-wave, QT and atrial-wave stage until it is built: it
// finds nothing and never refuses.
#include "analysis/analysis_stages.h"

namespace ecg {

void ProcessCycleTWaves() {}

}  // namespace ecg
