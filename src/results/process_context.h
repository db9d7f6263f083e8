// The results layer's share of the process context (base/process_context.h
// describes the whole and why it is never destroyed).
#pragma once

#include <cstdint>

#include "base/process_context.h"

namespace ecg {

struct ResultsContext {
    // Written into the JSON answer as "clientType" (CreateDiagnJSON): set to
    // 0 by the standards preparation of every ECG and to 1 once the standards
    // are prepared, by the request driver and the series loop.
    uint8_t ClientType = 0;
};

inline ResultsContext& ResultsProcess() { return ProcessWide<ResultsContext>(); }

}  // namespace ecg
