// Statement rules 28 to 38: statements that name the walls of an infarction
// lose them, the walls around an infarction become the pre-infarct zone,
// and reciprocal changes close the statements they were taken from.
//
//   28  when one of 27, 119, 118, 13, 53, 67, 122, 52, 14, 98, 100, 11, 121
//       has walls or is present, 19 and 57 lose every wall these involve;
//       3, 103, 16, 58, 1, 18 are cleared
//   29  124 beside an infarction statement is cleared and 7 becomes present
//   30  a present 118 takes in 57
//   31  103 is cleared when InfarctWallCount names more than one wall
//   32  FocalChangesCase: 98 shares a wall with 57, 19 or 3, and takes them in
//   33  the infarction group clears 67
//   34  the walls next to a present infarction group statement
//       (PeriInfarctWalls) move from 19, 57, 3 to 103 (PreInfarctZoneCase)
//   35  an infarction statement on the inferior wall (or on the anterior
//       walls under their conditions) clears the axis class of the
//       measurement record and drops 5, 6, 38, 43, 73, 102
//   36  6 beside 67 under threshold condition 263 becomes possible
//   37  reciprocal changes: InfarctionContext, and 18, 11, 100, 19, 57, 3,
//       103 cleared
//   38  14 with walls or present: InfarctionContext from itself, 57, 19, 3;
//       57 loses the walls it shares with 14; a possible 14 with walls
//       becomes present in an infarction context
#include "analysis/work_area.h"
#include "conclusion/rules/statement_rule_terms.h"
#include "conclusion/tables/fixed_rows.h"
#include "records/tpar.h"

