// The reciprocal pass (rule 11 of the statement rules): the statements of an
// infarction take in their related statements, and changes on the walls
// opposite an infarction are taken away from the statements that name them
// as reciprocal changes.
//
// Steps of one pass:
//    1  a present 27 or 13 (or code condition 40) confirms the statements
//       with walls: 13, 27, 67, 57, 19 possible with walls become present;
//       27, else 13, takes in 53 and 122
//    2  a present 27 takes in 14, 98, 57; 11 and 100 beside 14 or 98 are
//       cleared as reciprocal
//    3  27 takes in a weaker 13, and 53, 122
//    4  a present 13 takes in 122 as possible
//    5  122 takes in 13, 53, 67
//    6  53 takes in 67 as possible
//    7  13 possible with walls takes in 67 and 53 as possible
//    8  AnteriorReciprocal, InferiorReciprocal and the overlap switches
//       start at 0
//    9  an infarction statement on wall 1, 3 or 6 makes AnteriorReciprocal a
//       candidate (1), on wall 2 InferiorReciprocal
//   10  19 or 57 drop 26
//   11  an inferior candidate clears 11, 100, 18
//   12  an anterior candidate takes wall 2 from 11, 100, 18 and, under
//       threshold condition 238, from 19, 3, 57, 103
//   13  an inferior candidate takes walls 1, 3, 6 from 11, 100, 18 and the
//       walls the threshold conditions name from 19, 3, 57, 103
//   14  11 and 100 beside 14 or 98 are cleared
//   15  nothing reciprocal found: the pass ends here
//   16  27 takes in 13, 53, 122 where they kept a reciprocal wall
//   17  a 27 with walls sets rule 644 and phrase 2 of phrase row 8
//   18  a possible 27 with walls 1 or 6 after anterior reciprocal changes
//       becomes present, and the pass runs once more
//   19  under threshold condition 448, 52 takes in 14 and 98 where they name
//       a reciprocal wall
//   20  19, 3, 57, 103 without a wall left become absent
#include "conclusion/rules/statement_rule_terms.h"

