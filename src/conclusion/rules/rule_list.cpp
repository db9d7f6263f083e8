// The rule-list walk: the order list of the bank in force, read once from
// its first entry, decides composite rules, count rules and statements into
// the finding flags.  Each entry sees the results of the entries before it
// and the cleared value 0 of everything after it; the list's order is the
// only scheduling there is.
//
//   entry  meaning
//   -----  ---------------------------------------------------------------
//   0      end of the list
//   -k     rows that follow are of kind k (5 at the start)
//   n > 0  row n of the current kind: 5 composite rule, 6 count rule,
//          7 statement; under any other kind the entry is passed over
//
// A composite rule is decided under its lead quantifier and keeps the leads
// in which it held.  A rule of lead mode 9 is a per-lead rule: its first term
// must hold in one of its leads and, counting the leads the ECG lacks as
// holding, in a second one; or else its second term in another lead of the
// ECG.  On a recording of the limb leads and some chest leads
// (shown_leads.h) a lead it lacks, or one whose term shows nothing, holds
// nothing: the rule holds where two leads hold its first term, or one its
// first and another its second; short of that, with such a lead, it shows
// nothing.  Every rule's and statement's flag of showing nothing is kept
// beside its finding.
#include <cstdint>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"
#include "conclusion/rules/rule_rows.h"
#include "conclusion/rules/statement_evaluation.h"
#include "conclusion/tables/condition_evaluators.h"
#include "conclusion/tables/fixed_rows.h"
#include "conclusion/tables/shown_leads.h"

