// Lead layout and analysis parameters of one ECG, set before its signals are
// prepared.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "records/patient_info.h"

namespace ecg {

// Short names of the twelve leads in lead-number order.
inline constexpr std::array<std::string_view, 12> StandardLeadNames = {
    "I", "II", "III", "AVR", "AVL", "AVF", "V1", "V2", "V3", "V4", "V5", "V6"};

// Layout modes of LeadLayoutMode.
inline constexpr int kLayoutByChannelCount = 0;  // 6 channels: two groups of six
inline constexpr int kLayoutOneGroup = 1;        // one group in channel order
inline constexpr int kLayoutThreeGroups = 2;     // three groups of four

// The leads of a recording of one group of fewer than twelve leads, as its
// channels' lead codes name them (`setup.LeadOrderList`, channel k at slot
// k), in the order of their leads: the record holds them so, sample row k
// the k-th of them, and each is analysed as its own lead, never as lead k
// (a signal placed at the lead its label names).  Empty
// unless the first `channels` slots name leads 1..12, no two the same, the
// slots after them none, and `channels` is fewer than twelve (a recording of
// twelve, or in groups, keeps its layout's order); a plain recording of
// leads 1..n gives 1..n.
std::vector<int16_t> OwnChannelLeads(const Otved& setup, int channels);

// Turns LeadLayoutMode and ChannelsPerGroup into LeadOrder, GroupCount,
// LeadCount, LayoutLeadCount and LeadNames (and ChannelsPerGroup 4 for three
// groups).  Any other mode keeps the lead order that the loader set.  A
// one-group layout of fewer than twelve leads takes the leads its channels
// name (OwnChannelLeads) where they name them, the identity order otherwise.
void SetupLeadLayout();

// Resets the run switches, sanitises DayCount and Constitution of the core
// patient record, and sets the thresholds that depend on the lead and
// channel counts, the sample-count cap (15000), the place of the averaged
// cycle, RecordLengthFactor, DiagnosisGroupFlag and the pacing windows.
void SetupAnalysisParameters();

}  // namespace ecg
