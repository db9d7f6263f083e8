// The processing calls of the library, below the JNI layer: each takes the
// process lock for its whole duration, creates the log object and a fresh
// request processor (ProcessorInstance of jni/process_context.h), and turns
// every failure into an answer.  A list request whose document cannot be
// read ends before it touches the processor.
#pragma once

#include <optional>
#include <string>

#include "records/base64.h"

namespace ecg {

// A list request: the answer text; nullopt when there is none to give.
std::optional<std::string> ProcessListRequest(const TByteArray& request);
// A single item: the answer text (the refusal document on failure).
std::optional<std::string> ProcessShortRequest(const TByteArray& item);
// A list request whose answer goes nowhere; makes "CurrentDir" current first.
void ProcessListRequestInPlace(const TByteArray& request);

// Initialize / Finalize of the host, under the lock of the processing calls
// (both replace or free the processor a running call uses); failures are
// exceptions with the message the host receives.
void InitializeProcessor();
void FinalizeProcessor();

}  // namespace ecg
