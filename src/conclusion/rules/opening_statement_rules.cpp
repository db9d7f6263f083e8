// The opening statement rules, before the reciprocal pass.
//
//    1  the switches ReciprocalFound and InfarctionContext start at 0
//    2  19 takes in 3 with its own status
//    3  98 takes in 14, and a present 1 with 98's status
//    4  100 takes in 11
//    5  InfarctWallCount: walls involved in any of 19, 57, 27, 13, 53, 122,
//       98, 100, 14
//    6  55 drops 1, 58, 18
//    7  a heart rate of 35 or less makes the conclusion urgent (severity 7)
//    8  a present 46 drops 36, 94
//    9  under code condition 72, 27 takes in 13, 53, 122 once for each of
//       their walls that one of 3, 19, 57, 103, 1, 18 also names
//   10  98 or 14 on walls 3 and 4 under rule 853 also gets wall 1
#include "analysis/work_area.h"
#include "conclusion/rules/statement_rule_terms.h"
#include "conclusion/tables/fixed_rows.h"
#include "records/tpar.h"

namespace ecg::statement_rules {

namespace {

// Statements whose involved walls InfarctWallCount counts.
constexpr int kCountedStatements[] = {19, 57, 27, 13, 53, 122, 98, 100, 14};

// The rate of row 0 of the measurement record, per minute; 0 is "not
// measured" and never makes the conclusion urgent.
constexpr float kUrgentRateLimit = 35;
constexpr uint8_t kUrgentSeverity = 7;

uint8_t CountInfarctWalls() {
    uint8_t count = 0;
    for (int w = 1; w <= kHeartWalls; ++w) {
        for (int k : kCountedStatements) {
            if (Wall(k, w) == kWallInvolved) {
                ++count;
                break;
            }
        }
    }
    return count;
}

void MarkUrgentRate() {
    const float rate = WA().meas.Measurements.Values[0][tpar::ecg_field::kHeartRate];
    if (rate > 0 && rate <= kUrgentRateLimit) CA().ecg.result.ConclusionSeverity = kUrgentSeverity;
}

// 27 takes in x (13, 53, 122) once for every wall of x, involved or taken
// away, that one of 3, 19, 57, 103, 1, 18 also names.
void AbsorbIntoTwentySevenPerWall(int x) {
    if (Status(x) <= 2) return;
    for (int w = 1; w <= kHeartWalls; ++w) {
        if (Wall(x, w) == kWallNone) continue;
        bool named = false;
        for (int k : {kStatementPronouncedIschaemicStT, kStatementNegativeT, kStatementDeepNegativeT, kStatementPeriInfarctIschaemia, kStatementModerateIschaemicStT, kStatementNonspecificStT})
            if (Wall(k, w) != kWallNone) named = true;
        if (named) Absorb(x, kStatementInfarction, kPresentWithWalls);
    }
}

bool OnWall(int k, int w) { return Status(k) > 3 && Wall(k, w) == kWallInvolved; }

void ExtendToAnteriorWall() {
    const bool anteroseptal = OnWall(kStatementStElevation, 3) || OnWall(kStatementStElevationStrong, 3);
    const bool apical = OnWall(kStatementStElevation, 4) || OnWall(kStatementStElevationStrong, 4);
    const bool anteriorMissing = Wall(kStatementStElevation, 1) != kWallInvolved || Wall(kStatementStElevationStrong, 1) != kWallInvolved;
    if (!(anteroseptal && apical && anteriorMissing && V5(kRuleAnteriorReciprocity))) return;
    if (Status(kStatementStElevationStrong) > 3)
        Wall(kStatementStElevationStrong, 1) = kWallInvolved;
    else
        Wall(kStatementStElevation, 1) = kWallInvolved;
}

}  // namespace

void ApplyOpeningRules() {
    StatementRuleFlags& flags = Flags();
    flags.ReciprocalFound = 0;
    flags.InfarctionContext = 0;

    if (Status(kStatementNegativeT) > 2 && Status(kStatementPronouncedIschaemicStT) > 2) Absorb(kStatementPronouncedIschaemicStT, kStatementNegativeT, Status(kStatementNegativeT));
    if (Status(kStatementStElevationStrong) > 1) {
        if (Status(kStatementStElevation) > 1) Absorb(kStatementStElevation, kStatementStElevationStrong);
        if (Status(kStatementModerateIschaemicStT) > 3) Absorb(kStatementModerateIschaemicStT, kStatementStElevationStrong, Status(kStatementStElevationStrong));
    }
    if (Status(kStatementStDepressionStrong) > 1 && Status(kStatementStDepression) > 1) Absorb(kStatementStDepression, kStatementStDepressionStrong);
    flags.InfarctWallCount = CountInfarctWalls();
    if (Status(kStatementAtrialFlutter) > 2) {
        for (int k : {kStatementModerateIschaemicStT, kStatementMildStT, kStatementNonspecificStT}) Drop(k);
    }
    MarkUrgentRate();
    if (Status(kStatementWanderingPacemaker) > 3) {
        for (int k : {kStatementSupraventricularExtrasystoles, kStatementSupraventricularExtrasystolesOther}) Drop(k);
    }
    if (V1(kCodeDiagnosisNotUrgent)) {
        for (int x : {kStatementScarInfarction, kStatementPossibleOldInfarction, kStatementScarInfarctionOther}) AbsorbIntoTwentySevenPerWall(x);
    }
    ExtendToAnteriorWall();
}

}  // namespace ecg::statement_rules
