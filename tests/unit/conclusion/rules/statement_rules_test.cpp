// The fixed statement rules on preset states: statuses, walls and condition
// results set directly, the whole sequence applied, and every status, wall
// and switch compared with the preset plus the changes the rule makes.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/work_area.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"
#include "records/tpar.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

// A statement code with its status, used both for the preset and for the expected change. In these
// cases 0 is a statement nothing has set, 1 is absent, 2 and 3 are possible, 4 and 5 are present.
struct St {
    int statement, status;
};
// The value goes straight into the localisation table: 1 for an involved wall, 2 for one taken
// away by another statement, 3 for a possible one. Walls count from 1, and 0 in an expected change
// means the wall is wiped rather than marked as taken.
struct Wl {
    int statement, wall, value;
};
// A condition result that holds: table 1, 2, 5 or 6 (V1, V2, V5, V6) and row.
struct Holds {
    // The table number is matched in SetHolds, where anything other than 1, 2 or 5 falls through
    // to V6, so a mistyped table is not reported but sets a row of V6.
    int table, row;
};

// What the sweep beside an infarction statement leaves (every case has 88
// absent unless it names 88): 19 and 57 without walls and 3, 103, 16, 58, 1,
// 18 absent; with the infarction group also 67.
enum class Sweep { kNone, kClaim, kClaimAndGroup };

// Expected switches after the whole sequence. A switch a case leaves out is compared with 0, so a
// rule that sets it unexpectedly fails the case. In the case tables 2 for a reciprocal switch
// comes together with reciprocal = 1, while 1 marks a candidate without a reciprocal finding.
// Designated initialisers must keep the order of declaration here.
struct Switches {
    int reciprocal = 0, infarction = 0, anteriorReciprocal = 0, inferiorReciprocal = 0;
    int anteriorOverlap = 0, inferiorOverlap = 0, focal = 0, preInfarct = 0, tWave = 0, case88 = 0;
};

// Filled by position, so a new field belongs at the end with a default, or every case shifts. The
// first four lists describe the state before the rules; sweep, changed, changedWalls and switches
// describe what differs afterwards.
struct RuleCase {
    std::string name;
    std::vector<St> statuses;
    std::vector<Wl> walls;
    std::vector<Holds> holds;
    Sweep sweep;
    // Applied after the sweep, so it can also hold a statement at its preset status: {19, 2}
    // beside Sweep::kClaim means that 19 survives the sweep, which would otherwise be expected to
    // leave it at 1.
    std::vector<St> changed;
    std::vector<Wl> changedWalls;
    Switches switches;
    // When true, the axis class must have gone from its preset to 0; when false it must still have
    // the preset value.
    bool axisCleared = false;
    std::vector<int> order = {};  // places 1.. of the statement order
};

// Cases print as their names.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Must not be 0, because 0 is what a cleared axis class looks like and the check could not tell
// the two apart.
constexpr int16_t kPresetAxisClass = 4;
// Above the urgency limit of 35, so that the severity of 1 set in the preset is expected to come
// out unchanged.
constexpr float kOrdinaryRate = 70;

// Returns a reference into the global process state, so the same helper writes the preset and
// reads the result, and a value read after the rules have run is the changed one.
uint8_t& S(int k) { return CA().ecg.findings.FindingFlags.V7[k]; }
uint8_t& L(int k, int w) { return CA().ecg.statements.StatementLocalisation[k][w]; }

// Sets single rows to 1 and clears none; rows a case does not name keep what the state already
// had.
void SetHolds(const Holds& h) {
    Sled& f = CA().ecg.findings.FindingFlags;
    switch (h.table) {
        case 1: f.V1[h.row] = 1; break;
        case 2: f.V2[h.row] = 1; break;
        case 5: f.V5[h.row] = 1; break;
        default: f.V6[h.row] = 1; break;
    }
}

// Preset state of one ECG as the rule-list walk and the inference leave it.
void Preset(const RuleCase& c) {
    // Writes only the entries the case names. The test expects 0 for every status and wall that is
    // neither named nor changed, so the state must be zeroed before this runs.
    for (const St& s : c.statuses) S(s.statement) = static_cast<uint8_t>(s.status);
    for (const Wl& w : c.walls) L(w.statement, w.wall) = static_cast<uint8_t>(w.value);
    for (const Holds& h : c.holds) SetHolds(h);
    // The order table is used from place 1, hence the shift: c.order = {35, 46, 7} fills places 1,
    // 2 and 3. Values are stored as given, including 0 and -1 for empty places.
    for (size_t i = 0; i < c.order.size(); ++i)
        CA().tables.StatementTables.StatementOrder[static_cast<long long>(i) + 1] = c.order[i];
    CA().ecg.result.ConclusionSeverity = 1;
    WA().meas.Measurements.Values[0][tpar::ecg_field::kHeartRate] = kOrdinaryRate;
    WA().meas.Measurements.EcgCodes[tpar::ecg_code::kAxisClass] = kPresetAxisClass;
}

// Builds the expectation in layers where the later one wins: preset, 88 absent, sweep, then the
// changes. A case that presets 88 to 2 and lists no change for it therefore expects 1, as in
// EightyEightWithThirteenOnTwoWalls.
std::map<int, int> ExpectedStatuses(const RuleCase& c) {
    std::map<int, int> expected;
    for (const St& s : c.statuses) expected[s.statement] = s.status;
    expected[88] = 1;
    // The sweep overrides presets too. With 57 preset to 3 and 18 to 4, Sweep::kClaim alone makes
    // both expected as 1, without the case having to list them.
    if (c.sweep != Sweep::kNone)
        for (int k : {19, 57, 3, 103, 16, 58, 1, 18}) expected[k] = 1;
    if (c.sweep == Sweep::kClaimAndGroup) expected[67] = 1;
    for (const St& s : c.changed) expected[s.statement] = s.status;
    return expected;
}

