// The service layer's share of the process context (base/process_context.h
// describes the whole and why it is never destroyed).
#pragma once

#include <cstdint>
#include <vector>

#include "base/datetime.h"
#include "base/process_context.h"

namespace ecg {

struct ServiceContext {
    // Set by Initialize, never cleared: answers are XML envelopes
    // (ProcessECG).
    bool XmlEnvelopeMode = false;
    // Of the last list request whose items were read: each item's
    // "InputDateTime" and its position counted from 1.  Filled by the list
    // request before its series runs (jni/request_entry.cpp) and kept until
    // the next one; FormatItemDate reads the dates.
    std::vector<TDateTime> SeriesItemDates;
    std::vector<int32_t> SeriesItemNumbers;
};

inline ServiceContext& ServiceProcess() { return ProcessWide<ServiceContext>(); }

}  // namespace ecg
