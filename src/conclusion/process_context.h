// The conclusion layer's share of the process context (base/process_context.h
// describes the whole and why it is never destroyed).
#pragma once

#include <string>

#include "base/process_context.h"

namespace ecg {

struct ConclusionContext {
    // Folder of the decision-table files: set by the request side (the work
    // paths of a list request, and the request driver before every ECG) from
    // the current directory; read by LoadDecisionTables.
    std::string DataFolder;
};

inline ConclusionContext& ConclusionProcess() { return ProcessWide<ConclusionContext>(); }

}  // namespace ecg
