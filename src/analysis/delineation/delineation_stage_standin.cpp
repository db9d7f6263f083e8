// Stand-in for the delineation and typical-cycle stage until it is built: it
// delineates nothing and never refuses.
#include "analysis/analysis_stages.h"

namespace ecg {

void DelineateCycles() {}

}  // namespace ecg