namespace ecg::statement_rules {

namespace {

// Statements whose involved walls 19 and 57 lose (rule 28).
constexpr int kWallClaimingStatements[] = {27, 119, 118, 13, 53, 67, 122, 52, 14, 98, 100, 11, 121};

bool AnyInGroupAbove(int level) {
    for (int k : kInfarctionGroup)
        if (Status(k) > level) return true;
    return false;
}

// Rule 28.
void TakeClaimedWalls() {
    bool established = false;
    for (int k : kWallClaimingStatements)
        if (Status(k) > 2) established = true;
    if (!established) return;
    for (int w = 1; w <= kHeartWalls; ++w) {
        bool claimed = false;
        for (int k : kWallClaimingStatements)
            if (Wall(k, w) == kWallInvolved) claimed = true;
        if (!claimed) continue;
        for (int x : {kStatementNegativeT, kStatementDeepNegativeT})
            if (Wall(x, w) != kWallNone) Wall(x, w) = kWallTakenAway;
    }
    Trim(kStatementDeepNegativeT);
    Trim(kStatementNegativeT);
    ClearAll({kStatementPronouncedIschaemicStT, kStatementPeriInfarctIschaemia, kStatementIschaemicStTInternal, kStatementMildStT, kStatementModerateIschaemicStT, kStatementNonspecificStT});
}

// Rules 29 to 33.
void SettleBesideInfarction() {
    if (Status(kStatementQrsFindingWithInfarction) > 2 && (AnyStatusAbove({kStatementScarInfarction, kStatementInfarction, kStatementPossibleOldInfarction, kStatementScarInfarctionOther, kStatementNonQInfarction}, 3) || AnyStatusAbove({kStatementStElevationStrong, kStatementAcuteInjury, kStatementCoronarySyndromeWithoutSt, kStatementStElevation}, 2))) {
        Clear(kStatementQrsFindingWithInfarction);
        Status(kStatementFocalConductionBlock) = kPresent;
    }
    if (Status(kStatementDeepNegativeT) > 2 && Status(kStatementNonQInfarction) > 3) Absorb(kStatementDeepNegativeT, kStatementNonQInfarction, kPresentWithWalls);
    if (Status(kStatementPeriInfarctIschaemia) > 2 && Flags().InfarctWallCount > 1) Clear(kStatementPeriInfarctIschaemia);
    if (Status(kStatementStElevationStrong) > 2) {
        StatementRuleFlags& flags = Flags();
        for (int x : {kStatementDeepNegativeT, kStatementNegativeT, kStatementPronouncedIschaemicStT})
            if (Status(x) > 2 && ShareWall(x, kStatementStElevationStrong)) flags.FocalChangesCase = 2;
        if (flags.FocalChangesCase == 2) {
            for (int x : {kStatementDeepNegativeT, kStatementNegativeT, kStatementPronouncedIschaemicStT})
                if (Status(x) > 2) Absorb(x, kStatementStElevationStrong);
        }
    }
    if (AnyInGroupAbove(2)) Clear(kStatementPossibleScar);
}

// The walls next to each wall (rule 34): anterior, inferior, anteroseptal,
// apical, lateral, high lateral; the posterior wall has none.
constexpr int kNeighbourWalls[kHeartWalls + 1][4] = {
    {},            // (walls count from 1)
    {3, 4, 6, 0},  // 1 anterior
    {4, 5, 0, 0},  // 2 inferior
    {1, 0, 0, 0},  // 3 anteroseptal
    {1, 5, 0, 0},  // 4 apical
    {2, 4, 0, 0},  // 5 lateral
    {1, 2, 5, 0},  // 6 high lateral
    {0, 0, 0, 0},  // 7 posterior
};

// Rule 34.
void MarkPreInfarctZone() {
    if (!AnyInGroupAbove(3)) return;
    StatementRuleFlags& flags = Flags();
    flags.PeriInfarctWalls.Fill(uint8_t{0});
    for (int w = 1; w <= kHeartWalls; ++w) {
        bool involved = false;
        for (int k : kInfarctionGroup)
            if (Wall(k, w) == kWallInvolved) involved = true;
        if (!involved) continue;
        for (int n : kNeighbourWalls[w])
            if (n != 0) flags.PeriInfarctWalls[n] = 1;
    }
    for (int w = 1; w <= kHeartWalls; ++w) {
        if (flags.PeriInfarctWalls[w] == 0) continue;
        for (int x : {kStatementNegativeT, kStatementDeepNegativeT, kStatementPronouncedIschaemicStT}) {
            if (Status(x) <= 1 || Wall(x, w) != kWallInvolved) continue;
            flags.PreInfarctZoneCase = 1;
            Wall(x, w) = kWallNone;
            Status(kStatementPeriInfarctIschaemia) = kPresentWithWalls;
        }
    }
    for (int x : {kStatementNegativeT, kStatementDeepNegativeT, kStatementPronouncedIschaemicStT}) Trim(x);
}

bool InfarctionTurnsAxis(int x) {
    if (Status(x) <= 2) return false;
    const bool anterior = Wall(x, 1) == kWallInvolved;
    return Wall(x, 2) == kWallInvolved || (anterior && V5(kRuleAnteriorInfarctionAxis)) ||
           (Wall(x, 6) == kWallInvolved && (anterior || Wall(x, 3) == kWallInvolved));
}

// Rules 35 and 36.
void SettleAxisStatements() {
    bool turned = false;
    for (int x : {kStatementScarInfarction, kStatementInfarction, kStatementPossibleOldInfarction, kStatementScarInfarctionOther})
        if (InfarctionTurnsAxis(x)) turned = true;
    if (turned) {
        WA().meas.Measurements.EcgCodes[tpar::ecg_code::kAxisClass] = 0;
        for (int k : {kStatementLeftPosteriorFascicularBlock, kStatementLeftAnteriorFascicularBlock, kStatementRotationLeftVentricleForward, kStatementRotationRightVentricleForward, kStatementRotationApexBackward, kStatementRotationApexForward}) Drop(k);
    }
    if (Status(kStatementLeftAnteriorFascicularBlock) > 2 && Status(kStatementPossibleScar) > 1 && V2(kThresholdFascicularWithScar)) Status(kStatementLeftAnteriorFascicularBlock) = kPossible;
}

// Rules 37 and 38.
void SettleInfarctionContext() {
    StatementRuleFlags& flags = Flags();
    if (flags.ReciprocalFound != 0) {
        flags.InfarctionContext = 1;
        ClearAll({kStatementNonspecificStT, kStatementStDepression, kStatementStDepressionStrong, kStatementNegativeT, kStatementDeepNegativeT, kStatementPronouncedIschaemicStT, kStatementPeriInfarctIschaemia});
    }
    if (Status(kStatementStElevation) <= 2) return;
    if (Status(kStatementStElevation) == kPresentWithWalls) flags.InfarctionContext = 1;
    if (Status(kStatementDeepNegativeT) > 2) {
        for (int w = 1; w <= kHeartWalls; ++w)
            if (In(kStatementDeepNegativeT, w) && In(kStatementStElevation, w)) Wall(kStatementDeepNegativeT, w) = kWallTakenAway;
        flags.InfarctionContext = 1;
    }
    if (Status(kStatementNegativeT) > 2) flags.InfarctionContext = 1;
    if (Status(kStatementPronouncedIschaemicStT) > 2) flags.InfarctionContext = 1;
    if (Status(kStatementModerateIschaemicStT) > 2) Clear(kStatementMildStT);
    if (Status(kStatementStElevation) == kPossibleWithWalls && flags.InfarctionContext == 1) Status(kStatementStElevation) = kPresentWithWalls;
}

}  // namespace

void ApplyWallConflictRules() {
    TakeClaimedWalls();
    SettleBesideInfarction();
    MarkPreInfarctZone();
    SettleAxisStatements();
    SettleInfarctionContext();
}

}  // namespace ecg::statement_rules
