// Process-wide state of the conclusion rules that the request side and the
// analysis driver share.
#pragma once

#include <cstdint>
#include <string>

#include "base/checked.h"
#include "records/conclusion_records.h"

namespace ecg {

// Filled by the conclusion inference and the series step; cleared in part by
// the analysis driver before the stages run.
struct ConclusionState {
    Zaklu CoreConclusion;                          // conclusion result of the ECG just analysed
    CheckedArray<uint8_t, 1, 16> CategorySeverity;  // highest severity class per statement category
    din_ CurrentStatementResults;
    din_ PreviousStatementResults;
    stat_rez SeriesStatementCounts;
    Sled FindingFlags;
    // 1 while the earlier ECG of a comparison is interpreted, 2 while the
    // current ECG is interpreted against an analysed earlier ECG, else 0.
    int16_t DynamicsMode = 0;
    int16_t SeriesEcgCount = 0;                    // items of the request
    int16_t SeriesPosition = 0;                    // index of the series item being processed
    int32_t PreviousEcgNumber = 0;                 // earlier ECG named by the series step
    double PreviousEcgDate = 0;                    // its date (days since 1899-12-30)
};

}  // namespace ecg
