// The two clearings of the findings: before the single-ECG conclusion every
// result goes; before the comparison only what the dynamics bank evaluates
// again, so that the comparison reuses the single conditions of the current
// ECG and the statements that are not its own.
#include "conclusion/conclusion_area.h"
#include "conclusion/tables/decision_tables.h"

namespace ecg {
namespace {

template <typename A>
void Zero(A& a) {
    a.Fill(0);
}

void ClearStatement(int k) {
    EcgConclusionState& e = CA().ecg;
    e.findings.FindingFlags.V7[k] = 0;
    Zero(e.statements.StatementLeadListFlags[k]);
    Zero(e.statements.StatementLocalisation[k]);
}

}  // namespace

void ClearFindingFlags() {
    FindingState& f = CA().ecg.findings;
    f.DynamicsBank = 0;
    Sled& s = f.FindingFlags;
    Zero(s.V1);
    Zero(s.V2);
    Zero(s.V3);
    Zero(s.V4);
    Zero(s.V5);
    Zero(f.FirstTrueTerm);
    Zero(s.V6);
    for (int k = 1; k <= kStatementCount; ++k) ClearStatement(k);
    Zero(s.PhraseFlags);
    Zero(s.V9);
    Zero(s.V10);
    Zero(f.CodeConditionLeads);
    Zero(f.ThresholdConditionLeads);
    Zero(f.ArithmeticConditionLeads);
    Zero(f.CompositeRuleLeads);
    // The comparison fills the gate again before its own walk; a single-ECG
    // walk must not read the walls of an earlier comparison.
    Zero(f.DynamicsWallGate);
    f.SingleEcgRulesKept = 0;
    f.NotShown = Sled{};
}

void ClearDynamicsFindingFlags() {
    FindingState& f = CA().ecg.findings;
    Sled& s = f.FindingFlags;
    // The single-ECG walk's rules and phrase flags are what the answer
    // reports of this ECG.
    if (f.DynamicsBank == 0) {
        f.SingleEcgV5 = s.V5;
        f.SingleEcgV6 = s.V6;
        f.SingleEcgPhraseFlags = s.PhraseFlags;
        f.SingleEcgRulesKept = 1;
    }
    f.DynamicsBank = 1;
    Zero(s.V5);
    Zero(f.FirstTrueTerm);
    Zero(s.V6);
    for (int k = 1; k <= kStatementCount; ++k)
        if (CA().tables.Statements[k].StatementKind == kStatementKindDynamics) ClearStatement(k);
    Zero(s.PhraseFlags);
    Zero(s.V9);
    Zero(s.V10);
    Zero(f.CompositeRuleLeads);
    Zero(f.ComparisonConditionLeads);
}

}  // namespace ecg
