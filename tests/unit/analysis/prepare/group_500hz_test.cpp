// The 500-per-second processing of a lead group: drawn leads carrying a
// 10-sample mains pattern of zero mean, so that the moving average, the
// corrected QRS windows and the paced-lead interference removal can be read
// off.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "analysis/prepare/group_500hz.h"
#include "analysis/prepare/lead_layout.h"
#include "analysis/work_area.h"

using namespace ecg;

namespace {

constexpr int kLead = 1;
constexpr int kHeight = 200;

using Pattern = std::array<int, 10>;  // by position mod 10, summing to 0
const Pattern kMains{7, 4, 0, -4, -7, -7, -4, 0, 4, 7};  // span 14: windows not narrowed
const Pattern kQuiet{};
const Pattern kStrong{40, 25, 0, -25, -40, -40, -25, 0, 25, 40};  // span 80

struct Complex {
    int on, peak, en;  // 250 per second
};

class Group500 : public ::testing::Test {
protected:
    // One lead in one group, n samples at 500 per second: flat with a
    // triangle per complex (2 on .. 2 en), plus the mains pattern.
    void Draw(int n, std::vector<Complex> complexes, Pattern mains, bool paced = false) {
        WorkArea& wa = WA();
        wa.run = RunFlags{};
        wa.run.PacemakerMode = paced ? 1 : 0;
        wa.layout.LeadLayoutMode = kLayoutOneGroup;
        wa.layout.ChannelsPerGroup = 1;
        wa.time.InputSampleRate = 500;
        wa.time.LoadedSampleCount = n;
        wa.time.SampleCount = n / 2;
        SetupLeadLayout();
        SetupAnalysisParameters();
        wa.spikes.LeadOscillation[kLead] = 0;
        wa.spikes.GroupSpikeCount[1] = 0;
        wa.noise.LeadWidthLimit[kLead] = 0;
        cx_ = std::move(complexes);
        wa.cycles.CycleCount[1] = static_cast<int16_t>(cx_.size());
        for (std::size_t c = 1; c <= cx_.size(); ++c) {
            const auto k = static_cast<long long>(c);
            wa.lead_complexes.LeadQrsOnset[kLead][k] = cx_[c - 1].on;
            wa.lead_complexes.LeadMainPeak[kLead][k] = cx_[c - 1].peak;
            wa.lead_complexes.LeadQrsEnd[kLead][k] = cx_[c - 1].en;
            wa.cycles.CycleOnsetAnchor[k] = cx_[c - 1].on;
            wa.cycles.CycleEndAnchor[k] = cx_[c - 1].en;
        }
        clean_.assign(static_cast<std::size_t>(n + 1), 0);
        for (const Complex& c : cx_)
            for (int i = 2 * c.on; i <= 2 * c.en; ++i)
                clean_[static_cast<std::size_t>(i)] = i <= 2 * c.peak ? kHeight * (i - 2 * c.on) / (2 * (c.peak - c.on))
                                                                      : kHeight * (2 * c.en - i) / (2 * (c.en - c.peak));
        for (int i = 1; i <= n; ++i)
            wa.sig.InputSignal500[kLead][i] =
                static_cast<int16_t>(clean_[static_cast<std::size_t>(i)] + mains[static_cast<std::size_t>(i % 10)]);
        wa.sig.GroupSignalCopy[kLead].Fill(int16_t{9999});
    }

    int Clean(int i) const { return clean_[static_cast<std::size_t>(i)]; }
    static int Out(int i) { return WA().sig.GroupSignalCopy[kLead][i]; }
    static int Avg(int i) { return WA().sig.OneLeadBuffer[i]; }

