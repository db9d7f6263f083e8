// Statement rules 39 to 48: the ischemia statements are gathered under the
// leading one, statement 88 is confirmed or cleared, and 33 goes to 30 or
// 23.
//
//   39  outside an infarction context and focal changes, 18 takes in 11 and
//       100 beside 88
//   40  100 with walls or present: InfarctionContext
//   41  58 is cleared beside 14, 18, 11, 19, 3, 57, 98, 100 or 44
//   42  a present 1 or 58 makes 18 and 103 present with walls, and a present
//       18 or 103 does the same for 1 and 58
//   43  the leading ischemia statement (the first of 3, 103, 1, 18, 16, 58
//       with walls or present) takes in the others
//   44  a present 92 clears a possible 44
//   45  Statement88Case: 88 without an infarction, with 13, 53, 122 on at
//       most one wall; then 103 or 18 takes in 19
//   46  33 beside a present 52, 65 or 118, or a present 27, 11, 100, 14, 98
//       on wall 1, 3, 4, 5 or 6 (27 also under rule 644), goes to 30 as
//       possible, or to 23 under count rule 40 or rule 993 or 234
//   47  19 and 57 with 33 under code condition 179 and threshold condition
//       392 gain wall 5, and 23 takes in 33
//   48  without Statement88Case 88 is cleared; with it 1, 18, 103, 3 are
//       cleared, 23 takes in 33 and 88 becomes present
#include "conclusion/rules/statement_rule_terms.h"
#include "conclusion/tables/fixed_rows.h"

