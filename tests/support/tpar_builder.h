// Sets cells of a measurement record for a test, by the record's vocabulary
// (records/tpar.h): whole-ECG fields (row 0), lead fields (rows 1..12 by lead
// number), per-lead codes and whole-ECG codes.  Indices go through the
// record's checked arrays, so a cell outside the record fails the test.
//
//   TparBuilder(WA().meas.Measurements)
//       .Ecg(tpar::ecg_field::kHeartRate, 72)
//       .Lead(kLeadV1, tpar::lead_field::kFirstR, 1.5f)
//       .LeadCode(kLeadV1, tpar::lead_code::kTType, 7)
//       .EcgCode(tpar::ecg_code::kDiagnosis1, 21);
#pragma once

#include <cstdint>
#include <initializer_list>

#include "records/tpar.h"

namespace ecg::test {

// Lead numbers of the record's rows.
inline constexpr int kLeadI = 1, kLeadII = 2, kLeadIII = 3, kLeadAVR = 4, kLeadAVL = 5, kLeadAVF = 6;
inline constexpr int kLeadV1 = 7, kLeadV2 = 8, kLeadV3 = 9, kLeadV4 = 10, kLeadV5 = 11, kLeadV6 = 12;

class TparBuilder {
public:
    explicit TparBuilder(Tpar& record) : r_(record) {}

    // Field `field` of row `row` (0 the whole ECG, 1..12 a lead).
    TparBuilder& Value(int row, int field, float v) {
        r_.Values[row][field] = v;
        return *this;
    }
    // Field `field` of row 0.
    TparBuilder& Ecg(int field, float v) { return Value(0, field, v); }
    // Field `field` of the row of `lead` 1..12.
    TparBuilder& Lead(int lead, int field, float v) {
        if (lead < 1) r_.LeadCodes[lead][1] = 0;  // refuses lead 0 through the checked array
        return Value(lead, field, v);
    }
    // The same field in several leads.
    TparBuilder& Leads(std::initializer_list<int> leads, int field, float v) {
        for (int lead : leads) Lead(lead, field, v);
        return *this;
    }
    // Per-lead code `code` 1..15 of `lead` 1..12.
    TparBuilder& LeadCode(int lead, int code, int16_t v) {
        r_.LeadCodes[lead][code] = v;
        return *this;
    }
    // Whole-ECG code `code` 1..34.
    TparBuilder& EcgCode(int code, int16_t v) {
        r_.EcgCodes[code] = v;
        return *this;
    }

    Tpar& record() { return r_; }

private:
    Tpar& r_;
};

}  // namespace ecg::test
