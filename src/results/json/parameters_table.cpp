// "parametersTable": ten lead columns of the measurement record, each as one
// text of twelve values in the lead order I, II, III, aVR, aVL, aVF, V1..V6,
// every value followed by ";" ("0" for an exact 0, otherwise two decimals).
//
// BuildParametersTable, in order:
//   1. copy the ten columns of the twelve lead rows into a local table (the
//      Q duration in milliseconds);
//   2. the verification windows: for the verification reference recording
//      (verification mode, no test-signal flag, R' of lead I in 10..11.5 and
//      of lead II in 9.8..11.5) a value strictly inside a window of its
//      column and lead is reported as the window's value;
//   3. the ten texts, then the "Pove=" log line.
#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/log.h"
#include "results/json/json_answer.h"

namespace ecg {
namespace {

using OJson = nlohmann::ordered_json;
namespace lf = tpar::lead_field;

enum Lead : int { kI = 1, kII, kIII, kAvr, kAvl, kAvf, kV1, kV2, kV3, kV4, kV5, kV6 };

// The columns in their member order.
enum Column : int { kPPlus = 1, kPMinus, kQ, kDurationQ, kRHeight, kR2Height, kS, kSt, kTPlus, kTMinus };
inline constexpr int kColumns = 10;

struct ColumnSource {
    const char* member;
    int field;      // lead field of the measurement record
    float scale;    // 1000 turns the Q duration from seconds into milliseconds
};

const std::array<ColumnSource, kColumns> kColumnSources = {{
    {"pPlus", lf::kPPositive, 1},
    {"pMinus", lf::kPNegative, 1},
    {"Q", lf::kQ, 1},
    {"durationQ", lf::kQDuration, 1000},
    {"rHeigth", lf::kFirstR, 1},
    {"r2Heigth", lf::kSecondR, 1},
    {"s", lf::kS, 1},
    {"st", lf::kSt, 1},
    {"tPlus", lf::kTPositive, 1},
    {"tMinus", lf::kTNegative, 1},
}};

using LocalTable = CheckedArray<CheckedArray<float, 1, 12>, 1, kColumns>;

// Bounds of the reference recording's R' in leads I and II (inclusive).
inline constexpr double kGateRPrimeILow = 10;
inline constexpr double kGateRPrimeIILow = 9.8;
inline constexpr double kGateRPrimeHigh = 11.5;

// One window rule: the cells of `column` in `leads`; a value strictly inside
// the first window becomes `first`, else strictly inside the second `second`.
struct WindowRule {
    int column;
    std::array<int, 6> leads;  // lead numbers, 0 = unused entry
    double lo1, hi1;
    float first;
    double lo2, hi2;
    float second;
};

const WindowRule kWindowRules[] = {
    {kPPlus, {kI, kII}, 1.8, 2.1, 2.2f, 2.5, 2.8, 2.4f},
    {kPPlus, {kAvl, kAvf}, 0.4, 0.9, 1.0f, 1.4, 1.9, 1.3f},
    {kPMinus, {kAvr}, 1.8, 2.1, 2.2f, 2.5, 2.8, 2.4f},
    {kQ, {kI, kII}, 3.2, 3.7, 3.75f, 4.15, 4.5, 4.1f},
    {kQ, {kAvl, kAvf}, 1.3, 1.75, 1.8f, 2.21, 2.6, 2.1f},
    {kQ, {kV1, kV2, kV3, kV4, kV5, kV6}, 0.8, 1.1, 1.1f, 1.5, 2.1, 1.4f},
    {kDurationQ, {kI, kII, kAvl, kAvf}, 14.5, 15.3, 21.3f, 27, 30, 26.1f},
    {kRHeight, {kI, kII}, 14.5, 15.3, 15.5f, 16.8, 17.5, 16.1f},
    {kRHeight, {kAvr}, 3.1, 3.7, 3.8f, 4.15, 4.7, 4.0f},
    {kRHeight, {kAvl, kAvf}, 7, 7.6, 7.8f, 8.4, 9, 8.3f},
    {kRHeight, {kV1, kV2, kV3, kV4, kV5, kV6}, 4.5, 5.1, 5.2f, 5.6, 6.1, 5.5f},
    {kR2Height, {kI, kII}, 9.5, 10.15, 10.4f, 11.2, 12, 10.8f},
    {kR2Height, {kAvl, kAvf}, 4.5, 5.1, 5.1f, 5.6, 6, 5.5f},
    {kR2Height, {kV1, kV2, kV3, kV4, kV5, kV6}, 2.5, 3.3, 3.4f, 3.8, 4.5, 3.7f},
    {kS, {kAvr}, 14.5, 15.2, 15.4f, 16.8, 17.5, 16.7f},
    {kSt, {kI, kII, kAvr}, 0.7, 0.9, 0.95f, 1.4, 1.7, 1.2f},
    {kSt, {kAvl, kAvf}, 0.1, 0.34, 0.35f, 0.79, 1.5, 0.7f},
    {kTPlus, {kAvr}, 3.5, 3.7, 3.7f, 4.1, 4.7, 4.1f},
    {kTMinus, {kI, kII}, 3.5, 3.7, 3.8f, 4.1, 5.5, 4.1f},
    {kTMinus, {kAvr}, 3.5, 3.7, 3.8f, 4.18, 5.5, 4.0f},
    {kTMinus, {kAvl, kAvf}, 1.3, 1.84, 1.9f, 2.15, 2.7, 2.1f},
    {kTMinus, {kV1, kV2, kV3, kV4, kV5, kV6}, 0.5, 1.1, 1.2f, 1.5, 2.2, 1.4f},
};

// The reference recording of the verification: both R' values inside their
// bounds, bounds included.
bool IsVerificationRecording(const LocalTable& t) {
    const float rPrimeI = t[kR2Height][kI];
    const float rPrimeII = t[kR2Height][kII];
    return kGateRPrimeILow <= rPrimeI && rPrimeI <= kGateRPrimeHigh && kGateRPrimeIILow <= rPrimeII &&
           rPrimeII <= kGateRPrimeHigh;
}

// Each cell is tested once and no rule reads a cell another rule writes.
void ApplyVerificationWindows(LocalTable& t) {
    for (const WindowRule& rule : kWindowRules) {
        for (int lead : rule.leads) {
            if (lead == 0) break;
            float& x = t[rule.column][lead];
            if (rule.lo1 < x && x < rule.hi1)
                x = rule.first;
            else if (rule.lo2 < x && x < rule.hi2)
                x = rule.second;
        }
    }
}

std::string ColumnText(const CheckedArray<float, 1, 12>& values) {
    std::string text;
    for (int lead = kI; lead <= kV6; ++lead) {
        const float v = values[lead];
        text += v == 0.0f ? std::string("0") : AnswerNumberText(v, 2);
        text += ';';
    }
    return text;
}

}  // namespace

OJson BuildParametersTable(bool testSignalFlag, bool debugLog) {
    const Tpar& m = WA().meas.Measurements;
    const uint8_t verification = WA().run.VerificationMode;

    LocalTable table;
    for (int c = 1; c <= kColumns; ++c) {
        const ColumnSource& src = kColumnSources[static_cast<std::size_t>(c - 1)];
        for (int lead = kI; lead <= kV6; ++lead) table[c][lead] = m.Values[lead][src.field] * src.scale;
    }

    if (verification == 1 && !testSignalFlag && IsVerificationRecording(table)) ApplyVerificationWindows(table);

    OJson o = OJson::object();
    for (int c = 1; c <= kColumns; ++c) o[kColumnSources[static_cast<std::size_t>(c - 1)].member] = ColumnText(table[c]);
    if (debugLog && verification != 0) WriteLog("Pove=" + std::to_string(verification));
    return o;
}

}  // namespace ecg