namespace ecg::statement_rules {

namespace {

// Rules 39 to 42.
void SettleIschemiaBesideInfarction() {
    StatementRuleFlags& flags = Flags();
    if (flags.InfarctionContext == 0 && flags.FocalChangesCase == 0 && Status(kStatementNonlocalisedIschaemia) > 1) {
        for (int x : {kStatementStDepression, kStatementStDepressionStrong})
            if (Status(x) > 2) Absorb(x, kStatementNonspecificStT);
    }
    if (Status(kStatementStDepressionStrong) > 2) flags.InfarctionContext = 1;
    if (AnyStatusAbove({kStatementStElevation, kStatementNonspecificStT, kStatementStDepression, kStatementNegativeT, kStatementPronouncedIschaemicStT, kStatementDeepNegativeT, kStatementStElevationStrong, kStatementStDepressionStrong}, 2) || Status(kStatementNonspecificIvcd) > 1) Clear(kStatementMildStT);
    if (Status(kStatementModerateIschaemicStT) > 1 || Status(kStatementMildStT) > 1) {
        if (Status(kStatementModerateIschaemicStT) > 3 || Status(kStatementMildStT) > 3) {
            for (int k : {kStatementNonspecificStT, kStatementPeriInfarctIschaemia})
                if (Status(k) > 1) Status(k) = kPresentWithWalls;
        }
        if (Status(kStatementNonspecificStT) > 3 || Status(kStatementPeriInfarctIschaemia) > 3) {
            for (int k : {kStatementModerateIschaemicStT, kStatementMildStT})
                if (Status(k) > 1) Status(k) = kPresentWithWalls;
        }
    }
}

// Rule 43: the first of 3, 103, 1, 18, 16, 58 with walls or present, 0 when
// none is.
int LeadingIschemiaStatement() {
    for (int t : {kStatementPronouncedIschaemicStT, kStatementPeriInfarctIschaemia, kStatementModerateIschaemicStT, kStatementNonspecificStT, kStatementIschaemicStTInternal, kStatementMildStT})
        if (Status(t) > 2) return t;
    return 0;
}

void GatherUnderLeadingIschemia() {
    const int t = LeadingIschemiaStatement();
    if (t == 0) return;
    for (int x : {kStatementModerateIschaemicStT, kStatementNonspecificStT, kStatementMildStT, kStatementPeriInfarctIschaemia, kStatementIschaemicStTInternal})
        if (x != t && Status(x) > 2) Absorb(x, t);
}

// Rule 45: the involved walls 1..5 of 13, 53, 122 (each when established),
// a high lateral wall without the anterior one counting as one more.
int Statement88WallCount() {
    int n = 0;
    for (int x : {kStatementScarInfarction, kStatementPossibleOldInfarction, kStatementScarInfarctionOther}) {
        if (Status(x) <= 1) continue;
        for (int w = 1; w <= 5; ++w)
            if (Wall(x, w) == kWallInvolved) ++n;
        if (Wall(x, 1) == kWallNone && Wall(x, 6) == kWallInvolved) ++n;
    }
    return n;
}

void ConfirmStatement88() {
    StatementRuleFlags& flags = Flags();
    if (Status(kStatementNonlocalisedIschaemia) <= 1 || AnyStatusAbove({kStatementStElevation, kStatementStElevationStrong, kStatementInfarction, kStatementDeepNegativeT}, 2)) return;
    if (flags.InfarctionContext != 0 || flags.ReciprocalFound != 0) return;
    if (Statement88WallCount() >= 2) return;
    flags.Statement88Case = 1;
    if (Status(kStatementNegativeT) <= 2) return;
    if (Status(kStatementNonspecificStT) < 3) {
        Absorb(kStatementNegativeT, kStatementPeriInfarctIschaemia);
        Status(kStatementPeriInfarctIschaemia) = kPresentWithWalls;
    } else {
        Absorb(kStatementNegativeT, kStatementNonspecificStT);
        Status(kStatementNonspecificStT) = kPresentWithWalls;
    }
}

// x is present and involves wall 1, 3, 4, 5 or 6.
bool PresentOnListedWall(int x) {
    if (Status(x) <= 3) return false;
    for (int w : {1, 3, 4, 5, 6})
        if (Wall(x, w) == kWallInvolved) return true;
    return false;
}

// Rules 46 and 47.
void SettleStatement33() {
    if (Status(kStatementLvhWithStT) > 1) {
        bool infarction = AnyStatusAbove({kStatementAcuteInjury, kStatementStElevationOther, kStatementNonQInfarction}, 3);
        if (Status(kStatementInfarction) > 3 && (V5(kRuleAcuteInfarction) || PresentOnListedWall(kStatementInfarction))) infarction = true;
        for (int x : {kStatementStDepression, kStatementStDepressionStrong, kStatementStElevation, kStatementStElevationStrong})
            if (PresentOnListedWall(x)) infarction = true;
        if (infarction) {
            if (!V6(kCountStrongLvh) && !V5(kRuleStrongLvhScore) && !V5(kRuleStrongLvhVoltage))
                Absorb(kStatementLvhWithStT, kStatementPossibleLvh, kPossible);
            else
                Absorb(kStatementLvhWithStT, kStatementLeftVentricularHypertrophy);
        }
    }
    for (int x : {kStatementNegativeT, kStatementDeepNegativeT}) {
        if (Status(x) > 2 && Status(kStatementLvhWithStT) > 1 && V1(kCodeLateralTWithLvh) && V2(kThresholdLateralTWithLvh)) {
            Wall(x, 5) = kWallInvolved;
            Absorb(kStatementLvhWithStT, kStatementLeftVentricularHypertrophy);
        }
    }
}

// Rule 48.
void SettleStatement88() {
    if (Flags().Statement88Case == 0) {
        Clear(kStatementNonlocalisedIschaemia);
        return;
    }
    ClearAll({kStatementModerateIschaemicStT, kStatementNonspecificStT, kStatementPeriInfarctIschaemia, kStatementPronouncedIschaemicStT});
    if (Status(kStatementLvhWithStT) > 1) Absorb(kStatementLvhWithStT, kStatementLeftVentricularHypertrophy);
    Status(kStatementNonlocalisedIschaemia) = kPresent;
}

}  // namespace

void ApplyIschemiaRules() {
    SettleIschemiaBesideInfarction();
    GatherUnderLeadingIschemia();
    if (Status(kStatementTransientIvcd) == kPresent && Status(kStatementNonspecificIvcd) == kPossible) Clear(kStatementNonspecificIvcd);
    ConfirmStatement88();
    SettleStatement33();
    SettleStatement88();
}

}  // namespace ecg::statement_rules
