// ApplyStatementRules: the fixed statement rules, group after group.  A rule
// sees every change made by the rules before it; statements named in a list
// are handled in the order given.
#include "conclusion/rules/rule_engine.h"
#include "conclusion/rules/statement_rule_terms.h"

namespace ecg {

void ApplyStatementRules() {
    using namespace statement_rules;
    ApplyOpeningRules();
    RunReciprocalPass();
    ApplyInfarctionMerges();
    ApplyWallConflictRules();
    ApplyIschemiaRules();
    ApplyClosingMerges();
    ApplyStatementGroupRules();
}

}  // namespace ecg
