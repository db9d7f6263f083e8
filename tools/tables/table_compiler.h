// The decision-table compiler: the readable source of a table set (JSON with
// comments, one object per record, symbols and units instead of raw codes)
// lowered to the folder description of table_format.h, with the checks that
// keep a set consistent with the engine that reads it.
//
// Source sections (one JSON object, gathered from the files of a source
// folder by ReadSourceFolder):
//   "Usl1" .. "Usl4"     conditions; "Usl5", "Usl6" rules ("bank":
//                        "dynamics" puts a rule into "ud5.dta"/"ud6.dta");
//   "Usl9", "Usl10"      comparison conditions: a column now against the
//                        earlier ECG ("Param", "PreviousParam", "Operation"
//                        incl. "B-A"), statements of either ECG
//                        ("Statements", "ecg", "Relation", "walls");
//   "Usl91"              increase and decrease lines ("Text", "Statements",
//                        "Gates": {"increase": term, "decrease": term})
//   "Usl7"               statements; "Usl8" phrases
//   "us0", "ud0"         order lists: [{"kind": 5, "rows": [...]}, ...]
//   "StatementOrder"     statement output order; "TableRows" {"7": [...]}
//   "Usl92"              {"Rows": [{"n": r, "RowStatement": s, ...}]}
//   "ust"                the explanation lines
//   "Tests", "Baselines" measurement vectors and the status each gives a
//                        statement (not compiled into the files); with a
//                        "Tests" section every statement that has a branch
//                        needs a vector that establishes it and one that
//                        does not
//
// The lead quantifier of a condition or rule row, its "in" (LowerLeads):
// "ecg", "rule_lead", {"first": [...]}, {"all": [...]}, {"min": m, "of":
// [...]}, {"most_of": [...]} (more than half of the listed leads that the
// recording holds; with "min": m at least m of them), "pairs", "companions".
//
// Steps of Compile:
//   numbering      explicit "n" first, then "auto" rows take the lowest free
//                  number that no fixed row of the engine holds
//   lowering       symbols, units, lead lists and references to raw fields
//   padding        gaps filled with inert rows (group 0; an always-false
//                  inter-lead row; a statement condition of no relation)
//   order lists    "us0"/"ud0", "usp", "ud92", "ust", empty flag files
//   checks         capacities, ranges, column use, quantifiers, references,
//                  rule order, statement order, sentinel reachability,
//                  composite rules nesting each other afresh in a cycle,
//                  the levels of the engine's rule stack taken by the
//                  evaluation and by a statement's leads and explanation
//                  (at most 16, no cycle), a rule over the companion leads
//                  nested where the order list decides it over the whole
//                  ECG (which has none), explanation lines longer than 255
//                  characters
// Every error is collected; Compile throws one CompileError listing all of
// them.  Warnings come back with the result.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ecg::table_compiler {

class CompileError : public std::runtime_error {
public:
    explicit CompileError(const std::vector<std::string>& errors);
    const std::vector<std::string>& errors() const { return errors_; }

private:
    std::vector<std::string> errors_;
};

struct CompiledSet {
    nlohmann::json description;  // table_format folder description, all twenty files
    nlohmann::json map;          // id -> {"file", "n"}, and the padded rows per file
    std::vector<std::string> warnings;
    // The statement tests of the "Tests" section: per vector "name",
    // "statement", "expect" ("present", "possible", "absent"), optional
    // "phrase" {"row", "flags"}, and the cells to set: "values" [row, column,
    // value], "ecg_codes" [code, value], "lead_codes" [lead, code, value].
    // A vector of a statement of the comparison also sets the statements of
    // both ECGs, "now" and "before" [statement, status, [walls]], and may
    // name the walls the statement must be localised in, "walls" [wall].
    nlohmann::json tests = nlohmann::json::array();
};

// The source sections of every "*.jsonc" file of `folder` (comments allowed;
// a section named twice is an error) and "explanations.txt" as "ust".
nlohmann::json ReadSourceFolder(const std::filesystem::path& folder);

// Parses one source text (JSON with comments).
nlohmann::json ParseSourceText(const std::string& text, const std::string& name);

CompiledSet Compile(const nlohmann::json& source);

// The words of a UTF-8 text that mix Latin and Cyrillic letters (a word: a
// run of letters, digits, hyphens and apostrophes).  Compile refuses a set
// whose texts hold one.
std::vector<std::string> MixedAlphabetWords(const std::string& text);

}  // namespace ecg::table_compiler
