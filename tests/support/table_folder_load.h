// Loads a compiled table set from a folder for a twelve-lead ECG in one
// group, in a fresh process state, as a conclusion test needs it.
#pragma once

#include <memory>
#include <string>

#include "analysis/work_area.h"
#include "base/log.h"
#include "base/phrase_table.h"
#include "base/process_context.h"
#include "conclusion/process_context.h"
#include "conclusion/tables/decision_tables.h"
#include "support/process_state.h"

namespace ecg::test {

inline void LoadTwelveLeadTablesFrom(const std::string& folder) {
    ResetProcessState();
    BaseProcess().MainLog = std::make_unique<TMyLog>();
    ConclusionProcess().DataFolder = folder;
    ConclusionProcess().ClientType = 1;
    LoadPhrases();
    LeadLayoutState& layout = WA().layout;
    layout.ChannelsPerGroup = 12;
    layout.LeadCount = 12;
    for (int l = 1; l <= 12; ++l) layout.LeadOrder[l] = static_cast<int16_t>(l);
    LoadDecisionTables();
}

}  // namespace ecg::test
