// Composite rules and count rules.
//
// A composite rule combines up to five terms, each a (kind, row) reference
// with an optional negation.  The value of a term is carried into the next
// one: a term of a kind that names nothing (a phrase, kind 8) repeats the
// value before it.  A condition row of lead mode 1 is decided afresh in the
// rule's lead; any other condition row, and the inter-lead, count, statement
// and dynamics terms, give their stored findings.  A term of kind 5 nests
// another rule: the interrupted rule goes on the rule stack, the nested rule
// is decided in the same lead (lead mode 1), over the companion leads of that
// lead (lead mode 10) or by its stored finding, and the interrupted rule is
// taken back from the stack.
//
// In the dynamics bank a rule of lead mode 0 also gathers, from its holding
// terms, the leads in which those terms held, up to three.
//
// On a recording of the limb leads and some chest leads (shown_leads.h) a
// term that shows nothing is passed over: a rule of every term is false at
// a false term, a rule of any term true at a true one, and otherwise, with
// a term passed over, the rule shows nothing (result 0, DecisionNotShown 1).
// A negated term that shows nothing still shows nothing; a term marked to
// read false where it shows nothing (kUnshownReadsFalse) is decided as not
// holding there.
#include <cstdint>

#include "base/checked.h"
#include "base/conclusion_store.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"
#include "conclusion/rules/rule_rows.h"
#include "conclusion/tables/condition_evaluators.h"
#include "conclusion/tables/shown_leads.h"