// Same layering as for the statuses, but with no sweep: a statement that becomes absent keeps its
// wall values unless the case lists a change for them.
std::map<std::pair<int, int>, int> ExpectedWalls(const RuleCase& c) {
    std::map<std::pair<int, int>, int> expected;
    for (const Wl& w : c.walls) expected[{w.statement, w.wall}] = w.value;
    for (const Wl& w : c.changedWalls) expected[{w.statement, w.wall}] = w.value;
    return expected;
}

class StatementRules : public ProcessStateTest, public ::testing::WithParamInterface<RuleCase> {};

// Runs once for each case of every instantiation below, including the confirmations at the end.
TEST_P(StatementRules, ChangeThePresetState) {
    const RuleCase& c = GetParam();
    Preset(c);

    ApplyStatementRules();

    const std::map<int, int> statuses = ExpectedStatuses(c);
    // Goes through the whole statement table and not just the named codes, so a rule that touches
    // an unrelated statement fails the case. A code missing from the map must still be 0.
    for (int k = 1; k <= kStatementCount; ++k) {
        const auto it = statuses.find(k);
        EXPECT_EQ(S(k), it == statuses.end() ? 0 : it->second) << "status of " << k;
    }
    const auto walls = ExpectedWalls(c);
    for (int k = 1; k <= kStatementCount; ++k) {
        for (int w = 1; w <= kHeartWalls; ++w) {
            const auto it = walls.find({k, w});
            EXPECT_EQ(L(k, w), it == walls.end() ? 0 : it->second) << "statement " << k << " wall " << w;
        }
    }
    // Each switch is compared on its own, so a failure names the switch that is off.
    const StatementRuleFlags& f = CA().ecg.statementRules;
    const Switches& x = c.switches;
    EXPECT_EQ(f.ReciprocalFound, x.reciprocal);
    EXPECT_EQ(f.InfarctionContext, x.infarction);
    EXPECT_EQ(f.AnteriorReciprocal, x.anteriorReciprocal);
    EXPECT_EQ(f.InferiorReciprocal, x.inferiorReciprocal);
    EXPECT_EQ(f.AnteriorOverlap, x.anteriorOverlap);
    EXPECT_EQ(f.InferiorOverlap, x.inferiorOverlap);
    EXPECT_EQ(f.FocalChangesCase, x.focal);
    EXPECT_EQ(f.PreInfarctZoneCase, x.preInfarct);
    EXPECT_EQ(f.TWavePhrasePending, x.tWave);
    EXPECT_EQ(f.Statement88Case, x.case88);
    // Checked for every case, which also catches a rule that clears the axis where the case does
    // not expect it.
    EXPECT_EQ(WA().meas.Measurements.EcgCodes[tpar::ecg_code::kAxisClass], c.axisCleared ? 0 : kPresetAxisClass);
    EXPECT_EQ(CA().ecg.result.ConclusionSeverity, 1);
}

// Each case is named for the rule that changes it; the sweep and 88 are the
// rules that every such state also reaches.
std::vector<RuleCase> OpeningCases() {
    // In the first case 19 has status 5 and wall 2, and 3 has status 3 and wall 5. Wall 5 becomes
    // 2 in 3 and 1 in 19, 3 drops to 1, and 19 keeps its 5. A target need not be preset: 27 starts
    // at 0 and ends at 5 when it takes in 13. The last case is the lower half of a pair; with wall
    // 5 added to 19, TwoCountedWallsClearHundredThree expects 103 to be cleared.
    return {
        {"NineteenTakesInThreeWithItsStatus",
         {{19, 5}, {3, 3}}, {{19, 2, 1}, {3, 5, 1}}, {}, Sweep::kNone,
         {{3, 1}, {58, 1}},  // 58 cleared beside a 19 with walls
         {{3, 5, 2}, {19, 5, 1}}, {}},
        {"NinetyEightTakesInFourteenAndOne",
         {{98, 2}, {14, 2}, {1, 4}}, {{1, 5, 1}}, {}, Sweep::kNone,
         {{14, 1}, {1, 1}}, {{1, 5, 2}, {98, 5, 1}}, {}},
        {"HundredTakesInEleven",
         {{100, 2}, {11, 2}}, {{11, 5, 1}}, {}, Sweep::kNone,
         {{11, 1}}, {{11, 5, 2}, {100, 5, 1}}, {}},
        {"FiftyFiveDropsOneFiftyEightEighteen",
         {{55, 3}, {1, 2}, {58, 4}, {18, 5}}, {}, {}, Sweep::kNone,
         {{1, 1}, {58, 1}, {18, 1}}, {}, {}},
        {"FortySixDropsThirtySixNinetyFour",
         {{46, 4}, {36, 2}, {94, 5}}, {}, {}, Sweep::kNone,
         {{36, 1}, {94, 1}}, {}, {}},
        {"TwentySevenTakesInThirteenOnWallsOfOne",
         {{13, 3}, {1, 2}}, {{13, 2, 1}, {13, 5, 1}, {1, 2, 1}}, {{1, 72}}, Sweep::kClaimAndGroup,
         {{27, 5}, {13, 1}},
         {{13, 2, 2}, {13, 5, 2}, {27, 2, 1}, {27, 5, 1}},
         {.inferiorReciprocal = 1}, true},
        {"FourteenOnWallsThreeAndFourGainsWallOne",
         {{14, 4}}, {{14, 3, 1}, {14, 4, 1}}, {{5, 853}}, Sweep::kClaim,
         {}, {{14, 1, 1}}, {.infarction = 1, .anteriorReciprocal = 1}},
        {"OneWallCountedKeepsHundredThree",
         {{103, 3}, {19, 2}}, {{103, 1, 1}, {19, 2, 1}}, {}, Sweep::kNone,
         {}, {}, {}},
    };
}

