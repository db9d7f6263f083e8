#include "results/json/json_answer.h"

namespace ecg {

void FormatRRIntervals(const CheckedArray<int32_t, 1, kMaxCycles>&, int16_t, std::string& out) { out.clear(); }

}  // namespace ecg