namespace ecg {
namespace {

using rule_rows::CompositeRuleRow;
using rule_rows::CountRuleRow;
using rule_rows::InDynamicsBank;

constexpr int16_t kCompositeRuleKind = 5;
constexpr int16_t kCountRuleKind = 6;
constexpr int16_t kStatementKind = 7;
constexpr int32_t kPerLeadMode = 9;

// With lead-system code 6 the single-ECG bank leaves these composite rules
// undecided (0), whatever the list says.
constexpr int16_t kLeadSystem6 = 6;
constexpr int32_t kRulesSkippedInLeadSystem6[] = {kRulesNeedingAvf[0], kRulesNeedingAvf[1], kRulesNeedingAvf[2], kRulesNeedingAvf[3]};

bool SkippedInLeadSystem6(int32_t entry) {
    if (InDynamicsBank() || WA().prep.CurrentLeadSetup.LayoutMode != kLeadSystem6) return false;
    for (int32_t n : kRulesSkippedInLeadSystem6)
        if (n == entry) return true;
    return false;
}

bool InLeadOrder(int32_t lead) {
    const LeadLayoutState& layout = WA().layout;
    for (int slot = 1; slot <= layout.LeadCount; ++slot)
        if (layout.LeadOrder[slot] == lead) return true;
    return false;
}

// A per-lead rule (lead mode 9) over its test leads; entries outside 1..12
// are passed over.  Holding leads go to the rule's lead slots: those of the
// first term from slot 1, those of the second term from slot 2.
uint8_t DecidePerLeadRule(const Usl5& rule) {
    RowLeads& slots = CA().ecg.findings.CompositeRuleLeads[rule.Number];
    const bool limb_lead_recording = ReadsLimbLeadRecording();
    uint8_t& not_shown = CA().ecg.rules.DecisionNotShown;
    int trueLeads = 0;
    int unavailable = 0;
    for (int j = 1; j <= kLeadListLength; ++j) {
        const int32_t lead = rule.TestLeads[j];
        if (lead < 1 || lead > 12) continue;
        if (IsLeadAvailable(kCompositeRuleKind, ToInt16(lead)) == 0) {
            ++unavailable;
            continue;
        }
        uint8_t v = 0;
        EvalRule(v, ToInt16(lead), 1);
        if (limb_lead_recording && not_shown != 0) {
            ++unavailable;
            continue;
        }
        if (v != 0 && ++trueLeads <= kRowLeadSlots) slots[trueLeads] = ToByte(lead);
    }
    not_shown = 0;
    if (limb_lead_recording) {
        if (trueLeads > 1) return 1;
        if (trueLeads == 0) {
            not_shown = unavailable > 0 ? 1 : 0;
            return 0;
        }
    }
    if (trueLeads == 0) return 0;
    if (!limb_lead_recording && trueLeads + unavailable > 1) return 1;

    // One lead held the first term and none was missing: the second term
    // must hold in another lead of the ECG.
    int place = 1;
    for (int j = 1; j <= kLeadListLength; ++j) {
        const int32_t lead = rule.TestLeads[j];
        if (lead < 1 || lead > 12 || lead == slots[1] || !InLeadOrder(lead)) continue;
        uint8_t v = 0;
        EvalRule(v, ToInt16(lead), 2);
        if (limb_lead_recording && not_shown != 0) v = 0;
        if (v != 0 && ++place <= kRowLeadSlots) slots[place] = ToByte(lead);
    }
    not_shown = limb_lead_recording && place == 1 && unavailable > 0 ? 1 : 0;
    return place > 1 ? 1 : 0;
}

void DecideCompositeRule(int32_t n) {
    CA().ecg.current.CompositeRulePtr = ToInt16(n);
    CA().ecg.rules.RuleStackDepth = 0;
    const Usl5& rule = CompositeRuleRow(n);
    FindingState& f = CA().ecg.findings;
    uint8_t& result = f.FindingFlags.V5[rule.Number];
    if (rule.LeadMode == kPerLeadMode) {
        result = DecidePerLeadRule(rule);
        SetFindingNotShown(kCompositeRuleKind, rule.Number, CA().ecg.rules.DecisionNotShown != 0);
        return;
    }
    EvalInLeads(result, kCompositeRuleKind, ToInt16(rule.LeadMode), ToInt16(rule.MinLeads), rule.TestLeads);
    SetFindingNotShown(kCompositeRuleKind, rule.Number, ReadsLimbLeadRecording() && CA().ecg.rules.DecisionNotShown != 0);
    // The kept leads go to the rule's slots.  A rule decided over the whole
    // ECG keeps lead 0, which names no lead: it leaves the slots as the
    // evaluation filled them (a dynamics-bank rule gathers its terms' leads
    // there).
    const RuleStack& s = CA().ecg.rules;
    RowLeads& slots = f.CompositeRuleLeads[rule.Number];
    for (int m = 1; m <= s.ConditionLeadCount; ++m)
        if (s.ConditionLeads[m] != 0) slots[m] = s.ConditionLeads[m];
}

void DecideCountRule(int32_t n) {
    CA().ecg.current.CountRulePtr = ToInt16(n);
    const Usl6& rule = CountRuleRow(n);
    EvalCountRule(CA().ecg.findings.FindingFlags.V6[rule.Number]);
    SetFindingNotShown(kCountRuleKind, rule.Number, ReadsLimbLeadRecording() && CA().ecg.rules.DecisionNotShown != 0);
}

}  // namespace

void RunRuleList() {
    LoadedDecisionTables& tables = CA().tables;
    tables.RuleListPtr = InDynamicsBank() ? kDynamicsRuleList : kSingleEcgRuleList;
    const Usl0& list = tables.RuleListPtr == kDynamicsRuleList ? tables.DynamicsRuleList : tables.RuleList;
    int16_t kind = kCompositeRuleKind;
    for (int pos = 1; pos <= kRuleListEntries; ++pos) {
        const int32_t entry = list.Entries[pos];
        if (entry == 0) return;
        if (entry < 0) {
            kind = ToInt16(-static_cast<long long>(entry));
            continue;
        }
        switch (kind) {
        case kCompositeRuleKind:
            if (!SkippedInLeadSystem6(entry)) DecideCompositeRule(entry);
            break;
        case kCountRuleKind: DecideCountRule(entry); break;
        case kStatementKind: EvaluateStatement(entry); break;
        default: break;  // no table of this kind is walked
        }
        if (CA().ecg.rules.StackOverflowed != 0) return;
    }
}

}  // namespace ecg
