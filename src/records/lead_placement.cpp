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

// Three Cyrillic letters given by their lower-case Windows-1251 bytes.
using CyrillicWord = std::array<unsigned char, 3>;
constexpr CyrillicWord kCyrillicEcg = {0xFD, 0xEA, 0xE3};   // "экг"
constexpr CyrillicWord kCyrillicLead = {0xEE, 0xF2, 0xE2};  // "отв", short for "отведение"

// Bytes of the Cyrillic word `word` at the start of `s` in either case,
// written in Windows-1251 (3) or in UTF-8 (6); 0 when `s` does not begin
// with it.  Upper and lower case differ by 0x20 in Windows-1251.
std::size_t CyrillicWordAt(std::string_view s, const CyrillicWord& word) {
    const auto matches = [&](unsigned char a, unsigned char b, unsigned char c) {
        return (a | 0x20) == word[0] && (b | 0x20) == word[1] && (c | 0x20) == word[2];
    };
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() >= 3 && matches(at(0), at(1), at(2))) return 3;
    if (s.size() >= 6 &&
        matches(Cyrillic1251(s.substr(0, 2)), Cyrillic1251(s.substr(2, 2)), Cyrillic1251(s.substr(4, 2))))
        return 6;
    return 0;
}

// The type word ("ECG", "EKG", "ЭКГ") at the start of a trimmed field: its
// length in bytes, 0 when the field begins with none.
std::size_t TypeWordAt(std::string_view s) {
    const std::string lowered = Lowered(s.substr(0, 3));
    if (lowered == "ecg" || lowered == "ekg") return 3;
    return CyrillicWordAt(s, kCyrillicEcg);
}

// The lead word ("Lead", "Chan", "Отв") at the start of `s`: its length in
// bytes, and whether it is "Lead" (after which the limb leads may be
// numbered); 0 when `s` begins with none.
struct LeadWord {
    std::size_t size = 0;
    bool numbers_limb_leads = false;
};

LeadWord LeadWordAt(std::string_view s) {
    const std::string lowered = Lowered(s.substr(0, 4));
    if (lowered == "lead") return {4, true};
    if (lowered == "chan") return {4, false};
    return {CyrillicWordAt(s, kCyrillicLead), false};
}

bool IsBlankByte(unsigned char c) { return c == ' ' || c == '\t' || c == 0xA0; }

// Bytes of the separator at the start of `s` (blank, tab, no-break space in
// Windows-1251 or UTF-8, ':', '.', '/', '-', '_'); 0 for none.
std::size_t SeparatorBytes(std::string_view s) {
    if (s.empty()) return 0;
    const auto c = static_cast<unsigned char>(s[0]);
    if (IsBlankByte(c) || c == ':' || c == '.' || c == '/' || c == '-' || c == '_') return 1;
    if (c == 0xC2 && s.size() >= 2 && static_cast<unsigned char>(s[1]) == 0xA0) return 2;
    return 0;
}

std::string_view WithoutSeparators(std::string_view s) {
    for (std::size_t n = SeparatorBytes(s); n != 0; n = SeparatorBytes(s)) s.remove_prefix(n);
    return s;
}

// Bytes of the separator at the end of `s`, as SeparatorBytes reads them (a
// UTF-8 no-break space whole, both its bytes); 0 for none.
std::size_t TrailingSeparatorBytes(std::string_view s) {
    if (s.size() >= 2 && SeparatorBytes(s.substr(s.size() - 2)) == 2) return 2;
    return s.empty() ? 0 : SeparatorBytes(s.substr(s.size() - 1));
}

std::string_view WithoutTrailingSeparators(std::string_view s) {
    for (std::size_t n = TrailingSeparatorBytes(s); n != 0; n = TrailingSeparatorBytes(s)) s.remove_suffix(n);
    return s;
}

// Bytes of the reference word at the end of lower-case `s`: "ref" or any
// longer beginning of "reference"; 0 for none.
std::size_t ReferenceWordBytes(std::string_view s) {
    constexpr std::string_view kReference = "reference";
    for (std::size_t n = kReference.size(); n >= 3; --n)
        if (s.ends_with(kReference.substr(0, n))) return n;
    return 0;
}

