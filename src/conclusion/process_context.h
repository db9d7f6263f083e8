// The conclusion layer's share of the process context (base/process_context.h
// describes the whole and why it is never destroyed).
#pragma once

#include <cstdint>
#include <set>
#include <string>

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
    // Table files already found equal to the digest their manifest lists,
    // each by its identity (device, inode, size, modification and change
    // times) and that digest: a later loading of the unchanged file does not
    // hash it again.  Any write to a file moves its change time, so a changed
    // file never matches; a file is kept only once its change time lies
    // seconds before the check, so a rewrite within one tick of a coarse
    // file-system clock is hashed again.  Filled and read by
    // LoadDecisionTables alone; it decides nothing an answer reads.
    std::set<std::string> VerifiedTableFiles;
};

inline ConclusionContext& ConclusionProcess() { return ProcessWide<ConclusionContext>(); }

}  // namespace ecg
