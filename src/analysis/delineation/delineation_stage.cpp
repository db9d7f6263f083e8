// The delineation and typical-cycle stage: it delineates nothing and never
// refuses.
#include "analysis/analysis_stages.h"

namespace ecg {

void DelineateCycles() {}

}  // namespace ecg
