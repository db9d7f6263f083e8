// Steep-deflection scan on hand-made one-lead signals: the delineation of a
// clean complex, empty windows, jumps, the choice among several deflections
// and the distance from the beat before the pause.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/beatpass/missed_complex_scan.h"
#include "analysis/work_area.h"
#include "support/beat_tables.h"
#include "support/process_state.h"

using namespace ecg;
using namespace ecg::test;

namespace {

class SteepDeflectionScan : public ProcessStateTest {
protected:
    // One lead, flat at 0; the beat before the pause (beat 1) with its main
    // peak at 700 and QRS end at 720; reference amplitude 150 and width 24.
    void SetUp() override {
        ProcessStateTest::SetUp();
        ResetBeatTables(1);
        WorkArea& wa = WA();
        wa.lead_complexes.LeadMainPeak[1][1] = 700;
        wa.lead_complexes.LeadQrsEnd[1][1] = 720;
        wa.refs.RefBeatScore[1] = 24;
        wa.scan.ScanRefAmplitude = 150;
        wa.sig.LeadWorkBuffer.Fill(int16_t{0});
        ClearScanCandidate(1);
    }
    // A complex starting at `at`: rise of `height` over 10 samples, fall to
    // -height / 2 over 10 samples, recovery to 0 over 10 samples.
    static void Complex(int at, int height) {
        auto& w = WA().sig.LeadWorkBuffer;
        for (int k = 0; k <= 10; ++k) w[at + k] = static_cast<int16_t>(height * k / 10);
        for (int k = 1; k <= 10; ++k) w[at + 10 + k] = static_cast<int16_t>(height - (3 * height / 2) * k / 10);
        for (int k = 1; k <= 10; ++k) w[at + 20 + k] = static_cast<int16_t>(-height / 2 + (height / 2) * k / 10);
    }
    static void Scan(int32_t start, int32_t end, int16_t mode = kScanPause) {
        WA().scan.ScanWindowStart = start;
        WA().detect.SlopeScanEnd = end;
        ScanSteepDeflections(mode, 1, 2);
    }
};

}  // namespace

TEST_F(SteepDeflectionScan, CleanComplexIsDelineated) {
    Complex(1000, 200);  // peak 200 at 1010, trough -100 at 1020, back to 0 at 1030
    Scan(775, 1300);
    const MissedComplexScan& s = WA().scan;
    EXPECT_EQ(s.CandMainPeak[1], 1010);
    EXPECT_EQ(s.CandRightFoot[1], 1020);
    EXPECT_EQ(s.CandQrsOnset[1], 1000);
    EXPECT_EQ(s.CandQrsEnd[1], 1030);
    EXPECT_EQ(s.CandAmplitude[1], 300);
    EXPECT_EQ(s.CandQrsWidth[1], 30);
    EXPECT_EQ(s.CandHR[1], 200);
    EXPECT_EQ(s.CandHS[1], 100);
    // At 40 %: the rise crosses 80 at 1004 and 1014, the fall crosses -40
    // at 1018 and 1026.
    EXPECT_EQ(s.CandUpperWidth[1], 10);
    EXPECT_EQ(s.CandLowerWidth[1], 8);
    EXPECT_GE(s.ScanWindowStart, 1300);  // the scan position is consumed
}

TEST_F(SteepDeflectionScan, WindowWithoutAFallLeavesTheCandidateCleared) {
    auto& w = WA().sig.LeadWorkBuffer;
    for (int i = 800; i <= 1300; ++i) w[i] = static_cast<int16_t>((i % 5) == 0 ? 7 : 0);  // falls of 7
    Scan(775, 1300);
    EXPECT_EQ(WA().scan.CandMainPeak[1], 0);
    EXPECT_EQ(WA().scan.CandAmplitude[1], 0);
}

TEST_F(SteepDeflectionScan, JumpAbove650IsSkipped) {
    auto& w = WA().sig.LeadWorkBuffer;
    for (int i = 990; i <= 1000; ++i) w[i] = 700;  // a 700-unit drop at once
    Scan(775, 1300);
    EXPECT_EQ(WA().scan.CandMainPeak[1], 0);
    // A drop of 650 is a deflection.
    for (int i = 990; i <= 1000; ++i) w[i] = 650;
    Scan(775, 1300);
    EXPECT_EQ(WA().scan.CandMainPeak[1], 1000);
}