std::vector<RuleCase> ReciprocalCases() {
    // Relative strength decides whether 27 takes in 13 in two neighbouring cases: with 27 at 3 and
    // 13 at 2, wall 4 moves to 27, but with 27 at 2 and 13 at 3 nothing changes. In the first case
    // 11 is cleared as reciprocal by its status alone; its walls 1 and 6 stay at 1, so an absent
    // statement can still show walls.
    return {
        {"FourteenWithElevenIsReciprocal",
         {{14, 5}, {11, 4}}, {{14, 2, 1}, {11, 1, 1}, {11, 6, 1}}, {}, Sweep::kClaim,
         {{11, 1}, {100, 1}}, {},
         {.reciprocal = 1, .infarction = 1, .inferiorReciprocal = 2}},
        {"ThirteenPossibleWithWallsBecomesPresentBesideTwentySeven",
         {{27, 4}, {13, 3}}, {{13, 5, 1}}, {}, Sweep::kClaimAndGroup,
         {{13, 5}}, {}, {}},
        {"ThirteenTakesInFiftyThreeUnderCondition40",
         {{13, 2}, {53, 2}}, {{13, 1, 1}, {53, 5, 1}}, {{1, 40}}, Sweep::kNone,
         {{53, 1}}, {{53, 5, 2}, {13, 5, 1}}, {}},
        {"PresentTwentySevenTakesInFourteenAndClearsEleven",
         {{27, 4}, {14, 4}, {11, 3}}, {{27, 1, 1}, {14, 2, 1}, {11, 5, 1}}, {}, Sweep::kClaimAndGroup,
         {{27, 5}, {14, 1}, {11, 1}, {100, 1}}, {{14, 2, 2}, {27, 2, 1}},
         {.reciprocal = 1, .infarction = 1}, true},
        {"TwentySevenTakesInAWeakerThirteen",
         {{27, 3}, {13, 2}}, {{27, 5, 1}, {13, 4, 1}}, {}, Sweep::kClaimAndGroup,
         {{13, 1}}, {{13, 4, 2}, {27, 4, 1}}, {}},
        {"AStrongerThirteenStaysApart",
         {{27, 2}, {13, 3}}, {{13, 4, 1}}, {}, Sweep::kClaimAndGroup,
         {}, {}, {}},
        {"InferiorReciprocalTakesTheWallsOfTheThresholdConditions",
         {{14, 4}, {19, 2}, {3, 2}}, {{14, 2, 1}, {19, 6, 1}, {19, 5, 1}, {3, 6, 1}},
         {{2, 241}, {2, 244}}, Sweep::kClaim,
         {{11, 1}, {100, 1}}, {{19, 6, 2}, {3, 6, 2}},
         {.reciprocal = 1, .infarction = 1, .inferiorReciprocal = 2}},
        {"ElevenBesideFourteenIsCleared",
         {{14, 3}, {100, 3}}, {{14, 5, 1}, {100, 4, 1}}, {}, Sweep::kClaim,
         {{14, 5}, {11, 1}, {100, 1}}, {},
         {.reciprocal = 1, .infarction = 1}},
        {"TwentySevenTakesInThirteenWithAReciprocalWall",
         {{14, 5}, {11, 4}, {13, 2}}, {{14, 2, 1}, {11, 1, 1}, {13, 2, 1}}, {}, Sweep::kClaim,
         {{27, 2}, {13, 1}, {11, 1}, {100, 1}}, {{13, 2, 2}, {27, 2, 1}},
         {.reciprocal = 1, .infarction = 1, .inferiorReciprocal = 2}},
        {"FiftyTwoTakesInFourteenUnderCondition448",
         {{14, 5}, {11, 4}}, {{14, 2, 1}, {11, 1, 1}}, {{2, 448}}, Sweep::kClaimAndGroup,
         {{52, 5}, {14, 1}, {11, 1}, {100, 1}}, {{14, 2, 2}, {52, 2, 1}},
         {.reciprocal = 1, .infarction = 1, .inferiorReciprocal = 2}},
    };
}

