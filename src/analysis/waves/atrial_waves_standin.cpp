// Stand-in for the atrial flutter and fibrillation wave search: it finds no
// atrial waves, so the results that the T-wave stage cleared stay 0.
#include "analysis/waves/twave.h"

namespace ecg {

void AnalyseAtrialWaves(int16_t) {}

}  // namespace ecg