namespace ecg::statement_rules {

namespace {

// The infarction statements whose walls decide the reciprocal candidates.
constexpr int kLocalisedInfarction[] = {27, 13, 53, 122};
// The pass runs a second time only when step 18 makes 27 present, which no
// later step can undo.
constexpr int kReciprocalPasses = 2;
// Phrase row whose second phrase goes with a 27 with walls.
constexpr int kInfarctionPhraseRow = 8;
constexpr int kInfarctionPhraseRule = 644;

void RaisePossibleWithWalls(int k) {
    if (Status(k) == kPossibleWithWalls) Status(k) = kPresentWithWalls;
}

// Step 1.
void ConfirmInfarctionWithWalls() {
    if (!(Status(27) > 3 || Status(13) > 3 || V1(40))) return;
    RaisePossibleWithWalls(13);
    RaisePossibleWithWalls(27);
    for (int x : {53, 122}) {
        if (Status(x) <= 1) continue;
        if (Status(27) > 1)
            Absorb(x, 27);
        else if (Status(13) > 1)
            Absorb(x, 13);
    }
    for (int k : {67, 57, 19}) RaisePossibleWithWalls(k);
}

// Steps 2 to 7.
void MergeInfarctionStatements() {
    StatementRuleFlags& flags = Flags();
    if (Status(27) > 3) {
        if ((Status(11) > 2 || Status(100) > 2) && (Status(14) > 2 || Status(98) > 2)) {
            ClearAll({11, 100});
            flags.InfarctionContext = 1;
            flags.ReciprocalFound = 1;
        }
        if (Status(14) > 3) Absorb(14, 27, kPresentWithWalls);
        if (Status(98) > 1) {
            for (int w = 1; w <= kHeartWalls; ++w)
                if (Wall(27, w) != kWallNone) Wall(98, w) = kWallTakenAway;
            Absorb(98, 27, kPresentWithWalls);
        }
        if (Status(57) > 3) Absorb(57, 27, kPresentWithWalls);
    }
    if (Status(27) > 1) {
        if (Status(13) > 1 && Status(13) <= Status(27)) Absorb(13, 27);
        if (Status(53) > 1) Absorb(53, 27);
        if (Status(122) > 1) Absorb(122, 27);
    }
    if (Status(13) > 3 && Status(122) > 1) Absorb(122, 13, kPossibleWithWalls);
    if (Status(122) > 1) {
        for (int x : {13, 53, 67})
            if (Status(x) > 1) Absorb(x, 122);
    }
    if (Status(67) > 1 && Status(53) > 1) Absorb(67, 53, kPossibleWithWalls);
    if (Status(13) == kPossibleWithWalls) {
        for (int x : {67, 53})
            if (Status(x) > 1) Absorb(x, 13, kPossibleWithWalls);
    }
}

bool InfarctionOnWall(int w) {
    for (int k : kLocalisedInfarction)
        if (Wall(k, w) == kWallInvolved) return true;
    return false;
}

// Steps 8 and 9.
void FindReciprocalCandidates() {
    StatementRuleFlags& flags = Flags();
    flags.AnteriorReciprocal = 0;
    flags.InferiorReciprocal = 0;
    flags.AnteriorOverlap = 0;
    flags.InferiorOverlap = 0;
    bool localised = false;
    for (int x : kLocalisedInfarction)
        if (Status(x) > 1) localised = true;
    if (!(Status(27) > 1 || Status(14) > 1 || Status(98) > 1 || (!V1(9) && localised))) return;

    const auto fourteenOrNinetyEight = [](int w) { return AnyInvolves({14, 98}, w); };
    if (fourteenOrNinetyEight(1) || (V5(853) && InfarctionOnWall(1))) flags.AnteriorReciprocal = 1;
    if (fourteenOrNinetyEight(3) || (V5(752) && InfarctionOnWall(3))) flags.AnteriorReciprocal = 1;
    if (fourteenOrNinetyEight(6) || (V2(280) && InfarctionOnWall(6))) flags.AnteriorReciprocal = 1;
    const bool inferiorConfirmed = V5(751) || V5(936) || Wall(1, 2) == kWallInvolved;
    if (fourteenOrNinetyEight(2) ||
        (InfarctionOnWall(2) && inferiorConfirmed && Status(25) < 3 && !V1(25)))
        flags.InferiorReciprocal = 1;
}

void MarkReciprocal(uint8_t& side) {
    Flags().ReciprocalFound = 1;
    side = 2;
}

// 11 (when above possible), 100 and 18 (when established): the statements
// whose walls opposite an infarction are reciprocal.
bool ReciprocalCandidateHolds(int x) { return x == 11 ? Status(11) > 2 : Status(x) > 1; }

// Step 12.
void TakeAnteriorReciprocal() {
    StatementRuleFlags& flags = Flags();
    if (flags.AnteriorReciprocal != 1) return;
    for (int x : {11, 100, 18}) {
        if (!ReciprocalCandidateHolds(x) || Wall(x, 2) != kWallInvolved) continue;
        Wall(x, 2) = kWallTakenAway;
        MarkReciprocal(flags.AnteriorReciprocal);
        Trim(x);
    }
    if (AnyStatusAbove({19, 3, 57, 103}, 1) && V2(238)) {
        for (int x : {19, 3, 57, 103}) {
            if (Wall(x, 2) != kWallInvolved) continue;
            Wall(x, 2) = kWallTakenAway;
            MarkReciprocal(flags.AnteriorReciprocal);
        }
    }
}

// Step 13, second half: a pair of threshold conditions takes one wall from
// 19; the first of the pair alone takes it from 3, 57, 103.
struct OppositeWallTest {
    int single;  // threshold condition for 3, 57, 103
    int paired;  // its companion for 19
    int wall;
    bool needsNo24;  // also needs statement 24 below possible with walls
};
constexpr OppositeWallTest kOppositeWallTests[] = {
    {241, 244, 6, false},
    {240, 245, 3, true},
    {239, 246, 1, false},
    {344, 345, 4, false},
};

bool OppositeWallTestHolds(const OppositeWallTest& t, bool paired) {
    if (t.needsNo24 && Status(24) >= 3) return false;
    return V2(t.single) && (!paired || V2(t.paired));
}

// Step 13.
void TakeInferiorReciprocal() {
    StatementRuleFlags& flags = Flags();
    if (flags.InferiorReciprocal == 0) return;
    for (int x : {11, 100, 18}) {
        if (!ReciprocalCandidateHolds(x)) continue;
        if (!(Wall(x, 1) == kWallInvolved || Wall(x, 6) == kWallInvolved || Wall(x, 3) == kWallInvolved)) continue;
        MarkReciprocal(flags.InferiorReciprocal);
        for (int w : {1, 6, 3}) TakeWall(x, w);
        Trim(x);
    }
    for (const OppositeWallTest& t : kOppositeWallTests) {
        if (!OppositeWallTestHolds(t, true)) continue;
        TakeWall(19, t.wall);
        MarkReciprocal(flags.InferiorReciprocal);
    }
    for (const OppositeWallTest& t : kOppositeWallTests) {
        if (!OppositeWallTestHolds(t, false)) continue;
        MarkReciprocal(flags.InferiorReciprocal);
        for (int x : {3, 57, 103}) TakeWall(x, t.wall);
    }
}

// Steps 10 to 14.
void TakeReciprocalChanges() {
    StatementRuleFlags& flags = Flags();
    if ((Status(19) > 2 || Status(57) > 2) && Status(26) > 1) Clear(26);
    if (flags.InferiorReciprocal != 0 && AnyStatusAbove({11, 100, 18}, 2)) {
        MarkReciprocal(flags.InferiorReciprocal);
        ClearAll({11, 100, 18});
    }
    TakeAnteriorReciprocal();
    TakeInferiorReciprocal();
    if ((Status(11) > 2 || Status(100) > 2) && (Status(14) > 2 || Status(98) > 2)) {
        ClearAll({11, 100});
        flags.InfarctionContext = 1;
        flags.ReciprocalFound = 1;
    }
}

bool NamesAnteriorWall(int x) {
    return Wall(x, 1) == kWallInvolved || Wall(x, 3) == kWallInvolved || Wall(x, 6) == kWallInvolved;
}

bool KeepsReciprocalWall(int x) {
    const StatementRuleFlags& flags = Flags();
    return (flags.InferiorReciprocal == 2 && Wall(x, 2) == kWallInvolved) ||
           (flags.AnteriorReciprocal == 2 && NamesAnteriorWall(x));
}

// Steps 16 and 17.
void MergeIntoTwentySeven() {
    if (Status(27) < 2) {
        for (int x : {13, 53, 122}) {
            if (Status(x) <= 1 || !KeepsReciprocalWall(x)) continue;
            Absorb(x, 27, x == 122 ? kPresentWithWalls : 0);
        }
    }
    if (Status(27) > 2) {
        CA().ecg.findings.FindingFlags.V5[kInfarctionPhraseRule] = 1;
        auto& phrases = CA().ecg.findings.FindingFlags.PhraseFlags[kInfarctionPhraseRow];
        phrases[1] = 0;
        phrases[2] = 1;
    }
}

// Step 18.
bool ConfirmTwentySevenAgain() {
    const bool anterior = Wall(27, 1) == kWallInvolved || Wall(27, 6) == kWallInvolved;
    if (!(Status(27) == kPossibleWithWalls && Flags().AnteriorReciprocal == 2 && anterior)) return false;
    Status(27) = kPresentWithWalls;
    return true;
}

// Step 19.
void MergeIntoFiftyTwo() {
    if (!V2(448)) return;
    const StatementRuleFlags& flags = Flags();
    for (int x : {14, 98}) {
        if (Status(x) != kPresentWithWalls) continue;
        const bool inferior = flags.InferiorReciprocal == 2 && Wall(x, 2) == kWallInvolved && Status(6) < 3;
        const bool anterior = flags.AnteriorReciprocal == 2 && NamesAnteriorWall(x);
        if (inferior || anterior) Absorb(x, 52, kPresentWithWalls);
    }
}

}  // namespace

void RunReciprocalPass() {
    for (int pass = 1; pass <= kReciprocalPasses; ++pass) {
        ConfirmInfarctionWithWalls();
        MergeInfarctionStatements();
        FindReciprocalCandidates();
        TakeReciprocalChanges();
        if (Flags().ReciprocalFound == 0) return;
        MergeIntoTwentySeven();
        if (ConfirmTwentySevenAgain() && pass < kReciprocalPasses) continue;
        MergeIntoFiftyTwo();
        for (int x : {19, 3, 57, 103})
            if (Status(x) > 1) Trim(x);
        return;
    }
}

}  // namespace ecg::statement_rules
