// The terms the comparison's passes share: statuses of both ECGs, the value
// of a gate term, the leads of the heart walls.
#include "analysis/work_area.h"
#include "conclusion/dynamics/change_statements.h"
#include "conclusion/rhythm_statements.h"
#include "conclusion/rules/rule_rows.h"
#include "conclusion/tables/shown_leads.h"

namespace ecg::comparison {
namespace {

// Statement status from which a statement is established (possible or
// present).
constexpr uint8_t kEstablishedStatus = 2;

// Whether the earlier ECG was read with the leads it holds (a recording of
// the six limb leads and some chest leads, shown_leads.h) and the current one
// holds all twelve leads: every statement the current ECG reads, the earlier
// one either read or could not read.
bool EarlierReadWithItsLeads() {
    return WA().layout.LeadCount >= kTwelveLeads && CA().carried.PreviousReadWithItsLeads != 0;
}

// Whether the earlier ECG read with its leads could read statement s as the
// current ECG has it.  Established before, it was read.  A statement the
// current ECG localises was read where one of its walls was seen through
// every lead of the wall before; else it was read unless it was decided over
// a lead the earlier ECG lacked.
bool EarlierCouldRead(int s) {
    if (CA().carried.PreviousStatementResults.Status[s] >= kEstablishedStatus) return true;
    bool localised = false;
    for (int w = 1; w <= kHeartWalls; ++w) {
        if (CA().ecg.statements.StatementLocalisation[s][w] == 0) continue;
        localised = true;
        if (!EarlierLacksWall(w)) return true;
    }
    return !localised && CA().carried.PreviousNotShown[s] == 0;
}

// Whether the comparison reads statement s.  Where either ECG has fewer than
// twelve leads it reads the rhythm statements, in both ECGs: any other
// statement of a single conclusion counts as absent in both, so neither a
// change row nor a statement of the comparison is drawn from a finding that
// one of the two recordings cannot show.  A current ECG of the six limb
// leads and some chest leads compared with an earlier one of twelve leads
// also reads every statement its own leads show present (shown_leads.h),
// which the twelve leads before could show as well; a statement it does not
// read is never named as gone, since the leads it lacks may hold it.  A
// current ECG of twelve leads compared with an earlier one read with its
// leads reads every statement: the earlier status of one the earlier ECG
// could not read is taken as the current one (EarlierStatus), so it is
// neither new nor gone.  The comparison's own statements are read as they
// stand.
bool Compared(int s) {
    if (WA().layout.LeadCount >= kTwelveLeads && WA().earlier.PreviousLeadCount >= kTwelveLeads) return true;
    const Usl7& st = CA().tables.Statements[s];
    if (IsRhythmStatement(s, st.Severity) || st.StatementKind == kStatementKindDynamics) return true;
    if (EarlierReadWithItsLeads()) return true;
    return WA().earlier.PreviousLeadCount >= kTwelveLeads && HoldsLimbLeadsOfFewer() &&
           CA().ecg.findings.NotShown.V7[s] == 0 && CA().ecg.findings.FindingFlags.V7[s] >= kEstablishedStatus;
}

}  // namespace

int WallLead(int wall, int k) {
    if (wall < 1 || wall > kHeartWalls) ThrowIndexError(wall, 1, kHeartWalls);
    if (k < 1 || k > kWallLeadSlots) ThrowIndexError(k, 1, kWallLeadSlots);
    return kWallLeads[wall - 1][k - 1];
}

bool WallSeenIn(int wall, const LeadPresence& present) {
    for (int k = 1; k <= kWallLeadSlots; ++k) {
        const int lead = WallLead(wall, k);
        if (lead != 0 && present[lead] == 1) return true;
    }
    return false;
}

bool EarlierLacksWall(int wall) {
    if (!EarlierReadWithItsLeads()) return false;
    const LeadPresence& before = WA().earlier.PreviousLeadPresent;
    for (int k = 1; k <= kWallLeadSlots; ++k) {
        const int lead = WallLead(wall, k);
        if (lead != 0 && before[lead] != 1) return true;
    }
    return false;
}

uint8_t Status(int s) {
    const uint8_t status = CA().ecg.findings.FindingFlags.V7[s];
    return Compared(s) ? status : 0;
}

uint8_t EarlierStatus(int s) {
    const uint8_t status = CA().carried.PreviousStatementResults.Status[s];
    if (EarlierReadWithItsLeads() && CA().tables.Statements[s].StatementKind != kStatementKindDynamics &&
        !EarlierCouldRead(s))
        return Status(s);
    return Compared(s) ? status : 0;
}

void SetStatus(int s, uint8_t v) { CA().ecg.findings.FindingFlags.V7[s] = v; }

uint8_t GateValue(int kind, int row, bool interLead) {
    if (kind == 4 && !interLead) return 0;
    return rule_rows::StoredFinding(kind, row);
}

void RaiseWorstChange(int c) {
    uint8_t& worst = Work().WorstChangeClass;
    if (c > worst) worst = ToByte(c);
}

void RaiseDynamicsCode(int c) {
    uint8_t& code = CA().ecg.result.DynamicsRecommendationCode;
    if (c > 1 && c < kClosingStatementClass && c > code) code = ToByte(c);
}

}  // namespace ecg::comparison
