// Statement rules 49 to 58: the last merges of statements that share walls,
// after the infarction and ischemia statements are settled.
//
//   49  27 takes in 118
//   50  a present infarction statement clears 1, 18, 103
//   51  a present 3, 57 or 19 drops 1, 18, 103 with walls or present
//   52  57 takes in 19, and 3 with 57's status
//   53  19 takes in 3 with its own status
//   54  98 takes in 14, and a present 1 with 98's status
//   55  100 takes in 11
//   56  14, 98, 11, 100 take in 19 and 57 after taking their walls from them
//       (TWavePhrasePending)
//   57  a present 33 outside Statement88Case clears 1, 18, 103, 3, 63, 16, 58
//   58  13 or 53 possible with walls under count rule 3 or 6 makes 60 present
#include "conclusion/rules/statement_rule_terms.h"
#include "conclusion/tables/fixed_rows.h"

namespace ecg::statement_rules {

namespace {

// Rules 49 to 53.
void MergeIntoStrongerStatements() {
    if (Status(kStatementInfarction) > 2 && Status(kStatementNonQInfarction) > 2) Absorb(kStatementNonQInfarction, kStatementInfarction);
    if (AnyStatusAbove({kStatementStDepression, kStatementStElevation, kStatementStElevationStrong, kStatementStDepressionStrong, kStatementAcuteInjury, kStatementCoronarySyndromeWithoutSt, kStatementInfarction, kStatementNonQInfarction}, 3)) ClearAll({kStatementModerateIschaemicStT, kStatementNonspecificStT, kStatementPeriInfarctIschaemia});
    if (Status(kStatementPronouncedIschaemicStT) > 3 || Status(kStatementDeepNegativeT) > 3 || Status(kStatementNegativeT) > 3) {
        for (int k : {kStatementModerateIschaemicStT, kStatementNonspecificStT, kStatementPeriInfarctIschaemia}) DropAbove2(k);
    }
    if (Status(kStatementDeepNegativeT) > 2) {
        if (Status(kStatementNegativeT) > 2) Absorb(kStatementNegativeT, kStatementDeepNegativeT);
        if (Status(kStatementPronouncedIschaemicStT) > 2) Absorb(kStatementPronouncedIschaemicStT, kStatementDeepNegativeT, Status(kStatementDeepNegativeT));
    }
    if (Status(kStatementNegativeT) > 2 && Status(kStatementPronouncedIschaemicStT) > 2) Absorb(kStatementPronouncedIschaemicStT, kStatementNegativeT, Status(kStatementNegativeT));
}

// Rules 54 to 56.
void MergeIntoInfarctionStatements() {
    if (Status(kStatementStElevationStrong) > 1) {
        if (Status(kStatementStElevation) > 1) Absorb(kStatementStElevation, kStatementStElevationStrong);
        if (Status(kStatementModerateIschaemicStT) > 3) Absorb(kStatementModerateIschaemicStT, kStatementStElevationStrong, Status(kStatementStElevationStrong));
    }
    if (Status(kStatementStDepressionStrong) > 1 && Status(kStatementStDepression) > 1) Absorb(kStatementStDepression, kStatementStDepressionStrong);
    StatementRuleFlags& flags = Flags();
    flags.TWavePhrasePending = 0;
    for (int x : {kStatementStElevation, kStatementStElevationStrong, kStatementStDepression, kStatementStDepressionStrong}) {
        if (Status(x) <= 2) continue;
        for (int y : {kStatementNegativeT, kStatementDeepNegativeT}) {
            if (Status(y) <= 2) continue;
            flags.TWavePhrasePending = 1;
            Subtract(x, y);
            Absorb(y, x);
        }
    }
}

}  // namespace

void ApplyClosingMerges() {
    MergeIntoStrongerStatements();
    MergeIntoInfarctionStatements();
    if (Status(kStatementLvhWithStT) == kPresent && Flags().Statement88Case == 0) ClearAll({kStatementModerateIschaemicStT, kStatementNonspecificStT, kStatementPeriInfarctIschaemia, kStatementPronouncedIschaemicStT, kStatementPronouncedStTOther, kStatementIschaemicStTInternal, kStatementMildStT});
    if ((Status(kStatementScarInfarction) == kPossibleWithWalls || Status(kStatementPossibleOldInfarction) == kPossibleWithWalls) && (V6(kCountHighChestAdviceA) || V6(kCountHighChestAdviceB)))
        Status(kStatementAdviceHighChestLeads) = kPresent;
}

}  // namespace ecg::statement_rules