    std::vector<Complex> cx_;
    std::vector<int> clean_;
};

TEST_F(Group500, FlatLineComesOutUnchanged) {
    for (const bool paced : {false, true}) {
        Draw(1000, {}, kQuiet, paced);
        for (int i = 1; i <= 1000; ++i) WA().sig.InputSignal500[kLead][i] = 37;
        ProcessGroup500Hz(1);
        for (int i = 1; i <= 1000; ++i) ASSERT_EQ(Out(i), 37) << i;
        EXPECT_EQ(Out(1001), 9999);
    }
}

// Inside each QRS window (2 (onset - 1) - 1 .. 2 end) the raw signal minus
// the interference; outside it the 10-sample average, which a 10-sample
// pattern of zero mean leaves at 0 away from the complexes.
TEST_F(Group500, QrsWindowsTakeTheRawSignalLessTheInterference) {
    Draw(2000, {{200, 210, 225}, {500, 510, 525}, {800, 810, 825}}, kMains);
    ProcessGroup500Hz(1);
    for (const Complex& c : cx_) {
        for (int i = 2 * (c.on - 1) - 1; i <= 2 * c.en; ++i) ASSERT_EQ(Out(i), Clean(i)) << i;
        ASSERT_EQ(Out(2 * c.en + 1), Avg(2 * c.en + 1));
        ASSERT_EQ(Out(2 * c.on - 4), Avg(2 * c.on - 4));
    }
    for (int i = 1; i <= 2000; ++i) {
        bool near = false;
        for (const Complex& c : cx_) near = near || (i >= 2 * c.on - 10 && i <= 2 * c.en + 10);
        if (!near) {
            ASSERT_EQ(Out(i), 0) << i;
        }
    }
    EXPECT_EQ(WA().noise.LeadWidthLimit[kLead], 7);
}

// Interference with a span above 15: the window start moves inward over a
// quiet lead-in, to where the moving average turns back near its anchor.
// The detected onsets lie 5 samples early, over a shallow dip before the
// rise; the moved-over samples keep the average.
TEST_F(Group500, DisturbedSurroundingsNarrowTheWindow) {
    const Pattern wider{8, 5, 0, -5, -8, -8, -5, 0, 5, 8};  // span 16
    Draw(2000, {{200, 210, 225}, {500, 510, 525}}, wider);
    WorkArea& wa = WA();
    for (int c = 1; c <= 2; ++c) {
        Complex& x = cx_[static_cast<std::size_t>(c - 1)];
        x.on -= 5;
        wa.lead_complexes.LeadQrsOnset[kLead][c] = wa.cycles.CycleOnsetAnchor[c] = x.on;
        for (int i = 2 * x.on - 2; i <= 2 * x.on + 1; ++i) {
            clean_[static_cast<std::size_t>(i)] -= 10;
            wa.sig.InputSignal500[kLead][i] -= 10;
        }
    }
    ProcessGroup500Hz(1);
    for (const Complex& c : cx_) {
        const int s0 = 2 * (c.on - 1) - 1, e0 = 2 * c.en;
        int first = 0;
        for (int i = s0; i <= e0 && first == 0; ++i)
            if (Out(i) != Avg(i)) first = i;
        EXPECT_EQ(first, s0 + 5);  // where the average starts to climb out of the dip
        for (int i = first; i <= 2 * c.peak; ++i) ASSERT_EQ(Out(i), Clean(i)) << i;
    }
}

// Strong interference around a complex: the window is left smoothed.
TEST_F(Group500, StronglyDisturbedComplexStaysSmoothed) {
    Draw(2000, {{200, 210, 225}, {500, 510, 525}, {800, 810, 825}}, kStrong);
    ProcessGroup500Hz(1);
    for (int i = 1; i <= 2000; ++i) ASSERT_EQ(Out(i), Avg(i)) << i;
    EXPECT_EQ(WA().noise.LeadWidthLimit[kLead], 40);
}

// A first complex with its onset at sample 7 has no room for a template
// before it and is corrected with the one after it alone.
TEST_F(Group500, EarlyFirstComplexUsesTheRightTemplate) {
    Draw(2000, {{7, 17, 32}, {500, 510, 525}}, kMains);
    for (int i = 1; i <= 10; ++i) WA().sig.InputSignal500[kLead][i] = 50;  // would spoil a left template
    ProcessGroup500Hz(1);
    for (int i = 2 * 6 - 1; i <= 2 * 32; ++i) ASSERT_EQ(Out(i), Clean(i)) << i;
}

// The QRS points are the same after the call, except a main peak that the
// adjusted onset or end no longer contains.
TEST_F(Group500, QrsPointsComeBackExceptLostPeaks) {
    Draw(2000, {{200, 210, 225}, {500, 510, 525}, {800, 810, 825}}, kMains);
    WorkArea& wa = WA();
    wa.cycles.CycleOnsetAnchor[2] = 515;  // 15 after the onset: the onset moves past the peak
    ProcessGroup500Hz(1);
    for (int c = 1; c <= 3; ++c) {
        const Complex& x = cx_[static_cast<std::size_t>(c - 1)];
        EXPECT_EQ(wa.lead_complexes.LeadQrsOnset[kLead][c], x.on);
        EXPECT_EQ(wa.lead_complexes.LeadQrsEnd[kLead][c], x.en);
        EXPECT_EQ(wa.lead_complexes.LeadMainPeak[kLead][c], c == 2 ? 0 : x.peak);
    }
}

// With a pacemaker the whole lead loses the mains pattern (estimated outside
// spikes and complexes); the first two and last three positions hold the
// moving average.  A cycle without a complex in the lead is passed over.
TEST_F(Group500, PacedLeadLosesTheMainsPattern) {
    for (const bool first_cycle_empty : {false, true}) {
        SCOPED_TRACE(first_cycle_empty ? "first cycle without complex" : "all cycles complete");
        Draw(2000, {{200, 210, 225}, {500, 510, 525}, {800, 810, 825}}, kMains, true);
        WorkArea& wa = WA();
        if (first_cycle_empty) {
            wa.lead_complexes.LeadQrsOnset[kLead][1] = 0;
            wa.lead_complexes.LeadQrsEnd[kLead][1] = 0;
            for (int i = 400; i <= 450; ++i) wa.sig.InputSignal500[kLead][i] -= static_cast<int16_t>(Clean(i));
        }
        wa.spikes.GroupSpikeCount[1] = 1;
        wa.spikes.GroupSpikeStart[1][1] = 650;
        wa.spikes.GroupSpikeEnd[1][1] = 652;
        for (int i = 1300; i <= 1304; ++i) wa.sig.InputSignal500[kLead][i] += 1500;
        ProcessGroup500Hz(1);
        for (int i = 3; i <= 1997; ++i)
            ASSERT_EQ(Out(i), wa.sig.InputSignal500[kLead][i] - kMains[static_cast<std::size_t>(i % 10)]) << i;
        for (const int i : {1, 2, 1998, 1999, 2000}) EXPECT_EQ(Out(i), Avg(i)) << i;
    }
}

}  // namespace
