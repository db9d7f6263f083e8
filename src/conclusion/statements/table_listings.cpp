// Table listings: whole records of the statement, phrase and comparison
// tables in the listing format, for reading the decision tables as text.
// The conditions a record refers to are printed by the printers of their
// kinds, so the listing format must be selected (ExplanationMode 0) for
// them to show their rows whole.
//
//   statement   number, text, code, kind, grade, explanation switch; its
//               change classes; its phrases; its check terms; one line per
//               branch with wall and exception terms
//   phrase      number, place; per phrase its text and prerequisites
//   increase    number, text, statements, the increase and decrease gates
//   changes     per change row the statement, classes, gate, group list and
//               the sub-conditions of both sides
#include <string>

#include "base/checked.h"
#include "base/conclusion_store.h"
#include "base/phrase_table.h"
#include "conclusion/conclusion_area.h"
#include "conclusion/statements/explanation_printers.h"
#include "conclusion/statements/explanation_texts.h"
#include "conclusion/statements/statements.h"

namespace ecg {
namespace {

using namespace explain;

constexpr int kLastGrade = 8;          // advice grades 0..8
constexpr int kLastChangeClass = 7;    // change classes 0..7
constexpr int kShownWallChars = 9;     // characters of a wall name in a branch line
constexpr int kChangeCodeWidth = 11;   // a statement code in the change-row lines

void Write(std::string_view text) { ConclWrite(ONEECG, std::string(text)); }
void EndLine(std::string_view text = {}) { ConclWriteLn(ONEECG, std::string(text)); }

std::string Int(long long v, int width = 0) { return IntToStrPadded(ToInt32(v), width); }

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The first n characters of a UTF-8 text.
std::string FirstChars(const std::string& text, int n) {
    std::size_t i = 0;
    for (int k = 0; k < n && i < text.size(); ++k) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

// A term reference "kind.row".
std::string TermText(int32_t kind, int32_t row) { return Int(kind) + "." + Int(row); }

// A change class with its dynamics text, or the marker of a class outside
// 0..7.
std::string ChangeClassText(int32_t v) {
    if (v < 0 || v > kLastChangeClass) return Phrase(kBadAdvice);
    return Int(v) + "." + Phrase(kDynamicsTextBase + v);
}

// A condition that a record refers to, by the printer of its kind; rules,
// statements and phrases by their reference alone.  Ends the line.
void ListCondition(int32_t kind, int32_t row) {
    CurrentConditionRows& current = CA().ecg.current;
    switch (kind) {
    case 1: current.CodeConditionPtr = ToInt16(row); return ExplainCodeCondition();
    case 2: current.ThresholdConditionPtr = ToInt16(row); return ExplainThresholdCondition();
    case 3: current.ArithmeticConditionPtr = ToInt16(row); return ExplainArithmeticCondition();
    case 4: current.InterLeadConditionPtr = ToInt16(row); return ExplainInterLeadCondition();
    case 9: current.ComparisonConditionPtr = ToInt16(row); return ExplainComparisonCondition();
    case 10: current.DynamicsConditionPtr = ToInt16(row); return ExplainDynamicsCondition();
    default: return EndLine(TermText(kind, row));
    }
}

void ListStatementHeader(const Usl7& s) {
    Write(Phrase(kStatementHeader) + Int(s.Number, 3) + " ");
    EndLine(s.Text);
    Write(" " + s.Code);
    if (s.StatementKind == 1) Write(Phrase(kExcluding));
    if (s.StatementKind == 2) Write(Phrase(kInDynamics));
    if (s.Severity != 0) {
        if (s.Severity > kLastGrade) ThrowIndexError(s.Severity, 0, kLastGrade);
        Write("    " + Phrase(kRecommendationBase + s.Severity));
    }
    if (s.WriteOption == 0) Write(Phrase(kUnexplained));
    EndLine();
}

void ListChangeClasses(const Usl7& s) {
    if (s.DynamicsValues[1] > 0 || s.StatementKind == 2) EndLine(ChangeClassText(s.DynamicsValues[1]));
    if (s.DynamicsValue3 > 0 && s.DynamicsValue4 > 0) {
        Write(ChangeClassText(s.DynamicsValues[2]) + Phrase(kWhen));
        if (s.DynamicsValue5 > 0) Write(Phrase(kNot));
        EndLine(TermText(s.DynamicsValue3, s.DynamicsValue4));
    }
}

void ListChecks(const Usl7& s) {
    bool any = false;
    for (int k = 1; k <= kStatementChecks; ++k) {
        if (s.CheckKinds[k] <= 0) continue;
        if (!any) Write(Phrase(kSuppressedBy));
        any = true;
        Write("  " + TermText(s.CheckKinds[k], s.CheckRows[k]) + (s.CheckFlags[k] != 0 ? "*" : ""));
    }
    if (any) EndLine();
}

void ListBranches(const Usl7& s) {
    for (int b = 1; b <= kStatementBranches; ++b) {
        if (s.BranchKinds[b] <= 0) continue;
        Write(Int(b) + "- " + Int(s.BranchKinds[b]) + "." + Int(s.BranchRows[b], 3) + " ");
        const int32_t wall = s.BranchWalls[b];
        if (wall >= 1 && wall <= kHeartWalls) Write(FirstChars(Phrase(kWallNameBase + wall), kShownWallChars));
        if (s.BranchFlags[b] != 0) Write(Phrase(kExceptWhen));
        for (int x = 1; x <= kBranchExceptions && s.ExceptionKinds[b][x] >= 1; ++x)
            Write("  " + TermText(s.ExceptionKinds[b][x], s.ExceptionRows[b][x]) +
                  (s.ExceptionFlags[b][x] != 0 ? "*" : ""));
        EndLine();
    }
}

}  // namespace

void ListStatementRecord() {
    EndLine();
    const Usl7& s = CA().tables.Statements[CA().ecg.current.StatementPtr];
    if (IsBlank(s.Text)) {
        Write(Phrase(kStatementHeader) + Int(s.Number, 3) + " ");
        return EndLine(kEmptyRecord);
    }
    ListStatementHeader(s);
    ListChangeClasses(s);
    for (int p = 1; p <= kStatementPhrases; ++p) {
        if (s.Phrases[p] == 0) continue;
        Write(Phrase(kRefinedBy));
        CA().ecg.current.PhraseRecordPtr = s.Phrases[p];
        ListPhraseRecord();
    }
    ListChecks(s);
    ListBranches(s);
}

void ListPhraseRecord() {
    const Usl8& r = CA().tables.PhraseRecords[CA().ecg.current.PhraseRecordPtr];
    Write(std::string(kPhraseHeader) + Int(r.Number, 2));
    if (r.Spacing == 0) return EndLine(kEmptyRecord);
    EndLine(Phrase(r.Spacing == 1 ? kAfterStatement : kBeforeStatement));
    for (int b = 1; b <= kPhrasesPerRow; ++b) {
        if (IsBlank(r.Texts[b])) continue;
        EndLine(Phrase(kPhraseText) + Int(b) + "  " + r.Texts[b]);
        bool first = true;
        for (int c = 1; c <= kPhrasePrerequisites; ++c) {
            const int32_t kind = r.PrereqKinds[b][c];
            if (kind == 0) continue;
            Write(Phrase(first ? kIf : kAndIf));
            first = false;
            if (r.PrereqStates[b][c] == 1) Write(Phrase(kNot));
            ListCondition(kind, r.PrereqRows[b][c]);
        }
    }
}

void ListRecommendationRecord() {
    const LoadedDecisionTables& t = CA().tables;
    const Usl91& r = t.Ud91Records[CA().ecg.current.Ud91RecordPtr];
    Write(Phrase(kIncreaseHeader) + Int(r.Number) + " ");
    EndLine(r.Text);
    EndLine();
    for (int i = 1; i <= 4; ++i) {
        const int32_t s = r.StatementList[i];
        if (s <= 0) continue;
        EndLine(Int(i, 2) + " " + Int(s) + "." + t.Statements[s].Code);
    }
    const int headers[2] = {kIncreasesWhen, kDecreasesWhen};
    for (int g = 1; g <= 2; ++g) {
        Write(Phrase(headers[g - 1]));
        if (r.GateKinds[g] > 0)
            ListCondition(r.GateKinds[g], r.GateRows[g]);
        else
            EndLine();
    }
}

void ListDynamicsItems() {
    const LoadedDecisionTables& t = CA().tables;
    const Usl92& d = t.Ud92Record;
    EndLine(Phrase(kChangeRowsHeader));
    for (int r = 1; r <= kChangeRows; ++r) {
        const int32_t s = d.RowStatement[r];
        if (s <= 0) continue;
        const Usl7& statement = t.Statements[s];
        std::string code = statement.Code;
        if (code.size() < kChangeCodeWidth) code.append(kChangeCodeWidth - code.size(), ' ');
        Write(Int(r, 2) + " " + Int(s, 3) + " " + code);
        for (int a = 1; a <= kChangeSides; ++a) Write("\t" + Int(d.RowClass[r][a][0]));
        if (d.GateKind[r] > 0 && d.GateRow[r] > 0) {
            Write(Phrase(kWhen));
            if (d.GateNegation[r] != 0) Write(Phrase(kNot));
            Write(TermText(d.GateKind[r], d.GateRow[r]));
        }
        if (statement.TableIndex >= 1 && statement.TableIndex <= kStatementTableEntries) {
            Write(Phrase(kChangeGroup));
            for (int k = 1; k <= kRelatedStatements; ++k) {
                const int32_t related = t.StatementTables.TableRows[statement.TableIndex][k];
                if (related > 0) Write(" " + Int(related));
            }
        }
        EndLine();
        const int headers[kChangeSides] = {kOnAppearance, kOnAbsence};
        for (int a = 1; a <= kChangeSides; ++a) {
            for (int k = 1; k <= kChangeSubConditions; ++k) {
                if (d.SubKind[r][a][k] < 1) continue;
                Write(Phrase(headers[a - 1]) + Int(d.RowClass[r][a][k]) + "\t");
                if (d.SubNegation[r][a][k] != 0) Write(Phrase(kNot));
                EndLine(TermText(d.SubKind[r][a][k], d.SubRow[r][a][k]));
            }
        }
    }
}

}  // namespace ecg