std::vector<RuleCase> InfarctionCases() {
    // Two ways of losing a wall meet in the case with 118, 11 and 13. Wall 2 is shared by 118 and
    // 11 and is taken from 11, which has no wall left and drops to 1. Wall 5 is shared with 13 and
    // is taken from 118, which keeps wall 2 and so stays at 3. Further down, 11 gains wall 2 from
    // 18 but not its status: it stays at 3 although 18 had 4.
    return {
        {"FiftyTwoTakesInFourteenUnderCondition8",
         {{14, 4}}, {}, {{1, 8}}, Sweep::kClaimAndGroup,
         {{52, 5}, {14, 1}}, {}, {.infarction = 1}},
        {"FiftyTwoTakesInNinetyEightUnderRule357",
         {{98, 5}}, {{98, 5, 1}}, {{5, 357}}, Sweep::kClaimAndGroup,
         {{52, 5}, {98, 1}}, {{98, 5, 2}, {52, 5, 1}}, {.infarction = 1}},
        {"HundredTwentyOneTakesInElevenUnderRule970",
         {{11, 3}}, {{11, 5, 1}}, {{5, 970}}, Sweep::kClaimAndGroup,
         {{121, 5}, {11, 1}}, {{11, 5, 2}, {121, 5, 1}}, {.infarction = 1}},
        {"HundredEighteenTakesInFiftySevenUnderCondition103",
         {{57, 3}}, {{57, 5, 1}}, {{1, 103}}, Sweep::kClaimAndGroup,
         {{118, 3}}, {{57, 5, 2}, {118, 5, 1}}, {.infarction = 1}},
        {"HundredEighteenTakesWallsFromElevenAndLosesThoseOfThirteen",
         {{118, 3}, {11, 3}, {13, 3}}, {{118, 2, 1}, {118, 5, 1}, {11, 2, 1}, {13, 5, 1}}, {}, Sweep::kClaimAndGroup,
         {{11, 1}}, {{11, 2, 2}, {118, 5, 2}}, {.infarction = 1}},
        {"PresentTwentySevenTakesInEleven",
         {{27, 4}, {11, 4}}, {{11, 5, 1}}, {}, Sweep::kClaimAndGroup,
         {{27, 5}, {11, 1}}, {{11, 5, 2}, {27, 5, 1}}, {}},
        {"InferiorOverlapTakesWallOneFromSixteen",
         {{98, 2}, {19, 2}, {16, 4}}, {{98, 2, 1}, {19, 2, 1}, {16, 1, 1}, {16, 2, 1}}, {}, Sweep::kNone,
         {}, {{16, 1, 2}}, {.inferiorReciprocal = 1, .inferiorOverlap = 1}},
        {"InferiorOverlapTakesWallOneFromFiftyEight",
         {{98, 2}, {19, 2}, {58, 4}}, {{98, 2, 1}, {19, 2, 1}, {58, 1, 1}, {58, 2, 1}}, {}, Sweep::kNone,
         {}, {{58, 1, 2}}, {.inferiorReciprocal = 1, .inferiorOverlap = 1}},
        {"FortyFiveClearsIschemiaAndEighteenTakesInEleven",
         {{45, 2}, {11, 3}, {1, 2}, {3, 4}}, {{11, 5, 1}}, {}, Sweep::kNone,
         {{1, 1}, {3, 1}, {18, 3}, {103, 1}, {58, 1}, {11, 1}}, {{11, 5, 2}, {18, 5, 1}}, {}},
        {"ThirteenSharingAWallWithNinetyEightMakesTwentySeven",
         {{98, 2}, {13, 4}}, {{98, 5, 1}, {13, 5, 1}}, {}, Sweep::kClaimAndGroup,
         {{27, 5}, {98, 1}}, {{98, 5, 2}, {27, 5, 1}}, {}},
        {"ElevenTakesInEighteenAndFiftySevenLosesItsWalls",
         {{11, 3}, {18, 4}, {57, 3}}, {{11, 5, 1}, {18, 2, 1}, {57, 5, 1}}, {}, Sweep::kClaim,
         {{11, 3}}, {{18, 2, 2}, {11, 2, 1}, {57, 5, 2}}, {}},
        {"HundredTwentyOneDropsFiftySevenAndNineteen",
         {{121, 3}, {18, 3}, {57, 4}, {19, 5}}, {{57, 4, 1}, {19, 3, 1}}, {}, Sweep::kClaimAndGroup,
         {}, {}, {.infarction = 1}},
        {"EighteenLosesTheWallsOfFiftySeven",
         {{18, 3}, {57, 3}}, {{18, 2, 1}, {18, 5, 1}, {57, 5, 1}}, {}, Sweep::kNone,
         {{58, 1}}, {{18, 5, 2}}, {}},
        {"ElevenPresentWithWallsIsAnInfarctionContext",
         {{11, 5}}, {{11, 5, 1}}, {}, Sweep::kClaim,
         {}, {}, {.infarction = 1}},
    };
}

std::vector<RuleCase> WallConflictCases() {
    // In the first case 100 claims wall 2 from both 19 and 57. 19 still has wall 5 and keeps
    // status 2, while 57 loses its only wall and ends at 1 through the sweep. The peri-infarct
    // case differs from the others: wall 3 of 19 goes to 0, not to 2, and 103 comes up with status
    // 5.
    return {
        {"HundredClaimsItsWallsFromNineteenAndFiftySeven",
         {{100, 3}, {19, 2}, {57, 2}}, {{100, 2, 1}, {19, 2, 1}, {19, 5, 1}, {57, 2, 1}}, {}, Sweep::kClaim,
         {{19, 2}}, {{19, 2, 2}, {57, 2, 2}}, {.infarction = 1}},
        {"HundredTwentyFourBesideFiftyTwoGivesSeven",
         {{124, 3}, {52, 3}}, {}, {}, Sweep::kClaimAndGroup,
         {{124, 1}, {7, 4}}, {}, {.infarction = 1}},
        {"PresentHundredEighteenTakesInFiftySeven",
         {{57, 3}, {118, 4}}, {{57, 5, 1}, {118, 2, 1}}, {}, Sweep::kClaimAndGroup,
         {{118, 5}, {57, 1}}, {{57, 5, 2}, {118, 5, 1}}, {.infarction = 1}},
        {"TwoCountedWallsClearHundredThree",
         {{103, 3}, {19, 2}}, {{103, 1, 1}, {19, 2, 1}, {19, 5, 1}}, {}, Sweep::kNone,
         {{103, 1}}, {}, {}},
        {"FocalChangesOnAPossibleWallOfNinetyEight",
         {{98, 3}, {57, 3}}, {{98, 5, 3}, {57, 5, 1}}, {}, Sweep::kClaimAndGroup,
         {}, {}, {.infarction = 1, .focal = 2}},
        {"PeriInfarctWallOfNineteenMakesHundredThree",
         {{13, 4}, {19, 2}}, {{13, 1, 1}, {19, 3, 1}, {19, 7, 1}}, {}, Sweep::kClaimAndGroup,
         {{19, 2}, {103, 5}}, {{19, 3, 0}}, {.preInfarct = 1}},
        {"InferiorInfarctionClearsTheAxis",
         {{122, 3}, {5, 4}, {38, 2}, {102, 5}}, {{122, 2, 1}}, {}, Sweep::kClaimAndGroup,
         {{5, 1}, {38, 1}, {102, 1}}, {}, {}, true},
        {"SixBesideSixtySevenBecomesPossible",
         {{6, 3}, {67, 2}}, {}, {{2, 263}}, Sweep::kNone,
         {{6, 2}}, {}, {}},
        {"PossibleFourteenBecomesPresentAndTakesInFiftySeven",
         {{14, 3}, {57, 3}}, {{14, 5, 1}, {57, 5, 1}, {57, 4, 1}}, {}, Sweep::kClaim,
         {{14, 5}}, {{57, 5, 2}, {57, 4, 2}, {14, 4, 1}}, {.infarction = 1, .tWave = 1}},
    };
}

