/*
 * Answers from the work area's layout which leads the current ECG holds, and keeps per-finding
 * flags in the conclusion area. Lead answers are worked out afresh on every call, while a flag
 * stays as last stored.
 */
#include "conclusion/tables/shown_leads.h"

#include "analysis/work_area.h"
#include "conclusion/conclusion_area.h"

namespace ecg {
namespace {

constexpr int kLimbLeads = 6;
constexpr int kAllLeads = 12;
constexpr int16_t kLeadV1 = 7, kLeadV5 = 11, kLeadV6 = 12;
// Whole-ECG column of the Sokolow index: S of V1 plus the larger R of V5
// and V6.
constexpr int kSokolowColumn = 39;

}  // namespace

bool LeadRecorded(int16_t lead) {
    const LeadLayoutState& layout = WA().layout;
    // Slots count from 1, so a LeadCount of 0 finds no lead.
    for (int slot = 1; slot <= layout.LeadCount; ++slot)
        if (layout.LeadOrder[slot] == lead) return true;
    return false;
}

bool HoldsLimbLeadsOfFewer() {
    if (WA().layout.LeadCount >= kAllLeads) return false;
    // Relies on the limb leads being numbered 1 to 6; chest leads present do not matter.
    for (int16_t lead = 1; lead <= kLimbLeads; ++lead)
        if (!LeadRecorded(lead)) return false;
    return true;
}

bool ReadsLimbLeadRecording() { return CA().ecg.findings.DynamicsBank == 0 && HoldsLimbLeadsOfFewer(); }

bool WholeEcgColumnNotShown(int column) {
    if (!ReadsLimbLeadRecording()) return false;
    // One missing lead is enough: with leads 1..6, 7 and 11, V6 is lacking, so the larger R is
    // unknown and column 39 is not shown.
    if (column == kSokolowColumn) return !LeadRecorded(kLeadV1) || !LeadRecorded(kLeadV5) || !LeadRecorded(kLeadV6);
    return false;
}

// `row` must fit the array of its kind, and lengths differ: V1 has 230 rows, V6 only 110.
uint8_t StoredFindingNotShown(int32_t kind, int32_t row) {
    const Sled& n = CA().ecg.findings.NotShown;
    switch (kind) {
    case 1: return n.V1[row];
    case 2: return n.V2[row];
    case 3: return n.V3[row];
    case 4: return n.V4[row];
    case 5: return n.V5[row];
    case 6: return n.V6[row];
    case 7: return n.V7[row];
    default: return 0;
    }
}

// Passing false clears a flag left by an earlier decision.
void SetFindingNotShown(int32_t kind, int32_t row, bool notShown) {
    Sled& n = CA().ecg.findings.NotShown;
    const uint8_t v = notShown ? 1 : 0;
    switch (kind) {
    case 1: n.V1[row] = v; break;
    case 2: n.V2[row] = v; break;
    case 3: n.V3[row] = v; break;
    case 4: n.V4[row] = v; break;
    case 5: n.V5[row] = v; break;
    case 6: n.V6[row] = v; break;
    case 7: n.V7[row] = v; break;
    default: break;
    }
}

}  // namespace ecg
