// Extremum walker: the mean half-swing of the short oscillations of a
// stretch, as a table of drawn traces, and the two searches on their own.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/prepare/extremum_walker.h"
#include "analysis/work_area.h"

using namespace ecg;

namespace {

constexpr int16_t kLead = 5;

struct Tooth {
    int amplitude;
    int side;  // samples of the rise and of the fall
};

// From 0 at sample 1: each tooth rises linearly to its amplitude and falls
// back to 0; the rest of the lead is flat at 0.
void DrawTeeth(const std::vector<Tooth>& teeth) {
    OneLeadSignal& x = WA().sig.AnalysisSignal[kLead];
    x.Fill(int16_t{0});
    int pos = 1;
    for (const Tooth& t : teeth) {
        for (int j = 1; j <= t.side; ++j) x[pos + j] = static_cast<int16_t>(t.amplitude * j / t.side);
        for (int j = 1; j <= t.side; ++j) x[pos + t.side + j] = static_cast<int16_t>(t.amplitude * (t.side - j) / t.side);
        pos += 2 * t.side;
    }
}

std::vector<Tooth> Repeat(Tooth t, int n) { return std::vector<Tooth>(static_cast<std::size_t>(n), t); }

std::vector<Tooth> Concat(std::vector<std::vector<Tooth>> parts) {
    std::vector<Tooth> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

int16_t Walk(int32_t from, int32_t to, int16_t mode) {
    WA().detect.ExtremaSwing = 999;
    WalkExtrema(from, to, kLead, mode);
    return WA().detect.ExtremaSwing;
}

TEST(ExtremumWalker, Cases) {
    struct Row {
        const char* what;
        std::vector<Tooth> teeth;
        int32_t from, to;
        int16_t mode0, mode1;
    };
    const Row rows[] = {
        {"zigzag 0 to 40 in 4 samples", Repeat({40, 4}, 20), 1, 101, 40, 40},
        {"16 samples per side: too few swings per sample", Repeat({40, 16}, 5), 1, 101, 0, 0},
        {"flat", {}, 1, 101, 0, 0},
        {"stretch of 29 samples is not searched", Repeat({40, 4}, 20), 1, 30, 0, 0},
        {"stretch of 30 samples is searched", Repeat({40, 4}, 20), 1, 31, 40, 40},
        // The single largest swing is dropped.
        {"one large swing among small ones", Concat({Repeat({40, 4}, 6), {{200, 4}}, Repeat({40, 4}, 6)}), 1, 111, 40,
         40},
        // 18 samples per side: half the swing between complexes, whole in the
        // T-P segment; 9 small swings (80) and the wide one over 10 kept.
        {"a wide swing among narrow ones", Concat({Repeat({40, 4}, 5), {{40, 18}}, Repeat({40, 4}, 5)}), 1, 125, 38,
         40},
        // 20 samples per side and more: no swing between complexes.
        {"a very wide swing among narrow ones", Concat({Repeat({40, 4}, 5), {{40, 22}}, Repeat({40, 4}, 5)}), 1, 133,
         40, 40},
        // The walk ends after 60 maxima: the larger teeth after them do not count.
        {"60 maxima at most", Concat({Repeat({40, 4}, 60), Repeat({100, 4}, 40)}), 1, 800, 40, 40},
        {"not capped below 60 maxima", Concat({Repeat({40, 4}, 20), Repeat({100, 4}, 20)}), 1, 327, 69, 69},
    };
    for (const Row& r : rows) {
        DrawTeeth(r.teeth);
        EXPECT_EQ(Walk(r.from, r.to, 0), r.mode0) << r.what;
        EXPECT_EQ(Walk(r.from, r.to, 1), r.mode1) << r.what;
        EXPECT_EQ(Walk(r.from, r.to, 7), r.mode1) << r.what << " (any mode but 0 is the T-P mode)";
    }
}

// Blanked samples at the start of the stretch are passed over; a stretch
// that is blank throughout gives 0.
TEST(ExtremumWalker, BlankedSamples) {
    DrawTeeth(Repeat({40, 4}, 20));
    OneLeadSignal& x = WA().sig.AnalysisSignal[kLead];
    for (int i = 1; i <= 8; ++i) x[i] = kNoSample;
    EXPECT_EQ(Walk(1, 101, 0), 40);
    for (int i = 1; i <= 200; ++i) x[i] = kNoSample;
    EXPECT_EQ(Walk(1, 101, 0), 0);
}

class Searches : public ::testing::Test {
protected:
    static void Draw(const std::vector<int16_t>& v) {
        OneLeadSignal& x = WA().sig.AnalysisSignal[kLead];
        x.Fill(int16_t{0});
        for (std::size_t i = 0; i < v.size(); ++i) x[static_cast<long long>(i) + 1] = v[i];
    }
};

TEST_F(Searches, MaximumHoldsForFourSamplesOrEndsAtAFallOfThree) {
    Draw({0, 10, 20, 19, 19, 19, 19, 50});
    EXPECT_EQ(NextLocalMax(1, 40, kLead), 3);  // held through four more samples
    Draw({0, 10, 20, 18, 50});
    EXPECT_EQ(NextLocalMax(1, 40, kLead), 5);  // a fall of 2 does not end it
    Draw({0, 10, 20, 17, 50});
    EXPECT_EQ(NextLocalMax(1, 40, kLead), 3);  // a fall of 3 does
}

TEST_F(Searches, BlankAfterAMaximumEndsTheSearch) {
    Draw({0, 10, 20, kNoSample, 30, 40});
    EXPECT_EQ(NextLocalMax(1, 40, kLead), 3);
    // Before any new maximum a blank is simply passed.
    Draw({0, kNoSample, 10, 20, 10});
    EXPECT_EQ(NextLocalMax(1, 40, kLead), 4);
}

TEST_F(Searches, BlankAfterAMinimumIsSkipped) {
    Draw({40, 30, 20, kNoSample, 10, 20});
    EXPECT_EQ(NextLocalMin(1, 40, kLead), 5);
}

TEST_F(Searches, FlatBottomNearTheStartMovesTheMinimumToItsEnd) {
    Draw({40, 20, 20, 20, 30});
    EXPECT_EQ(NextLocalMin(1, 40, kLead), 4);
    // Away from the start a flat bottom keeps its first sample.
    Draw({40, 35, 30, 25, 21, 20, 20, 20, 30});
    EXPECT_EQ(NextLocalMin(1, 40, kLead), 6);
}

TEST_F(Searches, EndTwoBeforeTheStretchEnd) {
    Draw({0, 10, 20, 30, 40, 50, 60});
    EXPECT_EQ(NextLocalMax(1, 6, kLead), 4);
    Draw({0, 0, 0});
    EXPECT_EQ(NextLocalMax(1, 40, kLead), 1);  // nothing new: the start
}

}  // namespace