// Bytes of the unit word at the end of lower-case `s`: millivolts or
// microvolts (the micro sign in UTF-8, the Greek mu, the micro sign in
// Latin-1: the longer forms first, so that a UTF-8 sign is taken whole),
// bare or in parentheses or brackets; 0 for none.
std::size_t UnitWordBytes(std::string_view s) {
    static constexpr std::string_view kUnits[] = {"mv", "uv", "\xc2\xb5v", "\xce\xbcv", "\xb5v"};
    for (const std::string_view unit : kUnits) {
        for (const auto& [open, close] : {std::pair{'(', ')'}, std::pair{'[', ']'}}) {
            const std::string enclosed = open + std::string(unit) + close;
            if (s.ends_with(enclosed)) return enclosed.size();
        }
        if (s.ends_with(unit)) return unit.size();
    }
    return 0;
}

// The lead name part without its suffix: separators at the end, a
// reference word and a unit word (each once, in either order) taken off.
std::string_view WithoutSuffix(std::string_view s) {
    bool reference = false, unit = false;
    for (;;) {
        s = WithoutTrailingSeparators(s);
        const std::string lowered = Lowered(s);
        if (const std::size_t n = ReferenceWordBytes(lowered); !reference && n != 0) {
            s.remove_suffix(n);
            reference = true;
        } else if (const std::size_t m = UnitWordBytes(lowered); !unit && m != 0) {
            s.remove_suffix(m);
            unit = true;
        } else {
            return s;
        }
    }
}

// The lead name of a field, in lower case, with the blanks between a chest
// lead's "V" and its number dropped ("v 1" is "v1"); and whether a lead
// word that numbers the limb leads stands before it.
struct LeadNamePart {
    std::string name;
    bool numbered = false;
};

LeadNamePart NamePartOf(std::string_view field) {
    std::string_view s = TrimEdf(field);
    if (const std::size_t word = TypeWordAt(s); word != 0) s = WithoutSeparators(s.substr(word));
    const LeadWord lead_word = LeadWordAt(s);
    if (lead_word.size != 0) s = WithoutSeparators(s.substr(lead_word.size));
    std::string name = Lowered(WithoutSuffix(s));
    if (name.starts_with('v')) {
        std::string_view digits = std::string_view(name).substr(1);
        while (!digits.empty() && (IsBlankByte(static_cast<unsigned char>(digits[0])) ||
                                   digits.starts_with("\xc2\xa0")))
            digits.remove_prefix(digits.starts_with("\xc2\xa0") ? 2 : 1);
        name = "v" + std::string(digits);
    }
    return {name, lead_word.numbers_limb_leads};
}

int LeadOfName(const std::string& lowered, bool numbered) {
    for (const NamedLead& l : kLeadNames)
        if (lowered == l.name) return l.lead;
    if (numbered)
        for (const NamedLead& l : kNumberedLeads)
            if (lowered == l.name) return l.lead;
    return 0;
}