std::vector<RuleCase> IschemiaCases() {
    // Four cases vary only the walls of 13 beside an 88 of 2. Walls {1, 2} and {2, 6} leave 88
    // absent, walls {6} and {1, 6} raise it to 4 and clear 1, 18, 103 and 3. It is wall 2 that
    // separates them, not the number of walls. The two cases for 33 differ only in row 40 of V6,
    // which sends its status 2 to 23 instead of 30.
    return {
        {"EighteenTakesInElevenBesideEightyEight",
         {{88, 2}, {11, 3}}, {{11, 5, 1}}, {}, Sweep::kClaim,
         {{11, 1}, {88, 4}}, {{11, 5, 2}, {18, 5, 1}}, {.case88 = 1}},
        {"FortyFourClearsFiftyEight",
         {{44, 2}, {58, 3}}, {}, {}, Sweep::kNone,
         {{58, 1}}, {}, {}},
        {"PresentOneGathersUnderHundredThree",
         {{1, 4}, {18, 2}, {103, 2}}, {}, {}, Sweep::kNone,
         {{1, 1}, {18, 1}, {103, 5}}, {}, {}},
        {"PresentNinetyTwoClearsPossibleFortyFour",
         {{92, 4}, {44, 2}}, {}, {}, Sweep::kNone,
         {{44, 1}, {58, 1}}, {}, {}},
        {"EightyEightTakesInNineteenThroughHundredThree",
         {{88, 2}, {19, 3}}, {{19, 5, 1}}, {}, Sweep::kNone,
         {{19, 1}, {58, 1}, {1, 1}, {18, 1}, {103, 1}, {3, 1}, {88, 4}}, {{19, 5, 2}, {103, 5, 1}},
         {.case88 = 1}},
        {"EightyEightWithThirteenOnTwoWalls",
         {{88, 2}, {13, 2}}, {{13, 1, 1}, {13, 2, 1}}, {}, Sweep::kNone,
         {}, {}, {}},
        {"EightyEightWithThirteenOnTheHighLateralWallOnly",
         {{88, 2}, {13, 2}}, {{13, 6, 1}}, {}, Sweep::kNone,
         {{88, 4}, {1, 1}, {18, 1}, {103, 1}, {3, 1}}, {}, {.case88 = 1}},
        {"EightyEightWithThirteenOnTheAnteriorAndHighLateralWalls",
         {{88, 2}, {13, 2}}, {{13, 1, 1}, {13, 6, 1}}, {}, Sweep::kNone,
         {{88, 4}, {1, 1}, {18, 1}, {103, 1}, {3, 1}}, {}, {.case88 = 1}},
        {"EightyEightWithThirteenOnTheInferiorAndHighLateralWalls",
         {{88, 2}, {13, 2}}, {{13, 2, 1}, {13, 6, 1}}, {}, Sweep::kNone,
         {}, {}, {}},
        {"ThirtyThreeGoesToThirtyBesideFiftyTwo",
         {{33, 2}, {52, 4}}, {}, {}, Sweep::kClaimAndGroup,
         {{30, 2}, {33, 1}}, {}, {.infarction = 1}},
        {"ThirtyThreeGoesToTwentyThreeUnderCountRule40",
         {{33, 2}, {52, 4}}, {}, {{6, 40}}, Sweep::kClaimAndGroup,
         {{23, 2}, {33, 1}}, {}, {.infarction = 1}},
        {"NineteenGainsTheLateralWallAndTwentyThreeTakesInThirtyThree",
         {{19, 3}, {33, 2}}, {{19, 2, 1}}, {{1, 179}, {2, 392}}, Sweep::kNone,
         {{23, 2}, {33, 1}, {58, 1}}, {{19, 5, 1}}, {}},
    };
}

std::vector<RuleCase> ClosingCases() {
    // When 57 at 3 takes in 19 at 4, it gets the higher status as well as wall 2. When a present
    // 57 merely drops 18, no wall moves, and wall 2 of 18 stays at 1 although its status falls to
    // 1.
    return {
        {"TwentySevenTakesInHundredEighteen",
         {{27, 3}, {118, 3}}, {{27, 1, 1}, {118, 2, 1}}, {}, Sweep::kClaimAndGroup,
         {{118, 1}}, {{118, 2, 2}, {27, 2, 1}}, {.infarction = 1}},
        {"PresentFiftySevenDropsEighteen",
         {{57, 4}, {18, 3}}, {{18, 2, 1}}, {}, Sweep::kNone,
         {{18, 1}, {58, 1}}, {}, {}},
        {"FiftySevenTakesInNineteen",
         {{57, 3}, {19, 4}}, {{57, 5, 1}, {19, 2, 1}}, {}, Sweep::kNone,
         {{57, 4}, {19, 1}, {58, 1}}, {{19, 2, 2}, {57, 2, 1}}, {}},
        {"PresentThirtyThreeClearsTheIschemiaStatements",
         {{33, 4}, {63, 3}, {16, 2}}, {}, {}, Sweep::kNone,
         {{1, 1}, {18, 1}, {103, 1}, {3, 1}, {63, 1}, {16, 1}, {58, 1}}, {}, {}},
        {"FiftyThreePossibleWithWallsGivesSixty",
         {{53, 3}}, {{53, 5, 1}}, {{6, 6}}, Sweep::kClaimAndGroup,
         {{60, 4}}, {}, {}},
    };
}

