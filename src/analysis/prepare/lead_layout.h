// Lead layout and analysis parameters of one ECG, set before its signals are
// prepared.
#pragma once

#include <array>
#include <string_view>

namespace ecg {

// Short names of the twelve leads in lead-number order.
inline constexpr std::array<std::string_view, 12> StandardLeadNames = {
    "I", "II", "III", "AVR", "AVL", "AVF", "V1", "V2", "V3", "V4", "V5", "V6"};

// Layout modes of LeadLayoutMode.
inline constexpr int kLayoutByChannelCount = 0;  // 6 channels: two groups of six
inline constexpr int kLayoutOneGroup = 1;        // one group in channel order
inline constexpr int kLayoutThreeGroups = 2;     // three groups of four

// Turns LeadLayoutMode and ChannelsPerGroup into LeadOrder, GroupCount,
// LeadCount, LayoutLeadCount and LeadNames (and ChannelsPerGroup 4 for three
// groups).  Any other mode keeps the lead order that the loader set.
void SetupLeadLayout();

// Resets the run switches, sanitises DayCount and Constitution of the core
// patient record, and sets the thresholds that depend on the lead and
// channel counts, the sample-count cap (15000), the place of the averaged
// cycle, RecordLengthFactor, DiagnosisGroupFlag and the pacing windows.
void SetupAnalysisParameters();

}  // namespace ecg
