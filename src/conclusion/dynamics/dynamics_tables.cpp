// The condition rows of the comparison: the code, threshold and
// two-parameter rows of group 15 (those that look at the earlier ECG), the
// current-versus-earlier rows and the dynamics conditions over the
// statements of both ECGs, each into its finding flag.
#include "conclusion/conclusion_area.h"
#include "conclusion/dynamics/change_statements.h"
#include "conclusion/dynamics/dynamics.h"
#include "conclusion/rules/rule_engine.h"

namespace ecg {
namespace {

// Rows of group 15 are the comparison's own; lead mode 1 rows are decided
// only inside a rule.
constexpr int kComparisonGroup = 15;
constexpr int kInsideRuleLeadMode = 1;

// Relations of a dynamics condition over its statements.
constexpr int kNonePresent = 0;
constexpr int kOneDefinite = 1;
constexpr int kNoneDefinite = 2;
constexpr int kOnePresent = 3;
// Only the first five statements of a dynamics condition are looked at.
constexpr int kDynamicsConditionStatements = 5;

// Copies the leads the last quantified evaluation kept into a row's slots.
void KeepLeads(RowLeads& leads) {
    const RuleStack& r = CA().ecg.rules;
    for (int k = 1; k <= r.ConditionLeadCount; ++k) leads[k] = r.ConditionLeads[k];
}

template <typename Row>
bool ComparisonRow(const Row& row) {
    return row.Group == kComparisonGroup && row.LeadMode != kInsideRuleLeadMode;
}

// Whether statement s is localised at one of the row's walls, in the ECG
// the row tests.
bool LocalisedInWalls(const Usl10& row, int s) {
    for (int k = 1; k <= kHeartWalls; ++k) {
        const int32_t w = row.Walls[k];
        if (w <= 0) continue;
        if (row.UseCurrent != 0) {
            if (CA().ecg.statements.StatementLocalisation[s][w] != 0) return true;
        } else if (CA().carried.PreviousStatementResults.Localisation[s][w + 1] != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void EvaluateDynamicsCondition() {
    const Usl10& row = CA().tables.DynamicsConditions[CA().ecg.current.DynamicsConditionPtr];
    const int32_t relation = row.CombineMode;
    uint8_t result = (relation == kNonePresent || relation == kNoneDefinite) ? 1 : 0;
    for (int k = 1; k <= kDynamicsConditionStatements; ++k) {
        const int32_t s = row.StatementNumbers[k];
        if (s <= 0) continue;
        const uint8_t status = row.UseCurrent != 0 ? comparison::Status(s) : comparison::EarlierStatus(s);
        int assign = -1;
        if (relation == kNonePresent && status > 1) assign = 0;
        if (relation == kOneDefinite && status > 3) assign = 1;
        if (relation == kNoneDefinite && status > 3) assign = 0;
        if (relation == kOnePresent && status > 1) assign = 1;
        if (assign < 0) continue;
        if (row.UseStatus != 0 && !LocalisedInWalls(row, s)) continue;
        result = static_cast<uint8_t>(assign);
    }
    CA().ecg.findings.FindingFlags.V10[row.Number] = result;
}

namespace comparison {

// The condition rows of the comparison in table order: code, threshold and
// two-parameter rows of group 15, current-versus-earlier rows of any group
// above 0, then every dynamics condition.
void EvaluateComparisonConditions() {
    const LoadedDecisionTables& t = CA().tables;
    EcgConclusionState& ecg = CA().ecg;
    Sled& f = ecg.findings.FindingFlags;
    for (int r = 1; r <= t.TableRowCounts[1]; ++r) {
        const Usl1& row = t.CodeConditions[r];
        if (!ComparisonRow(row)) continue;
        ecg.current.CodeConditionPtr = ToInt16(r);
        EvalInLeads(f.V1[row.Number], 1, ToInt16(row.LeadMode), ToInt16(row.MinLeads), row.TestLeads);
        KeepLeads(ecg.findings.CodeConditionLeads[row.Number]);
    }
    for (int r = 1; r <= t.TableRowCounts[2]; ++r) {
        const Usl2& row = t.ThresholdConditions[r];
        if (!ComparisonRow(row)) continue;
        ecg.current.ThresholdConditionPtr = ToInt16(r);
        EvalInLeads(f.V2[row.Number], 2, ToInt16(row.LeadMode), ToInt16(row.MinLeads), row.TestLeads);
        KeepLeads(ecg.findings.ThresholdConditionLeads[row.Number]);
    }
    for (int r = 1; r <= t.TableRowCounts[3]; ++r) {
        const Usl3& row = t.ArithmeticConditions[r];
        if (!ComparisonRow(row)) continue;
        ecg.current.ArithmeticConditionPtr = ToInt16(r);
        EvalInLeads(f.V3[row.Number], 3, ToInt16(row.LeadMode), ToInt16(row.MinLeads), row.TestLeads);
        KeepLeads(ecg.findings.ArithmeticConditionLeads[row.Number]);
    }
    for (int r = 1; r <= t.TableRowCounts[9]; ++r) {
        const Usl9& row = t.ComparisonConditions[r];
        if (row.Group <= 0 || row.LeadMode == kInsideRuleLeadMode) continue;
        ecg.current.ComparisonConditionPtr = ToInt16(r);
        EvalInLeads(f.V9[row.Number], 9, ToInt16(row.LeadMode), ToInt16(row.MinLeads), row.TestLeads);
        KeepLeads(ecg.findings.ComparisonConditionLeads[row.Number]);
    }
    for (int r = 1; r <= t.TableRowCounts[10]; ++r) {
        ecg.current.DynamicsConditionPtr = ToInt16(r);
        EvaluateDynamicsCondition();
    }
}

}  // namespace comparison
}  // namespace ecg
