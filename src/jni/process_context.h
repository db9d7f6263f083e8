// The JNI layer's share of the process context (base/process_context.h
// describes the whole and why it is never destroyed).
#pragma once

#include <jni.h>

#include <memory>

#include "base/process_context.h"
#include "service/processor.h"

namespace ecg {

struct JniContext {
    // The processor of the running processing call, or the one Initialize
    // made (kept until the next call or Finalize); none otherwise.  Made and
    // released by the processing calls (jni/request_entry.cpp) only: a call
    // that ends early, before its request was read, leaves it as it found it.
    std::unique_ptr<TCGMProcessor> ProcessorInstance;
    // The virtual machine that loaded the library (JNI_OnLoad).
    JavaVM* JavaVm = nullptr;
};

inline JniContext& JniProcess() { return ProcessWide<JniContext>(); }

}  // namespace ecg