// Whether a lower-case lead name is a chest lead at another position than
// V1..V6: "v", a number of one or two digits and an optional "r" (V1R..V9R
// on the right of the chest, V7..V9 on the back).
bool IsOtherChestPosition(const std::string& lowered) {
    std::string_view s(lowered);
    if (!s.starts_with('v')) return false;
    s.remove_prefix(1);
    if (s.ends_with('r')) s.remove_suffix(1);
    if (s.empty() || s.size() > 2 || s.front() == '0' ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return !(lowered.size() == 2 && s.front() <= '6');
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

// By lead, index 0 for labels naming none; a label naming another chest
// position is counted under neither.
using LeadTimes = std::array<int, kPlacementLeads + 1>;

LeadTimes TimesNamed(std::span<const int32_t> labelLeads) {
    LeadTimes times{};
    for (const int32_t lead : labelLeads)
        if (lead != kOtherChestLead) ++times.at(static_cast<std::size_t>(lead));
    return times;
}

LeadPlacement EmptyPlacement(std::span<const int32_t> labelLeads) {
    LeadPlacement p;
    for (const int32_t lead : labelLeads) {
        if (lead != kOtherChestLead && (lead < 0 || lead > kPlacementLeads)) ThrowIndexError(lead, 0, kPlacementLeads);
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

// A signal whose label names a chest lead at another position than V1..V6
// is read as none of the twelve, whatever its position.
bool NamesOtherChestPosition(const PlacedSlot& s) { return s.label_lead == kOtherChestLead; }

// Twelve or eight signals of which a label names a lead.  A signal whose
// label names a lead no other label names goes to that lead; a signal left
// goes to the lead of its position in the one known order every placed
// signal follows, where that lead is left, unless its label names another
// chest position; any other is left out.
void PlaceTwelveOrEight(LeadPlacement& p, const LeadTimes& times, int groups) {
    std::array<bool, kPlacementLeads + 1> taken{};
    for (PlacedSlot& s : p.slots) {
        if (s.label_lead <= 0 || times.at(static_cast<std::size_t>(s.label_lead)) != 1) continue;
        Place(s, s.label_lead, SlotReading::kLabel);
        taken.at(static_cast<std::size_t>(s.label_lead)) = true;
    }
    const KnownOrder* order = KnownOrderFollowed(p.slots, groups);
    for (std::size_t slot = 0; slot < p.slots.size(); ++slot) {
        PlacedSlot& s = p.slots[slot];
        if (s.lead != 0) continue;
        if (NamesOtherChestPosition(s)) {
            LeaveOut(s, LeftOutBecause::kOtherChestPosition);
            continue;
        }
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
        if (NamesOtherChestPosition(s)) {
            LeaveOut(s, LeftOutBecause::kOtherChestPosition);
        } else if (s.label_lead == 0) {
            LeaveOut(s, LeftOutBecause::kNoLead);
        } else if (taken.at(static_cast<std::size_t>(s.label_lead))) {
            LeaveOut(s, LeftOutBecause::kNamedBefore);
        } else {
            Place(s, s.label_lead, SlotReading::kLabel);
            taken.at(static_cast<std::size_t>(s.label_lead)) = true;
        }
    }
}

// Each signal at the lead of its position (three groups: of its label),
// but for one whose label names another chest position: left out.
void PlaceByPosition(LeadPlacement& p, int groups) {
    for (std::size_t slot = 0; slot < p.slots.size(); ++slot) {
        PlacedSlot& s = p.slots[slot];
        s.because = LeftOutBecause::kNotLeftOut;
        if (NamesOtherChestPosition(s)) {
            LeaveOut(s, LeftOutBecause::kOtherChestPosition);
            continue;
        }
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
    const LeadNamePart part = NamePartOf(field);
    return LeadOfName(part.name, part.numbered);
}

int PlacementLeadOfLabel(std::string_view field) {
    const LeadNamePart part = NamePartOf(field);
    if (const int lead = LeadOfName(part.name, part.numbered); lead != 0) return lead;
    return IsOtherChestPosition(part.name) ? kOtherChestLead : 0;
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
// where every label names a lead, no two the same, or another chest
// position, or where the labels place the twelve leads or the eight
// independent ones (each lead at the first signal that names it, every
// other signal left out); else by the positions, and more than twelve
// signals are not placed at all.  A signal whose label names another chest
// position is left out in every case.
//
// The shape then follows: leads 1..n placed once each with none left out,
// or all twelve placed: channels by lead; the eight independent leads among
// fewer than twelve: twelve channels, each limb lead not placed derived;
// any other set of leads placed: one group of those leads.
LeadPlacement PlaceLabelLeads(std::span<const int32_t> labelLeads, int groups) {
    LeadPlacement p = EmptyPlacement(labelLeads);
    const LeadTimes times = TimesNamed(labelLeads);
    const auto n = static_cast<int>(labelLeads.size());
    const auto other_positions = static_cast<int>(std::count(labelLeads.begin(), labelLeads.end(), kOtherChestLead));
    const bool any_named = times[0] + other_positions < n;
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
            PlaceByPosition(p, groups);
            p.shape = other_positions == 0 ? RecordShape::kPositions : RecordShape::kPlacedLeads;
        }
    }
    // Fewer leads than twelve that hold I, II and V1..V6 are read as the
    // twelve, whatever limb leads they hold beside them.  I and II with
    // fewer chest leads derive no limb lead: a lead derived from I and II
    // repeats their deflections, so the beats are found on the leads
    // recorded alone (the six limb leads recorded keep channels by lead).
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
    for (const std::string& l : labels) leads.push_back(PlacementLeadOfLabel(l));
    return PlaceLabelLeads(leads, groups);
}

const char* PlacedLeadName(int lead) {
    if (lead < 1 || lead > kPlacementLeads) ThrowIndexError(lead, 1, kPlacementLeads);
    return kLogNames[static_cast<std::size_t>(lead - 1)];
}

}  // namespace ecg