std::vector<RuleCase> GroupCases() {
    // Condition 371 clears 39 and 102 but leaves 35 alone. Condition 370 lowers the present
    // statements 35 and 48 by two, from 4 to 2 and from 5 to 3, leaves 87 at 2, and clears 46 and
    // 7. Statement 41 gets status 4 only in the case where no statement of the order is above 1 at
    // the end. In the last case places 1 and 2 hold 0 and -1, yet 35 in place 3 still counts. The
    // false is the axis field, written out to reach the order.
    return {
        {"Condition371ClearsGroupA",
         {{39, 5}, {4, 1}, {102, 2}, {35, 4}}, {}, {{2, 371}}, Sweep::kNone,
         {{39, 1}, {102, 1}}, {}, {}, false, {35}},
        {"Condition370WeakensGroupBAndClearsGroupC",
         {{35, 4}, {48, 5}, {87, 2}, {99, 1}, {46, 5}, {7, 2}}, {}, {{2, 370}}, Sweep::kNone,
         {{35, 2}, {48, 3}, {46, 1}, {7, 1}}, {}, {}, false, {35}},
        {"NothingOfTheOrderLeftGivesFortyOne",
         {{35, 1}, {46, 5}, {39, 4}}, {}, {{2, 370}, {2, 371}}, Sweep::kNone,
         {{46, 1}, {39, 1}, {41, 4}}, {}, {}, false, {35, 46, 7}},
        {"AnEstablishedStatementAfterAnEmptyPlaceKeepsFortyOneOut",
         {{35, 4}}, {}, {{2, 371}}, Sweep::kNone,
         {}, {}, {}, false, {0, -1, 35}},
    };
}

