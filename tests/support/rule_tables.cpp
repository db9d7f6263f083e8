/*
 * Writes single rows of the decision tables, lead layouts and measurements directly into the
 * global areas, so that a rule can be evaluated without table files. Rows count from 1 and refer
 * to each other by kind and row number; each row builder also raises the row count of its table.
 * Composite rules, count rules and rule lists go to the bank named in the call, but DecideRule
 * selects none, so SelectBank has to be called before it where the bank matters.
 */
#include "support/rule_tables.h"

#include <algorithm>

#include "analysis/work_area.h"
#include "conclusion/rules/rule_engine.h"

namespace ecg::test {
namespace {

// Taking the maximum lets rows be written in any order: row 7 and then row 3 leave a count of 7.
void CoverRow(int16_t& count, int n) { count = static_cast<int16_t>(std::max<int>(count, n)); }

}  // namespace

Ott LeadList(std::initializer_list<int> leads) {
    Ott list;
    int j = 0;
    for (int l : leads) list[++j] = l;
    return list;
}

void SetEcgLeads(const std::vector<int>& leads, int16_t leadSystem) {
    LeadLayoutState& layout = WA().layout;
    // Cleared first so that a shorter list leaves no leads of an earlier, longer one behind.
    layout.LeadOrder.Fill(0);
    int slot = 0;
    for (int l : leads) layout.LeadOrder[++slot] = static_cast<int16_t>(l);
    layout.LeadCount = static_cast<uint8_t>(slot);
    WA().prep.CurrentLeadSetup.LayoutMode = leadSystem;
}

void SetEarlierEcgLeads(const std::vector<int>& leads) {
    WA().earlier.PreviousLeadPresent.Fill(0);
    for (int l : leads) WA().earlier.PreviousLeadPresent[l] = 1;
}

void SelectBank(Bank bank) { CA().ecg.findings.DynamicsBank = static_cast<uint8_t>(bank); }

Usl2& ThresholdAbove(int n, int field, float threshold, int leadMode, Ott leads) {
    Usl2& r = CA().tables.ThresholdConditions[n];
    // Starts from a blank row so that no field of an earlier rule n survives; the returned
    // reference lets the test set further fields.
    r = Usl2{};
    r.Number = n;
    r.Group = 1;
    r.Param = field;
    r.Relation = 3;
    r.Threshold = threshold;
    r.LeadMode = leadMode;
    r.TestLeads = leads;
    r.ShownLeads = leads;
    // Row counts are indexed by the number in the row type's name: 2 for Usl2, 5 for Usl5, and so
    // on.
    CoverRow(CA().tables.TableRowCounts[2], n);
    return r;
}

void SetField(std::initializer_list<int> leads, int field, float value) {
    for (int l : leads) WA().meas.Measurements.Values[l][field] = value;
}

Usl5& CompositeRule(int n, std::initializer_list<Term> terms, int combination, int leadMode, Bank bank) {
    LoadedDecisionTables& t = CA().tables;
    // Binds to the row inside the chosen bank, so the writes below change the table itself.
    Usl5& r = bank == Bank::kDynamics ? t.DynamicsCompositeRules[n] : t.CompositeRules[n];
    r = Usl5{};
    r.Number = n;
    r.Group = 1;
    int i = 0;
    for (const Term& term : terms) {
        // Terms fill the slots from 1 without gaps, in the order given.
        ++i;
        r.TermKinds[i] = term.kind;
        r.TermRows[i] = term.row;
        r.TermNegated[i] = term.negated;
    }
    r.Combination = combination;
    r.LeadMode = leadMode;
    CoverRow(bank == Bank::kDynamics ? t.DynamicsBankRowCounts[5] : t.TableRowCounts[5], n);
    return r;
}

Usl6& CountRule(int n, int minTrue, std::initializer_list<SlotTerm> terms, Bank bank) {
    LoadedDecisionTables& t = CA().tables;
    Usl6& r = bank == Bank::kDynamics ? t.DynamicsCountRules[n] : t.CountRules[n];
    r = Usl6{};
    r.Number = n;
    r.MinTrue = minTrue;
    for (const SlotTerm& term : terms) {
        // Unlike in a composite rule, the caller picks the slot, so gaps are possible and keep
        // their blank values.
        r.TermKinds[term.slot] = term.kind;
        r.TermRows[term.slot] = term.row;
    }
    CoverRow(bank == Bank::kDynamics ? t.DynamicsBankRowCounts[6] : t.TableRowCounts[6], n);
    return r;
}

// Does not blank the row, unlike the rule builders: SetBranch, SetException and SetCheck each pass
// through here and must keep what the others wrote to the same statement.
Usl7& Statement(int n) {
    Usl7& s = CA().tables.Statements[n];
    s.Number = n;
    CoverRow(CA().tables.TableRowCounts[7], n);
    return s;
}

void SetBranch(int n, int branch, int kind, int row, int wall, int weak) {
    Usl7& s = Statement(n);
    s.BranchKinds[branch] = kind;
    s.BranchRows[branch] = row;
    s.BranchWalls[branch] = wall;
    s.BranchFlags[branch] = static_cast<uint8_t>(weak);
}

void SetException(int n, int branch, int j, int kind, int row, int weak) {
    Usl7& s = Statement(n);
    s.ExceptionKinds[branch][j] = kind;
    s.ExceptionRows[branch][j] = row;
    s.ExceptionFlags[branch][j] = static_cast<uint8_t>(weak);
}

void SetCheck(int n, int j, int kind, int row, int weak) {
    Usl7& s = Statement(n);
    s.CheckKinds[j] = kind;
    s.CheckRows[j] = row;
    s.CheckFlags[j] = static_cast<uint8_t>(weak);
}

void SetRuleList(std::vector<int32_t> entries, Bank bank) {
    LoadedDecisionTables& t = CA().tables;
    Usl0& list = bank == Bank::kDynamics ? t.DynamicsRuleList : t.RuleList;
    list.Entries.Fill(0);
    for (size_t i = 0; i < entries.size(); ++i) list.Entries[static_cast<long long>(i) + 1] = entries[i];
    // For the dynamics bank only the current length is set, and RuleListLength stays as it was.
    if (bank == Bank::kDynamics)
        t.CurrentRuleListLength = 1;
    else
        t.RuleListLength = t.CurrentRuleListLength = 1;
}

uint8_t DecideRule(int n, int16_t lead, int16_t startTerm) {
    CA().ecg.current.CompositeRulePtr = static_cast<int16_t>(n);
    // Emptied so that nothing left on the stack by an earlier evaluation carries over into this
    // one.
    CA().ecg.rules.RuleStackDepth = 0;
    // Stays the answer if the evaluation writes no result.
    uint8_t result = 0;
    EvalRule(result, lead, startTerm);
    return result;
}

}  // namespace ecg::test
