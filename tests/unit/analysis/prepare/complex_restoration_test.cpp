// Complex restoration: drawn leads whose residual (input minus analysis
// signal) is a known 5-sample mains pattern outside the complexes, so that
// the restored complexes, the classes, the narrowed bounds, the jumps, the
// noise level and the paced-lead interference removal can be read off.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "analysis/prepare/complex_restoration.h"
#include "analysis/prepare/lead_layout.h"
#include "analysis/work_area.h"

using namespace ecg;

namespace {

constexpr int16_t kUntouched = 9999;
constexpr int kLead = 1;
constexpr int kHeight = 100;  // complex apex, reached 10 samples after the onset

using Pattern = std::array<int, 5>;  // mains residual by position mod 5

struct Complex {
    int on, peak, en;
};

class Restoration : public ::testing::Test {
protected:
    // One lead in one group; a triangle complex per cycle on a flat line.
    // InputSignal250 = clean + mains, AnalysisSignal = clean with the
    // complexes blunted (a fifth lower) - what the smoothing leaves.
    void Draw(int n, std::vector<Complex> complexes, Pattern mains, int rate = 250, bool paced = false) {
        WorkArea& wa = WA();
        wa.run = RunFlags{};
        wa.run.PacemakerMode = paced ? 1 : 0;
        wa.layout.LeadLayoutMode = kLayoutOneGroup;
        wa.layout.ChannelsPerGroup = 1;
        wa.time.SampleCount = n;
        wa.time.InputSampleRate = static_cast<int16_t>(rate);
        SetupLeadLayout();
        SetupAnalysisParameters();
        cx_ = std::move(complexes);
        wa.cycles.CycleCount[1] = static_cast<int16_t>(cx_.size());
        for (std::size_t c = 1; c <= cx_.size(); ++c) {
            wa.lead_complexes.LeadQrsOnset[kLead][static_cast<long long>(c)] = cx_[c - 1].on;
            wa.lead_complexes.LeadMainPeak[kLead][static_cast<long long>(c)] = cx_[c - 1].peak;
            wa.lead_complexes.LeadQrsEnd[kLead][static_cast<long long>(c)] = cx_[c - 1].en;
        }
        wa.noise.LeadWidthLimit[kLead] = 0;
        wa.noise.CycleJumpAmplitude[kLead].Fill(int16_t{0});
        wa.noise.InterbeatSegmentLength[kLead].Fill(int16_t{0});
        wa.noise.InterbeatSwing[kLead].Fill(int16_t{0});
        wa.spikes.GroupSpikeCount[1] = 0;
        clean_.assign(static_cast<std::size_t>(n + 1), 0);
        for (const Complex& c : cx_)
            for (int i = c.on; i <= c.en; ++i)
                clean_[static_cast<std::size_t>(i)] =
                    i <= c.peak ? kHeight * (i - c.on) / (c.peak - c.on) : kHeight * (c.en - i) / (c.en - c.peak);
        for (int i = 1; i <= n; ++i) {
            const int v = clean_[static_cast<std::size_t>(i)];
            wa.sig.InputSignal250[kLead][i] = static_cast<int16_t>(v + mains[static_cast<std::size_t>(i % 5)]);
            wa.sig.AnalysisSignal[kLead][i] = static_cast<int16_t>(v - v / 5);
        }
        wa.sig.GroupSignalCopy[kLead].Fill(kUntouched);
    }

    // The residual over [from, to] becomes another pattern.
    static void MainsFrom(int from, int to, Pattern mains) {
        WorkArea& wa = WA();
        for (int i = from; i <= to; ++i)
            wa.sig.InputSignal250[kLead][i] =
                static_cast<int16_t>(wa.sig.AnalysisSignal[kLead][i] + mains[static_cast<std::size_t>(i % 5)]);
    }

