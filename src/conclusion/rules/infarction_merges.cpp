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

namespace ecg::statement_rules {

namespace {

// Rules 12 to 15.
void MergeIntoInfarctionStages() {
    if (V1(8)) {
        if (Status(14) > 3) Absorb(14, 52, kPresentWithWalls);
        if (Status(98) > 1) Absorb(98, 52, kPresentWithWalls);
    }
    if (V5(357)) {
        if (Status(14) == kPresentWithWalls) Absorb(14, 52, kPresentWithWalls);
        if (Status(98) == kPresentWithWalls) Absorb(98, 52, kPresentWithWalls);
    }
    if (V5(970) && Status(33) < 2 && Status(30) < 2 && !V1(169) && Flags().ReciprocalFound == 0) {
        if (Status(11) > 2) Absorb(11, 121, kPresentWithWalls);
        if (Status(100) > 2) Absorb(100, 121, kPresentWithWalls);
    }
    if (Status(57) > 2) {
        const bool noStrongerInfarction = !AnyStatusAbove({27, 13, 53, 122, 52}, 2);
        const bool twentyFourAndFiveWeak = !V2(15) || (Status(24) < 3 && Status(25) < 3);
        if ((V1(103) && noStrongerInfarction) || (V5(971) && twentyFourAndFiveWeak)) Absorb(57, 118);
    }
    if (Status(118) > 2) {
        if (Status(11) > 2) Subtract(118, 11);
        if (Status(100) > 2) Subtract(118, 100);
        for (int x : {13, 53, 122})
            if (Status(x) > 2) Subtract(x, 118);
    }
    if (Status(27) > 3) {
        if (Status(11) > 3) Absorb(11, 27, kPresentWithWalls);
        if (Status(100) > 1) Absorb(100, 27);
    }
}

bool OverlapsOnWall(int w) {
    const bool infarction = AnyInvolves({27, 13, 98}, w);
    return infarction && (Wall(19, w) != kWallNone || Wall(57, w) != kWallNone);
}

// Rule 18.
void FindOverlaps() {
    if (!(Status(27) > 3 || Status(13) > 3 || Status(98) > 1)) return;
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
    if (Status(16) > 3) {
        if (Status(58) > 3) Absorb(58, 16);
        TakeWallsOppositeOverlap(16);
    }
    if (Status(58) > 3) TakeWallsOppositeOverlap(58);
    if ((Status(45) > 1 || Status(107) > 1) && Status(27) < 3) {
        ClearAll({1, 18, 3, 103, 58});
        for (int x : {11, 19, 100})
            if (Status(x) > 2) Absorb(x, 18);
    }
}

// Rule 22.
void MergeNinetyEight() {
    if (Status(98) <= 1) return;
    if (Status(14) > 3) Absorb(14, 98, Status(98));
    if (Status(1) > 3) Absorb(1, 98, Status(98));
    if (Status(13) > 3 && ShareWall(13, 98)) Status(27) = kPresentWithWalls;
    const bool twentyFourAndFiveWeak = !V2(15) || (Status(24) < 3 && Status(25) < 3);
    if ((Status(53) > 3 || Status(122) > 3) && twentyFourAndFiveWeak) {
        for (int w = 1; w <= kHeartWalls; ++w)
            if ((In(53, w) || In(122, w)) && In(98, w)) Status(27) = kPresentWithWalls;
    }
    if (Status(27) > 3) {
        for (int w = 1; w <= kHeartWalls; ++w)
            if (Wall(27, w) != kWallNone) Wall(98, w) = kWallTakenAway;
        Absorb(98, 27, kPresentWithWalls);
    }
}

// Rules 23 to 27.
void MergeElevenAndHundred() {
    if (Status(100) > 2 && Status(11) > 2) Absorb(11, 100);
    if (Status(11) > 2) {
        if (Status(18) > 2) Absorb(18, 11, Status(11));
        if (Status(57) > 2) Subtract(11, 57);
        if (Status(19) > 2) Subtract(11, 19);
    }
    if (Status(121) > 2) {
        for (int k : {18, 57, 19}) DropAbove2(k);
    }
    if (Status(18) > 2) {
        for (int x : {57, 19, 3})
            if (Status(x) > 2) Subtract(x, 18);
    }
    if (Status(11) == kPresentWithWalls || Status(100) == kPresentWithWalls ||
        AnyStatusAbove({14, 98, 52, 121, 118}, 2))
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
