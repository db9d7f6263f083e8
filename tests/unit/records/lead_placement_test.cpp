// The lead a label names, and the placement table of a file's ECG signals:
// tables of label sets, each with the lead every slot is read as (or left
// out), the shape of the record and the lead code of every channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/lead_placement.h"

using namespace ecg;

namespace {

const char* const kNames[] = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"};

// "ECG " + lead name for the given leads (1 I .. 12 V6), in that order.
std::vector<std::string> EcgLabels(const std::vector<int>& leads) {
    std::vector<std::string> labels;
    for (const int lead : leads) labels.push_back(std::string("ECG ") + kNames[lead - 1]);
    return labels;
}

std::vector<int> Range(int first, int last) {
    std::vector<int> r;
    for (int i = first; i <= last; ++i) r.push_back(i);
    return r;
}

std::vector<int> SlotLeads(const LeadPlacement& p) {
    std::vector<int> leads;
    for (const PlacedSlot& s : p.slots) leads.push_back(s.lead);
    return leads;
}

std::vector<int> ChannelLeads(const LeadPlacement& p) { return {p.channel_leads.begin(), p.channel_leads.end()}; }

std::vector<int> SlotChannels(const LeadPlacement& p) {
    std::vector<int> channels;
    for (const PlacedSlot& s : p.slots) channels.push_back(s.channel);
    return channels;
}

}  // namespace

