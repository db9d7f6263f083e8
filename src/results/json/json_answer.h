// The JSON answer document of a request.
//
// Steps:
//   answer document     CreateDiagnJSON: the members in their fixed order
//                       (anamnesis, main parameters, parameters table, the
//                       analysis snapshot, the decision, with an earlier ECG
//                       the dynamic decisions and "dynamicRec", "commonRec",
//                       the codes, the RR texts, the short comment), in the
//                       answer's own text layout
//   main parameters     BuildMainParameters: "mainParameters", the rate,
//                       axis, intervals and QT values with their units; in
//                       verification mode the test-signal recognition and
//                       SetNormThresholds, the reference amplitudes of the
//                       recognised category
//   parameters table    BuildParametersTable: "parametersTable", ten per-lead
//                       columns as texts of twelve values
//   channel line list   ReadAnswerLineList: a conclusion channel's lines
//                       trimmed, blank lines dropped, each with its marker
//                       value
//   decision            BuildDecision: "decision", the abnormalities and the
//                       excluded findings read from conclusion channel 0, the
//                       re-recording and referral advice from the result
//                       codes and the level
//   dynamic decisions   BuildDynamicDecision: the comparison findings of
//                       channel 0 after its "8" marker;
//                       BuildSeriesDynamicDecision: the series
//                       recommendations of channel 2
//   recommendations     CommonRecommendation, DynamicsRecommendation and
//                       AbnormalityCodesText: "commonRec", "dynamicRec" and
//                       "abnormalityCodes"
//   RR texts            FormatRRIntervals: the fused QRS onsets of one lead
//                       group as the first position and the intervals, in
//                       milliseconds
//   text layout         RenderAnswerText: a JSON tree in the answer's own
//                       layout; AnswerNumberText: the decimal text of a value
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/analysis_limits.h"
#include "records/conclusion_records.h"
#include "records/patient_info.h"
#include "records/tpar.h"

namespace ecg {

// What the answer reads of the request besides the process-wide analysis
// and conclusion state: the two patient objects, the request's texts and
// flags, and the writer of the analysis snapshot ("FullParam"), which is
// called after the main parameters are built and gives the snapshot already
// in the answer's text layout.
struct AnswerRequest {
    const TPacientInfo& current;
    const TPacientInfo& previous;           // EcgId 0: the request holds no earlier ECG
    const std::string& rrIntervalsPrevious;  // RR text of the earlier ECG, taken after its analysis
    std::string& rrIntervals2Text;          // receives the RR text of lead group 2
    int32_t& normCategory;                  // receives the test-signal category (0 none)
    bool testSignalFlag;                    // the preparation's stepped-test-signal flag
    bool debugLog;
    std::function<std::string()> writeFullParamText;
};

// The JSON answer of the ECG now in the analysis work area and its
// conclusion (CA()): the whole document rendered in the answer's layout.
// Changes HeartRate, the measurement record (test-signal reference values),
// `normCategory` and `rrIntervals2Text`; logs the two-digit code list.  Any
// failure propagates and leaves `answer` unchanged.
void CreateDiagnJSON(AnswerRequest& request, std::string& answer);

// "commonRec": with an earlier ECG in the request and a dynamics code of a
// change (2 and above), the higher of that code and the conclusion level (the
// code alone beside level 0 or 8), with its grade's text; otherwise (no code,
// or the improvement's 1) the conclusion level and its text.  "dynamicRec": the dynamics code and its text when the reported ECG
// was compared with the earlier one, else code 0 with an empty text.  A
// grade above 8 or a dynamics code above 7 is a RangeError.
nlohmann::ordered_json CommonRecommendation(bool hasEarlierEcg, uint8_t level, uint8_t dynamicsCode);
nlohmann::ordered_json DynamicsRecommendation(bool comparisonRan, uint8_t dynamicsCode);

// "abnormalityCodes": result code 1 (also 0), then "," and each non-zero
// result code 2..10 in order.
std::string AbnormalityCodesText(const Zaklu& conclusion);

// One line of a conclusion channel as the answer's readers take it: the
// line trimmed of bytes up to 0x20 at both ends (never empty), and its
// marker value, the integer the whole trimmed line denotes within the
// 32-bit range, otherwise -1.
struct AnswerLine {
    std::string text;
    int value = -1;
    bool IsMarker() const { return value >= 0; }
};
using AnswerLineList = std::vector<AnswerLine>;

// The non-blank lines of conclusion channel `channel`, in order.
AnswerLineList ReadAnswerLineList(int channel);

// "decision" from the lines of channel 0 and the conclusion record: the
// abnormalities of the main section and of the excluded section, each with
// its explanation lines, the re-recording advice of the result codes, the
// referral advice and the urgency flag of the level.  The channel is not
// changed.
nlohmann::ordered_json BuildDecision(const Zaklu& conclusion);

// "dynamicDecision" (mode 0) and "dynamicDecisionwithBaseECG" (mode 1), the
// same object: the earlier ECG's number and date (an empty header when no
// earlier ECG was compared: `previous` null), the comparison findings of
// channel 0 after its "8" marker, and the dynamics code.  Logs "ab_n:" for
// each finding written out before its run has ended.
nlohmann::ordered_json BuildDynamicDecision(const TPacientInfo* previous, uint8_t dynamicsCode, int mode);

// "dynamicDecisionwitSeriesECG": the recommendation lines of channel 2 as
// pairs of style code and text before and after the "9" marker, and the
// recommendation line with its urgency marker.
nlohmann::ordered_json BuildSeriesDynamicDecision(uint8_t dynamicsCode);

// Short date of a date-time: day, month and the year modulo 100 separated
// by "-", day and month without leading zeros, the year with two digits.
std::string AnswerShortDate(TDateTime t);

// The RR text of one lead group from its fused QRS onsets (samples at 250
// per second, cycles 1..cycleCount); a cycle without a fused onset (0)
// stands its RR interval of `rrIntervals` (the group's CycleRrIntervals,
// element c - 1 ending at cycle c; none counts as 0) after the cycle before
// it.  Leaves `out` empty.
void FormatRRIntervals(const CheckedArray<int32_t, 1, kMaxCycles>& fusedOnsets,
                       const CheckedArray<int16_t, 0, kMaxCycles>& rrIntervals, int16_t cycleCount,
                       std::string& out);

// The RR text of lead group `group` of the ECG in the work area: its fused
// QRS onsets with its own RR intervals (FormatRRIntervals).
std::string GroupRrText(int16_t group);

// The answer's text of a JSON tree: "{ " members joined by ", " " }", each
// member "name" : value, "{}" for an empty object, arrays as "[ " .. " ]";
// strings with the JSON escapes, "/" and non-ASCII characters raw (a byte
// that is no part of a UTF-8 character is written as U+FFFD).
// A value made by PreRenderedAnswerText is written as it stands.
std::string RenderAnswerText(const nlohmann::ordered_json& value);
// A value whose answer text is written beforehand (kept as a binary value,
// which no other part of the answer uses).
nlohmann::ordered_json PreRenderedAnswerText(const std::string& text);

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
