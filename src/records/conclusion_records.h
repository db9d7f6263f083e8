// Records that the conclusion rules share with the request side: the
// conclusion result, the statement results of one ECG, the series statistics,
// the comparison result of two ECGs and the finding-flag record.
#pragma once

#include <cstdint>

#include "base/checked.h"

namespace ecg {

// Conclusion result: level 0 refusal, 1..7 severity class, 8 re-recording
// advised; then the codes of the first ten selected statements.
struct Zaklu {
    uint8_t Level = 0;
    CheckedArray<uint8_t, 1, 10> Codes;
    bool operator==(const Zaklu&) const = default;
};

// Statement results of one ECG ("W72", "Ml2", "V82" in the snapshot text).
struct din_ {
    CheckedArray<uint8_t, 1, 127> Status;                                // by statement code
    CheckedArray<CheckedArray<uint8_t, 1, 8>, 1, 127> Localisation;      // per statement, 8 flags
    CheckedArray<CheckedArray<uint8_t, 1, 3>, 1, 50> PhraseFlags;        // per phrase row
    bool operator==(const din_&) const = default;
};

// Statement statistics over an ECG series.
struct stat_rez {
    CheckedArray<int16_t, 1, 127> stat_zakl;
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
    CheckedArray<uint8_t, 1, 230> V1;    // code conditions
    CheckedArray<uint8_t, 1, 460> V2;    // parameter-versus-threshold conditions
    CheckedArray<uint8_t, 1, 150> V3;    // two-parameter conditions
    CheckedArray<uint8_t, 1, 140> V4;    // inter-lead conditions
    CheckedArray<uint8_t, 1, 1020> V5;   // composite rules
    CheckedArray<uint8_t, 1, 110> V6;    // count rules
    CheckedArray<uint8_t, 1, 127> V7;    // statement status
    CheckedArray<CheckedArray<uint8_t, 1, 2>, 1, 50> PhraseFlags;
    CheckedArray<uint8_t, 1, 120> V9;    // current-versus-earlier conditions
    CheckedArray<uint8_t, 1, 75> V10;    // dynamics conditions over statements
};
static_assert(sizeof(Sled) == 2532, "finding-flag record is 2532 bytes");

}  // namespace ecg
