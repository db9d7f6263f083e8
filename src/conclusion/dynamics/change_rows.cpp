// The change rows of the comparison ("ud92.dta"): for each of the 52 rows,
// the statement it watches either disappeared since the earlier ECG (side
// 2: "-Не регистрируется ") or appeared, or changed into a worse class
// (side 1: "-Отмеч. появление ").  A row is passed over when the leads its
// statement needs are missing in either ECG of differing lead sets, when its
// gate does not hold, when a related statement explains the change, or when
// a matching sub-condition says the change is not to be reported.  The
// classes of the written rows go to T_92 and to the worst change class, and
// those of the appearances to the dynamics code as well; the QRS-width and
// atrial statements also mark sm_bl_ma.
#include <initializer_list>
#include <string>

#include "analysis/work_area.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/dynamics/change_statements.h"
#include "conclusion/tables/fixed_rows.h"

namespace ecg::comparison {
namespace {

constexpr int kGoneText = 761;     // "-Не регистрируется "
constexpr int kAppearedText = 762; // "-Отмеч. появление "

constexpr int kAppeared = 1;  // side of a statement that appeared or changed
constexpr int kGone = 2;      // side of a statement that disappeared

// sm_bl_ma: the QRS narrowed or a wide-QRS statement went (1), the QRS
// widened or one came (2), an atrial statement went (3) or came (4).
constexpr uint8_t kQrsNarrowed = 1;
constexpr uint8_t kQrsWidened = 2;
constexpr uint8_t kAtrialGone = 3;
constexpr uint8_t kAtrialCame = 4;
// A QRS change beyond 0.02 s counts as narrowing or widening.
constexpr long double kQrsStep = 0.02;

// Change rows 35 and 38 report a statement present in both ECGs only when it
// is new.
constexpr int kNewOnlyRows[] = {35, 38};
// Statement 7 needs its leads in both ECGs.
constexpr int kLeadBoundStatement = kStatementFocalConductionBlock;
// Statement 37 is not reported as gone while any of these is present now.
constexpr int kAtrialOverStatement = kStatementSinusArrhythmia;
constexpr int kAtrialOverriders[] = {55, 35, 87, 48, 46, 86};

uint8_t& SmBlMa() { return Result().sm_bl_ma; }
long double QrsNow() { return WA().meas.Measurements.Values[0][tpar::ecg_field::kQrs]; }
long double QrsBefore() { return WA().meas.PreviousMeasurements.Values[0][tpar::ecg_field::kQrs]; }
bool IsOneOf(int s, std::initializer_list<int> set) {
    for (int v : set)
        if (v == s) return true;
    return false;
}

// With differing lead counts, statements tied to leads need them in both
// ECGs.
bool LeadsAllowRow(int s) {
    const LeadPresence& now = Work().CurrentLeadPresent;
    const LeadPresence& before = WA().earlier.PreviousLeadPresent;
    const auto all = [&](std::initializer_list<int> leads) {
        for (int l : leads)
            if (now[l] != 1 || before[l] != 1) return false;
        return true;
    };
    const auto any = [](const LeadPresence& p, std::initializer_list<int> leads) {
        for (int l : leads)
            if (p[l] == 1) return true;
        return false;
    };
    if (WA().layout.LeadCount == WA().earlier.PreviousLeadCount) return true;
    if (s == kStatementLeftPosteriorFascicularBlock || s == kStatementLeftAnteriorFascicularBlock) return all({1, 2, 3, 5, 6});
    if (s == kStatementRightPrecordialConduction || s == kStatementRightBundleBranchBlock || s == kStatementTransientRbbb) return any(now, {7, 8}) && any(before, {7, 8});
    if (s == kStatementLeftBundleBranchBlock || s == kStatementTransientLbbb) return any(now, {11, 12, 1, 2}) && any(before, {11, 12, 1, 2});
    return true;
}

bool RowGateHolds(const Usl92& t, int r) {
    if (t.GateKind[r] <= 0 || t.GateRow[r] <= 0) return true;
    const uint8_t v = GateValue(t.GateKind[r], t.GateRow[r]);
    return !((t.GateNegation[r] == 0 && v == 0) || (t.GateNegation[r] == 1 && v == 1));
}

// Whether sub-condition k of side a of row r is tested and matches.
bool SubConditionMatches(const Usl92& t, int r, int a, int k) {
    const int32_t kind = t.SubKind[r][a][k], row = t.SubRow[r][a][k];
    if (kind < 1 || row <= 0) return false;
    const uint8_t v = GateValue(kind, row);
    const int32_t negation = t.SubNegation[r][a][k];
    return (v == 1 && negation == 0) || (v == 0 && negation == 1);
}

// A related statement (from the statement's list of related statements)
// that moved the other way: present now and not before (`cameNow`), or gone
// now and present before.
bool RelatedStatementMoved(int s, bool cameNow) {
    const LoadedDecisionTables& tables = CA().tables;
    const int32_t entry = tables.Statements[s].TableIndex;
    if (entry <= 0) return false;
    for (int j = 1; j <= kRelatedStatements; ++j) {
        const int32_t t = tables.StatementTables.TableRows[entry][j];
        if (t <= 0 || t == s) continue;
        if (cameNow && Status(t) > 1 && EarlierStatus(t) < 2) return true;
        if (!cameNow && Status(t) < 2 && EarlierStatus(t) > 1) return true;
    }
    return false;
}

// Statement 7 is reported only where the leads it was found in are present
// in the other ECG too (all of them, or all but one of at least two).
bool LeadMarksCovered(const StatementLeadMarkTable& marks, const LeadPresence& present, int lastLead) {
    int c = 0, n = 0;
    for (int j = 1; j <= lastLead; ++j) {
        if (marks[kLeadBoundStatement][j] != 1) continue;
        ++c;
        if (present[j] == 1) ++n;
    }
    return n == c || (n > 1 && n >= c - 1);
}

// The statement line: the prefix, the phrases set before the text, the
// text, the phrases set after it.  `phrases` are the flags of the ECG the
// statement belongs to.
void WriteStatementLine(int s, int prefix, const din_& phrases) {
    const LoadedDecisionTables& t = CA().tables;
    const Usl7& st = t.Statements[s];
    const auto write_phrases = [&](int spacing) {
        for (int p = 1; p <= kStatementPhrases; ++p) {
            const int row_number = st.Phrases[p];
            if (row_number == 0) continue;
            const Usl8& row = t.PhraseRecords[row_number];
            if (row.Spacing != spacing) continue;
            for (int m = 1; m <= kPhrasesPerRow; ++m) {
                if (phrases.PhraseFlags[row.Number][m + 1] == 0) continue;
                ConclWrite(ONEECG, spacing == 2 ? row.Texts[m] + " " : " " + row.Texts[m]);
            }
        }
    };
    ConclWrite(ONEECG, Phrase(prefix));
    write_phrases(2);
    ConclWrite(ONEECG, st.Text);
    write_phrases(1);
    ConclWriteLn(ONEECG, "");
}

// Side 2: the statement was definite before and is not present now.
void ReportGone(const Usl92& t, int r, int s) {
    din_rez& res = Result();
    if ((s == kStatementTransientRbbb && Status(kStatementRightBundleBranchBlock) > 3) || (s == kStatementTransientLbbb && Status(kStatementLeftBundleBranchBlock) > 3) || (s == kStatementTransientIvcd && Status(kStatementNonspecificIvcd) > 3))
        SmBlMa() = kQrsNarrowed;
    if (RelatedStatementMoved(s, true)) return;
    if ((IsOneOf(s, {kStatementRightBundleBranchBlock, kStatementLeftBundleBranchBlock, kStatementNonspecificIvcd}) && QrsNow() < QrsBefore() - kQrsStep) || (s == kStatementRightBundleBranchBlock && Status(kStatementLeftBundleBranchBlock) > 3) ||
        (s == kStatementLeftBundleBranchBlock && Status(kStatementRightBundleBranchBlock) > 3))
        SmBlMa() = kQrsNarrowed;
    else if (s == kStatementAtrialFibrillation || s == kStatementAtrialFlutter)
        SmBlMa() = kAtrialGone;
    if (s == kStatementTachycardia && EarlierStatus(kStatementBradycardia) != 0) return;
    if (s == kStatementLeftAnteriorFascicularBlock && CA().ecg.findings.FindingFlags.V10[kChangeConditionNoInferiorScarNow] == 0) return;
    if (s == kLeadBoundStatement &&
        !LeadMarksCovered(CA().carried.StatementLeadMarksSingle, Work().CurrentLeadPresent, kMarkedLeadSlots))
        return;
    if (s == kAtrialOverStatement)
        for (int o : kAtrialOverriders)
            if (Status(o) != 0) return;
    bool matched = false;
    for (int k = 1; k <= kChangeSubConditions && !matched; ++k) {
        if (!SubConditionMatches(t, r, kGone, k)) continue;
        matched = true;
        if (t.RowClass[r][kGone][k] == 0) return;
        if (t.RowClass[r][kGone][k] == 1) {
            Work().ImprovementSeen = 1;
            res.T_92[r] = 1;
        }
    }
    if (!matched && t.RowClass[r][kGone][0] == 1) {
        Work().ImprovementSeen = 1;
        res.T_92[r] = 1;
    }
    res.r_din = 1;
    WriteStatementLine(s, kGoneText, CA().carried.PreviousStatementResults);
}

// Side 1: the statement is present now; reported when it is new, or when a
// sub-condition gives it a worse class.
void ReportAppeared(const Usl92& t, int r, int s) {
    din_rez& res = Result();
    if ((s == kStatementTransientRbbb && EarlierStatus(kStatementRightBundleBranchBlock) > 3) || (s == kStatementTransientLbbb && EarlierStatus(kStatementLeftBundleBranchBlock) > 3) || (s == kStatementTransientIvcd && EarlierStatus(kStatementNonspecificIvcd) > 3))
        SmBlMa() = kQrsNarrowed;
    int32_t c = 0;
    for (int k = 1; k <= kChangeSubConditions; ++k) {
        if (!SubConditionMatches(t, r, kAppeared, k)) continue;
        const int32_t cls = t.RowClass[r][kAppeared][k];
        if (cls < 2) return;
        if (cls > c) c = cls;
    }
    const bool new_only = IsOneOf(r, {kNewOnlyRows[0], kNewOnlyRows[1]});
    if (!(EarlierStatus(s) < 2 || (c > 0 && !new_only))) return;
    if (c == 0 && RelatedStatementMoved(s, false)) return;
    if (s == kStatementLeftAnteriorFascicularBlock && CA().ecg.findings.FindingFlags.V10[kChangeConditionInferiorScarBefore] != 0) return;
    if ((IsOneOf(s, {kStatementRightBundleBranchBlock, kStatementLeftBundleBranchBlock, kStatementNonspecificIvcd}) && QrsNow() > QrsBefore() + kQrsStep) || (s == kStatementRightBundleBranchBlock && EarlierStatus(kStatementLeftBundleBranchBlock) > 3) ||
        (s == kStatementLeftBundleBranchBlock && EarlierStatus(kStatementRightBundleBranchBlock) > 3))
        SmBlMa() = kQrsWidened;
    else if ((s == kStatementAtrialFibrillation || s == kStatementAtrialFlutter) && SmBlMa() == 0)
        SmBlMa() = kAtrialCame;
    if (s == kLeadBoundStatement &&
        !LeadMarksCovered(CA().ecg.explanation.StatementLeadMarks, WA().earlier.PreviousLeadPresent, 12))
        return;
    if (c == 0) c = t.RowClass[r][kAppeared][0];
    if (c != 0) {
        RaiseWorstChange(c);
        res.T_92[r] = ToByte(c);
    }
    // A finding named as new is a change: its class is the dynamics code
    // too, so the appearance never stands beside "no change".
    RaiseDynamicsCode(c);
    res.r_din = 2;
    WriteStatementLine(s, kAppearedText, CA().ecg.result.CurrentStatementResults);
}

}  // namespace

void WriteChangeRows() {
    const Usl92& t = CA().tables.Ud92Record;
    for (int r = 1; r <= kChangeRows; ++r) {
        const int32_t s = t.RowStatement[r];
        if (s < 1) continue;
        if (!LeadsAllowRow(s)) continue;
        if (!RowGateHolds(t, r)) continue;
        const uint8_t now = Status(s);
        if (now < 2 && EarlierStatus(s) > 3)
            ReportGone(t, r, s);
        else if (now >= 2 && now <= kPresentWithWalls)
            ReportAppeared(t, r, s);
    }
}

}  // namespace ecg::comparison
