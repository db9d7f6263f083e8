// The adjustments after the change rows, in order:
//   related rows      statements 70 and 71 dropped when the change rows of
//                     their group report the opposite way
//   increase/decrease the lines of "ud91.dta": a group of statements none of
//                     which the earlier ECG had and one of which is present
//                     now ("-Увеличилась "), or the reverse ("-Снизилась ")
//   QRS width         statement 76 taken into 81 after a QRS-width change
//   transition zone   statement 114 when the transition zone moved with a
//                     clear change of R and S in both chest leads
//   wall statements   the walls of the wall statements kept only where both
//                     ECGs show them; rep_, Uh_Ul and the leads of T_ot
//   statement 72      dropped unless the QRS amplitudes really fell
//   absorptions       the fixed absorptions among 68, 74, 75, 76, 81, 84,
//                     85, 119 and the removal of 114
#include <cmath>
#include <initializer_list>
#include <string>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/dynamics/change_statements.h"
#include "conclusion/rules/rule_engine.h"
#include "conclusion/tables/fixed_rows.h"

namespace ecg::comparison {
namespace {

constexpr int kIncreasedText = 752;  // "-Увеличилась "
constexpr int kDecreasedText = 753;  // "-Снизилась "
// Composite rule of the dynamics bank that turns the increase and decrease
// lines off.
constexpr int kNoIncreaseDecreaseRule = kChangeRuleNewConduction;
// Change rows whose classes speak for or against statements 70 and 71.
constexpr int kGroupRows[] = {35, 36, 38, 39, 42, 43, 45};
// Wall statements, in the order of their class.
constexpr int kWallChangeStatements[] = {68, 74, 75, 84, 85, 119, 76, 81};
// A lead row sum must change by more than this (mm) at the transition zone.
constexpr long double kTransitionChange = 6;
// Statement given to a moved transition zone.
constexpr int kTransitionStatement = kStatementChestElectrodesDisplaced;

using tpar::lead_field::kR;
using tpar::lead_field::kS;

bool IsOneOf(int s, std::initializer_list<int> set) {
    for (int v : set)
        if (v == s) return true;
    return false;
}

bool Present(int s) { return Status(s) > 1; }

void WeakenGroupStatements() {
    bool above2 = false, one = false;
    for (int r : kGroupRows) {
        above2 = above2 || Result().T_92[r] > 2;
        one = one || Result().T_92[r] == 1;
    }
    if (above2 && Present(kStatementChangeConductionWorse)) SetStatus(kStatementChangeConductionWorse, kAbsent);
    if (one && Present(kStatementChangeConductionBetter)) SetStatus(kStatementChangeConductionBetter, kAbsent);
}

void WriteIncreaseDecreaseLines() {
    const LoadedDecisionTables& t = CA().tables;
    if (CA().ecg.findings.FindingFlags.V5[kNoIncreaseDecreaseRule] != 0 || Work().SameLeadSet != 1) return;
    for (int r = 1; r <= t.TableRowCounts[kUd91CountSlot]; ++r) {
        const Usl91& row = t.Ud91Records[r];
        if (!(row.Text > " ")) continue;
        CA().ecg.current.Ud91RecordPtr = ToInt16(r);
        for (int m = 1; m <= 2; ++m) {
            if (row.GateKinds[m] <= 0 || GateValue(row.GateKinds[m], row.GateRows[m], false) == 0) continue;
            bool any_before = false, any_now = false, none_before = true, none_now = true;
            for (int j = 1; j <= 4; ++j) {
                const int32_t s = row.StatementList[j];
                if (s <= 0) continue;
                if (EarlierStatus(s) != 0) none_before = false;
                if (EarlierStatus(s) > 1) any_before = true;
                if (Status(s) != 0) none_now = false;
                if (Status(s) > 1) any_now = true;
            }
            if (m == 1 && none_before && any_now) {
                Result().r_din = 2;
                ConclWriteLn(ONEECG, Phrase(kIncreasedText) + row.Text);
                Result().T_91[row.Number] = 2;
                RaiseWorstChange(2);
            } else if (m == 2 && any_before && none_now) {
                Result().r_din = 1;
                ConclWriteLn(ONEECG, Phrase(kDecreasedText) + row.Text);
                Result().T_91[row.Number] = 1;
                Work().ImprovementSeen = 1;
            }
        }
    }
}

// |change of R| + |change of S| in lead row `lead`.
long double RsChange(int lead) {
    const Tpar& now = WA().meas.Measurements;
    const Tpar& before = WA().meas.PreviousMeasurements;
    return std::fabs(static_cast<long double>(now.Values[lead][kR]) - before.Values[lead][kR]) +
           std::fabs(static_cast<long double>(now.Values[lead][kS]) - before.Values[lead][kS]);
}

void MarkMovedTransitionZone() {
    const uint8_t sm = Result().sm_bl_ma;
    if (sm == 1 || sm == 2 || Work().SameLeadSet != 1) return;
    const int16_t now = WA().meas.Measurements.EcgCodes[tpar::ecg_code::kTransitionZone];
    const int16_t before = WA().meas.PreviousMeasurements.EcgCodes[tpar::ecg_code::kTransitionZone];
    if (now <= 0 || before <= 0 || now == before) return;
    if (RsChange(now + 6) > kTransitionChange && RsChange(before + 6) > kTransitionChange)
        SetStatus(kTransitionStatement, kPresent);
}

// The leads of a branch of a wall statement into T_ot.
void MarkBranchLeads(const Usl7& st, int k) {
    const FindingState& f = CA().ecg.findings;
    din_rez& res = Result();
    const auto mark = [&](const RowLeads& leads) {
        for (int j = 1; j <= kRowLeadSlots; ++j)
            if (leads[j] >= 1 && leads[j] <= 12) res.T_ot[leads[j]] = 1;
    };
    const int32_t row = st.BranchRows[k];
    switch (st.BranchKinds[k]) {
    case 5: mark(f.CompositeRuleLeads[row]); break;
    case 6: {
        const Usl6& rule = CA().tables.DynamicsCountRules[row];
        for (int j = 1; j <= kCountRuleTerms; ++j) {
            const int32_t kind = rule.TermKinds[j], term = rule.TermRows[j];
            if (kind == 5 && f.FindingFlags.V5[term] != 0) mark(f.CompositeRuleLeads[term]);
            if (kind == 9 && f.FindingFlags.V9[term] != 0) mark(f.ComparisonConditionLeads[term]);
        }
        break;
    }
    case 9: mark(f.ComparisonConditionLeads[row]); break;
    default: break;
    }
}

// One wall statement present now: walls that either ECG cannot show are
// dropped (unless both have all twelve leads), and the statement with them
// when none is left; the others give their class to rep_ and Uh_Ul and
// their leads to T_ot.
void CheckWallStatement(int s) {
    const Usl7& st = CA().tables.Statements[s];
    auto& walls = CA().ecg.statements.StatementLocalisation[s];
    if (!(WA().layout.LeadCount > 11 && WA().earlier.PreviousLeadCount > 11)) {
        for (int k = 1; k <= kStatementBranches; ++k) {
            const int32_t w = st.BranchWalls[k];
            if (w < 1 || w > kHeartWalls || walls[w] == 0) continue;
            if (!WallSeenIn(w, Work().CurrentLeadPresent) || !WallSeenIn(w, WA().earlier.PreviousLeadPresent) ||
                EarlierLacksWall(w))
                walls[w] = 0;
        }
        bool kept = false;
        for (int k = 1; k <= kStatementBranches; ++k) {
            const int32_t w = st.BranchWalls[k];
            if (w >= 1 && w <= kHeartWalls && walls[w] == 1) kept = true;
        }
        if (!kept) {
            SetStatus(s, kAbsent);
            return;
        }
    }
    din_rez& res = Result();
    if (IsOneOf(s, {kStatementChangeStTWorseStrongC, kStatementChangeStTWorseStrongB, kStatementChangeStTWorseModerateB, kStatementChangeStTWorseStrongA, kStatementChangeStTWorseModerateA}))
        res.Uh_Ul = 2;
    else if (res.Uh_Ul == 0)
        res.Uh_Ul = 1;
    for (int k = 1; k <= kStatementBranches; ++k) {
        const int32_t w = st.BranchWalls[k];
        if (w < 1 || w > kHeartWalls || walls[w] != 1) continue;
        if (IsOneOf(s, {kStatementChangeStTWorseStrongC, kStatementChangeStTWorseStrongB, kStatementChangeStTWorseStrongA}))
            res.rep_[w] = 3;
        else if (IsOneOf(s, {kStatementChangeStTWorseModerateB, kStatementChangeStTWorseModerateA}))
            res.rep_[w] = 2;
        else if (res.rep_[w] == 0)
            res.rep_[w] = 1;
        MarkBranchLeads(st, k);
    }
}

void CheckWallStatements() {
    const Uslp& order = CA().tables.StatementTables;
    for (int place = 1; place <= kStatementCount; ++place) {
        const int32_t s = order.StatementOrder[place];
        if (s < 1) break;
        for (int w : kWallChangeStatements)
            if (s == w && Status(s) > 2) CheckWallStatement(s);
    }
}

// Statement 72 stands only when the QRS amplitudes fell in more than five
// leads, the QRS width changed by 0.03 s or more, and hardly any lead rose.
void CheckStatement72() {
    if (!Present(kStatementChangeRWaveLoss)) return;
    const LeadLayoutState& layout = WA().layout;
    const Tpar& now = WA().meas.Measurements;
    const Tpar& before = WA().meas.PreviousMeasurements;
    int p = 0, q = 0;
    for (int slot = 1; slot <= layout.LeadCount; ++slot) {
        const int j = layout.LeadOrder[slot];
        if (WA().earlier.PreviousLeadPresent[j] != 1) continue;
        const long double a1 = static_cast<long double>(now.Values[j][kR]) + now.Values[j][kS];
        const long double a0 = static_cast<long double>(before.Values[j][kR]) + before.Values[j][kS];
        if (a0 - a1 > 4 || (a0 - a1 > 2 && a0 > 1.6 * a1))
            ++p;
        else if (a0 - a1 < -4)
            ++q;
        if (IsOneOf(j, {1, 2, 6, 8, 9, 10, 11, 12})) {
            const long double r_fall = static_cast<long double>(before.Values[j][kR]) - now.Values[j][kR];
            const long double s_fall = static_cast<long double>(before.Values[j][kS]) - now.Values[j][kS];
            const long double s_now = now.Values[j][kS];
            if (r_fall > 5 && std::fabs(s_fall) < 3 && s_fall < 0.2 * s_now && s_now > 10) ++q;
        }
    }
    const long double qrs_change = static_cast<long double>(before.Values[0][tpar::ecg_field::kQrs]) -
                                   now.Values[0][tpar::ecg_field::kQrs];
    if (p > 5 && std::fabs(qrs_change) >= 0.03 && q < 2) SetStatus(kStatementChangeRWaveLoss, kAbsent);
}

void ApplyFixedAbsorptions() {
    if (Present(kStatementChangeStTWorseStrongB) || Present(kStatementHyperacuteInfarction)) {
        if (Present(kStatementChangeStTWorseStrongB) && Present(kStatementHyperacuteInfarction)) SetStatus(kStatementChangeStTWorseStrongB, kAbsent);
        for (int s : {kStatementChangeStTWorseStrongC, kStatementChangeStTWorseModerateA, kStatementChangeStTWorseModerateB, kStatementChangeStTWorseStrongA})
            if (Present(s)) SetStatus(s, kAbsent);
        if (Present(kStatementChangeRepolarisationBetterA)) AbsorbStatement(kStatementChangeRepolarisationBetterA, kStatementChangeRepolarisationBetterB, 0);
    }
    if (Present(kStatementChangeStTWorseStrongC)) {
        if (Present(kStatementChangeStTWorseModerateA)) AbsorbStatement(kStatementChangeStTWorseModerateA, kStatementChangeStTWorseStrongC, 0);
        SetStatus(kStatementChangeStTWorseModerateB, kAbsent);
    }
    if (Present(kStatementChangeStTWorseModerateA)) SetStatus(kStatementChangeStTWorseModerateB, kAbsent);
    if (Present(kStatementChangeRepolarisationBetterA) && Present(kStatementChangeRepolarisationBetterB)) AbsorbStatement(kStatementChangeRepolarisationBetterB, kStatementChangeRepolarisationBetterA, 0);
    for (int s : {kStatementChangeInfarctionByWall, kStatementChangeInfarctionA, kStatementChangeInfarctionB, kStatementHyperacuteInfarction, kStatementChangeOtherE, kStatementChangeOtherD})
        if (Present(s)) {
            SetStatus(kTransitionStatement, kAbsent);
            break;
        }
}

}  // namespace

void AdjustChangedStatements() {
    WeakenGroupStatements();
    WriteIncreaseDecreaseLines();
    if (Result().sm_bl_ma != 0 && Present(kStatementChangeRepolarisationBetterA)) {
        if (Status(kStatementChangeRepolarisationBetterA) > Status(kStatementChangeRepolarisationBetterB)) SetStatus(kStatementChangeRepolarisationBetterB, Status(kStatementChangeRepolarisationBetterA));
        AbsorbStatement(kStatementChangeRepolarisationBetterA, kStatementChangeRepolarisationBetterB, 0);
    }
    MarkMovedTransitionZone();
    if (Present(kStatementChangeOtherD))
        for (int s : {kStatementChangeStTWorseStrongB, kStatementChangeStTWorseStrongC, kStatementChangeStTWorseModerateA, kStatementChangeStTWorseModerateB}) SetStatus(s, kAbsent);
    CheckWallStatements();
    CheckStatement72();
    ApplyFixedAbsorptions();
}

}  // namespace ecg::comparison
