// QT norms of the ECG.  With R = sqrt(60 / HeartRate), the RR interval in
// seconds under the square root:
//   1. the lower and upper QT norms are R x 0.36 s and R x 0.44 s, in samples;
//   2. the upper limit is R x 0.37 s for a man or a child under 15, R x 0.40 s
//      for a woman (any sex letter but "M", or none) of 15 or more;
//   3. above 135 per minute fixed limits by rate band replace the formula;
//   4. an irregular rhythm (lowest rate at most nine tenths of the rate)
//      raises the limit by 0.01 s;
//   5. the limit is capped by age.
// The limit is kept in whole hundredths of a second.
#include <cmath>
#include <string>

#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "base/checked.h"
#include "base/rounding.h"
#include "records/patient_info.h"

namespace ecg {
namespace {

constexpr int kMaleLimitFactor = 37;    // hundredths of a second at R = 1
constexpr int kFemaleLimitFactor = 40;
constexpr int kAdultAge = 15;           // from this age the sex decides the factor

// Limits (hundredths) above 135 per minute: first matching row.
struct RateBand {
    int16_t lowest_rate;  // per minute
    int male, female;     // hundredths of a second
};
constexpr RateBand kRateBands[] = {
    {196, 22, 23},
    {186, 23, 24},
    {176, 24, 25},
    {166, 25, 26},
    {136, 25, 27},
};

// Age caps of the limit, hundredths: the first row whose age bound is not
// below the patient's age.
struct AgeCap {
    int16_t highest_age;
    int cap;
};
constexpr AgeCap kAgeCaps[] = {{1, 40}, {3, 43}, {7, 46}, {15, 48}, {32767, 50}};

// The record holds "М" (Cyrillic) for a man, as the EDF import writes it;
// the Latin "M" counts the same.
bool IsMale(const std::string& letter) {
    std::string up = letter;
    for (char& ch : up)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return up == "M" || up == "М";
}

}  // namespace

void ComputeQtNorms() {
    WorkArea& wa = WA();
    const int16_t rate = wa.beatresults.HeartRate;
    const int16_t age = wa.patient.PatientAge;
    const long double r = std::sqrt(60.0 / static_cast<long double>(rate));

    QtNorms& n = wa.qtnorms;
    n.QtNormMinSamples = ToInt16(RoundHalfEven(static_cast<double>(r * 0.36 * 250)));
    n.QtNormMaxSamples = ToInt16(RoundHalfEven(static_cast<double>(r * 0.44 * 250)));

    const std::string letter =
        wa.patient.CorePatientRecord.GetText(Ishod::kSexLetter, Ishod::kSexLetterCapacity);
    const bool male_factor = IsMale(letter) || age < kAdultAge;
    const int factor = male_factor ? kMaleLimitFactor : kFemaleLimitFactor;

    int limit = RoundHalfEven(static_cast<double>(r * factor));
    for (const RateBand& band : kRateBands) {
        if (rate >= band.lowest_rate) {
            limit = male_factor ? band.male : band.female;
            break;
        }
    }

    const int16_t lowest_rate = wa.beatresults.MinHeartRate;
    if (lowest_rate > 0 && 10 * lowest_rate <= 9 * rate) limit += 1;

    for (const AgeCap& cap : kAgeCaps) {
        if (age <= cap.highest_age) {
            if (limit > cap.cap) limit = cap.cap;
            break;
        }
    }

    n.QtLimit = static_cast<float>(limit) / 100.0f;
    // Formed in single precision: 0.37 s gives 92.5 and, half to even, 92.
    n.ExpectedQtSamples = ToInt16(RoundHalfEven(n.QtLimit * 250.0f));
}

}  // namespace ecg