TEST_F(SteepDeflectionScan, LargestAmplitudeWinsAndTheFirstOfEqualOnesStays) {
    struct Case {
        int first, second;  // heights of complexes at 1000 and 1200
        int32_t peak;
    };
    for (const Case& k : {Case{200, 200, 1010}, Case{200, 240, 1210}, Case{240, 200, 1010}}) {
        SetUp();
        Complex(1000, k.first);
        Complex(1200, k.second);
        Scan(775, 1400);
        EXPECT_EQ(WA().scan.CandMainPeak[1], k.peak) << k.first << " " << k.second;
    }
}

TEST_F(SteepDeflectionScan, DeflectionTooCloseToThePreviousBeatIsDropped) {
    for (const auto& [previous_peak, found] : {std::pair{961, false}, std::pair{960, true}}) {
        SetUp();
        WA().lead_complexes.LeadMainPeak[1][1] = previous_peak;  // peak 1010: 49 and 50 samples after it
        Complex(1000, 200);
        Scan(980, 1300);
        EXPECT_EQ(WA().scan.CandMainPeak[1], found ? 1010 : 0) << previous_peak;
    }
}

TEST_F(SteepDeflectionScan, SmallBluntDeflectionPassesOnlyInTheTargetedSearch) {
    // Up 30 units over 30 samples, down 45 over 15, back over 15: a fall
    // longer than 10 samples, whose amplitude is its largest drop over 5 to
    // 10 samples (30).  Against a reference of 60 it is above 26 but below
    // 60 / 1.85 and 50, and its sharpness (40) is below 45: only the
    // targeted search keeps it.
    for (const int16_t mode : {kScanPause, kScanTargeted}) {
        SetUp();
        auto& w = WA().sig.LeadWorkBuffer;
        for (int k = 0; k <= 30; ++k) w[1000 + k] = static_cast<int16_t>(k);
        for (int k = 1; k <= 15; ++k) w[1030 + k] = static_cast<int16_t>(30 - 3 * k);
        for (int k = 1; k <= 15; ++k) w[1045 + k] = static_cast<int16_t>(-15 + k);
        WA().scan.ScanRefAmplitude = 60;
        Scan(775, 1300, mode);
        EXPECT_EQ(WA().scan.CandMainPeak[1], mode == kScanTargeted ? 1030 : 0) << mode;
        EXPECT_EQ(WA().scan.CandAmplitude[1], mode == kScanTargeted ? 30 : 0) << mode;
    }
}

TEST_F(SteepDeflectionScan, NarrowDeflectionAtTheRecordStartIsDropped) {
    // A fall of 600 over 2 samples from a peak at sample 5: the narrow-fall
    // test would compare the sample 5 before the peak, which lies before
    // the record; the deflection is dropped instead.
    auto& w = WA().sig.LeadWorkBuffer;
    w[5] = 300;
    w[6] = 0;
    w[7] = -300;
    ASSERT_NO_THROW(Scan(1, 300));
    EXPECT_EQ(WA().scan.CandMainPeak[1], 0);
}

namespace {

// A deflection from 0 at sample 1000: up to `height` over `rise` samples,
// down to `trough` over `fall`, and back to 0 over `recovery` (or staying at
// the trough when `recovery` is 0).
struct Shape {
    int rise, height, fall, trough, recovery;
};

void DrawShape(const Shape& s) {
    auto& w = WA().sig.LeadWorkBuffer;
    const int p = 1000 + s.rise, e = p + s.fall;
    for (int k = 0; k <= s.rise; ++k) w[1000 + k] = static_cast<int16_t>(s.height * k / s.rise);
    for (int k = 1; k <= s.fall; ++k) w[p + k] = static_cast<int16_t>(s.height + (s.trough - s.height) * k / s.fall);
    for (int x = e + 1; x <= 1400; ++x) w[x] = static_cast<int16_t>(s.trough);
    for (int k = 1; k <= s.recovery; ++k) w[e + k] = static_cast<int16_t>(s.trough - s.trough * k / s.recovery);
    if (s.recovery > 0)
        for (int x = e + s.recovery + 1; x <= 1400; ++x) w[x] = 0;
}

}  // namespace

