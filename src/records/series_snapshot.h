// One ECG's analysis results, kept for the comparison with later ECGs of the
// same patient and for the series as a whole.  Copied as a whole; its
// external form is the "FullParam" object of an answer or request item.
#pragma once

#include <cstdint>

#include "base/checked.h"
#include "records/conclusion_records.h"
#include "records/patient_info.h"
#include "records/tpar.h"

namespace ecg {

struct TDinamicParams {
    din_ dp_din1;                                          // statement results
    CheckedArray<uint8_t, 0, 100> dp_zakl_text;            // Windows-1251 field, capacity 100
    Zaklu dp_zu;                                           // conclusion result
    Tpar dp_tpr;                                           // measurement record
    CheckedArray<CheckedArray<int32_t, 1, 300>, 1, 3> dp_x6;  // fused QRS onsets per group and cycle
    CheckedArray<CheckedArray<int16_t, 0, 300>, 1, 3> dp_rr;  // RR intervals per group (0 = before cycle 1)
    CheckedArray<int16_t, 1, 3> dp_cikl;                   // cycles per group
    stat_rez dp_stat_z;                                    // series statistics
    din_rez dp_rez_din;                                    // comparison with the earlier ECG
    Otved dp_oo;                                           // lead layout
    int32_t dp_consulting = 0;                             // consultation mark, set by the host only
    int32_t dp_base = 0;                                   // item number (from 1) of the reference ECG
    din_rez dp_rezdin_op;                                  // comparison with the reference ECG
    int32_t dp_takt = 0;                                   // management recommendation code
    CheckedArray<uint8_t, 0, 100> dp_reserve_text;         // never filled
    Zaklu dp_zu_din;                                       // series conclusion result
};

}  // namespace ecg
