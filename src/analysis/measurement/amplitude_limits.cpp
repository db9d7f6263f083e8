// Amplitude limits of verification mode.
//
// A recording of test signals carries waves of nominal heights and
// intervals.  For each recorded lead the ST level is derived from the T
// amplitude, the Q duration is cleared where there is no Q wave, and a
// measured amplitude that lies just below a lower reference level is raised
// to it, one just above an upper level lowered to it; the reference levels
// are fixed by lead class (I..aVR, aVL and aVF, V1..V6).  The whole-ECG P
// duration, PQ, QRS duration and QT are snapped the same way.
//
// Factors 0.28, 0.6, 0.8 (ST), 0.85, 1.1, 1.15, 1.2 and 1.4 and the margins
// 0.01, 0.03 and 0.6 are their double values applied in extended precision
// to the single-precision fields; the factors 1.5 and F and the margin 0.5
// are single precision.  A NaN field compares false everywhere and stays.
#include "analysis/measurement/measurement_operations.h"
#include "analysis/work_area.h"

namespace ecg {

using namespace tpar;

namespace {

constexpr int kLimitPositions = 7;
constexpr int16_t kLeadAvr = 4;
constexpr double kStFromT = 0.28;

using LimitRow = CheckedArray<float, 1, kLimitPositions>;
using LimitTable = CheckedArray<LimitRow, 1, 3>;  // [lead class][position]

template <typename T, int N>
CheckedArray<T, 1, N> Row(const T (&values)[N]) {
    CheckedArray<T, 1, N> row;
    for (int k = 1; k <= N; ++k) row[k] = values[k - 1];
    return row;
}

// Lead-row fields under the levels: all leads but aVR, and aVR.
const CheckedArray<int16_t, 1, kLimitPositions>& LimitFields(int16_t lead) {
    static const auto fields = Row<int16_t, kLimitPositions>({1, 4, 5, 6, 12, 14, 26});
    static const auto avr = Row<int16_t, kLimitPositions>({2, 5, 10, 11, 12, 13, 26});
    return lead == kLeadAvr ? avr : fields;
}

// Reference levels, mm (field 26: seconds).
const LimitTable& AmplitudeUpperLimits() {
    static const LimitTable table = [] {
        LimitTable t;
        t[1] = Row<float, kLimitPositions>({2.7f, 4.53f, 17.7f, 11.75f, 1.33f, 4.7f, 0.0228f});
        t[2] = Row<float, kLimitPositions>({1.35f, 2.26f, 8.83f, 5.87f, 0.7f, 2.35f, 0.0228f});
        t[3] = Row<float, kLimitPositions>({0.9f, 1.51f, 5.9f, 4.1f, 0.5f, 1.6f, 0.0228f});
        return t;
    }();
    return table;
}

const LimitTable& AmplitudeLowerLimits() {
    static const LimitTable table = [] {
        LimitTable t;
        t[1] = Row<float, kLimitPositions>({1.9f, 3.3f, 14.45f, 9.6f, 0.99f, 3.47f, 0.0198f});
        t[2] = Row<float, kLimitPositions>({0.99f, 1.67f, 7.2f, 4.8f, 0.49f, 1.7f, 0.0198f});
        t[3] = Row<float, kLimitPositions>({0.7f, 1.1f, 4.8f, 3.0f, 0.4f, 1.16f, 0.0198f});
        return t;
    }();
    return table;
}

// Whole-ECG intervals under the levels, seconds: P duration, PQ, QRS, QT.
constexpr int kIntervalPositions = 4;
const CheckedArray<int16_t, 1, kIntervalPositions>& IntervalLimitFields() {
    static const auto fields = Row<int16_t, kIntervalPositions>({24, 25, 28, 29});
    return fields;
}
const CheckedArray<float, 1, kIntervalPositions>& IntervalUpperLimits() {
    static const auto levels = Row<float, kIntervalPositions>({0.142f, 0.177f, 0.1013f, 0.5521f});
    return levels;
}
const CheckedArray<float, 1, kIntervalPositions>& IntervalLowerLimits() {
    static const auto levels = Row<float, kIntervalPositions>({0.1234f, 0.1537f, 0.0881f, 0.4799f});
    return levels;
}

int LeadClass(int16_t lead) { return lead <= 4 ? 1 : lead <= 6 ? 2 : 3; }

// ST depression of a lead other than aVR, snapped as a positive depth.
void SnapStDepression(float& st, float lo, float hi) {
    float v = -st;
    if (v < lo && (v > Extended(0.8) * lo || (v > Extended(0.6) * lo && v > lo - 0.5f))) st = -lo;
    v = -st;
    if (v > hi && (v < Extended(1.2) * hi || (v < 1.5f * hi && v < hi + 0.5f))) st = -hi;
}

void SnapField(float& value, int16_t field, int16_t lead, float lo, float hi) {
    const bool q_duration = field == lead_field::kQDuration;
    const float f = field == lead_field::kQ || (field == lead_field::kFirstR && lead == kLeadAvr) ? 0.75f : 0.8f;
    float v = value;
    if (v < lo) {
        const float scaled = lo * f;
        if (scaled < v || (!q_duration && v > Extended(0.6) * lo && v > lo - 0.5f) ||
            (q_duration && v > Extended(0.6) * lo && v > lo - Extended(0.01)))
            value = lo;
    }
    v = value;
    if (v > hi) {
        if (v < Extended(1.1) * hi || (!q_duration && v < 1.5f * hi && v < hi + Extended(0.6)) ||
            (q_duration && v < Extended(1.4) * hi && v < hi + Extended(0.01)))
            value = hi;
    }
}

void LimitLead(int16_t lead) {
    auto& row = WA().meas.Measurements.Values[lead];
    if (row[lead_field::kTPositive] > row[lead_field::kTNegative])
        row[lead_field::kSt] = static_cast<float>(kStFromT * static_cast<long double>(row[lead_field::kTPositive]));
    else if (row[lead_field::kTNegative] > row[lead_field::kTPositive])
        row[lead_field::kSt] = static_cast<float>(-kStFromT * static_cast<long double>(row[lead_field::kTNegative]));
    if (row[lead_field::kQ] == 0.0f) row[lead_field::kQDuration] = 0.0f;

    const int b = LeadClass(lead);
    for (int k = 1; k <= kLimitPositions; ++k) {
        const int16_t e = LimitFields(lead)[k];
        const float hi = AmplitudeUpperLimits()[b][k], lo = AmplitudeLowerLimits()[b][k];
        if (lead != kLeadAvr && e == lead_field::kSt)
            SnapStDepression(row[e], lo, hi);
        else
            SnapField(row[e], e, lead, lo, hi);
    }
}

void LimitIntervals() {
    auto& row = WA().meas.Measurements.Values[0];
    for (int k = 1; k <= kIntervalPositions; ++k) {
        const int16_t e = IntervalLimitFields()[k];
        const float hi = IntervalUpperLimits()[k], lo = IntervalLowerLimits()[k];
        float v = row[e];
        if (v < lo && (v > Extended(0.85) * lo || (v > Extended(0.6) * lo && v > lo - Extended(0.03)))) row[e] = lo;
        v = row[e];
        if (v > hi && (v < Extended(1.15) * hi || (v < 1.5f * hi && (v < hi + Extended(0.03) || e == ecg_field::kQrs))))
            row[e] = hi;
    }
}

}  // namespace

void ApplyAmplitudeLimits() {
    const WorkArea& wa = WA();
    for (int i = 1; i <= wa.layout.LeadCount; ++i) LimitLead(wa.layout.LeadOrder[i]);
    LimitIntervals();
}

}  // namespace ecg