// GoogleTest accepts only letters, digits and underscores in a parameter name and wants it unique
// within an instantiation, so case names have no spaces or dashes.
std::string CaseName(const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Opening, StatementRules, ::testing::ValuesIn(OpeningCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Reciprocal, StatementRules, ::testing::ValuesIn(ReciprocalCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Infarction, StatementRules, ::testing::ValuesIn(InfarctionCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(WallConflicts, StatementRules, ::testing::ValuesIn(WallConflictCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Ischemia, StatementRules, ::testing::ValuesIn(IschemiaCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Closing, StatementRules, ::testing::ValuesIn(ClosingCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Groups, StatementRules, ::testing::ValuesIn(GroupCases()), CaseName);

// For checks a RuleCase cannot express: the severity, switches set beforehand, phrase flags and
// exceptions.
class StatementRulesPaths : public ProcessStateTest {};

}  // namespace

// A heart rate of 35 or less in row 0 makes the conclusion urgent; a rate of
// 0 is not measured.
TEST_F(StatementRulesPaths, HeartRateOfUrgency) {
    struct Case {
        float rate;
        int severity;
    };
    // The limit itself counts as urgent, and 35.5 shows that the rate is not cut to a whole number
    // before the comparison.
    for (const Case& c : {Case{35, 7}, Case{35.5f, 1}, Case{0, 1}, Case{20, 7}, Case{36, 1}}) {
        // All rates run inside one test, so the state has to be reset by hand between them.
        ResetProcessState();
        CA().ecg.result.ConclusionSeverity = 1;
        WA().meas.Measurements.Values[0][tpar::ecg_field::kHeartRate] = c.rate;
        // With 30 in row 1, a rule that looked at this row would give 7 for the rates 35.5, 0 and
        // 36 as well, and those cases would fail.
        WA().meas.Measurements.Values[1][tpar::ecg_field::kHeartRate] = 30;  // only row 0 counts
        ApplyStatementRules();
        EXPECT_EQ(CA().ecg.result.ConclusionSeverity, c.severity) << "rate " << c.rate;
    }
}

// The switches of an earlier ECG are set afresh.
TEST_F(StatementRulesPaths, SwitchesStartAtZero) {
    // A reference to the live switches, so the checks below read what the rules left and not the
    // values written here.
    StatementRuleFlags& f = CA().ecg.statementRules;
    f.ReciprocalFound = 1;
    f.InfarctionContext = 1;
    f.AnteriorReciprocal = 2;
    f.InferiorOverlap = 1;
    f.TWavePhrasePending = 1;
    // No status, wall or condition is set in this test, so nothing gives a rule cause to raise the
    // switches again and a leftover value would show.
    WA().meas.Measurements.Values[0][tpar::ecg_field::kHeartRate] = kOrdinaryRate;
    ApplyStatementRules();
    EXPECT_EQ(f.ReciprocalFound, 0);
    EXPECT_EQ(f.InfarctionContext, 0);
    EXPECT_EQ(f.AnteriorReciprocal, 0);
    EXPECT_EQ(f.InferiorOverlap, 0);
    EXPECT_EQ(f.TWavePhrasePending, 0);
}

// A possible 27 on the anterior wall: the first pass takes wall 2 from 18 as
// reciprocal, makes 27 present and runs again; the second pass finds the
// anterior candidate afresh with nothing left to take.
TEST_F(StatementRulesPaths, ReciprocalPassRunsTwiceForAPossibleTwentySeven) {
    S(27) = 3;
    L(27, 1) = 1;
    S(18) = 2;
    L(18, 2) = 1;
    // The same row that gives FourteenOnWallsThreeAndFourGainsWallOne its anterior candidate.
    CA().ecg.findings.FindingFlags.V5[853] = 1;
    // Preset so that the change is visible: afterwards flag 1 of phrase 8 must be off and flag 2
    // on.
    CA().ecg.findings.FindingFlags.PhraseFlags[8][1] = 1;
    WA().meas.Measurements.Values[0][tpar::ecg_field::kHeartRate] = kOrdinaryRate;

    ApplyStatementRules();

    EXPECT_EQ(S(27), 5);
    EXPECT_EQ(L(18, 2), 2);
    // Wall 2 was the only wall of 18, so losing it leaves the statement absent.
    EXPECT_EQ(S(18), 1);
    const StatementRuleFlags& f = CA().ecg.statementRules;
    EXPECT_EQ(f.ReciprocalFound, 1);
    EXPECT_EQ(f.InfarctionContext, 1);
    // 1 and not the 2 that a single pass leaves after taking a wall: the second pass starts this
    // switch afresh and finds nothing to take, while ReciprocalFound keeps the result of the first
    // pass.
    EXPECT_EQ(f.AnteriorReciprocal, 1);
    EXPECT_EQ(CA().ecg.findings.FindingFlags.V5[644], 1);
    EXPECT_EQ(CA().ecg.findings.FindingFlags.PhraseFlags[8][1], 0);
    EXPECT_EQ(CA().ecg.findings.FindingFlags.PhraseFlags[8][2], 1);
}

// Condition 371 is set as in the group cases that look at the order. There the places with 0 and
// -1 are passed over; a code above the table must throw instead of being used as an index.
TEST_F(StatementRulesPaths, StatementOrderBeyondTheTableIsARangeError) {
    CA().ecg.findings.FindingFlags.V2[371] = 1;
    CA().tables.StatementTables.StatementOrder[1] = 128;
    EXPECT_THROW(ApplyStatementRules(), RangeError);
}

// The confirmations the reciprocal pass and the later rules read from the
// conditions: which wall of an infarction statement a condition confirms as
// anterior or inferior, the threshold conditions that name the walls taken
// away opposite an inferior infarction, 27 made from 53 or 122 beside 98, and
// the anterior wall that turns the axis.  Each confirmed case has a twin in
// which the condition holds for another wall, or does not hold.
namespace {

std::vector<RuleCase> ConfirmationCases() {
    // An anterior candidate takes wall 2 from 18 and makes 27 of the
    // infarction statement 13 on the confirmed wall; without it 13 stays.
    const auto anterior = [](const std::string& name, int wall, Holds h) {
        // The wall parameter appears in the preset and in both expected changes, so one helper
        // covers walls 3 and 6. 27 is not preset and takes status 4 from 13; 18 ends at 1 through
        // the sweep.
        return RuleCase{name,
                        {{13, 4}, {18, 2}}, {{13, wall, 1}, {18, 2, 1}}, {h}, Sweep::kClaimAndGroup,
                        {{13, 1}, {27, 4}, {11, 1}, {100, 1}}, {{13, wall, 2}, {27, wall, 1}, {18, 2, 2}},
                        {.reciprocal = 1, .infarction = 1, .anteriorReciprocal = 2}};
    };
    // The same preset as its twin, so only the pairing of wall and condition differs. 18 is still
    // swept to 1, but its wall 2 must stay at 1, 13 must stay at 4 and all switches must stay 0.
    const auto notAnterior = [](const std::string& name, int wall, Holds h) {
        return RuleCase{name,
                        {{13, 4}, {18, 2}}, {{13, wall, 1}, {18, 2, 1}}, {h}, Sweep::kClaimAndGroup,
                        {}, {}, {}};
    };
    // An inferior candidate: 11 beside an inferior 13 is cleared as
    // reciprocal, 27 takes in 13 and, on the inferior wall, turns the axis.
    const auto inferior = [](const std::string& name, std::vector<St> more, std::vector<Wl> walls,
                             std::vector<Holds> holds) {
        // The extra statements go after the fixed two, and since walls is passed by value, the
        // fixed walls can be put in front of it without touching the caller's list.
        std::vector<St> statuses = {{13, 4}, {11, 3}};
        statuses.insert(statuses.end(), more.begin(), more.end());
        walls.insert(walls.begin(), {{13, 2, 1}, {11, 1, 1}});
        return RuleCase{name, statuses, walls, holds, Sweep::kClaimAndGroup,
                        {{13, 1}, {27, 4}, {11, 1}, {100, 1}}, {{13, 2, 2}, {27, 2, 1}},
                        {.reciprocal = 1, .infarction = 1, .inferiorReciprocal = 2}, true};
    };
    const auto notInferior = [](const std::string& name, std::vector<St> more, std::vector<Holds> holds) {
        std::vector<St> statuses = {{13, 4}, {11, 3}};
        statuses.insert(statuses.end(), more.begin(), more.end());
        // The axis is expected to be cleared even here: a present 13 on wall 2 is enough for that,
        // while clearing 11 and making 27 need the confirmation. 11 therefore keeps its status of
        // 3.
        return RuleCase{name, statuses, {{13, 2, 1}, {11, 1, 1}}, holds, Sweep::kClaimAndGroup,
                        {}, {}, {}, true};
    };
    // An inferior 14 and the threshold conditions of one wall: the pair
    // takes the wall from 19, the first of the pair from 3.
    const auto opposite = [](const std::string& name, int wall, std::vector<Holds> holds, bool from19) {
        // Wall 5 of 19 is not named by any condition and must stay at 1. The status of 19 ends at
        // 1 by the sweep whether or not the other wall is taken, so from19 affects the expected
        // walls only.
        std::vector<Wl> changed = {{3, wall, 2}};
        if (from19) changed.push_back({19, wall, 2});
        return RuleCase{name,
                        {{14, 4}, {19, 2}, {3, 2}}, {{14, 2, 1}, {19, wall, 1}, {19, 5, 1}, {3, wall, 1}}, holds,
                        Sweep::kClaim, {{11, 1}, {100, 1}}, changed,
                        {.reciprocal = 1, .infarction = 1, .inferiorReciprocal = 2}};
    };
    // 98 possible beside a present 53 or 122 on the same wall: 27 is made and
    // takes in 98.
    const auto fromNinetyEight = [](const std::string& name, int x, std::vector<St> more, std::vector<Holds> holds) {
        // x stands for 53 or 122. It keeps its status of 4 and its wall 5; only 98 gives the wall
        // up, and 27 rises from 0 to 5.
        std::vector<St> statuses = {{98, 2}, {x, 4}};
        statuses.insert(statuses.end(), more.begin(), more.end());
        return RuleCase{name, statuses, {{98, 5, 1}, {x, 5, 1}}, holds, Sweep::kClaimAndGroup,
                        {{27, 5}, {98, 1}}, {{98, 5, 2}, {27, 5, 1}}, {}};
    };
    // The twins differ in one input. Row 751 of V5 confirms the inferior 13, but not when 25 has
    // status 3. Condition 15 lets 27 be made with 25 at 2 and keeps it out with 25 at 3. For the
    // axis, wall 1 of 53 needs row 471 of V5, and wall 6 of 13 needs wall 3 beside it.
    return {
        anterior("AnteroseptalInfarctionConfirmedAsAnteriorThroughRule752", 3, {5, 752}),
        anterior("HighLateralInfarctionConfirmedAsAnteriorThroughCondition280", 6, {2, 280}),
        notAnterior("Rule752DoesNotConfirmTheHighLateralWall", 6, {5, 752}),
        notAnterior("Condition280DoesNotConfirmTheAnteroseptalWall", 3, {2, 280}),
        inferior("InferiorInfarctionConfirmedThroughRule751", {}, {}, {{5, 751}}),
        inferior("InferiorInfarctionConfirmedThroughRule936", {}, {}, {{5, 936}}),
        inferior("InferiorInfarctionConfirmedByOneOnTheInferiorWall", {{1, 2}}, {{1, 2, 1}}, {}),
        notInferior("InferiorInfarctionUnconfirmed", {}, {}),
        notInferior("InferiorConfirmationNeedsTwentyFiveBelowPossibleWithWalls", {{25, 3}}, {{5, 751}}),
        {"AnteriorCandidateTakesTheInferiorWallOfNineteenUnderCondition238",
         {{14, 4}, {19, 2}}, {{14, 1, 1}, {19, 2, 1}, {19, 5, 1}}, {{2, 238}}, Sweep::kClaim,
         {{11, 1}, {100, 1}}, {{19, 2, 2}},
         {.reciprocal = 1, .infarction = 1, .anteriorReciprocal = 2}},
        {"AnteriorCandidateLeavesNineteenWithoutCondition238",
         {{14, 4}, {19, 2}}, {{14, 1, 1}, {19, 2, 1}, {19, 5, 1}}, {}, Sweep::kClaim,
         {{19, 2}}, {}, {.infarction = 1, .anteriorReciprocal = 1}},
        opposite("InferiorReciprocalTakesTheAnteroseptalWallUnder240And245", 3, {{2, 240}, {2, 245}}, true),
        opposite("InferiorReciprocalTakesTheAnteriorWallUnder239And246", 1, {{2, 239}, {2, 246}}, true),
        opposite("InferiorReciprocalTakesTheApicalWallUnder344And345", 4, {{2, 344}, {2, 345}}, true),
        opposite("Condition344AloneTakesTheApicalWallFromThreeOnly", 4, {{2, 344}}, false),
        {"TwentyFourPossibleWithWallsKeepsTheAnteroseptalWallsUnder240And245",
         {{14, 4}, {19, 2}, {3, 2}, {24, 3}}, {{14, 2, 1}, {19, 3, 1}, {19, 5, 1}, {3, 3, 1}},
         {{2, 240}, {2, 245}}, Sweep::kClaim,
         {{19, 2}}, {}, {.infarction = 1, .inferiorReciprocal = 1}},
        fromNinetyEight("FiftyThreeSharingAWallWithNinetyEightMakesTwentySeven", 53, {}, {}),
        fromNinetyEight("HundredTwentyTwoMakesTwentySevenUnderCondition15WithTwentyFourAndFiveWeak", 122,
                        {{24, 2}, {25, 2}}, {{2, 15}}),
        {"Condition15WithTwentyFivePossibleWithWallsKeepsTwentySevenOut",
         {{98, 2}, {53, 4}, {25, 3}}, {{98, 5, 1}, {53, 5, 1}}, {{2, 15}}, Sweep::kClaimAndGroup,
         {}, {}, {}},
        {"AnteriorInfarctionTurnsTheAxisUnderRule471",
         {{53, 3}, {5, 4}, {43, 2}}, {{53, 1, 1}}, {{5, 471}}, Sweep::kClaimAndGroup,
         {{5, 1}, {43, 1}}, {}, {}, true},
        {"AnteriorInfarctionWithoutRule471KeepsTheAxis",
         {{53, 3}, {5, 4}, {43, 2}}, {{53, 1, 1}}, {}, Sweep::kClaimAndGroup,
         {}, {}, {}},
        {"HighLateralWithAnteroseptalInfarctionTurnsTheAxis",
         {{13, 3}, {5, 4}}, {{13, 6, 1}, {13, 3, 1}}, {}, Sweep::kClaimAndGroup,
         {{5, 1}}, {}, {}, true},
        {"HighLateralInfarctionAloneKeepsTheAxis",
         {{13, 3}, {5, 4}}, {{13, 6, 1}}, {}, Sweep::kClaimAndGroup,
         {}, {}, {}},
    };
}

// Unnamed namespace blocks in one source file are the same namespace, so the fixture, RuleCase and
// CaseName from above are visible here. These cases run through the same test body as the earlier
// groups.
INSTANTIATE_TEST_SUITE_P(Confirmations, StatementRules, ::testing::ValuesIn(ConfirmationCases()), CaseName);

}  // namespace
