// Composite and count rule explanations: a rule behind a statement is
// explained by the terms that made it true, each by the printer of its
// kind, nested rules recursively on the rule stack that the rule evaluation
// uses too.
//
// A composite rule explains, by its Combination:
//   1, 5     its first term only
//   2, 4     the term recorded as its first true one (FirstTrueTerm)
//   other    every term
// preceded by the rule's lead text.  A rule with a replacement line of
// "ust.dta" (ExplanationLine 1..15) prints that line instead.  A count rule
// explains its terms whose findings hold, at most MinTrue of them.
//
// Terms of lead mode 1 hold only inside the rule, in its lead: their leads
// are found again by deciding them in each kept lead of the enclosing rule
// (RuleLeads).
//
// The listing format prints the whole rule instead: number, marks, comment,
// replacement line, lead text, and every term with its combination word.
#include <string>

#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/rules/rule_engine.h"
#include "conclusion/rules/rule_rows.h"
#include "conclusion/statements/explanation_printers.h"
#include "conclusion/statements/explanation_texts.h"
#include "conclusion/statements/statements.h"
#include "conclusion/tables/condition_evaluators.h"

namespace ecg {
namespace {

using namespace explain;
using rule_rows::CompositeRuleRow;
using rule_rows::CountRuleRow;
using rule_rows::InDynamicsBank;

enum Combination { kFirstTermOnly = 1, kAnyTerm = 2, kEveryTerm = 3, kAnyTermAlso = 4, kStrongFirst = 5 };
constexpr int32_t kRuleLeadMode = 1;  // the row holds only inside a rule, in the rule's lead
constexpr int32_t kMarkUsed = 1;
constexpr int32_t kMarkNotPrinted = 2;
constexpr int kLastGroup = 15;
constexpr int kMaxMinTrue = 15;
constexpr int kLastCountWall = 10;
constexpr int kCountTermsPerListingLine = 5;

void Write(std::string_view text) { ConclWrite(ONEECG, std::string(text)); }
void EndLine(std::string_view text = {}) { ConclWriteLn(ONEECG, std::string(text)); }

bool HasReplacementLine(int32_t line) { return line >= 1 && line <= kExplanationLines; }

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Rows loaded for a term kind 1..11; the rule banks by the bank in force.
// A kind outside 1..11 is a RangeError.
int32_t LoadedRows(int32_t kind) {
    const LoadedDecisionTables& t = CA().tables;
    if ((kind == 5 || kind == 6) && InDynamicsBank()) return t.DynamicsBankRowCounts[kind];
    return t.TableRowCounts[kind];
}

// False, with the error line, for a term row outside its loaded table.
bool TermRowLoaded(int32_t kind, int32_t row) {
    const int32_t rows = LoadedRows(kind);
    if (row >= 1 && row <= rows) return true;
    EndLine(Phrase(kBadRowNumber) + IntToStrPadded(kind, 0) + "." + IntToStrPadded(row, 0));
    return false;
}

// Puts the interrupted rule and its term position on the rule stack; false,
// with the overflow line, when the stack is full; false alone once it has
// overflowed in this ECG.
bool PushRule(int term, int16_t rule) {
    RuleStack& s = CA().ecg.rules;
    if (s.StackOverflowed != 0) return false;
    if (s.RuleStackDepth >= kRuleStackLevels) {
        EndLine(kRuleStackOverflowLine);
        s.StackOverflowed = 1;
        return false;
    }
    ++s.RuleStackDepth;
    s.RuleStackTerm[s.RuleStackDepth] = ToInt16(term);
    s.RuleStackRule[s.RuleStackDepth] = rule;
    return true;
}

struct Popped {
    int16_t term;
    int16_t rule;
};

Popped PopRule() {
    RuleStack& s = CA().ecg.rules;
    const Popped p{s.RuleStackTerm[s.RuleStackDepth], s.RuleStackRule[s.RuleStackDepth]};
    --s.RuleStackDepth;
    return p;
}

// The kept leads of a lead-mode-1 term: each kept lead of the enclosing rule
// in which the term holds now, in the same slot.
template <typename Decide>
void RecheckInRuleLeads(RowLeads& kept, Decide decide) {
    ExplanationState& x = CA().ecg.explanation;
    kept.Fill(uint8_t{0});
    for (int s = 1; s <= kRowLeadSlots; ++s) {
        const uint8_t lead = x.RuleLeads[s];
        if (lead == 0) continue;
        x.LeadCheckResult = 0;
        decide(x.LeadCheckResult, static_cast<int16_t>(lead));
        if (x.LeadCheckResult != 0) kept[s] = lead;
    }
}

// A condition row as a rule term: its leads found again when it holds only
// inside rules, then its printer.
template <typename Row, typename Evaluate>
void ExplainConditionTerm(int16_t& current, int32_t row, const Row& r, RowLeads& kept, Evaluate evaluate,
                          void (*print)()) {
    current = ToInt16(row);
    if (!ListingFormat() && r.LeadMode == kRuleLeadMode) RecheckInRuleLeads(kept, evaluate);
    print();
}

// One term of a composite rule, by its kind.
void ExplainCompositeTerm(int32_t kind, int32_t row) {
    EcgConclusionState& e = CA().ecg;
    const LoadedDecisionTables& t = CA().tables;
    const bool listing = ListingFormat();
    switch (kind) {
    case 1:
        return ExplainConditionTerm(e.current.CodeConditionPtr, row, t.CodeConditions[row],
                                    e.findings.CodeConditionLeads[row], EvalCodeCondition, ExplainCodeCondition);
    case 2:
        return ExplainConditionTerm(e.current.ThresholdConditionPtr, row, t.ThresholdConditions[row],
                                    e.findings.ThresholdConditionLeads[row], EvalThresholdCondition,
                                    ExplainThresholdCondition);
    case 3:
        return ExplainConditionTerm(e.current.ArithmeticConditionPtr, row, t.ArithmeticConditions[row],
                                    e.findings.ArithmeticConditionLeads[row], EvalArithmeticCondition,
                                    ExplainArithmeticCondition);
    case 9:
        return ExplainConditionTerm(e.current.ComparisonConditionPtr, row, t.ComparisonConditions[row],
                                    e.findings.ComparisonConditionLeads[row], EvalDynamicsCondition,
                                    ExplainComparisonCondition);
    case 4:
        e.current.InterLeadConditionPtr = ToInt16(row);
        return ExplainInterLeadCondition();
    case 5: {
        e.current.CompositeRulePtr = ToInt16(row);
        const Usl5& nested = CompositeRuleRow(row);
        if (listing && nested.Mark == kMarkNotPrinted && e.explanation.DoNotPrintSwitch != 0)
            return EndLine(Phrase(kCompositeHeader) + IntToStrPadded(row, 3) + Phrase(kNotPrinted));
        if (!listing && nested.LeadMode == kRuleLeadMode)
            RecheckInRuleLeads(e.findings.CompositeRuleLeads[row], [row](uint8_t& result, int16_t lead) {
                CA().ecg.current.CompositeRulePtr = ToInt16(row);
                EvalRule(result, lead, 0);
            });
        return ExplainRule(5);
    }
    case 6:
        e.current.CountRulePtr = ToInt16(row);
        return ExplainRule(6);
    case 7:
        if (listing) EndLine(Phrase(kStatementHeader) + IntToStrPadded(row, 0));
        return;
    case 10:
        e.current.DynamicsConditionPtr = ToInt16(row);
        return ExplainDynamicsCondition();
    default:
        return;  // phrases and the comparison's lines have no printer
    }
}

// The word that joins a term to the rule in the listing format.
void ListingTermPrefix(int32_t combination, int term) {
    for (int level = 1; level <= CA().ecg.rules.RuleStackDepth; ++level) Write("        ");
    switch (combination) {
    case kFirstTermOnly:
        if (term > 1) Write(Phrase(kWhen));
        break;
    case kAnyTerm: Write(Phrase(kOr)); break;
    case kEveryTerm: Write(Phrase(kAnd)); break;
    case kAnyTermAlso: Write(Phrase(kAnyOf)); break;
    case kStrongFirst: Write(Phrase(term == 1 ? kStrong : kWeak)); break;
    default: break;
    }
}

// Listing header of a composite rule; false when its number is outside the
// table (the line is then ended).
bool ListCompositeHeader(const Usl5& rule) {
    Write(Phrase(kCompositeHeader) + IntToStrPadded(rule.Number, 2) + " ");
    if (rule.Number < 1 || rule.Number > kCompositeRuleRows) {
        EndLine(kNumberOutOfRange);
        return false;
    }
    if (rule.Group < 1 || rule.Group > kLastGroup) Write(kGroupOutOfRange);
    if (rule.Mark == kMarkUsed) EndLine(kUsedMark);
    if (rule.Mark == kMarkNotPrinted && CA().ecg.explanation.DoNotPrintSwitch != 0) Write(Phrase(kNotPrinted));
    if (!IsBlank(rule.Comment)) EndLine(Phrase(kCommentHeader) + rule.Comment);
    if (HasReplacementLine(rule.ExplanationLine))
        EndLine(Phrase(kReplacedBy) + CA().tables.ExplanationLines[rule.ExplanationLine]);
    return true;
}

void ExplainCompositeRule() {
    EcgConclusionState& e = CA().ecg;
    const bool listing = ListingFormat();
    int16_t r = e.current.CompositeRulePtr;
    {
        const Usl5& rule = CompositeRuleRow(r);
        if (listing) {
            if (!ListCompositeHeader(rule)) return;
        } else if (HasReplacementLine(rule.ExplanationLine)) {
            return EndLine(CA().tables.ExplanationLines[rule.ExplanationLine]);
        } else if (rule.LeadMode != kRuleLeadMode) {
            uint8_t& flag = e.findings.FindingFlags.V5[r];
            if (flag == 0) return;
            flag = 0;
        }
        e.rules.ConditionLeads = e.findings.CompositeRuleLeads[r];
        if (rule.LeadMode != kRuleLeadMode) e.explanation.RuleLeads = e.findings.CompositeRuleLeads[r];
        if (listing || rule.Combination > 0)
            PrintConditionLeads(5, rule.Mark, rule.LeadMode, rule.MinLeads, rule.ShownLeads);
        if (listing) EndLine();
    }

    bool first_term_seen = false;
    for (int j = 1; j <= kRuleTerms; ++j) {
        // The row is looked up again after every term: a nested rule may
        // have been explained in between.
        const Usl5& rule = CompositeRuleRow(r);
        const int32_t kind = rule.TermKinds[j];
        if (kind == 0) continue;
        const int32_t combination = rule.Combination;
        if (!listing) {
            if (combination == kFirstTermOnly || combination == kStrongFirst) {
                if (first_term_seen) break;
                first_term_seen = true;
            } else if ((combination == kAnyTerm || combination == kAnyTermAlso) &&
                       j != e.findings.FirstTrueTerm[r]) {
                continue;
            }
        }
        const bool last = !listing && combination == kAnyTerm;  // the recorded term ends the walk
        const int32_t row = rule.TermRows[j];
        const bool negated = rule.TermNegated[j] == 1;
        if (!TermRowLoaded(kind, row) || !PushRule(j, r)) {
            if (last) break;
            continue;
        }
        if (listing) ListingTermPrefix(combination, j);
        if (negated) Write(Phrase(kNot));
        ExplainCompositeTerm(kind, row);

        const Popped p = PopRule();
        j = p.term;
        r = p.rule;
        e.current.CompositeRulePtr = r;
        if (CompositeRuleRow(r).LeadMode != kRuleLeadMode)
            e.explanation.RuleLeads = e.findings.CompositeRuleLeads[r];
        if (last) break;
    }
}

// Listing header of a count rule.
void ListCountHeader(const Usl6& rule) {
    Write(Phrase(kCountHeader) + IntToStrPadded(rule.Number, 2));
    if (rule.MinTrue < 1 || rule.MinTrue > kMaxMinTrue) Write(kGroupOutOfRange);
    if (rule.Mark == kMarkUsed) EndLine(kUsedMark);
    Write("  " + rule.Comment);
    if (rule.Wall >= 1 && rule.Wall <= kLastCountWall) Write("  " + Phrase(kWallNameBase + rule.Wall));
    Write(Phrase(kAtLeast) + IntToStrPadded(rule.MinTrue, 0));
    EndLine(Phrase(kConditionsClose));
}

// The finding flag of a count-rule term: only rows with a result of their
// own have one.
bool TermFlagSet(int32_t kind, int32_t row) { return kind != 7 && StoredFinding(kind, row) != 0; }

// A holding term of a count rule, by the printer of its kind.
void ExplainCountTerm(int32_t kind, int32_t row) {
    CurrentConditionRows& current = CA().ecg.current;
    switch (kind) {
    case 1: current.CodeConditionPtr = ToInt16(row); return ExplainCodeCondition();
    case 2: current.ThresholdConditionPtr = ToInt16(row); return ExplainThresholdCondition();
    case 3: current.ArithmeticConditionPtr = ToInt16(row); return ExplainArithmeticCondition();
    case 4: current.InterLeadConditionPtr = ToInt16(row); return ExplainInterLeadCondition();
    case 9: current.ComparisonConditionPtr = ToInt16(row); return ExplainComparisonCondition();
    case 5: current.CompositeRulePtr = ToInt16(row); return ExplainRule(5);
    case 6: current.CountRulePtr = ToInt16(row); return ExplainRule(6);
    case 10: current.DynamicsConditionPtr = ToInt16(row); return ExplainDynamicsCondition();
    default: return;
    }
}

void ExplainCountRule() {
    EcgConclusionState& e = CA().ecg;
    const bool listing = ListingFormat();
    int16_t c = e.current.CountRulePtr;
    if (listing) {
        ListCountHeader(CountRuleRow(c));
    } else {
        uint8_t& flag = e.findings.FindingFlags.V6[c];
        if (flag == 0) return;
        flag = 0;
    }
    int explained = 0;  // explained terms; in the listing format the terms on the line
    for (int j = 1; j <= kCountRuleTerms; ++j) {
        const Usl6& rule = CountRuleRow(c);
        if (!listing && explained >= rule.MinTrue) break;
        const int32_t kind = rule.TermKinds[j];
        if (kind == 0) continue;
        const int32_t row = rule.TermRows[j];
        if (!TermRowLoaded(kind, row)) continue;
        if (listing) {
            if (++explained > kCountTermsPerListingLine) {
                EndLine();
                explained = 0;
            }
            Write(" " + IntToStrPadded(j, 2) + "- " + IntToStrPadded(kind, 0) + "." + IntToStrPadded(row, 3) +
                  "      ");
            continue;
        }
        if (!PushRule(explained, c)) continue;
        if (TermFlagSet(kind, row)) {
            RuleStack& s = CA().ecg.rules;
            ++s.RuleStackTerm[s.RuleStackDepth];
            ExplainCountTerm(kind, row);
        }
        const Popped p = PopRule();
        explained = p.term;
        c = p.rule;
        e.current.CountRulePtr = c;
    }
    if (listing) EndLine();
}

}  // namespace

void ExplainRule(int kind) {
    if (kind == 5) return ExplainCompositeRule();
    if (kind == 6) return ExplainCountRule();
    EndLine(kWrongRuleKind);
}

}  // namespace ecg
