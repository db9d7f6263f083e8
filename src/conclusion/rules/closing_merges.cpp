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

namespace ecg::statement_rules {

namespace {

// Rules 49 to 53.
void MergeIntoStrongerStatements() {
    if (Status(27) > 2 && Status(118) > 2) Absorb(118, 27);
    if (AnyStatusAbove({11, 14, 98, 100, 52, 121, 27, 118}, 3)) ClearAll({1, 18, 103});
    if (Status(3) > 3 || Status(57) > 3 || Status(19) > 3) {
        for (int k : {1, 18, 103}) DropAbove2(k);
    }
    if (Status(57) > 2) {
        if (Status(19) > 2) Absorb(19, 57);
        if (Status(3) > 2) Absorb(3, 57, Status(57));
    }
    if (Status(19) > 2 && Status(3) > 2) Absorb(3, 19, Status(19));
}

// Rules 54 to 56.
void MergeIntoInfarctionStatements() {
    if (Status(98) > 1) {
        if (Status(14) > 1) Absorb(14, 98);
        if (Status(1) > 3) Absorb(1, 98, Status(98));
    }
    if (Status(100) > 1 && Status(11) > 1) Absorb(11, 100);
    StatementRuleFlags& flags = Flags();
    flags.TWavePhrasePending = 0;
    for (int x : {14, 98, 11, 100}) {
        if (Status(x) <= 2) continue;
        for (int y : {19, 57}) {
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
    if (Status(33) == kPresent && Flags().Statement88Case == 0) ClearAll({1, 18, 103, 3, 63, 16, 58});
    if ((Status(13) == kPossibleWithWalls || Status(53) == kPossibleWithWalls) && (V6(3) || V6(6)))
        Status(60) = kPresent;
}

}  // namespace ecg::statement_rules
