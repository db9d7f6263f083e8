// Reference values of the test-signal categories: every category writes the
// same 86 cells of the lead rows and nothing else.
#include <gtest/gtest.h>

#include "base/checked.h"
#include "results/json/json_answer.h"

using namespace ecg;
namespace lf = tpar::lead_field;

namespace {

// Lead names as row numbers of Values. They start at 1 because row 0 is not a lead row.
enum Lead : int { kI = 1, kII, kIII, kAvr, kAvl, kAvf, kV1, kV2, kV3, kV4, kV5, kV6 };

// Marks a cell that has not been written. It is exact as a float and no reference value equals it,
// so == finds the cells left alone.
constexpr float kUntouched = 777;

Tpar Filled() {
    Tpar t;
    // Row 0 is filled too, so a stray write outside the lead rows shows up.
    for (int row = 0; row <= 12; ++row)
        for (int f = 1; f <= kTparFields; ++f) t.Values[row][f] = kUntouched;
    return t;
}

Tpar WithCategory(int32_t category) {
    Tpar t = Filled();
    SetNormThresholds(t, category);
    return t;
}

}  // namespace

// 12 leads with 7 fields each make 84 cells, and the negative P and T of aVR make 86. As the set
// is the same for each category, applying one over another leaves nothing of the first. The field
// check catches a cell too many, the count one too few.
TEST(NormThresholds, EveryCategoryWritesTheSame86Cells) {
    for (int32_t category = 1; category <= 19; ++category) {
        const Tpar t = WithCategory(category);
        int written = 0;
        for (int f = 1; f <= kTparFields; ++f) EXPECT_EQ(t.Values[0][f], kUntouched) << category;
        for (int lead = kI; lead <= kV6; ++lead) {
            for (int f = 1; f <= kTparFields; ++f) {
                if (t.Values[lead][f] == kUntouched) continue;
                ++written;
                const bool avrOnly = f == lf::kPNegative || f == lf::kTNegative;
                EXPECT_TRUE(f == lf::kPPositive || f == lf::kQ || f == lf::kFirstR || f == lf::kSecondR ||
                            f == lf::kS || f == lf::kTPositive || f == lf::kQDuration || (avrOnly && lead == kAvr))
                    << "category " << category << " lead " << lead << " field " << f;
            }
        }
        EXPECT_EQ(written, 86) << category;
    }
}

TEST(NormThresholds, CalibrationAmplitudesAndQDurations) {
    // The amplitude a determines most of the cells checked: for category 14 with a = 30, T in II
    // is 6, R in aVL 15 and T in aVF 3. The quotients are all whole numbers, so exact comparison
    // holds. d3 and dR are the Q durations of III and aVR in seconds.
    struct Case {
        int32_t category;
        float a, d3, dR;
    } cases[] = {{2, 10, 0, 0.05f}, {5, 20, 0, 0.05f}, {12, 20, 0.018f, 0}, {13, 20, 0.018f, 0},
                 {14, 30, 0.05f, 0}, {16, 50, 0.05f, 0}};
    for (const auto& c : cases) {
        const Tpar t = WithCategory(c.category);
        EXPECT_EQ(t.Values[kV4][lf::kFirstR], c.a) << c.category;
        EXPECT_EQ(t.Values[kV4][lf::kS], c.a) << c.category;
        EXPECT_EQ(t.Values[kII][lf::kTPositive], c.a / 5) << c.category;
        EXPECT_EQ(t.Values[kAvr][lf::kQ], c.a) << c.category;
        EXPECT_EQ(t.Values[kAvr][lf::kTNegative], c.a / 5) << c.category;
        EXPECT_EQ(t.Values[kAvl][lf::kFirstR], c.a / 2) << c.category;
        EXPECT_EQ(t.Values[kAvf][lf::kTPositive], c.a / 10) << c.category;
        EXPECT_EQ(t.Values[kAvf][lf::kPPositive], 0.75f) << c.category;
        EXPECT_EQ(t.Values[kIII][lf::kQDuration], c.d3) << c.category;
        EXPECT_EQ(t.Values[kAvr][lf::kQDuration], c.dR) << c.category;
    }
    // Category 1 differs in two cells.
    const Tpar one = WithCategory(1);
    EXPECT_EQ(one.Values[kAvf][lf::kPPositive], 7.5f);
    EXPECT_EQ(one.Values[kAvr][lf::kQ], -5.0f);
    EXPECT_EQ(one.Values[kI][lf::kFirstR], 5.0f);
}

TEST(NormThresholds, StQsAndRecordedCategories) {
    // ST itself is not among the written cells, so categories 6, 7 and 8 can share one set.
    const Tpar st = WithCategory(7);
    EXPECT_EQ(st.Values[kI][lf::kFirstR], 20.0f);
    EXPECT_EQ(st.Values[kAvr][lf::kQ], 20.0f);
    EXPECT_EQ(st.Values[kAvr][lf::kQDuration], 0.056f);
    EXPECT_TRUE(WithCategory(6) == st && WithCategory(8) == st);

    // Category 9 has the R of 20 in III and none in aVR, category 10 the other way round.
    const Tpar qs9 = WithCategory(9), qs10 = WithCategory(10);
    EXPECT_EQ(qs9.Values[kIII][lf::kFirstR], 20.0f);
    EXPECT_EQ(qs9.Values[kAvr][lf::kFirstR], 0.0f);
    EXPECT_EQ(qs10.Values[kIII][lf::kFirstR], 0.0f);
    EXPECT_EQ(qs10.Values[kAvr][lf::kFirstR], 20.0f);
    EXPECT_EQ(qs10.Values[kV1][lf::kQ], 20.0f);
    EXPECT_EQ(qs10.Values[kAvl][lf::kQDuration], 0.056f);
    EXPECT_TRUE(WithCategory(11) == qs10);

    const Tpar r17 = WithCategory(17), r19 = WithCategory(19);
    EXPECT_TRUE(WithCategory(18) == r17);
    EXPECT_EQ(r17.Values[kAvr][lf::kPNegative], 9.8f);
    EXPECT_EQ(r17.Values[kAvr][lf::kTNegative], 3.46f);
    EXPECT_EQ(r17.Values[kV3][lf::kFirstR], 10.0f);
    EXPECT_EQ(r19.Values[kV3][lf::kFirstR], 10.02f);
    EXPECT_EQ(r17.Values[kV6][lf::kFirstR], 15.05f);
    EXPECT_EQ(r19.Values[kV6][lf::kFirstR], 15.06f);
    // The sets differ by 0.02 in V3 and 0.01 in V6; the count shows that there is no third cell.
    int differing = 0;
    for (int lead = kI; lead <= kV6; ++lead)
        for (int f = 1; f <= kTparFields; ++f) differing += r17.Values[lead][f] != r19.Values[lead][f];
    EXPECT_EQ(differing, 2);
}

TEST(NormThresholds, UnknownCategoryIsARangeError) {
    // 0 and 20 are the neighbours of the range 1 to 19. BuildMainParameters reports 0 for no
    // category, so that 0 must not be passed on to SetNormThresholds.
    for (int32_t category : {0, 20, -1}) {
        Tpar t = Filled();
        EXPECT_THROW(SetNormThresholds(t, category), RangeError) << category;
    }
}
