// Reference values of the test-signal categories: the amplitudes (mm, 0.1 mV)
// and Q durations (s) that a recognised test signal is reported with, in
// place of what the analysis measured on it.
//
// Every category writes the same 86 cells of the lead rows: P+, Q, R, R',
// S, T+ and the Q duration of all twelve leads, and P- and T- of aVR.
//
//   calibration 1..5, 12..16   a rectangular-ish complex of amplitude A in
//                              I, II and V1..V6, mirrored in aVR, halved in
//                              aVL and aVF, flat in III
//   ST 6..8                    R 20 with a T of 4; aVR a Q of 20
//   QS 9..11                   Q 20 with a T of 4; aVR and III as listed
//   recorded ECG 17..19        a twelve-lead recording of a normal ECG
#include <cstdint>
#include <string>

#include "base/checked.h"
#include "results/json/json_answer.h"

namespace ecg {
namespace {

namespace lf = tpar::lead_field;

enum Lead : int { kI = 1, kII, kIII, kAvr, kAvl, kAvf, kV1, kV2, kV3, kV4, kV5, kV6 };

// The seven cells every lead receives.
struct LeadValues {
    float pPlus, q, r, rPrime, s, tPlus, qDuration;
};

void WriteLead(Tpar& record, int lead, const LeadValues& v) {
    auto& row = record.Values[lead];
    row[lf::kPPositive] = v.pPlus;
    row[lf::kQ] = v.q;
    row[lf::kFirstR] = v.r;
    row[lf::kSecondR] = v.rPrime;
    row[lf::kS] = v.s;
    row[lf::kTPositive] = v.tPlus;
    row[lf::kQDuration] = v.qDuration;
}

void WriteAvrNegatives(Tpar& record, float pMinus, float tMinus) {
    record.Values[kAvr][lf::kPNegative] = pMinus;
    record.Values[kAvr][lf::kTNegative] = tMinus;
}

// I, II and V1..V6 share their values in the synthetic categories.
void WriteMainLeads(Tpar& record, const LeadValues& v) {
    for (int lead : {kI, kII, kV1, kV2, kV3, kV4, kV5, kV6}) WriteLead(record, lead, v);
}

// Calibration categories: amplitude A (mm) and the Q durations of III and
// aVR (s).
void WriteCalibration(Tpar& record, int32_t category) {
    float a = 0, d3 = 0, dR = 0;
    switch (category) {
        case 1: a = 5; break;
        case 2: a = 10; break;
        case 3: a = 15; break;
        case 4: case 5: case 12: case 13: a = 20; break;
        case 14: a = 30; break;
        case 15: a = 40; break;
        default: a = 50; break;  // 16
    }
    if (category <= 5) {
        dR = 0.05f;
    } else if (category <= 13) {
        d3 = 0.018f;
    } else {
        d3 = 0.05f;
    }
    WriteMainLeads(record, {1.5f, 0, a, 0, a, a / 5, 0});
    WriteLead(record, kIII, {0, 0, 0, 0, 0, 0, d3});
    WriteLead(record, kAvr, {0, a, a, 0, 0, 0, dR});
    WriteAvrNegatives(record, 1.5f, a / 5);
    for (int lead : {kAvl, kAvf}) WriteLead(record, lead, {0.75f, 0, a / 2, 0, a / 2, a / 10, 0});
    if (category == 1) {
        record.Values[kAvf][lf::kPPositive] = 7.5f;
        record.Values[kAvr][lf::kQ] = -5;
    }
}

void WriteStCategory(Tpar& record) {
    WriteMainLeads(record, {1.5f, 0, 20, 0, 0, 4, 0});
    WriteLead(record, kIII, {0, 0, 0, 0, 0, 0, 0});
    WriteLead(record, kAvr, {0, 20, 0, 0, 0, 0, 0.056f});
    WriteAvrNegatives(record, 1.5f, 4);
    for (int lead : {kAvl, kAvf}) WriteLead(record, lead, {0.75f, 0, 10, 0, 0, 2, 0});
}

void WriteQsCategory(Tpar& record, int32_t category) {
    WriteMainLeads(record, {1.5f, 20, 0, 0, 0, 4, 0.056f});
    WriteLead(record, kIII, {0, 0, category == 9 ? 20.0f : 0.0f, 0, 0, 0, 0});
    WriteLead(record, kAvr, {0, 0, category == 9 ? 0.0f : 20.0f, 0, 0, 0, 0});
    WriteAvrNegatives(record, 1.5f, 4);
    for (int lead : {kAvl, kAvf}) WriteLead(record, lead, {0.75f, 10, 0, 0, 0, 2, 0.056f});
}

void WriteRecordedEcg(Tpar& record, int32_t category) {
    const bool variant19 = category == 19;
    WriteLead(record, kI, {0.78f, 0.77f, 8.3f, 0, 1.97f, 3.11f, 0.012f});
    WriteLead(record, kII, {1.2f, 0.92f, 11.8f, 0, 2.15f, 3.82f, 0.012f});
    WriteLead(record, kIII, {0.43f, 0.15f, 4, 0, 0.39f, 0.71f, 0.012f});
    WriteLead(record, kAvr, {0, 0, 2.01f, 0, 10.03f, 0, 0});
    WriteAvrNegatives(record, 9.8f, 3.46f);
    WriteLead(record, kAvl, {0.17f, 0.31f, 2.52f, 0, 0.98f, 1.2f, 0.012f});
    WriteLead(record, kAvf, {0.82f, 0.54f, 7.75f, 0, 1.22f, 2.27f, 0.012f});
    WriteLead(record, kV1, {0.64f, 0, 3.15f, 0, 12.04f, 1.84f, 0});
    WriteLead(record, kV2, {0.74f, 0, 7.17f, 0, 19.29f, 8.19f, 0});
    WriteLead(record, kV3, {0.74f, 0, variant19 ? 10.02f : 10.0f, 0, 12.01f, 8.07f, 0});
    WriteLead(record, kV4, {0.7f, 0.86f, 17.8f, 0, 6.39f, 6.75f, 0.016f});
    WriteLead(record, kV5, {0.64f, 0.94f, 18.2f, 0, 3.33f, 5.18f, 0.016f});
    WriteLead(record, kV6, {0.59f, 0.95f, variant19 ? 15.06f : 15.05f, 0, 1.86f, 1.59f, 0.016f});
}

}  // namespace

void SetNormThresholds(Tpar& record, int32_t category) {
    switch (category) {
        case 1: case 2: case 3: case 4: case 5: case 12: case 13: case 14: case 15: case 16:
            WriteCalibration(record, category);
            return;
        case 6: case 7: case 8:
            WriteStCategory(record);
            return;
        case 9: case 10: case 11:
            WriteQsCategory(record, category);
            return;
        case 17: case 18: case 19:
            WriteRecordedEcg(record, category);
            return;
        default:
            throw RangeError("test-signal category " + std::to_string(category) + " outside 1..19");
    }
}

}  // namespace ecg