// The late acceptance rules, each on either side of its limit: the distance
// of the peak from the previous beat's main peak and of the left foot from
// its QRS end, the sharpness and the width.  Reference amplitude 150
// (150 / 1.3 = 115.4), reference width 24 unless a row says otherwise.
TEST_F(SteepDeflectionScan, LateAcceptanceRulesAtTheirLimits) {
    // Marked: a rise of 50 and a step down to 90 below the start with no
    // recovery (level step 90 > 80 and twice it above the amplitude 140).
    const Shape marked{10, 50, 10, -90, 0};
    // Wide and blunt: a rise of 30 over 15 samples and a fall of 45 over 15
    // (amplitude 30, sharpness 50, width 30).
    const Shape blunt{15, 30, 15, -15, 10};
    // Clean: rise of 70 and fall of 105 over 10 samples each (amplitude 105,
    // sharpness 175, width 20).
    const Shape clean{10, 70, 10, -35, 10};
    // Very wide and low: a rise of 60 over 30 samples, a fall of 90 over 30
    // (amplitude 30, sharpness 60, width 60).
    const Shape low_wide{30, 60, 30, -30, 10};
    struct Row {
        const char* name;
        Shape shape;
        int16_t mode;
        int32_t from_beat;  // peak minus the previous beat's main peak
        int32_t from_end;   // left foot minus the previous beat's QRS end
        int16_t ref_width;
        bool found;
    };
    const Row rows[] = {
        {"marked, 124 from the beat", marked, kScanPause, 124, 200, 24, false},
        {"marked, 125 from the beat", marked, kScanPause, 125, 200, 24, true},
        {"wider than 1.5 x 19, 99 from the beat", blunt, kScanPause, 99, 200, 19, false},
        {"wider than 1.5 x 19, 100 from the beat", blunt, kScanPause, 100, 200, 19, true},
        {"wider than 1.5 x 19, 99 from the beat, targeted", blunt, kScanTargeted, 99, 200, 19, true},
        {"not wider than 1.5 x 20, 99 from the beat", blunt, kScanPause, 99, 200, 20, true},
        {"below 150 / 1.3, foot 39 after the QRS end", clean, kScanPause, 200, 39, 24, false},
        {"below 150 / 1.3, foot 40 after the QRS end", clean, kScanPause, 200, 40, 24, true},
        {"below 150 / 1.3, 69 from the beat", clean, kScanPause, 69, 200, 24, false},
        {"below 150 / 1.3, 70 from the beat", clean, kScanPause, 70, 200, 24, true},
        {"low and wide, 124 from the beat", low_wide, kScanPause, 124, 200, 24, false},
        {"low and wide, 125 from the beat", low_wide, kScanPause, 125, 200, 24, true},
        {"low and wide, 124 from the beat, reference width 30", low_wide, kScanPause, 124, 200, 30, true},
        {"low and wide, 124 from the beat, foot 54 after the QRS end", low_wide, kScanPause, 124, 54, 30, false},
        {"low and wide, 124 from the beat, foot 55 after the QRS end", low_wide, kScanPause, 124, 55, 30, true},
        {"low and wide, 81 from the beat, targeted", low_wide, kScanTargeted, 81, 200, 30, true},
        {"low and wide, 80 from the beat, targeted", low_wide, kScanTargeted, 80, 200, 30, false},
    };
    for (const Row& row : rows) {
        SetUp();
        DrawShape(row.shape);
        const int32_t peak = 1000 + row.shape.rise;
        WA().lead_complexes.LeadMainPeak[1][1] = peak - row.from_beat;
        WA().lead_complexes.LeadQrsEnd[1][1] = 1000 - row.from_end;
        WA().refs.RefBeatScore[1] = row.ref_width;
        Scan(980, 1300, row.mode);
        const MissedComplexScan& s = WA().scan;
        EXPECT_EQ(s.CandMainPeak[1], row.found ? peak : 0) << row.name;
    }
}
