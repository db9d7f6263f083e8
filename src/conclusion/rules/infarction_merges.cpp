// Statement rules 12 to 27: the infarction statements take in their stages
// and the statements that share their walls.
//
//   12  under code condition 8, 52 takes in a present 14 and an established 98
//   13  under rule 357, 52 takes in 14 and 98 present with walls
//   14  under rule 970, without 33, 30, code condition 169 or reciprocal
//       changes, 121 takes in 11 and 100
//   15  118 takes in 57 under code condition 103 while 27, 13, 53, 122, 52
//       are at most possible, or under rule 971
//   16  11 and 100 lose the walls of 118, and 118 those of 13, 53, 122
//   17  a present 27 takes in 11 and 100
//   18  the overlap switches: 27, 13 or 98 share a wall with 19 or 57
//   19  a present 16 takes in 58 and loses the walls opposite the overlap
//   20  a present 58 loses the walls opposite the overlap
//   21  45 or 107 without 27 with walls: 1, 18, 3, 103, 58 cleared, 18 takes
//       in 11, 19, 100
//   22  98 takes in 14 and 1; 27 becomes present when 13, 53 or 122 share a
//       wall with 98, and then takes in 98
//   23  100 takes in 11
//   24  11 takes in 18; 57 and 19 lose the walls of 11
//   25  121 drops 18, 57, 19
//   26  18 loses the walls of 57, 19, 3
//   27  InfarctionContext for 11 or 100 present with walls, or 14, 98, 52,
//       121, 118 with walls or present
#include "conclusion/rules/statement_rule_terms.h"
#include "conclusion/tables/fixed_rows.h"

