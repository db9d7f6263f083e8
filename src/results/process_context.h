// The results layer's share of the process context (base/process_context.h
// describes the whole and why it is never destroyed).
#pragma once

#include <cstdint>

#include "base/process_context.h"

namespace ecg {

// The client type, which the conclusion reads too, is kept in the
// conclusion's share (conclusion/process_context.h).
struct ResultsContext {};

inline ResultsContext& ResultsProcess() { return ProcessWide<ResultsContext>(); }

}  // namespace ecg
