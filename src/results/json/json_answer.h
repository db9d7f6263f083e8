// The JSON answer document of a request.
//
// Steps:
//   answer document     CreateDiagnJSON: the members in their fixed order,
//                       the anamnesis, the recommendation tables, the codes
//                       and the RR texts, in the answer's own text layout
//   main parameters     BuildMainParameters: "mainParameters", the rate,
//                       axis, intervals and QT values with their units; in
//                       verification mode the test-signal recognition and
//                       SetNormThresholds, the reference amplitudes of the
//                       recognised category
//   parameters table    BuildParametersTable: "parametersTable", ten per-lead
//                       columns as texts of twelve values
//   decision            "decision": abnormalities, excluded findings and the
//                       advice read from conclusion channel 0
//   dynamic decisions   the comparison findings from channel 0 after its
//                       marker, and the series recommendations of channel 2
//   RR texts            FormatRRIntervals: the fused QRS onsets of one lead
//                       group as the first position and the intervals, in
//                       milliseconds
//   text layout         RenderAnswerText: a JSON tree in the answer's own
//                       layout; AnswerNumberText: the decimal text of a value
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/analysis_limits.h"
#include "records/tpar.h"

namespace ecg {

// The answer: the client type (ConclusionProcess().ClientType,
// conclusion/process_context.h), the conclusion lines of channel 0 and
// fullParam, the analysis snapshot of the request's last item.
void CreateDiagnJSON(nlohmann::ordered_json fullParam, std::string& answer);

// The RR text of one lead group from its fused QRS onsets (samples at 250
// per second, cycles 1..cycleCount).  Leaves `out` empty.
void FormatRRIntervals(const CheckedArray<int32_t, 1, kMaxCycles>& fusedOnsets, int16_t cycleCount,
                       std::string& out);

// The answer's text of a JSON tree: "{ " members joined by ", " " }", each
// member "name" : value, "{}" for an empty object, arrays as "[ " .. " ]";
// strings with the JSON escapes, "/" and non-ASCII characters raw (a byte
// that is no part of a UTF-8 character is written as U+FFFD).
std::string RenderAnswerText(const nlohmann::ordered_json& value);

// Fixed-point text of a value with `decimals` decimals, "." separator, no
// blanks; a value that rounds to zero has no minus sign.
std::string AnswerNumberText(long double value, int decimals);

// Bounds of the texts of "mainParameters": a value text and the axis class
// text are cut to these many bytes.
inline constexpr std::size_t kMainValueTextBytes = 15;
inline constexpr std::size_t kAxisTextBytes = 30;

// "mainParameters" of the ECG now in the analysis work area, read from its
// measurement record (WA().meas.Measurements), the QT limit, the leads per
// group and the verification mode.  `testSignalFlag` is the preparation's
// stepped-test-signal flag of the request.  Sets `normCategory` (0 or the
// recognised test-signal category 1..19), the analysis HeartRate from the
// record's heart rate (not for a paced rhythm or a rate of 0) and, for a
// recognised category, the reference amplitudes of the record's lead rows.
nlohmann::ordered_json BuildMainParameters(bool testSignalFlag, int32_t& normCategory);

// Writes the reference values of test-signal category 1..19 into lead rows
// 1..12 of `record`: P+, P- (aVR), Q, R, R', S, T+, T- (aVR) and the Q
// duration.  Any other category is a RangeError.
void SetNormThresholds(Tpar& record, int32_t category);

// "parametersTable" of the ECG now in the analysis work area: ten lead
// columns of its measurement record, each as twelve values in lead order,
// every value followed by ";".  In verification mode, for the reference
// recording with an R' of about 10 in leads I and II (and no test-signal
// flag), values inside fixed windows are reported as the window's value;
// the record itself is not changed.  Logs "Pove=" in verification mode when
// `debugLog` is set.
nlohmann::ordered_json BuildParametersTable(bool testSignalFlag, bool debugLog);

}  // namespace ecg
