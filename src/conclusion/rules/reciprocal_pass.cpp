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
#include "conclusion/tables/fixed_rows.h"

namespace ecg::statement_rules {

namespace {

// The infarction statements whose walls decide the reciprocal candidates.
constexpr int kLocalisedInfarction[] = {27, 13, 53, 122};
// The pass runs a second time only when step 18 makes 27 present, which no
// later step can undo.
constexpr int kReciprocalPasses = 2;
// Phrase row whose second phrase goes with a 27 with walls.
constexpr int kInfarctionPhraseRow = kPhraseInfarctionStage;
constexpr int kInfarctionPhraseRule = kRuleAcuteInfarction;

void RaisePossibleWithWalls(int k) {
    if (Status(k) == kPossibleWithWalls) Status(k) = kPresentWithWalls;
}

// Step 1.
void ConfirmInfarctionWithWalls() {
    if (!(Status(kStatementInfarction) > 3 || Status(kStatementScarInfarction) > 3 || V1(kCodeInfarctionHistory))) return;
    RaisePossibleWithWalls(kStatementScarInfarction);
    RaisePossibleWithWalls(kStatementInfarction);
    for (int x : {kStatementPossibleOldInfarction, kStatementScarInfarctionOther}) {
        if (Status(x) <= 1) continue;
        if (Status(kStatementInfarction) > 1)
            Absorb(x, kStatementInfarction);
        else if (Status(kStatementScarInfarction) > 1)
            Absorb(x, kStatementScarInfarction);
    }
    for (int k : {kStatementPossibleScar, kStatementDeepNegativeT, kStatementNegativeT}) RaisePossibleWithWalls(k);
}

// Steps 2 to 7.
void MergeInfarctionStatements() {
    StatementRuleFlags& flags = Flags();
    if (Status(kStatementInfarction) > 3) {
        if ((Status(kStatementStDepression) > 2 || Status(kStatementStDepressionStrong) > 2) && (Status(kStatementStElevation) > 2 || Status(kStatementStElevationStrong) > 2)) {
            ClearAll({kStatementStDepression, kStatementStDepressionStrong});
            flags.InfarctionContext = 1;
            flags.ReciprocalFound = 1;
        }
        if (Status(kStatementStElevation) > 3) Absorb(kStatementStElevation, kStatementInfarction, kPresentWithWalls);
        if (Status(kStatementStElevationStrong) > 1) {
            for (int w = 1; w <= kHeartWalls; ++w)
                if (Wall(kStatementInfarction, w) != kWallNone) Wall(kStatementStElevationStrong, w) = kWallTakenAway;
            Absorb(kStatementStElevationStrong, kStatementInfarction, kPresentWithWalls);
        }
        if (Status(kStatementDeepNegativeT) > 3) Absorb(kStatementDeepNegativeT, kStatementInfarction, kPresentWithWalls);
    }
    if (Status(kStatementInfarction) > 1) {
        if (Status(kStatementScarInfarction) > 1 && Status(kStatementScarInfarction) <= Status(kStatementInfarction)) Absorb(kStatementScarInfarction, kStatementInfarction);
        if (Status(kStatementPossibleOldInfarction) > 1) Absorb(kStatementPossibleOldInfarction, kStatementInfarction);
        if (Status(kStatementScarInfarctionOther) > 1) Absorb(kStatementScarInfarctionOther, kStatementInfarction);
    }
    if (Status(kStatementScarInfarction) > 3 && Status(kStatementScarInfarctionOther) > 1) Absorb(kStatementScarInfarctionOther, kStatementScarInfarction, kPossibleWithWalls);
    if (Status(kStatementScarInfarctionOther) > 1) {
        for (int x : {kStatementScarInfarction, kStatementPossibleOldInfarction, kStatementPossibleScar})
            if (Status(x) > 1) Absorb(x, kStatementScarInfarctionOther);
    }
    if (Status(kStatementPossibleScar) > 1 && Status(kStatementPossibleOldInfarction) > 1) Absorb(kStatementPossibleScar, kStatementPossibleOldInfarction, kPossibleWithWalls);
    if (Status(kStatementScarInfarction) == kPossibleWithWalls) {
        for (int x : {kStatementPossibleScar, kStatementPossibleOldInfarction})
            if (Status(x) > 1) Absorb(x, kStatementScarInfarction, kPossibleWithWalls);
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
    if (!(Status(kStatementInfarction) > 1 || Status(kStatementStElevation) > 1 || Status(kStatementStElevationStrong) > 1 || (!V1(kCodeDiagnosisNegativeT) && localised))) return;

    const auto fourteenOrNinetyEight = [](int w) { return AnyInvolves({kStatementStElevation, kStatementStElevationStrong}, w); };
    if (fourteenOrNinetyEight(1) || (V5(kRuleAnteriorReciprocity) && InfarctionOnWall(1))) flags.AnteriorReciprocal = 1;
    if (fourteenOrNinetyEight(3) || (V5(kRuleAnteroseptalReciprocity) && InfarctionOnWall(3))) flags.AnteriorReciprocal = 1;
    if (fourteenOrNinetyEight(6) || (V2(kThresholdHighLateralReciprocity) && InfarctionOnWall(6))) flags.AnteriorReciprocal = 1;
    const bool inferiorConfirmed = V5(kRuleInferiorReciprocityA) || V5(kRuleInferiorReciprocityB) || Wall(kStatementModerateIschaemicStT, 2) == kWallInvolved;
    if (fourteenOrNinetyEight(2) ||
        (InfarctionOnWall(2) && inferiorConfirmed && Status(kStatementLeftBundleBranchBlock) < 3 && !V1(kCodeNoInferiorReciprocity)))
        flags.InferiorReciprocal = 1;
}

void MarkReciprocal(uint8_t& side) {
    Flags().ReciprocalFound = 1;
    side = 2;
}

// 11 (when above possible), 100 and 18 (when established): the statements
// whose walls opposite an infarction are reciprocal.
bool ReciprocalCandidateHolds(int x) { return x == kStatementStDepression ? Status(kStatementStDepression) > 2 : Status(x) > 1; }

// Step 12.
void TakeAnteriorReciprocal() {
    StatementRuleFlags& flags = Flags();
    if (flags.AnteriorReciprocal != 1) return;
    for (int x : {kStatementStDepression, kStatementStDepressionStrong, kStatementNonspecificStT}) {
        if (!ReciprocalCandidateHolds(x) || Wall(x, 2) != kWallInvolved) continue;
        Wall(x, 2) = kWallTakenAway;
        MarkReciprocal(flags.AnteriorReciprocal);
        Trim(x);
    }
    if (AnyStatusAbove({kStatementNegativeT, kStatementPronouncedIschaemicStT, kStatementDeepNegativeT, kStatementPeriInfarctIschaemia}, 1) && V2(kThresholdAnteriorReciprocalT)) {
        for (int x : {kStatementNegativeT, kStatementPronouncedIschaemicStT, kStatementDeepNegativeT, kStatementPeriInfarctIschaemia}) {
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
    {kThresholdOppositeHighLateral, kThresholdOppositeHighLateralPaired, 6, false},
    {kThresholdOppositeAnteroseptal, kThresholdOppositeAnteroseptalPaired, 3, true},
    {kThresholdOppositeAnterior, kThresholdOppositeAnteriorPaired, 1, false},
    {kThresholdOppositeApical, kThresholdOppositeApicalPaired, 4, false},
};

bool OppositeWallTestHolds(const OppositeWallTest& t, bool paired) {
    if (t.needsNo24 && Status(kStatementRightBundleBranchBlock) >= 3) return false;
    return V2(t.single) && (!paired || V2(t.paired));
}

// Step 13.
void TakeInferiorReciprocal() {
    StatementRuleFlags& flags = Flags();
    if (flags.InferiorReciprocal == 0) return;
    for (int x : {kStatementStDepression, kStatementStDepressionStrong, kStatementNonspecificStT}) {
        if (!ReciprocalCandidateHolds(x)) continue;
        if (!(Wall(x, 1) == kWallInvolved || Wall(x, 6) == kWallInvolved || Wall(x, 3) == kWallInvolved)) continue;
        MarkReciprocal(flags.InferiorReciprocal);
        for (int w : {1, 6, 3}) TakeWall(x, w);
        Trim(x);
    }
    for (const OppositeWallTest& t : kOppositeWallTests) {
        if (!OppositeWallTestHolds(t, true)) continue;
        TakeWall(kStatementNegativeT, t.wall);
        MarkReciprocal(flags.InferiorReciprocal);
    }
    for (const OppositeWallTest& t : kOppositeWallTests) {
        if (!OppositeWallTestHolds(t, false)) continue;
        MarkReciprocal(flags.InferiorReciprocal);
        for (int x : {kStatementPronouncedIschaemicStT, kStatementDeepNegativeT, kStatementPeriInfarctIschaemia}) TakeWall(x, t.wall);
    }
}

// Steps 10 to 14.
void TakeReciprocalChanges() {
    StatementRuleFlags& flags = Flags();
    if ((Status(kStatementNegativeT) > 2 || Status(kStatementDeepNegativeT) > 2) && Status(kStatementEarlyRepolarisation) > 1) Clear(kStatementEarlyRepolarisation);
    if (flags.InferiorReciprocal != 0 && AnyStatusAbove({kStatementStDepression, kStatementStDepressionStrong, kStatementNonspecificStT}, 2)) {
        MarkReciprocal(flags.InferiorReciprocal);
        ClearAll({kStatementStDepression, kStatementStDepressionStrong, kStatementNonspecificStT});
    }
    TakeAnteriorReciprocal();
    TakeInferiorReciprocal();
    if ((Status(kStatementStDepression) > 2 || Status(kStatementStDepressionStrong) > 2) && (Status(kStatementStElevation) > 2 || Status(kStatementStElevationStrong) > 2)) {
        ClearAll({kStatementStDepression, kStatementStDepressionStrong});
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
    if (Status(kStatementInfarction) < 2) {
        for (int x : {kStatementScarInfarction, kStatementPossibleOldInfarction, kStatementScarInfarctionOther}) {
            if (Status(x) <= 1 || !KeepsReciprocalWall(x)) continue;
            Absorb(x, kStatementInfarction, x == kStatementScarInfarctionOther ? kPresentWithWalls : 0);
        }
    }
    if (Status(kStatementInfarction) > 2) {
        CA().ecg.findings.FindingFlags.V5[kInfarctionPhraseRule] = 1;
        auto& phrases = CA().ecg.findings.FindingFlags.PhraseFlags[kInfarctionPhraseRow];
        phrases[1] = 0;
        phrases[2] = 1;
    }
}

// Step 18.
bool ConfirmTwentySevenAgain() {
    const bool anterior = Wall(kStatementInfarction, 1) == kWallInvolved || Wall(kStatementInfarction, 6) == kWallInvolved;
    if (!(Status(kStatementInfarction) == kPossibleWithWalls && Flags().AnteriorReciprocal == 2 && anterior)) return false;
    Status(kStatementInfarction) = kPresentWithWalls;
    return true;
}

// Step 19.
void MergeIntoFiftyTwo() {
    if (!V2(kThresholdInjuryReciprocity)) return;
    const StatementRuleFlags& flags = Flags();
    for (int x : {kStatementStElevation, kStatementStElevationStrong}) {
        if (Status(x) != kPresentWithWalls) continue;
        const bool inferior = flags.InferiorReciprocal == 2 && Wall(x, 2) == kWallInvolved && Status(kStatementLeftAnteriorFascicularBlock) < 3;
        const bool anterior = flags.AnteriorReciprocal == 2 && NamesAnteriorWall(x);
        if (inferior || anterior) Absorb(x, kStatementAcuteInjury, kPresentWithWalls);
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
        for (int x : {kStatementNegativeT, kStatementPronouncedIschaemicStT, kStatementDeepNegativeT, kStatementPeriInfarctIschaemia})
            if (Status(x) > 1) Trim(x);
        return;
    }
}

}  // namespace ecg::statement_rules
