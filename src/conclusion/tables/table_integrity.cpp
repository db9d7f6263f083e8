#include "conclusion/tables/table_integrity.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "conclusion/tables/table_records.h"

namespace ecg {
namespace {

constexpr std::size_t kDigestDigits = 64;
// Kinds of a reference (table_records.h): conditions 1..4, composite rules
// 5, count rules 6, statements 7, comparison conditions 9 and 10.  Kind 8
// (phrases) and any other kind name no finding.
constexpr int32_t kCompositeRuleKind = 5;
constexpr int32_t kCountRuleKind = 6;
constexpr int32_t kStatementKind = 7;
constexpr int32_t kPhraseKind = 8;

bool NamesRow(int32_t kind) { return (kind >= 1 && kind <= 7) || kind == 9 || kind == 10; }

bool IsManifestFile(const std::string& name) {
    return std::find(kManifestFiles.begin(), kManifestFiles.end(), name) != kManifestFiles.end();
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The fields of a manifest line, separated by single blanks.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t blank = line.find(' ', from);
        fields.push_back(line.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
        if (blank == std::string::npos) return fields;
        from = blank + 1;
    }
}

bool IsDecimal(const std::string& s) {
    return !s.empty() && s.size() <= 12 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsDigest(const std::string& s) {
    return s.size() == kDigestDigits &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The rows loaded of the table a reference of `kind` reaches in a bank.
int RowsOf(const LoadedDecisionTables& t, int32_t kind, bool dynamics) {
    if (dynamics && (kind == kCompositeRuleKind || kind == kCountRuleKind)) return t.DynamicsBankRowCounts[kind];
    return t.TableRowCounts[kind];
}

std::string FileOf(int32_t kind, bool dynamics) {
    if (kind == 9 || kind == 10) return "ud" + std::to_string(kind) + ".dta";
    if (dynamics && (kind == kCompositeRuleKind || kind == kCountRuleKind)) return "ud" + std::to_string(kind) + ".dta";
    return "us" + std::to_string(kind) + ".dta";
}

// The references of one bank: its order list, the statements that list
// names, its composite and count rules.
class BankReferences {
public:
    BankReferences(const LoadedDecisionTables& t, bool dynamics, std::vector<std::string>& faults)
        : t_(t), dynamics_(dynamics), faults_(faults) {}

    void Check() {
        const std::set<int32_t> statements = OrderList();
        for (const int32_t s : statements) StatementTerms(s);
        const int rules = std::min(RowsOf(t_, kCompositeRuleKind, dynamics_), kCompositeRuleRows);
        for (int r = 1; r <= rules; ++r) RuleTerms(r);
        const int counts = std::min(RowsOf(t_, kCountRuleKind, dynamics_), kCountRuleRows);
        for (int r = 1; r <= counts; ++r) CountTerms(r);
        PhrasePrerequisites();
        if (!dynamics_) return;
        ClassGates();
        ChangeRowTerms();
        IncreaseDecreaseGates();
    }

private:
    // Whether row `row` of kind `kind` exists; otherwise a fault for the
    // referring `where`.
    bool Reaches(const std::string& where, int32_t kind, int32_t row) {
        const int rows = RowsOf(t_, kind, dynamics_);
        if (row >= 1 && row <= rows) return true;
        faults_.push_back(where + " names row " + std::to_string(row) + " of " + Quoted(FileOf(kind, dynamics_)) +
                          ", which holds " + std::to_string(std::max(rows, 0)));
        return false;
    }

    // The walk of the order list: composite rules, count rules and
    // statements; the statements it names that exist.
    std::set<int32_t> OrderList() {
        const Usl0& list = dynamics_ ? t_.DynamicsRuleList : t_.RuleList;
        const std::string file = dynamics_ ? "ud0.dta" : "us0.dta";
        std::set<int32_t> statements;
        int32_t kind = kCompositeRuleKind;
        for (int pos = 1; pos <= kRuleListEntries; ++pos) {
            const int32_t entry = list.Entries[pos];
            if (entry == 0) break;
            if (entry < 0) {
                kind = entry == INT32_MIN ? 0 : -entry;
                continue;
            }
            if (kind != kCompositeRuleKind && kind != kCountRuleKind && kind != kStatementKind) continue;
            if (Reaches(Quoted(file) + " entry " + std::to_string(pos), kind, entry) && kind == kStatementKind)
                statements.insert(entry);
        }
        return statements;
    }

    // The terms the statement evaluation reads: each branch of a kind that
    // names a finding other than a statement, the exception terms of such a
    // branch up to the first empty kind, and the check terms up to the
    // first empty kind.
    void StatementTerms(int32_t s) {
        const Usl7& st = t_.Statements[s];
        const std::string where = "\"us7.dta\" row " + std::to_string(s);
        for (int b = 1; b <= kStatementBranches; ++b) {
            const int32_t kind = st.BranchKinds[b];
            if (!NamesRow(kind) || kind == kStatementKind) continue;
            const std::string branch = where + " branch " + std::to_string(b);
            Reaches(branch, kind, st.BranchRows[b]);
            for (int x = 1; x <= kBranchExceptions && st.ExceptionKinds[b][x] >= 1; ++x) {
                if (!NamesRow(st.ExceptionKinds[b][x])) continue;
                Reaches(branch + " exception " + std::to_string(x), st.ExceptionKinds[b][x], st.ExceptionRows[b][x]);
            }
        }
        for (int j = 1; j <= kStatementChecks && st.CheckKinds[j] >= 1; ++j) {
            if (!NamesRow(st.CheckKinds[j])) continue;
            Reaches(where + " check " + std::to_string(j), st.CheckKinds[j], st.CheckRows[j]);
        }
    }

    // The prerequisites of the phrases of this bank (phrase bank 0 the
    // single-ECG conclusion, 1 the comparison) that are evaluated: a row
    // with a spacing, a phrase with a text, a prerequisite with a kind.
    void PhrasePrerequisites() {
        const int rows = std::min<int>(t_.TableRowCounts[kPhraseKind], kPhraseRows);
        for (int r = 1; r <= rows; ++r) {
            const Usl8& row = t_.PhraseRecords[r];
            if (row.PhraseBank != (dynamics_ ? 1 : 0) || row.Spacing <= 0) continue;
            for (int m = 1; m <= kPhrasesPerRow; ++m) {
                if (!(row.Texts[m] > " ")) continue;
                for (int c = 1; c <= kPhrasePrerequisites; ++c) {
                    const int32_t kind = row.PrereqKinds[m][c];
                    if (!NamesRow(kind)) continue;
                    Reaches("\"us8.dta\" row " + std::to_string(r) + " phrase " + std::to_string(m) +
                                " prerequisite " + std::to_string(c),
                            kind, row.PrereqRows[m][c]);
                }
            }
        }
    }

    // The class gate of the comparison's statements (statement kind 2) in
    // the statement order, read when both its kind and row are above 0.
    void ClassGates() {
        for (int place = 1; place <= kStatementCount; ++place) {
            const int32_t s = t_.StatementTables.StatementOrder[place];
            if (s < 1) break;
            if (s > std::min<int>(t_.TableRowCounts[kStatementKind], kStatementCount)) continue;
            const Usl7& st = t_.Statements[s];
            if (st.StatementKind != kStatementKindDynamics) continue;
            if (st.DynamicsValue3 <= 0 || st.DynamicsValue4 <= 0 || !NamesRow(st.DynamicsValue3)) continue;
            Reaches("\"us7.dta\" row " + std::to_string(s) + " class gate", st.DynamicsValue3, st.DynamicsValue4);
        }
    }

    // The gate and sub-conditions of every change row in use, each read
    // when its kind and row are above 0.
    void ChangeRowTerms() {
        const Usl92& d = t_.Ud92Record;
        for (int r = 1; r <= kChangeRows; ++r) {
            if (d.RowStatement[r] < 1) continue;
            const std::string where = "\"ud92.dta\" change row " + std::to_string(r);
            if (d.GateKind[r] > 0 && d.GateRow[r] > 0 && NamesRow(d.GateKind[r]))
                Reaches(where + " gate", d.GateKind[r], d.GateRow[r]);
            for (int a = 1; a <= kChangeSides; ++a)
                for (int k = 1; k <= kChangeSubConditions; ++k) {
                    const int32_t kind = d.SubKind[r][a][k];
                    const int32_t row = d.SubRow[r][a][k];
                    if (kind < 1 || row <= 0 || !NamesRow(kind)) continue;
                    Reaches(where + " side " + std::to_string(a) + " sub-condition " + std::to_string(k), kind, row);
                }
        }
    }

    // The increase and decrease gates of the lines of "ud91.dta" with a text.
    void IncreaseDecreaseGates() {
        const int rows = std::min<int>(t_.TableRowCounts[kUd91CountSlot], kIncreaseDecreaseRows);
        for (int r = 1; r <= rows; ++r) {
            const Usl91& row = t_.Ud91Records[r];
            if (!(row.Text > " ")) continue;
            for (int m = 1; m <= 2; ++m) {
                if (row.GateKinds[m] <= 0 || !NamesRow(row.GateKinds[m])) continue;
                Reaches("\"ud91.dta\" row " + std::to_string(r) + " gate " + std::to_string(m), row.GateKinds[m],
                        row.GateRows[m]);
            }
        }
    }

    // The terms of a composite rule up to the first empty kind.
    void RuleTerms(int r) {
        const Usl5& rule = dynamics_ ? t_.DynamicsCompositeRules[r] : t_.CompositeRules[r];
        for (int i = 1; i <= kRuleTerms && rule.TermKinds[i] > 0; ++i) {
            if (!NamesRow(rule.TermKinds[i])) continue;
            Reaches(Quoted(FileOf(kCompositeRuleKind, dynamics_)) + " row " + std::to_string(r) + " term " +
                        std::to_string(i),
                    rule.TermKinds[i], rule.TermRows[i]);
        }
    }

    void CountTerms(int r) {
        const Usl6& rule = dynamics_ ? t_.DynamicsCountRules[r] : t_.CountRules[r];
        for (int j = 1; j <= kCountRuleTerms; ++j) {
            if (!NamesRow(rule.TermKinds[j])) continue;
            Reaches(Quoted(FileOf(kCountRuleKind, dynamics_)) + " row " + std::to_string(r) + " term " +
                        std::to_string(j),
                    rule.TermKinds[j], rule.TermRows[j]);
        }
    }

    const LoadedDecisionTables& t_;
    const bool dynamics_;
    std::vector<std::string>& faults_;
};

}  // namespace

std::map<std::string, ManifestEntry> ParseManifest(const std::string& text, std::vector<std::string>& faults) {
    std::map<std::string, ManifestEntry> entries;
    const std::string manifest = Quoted(kManifestFile);
    std::size_t from = 0;
    int number = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        ++number;
        const std::vector<std::string> f = Fields(line);
        if (f.size() != 3 || !IsDecimal(f[1]) || !IsDigest(f[2])) {
            faults.push_back(manifest + " line " + std::to_string(number) + " is not \"name size sha256\"");
            continue;
        }
        if (!IsManifestFile(f[0])) {
            faults.push_back(manifest + " line " + std::to_string(number) + " names no table file");
            continue;
        }
        if (entries.count(f[0]) != 0) {
            faults.push_back(manifest + " names " + Quoted(f[0]) + " twice");
            continue;
        }
        entries[f[0]] = ManifestEntry{std::stoull(f[1]), f[2]};
    }
    for (const char* name : kManifestFiles)
        if (entries.count(name) == 0) faults.push_back(Quoted(name) + " is not in " + manifest);
    return entries;
}

std::vector<std::string> ReferencesBeyondTables(const LoadedDecisionTables& t) {
    std::vector<std::string> faults;
    BankReferences(t, false, faults).Check();
    BankReferences(t, true, faults).Check();
    return faults;
}

}  // namespace ecg
