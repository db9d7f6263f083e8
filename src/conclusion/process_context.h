// The conclusion layer's share of the process context (base/process_context.h
// describes the whole and why it is never destroyed).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/process_context.h"

namespace ecg {

struct ConclusionContext {
    // Folder of the decision-table files: set by the request side (the work
    // paths of a list request, and the request driver before every ECG) from
    // the current directory; read by LoadDecisionTables.
    std::string DataFolder;
    // The client type: set to 0 by the standards preparation of every ECG
    // and to 1 once the standards are prepared, by the request driver and the
    // series loop, so it is 1 whenever a conclusion is drawn.  Read by the
    // closing group of the conclusion and written into the JSON answer as
    // "clientType".
    uint8_t ClientType = 0;
    // The content of every table file found equal to the digest its
    // manifest lists, by that digest: a later loading hashes a file listed
    // with that digest only when its bytes differ from these.  Bytes, never
    // times, decide: a write through a shared mapping can leave a file's
    // change time as it was.  Filled and read by LoadDecisionTables alone;
    // it decides nothing an answer reads.
    std::map<std::string, std::vector<uint8_t>> VerifiedTableFiles;
};

inline ConclusionContext& ConclusionProcess() { return ProcessWide<ConclusionContext>(); }

}  // namespace ecg
