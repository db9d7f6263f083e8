// The records layer's share of the process context (base/process_context.h
// describes the whole and why it is never destroyed).
#pragma once

#include <cstdint>

#include "base/process_context.h"

namespace ecg {

struct RecordsContext {
    // Sample count of a stored lead, read by the patient-file routines
    // (records/patient_file_store.cpp) when they pack, unpack and save the
    // standard and long ECG.  Nothing in the library sets it, so they pack
    // and unpack nothing until a caller does.
    int32_t PatientFileSampleCount = 0;
};

inline RecordsContext& RecordsProcess() { return ProcessWide<RecordsContext>(); }

}  // namespace ecg