// Every form the type word, the separators, the lead name and the suffix
// may take names its lead; a first word that is no type word, a lead the
// twelve do not have or a number after anything but "Lead" names none.
TEST(LeadOfLabel, LabelFormsNameTheirLead) {
    struct Case {
        const char* label;
        int lead;
    } cases[] = {
        {"ECG V1-Ref", 7},
        {"ECG:V1", 7},
        {"ECG.V1", 7},
        {"ECG/V1", 7},
        {"EKG:V1", 7},
        {"ECG\xa0V1", 7},          // no-break space in Windows-1251
        {"ECG\xc2\xa0V1", 7},      // no-break space in UTF-8
        {"ECG\tV1", 7},
        {"ECG -V1", 7},
        {"ECG--V1", 7},
        {"ecg_:V1", 7},
        {"ECG V1/Ref", 7},
        {"ECG V1 Ref", 7},
        {"ECG V1 - ref", 7},
        {"ECG V1 (mV)", 7},
        {"ECG V1(MV)", 7},
        {"ECGV1", 7},
        {"V1", 7},
        {"v1", 7},
        {"\xdd\xca\xc3:V2", 8},                   // ЭКГ in Windows-1251
        {"\xfd\xea\xe3 v2", 8},                   // экг in Windows-1251
        {"\xd0\xad\xd0\x9a\xd0\x93.V2", 8},       // ЭКГ in UTF-8
        {"\xd1\x8d\xd0\xba\xd0\xb3\xc2\xa0V2", 8},  // экг in UTF-8
        {"ECG aVR", 4},
        {"ECG AVL-Ref", 5},
        {"ECG F", 6},
        {"L", 5},       // R, L, F as some devices write the augmented leads
        {"ECG R", 4},
        {"V1\xc2\xa0", 7},        // a trailing no-break space in UTF-8
        {"V1\xc2\xa0(mV)", 7},
        {"ECG V1\xc2\xa0-\xc2\xa0Ref", 7},
        {"Lead V6", 12},
        {"Lead_V6", 12},
        {"MLI", 1},
        {"MLII", 2},
        {"MLIII", 3},
        {"ECG MLII", 2},
        {"Lead 1", 1},
        {"Lead 2", 2},
        {"Lead 3", 3},
        {"LEAD-3", 3},
        {"Lead I", 1},
        {"Lead II", 2},
        {"Lead III", 3},
        {"D III", 3},
        {"DII", 2},
        {"ECG D I", 1},
        // Names no lead.
        {"\xc2\xb5 I", 0},  // µ in UTF-8
        {"\xb5 II", 0},     // µ in Latin-1
        {"Resp", 0},
        {"ECG V4R", 0},
        {"ECG V7", 0},
        {"ECG 3", 0},
        {"Lead 4", 0},
        {"X V1", 0},
        {"ECG V1 X", 0},
        {"ECG V2-V1", 0},  // a bipolar derivation of two leads
        {"ECG V1-A1", 0},
        {"ECG V1-Re", 0},  // no reference word: "Ref" at least
        {"ECG V1 mV mV", 0},
        {"Chan 1", 0},     // numbered limb leads only after "Lead"
        {"EDF Annotations", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LeadOfLabel(c.label), c.lead) << '"' << c.label << '"';
}

namespace {

// The forms devices write a label in, each with "%" where the lead's name
// stands; the field keeps the first 16 bytes, as the EDF header does.
std::string LabelInForm(const std::string& form, const char* name) {
    std::string label = form;
    label.replace(label.find('%'), 1, name);
    return label.substr(0, 16);
}

}  // namespace

// Every lead named in every form devices and converters write: a lead word
// after the type word or alone ("Lead", "Chan", the Cyrillic "Отв."), a
// reference and a unit word in any combination and order, joined or after
// separators, the reference word cut by the 16-byte field, a trailing
// separator or period.
TEST(LeadOfLabel, DeviceLabelFormsNameEveryLead) {
    const char* const forms[] = {
        "ECG Lead %",
        "ECG Chan %",
        "Chan %",
        "ECG:Chan_%",
        "ECG % [mV]",
        "ECG % mV",
        "ECG %.",
        "ECG %-",
        "% -",
        "%-Ref(mV)",
        "%(mV)-Ref",
        "% mV Ref",
        "% [uV]-Ref",
        "%Ref",
        "%_Ref",
        "%REFERENCE",
        "ECG %-Reference",             // cut to "ECG V1-Referenc", "ECG aVR-Referenc"
        "ECG %-Refer",
        "ECG % \xc2\xb5V",             // µ in UTF-8
        "ECG %(\xb5V)",                // µ in Latin-1
        "ECG %[\xce\xbcV]",            // the Greek mu
        "\xce\xf2\xe2. %",             // Отв. in Windows-1251
        "\xd0\x9e\xd1\x82\xd0\xb2. %",  // Отв. in UTF-8
        "\xce\xd2\xc2 %",              // ОТВ in Windows-1251
        "\xdd\xca\xc3 \xee\xf2\xe2.%",  // ЭКГ отв. in Windows-1251
        "ECG Lead %-Ref",
        "EKG Lead_%_mV",
    };
    for (const char* form : forms) {
        for (int lead = 1; lead <= 12; ++lead) {
            const std::string label = LabelInForm(form, kNames[lead - 1]);
            EXPECT_EQ(LeadOfLabel(label), lead) << '"' << label << '"';
            EXPECT_EQ(PlacementLeadOfLabel(label), lead) << '"' << label << '"';
        }
    }
    // A blank between the V and the number of a chest lead.
    for (const char* form : {"ECG V %", "V %", "ECG V\xc2\xa0%-Ref", "Lead V  %"}) {
        for (int lead = 7; lead <= 12; ++lead) {
            const std::string label = LabelInForm(form, kNames[lead - 1] + 1);
            EXPECT_EQ(LeadOfLabel(label), lead) << '"' << label << '"';
        }
    }
}

// A chest lead at another position than V1..V6 (right-sided, posterior) is
// told apart from a label that names nothing: the placement never reads it
// as one of the twelve.
TEST(LeadOfLabel, OtherChestPositionsAreToldApart) {
    struct Case {
        const char* label;
        int lead;
    } cases[] = {
        {"ECG V4R", kOtherChestLead}, {"V1R", kOtherChestLead},      {"ECG V3R-Ref", kOtherChestLead},
        {"Lead_V6R", kOtherChestLead}, {"ECG V 4R", kOtherChestLead}, {"V9R (mV)", kOtherChestLead},
        {"ECG V7", kOtherChestLead},  {"ECG V8-Ref", kOtherChestLead}, {"v9", kOtherChestLead},
        {"ECG V4", 10},               {"ECG V6.", 12},                {"ECG V0", 0},
        {"ECG VR", 0},                {"ECG V4X", 0},                 {"Resp", 0},
        {"ECG V2-V1", 0},             {"ECG V4R-V4", 0},              {"X V4R", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlacementLeadOfLabel(c.label), c.lead) << '"' << c.label << '"';
        EXPECT_EQ(LeadOfLabel(c.label), c.lead > 0 ? c.lead : 0) << '"' << c.label << '"';
    }
}

// Label sets placed: the lead of every slot, how it is read, the record's
// shape and channel lead codes.
TEST(LeadPlacement, LabelSetsPlaceTheirSignals) {
    const std::vector<int> kTwoGroupOrder = {1, 2, 3, 7, 8, 9, 4, 5, 6, 10, 11, 12};
    const std::vector<int> kChestFirst = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
    const SlotReading L = SlotReading::kLabel, O = SlotReading::kKnownOrder, P = SlotReading::kPosition,
                      X = SlotReading::kLeftOut;
    struct Case {
        const char* name;
        std::vector<std::string> labels;
        int groups;
        std::vector<int> leads;                // by slot, 0 left out
        std::vector<SlotReading> readings;     // by slot; empty: every slot by its label
        RecordShape shape;
        std::vector<int> channel_leads;        // the record's lead code by channel
    } cases[] = {
        {"standard order", EcgLabels(Range(1, 12)), 1, Range(1, 12), {}, RecordShape::kLabels, Range(1, 12)},
        {"chest leads first", EcgLabels(kChestFirst), 1, kChestFirst, {}, RecordShape::kLabels, kChestFirst},
        // A two-group file whose labels name only the leads where the
        // standard and the two-group orders agree: the group count chooses.
        {"two-group order, six unnamed, two groups",
         {"ECG I", "ECG II", "ECG III", "X", "X", "X", "X", "X", "X", "ECG V4", "ECG V5", "ECG V6"}, 2,
         kTwoGroupOrder, {L, L, L, O, O, O, O, O, O, L, L, L}, RecordShape::kLabels, kTwoGroupOrder},
        {"the same, one group",
         {"ECG I", "ECG II", "ECG III", "X", "X", "X", "X", "X", "X", "ECG V4", "ECG V5", "ECG V6"}, 1,
         Range(1, 12), {L, L, L, O, O, O, O, O, O, L, L, L}, RecordShape::kLabels, Range(1, 12)},
        // The last label breaks every known order: the two unnamed signals
        // are left out, the others read under their own leads.
        {"last label breaks every order",
         {"ECG I", "ECG II", "X", "ECG aVR", "Y", "ECG aVF", "ECG V1", "ECG V2", "ECG V3", "ECG V4", "ECG V5",
          "ECG aVL"},
         1, {1, 2, 0, 4, 0, 6, 7, 8, 9, 10, 11, 5}, {L, L, X, L, X, L, L, L, L, L, L, L}, RecordShape::kPlacedLeads,
         {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        // aVR first, I and II named by no label: left out, the ten others
        // each under its own lead.
        {"aVR first, \"ch1\" and \"ch2\"",
         {"ECG aVR", "ch1", "ch2", "ECG III", "ECG aVL", "ECG aVF", "ECG V1", "ECG V2", "ECG V3", "ECG V4", "ECG V5",
          "ECG V6"},
         1, {4, 0, 0, 3, 5, 6, 7, 8, 9, 10, 11, 12}, {L, X, X, L, L, L, L, L, L, L, L, L},
         RecordShape::kPlacedLeads, Range(3, 12)},
        {"eight: III, aVR, aVL, aVF, V1-V4", EcgLabels({3, 4, 5, 6, 7, 8, 9, 10}), 1, {3, 4, 5, 6, 7, 8, 9, 10}, {},
         RecordShape::kPlacedLeads, {3, 4, 5, 6, 7, 8, 9, 10}},
        {"eight independent, shuffled", EcgLabels({9, 1, 12, 7, 2, 10, 8, 11}), 1, {9, 1, 12, 7, 2, 10, 8, 11}, {},
         RecordShape::kDerivedLimb, Range(1, 12)},
        {"eight, \"MLIII\" last", {"ECG I", "ECG II", "ECG V1", "ECG V2", "ECG V3", "ECG V4", "ECG V5", "MLIII"}, 1,
         {1, 2, 7, 8, 9, 10, 11, 3}, {}, RecordShape::kPlacedLeads, {1, 2, 3, 7, 8, 9, 10, 11}},
        {"three: II, V1, V5", EcgLabels({2, 7, 11}), 1, {2, 7, 11}, {}, RecordShape::kPlacedLeads, {2, 7, 11}},
        {"three: V5, II, V1", EcgLabels({11, 2, 7}), 1, {11, 2, 7}, {}, RecordShape::kPlacedLeads, {2, 7, 11}},
        {"three: I, II, III", EcgLabels({1, 2, 3}), 1, {1, 2, 3}, {}, RecordShape::kLabels, {1, 2, 3}},
        // I and II without V1..V6 and without every limb lead: the leads
        // placed, none derived.  The six limb leads alone: channels by lead.
        {"two: II, I", EcgLabels({2, 1}), 1, {2, 1}, {}, RecordShape::kLabels, {2, 1}},
        {"four: V2, I, V4, II", EcgLabels({8, 1, 10, 2}), 1, {8, 1, 10, 2}, {}, RecordShape::kPlacedLeads,
         {1, 2, 8, 10}},
        {"six limb leads", EcgLabels(Range(1, 6)), 1, Range(1, 6), {}, RecordShape::kLabels, Range(1, 6)},
        {"two: II, III", EcgLabels({2, 3}), 1, {2, 3}, {}, RecordShape::kPlacedLeads, {2, 3}},
        {"nine: I, II, III, V1-V5, aVR", EcgLabels({1, 2, 3, 7, 8, 9, 10, 11, 4}), 1, {1, 2, 3, 7, 8, 9, 10, 11, 4},
         {}, RecordShape::kPlacedLeads, {1, 2, 3, 4, 7, 8, 9, 10, 11}},
        // I, II and V1..V6 among fewer than twelve leads: twelve channels,
        // whatever limb leads stand beside them.
        {"nine: I, II, III, V1-V6", EcgLabels({1, 2, 3, 7, 8, 9, 10, 11, 12}), 1, {1, 2, 3, 7, 8, 9, 10, 11, 12}, {},
         RecordShape::kDerivedLimb, Range(1, 12)},
        {"eleven: no aVR", EcgLabels({1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}), 1, {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12},
         {}, RecordShape::kDerivedLimb, Range(1, 12)},
        {"ten: V1-V6, aVF, I, aVL, II", EcgLabels({7, 8, 9, 10, 11, 12, 6, 1, 5, 2}), 2,
         {7, 8, 9, 10, 11, 12, 6, 1, 5, 2}, {}, RecordShape::kDerivedLimb, Range(1, 12)},
        {"twelve in no known order, aVL unnamed",
         {"ECG V6", "ECG II", "ECG III", "ECG aVR", "X", "ECG aVF", "ECG V1", "ECG V2", "ECG V3", "ECG V4", "ECG V5",
          "ECG I"},
         1, {12, 2, 3, 4, 0, 6, 7, 8, 9, 10, 11, 1}, {L, L, L, L, X, L, L, L, L, L, L, L}, RecordShape::kDerivedLimb,
         Range(1, 12)},
        // Signals beside the twelve leads, or beside the eight independent
        // ones, are left out.
        {"twelve and \"Resp\"", [] { auto l = EcgLabels(Range(1, 12)); l.push_back("Resp"); return l; }(), 1,
         [] { auto l = Range(1, 12); l.push_back(0); return l; }(), {L, L, L, L, L, L, L, L, L, L, L, L, X},
         RecordShape::kLabels, Range(1, 12)},
        {"\"ECG V4R\" among chest-first twelve",
         {"ECG V1", "ECG V2", "ECG V3", "ECG V4R", "ECG V4", "ECG V5", "ECG V6", "ECG I", "ECG II", "ECG III",
          "ECG aVR", "ECG aVL", "ECG aVF"},
         1, {7, 8, 9, 0, 10, 11, 12, 1, 2, 3, 4, 5, 6}, {L, L, L, X, L, L, L, L, L, L, L, L, L}, RecordShape::kLabels,
         kChestFirst},
        {"V1 named twice", [] { auto l = EcgLabels(Range(1, 12)); l.push_back("ECG V1"); return l; }(), 1,
         [] { auto l = Range(1, 12); l.push_back(0); return l; }(), {L, L, L, L, L, L, L, L, L, L, L, L, X},
         RecordShape::kLabels, Range(1, 12)},
        {"sixteen: twelve, \"Resp\", \"SpO2\", \"ECG V7\", a second \"ECG II\"",
         [] {
             auto l = EcgLabels(Range(1, 12));
             l.insert(l.begin() + 3, "Resp");
             for (const char* extra : {"SpO2", "ECG V7", "ECG II"}) l.push_back(extra);
             return l;
         }(),
         2, {1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0}, {L, L, L, X, L, L, L, L, L, L, L, L, L, X, X, X},
         RecordShape::kLabels, Range(1, 12)},
        {"nine: the eight independent and \"Resp\"",
         [] { auto l = EcgLabels({1, 2, 7, 8, 9, 10, 11, 12}); l.push_back("Resp"); return l; }(), 1,
         {1, 2, 7, 8, 9, 10, 11, 12, 0}, {L, L, L, L, L, L, L, L, X}, RecordShape::kDerivedLimb, Range(1, 12)},
        {"thirteen naming no lead",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}, 1,
         std::vector<int>(13, 0), std::vector<SlotReading>(13, X), RecordShape::kNotPlaced, {}},
        // A label naming a chest lead at another position than V1..V6 is
        // never placed by order or by position: left out, the recording
        // read as the leads placed.
        {"right-sided V3R-V6R in the slots of V3-V6",
         {"ECG I", "ECG II", "ECG III", "ECG aVR", "ECG aVL", "ECG aVF", "ECG V1", "ECG V2", "ECG V3R", "ECG V4R",
          "ECG V5R", "ECG V6R"},
         1, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}, {L, L, L, L, L, L, L, L, X, X, X, X}, RecordShape::kPlacedLeads,
         Range(1, 8)},
        {"posterior V7-V9 in the slots of V4-V6",
         {"ECG I", "ECG II", "ECG III", "ECG aVR", "ECG aVL", "ECG aVF", "ECG V1", "ECG V2", "ECG V3", "ECG V7",
          "ECG V8", "ECG V9"},
         2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}, {L, L, L, L, L, L, L, L, L, X, X, X}, RecordShape::kPlacedLeads,
         Range(1, 9)},
        {"chest first, \"ECG V4R\" for V4",
         {"ECG V1", "ECG V2", "ECG V3", "ECG V4R", "ECG V5", "ECG V6", "ECG I", "ECG II", "ECG III", "ECG aVR",
          "ECG aVL", "ECG aVF"},
         1, {7, 8, 9, 0, 11, 12, 1, 2, 3, 4, 5, 6}, {L, L, L, X, L, L, L, L, L, L, L, L}, RecordShape::kPlacedLeads,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}},
        {"eight, \"ECG V2R\" for V2", {"ECG I", "ECG II", "ECG V1", "ECG V2R", "ECG V3", "ECG V4", "ECG V5", "ECG V6"},
         1, {1, 2, 7, 0, 9, 10, 11, 12}, {L, L, L, X, L, L, L, L}, RecordShape::kPlacedLeads, {1, 2, 7, 9, 10, 11, 12}},
        {"four: II, V1, V5, V4R", {"ECG II", "ECG V1", "ECG V5", "ECG V4R"}, 1, {2, 7, 11, 0}, {L, L, L, X},
         RecordShape::kPlacedLeads, {2, 7, 11}},
        {"unnamed by position, V4R last",
         {"ch0", "ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7", "ch8", "ch9", "ch10", "ECG V4R"}, 1,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}, {P, P, P, P, P, P, P, P, P, P, P, X}, RecordShape::kPlacedLeads,
         Range(1, 11)},
        {"unnamed by position in two groups, V3R at V3",
         {"ch0", "ch1", "ch2", "ch3", "ch4", "ECG V3R", "ch6", "ch7", "ch8", "ch9", "ch10", "ch11"}, 2,
         {1, 2, 3, 7, 8, 0, 4, 5, 6, 10, 11, 12}, {P, P, P, P, P, X, P, P, P, P, P, P}, RecordShape::kPlacedLeads,
         {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12}},
        {"only other chest positions", {"ECG V7", "ECG V8", "ECG V9"}, 1, {0, 0, 0}, {X, X, X},
         RecordShape::kPlacedLeads, {}},
        // The positions decide where the labels place nothing.
        {"no label names a lead", {"ch0", "ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7", "ch8", "ch9", "ch10", "ch11"},
         2, kTwoGroupOrder, std::vector<SlotReading>(12, P), RecordShape::kPositions, kTwoGroupOrder},
        {"six, one unnamed", {"ECG I", "ECG II", "X", "ECG aVR", "ECG aVL", "ECG aVF"}, 1, Range(1, 6),
         std::vector<SlotReading>(6, P), RecordShape::kPositions, Range(1, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LeadPlacement p = PlaceLeads(c.labels, c.groups);
        EXPECT_EQ(SlotLeads(p), c.leads);
        std::vector<SlotReading> readings = c.readings;
        if (readings.empty()) readings.assign(c.labels.size(), SlotReading::kLabel);
        for (std::size_t s = 0; s < readings.size() && s < p.slots.size(); ++s)
            EXPECT_EQ(p.slots[s].reading, readings[s]) << "slot " << s + 1;
        EXPECT_EQ(p.shape, c.shape);
        EXPECT_EQ(ChannelLeads(p), c.channel_leads);
    }
}

