// The terms the comparison's passes share: statuses of both ECGs, the value
// of a gate term, the leads of the heart walls.
#include "conclusion/dynamics/change_statements.h"
#include "conclusion/rules/rule_rows.h"

namespace ecg::comparison {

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

uint8_t Status(int s) { return CA().ecg.findings.FindingFlags.V7[s]; }

uint8_t EarlierStatus(int s) { return CA().carried.PreviousStatementResults.Status[s]; }

void SetStatus(int s, uint8_t v) { CA().ecg.findings.FindingFlags.V7[s] = v; }

uint8_t GateValue(int kind, int row, bool interLead) {
    if (kind == 4 && !interLead) return 0;
    return rule_rows::StoredFinding(kind, row);
}

void RaiseWorstChange(int c) {
    uint8_t& worst = Work().WorstChangeClass;
    if (c > worst) worst = ToByte(c);
}

}  // namespace ecg::comparison
