// Conclusion inference of one ECG and the series step of a list request.
#pragma once

#include <cstdint>

namespace ecg {

class TCGMProcessor;

void InferConclusion();
void ProcessSeriesItem(int16_t index, TCGMProcessor& proc);

}  // namespace ecg
