// The twelve signals of an EDF file of the generator stored otherwise: in
// lead groups named in the recording field, or fewer of them.
#pragma once

#include <vector>

#include "support/default_set_recordings.h"
#include "support/edf_builder.h"

namespace ecg::test {

// Names the lead groups in the recording field of `f`.
void RecordInGroups(EdfFile& f, LeadGroups groups);

// Keeps of the twelve signals of `f` (I..V6, each under its own label) only
// those of the given leads (1 I .. 12 V6), in the order given.
void KeepLeads(EdfFile& f, const std::vector<int>& leads);

}  // namespace ecg::test
