// The lead of every ECG signal of an EDF file: what each label names, and
// the one table that places the signals (slot -> lead, or left out, with the
// reason for each) from which the record's channels and lead codes follow.
//
// A label names a lead in the form
//   [type word] [separators] [lead word] [separators] lead name [suffix]
// type word   "ECG", "EKG", or the Cyrillic "ЭКГ" (in Windows-1251 or in
//             UTF-8), in any case; or nothing
// lead word   "Lead", "Chan", or the Cyrillic "Отв" (in Windows-1251 or in
//             UTF-8), in any case; or nothing
// separators  any run of blank, tab, no-break space (0xA0, or C2 A0 in
//             UTF-8), ':', '.', '/', '-', '_'; none needed after a word
//             ("ECGV1", "LeadV1")
// lead name   I, II, III, aVR, aVL, aVF (also R, L, F), V1..V6 (also with
//             blanks between the V and the digit: "V 1"); "D I" .. "DIII"
//             (Einthoven's notation) and the modified limb leads "MLI",
//             "MLII", "MLIII" for I, II, III; after "Lead" also 1, 2, 3;
//             any case
// suffix      a reference word, a unit word, each at most once and in
//             either order, joined to the name or behind any run of
//             separators, and separators after them ("V1-", "V1.",
//             "V1-Ref(mV)", "V1 mV Ref"); any case.  The reference word is
//             "Ref" or any longer beginning of "Reference" (as the 16-byte
//             field cuts it: "ECG V1-Referen"); the unit word is "mV", "uV"
//             or "µV" (the micro sign in Latin-1 or UTF-8, or the Greek mu),
//             bare or in parentheses or brackets ("(mV)", "[mV]").
// Anything else names none of the twelve leads: "µ I", "Resp", "ECG 3", a
// bipolar derivation of two leads ("ECG V2-V1", "ECG V1-A1").  Of those, a
// chest lead at another position than V1..V6 (the right-sided V1R..V9R, the
// posterior V7..V9: "V", a number and an optional "R", in the same forms)
// is told apart: its signal is never read as one of the twelve, not even at
// the lead of its position.
//
// Slots number the ECG signals (annotation signals are not slots) in stored
// order, from 1.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ecg {

// Leads of a complete recording, I .. V6 numbered 1 .. 12.
inline constexpr int kPlacementLeads = 12;
// The most signals a file may hold, annotation signals included: twelve
// leads, an annotation signal and the other signals devices store beside
// them (respiration, right-sided or posterior chest leads).  Their header
// is 256 + 256 x 24 bytes.
inline constexpr int kMaxEdfSignals = 24;

// What a label names beside the twelve leads: a chest lead at another
// position than V1..V6 (right-sided, posterior).
inline constexpr int kOtherChestLead = -1;

// The lead a label field names (1 I .. 12 V6), 0 for none.
int LeadOfLabel(std::string_view field);
// The same, kOtherChestLead for a chest lead at another position than
// V1..V6: what the placement takes from a label.
int PlacementLeadOfLabel(std::string_view field);

// How one slot is read.
enum class SlotReading : uint8_t {
    kLabel,       // at the lead its label names, which no other label names
    kKnownOrder,  // its label places it nowhere: at the lead of its position
                  // in the known order every signal placed by its label follows
    kPosition,    // the labels place no signal: at the lead its position gives
                  // for the group count (three groups: the lead its label names)
    kLeftOut,     // at no lead
};

// Why a slot is left out.
enum class LeftOutBecause : uint8_t {
    kNotLeftOut,
    kNoLeadNoOrder,     // label names no lead, and its position is that of no
                        // lead left in a known order the placed signals follow
    kNamedTwiceNoOrder, // its lead is named by another label too, and its
                        // position gives no lead left
    kNoLead,            // beside the leads placed, its label names no lead
    kNamedBefore,       // beside the leads placed, its lead is named by a
                        // signal stored before it
    kNoGroupLead,       // three groups: its label names no lead
    kOtherChestPosition, // its label names a chest lead at another position
                         // than V1..V6: never read as one of the twelve
};

struct PlacedSlot {
    int lead = 0;  // 1..12, 0 when left out
    SlotReading reading = SlotReading::kLeftOut;
    LeftOutBecause because = LeftOutBecause::kNotLeftOut;
    int label_lead = 0;  // the lead its label names, 0 for none,
                         // kOtherChestLead for another chest position
    int channel = 0;     // the record's channel it feeds (1..), 0 for none
};

// The shape of the record the placement gives.
enum class RecordShape : uint8_t {
    kPositions,     // channel = the lead of the slot's position; codes by slot
    kLabels,        // the labels name leads 1..n once each (n = leads placed):
                    // channel = lead; channel k's code is the lead of the k-th
                    // placed slot in stored order; the group count kept
    kDerivedLimb,   // I, II, V1..V6 placed, not all twelve leads: twelve
                    // channels = leads, one group; of III, aVR, aVL and aVF
                    // those placed read as recorded, the others derived
                    // from I and II
    kPlacedLeads,   // fewer than twelve leads other than 1..n: one group of
                    // the leads placed in lead order, channel k's code the
                    // k-th lead
    kNotPlaced,     // more signals than leads and the labels place neither the
                    // twelve leads nor the eight independent ones
};

struct LeadPlacement {
    std::vector<PlacedSlot> slots;  // by slot, from slot 1 at index 0
    RecordShape shape = RecordShape::kPositions;
    std::string order;              // the known order kKnownOrder slots follow
    // The record's lead code of every channel (index 0 for channel 1).
    std::vector<int32_t> channel_leads;

    int Channels() const { return static_cast<int>(channel_leads.size()); }
    // Slot (from 1) accessors; an index outside the slots is a RangeError.
    const PlacedSlot& Slot(int slot) const;
    // The slots (from 1) of one reading, in stored order.
    std::vector<int> SlotsRead(SlotReading reading) const;
    // The leads placed, in lead order.
    std::vector<int> LeadsPlaced() const;
    // The limb leads derived from I and II (kDerivedLimb: those no slot is
    // placed at), in lead order; none for any other shape.
    std::vector<int> LeadsDerived() const;
};

// Places the ECG signals whose label fields are `labels` (stored order) in a
// recording of `groups` lead groups (1..3).
LeadPlacement PlaceLeads(std::span<const std::string> labels, int groups);
// The same from what each label names (PlacementLeadOfLabel).
LeadPlacement PlaceLabelLeads(std::span<const int32_t> labelLeads, int groups);

// "I" .. "V6" as the log writes them ("AVR").
const char* PlacedLeadName(int lead);

}  // namespace ecg
