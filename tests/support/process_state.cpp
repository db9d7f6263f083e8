#include "support/process_state.h"

#include <memory>
#include <new>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/log.h"
#include "conclusion/conclusion_area.h"

namespace ecg::test {

void ResetProcessState() {
    TConclLogger::Destroy();
    MainLog.reset();
    // In place: the work area is far too large for a temporary on the stack.
    WorkArea& wa = WA();
    std::destroy_at(&wa);
    ::new (static_cast<void*>(&wa)) WorkArea();
    ConclusionArea& ca = CA();
    std::destroy_at(&ca);
    ::new (static_cast<void*>(&ca)) ConclusionArea();
}

std::vector<std::string> ConclusionChannel0() { return TConclLogger::GetInstance().Lines(ONEECG); }

}  // namespace ecg::test
