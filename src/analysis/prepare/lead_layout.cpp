#include "analysis/prepare/lead_layout.h"

#include <algorithm>

#include "analysis/work_area.h"

namespace ecg {
namespace {

// Two groups of six: I, II, III, V1, V2, V3 / aVR, aVL, aVF, V4, V5, V6.
constexpr std::array<int16_t, 12> kTwoGroupOrder = {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12};
// Three groups of four: I, II, V1, V2 / III, aVR, V3, V4 / aVL, aVF, V5, V6.
constexpr std::array<int16_t, 12> kThreeGroupOrder = {1, 2, 7, 8, 3, 4, 9, 10, 5, 6, 11, 12};

void SetOrder(const std::array<int16_t, 12>& order) {
    for (int slot = 1; slot <= 12; ++slot) WA().layout.LeadOrder[slot] = order[static_cast<std::size_t>(slot - 1)];
}

void SetIdentityOrder() {
    for (int slot = 1; slot <= 12; ++slot) WA().layout.LeadOrder[slot] = static_cast<int16_t>(slot);
}

// One group: the leads the channels name, the slots after them holding the
// leads not recorded in increasing order (no stage reads them); the identity
// where the channels name no leads of their own.
void SetOneGroupOrder() {
    LeadLayoutState& layout = WA().layout;
    const std::vector<int16_t> own = OwnChannelLeads(WA().prep.CurrentLeadSetup, layout.ChannelsPerGroup);
    if (own.empty()) {
        SetIdentityOrder();
        return;
    }
    std::array<bool, 13> recorded{};
    int slot = 0;
    for (const int16_t lead : own) {
        layout.LeadOrder[++slot] = lead;
        recorded[static_cast<std::size_t>(lead)] = true;
    }
    for (int16_t lead = 1; lead <= 12; ++lead)
        if (!recorded[static_cast<std::size_t>(lead)]) layout.LeadOrder[++slot] = lead;
}

// The lead names are plain ASCII, whose Windows-1251 bytes are the same.
void SetLeadNames() {
    for (int lead = 1; lead <= 12; ++lead) {
        const std::string_view name = StandardLeadNames[static_cast<std::size_t>(lead - 1)];
        ShortLeadName& field = WA().layout.LeadNames[lead];
        field.Fill(0);
        const std::size_t n = name.size() < 3 ? name.size() : 3;
        field[0] = static_cast<uint8_t>(n);
        for (std::size_t i = 0; i < n; ++i) field[static_cast<long long>(i) + 1] = static_cast<uint8_t>(name[i]);
    }
}

// A group that the layout does not have has an empty beat list.  The beat
// pass clears the beat lists of the layout's groups; the others are cleared
// here, so that they never keep what an ECG of more groups left (its cycle
// counts, intervals and QRS positions would stand in the snapshot).
void ClearAbsentGroups() {
    WorkArea& wa = WA();
    for (int g = wa.layout.GroupCount + 1; g <= kMaxGroups; ++g) {
        wa.cycles.CycleCount[g] = 0;
        wa.cycles.CycleStatus[g].Fill(uint8_t{0});
        wa.beatpass.CycleRrIntervals[g].Fill(int16_t{0});
        wa.beatpass.GroupMeanRrInterval[g] = 0;
        wa.beatpass.FusedQrsOnset[g].Fill(int32_t{0});
        wa.beatpass.FusedQrsEnd[g].Fill(int32_t{0});
        wa.beatpass.CycleRhythmCode[g].Fill(uint8_t{0});
        wa.ranking.LeadProcessingOrder[g].Fill(uint8_t{0});
    }
}

}  // namespace

std::vector<int16_t> OwnChannelLeads(const Otved& setup, int channels) {
    if (channels < 1 || channels >= 12) return {};
    std::vector<int16_t> leads;
    std::array<bool, 13> named{};
    for (int slot = 1; slot <= channels; ++slot) {
        const int16_t lead = setup.LeadOrderList[slot];
        if (lead < 1 || lead > 12 || named[static_cast<std::size_t>(lead)]) return {};
        named[static_cast<std::size_t>(lead)] = true;
        leads.push_back(lead);
    }
    // The slots after the group hold no lead: the channels are all of one
    // group (a recording in groups fills them).
    for (int slot = channels + 1; slot <= 12; ++slot)
        if (setup.LeadOrderList[slot] != 0) return {};
    std::sort(leads.begin(), leads.end());
    return leads;
}

void SetupLeadLayout() {
    LeadLayoutState& layout = WA().layout;
    switch (layout.LeadLayoutMode) {
        case kLayoutByChannelCount:
            if (layout.ChannelsPerGroup == 6) {
                SetOrder(kTwoGroupOrder);
                layout.GroupCount = 2;
                layout.LeadCount = 12;
            } else {
                SetOneGroupOrder();
                layout.GroupCount = 1;
                layout.LeadCount = ToByte(layout.ChannelsPerGroup);
            }
            break;
        case kLayoutOneGroup:
            SetOneGroupOrder();
            layout.GroupCount = 1;
            layout.LeadCount = ToByte(layout.ChannelsPerGroup);
            break;
        case kLayoutThreeGroups:
            SetOrder(kThreeGroupOrder);
            layout.GroupCount = 3;
            layout.LeadCount = 12;
            layout.ChannelsPerGroup = 4;
            break;
        default:  // one group in the order as loaded
            layout.GroupCount = 1;
            layout.LeadCount = ToByte(layout.ChannelsPerGroup);
            break;
    }
    layout.LayoutLeadCount = layout.LeadCount;
    layout.DerivedLeadCount = 0;
    ClearAbsentGroups();
    SetLeadNames();
}

}  // namespace ecg
