// Statement rules 59 to 61: whole groups of statements are cleared or
// weakened under threshold conditions 371 and 370, and statement 41 is set
// when nothing of the statement order is left.
//
//   59  threshold condition 371: every statement of group A that is not 0
//       becomes absent
//   60  threshold condition 370: the present statements of group B become
//       possible (with walls kept); every statement of group C that is not 0
//       becomes absent
//   61  under either, when no statement of the statement order is
//       established, 41 becomes present
#include <iterator>

#include "conclusion/rules/statement_rule_terms.h"
#include "conclusion/tables/fixed_rows.h"

namespace ecg::statement_rules {

namespace {

// The fixed groups, in their table order.
constexpr int kGroupA[] = {39, 109, 8, 105, 4, 44, 92, 32, 38, 43, 73, 102};
constexpr int kGroupB[] = {35, 48, 55, 87, 39, 109, 99, 97, 50, 96, 49, 51, 54, 8,   105,
                           4,  44, 92, 24, 90,  15, 25, 91, 5,  6,  13, 53, 67, 57,  19,
                           14, 98, 11, 100, 65, 3,  63, 103, 16, 58, 1,  18, 88, 52, 32};
constexpr int kGroupC[] = {46, 40, 62, 17, 42, 7, 9, 2, 22, 12, 26, 10};
static_assert(std::size(kGroupA) == 12 && std::size(kGroupB) == 45 && std::size(kGroupC) == 12);

constexpr int kThresholdGroupA = kThresholdQualityGroupA;
constexpr int kThresholdGroupsBC = kThresholdQualityGroupsBC;
constexpr int kStatementAlone = kStatementSinusRhythm;

void ClearGroup(const int (&group)[12]) {
    for (int k : group)
        if (Status(k) != 0) Clear(k);
}

// Present (4) becomes possible (2), present with walls (5) possible with
// walls (3).
void WeakenGroupB() {
    for (int k : kGroupB) {
        if (Status(k) == kPresent)
            Status(k) = kPossible;
        else if (Status(k) == kPresentWithWalls)
            Status(k) = kPossibleWithWalls;
    }
}

bool AnyOrderedStatementEstablished() {
    const auto& order = CA().tables.StatementTables.StatementOrder;
    for (int place = 1; place <= kStatementCount; ++place)
        if (order[place] > 0 && Status(order[place]) > 1) return true;
    return false;
}

}  // namespace

void ApplyStatementGroupRules() {
    if (V2(kThresholdGroupA)) ClearGroup(kGroupA);
    if (V2(kThresholdGroupsBC)) {
        WeakenGroupB();
        ClearGroup(kGroupC);
    }
    if ((V2(kThresholdGroupA) || V2(kThresholdGroupsBC)) && !AnyOrderedStatementEstablished())
        Status(kStatementAlone) = kPresent;
}

}  // namespace ecg::statement_rules
