#include "base/stage_clock.h"

namespace ecg {

bool StageClockEnabled = false;
std::array<int64_t, static_cast<std::size_t>(RequestStage::kCount)> StageNanoseconds{};

void ResetStageClock() { StageNanoseconds.fill(0); }

}  // namespace ecg