namespace ecg::statement_rules {

namespace {

// Rules 12 to 15.
void MergeIntoInfarctionStages() {
    if (V1(kCodeDiagnosisCoronarySyndrome)) {
        if (Status(kStatementStElevation) > 3) Absorb(kStatementStElevation, kStatementAcuteInjury, kPresentWithWalls);
        if (Status(kStatementStElevationStrong) > 1) Absorb(kStatementStElevationStrong, kStatementAcuteInjury, kPresentWithWalls);
    }
    if (V5(kRuleStElevationInjury)) {
        if (Status(kStatementStElevation) == kPresentWithWalls) Absorb(kStatementStElevation, kStatementAcuteInjury, kPresentWithWalls);
        if (Status(kStatementStElevationStrong) == kPresentWithWalls) Absorb(kStatementStElevationStrong, kStatementAcuteInjury, kPresentWithWalls);
    }
    if (V5(kRuleCoronarySyndromeWithoutSt) && Status(kStatementLvhWithStT) < 2 && Status(kStatementPossibleLvh) < 2 && !V1(kCodeRateHigh) && Flags().ReciprocalFound == 0) {
        if (Status(kStatementStDepression) > 2) Absorb(kStatementStDepression, kStatementCoronarySyndromeWithoutSt, kPresentWithWalls);
        if (Status(kStatementStDepressionStrong) > 2) Absorb(kStatementStDepressionStrong, kStatementCoronarySyndromeWithoutSt, kPresentWithWalls);
    }
    if (Status(kStatementDeepNegativeT) > 2) {
        const bool noStrongerInfarction = !AnyStatusAbove({kStatementInfarction, kStatementScarInfarction, kStatementPossibleOldInfarction, kStatementScarInfarctionOther, kStatementAcuteInjury}, 2);
        const bool twentyFourAndFiveWeak = !V2(kThresholdWideQrs) || (Status(kStatementRightBundleBranchBlock) < 3 && Status(kStatementLeftBundleBranchBlock) < 3);
        if ((V1(kCodeDiagnosisNonQInfarction) && noStrongerInfarction) || (V5(kRuleNonQInfarction) && twentyFourAndFiveWeak)) Absorb(kStatementDeepNegativeT, kStatementNonQInfarction);
    }
    if (Status(kStatementNonQInfarction) > 2) {
        if (Status(kStatementStDepression) > 2) Subtract(kStatementNonQInfarction, kStatementStDepression);
        if (Status(kStatementStDepressionStrong) > 2) Subtract(kStatementNonQInfarction, kStatementStDepressionStrong);
        for (int x : {kStatementScarInfarction, kStatementPossibleOldInfarction, kStatementScarInfarctionOther})
            if (Status(x) > 2) Subtract(x, kStatementNonQInfarction);
    }
    if (Status(kStatementInfarction) > 3) {
        if (Status(kStatementStDepression) > 3) Absorb(kStatementStDepression, kStatementInfarction, kPresentWithWalls);
        if (Status(kStatementStDepressionStrong) > 1) Absorb(kStatementStDepressionStrong, kStatementInfarction);
    }
}

bool OverlapsOnWall(int w) {
    const bool infarction = AnyInvolves({kStatementInfarction, kStatementScarInfarction, kStatementStElevationStrong}, w);
    return infarction && (Wall(kStatementNegativeT, w) != kWallNone || Wall(kStatementDeepNegativeT, w) != kWallNone);
}

// Rule 18.
void FindOverlaps() {
    if (!(Status(kStatementInfarction) > 3 || Status(kStatementScarInfarction) > 3 || Status(kStatementStElevationStrong) > 1)) return;
    StatementRuleFlags& flags = Flags();
    if (OverlapsOnWall(1) || OverlapsOnWall(3) || OverlapsOnWall(6)) flags.AnteriorOverlap = 1;
    if (OverlapsOnWall(2)) flags.InferiorOverlap = 1;
}

// An anterior overlap takes wall 2 from k, an inferior one walls 1, 3, 6.
void TakeWallsOppositeOverlap(int k) {
    const StatementRuleFlags& flags = Flags();
    if (flags.AnteriorOverlap == 1) TakeWall(k, 2);
    if (flags.InferiorOverlap == 1) {
        for (int w : {1, 3, 6}) TakeWall(k, w);
    }
    Trim(k);
}

// Rules 19 to 21.
void ResolveOverlaps() {
    if (Status(kStatementIschaemicStTInternal) > 3) {
        if (Status(kStatementMildStT) > 3) Absorb(kStatementMildStT, kStatementIschaemicStTInternal);
        TakeWallsOppositeOverlap(kStatementIschaemicStTInternal);
    }
    if (Status(kStatementMildStT) > 3) TakeWallsOppositeOverlap(kStatementMildStT);
    if ((Status(kStatementVentricularRhythm) > 1 || Status(kStatementAtrialTachycardia) > 1) && Status(kStatementInfarction) < 3) {
        ClearAll({kStatementModerateIschaemicStT, kStatementNonspecificStT, kStatementPronouncedIschaemicStT, kStatementPeriInfarctIschaemia, kStatementMildStT});
        for (int x : {kStatementStDepression, kStatementNegativeT, kStatementStDepressionStrong})
            if (Status(x) > 2) Absorb(x, kStatementNonspecificStT);
    }
}

// Rule 22.
void MergeNinetyEight() {
    if (Status(kStatementStElevationStrong) <= 1) return;
    if (Status(kStatementStElevation) > 3) Absorb(kStatementStElevation, kStatementStElevationStrong, Status(kStatementStElevationStrong));
    if (Status(kStatementModerateIschaemicStT) > 3) Absorb(kStatementModerateIschaemicStT, kStatementStElevationStrong, Status(kStatementStElevationStrong));
    if (Status(kStatementScarInfarction) > 3 && ShareWall(kStatementScarInfarction, kStatementStElevationStrong)) Status(kStatementInfarction) = kPresentWithWalls;
    const bool twentyFourAndFiveWeak = !V2(kThresholdWideQrs) || (Status(kStatementRightBundleBranchBlock) < 3 && Status(kStatementLeftBundleBranchBlock) < 3);
    if ((Status(kStatementPossibleOldInfarction) > 3 || Status(kStatementScarInfarctionOther) > 3) && twentyFourAndFiveWeak) {
        for (int w = 1; w <= kHeartWalls; ++w)
            if ((In(kStatementPossibleOldInfarction, w) || In(kStatementScarInfarctionOther, w)) && In(kStatementStElevationStrong, w)) Status(kStatementInfarction) = kPresentWithWalls;
    }
    if (Status(kStatementInfarction) > 3) {
        for (int w = 1; w <= kHeartWalls; ++w)
            if (Wall(kStatementInfarction, w) != kWallNone) Wall(kStatementStElevationStrong, w) = kWallTakenAway;
        Absorb(kStatementStElevationStrong, kStatementInfarction, kPresentWithWalls);
    }
}

// Rules 23 to 27.
void MergeElevenAndHundred() {
    if (Status(kStatementStDepressionStrong) > 2 && Status(kStatementStDepression) > 2) Absorb(kStatementStDepression, kStatementStDepressionStrong);
    if (Status(kStatementStDepression) > 2) {
        if (Status(kStatementNonspecificStT) > 2) Absorb(kStatementNonspecificStT, kStatementStDepression, Status(kStatementStDepression));
        if (Status(kStatementDeepNegativeT) > 2) Subtract(kStatementStDepression, kStatementDeepNegativeT);
        if (Status(kStatementNegativeT) > 2) Subtract(kStatementStDepression, kStatementNegativeT);
    }
    if (Status(kStatementCoronarySyndromeWithoutSt) > 2) {
        for (int k : {kStatementNonspecificStT, kStatementDeepNegativeT, kStatementNegativeT}) DropAbove2(k);
    }
    if (Status(kStatementNonspecificStT) > 2) {
        for (int x : {kStatementDeepNegativeT, kStatementNegativeT, kStatementPronouncedIschaemicStT})
            if (Status(x) > 2) Subtract(x, kStatementNonspecificStT);
    }
    if (Status(kStatementStDepression) == kPresentWithWalls || Status(kStatementStDepressionStrong) == kPresentWithWalls ||
        AnyStatusAbove({kStatementStElevation, kStatementStElevationStrong, kStatementAcuteInjury, kStatementCoronarySyndromeWithoutSt, kStatementNonQInfarction}, 2))
        Flags().InfarctionContext = 1;
}

}  // namespace

void ApplyInfarctionMerges() {
    MergeIntoInfarctionStages();
    FindOverlaps();
    ResolveOverlaps();
    MergeNinetyEight();
    MergeElevenAndHundred();
}

}  // namespace ecg::statement_rules