// The channel each slot feeds: the lead where the record holds its leads by
// lead, the rank of the lead among those placed where it holds fewer.
TEST(LeadPlacement, SlotsFeedTheChannelOfTheirLead) {
    struct Case {
        const char* name;
        std::vector<std::string> labels;
        std::vector<int> channels;
    } cases[] = {
        {"chest leads first", EcgLabels({7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}),
         {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
        {"three: V5, II, V1", EcgLabels({11, 2, 7}), {3, 1, 2}},
        {"eight independent, chest first", EcgLabels({7, 8, 9, 10, 11, 12, 1, 2}), {7, 8, 9, 10, 11, 12, 1, 2}},
        {"aVR first, \"ch1\" and \"ch2\"",
         {"ECG aVR", "ch1", "ch2", "ECG III", "ECG aVL", "ECG aVF", "ECG V1", "ECG V2", "ECG V3", "ECG V4", "ECG V5",
          "ECG V6"},
         {2, 0, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"\"Resp\" between", {"ECG I", "Resp", "ECG II", "ECG III", "ECG aVR", "ECG aVL", "ECG aVF", "ECG V1",
                              "ECG V2", "ECG V3", "ECG V4", "ECG V5", "ECG V6"},
         {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SlotChannels(PlaceLeads(c.labels, 1)), c.channels);
    }
}

// Why each signal is left out.
TEST(LeadPlacement, EverySignalLeftOutHasItsReason) {
    std::vector<std::string> labels = EcgLabels(Range(1, 12));
    labels.push_back("Resp");
    labels.push_back("ECG V3");
    const LeadPlacement beyond = PlaceLeads(labels, 1);
    EXPECT_EQ(beyond.Slot(13).because, LeftOutBecause::kNoLead);
    EXPECT_EQ(beyond.Slot(14).because, LeftOutBecause::kNamedBefore);
    EXPECT_EQ(beyond.SlotsRead(SlotReading::kLeftOut), (std::vector<int>{13, 14}));

    const LeadPlacement twelve = PlaceLeads(
        std::vector<std::string>{"ECG aVR", "ch1", "ECG aVR", "ECG III", "ECG aVL", "ECG aVF", "ECG V1", "ECG V2",
                                 "ECG V3", "ECG V4", "ECG V5", "ECG V6"},
        1);
    EXPECT_EQ(twelve.Slot(1).because, LeftOutBecause::kNamedTwiceNoOrder);
    EXPECT_EQ(twelve.Slot(2).because, LeftOutBecause::kNoLeadNoOrder);
    EXPECT_EQ(twelve.Slot(4).because, LeftOutBecause::kNotLeftOut);

    for (const int groups : {1, 2, 3}) {
        SCOPED_TRACE(groups);
        std::vector<std::string> right_sided = EcgLabels(Range(1, 12));
        right_sided[9] = "ECG V4R";
        const LeadPlacement in_twelve = PlaceLeads(right_sided, groups);
        EXPECT_EQ(in_twelve.Slot(10).because, LeftOutBecause::kOtherChestPosition);
        right_sided.push_back("ECG V5R");
        right_sided[9] = "ECG V4";
        EXPECT_EQ(PlaceLeads(right_sided, groups).Slot(13).because, LeftOutBecause::kOtherChestPosition);
        const LeadPlacement by_position =
            PlaceLeads(std::vector<std::string>{"ch1", "ch2", "ECG V3R", "ch4"}, groups);
        EXPECT_EQ(by_position.Slot(3).because, LeftOutBecause::kOtherChestPosition);
    }
}

// The limb leads derived from I and II: those the recording of I, II and
// V1..V6 does not hold; none where the twelve are held, or I, II and V1..V6
// are not.
TEST(LeadPlacement, LeadsDerivedAreTheLimbLeadsNotHeld) {
    struct Case {
        const char* name;
        std::vector<int> stored;
        std::vector<int> derived;
    } cases[] = {
        {"eight independent", {1, 2, 7, 8, 9, 10, 11, 12}, {3, 4, 5, 6}},
        {"nine: III", {1, 2, 3, 7, 8, 9, 10, 11, 12}, {4, 5, 6}},
        {"nine: aVF, chest leads first", {7, 8, 9, 10, 11, 12, 1, 2, 6}, {3, 4, 5}},
        {"eleven: no aVR", {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}, {4}},
        {"twelve", Range(1, 12), {}},
        {"eleven: no V6", Range(1, 11), {}},
        {"three: II, V1, V5", {2, 7, 11}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceLeads(EcgLabels(c.stored), 1).LeadsDerived(), c.derived);
    }
}
