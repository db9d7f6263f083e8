// QT norms by heart rate, sex and age: the lower and upper norms in samples,
// the QT limit in hundredths of a second and in samples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/waves/twave.h"
#include "analysis/work_area.h"
#include "records/patient_info.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

struct NormCase {
    const char* name;
    int16_t rate, min_rate, age;
    std::string sex;  // UTF-8 sex letter of the patient record
    int16_t min_samples, max_samples;
    int limit;        // hundredths of a second
    int16_t expected_samples;
};

class QtNormsTable : public ProcessStateTest {
protected:
    void Compute(const NormCase& k) {
        WorkArea& wa = WA();
        wa.beatresults.HeartRate = k.rate;
        wa.beatresults.MinHeartRate = k.min_rate;
        wa.patient.PatientAge = k.age;
        wa.patient.CorePatientRecord.SetText(Ishod::kSexLetter, Ishod::kSexLetterCapacity, k.sex);
        ComputeQtNorms();
    }
};

}  // namespace

TEST_F(QtNormsTable, ByRateSexAndAge) {
    const std::vector<NormCase> cases = {
        // R = 1: norms 0.36 s and 0.44 s; 0.37 s is 92.5 samples, 92 half to even.
        {"man at 60", 60, 0, 40, "М", 90, 110, 37, 92},
        {"Latin M", 60, 0, 40, "M", 90, 110, 37, 92},
        {"lower-case m", 60, 0, 40, "m", 90, 110, 37, 92},
        {"woman at 60", 60, 0, 40, "Ж", 90, 110, 40, 100},
        {"no sex letter", 60, 0, 40, "", 90, 110, 40, 100},
        {"boy of 14", 60, 0, 14, "М", 90, 110, 37, 92},
        {"girl of 14", 60, 0, 14, "Ж", 90, 110, 37, 92},
        {"woman of exactly 15", 60, 0, 15, "Ж", 90, 110, 40, 100},
        // Rate bands above 135, whatever the age.
        {"man at 196", 196, 0, 40, "М", 50, 61, 22, 55},
        {"woman at 196", 196, 0, 40, "Ж", 50, 61, 23, 58},
        {"girl at 196", 196, 0, 10, "Ж", 50, 61, 22, 55},
        {"man at 195", 195, 0, 40, "М", 50, 61, 23, 58},
        {"woman at 186", 186, 0, 40, "Ж", 51, 62, 24, 60},
        {"man at 185", 185, 0, 40, "М", 51, 63, 24, 60},
        {"woman at 176", 176, 0, 40, "Ж", 53, 64, 25, 62},
        {"man at 175", 175, 0, 40, "М", 53, 64, 25, 62},
        {"woman at 166", 166, 0, 40, "Ж", 54, 66, 26, 65},
        {"woman at 165", 165, 0, 40, "Ж", 54, 66, 27, 68},
        {"man at 136", 136, 0, 40, "М", 60, 73, 25, 62},
        {"woman at 136", 136, 0, 40, "Ж", 60, 73, 27, 68},
        // 135 and below: the formula (R = 0.6667 gives 24.67 and 26.67).
        {"man at 135", 135, 0, 40, "М", 60, 73, 25, 62},
        {"woman at 100", 100, 0, 40, "Ж", 70, 85, 31, 78},
        {"man at 100", 100, 0, 40, "М", 70, 85, 29, 72},
        // Irregular rhythm: a lowest rate of at most nine tenths adds 0.01 s.
        {"lowest rate 54 of 60", 60, 54, 40, "М", 90, 110, 38, 95},
        {"lowest rate 55 of 60", 60, 55, 40, "М", 90, 110, 37, 92},
        // Age caps at 30 per minute (R = 1.414: 52.3 and 56.6 hundredths).
        {"one year old", 30, 0, 1, "М", 127, 156, 40, 100},
        {"three years old", 30, 0, 3, "Ж", 127, 156, 43, 108},
        {"seven years old", 30, 0, 7, "М", 127, 156, 46, 115},
        {"man of 15", 30, 0, 15, "М", 127, 156, 48, 120},
        {"man of 16", 30, 0, 16, "М", 127, 156, 50, 125},
        {"woman of 40", 30, 0, 40, "Ж", 127, 156, 50, 125},
    };
    for (const NormCase& k : cases) {
        SCOPED_TRACE(k.name);
        ResetProcessState();
        Compute(k);
        const QtNorms& n = WA().qtnorms;
        EXPECT_EQ(n.QtNormMinSamples, k.min_samples);
        EXPECT_EQ(n.QtNormMaxSamples, k.max_samples);
        EXPECT_EQ(n.QtLimit, static_cast<float>(k.limit) / 100.0f);
        EXPECT_EQ(n.ExpectedQtSamples, k.expected_samples);
    }
}
