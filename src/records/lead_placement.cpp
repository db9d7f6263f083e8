// The reading of EDF label fields and the placement of the ECG signals at
// leads (lead_placement.h).
#include "records/lead_placement.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/checked.h"
#include "records/edf_fields.h"

namespace ecg {
namespace {

constexpr std::array<const char*, kPlacementLeads> kLogNames = {"I",  "II", "III", "AVR", "AVL", "AVF",
                                                                "V1", "V2", "V3",  "V4",  "V5",  "V6"};

// Lead names, compared in lower case after the type word, the separators
// and the suffix are taken off.
struct NamedLead {
    std::string_view name;
    int lead;
};
constexpr NamedLead kLeadNames[] = {
    {"i", 1},     {"ii", 2},     {"iii", 3},     {"avr", 4},   {"r", 4},       {"avl", 5},    {"l", 5},
    {"avf", 6},   {"f", 6},      {"v1", 7},      {"v2", 8},    {"v3", 9},      {"v4", 10},    {"v5", 11},
    {"v6", 12},   {"d i", 1},    {"d ii", 2},    {"d iii", 3}, {"di", 1},      {"dii", 2},    {"diii", 3},
    {"mli", 1},   {"mlii", 2},   {"mliii", 3},
};
// After the word "Lead" the limb leads may also be numbered.
constexpr NamedLead kNumberedLeads[] = {{"1", 1}, {"2", 2}, {"3", 3}};

std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A Cyrillic letter of the UTF-8 range U+0410..U+044F (two bytes at `s`) as
// its Windows-1251 byte; 0 for any other pair.
unsigned char Cyrillic1251(std::string_view s) {
    if (s.size() < 2) return 0;
    const auto lead = static_cast<unsigned char>(s[0]), next = static_cast<unsigned char>(s[1]);
    if (lead == 0xD0 && next >= 0x90 && next <= 0xBF) return static_cast<unsigned char>(next + 0x30);
    if (lead == 0xD1 && next >= 0x80 && next <= 0x8F) return static_cast<unsigned char>(next + 0x70);
    return 0;
}

// Whether three Windows-1251 bytes spell the Cyrillic "ЭКГ" in either case.
bool IsCyrillicEcgWord(unsigned char e, unsigned char k, unsigned char g) {
    return (e | 0x20) == 0xFD && (k | 0x20) == 0xEA && (g | 0x20) == 0xE3;
}

// The type word at the start of a trimmed field: its length in bytes, and
// whether it is "Lead" (after which the limb leads may be numbered); 0 when
// the field begins with none.
struct TypeWord {
    std::size_t size = 0;
    bool lead_word = false;
};

TypeWord TypeWordAt(std::string_view s) {
    const std::string lowered = Lowered(s.substr(0, 4));
    if (lowered.starts_with("ecg") || lowered.starts_with("ekg")) return {3, false};
    if (lowered == "lead") return {4, true};
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() >= 3 && IsCyrillicEcgWord(at(0), at(1), at(2))) return {3, false};
    if (s.size() >= 6 &&
        IsCyrillicEcgWord(Cyrillic1251(s.substr(0, 2)), Cyrillic1251(s.substr(2, 2)), Cyrillic1251(s.substr(4, 2))))
        return {6, false};
    return {};
}

// Bytes of the separator at the start of `s` (blank, tab, no-break space in
// Windows-1251 or UTF-8, ':', '.', '/', '-', '_'); 0 for none.
std::size_t SeparatorBytes(std::string_view s) {
    if (s.empty()) return 0;
    const auto c = static_cast<unsigned char>(s[0]);
    if (c == ' ' || c == '\t' || c == 0xA0 || c == ':' || c == '.' || c == '/' || c == '-' || c == '_') return 1;
    if (c == 0xC2 && s.size() >= 2 && static_cast<unsigned char>(s[1]) == 0xA0) return 2;
    return 0;
}

std::string_view WithoutSeparators(std::string_view s) {
    for (std::size_t n = SeparatorBytes(s); n != 0; n = SeparatorBytes(s)) s.remove_prefix(n);
    return s;
}

// Blanks (and no-break spaces) at the end of `s` dropped.
std::string_view WithoutTrailingBlanks(std::string_view s) {
    while (!s.empty()) {
        const auto c = static_cast<unsigned char>(s.back());
        if (c == ' ' || c == '\t' || c == 0xA0) {
            s.remove_suffix(1);
            if (c == 0xA0 && !s.empty() && static_cast<unsigned char>(s.back()) == 0xC2) s.remove_suffix(1);
        } else {
            break;
        }
    }
    return s;
}

// The lead name part without a reference or unit suffix: "(mV)" with or
// without blanks before it, or "Ref" behind a run of blanks, '-' or '/'
// (at least one of them), in any case.
std::string_view WithoutSuffix(std::string_view s) {
    const std::string lowered = Lowered(s);
    if (lowered.ends_with("(mv)")) return WithoutTrailingBlanks(s.substr(0, s.size() - 4));
    if (!lowered.ends_with("ref")) return s;
    std::string_view rest = s.substr(0, s.size() - 3);
    const std::size_t before = rest.size();
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '-' || rest.back() == '/'))
        rest.remove_suffix(1);
    return rest.size() == before ? s : rest;
}

