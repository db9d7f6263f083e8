// The conclusion code lists: the codes of the selected statements in the
// forms the answer documents carry.
//
// Steps:
//   presence test     HasResultCode: a statement number among the ten result
//                     codes of the conclusion
//   dotted codes      BuildEKCodes: the dotted classification codes of the
//                     selected statements, refined by finding flags, with
//                     the wall codes of the infarction statements
//                     (AddEKCodes10_3)
//   two-digit codes   BuildRohmineCodes: the distinct two-digit codes of the
//                     selected statements (MapRohmineCode), sorted
//   fixed-order list  BuildCodeList01to30: the codes 01..30 in their fixed
//                     order, base64 of the text
//
// The lists read the ten result codes, the finding flags of the single-ECG
// rule walk (V1 code conditions, V2 threshold conditions, V5 composite
// rules, V7 statement statuses) and the statement walls; a result of 1 and a
// result of 2 or more (a lead count, a status grade) are different answers,
// so each condition tests the value it names.  They write nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/checked.h"
#include "conclusion/tables/table_records.h"
#include "records/conclusion_records.h"

namespace ecg {

// [statement 1..127][wall 1..7]: 1 = the wall is involved.
using StatementWalls = CheckedArray<CheckedArray<uint8_t, 1, kHeartWalls>, 1, kStatementCount>;

// What the code lists read.  `findings` must hold the results of the
// single-ECG walk: after a comparison with an earlier ECG that is the copy
// of the single-ECG bank's results kept aside before the banks switched.
struct CodeListSource {
    const Zaklu& conclusion;
    const Sled& findings;
    const StatementWalls& walls;
};

// The conclusion, finding flags and walls of the ECG just concluded (CA()).
CodeListSource CurrentCodeListSource();

// True when `code` is one of the ten result codes of `conclusion`.
bool HasResultCode(const Zaklu& conclusion, int32_t code);
bool HasResultCodeByte(const Zaklu& conclusion, uint8_t code);

// Statement 45 as the ventricular rhythm it names: selected, and not in
// the form of a wide-QRS tachycardia (phrase 1 of its form row), which
// names the wide complexes at a fast rate and no origin (a flutter or a
// sinus rhythm conducted with a bundle-branch block looks the same).  The
// lists and documents give an origin, idioventricular or ventricular, to
// this form of 45 alone.
bool HasVentricularRhythmOrigin(const CodeListSource& source);

// The dotted codes in evaluation order, duplicates kept; empty when no
// statement gives one.
std::vector<std::string> BuildEKCodes(const CodeListSource& source);

// Appends the wall codes of statement 1..127 for each wall flagged exactly 1,
// walls 1..7 in order.
void AddEKCodes10_3(std::vector<std::string>& list, const StatementWalls& walls, int statement);

// The two-digit value of one working slot (statement code, the flag and
// the row number it was set from), 0 = none.
int32_t MapRohmineCode(uint8_t code, uint8_t flag, int16_t row);

// The distinct two-digit values in ascending order, each as two digits,
// without separator; "" when there is none.
std::string BuildRohmineCodes(const CodeListSource& source);

// The two-digit codes 01..30 in their fixed order, each at most once, as
// base64 of the text.
std::string BuildCodeList01to30(const CodeListSource& source);

}  // namespace ecg
