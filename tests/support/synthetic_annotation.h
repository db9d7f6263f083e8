// Annotations of the synthetic ECG: the waves of every beat and lead by the
// edge rule of synthetic_ecg.h, and the known global values.
#pragma once

#include <vector>

#include "support/synthetic_beats.h"
#include "support/synthetic_ecg.h"

namespace ecg::test::synthetic {

BeatAnnotation Annotate(const BeatModel& beat, const SyntheticEcgOptions& o);
KnownValues Known(const SyntheticEcg& ecg, const std::vector<BeatModel>& beats);

}  // namespace ecg::test::synthetic