int LeadOfName(std::string_view name, bool numbered) {
    const std::string lowered = Lowered(name);
    for (const NamedLead& l : kLeadNames)
        if (lowered == l.name) return l.lead;
    if (numbered)
        for (const NamedLead& l : kNumberedLeads)
            if (lowered == l.name) return l.lead;
    return 0;
}

// I, II and V1..V6: the leads from which the other four follow.
constexpr int kIndependentLeads = 8;

bool IsIndependentLead(int lead) { return lead == 1 || lead == 2 || lead >= 7; }

// The leads of the channel slots by position: one group slot ch as lead ch;
// two groups I, II, III, V1, V2, V3, then aVR, aVL, aVF, V4, V5, V6.
using SlotRow = std::array<int32_t, kPlacementLeads>;
constexpr SlotRow kStandardRow = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr SlotRow kTwoGroupRow = {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12};

// The orders in which twelve or eight signals are known to be stored: the
// lead of every position.  Of twelve, the standard order, the format's
// two-group order and chest leads first; of eight (the independent leads),
// I, II, V1..V6 and chest leads first.
struct KnownOrder {
    const char* name;
    SlotRow leads;
};
constexpr KnownOrder kTwelveLeadOrders[] = {
    {"standard", kStandardRow},
    {"two-group", kTwoGroupRow},
    {"chest-leads-first", {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
};
constexpr KnownOrder kEightLeadOrders[] = {
    {"I, II, V1-V6", {1, 2, 7, 8, 9, 10, 11, 12}},
    {"chest-leads-first", {7, 8, 9, 10, 11, 12, 1, 2}},
};

// The one known order of as many signals as `slots` holds that every signal
// placed by its label follows (every slot compared, the last one too); where
// two follow it (placed signals only where the standard and the two-group
// orders agree), the one of the recording's group count.  None when the
// placed signals follow no known order, or the count has none.
const KnownOrder* KnownOrderFollowed(const std::vector<PlacedSlot>& slots, int groups) {
    std::span<const KnownOrder> orders;
    if (slots.size() == static_cast<std::size_t>(kIndependentLeads)) orders = kEightLeadOrders;
    if (slots.size() == static_cast<std::size_t>(kPlacementLeads)) orders = kTwelveLeadOrders;
    const KnownOrder* followed = nullptr;
    for (const KnownOrder& order : orders) {
        bool follows = true;
        for (std::size_t slot = 0; slot < slots.size(); ++slot)
            follows = follows && (slots[slot].lead == 0 || slots[slot].lead == order.leads[slot]);
        if (!follows) continue;
        const bool of_groups = order.leads == (groups == 2 ? kTwoGroupRow : kStandardRow);
        if (followed == nullptr || of_groups) followed = &order;
    }
    return followed;
}

using LeadTimes = std::array<int, kPlacementLeads + 1>;  // by lead, index 0 for labels naming none

LeadTimes TimesNamed(std::span<const int32_t> labelLeads) {
    LeadTimes times{};
    for (const int32_t lead : labelLeads) ++times.at(static_cast<std::size_t>(lead));
    return times;
}

LeadPlacement EmptyPlacement(std::span<const int32_t> labelLeads) {
    LeadPlacement p;
    for (const int32_t lead : labelLeads) {
        if (lead < 0 || lead > kPlacementLeads) ThrowIndexError(lead, 0, kPlacementLeads);
        p.slots.push_back({0, SlotReading::kLeftOut, LeftOutBecause::kNotLeftOut, lead, 0});
    }
    return p;
}

void Place(PlacedSlot& s, int lead, SlotReading reading) {
    s.lead = lead;
    s.reading = reading;
}

void LeaveOut(PlacedSlot& s, LeftOutBecause because) {
    s.lead = 0;
    s.reading = SlotReading::kLeftOut;
    s.because = because;
}

// Twelve or eight signals of which a label names a lead.  A signal whose
// label names a lead no other label names goes to that lead; a signal left
// goes to the lead of its position in the one known order every placed
// signal follows, where that lead is left; any other is left out.
void PlaceTwelveOrEight(LeadPlacement& p, const LeadTimes& times, int groups) {
    std::array<bool, kPlacementLeads + 1> taken{};
    for (PlacedSlot& s : p.slots) {
        if (s.label_lead == 0 || times.at(static_cast<std::size_t>(s.label_lead)) != 1) continue;
        Place(s, s.label_lead, SlotReading::kLabel);
        taken.at(static_cast<std::size_t>(s.label_lead)) = true;
    }
    const KnownOrder* order = KnownOrderFollowed(p.slots, groups);
    for (std::size_t slot = 0; slot < p.slots.size(); ++slot) {
        PlacedSlot& s = p.slots[slot];
        if (s.lead != 0) continue;
        const int32_t lead = order != nullptr ? order->leads.at(slot) : 0;
        if (lead != 0 && !taken.at(static_cast<std::size_t>(lead))) {
            Place(s, lead, SlotReading::kKnownOrder);
            taken.at(static_cast<std::size_t>(lead)) = true;
            p.order = order->name;
        } else {
            LeaveOut(s, s.label_lead == 0 ? LeftOutBecause::kNoLeadNoOrder : LeftOutBecause::kNamedTwiceNoOrder);
        }
    }
}

// Each lead at the first signal whose label names it; every other signal
// left out.
void PlaceFirstNamed(LeadPlacement& p) {
    std::array<bool, kPlacementLeads + 1> taken{};
    for (PlacedSlot& s : p.slots) {
        if (s.label_lead == 0) {
            LeaveOut(s, LeftOutBecause::kNoLead);
        } else if (taken.at(static_cast<std::size_t>(s.label_lead))) {
            LeaveOut(s, LeftOutBecause::kNamedBefore);
        } else {
            Place(s, s.label_lead, SlotReading::kLabel);
            taken.at(static_cast<std::size_t>(s.label_lead)) = true;
        }
    }
}

void PlaceByPosition(LeadPlacement& p, int groups) {
    for (std::size_t slot = 0; slot < p.slots.size(); ++slot) {
        PlacedSlot& s = p.slots[slot];
        const int32_t lead = groups == 3 ? s.label_lead : (groups == 2 ? kTwoGroupRow : kStandardRow).at(slot);
        if (lead == 0)
            LeaveOut(s, LeftOutBecause::kNoGroupLead);
        else
            Place(s, lead, SlotReading::kPosition);
    }
}

bool PlacesAll(const LeadPlacement& p, bool (*wanted)(int lead)) {
    for (int lead = 1; lead <= kPlacementLeads; ++lead) {
        if (!wanted(lead)) continue;
        if (std::none_of(p.slots.begin(), p.slots.end(), [&](const PlacedSlot& s) { return s.lead == lead; }))
            return false;
    }
    return true;
}

bool AnyLead(int) { return true; }

// The record's channels: which channel every slot feeds and the lead code
// of every channel, as the shape gives them.
void AssignChannels(LeadPlacement& p) {
    p.channel_leads.clear();
    switch (p.shape) {
    case RecordShape::kNotPlaced:
        for (PlacedSlot& s : p.slots) s.channel = 0;
        return;
    case RecordShape::kDerivedLimb:
        for (PlacedSlot& s : p.slots) s.channel = s.lead;
        for (int lead = 1; lead <= kPlacementLeads; ++lead) p.channel_leads.push_back(lead);
        return;
    case RecordShape::kPlacedLeads: {
        const std::vector<int> leads = p.LeadsPlaced();
        for (PlacedSlot& s : p.slots)
            s.channel = s.lead == 0 ? 0
                                    : static_cast<int>(std::find(leads.begin(), leads.end(), s.lead) - leads.begin()) + 1;
        p.channel_leads.assign(leads.begin(), leads.end());
        return;
    }
    case RecordShape::kLabels:
        for (PlacedSlot& s : p.slots) {
            s.channel = s.lead;
            if (s.lead != 0) p.channel_leads.push_back(s.lead);
        }
        return;
    case RecordShape::kPositions:
        // A slot feeds the channel of the lead its position (three groups:
        // its label) gives, where the record has that channel; channel k's
        // code is the lead of slot k.
        for (PlacedSlot& s : p.slots) {
            s.channel = s.lead >= 1 && s.lead <= static_cast<int>(p.slots.size()) ? s.lead : 0;
            p.channel_leads.push_back(s.lead);
        }
        return;
    }
}

}  // namespace

int LeadOfLabel(std::string_view field) {
    std::string_view s = TrimEdf(field);
    const TypeWord word = TypeWordAt(s);
    if (word.size != 0) s = WithoutSeparators(s.substr(word.size));
    s = WithoutTrailingBlanks(WithoutSuffix(s));
    return LeadOfName(s, word.lead_word);
}

const PlacedSlot& LeadPlacement::Slot(int slot) const {
    if (slot < 1 || slot > static_cast<int>(slots.size())) ThrowIndexError(slot, 1, static_cast<long long>(slots.size()));
    return slots[static_cast<std::size_t>(slot - 1)];
}

std::vector<int> LeadPlacement::SlotsRead(SlotReading reading) const {
    std::vector<int> found;
    for (std::size_t slot = 0; slot < slots.size(); ++slot)
        if (slots[slot].reading == reading) found.push_back(static_cast<int>(slot) + 1);
    return found;
}

std::vector<int> LeadPlacement::LeadsPlaced() const {
    std::vector<int> leads;
    for (const PlacedSlot& s : slots)
        if (s.lead != 0) leads.push_back(s.lead);
    std::sort(leads.begin(), leads.end());
    return leads;
}

// Twelve or eight signals of which a label names a lead are placed by their
// labels and the known orders.  Any other count is placed by its labels
// where every label names a lead, no two the same, or where the labels
// place the twelve leads or the eight independent ones (each lead at the
// first signal that names it, every other signal left out); else by the
// positions, and more than twelve signals are not placed at all.
//
// The shape then follows: leads 1..n placed once each with none left out,
// or all twelve placed: channels by lead; the eight independent leads among
// fewer than twelve: twelve channels, each limb lead not placed derived;
// any other set of leads placed: one group of those leads.
LeadPlacement PlaceLabelLeads(std::span<const int32_t> labelLeads, int groups) {
    LeadPlacement p = EmptyPlacement(labelLeads);
    const LeadTimes times = TimesNamed(labelLeads);
    const auto n = static_cast<int>(labelLeads.size());
    const bool any_named = times[0] < n;
    const bool all_once = times[0] == 0 && std::all_of(times.begin() + 1, times.end(), [](int t) { return t <= 1; });
    const auto left_out = [&] {
        return std::any_of(p.slots.begin(), p.slots.end(), [](const PlacedSlot& s) { return s.lead == 0; });
    };
    const auto first_leads = [&](int count) {
        for (int lead = 1; lead <= kPlacementLeads; ++lead)
            if ((times.at(static_cast<std::size_t>(lead)) == 1) != (lead <= count)) return false;
        return true;
    };
    if ((n == kPlacementLeads || n == kIndependentLeads) && any_named) {
        PlaceTwelveOrEight(p, times, groups);
        p.shape = n == kPlacementLeads && !left_out() ? RecordShape::kLabels : RecordShape::kPlacedLeads;
    } else if (all_once && n <= kPlacementLeads) {
        PlaceFirstNamed(p);
        p.shape = first_leads(n) ? RecordShape::kLabels : RecordShape::kPlacedLeads;
    } else {
        PlaceFirstNamed(p);
        if (PlacesAll(p, AnyLead)) {
            p.shape = RecordShape::kLabels;
        } else if (PlacesAll(p, IsIndependentLead)) {
            p.shape = RecordShape::kPlacedLeads;
        } else if (n > kPlacementLeads) {
            for (PlacedSlot& s : p.slots) Place(s, 0, SlotReading::kLeftOut);
            p.shape = RecordShape::kNotPlaced;
        } else {
            for (PlacedSlot& s : p.slots) s.because = LeftOutBecause::kNotLeftOut;
            PlaceByPosition(p, groups);
            p.shape = RecordShape::kPositions;
        }
    }
    // Fewer leads than twelve that hold I, II and V1..V6 are read as the
    // twelve, whatever limb leads they hold beside them.
    if (p.shape == RecordShape::kPlacedLeads && PlacesAll(p, IsIndependentLead)) p.shape = RecordShape::kDerivedLimb;
    AssignChannels(p);
    return p;
}

std::vector<int> LeadPlacement::LeadsDerived() const {
    std::vector<int> derived;
    if (shape != RecordShape::kDerivedLimb) return derived;
    const std::vector<int> placed = LeadsPlaced();
    for (int lead = 1; lead <= kPlacementLeads; ++lead)
        if (!IsIndependentLead(lead) && !std::binary_search(placed.begin(), placed.end(), lead)) derived.push_back(lead);
    return derived;
}

LeadPlacement PlaceLeads(std::span<const std::string> labels, int groups) {
    std::vector<int32_t> leads;
    for (const std::string& l : labels) leads.push_back(LeadOfLabel(l));
    return PlaceLabelLeads(leads, groups);
}

const char* PlacedLeadName(int lead) {
    if (lead < 1 || lead > kPlacementLeads) ThrowIndexError(lead, 1, kPlacementLeads);
    return kLogNames[static_cast<std::size_t>(lead - 1)];
}

}  // namespace ecg
