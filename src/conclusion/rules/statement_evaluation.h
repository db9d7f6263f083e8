// The evaluation of one statement of the rule list: its status, walls and
// holding branches (rule_list.cpp walks the list, statement_evaluation.cpp
// decides a statement).
#pragma once

#include <cstdint>

namespace ecg {

// Statement row `row` of the statement table, decided from the findings
// evaluated so far into its status (FindingFlags V7), its walls
// (StatementLocalisation) and its branch flags (StatementLeadListFlags),
// all addressed by the row's statement code.
void EvaluateStatement(int32_t row);

}  // namespace ecg
