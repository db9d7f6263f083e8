// EDF export of the current ECG: the prepared signal (250 samples per
// second, 10 uV units) of the request's current patient as an EDF file in
// base64 text, one-second records, every sample of every channel from the
// first to the last.
#pragma once

#include <string>

#include "records/patient_info.h"
#include "service/processor.h"

namespace ecg {

// Lead number of channel `channel` (1..n) in the export of n channels in
// `groups` lead groups.  A 12-channel recording of two groups is written in
// the order its recording field names the groups (I, II, III, V1, V2, V3,
// aVR, aVL, aVF, V4, V5, V6), so that a reader that places the channels by
// that field puts every lead back in its place; any other recording keeps
// channel i = lead i.
int ExportChannelLead(int channels, long long groups, int channel);

// The EDF of `patient`'s PreparedSignal: ChannelCount channels, SignalSeconds
// seconds, recording date GetEcgDateTime, group size
// LeadLayout.GroupLeadCount.  RangeError for more than 12 channels, more
// than 70000 samples, a negative or oversized count or length, a group size
// of 0 or a tenfold sample outside 16 bits.
std::string ExportPatientEDF(const TPacientInfo& patient);

// The export of the processor's current patient.
std::string ExportEDF(const TCGMProcessor& proc);

}  // namespace ecg