namespace ecg {
namespace {

using rule_rows::CompositeRuleRow;
using rule_rows::CountRuleRow;
using rule_rows::InDynamicsBank;
using rule_rows::kUnshownReadsFalse;
using rule_rows::NamesFinding;
using rule_rows::StoredFinding;

// Combination codes: any term (2 and 4), the first evaluated term (5); any
// other code asks for every term.
constexpr int32_t kAnyTerm = 2;
constexpr int32_t kAnyTermAlso = 4;
constexpr int32_t kFirstTerm = 5;
// Lead modes with a meaning inside a rule: 0 the whole ECG (the mode under
// which a dynamics-bank rule gathers leads), 1 the rule's own lead, 10 the
// companion leads of the rule's lead.
constexpr int32_t kWholeEcgMode = 0;
constexpr int32_t kRuleLeadMode = 1;
constexpr int32_t kCompanionMode = 10;

constexpr int kLeadCount = 12;
constexpr int kCompanionsPerLead = 4;

// The leads that stand with a lead when a rule of lead mode 10 is decided
// in it, in the order they are listed, 0 = none.  Rows are leads 1..12 (I,
// II, III, aVR, aVL, aVF, V1..V6).
constexpr int16_t kCompanionLeads[kLeadCount][kCompanionsPerLead] = {
    {3, 6, 0, 0},    // I: III, aVF
    {0, 0, 0, 0},    // II
    {1, 5, 8, 9},    // III: I, aVL, V2, V3
    {0, 0, 0, 0},    // aVR
    {3, 6, 0, 0},    // aVL: III, aVF
    {1, 5, 8, 9},    // aVF: I, aVL, V2, V3
    {3, 6, 11, 12},  // V1: III, aVF, V5, V6
    {3, 6, 11, 12},  // V2: III, aVF, V5, V6
    {3, 6, 0, 0},    // V3: III, aVF
    {0, 0, 0, 0},    // V4
    {0, 0, 0, 0},    // V5
    {0, 0, 0, 0},    // V6
};

int16_t CompanionLead(int16_t lead, int k) {
    if (lead < 1 || lead > kLeadCount) ThrowIndexError(lead, 1, kLeadCount);
    if (k < 1 || k > kCompanionsPerLead) ThrowIndexError(k, 1, kCompanionsPerLead);
    return kCompanionLeads[lead - 1][k - 1];
}

bool AsksAnyTerm(const Usl5& rule) { return rule.Combination == kAnyTerm || rule.Combination == kAnyTermAlso; }

// A condition row of kinds 1, 2, 3 and 9: decided in `lead` when its lead
// mode is 1, else its stored finding.
template <typename Row, typename Evaluator>
void ConditionTerm(uint8_t& v, int kind, int32_t row, int16_t& currentPtr, const Row& r, Evaluator evaluate,
                   int16_t lead) {
    currentPtr = ToInt16(row);
    if (r.LeadMode == kRuleLeadMode) {
        evaluate(v, lead);
    } else {
        v = StoredFinding(kind, row);
        CA().ecg.rules.DecisionNotShown = StoredFindingNotShown(kind, row);
    }
}

// The leads a holding term brings: the lead slots of its row, for the kinds
// that keep them (1, 2, 3, 5, 9); none for the others.
const RowLeads* LeadsOfTermRow(int32_t kind, int32_t row) {
    FindingState& f = CA().ecg.findings;
    switch (kind) {
    case 1: return &f.CodeConditionLeads[row];
    case 2: return &f.ThresholdConditionLeads[row];
    case 3: return &f.ArithmeticConditionLeads[row];
    case 5: return &f.CompositeRuleLeads[row];
    case 9: return &f.ComparisonConditionLeads[row];
    default: return nullptr;
    }
}

// Adds to the lead slots of rule `number` the leads of a holding term that
// it does not hold yet, from its first empty slot on, while a slot is free.
void GatherTermLeads(int32_t number, int32_t kind, int32_t row) {
    RowLeads& mine = CA().ecg.findings.CompositeRuleLeads[number];
    int l = 1;
    while (l <= kRowLeadSlots && mine[l] != 0) ++l;
    if (l > kRowLeadSlots) return;
    const RowLeads* theirs = LeadsOfTermRow(kind, row);
    if (theirs == nullptr) return;
    for (int m = 1; m <= kRowLeadSlots && l <= kRowLeadSlots && (*theirs)[m] != 0; ++m) {
        const uint8_t lead = (*theirs)[m];
        bool held = false;
        for (int s = 1; s < l && !held; ++s) held = mine[s] == lead;
        if (!held) mine[l++] = lead;
    }
}

// Nested rule `row` under lead mode 10: its test leads become the companion
// leads of `lead`, and it is decided over them with its own minimum.
void DecideOverCompanions(uint8_t& v, Usl5& nested, int16_t lead) {
    for (int j = 1; j <= kLeadListLength; ++j) nested.TestLeads[j] = 0;
    int written = 0;
    for (int k = 1; k <= kCompanionsPerLead; ++k) {
        const int16_t companion = CompanionLead(lead, k);
        if (companion != 0) nested.TestLeads[++written] = companion;
    }
    if (written > 0) {
        EvalInLeads(v, 5, kCompanionMode, ToInt16(nested.MinLeads), nested.TestLeads);
    } else {
        v = 0;
        CA().ecg.rules.DecisionNotShown = 0;
    }
}

// The value of the nested rule `row`, named by term `term` of the rule
// `number`.  False when the stack is full, or overflowed before in this
// ECG: the interrupted rule must end at once with the result it has.  The
// first overflow of the ECG writes the overflow line; after it no rule is
// nested any more, so a rule that nests itself unwinds at once instead of
// trying every path of its nesting.
bool NestedRuleTerm(uint8_t& v, int32_t row, int term, int32_t number, int16_t lead) {
    RuleStack& stack = CA().ecg.rules;
    int16_t& currentRule = CA().ecg.current.CompositeRulePtr;
    if (stack.StackOverflowed != 0) return false;
    if (stack.RuleStackDepth >= kRuleStackLevels) {
        ConclWriteLn(0, kRuleStackOverflowLine);
        stack.StackOverflowed = 1;
        return false;
    }
    ++stack.RuleStackDepth;
    stack.RuleStackTerm[stack.RuleStackDepth] = ToInt16(term);
    stack.RuleStackRule[stack.RuleStackDepth] = ToInt16(number);

    currentRule = ToInt16(row);
    Usl5& nested = CompositeRuleRow(row);
    if (nested.LeadMode == kRuleLeadMode)
        EvalRule(v, lead, 0);
    else if (nested.LeadMode == kCompanionMode)
        DecideOverCompanions(v, nested, lead);
    else {
        v = StoredFinding(5, row);
        stack.DecisionNotShown = StoredFindingNotShown(5, row);
    }

    currentRule = stack.RuleStackRule[stack.RuleStackDepth];
    --stack.RuleStackDepth;
    return true;
}

}  // namespace

void EvalRule(uint8_t& result, int16_t lead, int16_t startTerm) {
    CurrentConditionRows& current = CA().ecg.current;
    const LoadedDecisionTables& tables = CA().tables;
    const Usl5* rule = &CompositeRuleRow(current.CompositeRulePtr);
    uint8_t v = 0;
    result = AsksAnyTerm(*rule) ? 0 : 1;
    uint8_t& not_shown = CA().ecg.rules.DecisionNotShown;
    const bool limb_lead_recording = ReadsLimbLeadRecording();
    bool passed_over = false;  // a term that shows nothing was passed over
    bool term_not_shown = false;
    not_shown = 0;

    int i = 1;
    while (i <= kRuleTerms && rule->TermKinds[i] > 0) {
        if (startTerm > 0) i = startTerm;
        const int32_t kind = rule->TermKinds[i];
        const int32_t row = rule->TermRows[i];
        switch (kind) {
        case 1:
            ConditionTerm(v, kind, row, current.CodeConditionPtr, tables.CodeConditions[row], EvalCodeCondition, lead);
            break;
        case 2:
            ConditionTerm(v, kind, row, current.ThresholdConditionPtr, tables.ThresholdConditions[row],
                          EvalThresholdCondition, lead);
            break;
        case 3:
            ConditionTerm(v, kind, row, current.ArithmeticConditionPtr, tables.ArithmeticConditions[row],
                          EvalArithmeticCondition, lead);
            break;
        case 9:
            ConditionTerm(v, kind, row, current.ComparisonConditionPtr, tables.ComparisonConditions[row],
                          EvalDynamicsCondition, lead);
            break;
        case 4:
        case 6:
        case 7:
        case 10:
            v = StoredFinding(kind, row);
            not_shown = StoredFindingNotShown(kind, row);
            break;
        case 5:
            if (!NestedRuleTerm(v, row, i, rule->Number, lead)) {
                not_shown = 0;
                return;
            }
            // The interrupted rule is taken back from the stack by its number.
            rule = &CompositeRuleRow(current.CompositeRulePtr);
            break;
        default:
            not_shown = term_not_shown ? 1 : 0;
            break;  // names nothing: the value before it stands
        }
        term_not_shown = limb_lead_recording && not_shown != 0;
        if (term_not_shown && rule->TermNegated[i] == kUnshownReadsFalse) {
            v = 0;
            term_not_shown = false;
        }
        const bool negated = rule->TermNegated[i] > 0 && rule->TermNegated[i] != kUnshownReadsFalse;
        if (negated) v = v == 0 ? 1 : 0;
        if (term_not_shown) {
            if (rule->Combination == kFirstTerm || startTerm > 0) {
                result = 0;
                not_shown = 1;
                return;
            }
            passed_over = true;
            ++i;
            continue;
        }
        not_shown = 0;

        if (InDynamicsBank() && rule->LeadMode == kWholeEcgMode && !negated && v != 0)
            GatherTermLeads(rule->Number, kind, row);

        if (rule->Combination == kFirstTerm) {
            result = v;
            return;
        }
        if (AsksAnyTerm(*rule)) {
            if (v != 0) {
                result = 1;
                CA().ecg.findings.FirstTrueTerm[rule->Number] = ToInt16(i);
                return;
            }
        } else if (v == 0) {
            result = 0;
            return;
        }
        if (startTerm > 0) return;
        ++i;
    }
    if (passed_over) {
        result = 0;
        not_shown = 1;
    }
}

void EvalCountRule(uint8_t& result) {
    const Usl6& rule = CountRuleRow(CA().ecg.current.CountRulePtr);
    result = 0;
    int count = 0;
    int not_shown = 0;  // findings that show nothing (shown_leads.h)
    for (int j = 1; j <= kCountRuleTerms; ++j) {
        const int32_t kind = rule.TermKinds[j];
        if (!NamesFinding(kind)) continue;
        if (StoredFinding(kind, rule.TermRows[j]) != 0) ++count;
        else if (StoredFindingNotShown(kind, rule.TermRows[j]) != 0) ++not_shown;
        if (count >= rule.MinTrue) {
            result = 1;
            CA().ecg.rules.DecisionNotShown = 0;
            return;
        }
    }
    // Short of the minimum that the findings not shown could make up: the
    // rule shows nothing.
    CA().ecg.rules.DecisionNotShown = not_shown > 0 && count + not_shown >= rule.MinTrue ? 1 : 0;
}

}  // namespace ecg
