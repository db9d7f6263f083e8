// Small decision tables built in memory for the rule-engine tests: rows of
// the condition, composite-rule, count-rule and statement tables, the order
// lists, and the lead layout of the ECG they are decided on.  Every builder
// gives the row its number and raises its table's row count to cover it;
// everything not set stays 0.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "conclusion/conclusion_area.h"

namespace ecg::test {

enum class Bank { kSingleEcg = 0, kDynamics = 1 };

// A lead list: the given leads, then 0.
Ott LeadList(std::initializer_list<int> leads);

// The ECG's leads (LeadCount and LeadOrder); the lead-system code of the lead
// setup is `leadSystem`.
void SetEcgLeads(const std::vector<int>& leads, int16_t leadSystem = 0);
// The earlier ECG's leads (PreviousLeadPresent).
void SetEarlierEcgLeads(const std::vector<int>& leads);
// Selects the bank of composite and count rules and of the rule list.
void SelectBank(Bank bank);

// Threshold row n (kind 2): field `field` of the tested row above
// `threshold`, under `leadMode` over `leads`.
Usl2& ThresholdAbove(int n, int field, float threshold, int leadMode = 0, Ott leads = {});
// Sets field `field` of measurement row `lead` (0 the whole ECG) to `value`
// in every lead of `leads`.
void SetField(std::initializer_list<int> leads, int field, float value);

// One term of a composite or count rule.
struct Term {
    int kind;
    int row;
    int negated = 0;
};

// Composite rule n of `bank` with up to five terms.
Usl5& CompositeRule(int n, std::initializer_list<Term> terms, int combination = 1, int leadMode = 0,
                    Bank bank = Bank::kSingleEcg);
// Count rule n of `bank`: terms by slot (1..16), MinTrue `minTrue`.
struct SlotTerm {
    int slot;
    int kind;
    int row;
};
Usl6& CountRule(int n, int minTrue, std::initializer_list<SlotTerm> terms, Bank bank = Bank::kSingleEcg);

// Statement n, and branch `branch` of it: term (kind, row), wall, flag.
Usl7& Statement(int n);
void SetBranch(int n, int branch, int kind, int row, int wall = 0, int weak = 0);
// Exception `j` of branch `branch` of statement n.
void SetException(int n, int branch, int j, int kind, int row, int weak = 0);
// Check term `j` of statement n.
void SetCheck(int n, int j, int kind, int row, int weak = 0);

// The order list of `bank`.
void SetRuleList(std::vector<int32_t> entries, Bank bank = Bank::kSingleEcg);

// Decides the current composite rule n of the bank in force, from depth 0.
uint8_t DecideRule(int n, int16_t lead, int16_t startTerm = 0);

}  // namespace ecg::test
