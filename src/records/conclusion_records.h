// Records that the conclusion rules share with the request side: the
// conclusion result, the statement results of one ECG, the series statistics,
// the comparison result of two ECGs and the finding-flag record.
#pragma once

#include <cstdint>

#include "base/checked.h"

namespace ecg {

// Row capacities of the decision tables.  Rows count from 1 and carry their
// own number, so each capacity is also the bound of every array indexed by a
// row of that table (its finding flags, its lead slots).
inline constexpr int kCodeConditionRows = 230;        // kind 1, coded-property conditions
inline constexpr int kThresholdConditionRows = 460;   // kind 2, parameter-versus-threshold conditions
inline constexpr int kArithmeticConditionRows = 150;  // kind 3, two-parameter conditions
inline constexpr int kInterLeadConditionRows = 140;   // kind 4, inter-lead conditions
inline constexpr int kCompositeRuleRows = 1020;       // kind 5, composite rules of either bank
inline constexpr int kCountRuleRows = 110;            // kind 6, count rules of either bank
inline constexpr int kStatementCount = 127;           // kind 7, statement codes 1..127
inline constexpr int kPhraseRows = 50;                // kind 8, phrase rows of two phrases each
inline constexpr int kComparisonConditionRows = 120;  // kind 9, current-versus-earlier conditions
inline constexpr int kDynamicsConditionRows = 75;     // kind 10, dynamics conditions over statements
inline constexpr int kPhrasesPerRow = 2;

// Conclusion result: level 0 refusal, 1..7 severity class, 8 re-recording
// advised; then the codes of the first ten selected statements.
struct Zaklu {
    uint8_t Level = 0;
    CheckedArray<uint8_t, 1, 10> Codes;
    bool operator==(const Zaklu&) const = default;
};

// Statement results of one ECG ("W72", "Ml2", "V82" in the snapshot text).
struct din_ {
    CheckedArray<uint8_t, 1, kStatementCount> Status;                                // by statement code
    CheckedArray<CheckedArray<uint8_t, 1, 8>, 1, kStatementCount> Localisation;  // per statement, 8 flags
    CheckedArray<CheckedArray<uint8_t, 1, 3>, 1, kPhraseRows> PhraseFlags;         // per phrase row
    bool operator==(const din_&) const = default;
};

// Statement statistics over an ECG series.
struct stat_rez {
    CheckedArray<int16_t, 1, kStatementCount> stat_zakl;
    CheckedArray<CheckedArray<int16_t, 1, 7>, 1, 30> stat_lok;
    CheckedArray<int16_t, 1, 4> stat_T_91;
    CheckedArray<int16_t, 1, 52> stat_T_92;
    CheckedArray<int16_t, 0, 7> stat_r_din;
    CheckedArray<int16_t, 1, 4> stat_pr;
    CheckedArray<CheckedArray<int16_t, 1, 12>, 1, 4> stat_pr2;
    bool operator==(const stat_rez&) const = default;
};

// Result of the comparison between two ECGs of a series.
struct din_rez {
    uint8_t r_din = 0;
    uint8_t sm_bl_ma = 0;
    uint8_t Uh_Ul = 0;
    CheckedArray<uint8_t, 1, 7> rep_;
    CheckedArray<uint8_t, 1, 7> inf_;
    CheckedArray<uint8_t, 1, 12> T_ot;
    CheckedArray<uint8_t, 1, 4> T_91;
    CheckedArray<uint8_t, 1, 52> T_92;
    CheckedArray<uint8_t, 1, 32> kod_za;
    bool operator==(const din_rez&) const = default;
};

// Finding flags: one result byte per decision-table row (2532 bytes as the
// record of "uss.tmp" and "usd.tmp").
struct Sled {
    CheckedArray<uint8_t, 1, kCodeConditionRows> V1;         // code conditions
    CheckedArray<uint8_t, 1, kThresholdConditionRows> V2;    // parameter-versus-threshold conditions
    CheckedArray<uint8_t, 1, kArithmeticConditionRows> V3;   // two-parameter conditions
    CheckedArray<uint8_t, 1, kInterLeadConditionRows> V4;    // inter-lead conditions
    CheckedArray<uint8_t, 1, kCompositeRuleRows> V5;         // composite rules
    CheckedArray<uint8_t, 1, kCountRuleRows> V6;             // count rules
    CheckedArray<uint8_t, 1, kStatementCount> V7;            // statement status
    CheckedArray<CheckedArray<uint8_t, 1, kPhrasesPerRow>, 1, kPhraseRows> PhraseFlags;
    CheckedArray<uint8_t, 1, kComparisonConditionRows> V9;   // current-versus-earlier conditions
    CheckedArray<uint8_t, 1, kDynamicsConditionRows> V10;    // dynamics conditions over statements
    bool operator==(const Sled&) const = default;
};
static_assert(sizeof(Sled) == 2532, "finding-flag record is 2532 bytes");

}  // namespace ecg
