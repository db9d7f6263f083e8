#include "support/process_state.h"

#include <memory>
#include <new>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/log.h"
#include "base/process_context.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/process_context.h"
#include "jni/process_context.h"
#include "records/process_context.h"
#include "results/process_context.h"
#include "service/process_context.h"

namespace ecg::test {

void ResetProcessState() {
    // Highest layer first: a processor left by a test goes before the
    // tables of the layers below are emptied.
    JniProcess() = JniContext{};
    ServiceProcess() = ServiceContext{};
    ResultsProcess() = ResultsContext{};
    ConclusionProcess() = ConclusionContext{};
    RecordsProcess() = RecordsContext{};
    BaseProcess() = BaseContext{};
    // In place: the work area is far too large for a temporary on the stack.
    WorkArea& wa = WA();
    std::destroy_at(&wa);
    ::new (static_cast<void*>(&wa)) WorkArea();
    ConclusionArea& ca = CA();
    std::destroy_at(&ca);
    ::new (static_cast<void*>(&ca)) ConclusionArea();
}

std::vector<std::string> ConclusionChannel0() { return TConclLogger::GetInstance().Lines(ONEECG); }

void OneCycleRecordTest::SetUp() {
    ProcessStateTest::SetUp();
    WorkArea& wa = WA();
    wa.time.SampleCount = kLength;
    wa.cycles.CycleCount[1] = 1;
}

}  // namespace ecg::test
