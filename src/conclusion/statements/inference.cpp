/*
 * Resets the finding flags, which the rule explanations test before printing.
 */
#include "conclusion/statements/statements.h"

#include "conclusion/tables/decision_tables.h"

namespace ecg {

void InferConclusion() { ClearFindingFlags(); }

}  // namespace ecg