    int Clean(int i) const { return clean_[static_cast<std::size_t>(i)]; }
    static int A(int i) { return WA().sig.AnalysisSignal[kLead][i]; }
    static int Copy(int i) { return WA().sig.GroupSignalCopy[kLead][i]; }

    std::vector<Complex> cx_;
    std::vector<int> clean_;
};

const Pattern kQuiet{0, 0, 0, 0, 0};
const Pattern kSmall{6, -4, 2, -6, 2};      // span 12: class 0, bounds kept
const Pattern kMedium{20, -10, 5, -20, 5};  // span 40: class 1
const Pattern kLarge{60, -30, 10, -60, 20}; // span 120: class 2

std::vector<Complex> ThreeComplexes() { return {{200, 210, 220}, {500, 510, 520}, {800, 810, 820}}; }

// The classes as a table: which complexes are put back, where, and with what
// QRS bounds.
TEST_F(Restoration, ClassesOfTheSurroundings) {
    struct Row {
        const char* what;
        Pattern mains;
        int width_limit;
        bool narrowed;  // class 1: bounds 5 samples inward
        bool restored;  // class 0 and 1: analysis signal put back
        bool copied;    // GroupSignalCopy put back
    };
    const Row rows[] = {
        {"no interference", kQuiet, 0, false, true, true},
        {"small interference", kSmall, 6, false, true, true},
        {"moderate interference", kMedium, 20, true, true, true},
        {"strong interference", kLarge, 60, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Draw(1000, ThreeComplexes(), r.mains);
        RestoreGroupComplexes(1);
        const WorkArea& wa = WA();
        EXPECT_EQ(wa.noise.LeadWidthLimit[kLead], r.width_limit);
        for (int c = 1; c <= 3; ++c) {
            const Complex& x = cx_[static_cast<std::size_t>(c - 1)];
            const int shift = r.narrowed ? 5 : 0;
            EXPECT_EQ(wa.lead_complexes.LeadQrsOnset[kLead][c], x.on + shift);
            EXPECT_EQ(wa.lead_complexes.LeadQrsEnd[kLead][c], x.en - shift);
            for (int i = x.on; i <= x.en; ++i) {
                const bool inside = i >= x.on + shift - 1 && i <= x.en - shift + 1;
                const int blunted = Clean(i) - Clean(i) / 5;
                ASSERT_EQ(A(i), r.restored && inside ? Clean(i) : blunted) << "analysis at " << i;
                ASSERT_EQ(Copy(i), r.copied ? Clean(i) : kUntouched) << "copy at " << i;
            }
        }
    }
}

// A complex with 25 samples or fewer before its onset takes its estimate
// from after it; the last complex, with fewer than 25 samples after its
// aligned end, from before it.
TEST_F(Restoration, OneSidedEstimatesAtTheRecordEdges) {
    Draw(600, {{20, 30, 40}, {300, 310, 320}, {560, 570, 580}}, kSmall);
    MainsFrom(1, 19, kMedium);    // before the first complex: not used
    MainsFrom(586, 600, kLarge);  // after the last one: not used
    RestoreGroupComplexes(1);
    for (const Complex& x : cx_)
        for (int i = x.on; i <= x.en; ++i) ASSERT_EQ(A(i), Clean(i)) << i;
    EXPECT_EQ(WA().noise.LeadWidthLimit[kLead], 6);
}

// The estimate before the complex holds at its start, the one after it at
// its end, linear in between.
TEST_F(Restoration, EstimateInterpolatedAcrossTheComplex) {
    Draw(1000, {{500, 510, 520}}, kQuiet);
    MainsFrom(1, 495, Pattern{10, 10, 10, 10, 10});
    MainsFrom(496, 1000, Pattern{-10, -10, -10, -10, -10});
    MainsFrom(500, 520, kQuiet);
    // start = 490, finish = 525: before = 10, after = -10 at every phase.
    RestoreGroupComplexes(1);
    for (int i = 500; i <= 520; ++i) {
        const double corr = 10.0 * (525 - i) / 35.0 - 10.0 * (i - 490) / 35.0;
        const int input = WA().sig.InputSignal250[kLead][i];
        ASSERT_NEAR(Copy(i), input - corr, 0.5) << i;
    }
}

// Input at 500 per second: the analysis signal is restored, GroupSignalCopy
// (the 500-per-second form) is not.
TEST_F(Restoration, FiveHundredPerSecondLeavesTheCopy) {
    Draw(1000, ThreeComplexes(), kSmall, 500);
    RestoreGroupComplexes(1);
    EXPECT_EQ(A(210), kHeight);
    EXPECT_EQ(Copy(210), kUntouched);
}

// A single step between two flat stretches near a complex is recorded as
// the cycle's jump; none in class 2.
TEST_F(Restoration, IsolatedJumps) {
    for (const Pattern& mains : {kQuiet, kLarge}) {
        Draw(1000, ThreeComplexes(), mains);
        for (int i = 470; i <= 1000; ++i) WA().sig.AnalysisSignal[kLead][i] += 40;  // step at 469/470
        MainsFrom(470, 1000, mains);
        RestoreGroupComplexes(1);
        const auto& jump = WA().noise.CycleJumpAmplitude[kLead];
        EXPECT_EQ(jump[1], 0);
        EXPECT_EQ(jump[2], mains == kQuiet ? 40 : 0);
        EXPECT_EQ(jump[3], 0);
    }
}

// Noise level: the mean swing of a zigzag between the complexes; a noisy
// lead is smoothed by a 3-point weighted mean, except in verification mode
// and when too few stretches were measured.
TEST_F(Restoration, NoiseLevelAndSmoothing) {
    struct Row {
        const char* what;
        int complexes;
        bool verification;
        int16_t noise;
        int peak;  // a zigzag peak of 8 after the call
    };
    for (const Row& r : {Row{"eight complexes", 8, false, 8, 7}, Row{"verification mode", 8, true, 8, 8},
                         Row{"two complexes", 2, false, 0, 8}}) {
        SCOPED_TRACE(r.what);
        std::vector<Complex> cx;
        for (int k = 0; k < r.complexes; ++k) cx.push_back({100 + 300 * k, 110 + 300 * k, 120 + 300 * k});
        Draw(2500, cx, kQuiet);
        // Zigzag 0, 2, 4, 6, 8, 6, 4, 2 on both signals between the complexes.
        WorkArea& wa = WA();
        wa.run.VerificationMode = r.verification ? 1 : 0;
        for (int i = 1; i <= 2500; ++i) {
            if (Clean(i) != 0 || (i >= 95 && i <= 125)) continue;
            const int phase = i % 8;
            const int16_t z = static_cast<int16_t>(2 * (phase <= 4 ? phase : 8 - phase));
            wa.sig.InputSignal250[kLead][i] = wa.sig.AnalysisSignal[kLead][i] = z;
        }
        RestoreGroupComplexes(1);
        EXPECT_EQ(wa.noise.NoiseLevel[kLead], r.noise);
        if (r.complexes > 1) {
            EXPECT_EQ(wa.noise.InterbeatSegmentLength[kLead][2], (400 - 20) - (120 + 50));
            EXPECT_EQ(wa.noise.InterbeatSwing[kLead][2], 8);
        }
        EXPECT_EQ(A(260), r.peak);  // 260 mod 8 = 4: a peak
    }
}

// With a pacemaker the whole lead loses the mains pattern, estimated
// outside spikes and complexes, even where a burst sits inside them; a
// cycle without a complex in the lead is passed over.
TEST_F(Restoration, PacedLeadLosesTheMainsPattern) {
    for (const bool first_cycle_empty : {false, true}) {
        SCOPED_TRACE(first_cycle_empty ? "first cycle without complex" : "all cycles complete");
        Draw(1000, ThreeComplexes(), kMedium, 250, true);
        WorkArea& wa = WA();
        if (first_cycle_empty) {  // no complex in this lead: its residual is the mains pattern too
            wa.lead_complexes.LeadQrsOnset[kLead][1] = 0;
            wa.lead_complexes.LeadQrsEnd[kLead][1] = 0;
            for (int i = 200; i <= 220; ++i) wa.sig.AnalysisSignal[kLead][i] = static_cast<int16_t>(Clean(i));
        }
        // A residual burst of 30 samples inside complex 2 and inside a spike.
        for (int i = 495; i <= 525; ++i) wa.sig.InputSignal250[kLead][i] += 500;
        wa.spikes.GroupSpikeCount[1] = 1;
        wa.spikes.GroupSpikeStart[1][1] = 640;
        wa.spikes.GroupSpikeEnd[1][1] = 670;
        for (int i = 640; i <= 670; ++i) wa.sig.InputSignal250[kLead][i] -= 700;
        RestoreGroupComplexes(1);
        for (int i = 3; i <= 997; ++i)
            ASSERT_EQ(Copy(i), wa.sig.InputSignal250[kLead][i] - kMedium[static_cast<std::size_t>(i % 5)]) << i;
        for (const int i : {1, 2, 998, 999, 1000}) EXPECT_EQ(Copy(i), kUntouched) << i;
        EXPECT_EQ(wa.lead_complexes.LeadQrsOnset[kLead][2], 500);  // nothing else changes
        EXPECT_EQ(wa.noise.NoiseLevel[kLead], 0);
    }
}

}  // namespace

// A lead whose residual beside the complexes carries a 5-sample pattern and
// a scatter of +-`scatter` that alternates from one period to the next (so
// that the per-phase estimates are the pattern itself), on both sides of the
// complexes or before them only.  Every complex is strongly disturbed and
// keeps its smoothed form; the lead counts as left smoothed under broadband
// noise (2: no noise between the complexes in the analysis signal) where the
// estimates span little against the scatter.  Past the bound of a
// disturbing wave (span 30) that takes a scatter on both sides of the
// complex, and a span of at most 60; a mains wave that the residual follows
// on one side, or one too strong, leaves the lead uncounted.
TEST_F(Restoration, ComplexesLeftSmoothedUnderBroadbandNoise) {
    const Pattern span25{10, -5, 2, -15, 3};
    const Pattern span60{30, -15, 5, -30, 10};
    struct Row {
        const char* what;
        Pattern mains;
        int scatter;
        bool both_sides;
        uint8_t left;
    };
    const Row rows[] = {
        {"span 25, scatter before only", span25, 10, false, 2},
        {"span 40, scatter on both sides", kMedium, 10, true, 2},
        {"span 40, scatter before only", kMedium, 10, false, 0},
        {"span 40, scatter too small against it", kMedium, 6, true, 0},
        {"span 60, wide scatter on both sides", span60, 12, true, 2},
        {"span 120, wide scatter on both sides", kLarge, 40, true, 0},
        {"span 40, no scatter", kMedium, 0, true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Draw(1000, ThreeComplexes(), r.mains);
        WorkArea& wa = WA();
        for (int i = 1; i <= 1000; ++i) {
            if (Clean(i) != 0) continue;
            bool quiet = false;
            for (const Complex& c : cx_) quiet = quiet || (!r.both_sides && i > c.en + 5 && i <= c.en + 30);
            const int s = quiet ? 0 : ((i / 5) % 2 == 0 ? r.scatter : -r.scatter);
            wa.sig.InputSignal250[kLead][i] = static_cast<int16_t>(wa.sig.InputSignal250[kLead][i] + s);
        }
        RestoreGroupComplexes(1);
        EXPECT_EQ(wa.noise.ComplexesLeftSmoothed[kLead], r.left);
        if (r.scatter > 0) {
            for (const Complex& c : cx_) EXPECT_EQ(A(c.peak), kHeight - kHeight / 5) << "complex at " << c.on;
        }
    }
}
