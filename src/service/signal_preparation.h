// Preparation of one ECG's signals for the analysis.
#pragma once

namespace ecg {

class TCGMProcessor;

void PrepareSignals(TCGMProcessor& proc, bool applyFilters, bool previousEcg);

}  // namespace ecg
