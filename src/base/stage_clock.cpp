#include "base/stage_clock.h"

#include "base/process_context.h"

namespace ecg {

void ResetStageClock() { BaseProcess().StageNanoseconds.fill(0); }

StageTimer::StageTimer(RequestStage stage) : stage_(stage), on_(BaseProcess().StageClockEnabled) {
    if (on_) start_ = std::chrono::steady_clock::now();
}

StageTimer::~StageTimer() {
    if (on_)
        BaseProcess().StageNanoseconds[static_cast<std::size_t>(stage_)] +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace ecg
