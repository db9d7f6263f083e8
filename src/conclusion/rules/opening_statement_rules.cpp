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
        for (int k : {3, 19, 57, 103, 1, 18})
            if (Wall(k, w) != kWallNone) named = true;
        if (named) Absorb(x, 27, kPresentWithWalls);
    }
}

bool OnWall(int k, int w) { return Status(k) > 3 && Wall(k, w) == kWallInvolved; }

void ExtendToAnteriorWall() {
    const bool anteroseptal = OnWall(14, 3) || OnWall(98, 3);
    const bool apical = OnWall(14, 4) || OnWall(98, 4);
    const bool anteriorMissing = Wall(14, 1) != kWallInvolved || Wall(98, 1) != kWallInvolved;
    if (!(anteroseptal && apical && anteriorMissing && V5(853))) return;
    if (Status(98) > 3)
        Wall(98, 1) = kWallInvolved;
    else
        Wall(14, 1) = kWallInvolved;
}

}  // namespace

void ApplyOpeningRules() {
    StatementRuleFlags& flags = Flags();
    flags.ReciprocalFound = 0;
    flags.InfarctionContext = 0;

    if (Status(19) > 2 && Status(3) > 2) Absorb(3, 19, Status(19));
    if (Status(98) > 1) {
        if (Status(14) > 1) Absorb(14, 98);
        if (Status(1) > 3) Absorb(1, 98, Status(98));
    }
    if (Status(100) > 1 && Status(11) > 1) Absorb(11, 100);
    flags.InfarctWallCount = CountInfarctWalls();
    if (Status(55) > 2) {
        for (int k : {1, 58, 18}) Drop(k);
    }
    MarkUrgentRate();
    if (Status(46) > 3) {
        for (int k : {36, 94}) Drop(k);
    }
    if (V1(72)) {
        for (int x : {13, 53, 122}) AbsorbIntoTwentySevenPerWall(x);
    }
    ExtendToAnteriorWall();
}

}  // namespace ecg::statement_rules
