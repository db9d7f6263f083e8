/*
 * Checks the patient's age at the recording and the day count between two ECGs on hand-set dates,
 * without running an analysis.
 */
#include <gtest/gtest.h>

#include "base/datetime.h"
#include "records/patient_info.h"
#include "service/analysis_runner.h"

using namespace ecg;

namespace {

struct FixedNow {
    explicit FixedNow(TDateTime t) { SetNowForTesting([t] { return t; }); }
    // Clears the override at scope exit, so the fixed clock cannot leak into later tests.
    ~FixedNow() { SetNowForTesting(nullptr); }
};

}  // namespace

TEST(AnalysisRunner, PatientAgeCountsTheBirthday) {
    // On this date someone born in June 1950 is 75; the expected 73 and 74 follow from the
    // recording date instead.
    FixedNow now(EncodeDate(2026, 1, 1));
    struct Case { int by, bm, bd, ey, em, ed, age; } cases[] = {
        {1950, 6, 15, 2024, 6, 14, 73}, {1950, 6, 15, 2024, 6, 15, 74}, {1950, 6, 15, 2024, 7, 1, 74},
        {1950, 6, 15, 2024, 5, 30, 73}, {2000, 1, 1, 2024, 1, 1, 24},
    };
    for (const auto& c : cases) {
        TPacientInfo p;
        p.SetBirthDate(EncodeDate(c.by, c.bm, c.bd));
        p.BirthMonth = static_cast<uint16_t>(c.bm);
        p.BirthDay = static_cast<uint16_t>(c.bd);
        p.SetBirthYear(static_cast<int16_t>(c.by));
        p.SetEcgDateTime(EncodeDate(c.ey, c.em, c.ed) + EncodeTime(10, 0, 0, 0));
        EXPECT_EQ(ComputePatientAge(p), c.age) << c.by << "-" << c.bm << "-" << c.bd << " at " << c.ey << "-" << c.em
                                               << "-" << c.ed;
    }
}

TEST(AnalysisRunner, DaysBetweenEcgsCountsWholeDaysPlusOne) {
    const TDateTime a = EncodeDate(2024, 6, 7) + EncodeTime(10, 0, 0, 0);
    EXPECT_EQ(DaysBetweenEcgs(a, a), 1);
    EXPECT_EQ(DaysBetweenEcgs(a, a - 20), 21);
    // Swapped arguments give the same count.
    EXPECT_EQ(DaysBetweenEcgs(a - 20, a), 21);
    EXPECT_EQ(DaysBetweenEcgs(a, a - 3.5), 4);
    // 0.4 ms short of a day still counts as a whole one, 1 + 1; plain truncation would give 0 + 1.
    EXPECT_EQ(DaysBetweenEcgs(a, a - (1.0 - 0.4 / 86400000.0)), 2);  // within half a millisecond of a day
}
