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
